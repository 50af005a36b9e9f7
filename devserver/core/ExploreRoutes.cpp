/*
 * Runs a lottery of items in three kinds, with its progress kept as text in the account's profile.
 * exploreState reports pools, prices and counters and changes nothing; exploreOnce and exploreTen
 * check the request, charge unless the draw is free, then draw and book through drawOne. Profile
 * keys that are not set fall back to the constants below. Refusals come before the first write, so
 * a refused draw leaves the profile as it was. Kinds count from 1 in requests and profile keys,
 * but from 0 in the arrays.
 */
#include "core/ExploreRoutes.h"

#include <limits>
#include <string>
#include <vector>

#include "core/GeneralRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int kKinds = 3;
// A cap of 0 means the third kind refuses every free draw.
constexpr int64_t kFreeMax[kKinds] = {5, 1, 0};
// Added to serverNow after a free draw to give the next free time.
constexpr int64_t kFreePause[kKinds] = {600, 82800, 82800};
constexpr int64_t kPrice[kKinds] = {10000, 280, 3000};
constexpr int64_t kPrice10[kKinds] = {90000, 2800, 3000};
// Entries are "id,count" joined by '#'; repeating an id would raise its chance, as drawOne picks
// entries evenly.
constexpr const char* kPools[kKinds] = {
    "110002,1#120001,1#130001,1#170001,5#170002,5#220001,2#180002,2",
    "110003,1#110004,1#120005,1#130102,1#180003,5#220002,2#170004,5",
    "110005,1#110006,1#120009,1#130203,1#180005,5#220003,2",
};
constexpr int64_t kFirstCounter = 9;
constexpr int kGeneralCard = 11;
constexpr int64_t kFragmentsForOwnedGeneral = 10;
constexpr int kPreviewEntries = 4;

// Wraps the text in a one-entry profile, so that list fields are read by the same rules as whole
// profile values.
int64_t number(const std::string& text, int64_t fallback = 0) {
    return profileInt(Profile{{"v", text}}, "v", fallback);
}

// Per kind the four numbers of "exploreUsed": used, next free time, extra, counter.
struct KindState {
    int64_t used = 0, nextFree = 0, extra = 0, counter = kFirstCounter;
};

// The result has kKinds elements whatever the text holds, so callers may index it by kind - 1
// unchecked. Missing fields keep their defaults: "2,500" reads as used 2, next free time 500,
// extra 0, counter 9.
std::vector<KindState> readKinds(const Profile& p) {
    std::vector<KindState> kinds(kKinds);
    auto it = p.find("exploreUsed");
    if (it == p.end()) return kinds;
    std::vector<std::string> entries = splitText(it->second, '#');
    for (size_t k = 0; k < entries.size() && k < kinds.size(); ++k) {
        std::vector<std::string> v = splitText(entries[k], ',');
        auto at = [&](size_t i, int64_t fallback) { return i < v.size() ? number(v[i], fallback) : fallback; };
        kinds[k] = KindState{at(0, 0), at(1, 0), at(2, 0), at(3, kFirstCounter)};
    }
    return kinds;
}

void writeKinds(Profile& p, const std::vector<KindState>& kinds) {
    std::string out;
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (k) out += '#';
        out += std::to_string(kinds[k].used) + "," + std::to_string(kinds[k].nextFree) + "," +
               std::to_string(kinds[k].extra) + "," + std::to_string(kinds[k].counter);
    }
    p["exploreUsed"] = out;
}

struct PoolEntry {
    int id = 0;
    int64_t count = 0;
};

// A profile's own pool replaces the built-in one entirely. An entry without a count gives 1, and
// entries with an id or count below 1 are dropped, so the result can be empty.
std::vector<PoolEntry> pool(const Profile& p, int kind) {
    auto it = p.find("explorePool" + std::to_string(kind));
    const std::string text = it != p.end() ? it->second : kPools[kind - 1];
    std::vector<PoolEntry> out;
    for (const std::string& entry : splitText(text, '#', false)) {
        std::vector<std::string> v = splitText(entry, ',');
        PoolEntry e{static_cast<int>(number(v[0])), v.size() > 1 ? number(v[1], 1) : 1};
        if (e.id > 0 && e.count > 0) out.push_back(e);
    }
    return out;
}

