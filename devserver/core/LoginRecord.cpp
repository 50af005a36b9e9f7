/*
 * Turns a profile map into the fixed-order login record and maps between field positions and
 * profile keys. Values enter the builder through one setter that strips the separator, and the
 * build step then joins the fields by position, empty ones included. The key table ties the two
 * sides together.
 */
#include "core/LoginRecord.h"

namespace devserver {

namespace {
// The index in this list is the field's number in LoginField and its place in the record, so a key
// added, removed or moved here needs the same change in the enum and the field count.
const char* const kKeys[kLoginRecordFieldCount] = {
    "name",
    "level",
    "exp",
    "money",
    "gems",
    "sex",
    "energy",
    "maxEnergy",
    "inventory",
    "focusLegion",
    "legions",
    "clearedBattles",
    "energyCheckTime",
    "serverNow",
    "userId",
    "friends",
    "generals",
    "energyBought",
    "nextEnergyTime",
    "field19",
    "eventScore",
    "field21",
    "loadouts",
    "currentLoadout",
    "tutorial",
    "handCounts",
    "tasks",
    "vipLevel",
    "vipPoints",
    "monthlyCardDays",
    "packFlags",
    "timedEvents",
    "mintTimes",
    "nameSet",
    "eventClears",
    "eventTriesBought",
    "medals",
    "eliteRuns",
    "eliteBuys",
    "pillageCount",
    "arenaAttackTeam",
    "arenaDefenceTeam",
    "arenaRank",
    "battleCheck",
    "arenaBattles",
    "arenaWins",
    "energyClaimsLeft",
    "switches",
    "expedition",
    "expeditionResets",
    "skills",
    "battleMoney",
    "questCount",
    "field53",
    "cost",
};

// Guards the array accesses: a value cast from outside the enum gives -1, which the callers turn
// into an empty key, an ignored set or an empty value.
int index(LoginField field) {
    int i = static_cast<int>(field);
    return (i >= 0 && i < kLoginRecordFieldCount) ? i : -1;
}
}  // namespace

const char* loginFieldKey(LoginField field) {
    int i = index(field);
    return i < 0 ? "" : kKeys[i];
}

bool loginFieldByKey(const std::string& key, LoginField& out) {
    for (int i = 0; i < kLoginRecordFieldCount; ++i) {
        if (key == kKeys[i]) {
            out = static_cast<LoginField>(i);
            return true;
        }
    }
    return false;
}

LoginRecordBuilder::LoginRecordBuilder(const std::map<std::string, std::string>& profile) {
    for (const auto& [key, value] : profile) {
        LoginField field;
        if (loginFieldByKey(key, field)) set(field, value);
    }
}

LoginRecordBuilder& LoginRecordBuilder::set(LoginField field, const std::string& value) {
    int i = index(field);
    if (i < 0) return *this;
    std::string clean;
    clean.reserve(value.size());
    for (char c : value)
        if (c != kLoginRecordSeparator) clean += c;
    // Cutting the separator here, and not in build, means get already returns the text as it will
    // be written: "a%b" is held as "ab".
    fields_[i] = std::move(clean);
    return *this;
}

LoginRecordBuilder& LoginRecordBuilder::set(LoginField field, int64_t value) {
    return set(field, std::to_string(value));
}

const std::string& LoginRecordBuilder::get(LoginField field) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string empty;
    int i = index(field);
    return i < 0 ? empty : fields_[i];
}

std::string LoginRecordBuilder::build() const {
    std::string out;
    for (int i = 0; i < kLoginRecordFieldCount; ++i) {
        // The separator depends on the position and not on the text so far, so leading empty
        // fields still get theirs.
        if (i) out += kLoginRecordSeparator;
        out += fields_[i];
    }
    return out;
}

std::string writeLoginRecord(const std::map<std::string, std::string>& profile) {
    return LoginRecordBuilder(profile).build();
}

}  // namespace devserver
