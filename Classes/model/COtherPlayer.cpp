/*
 * Caches player records by id and fetches those it lacks, over two separate routes. The first two
 * `requestPlayerInfo` overloads send through `CWeb`, share the `requesting_` flag and get their
 * answer from the bus in `handleMessage`. The third sends through `NewWeb` and runs a callback
 * instead. Both routes end in `storeRecords`, and the cache owns the resulting objects until it is
 * destroyed.
 */
#include "model/COtherPlayer.h"

#include "base/Numbers.h"
#include "base/Singleton.h"
#include "engine/base/Log.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"

namespace {

// The cache lives for the process: the full reset leaves it alone.
hollin::Singleton<COtherPlayer> gCache{"COtherPlayer", hollin::ResetOrder::COtherPlayer};
const int kBusIds[] = {GAME_EVENT_PLAYER_INFO_SUCCESS, GAME_EVENT_PLAYER_INFO_REFUSED};
constexpr long kDay = 86400;
constexpr long kMaxDays = 99;

}  // namespace

std::vector<int> parseIdList(const std::string& text) { return hollin::readInts(text, ",", hollin::kIntPieces); }

// ---------------------------------------------------------------- CFriend

bool CFriend::setInfo(const std::string& record) {
    std::vector<std::string> f = split(record, "%");
    // Only too few fields are refused; extra ones are ignored. Nothing is assigned before this
    // check.
    if (f.size() < kRecordFields) {
        engine::log("@@ SOCIAL: a player record of %zu fields was skipped", f.size());
        return false;
    }
    id_ = StringToInt(f[0]);
    name_ = f[1];
    power1_ = StringToInt(f[2]);
    power2_ = StringToInt(f[3]);
    power3_ = StringToInt(f[4]);
    level_ = StringToInt(f[5]);
    post_ = StringToInt(f[6]);
    generalId_ = StringToInt(f[7]);
    lastSignIn_ = StringToUInt(f[8]);
    removeMailContent();
    return true;
}

int CFriend::getPower() const {
    // Summed in `long long` so that large values cannot overflow before the clamp. Values 100, 50
    // and 7 give 100 + 50 + 1 = 151.
    long long power = static_cast<long long>(power1_) + power2_ + power3_ / 4;
    if (power > INT32_MAX) return INT32_MAX;
    if (power < INT32_MIN) return INT32_MIN;
    return static_cast<int>(power);
}

std::string CFriend::getSignInTime() const {
    CLanguage* language = CLanguage::Self();
    long d = DB_User::GetData()->getTime() - static_cast<long>(lastSignIn_);
    // 7200 seconds show as 2 hours and exactly 86400 as 24 hours; 90000 already falls through to 1
    // day.
    if (d <= kDay) return formatText(language->getData("%d小时前"), d / 3600);
    long days = d / kDay;
    if (days <= kMaxDays) return formatText(language->getData("%d天前"), days);
    return language->getData("99天");
}

void CFriend::setMailContent(const std::string& text) {
    hasMailText_ = true;
    mailText_ = text;
}

void CFriend::removeMailContent() {
    hasMailText_ = false;
    mailText_.clear();
}

// ---------------------------------------------------------------- COtherPlayer

COtherPlayer* COtherPlayer::Self() { return gCache.get(); }

void COtherPlayer::destroyInstance() { gCache.drop(); }

COtherPlayer::COtherPlayer() {
    for (int id : kBusIds) EventRegistry::registerListener(id, this);
}

COtherPlayer::~COtherPlayer() {
    for (int id : kBusIds) EventRegistry::removeListener(id, this);
    for (auto& entry : records_) delete entry.second;
}

// The pointer stays valid until the cache is destroyed, since updates overwrite the record in
// place.
CFriend* COtherPlayer::getOtherPlayerByID(int id) const {
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : it->second;
}

void COtherPlayer::sendRequest(const std::vector<int>& ids) {
    // Cleared only in `handleMessage`, by either the success or the refusal event; until then the
    // unforced calls send nothing.
    requesting_ = true;
    CWeb::Request()->GetPlayerInfo({{"id", vectorToString(ids)}});
}

CFriend* COtherPlayer::requestPlayerInfo(int id, bool force) {
    if (!force) {
        if (CFriend* cached = getOtherPlayerByID(id)) return cached;
        if (requesting_) return nullptr;
    }
    sendRequest({id});
    // Null means not yet: the caller waits for GAME_EVENT_OTHER_PLAYER_ARRIVED and looks the
    // record up again.
    return nullptr;
}

bool COtherPlayer::requestPlayerInfo(const std::vector<int>& ids, std::vector<CFriend*>& out, bool force) {
    if (force) {
        if (!requesting_) sendRequest(ids);
        return false;
    }
    std::vector<int> missing;
    for (int id : ids)
        if (!getOtherPlayerByID(id)) missing.push_back(id);
    // All or nothing: if ids 4 and 9 are wanted and only 4 is cached, `out` stays untouched and
    // just 9 is requested.
    if (missing.empty()) {
        for (int id : ids) out.push_back(getOtherPlayerByID(id));
        return true;
    }
    // Ids missing while a request is in flight are not queued, so the caller has to ask again
    // later.
    if (!requesting_) sendRequest(missing);
    return false;
}

void COtherPlayer::requestPlayerInfo(const std::vector<int>& ids, const std::function<void()>& done) {
    missing_.clear();
    for (int id : ids)
        if (!getOtherPlayerByID(id)) missing_.push_back(id);
    if (missing_.empty()) {
        if (done) done();
        return;
    }
    NewWeb::getInstance()->request(
        "User/GetPlayerInfo",
        [done](const WebResponseInfo& r) {
            // On failure `done` is not run and the cache is unchanged.
            if (r.type != WEB_OK) {
                NewWeb::getInstance()->alert(r);
                return;
            }
            // Stored before `done`, which can therefore read the records at once. `Self()` is
            // looked up afresh, so the lambda holds no pointer to a cache that may have been
            // destroyed.
            COtherPlayer::Self()->storeRecords(r.payload, false);
            if (done) done();
        },
        {{"id", vectorToString(missing_)}}, true, "");
}

void COtherPlayer::storeRecords(const std::string& payload, bool update) {
    if (payload.empty()) return;
    for (const std::string& text : split(payload, "^")) {
        // Parsed into a temporary first, so a broken record neither adds an entry nor damages a
        // cached one.
        CFriend parsed;
        if (!parsed.setInfo(text)) continue;
        auto it = records_.find(parsed.getID());
        if (it == records_.end())
            records_[parsed.getID()] = new CFriend(parsed);
        else if (update)
            *it->second = parsed;
    }
}

void COtherPlayer::handleMessage(int id, std::string payload) {
    if (id == GAME_EVENT_PLAYER_INFO_SUCCESS) {
        storeRecords(payload, true);
        // The records are in and the flag is down before the event goes out, so a listener can
        // read the cache or send a new request straight away.
        requesting_ = false;
        Notification(GAME_EVENT_OTHER_PLAYER_ARRIVED, "");
    } else if (id == GAME_EVENT_PLAYER_INFO_REFUSED) {
        requesting_ = false;
    }
}