// Each price falls back by itself: "500" as the first entry gives kind 1 the prices 500 and 90000.
std::pair<int64_t, int64_t> prices(const Profile& p, int kind) {
    std::pair<int64_t, int64_t> out{kPrice[kind - 1], kPrice10[kind - 1]};
    auto it = p.find("explorePrices");
    if (it == p.end()) return out;
    std::vector<std::string> entries = splitText(it->second, '#');
    if (static_cast<size_t>(kind - 1) >= entries.size()) return out;
    std::vector<std::string> v = splitText(entries[kind - 1], ',');
    if (!v.empty()) out.first = number(v[0], out.first);
    if (v.size() > 1) out.second = number(v[1], out.second);
    return out;
}

bool isGeneral(const GameState& state, int item) {
    auto type = state.tables.itemType.find(item);
    return type != state.tables.itemType.end() && type->second == kGeneralCard;
}

bool discountRuns(const Profile& p, int64_t now) {
    return profileInt(p, "exploreDiscountTime") > now && profileInt(p, "exploreDiscountCount") == 0;
}

// The kind of a draw request; 0 for anything but 1, 2 or 3.
int kindOf(const ReceivedRequest& req) {
    int64_t kind = 0;
    return boundedInt(param(req, "id"), 1, kKinds, kind) ? static_cast<int>(kind) : 0;
}

// xorshift32 from the stored seed; the seed is stored back.
uint32_t nextRandom(Profile& p) {
    // Zero is replaced because xorshift would return zero from it forever. Seed 1 yields 270369,
    // which modulo the seven entries of the first built-in pool picks index 1, item 120001.
    uint32_t x = static_cast<uint32_t>(profileInt(p, "exploreSeed", 1));
    if (x == 0) x = 1;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    setProfileInt(p, "exploreSeed", x);
    return x;
}

// Draws one item and books it; the reply record "0#id#count#time#alternative".
std::string drawOne(GameState& state, Account& a, int kind, int64_t now) {
    std::vector<PoolEntry> entries = pool(a.profile, kind);
    // Falls back to the built-in pool, which also keeps the modulo below from dividing by zero.
    if (entries.empty()) entries = pool(Profile{}, kind);
    PoolEntry e = entries[nextRandom(a.profile) % entries.size()];
    int alternative = 0;
    // Checked before the grant, so the card drawn now does not count as already held. A held
    // general without a fragment in the tables is granted again as it is.
    if (isGeneral(state, e.id) && heldItems(a, e.id) > 0) {
        auto frag = state.tables.generalFragment.find(e.id);
        if (frag != state.tables.generalFragment.end()) {
            // Must be saved before e is overwritten: the reply names the general that the
            // fragments replace.
            alternative = e.id;
            e = PoolEntry{frag->second, kFragmentsForOwnedGeneral};
        }
    }
    grantItem(state, a, e.id, e.count, now);
    return "0#" + std::to_string(e.id) + "#" + std::to_string(e.count) + "#" + std::to_string(now) + "#" +
           std::to_string(alternative);
}

// Takes the price in the kind's currency; false, with nothing taken, when too little is held.
bool charge(Profile& p, int kind, int64_t price) {
    const char* key = kind == 1 ? "money" : "gems";
    if (profileInt(p, key) < price) return false;
    setProfileInt(p, key, profileInt(p, key) - price);
    return true;
}

// The third field tells the currency, 0 for money and 1 for gems, and must agree with the choice
// in charge.
std::string balances(const Profile& p, int kind, int64_t counter) {
    return std::to_string(profileInt(p, "gems")) + "#" + std::to_string(profileInt(p, "money")) + "#" +
           (kind == 1 ? "0" : "1") + "#" + std::to_string(counter);
}

}  // namespace

// The discount is in tenths of the price, and the fraction is cut off. Dividing first matters: "7"
// on 2800 gives 1959, since 0.7 as a double lies just under 7/10. exploreTen compares the result
// exactly, so reordering the arithmetic changes which requests it accepts.
int64_t discountedPrice(int64_t price10, const std::string& discount) {
    double factor = static_cast<double>(number(discount)) / 10.0;
    const double price = static_cast<double>(price10) * factor;
    // A price beyond 64 bits is held at their limits rather than converted out of range.
    constexpr double kLimit = 9223372036854775807.0;
    if (!(price > -kLimit)) return std::numeric_limits<int64_t>::min();
    // kLimit rounds to 2^63 as a double, one more than int64_t holds, so equality has to land here
    // too.
    if (!(price < kLimit)) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(price);
}

RouteReply exploreState(const ReceivedRequest&, GameState& state, Account& a) {
    const Profile& p = a.profile;
    std::vector<KindState> kinds = readKinds(p);
    std::string record, used;
    for (int k = 1; k <= kKinds; ++k) {
        std::string preview;
        std::vector<PoolEntry> entries = pool(p, k);
        // Only the first entries are shown; draws use the whole pool.
        for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(kPreviewEntries); ++i) {
            if (i) preview += '#';
            preview += "0," + std::to_string(entries[i].id) + "," + std::to_string(entries[i].count) + "," +
                       (isGeneral(state, entries[i].id) ? "1" : "0");
        }
        auto [price, price10] = prices(p, k);
        if (k > 1) record += '%';
        record += (preview.empty() ? "0" : preview) + "%0," + std::to_string(price) + "," + std::to_string(price10) +
                  "%" + std::to_string(kFreeMax[k - 1]) + ",0";
        const KindState& s = kinds[k - 1];
        if (k > 1) used += '#';
        used += std::to_string(s.used) + "," + std::to_string(s.nextFree) + "," + std::to_string(s.extra) + "," +
                std::to_string(s.counter);
    }
    auto text = [&](const char* key, const char* fallback) {
        auto it = p.find(key);
        return it != p.end() ? it->second : std::string(fallback);
    };
    // Sends the list prices and the discount separately; the reduced price is not worked out here.
    return ok(record + "$" + std::to_string(serverNow(state)) + "$" + used + "$" + text("exploreDiscountCount", "0") +
              "$" + text("exploreDiscountTime", "0") + "$" + text("exploreDiscount", "7"));
}

RouteReply exploreOnce(const ReceivedRequest& req, GameState& state, Account& a) {
    const int kind = kindOf(req);
    if (kind == 0) return refuse(4);
    Profile& p = a.profile;
    const int64_t now = serverNow(state);
    std::vector<KindState> kinds = readKinds(p);
    KindState& s = kinds[kind - 1];
    if (param(req, "free") == "1") {
        if (s.used >= kFreeMax[kind - 1]) return refuse(2);
        if (now < s.nextFree) return refuse(3);
        s.used += 1;
        s.nextFree = now + kFreePause[kind - 1];
    } else if (!charge(p, kind, prices(p, kind).first)) {
        return refuse(1);
    }
    // Runs 9, 8, down to 0, then back to 9; free and paid draws both move it.
    s.counter = s.counter <= 0 ? kFirstCounter : s.counter - 1;
    // s refers into the local copy, so the free draw and the counter are lost without this write.
    writeKinds(p, kinds);
    std::string item = drawOne(state, a, kind, now);
    // Balances are read after the draw and so include what the grant changed in them.
    return ok(balances(p, kind, s.counter) + "|" + item);
}

RouteReply exploreTen(const ReceivedRequest& req, GameState& state, Account& a) {
    const int kind = kindOf(req);
    if (kind == 0) return refuse(4);
    Profile& p = a.profile;
    const int64_t now = serverNow(state);
    int64_t price = prices(p, kind).second;
    if (kind == 2 && discountRuns(p, now)) {
        auto it = p.find("exploreDiscount");
        price = discountedPrice(price, it != p.end() ? it->second : "7");
    }
    int64_t sent = 0;
    // The client must name the exact price. As negative values are refused, a negative price never
    // reaches charge, where it would add currency.
    if (!boundedInt(param(req, "money"), 0, INT64_MAX, sent) || sent != price) return refuse(4);
    if (!charge(p, kind, price)) return refuse(1);
    // A ten-draw of whichever kind raises the count, and discountRuns requires 0, so the discount
    // ends here.
    setProfileInt(p, "exploreDiscountCount", addCapped(profileInt(p, "exploreDiscountCount"), 1));
    // Built after the charge but before the ten grants. The counter is only read, as ten-draws do
    // not move it.
    std::string reply = balances(p, kind, readKinds(p)[kind - 1].counter);
    for (int i = 0; i < 10; ++i) reply += "|" + drawOne(state, a, kind, now);
    return ok(reply);
}

}  // namespace devserver
