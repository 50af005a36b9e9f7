/*
 * Holds the expedition slots in a fixed number of rows and keeps them in step with the service's
 * replies. The functions in `expedition` parse texts and make decisions from their arguments
 * alone, while the class holds the state and sends the requests. A request for a single slot first
 * checks that the slot exists, and its reply is then applied to the current instance through one
 * of the update methods. Limits from the VIP level, the account level and the feature unlock are
 * read through `sources()` and stored, so they must be set again when those values change.
 */
#include "model/CExpeditionConfig.h"

#include <algorithm>
#include <utility>

#include "base/Singleton.h"
#include "base/StringHelpers.h"
#include "base/TableRows.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/support/NotificationCenter.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/ModelText.h"
#include "model/ServiceCalls.h"

namespace {

hollin::Singleton<CExpeditionConfig> gExpedition{
    "CExpeditionConfig", hollin::ResetOrder::CExpeditionConfig, {[](CExpeditionConfig& e) { e.setMaxGenPos(); }}};
hollin::Singleton<ExpeditionData> gExpeditionNames{"ExpeditionData", hollin::ResetOrder::ExpeditionData};

// The player's VIP row, or null.
const CVipLevel* vipRow() { return CVipLevelData::Self()->getElementByID(DB_User::GetData()->getVipLevel()); }

// The feature-unlock row of the expeditions' extra general.
constexpr int kExtraGeneralUnlock = 11;

// Needs at least three numbers, and leaves `out` untouched when it returns false.
bool parseReward(const std::string& text, _expeditionRewardInfo& out) {
    auto parts = split(text, ",");
    if (parts.size() < 3) return false;
    out = {StringToInt(parts[0]), StringToInt(parts[1]), StringToInt(parts[2])};
    return true;
}

std::string nameOf(int expeditionId) {
    const ExpeditionData::Row* row = ExpeditionData::Self()->getData(expeditionId);
    return row ? row->name : std::string();
}

}  // namespace

ExpeditionData::ExpeditionData() {
    tables::forEachRow("expedition.xml", [this](const tables::Row& row) {
        const char* name = row.localised("name");
        // A row without an id or a localised name is left out, so its lookup later gives null.
        if (!row.has("id") || !name) return;
        int id = tables::readInt(row, "id");
        // `emplace` doesn't overwrite, so the first row of a repeated id wins.
        rows_.emplace(id, Row{id, name});
    });
}

ExpeditionData* ExpeditionData::Self() { return gExpeditionNames.get(); }

const ExpeditionData::Row* ExpeditionData::getData(int id) const {
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : &it->second;
}

namespace expedition {

int durationOf(int tab) {
    // One duration per row: 1, 4, 8 and 12 hours. If `kRowCount` grows, the added places hold 0
    // until a duration is entered. A tab out of range also gives 0.
    static const int kSeconds[kRowCount] = {3600, 14400, 28800, 43200};
    return tab >= 0 && tab < kRowCount ? kSeconds[tab] : 0;
}

bool parseSlot(const std::string& text, _expeditionBattleInfo& out) {
    auto f = split(text, "$");
    if (f.size() < 7) return false;
    // The slot is built in a local and moved out at the end, so a malformed text leaves `out` as
    // it was. The text carries no name; callers that need one look it up by the expedition id.
    _expeditionBattleInfo slot;
    slot.rewards.resize(2);
    if (!parseReward(f[3], slot.rewards[0]) || !parseReward(f[4], slot.rewards[1])) return false;
    // "12$3$1$101,2,4$102,1,2$0$0" gives expedition 12 of nation 1 with two rewards, no general
    // and end time 0.
    slot.expeditionId = StringToInt(f[0]);
    slot.second = StringToInt(f[1]);
    slot.nation = StringToInt(f[2]);
    slot.generalId = StringToInt(f[5]);
    slot.endTime = StringToInt(f[6]);
    out = std::move(slot);
    return true;
}

Rows parseState(const std::string& text) {
    Rows rows;
    auto rowTexts = split(text, "|");
    for (size_t r = 0; r < rowTexts.size() && r < static_cast<size_t>(kRowCount); ++r) {
        // An empty piece still uses up its row number, so the rows after it keep their places.
        // Pieces beyond `kRowCount` are not read.
        if (rowTexts[r].empty()) continue;
        for (const auto& slotText : split(rowTexts[r], "#")) {
            _expeditionBattleInfo slot;
            if (!parseSlot(slotText, slot)) {
                engine::log("@@ XPED : slot \"%s\" of row %zu is malformed; skipped", slotText.c_str(), r);
                continue;
            }
            rows[r].push_back(std::move(slot));
        }
    }
    return rows;
}

bool parseStart(const std::string& payload, int& endTime, int& generalId) {
    auto f = split(payload, "#");
    if (f.size() < 2) return false;
    endTime = StringToInt(f[0]);
    generalId = StringToInt(f[1]);
    return true;
}

// Two generals are the base. VIP 1 at level 30 with an unlock level of 25 gives 1 + 2 + 1 = 4; a
// negative unlock level means there is no such unlock and leaves 3.
int dispatchLimit(int vipGenerals, int accountLevel, int unlockLevel) {
    int limit = vipGenerals + 2;
    if (unlockLevel >= 0 && accountLevel >= unlockLevel) limit += 1;
    return limit;
}

// The lock is tested first, then the general, so the end time matters just for an occupied slot.
// With end time 1000 the slot is running at 999 and finished at 1000.
SlotState slotState(const _expeditionBattleInfo& slot, long now) {
    if (slot.openLevel != 0) return SlotState::Locked;
    if (slot.generalId == 0) return SlotState::Idle;
    return now < slot.endTime ? SlotState::Running : SlotState::Finished;
}

std::vector<_expeditionBattleInfo> pageSlots(const std::vector<_expeditionBattleInfo>& row, int accountLevel,
                                             const std::vector<int>& unlockLevels) {
    // Works on a copy, so the locked placeholders exist for display and never enter the stored
    // rows. At account level 20, unlock levels 10, 20 and 30 add a single placeholder, the one for
    // 30.
    std::vector<_expeditionBattleInfo> out = row;
    for (int level : unlockLevels) {
        if (level <= 0 || accountLevel >= level) continue;
        _expeditionBattleInfo locked;
        locked.openLevel = level;
        out.push_back(locked);
    }
    return out;
}

Refresh refreshChoice(int freeLeft) { return freeLeft >= 1 ? Refresh::Free : Refresh::AskToPay; }

// A balance equal to the price is enough: 50 gems for a price of 50 leads to `Pay`, 49 to
// `Recharge`.
PaidRefresh paidRefreshChoice(long long gems, int price) {
    return gems < price ? PaidRefresh::Recharge : PaidRefresh::Pay;
}

std::vector<int> chooserOrder(const std::vector<int>& generals, int nation, const std::function<int(int)>& levelOf,
                              const std::function<int(int)>& nationOf) {
    std::vector<int> byLevel = generals;
    // Two stable passes give two sort criteria: first level, highest first, then the wanted nation
    // moved to the front without disturbing the level order. For nation 1, levels 5 (nation 1), 9
    // (nation 2) and 7 (nation 1) come out as 7, 5, 9.
    std::stable_sort(byLevel.begin(), byLevel.end(), [&](int a, int b) { return levelOf(a) > levelOf(b); });
    std::stable_partition(byLevel.begin(), byLevel.end(), [&](int g) { return nationOf(g) == nation; });
    return byLevel;
}

// Finds the first VIP level that grants any extra general and the next one that grants more than
// it. {0, 0, 1, 1, 2} gives 2 and 4; a level that doesn't exist is returned as -1.
std::pair<int, int> dispatchVipLevels(const std::vector<int>& generalsByVip) {
    int first = -1, second = -1;
    for (size_t v = 0; v < generalsByVip.size(); ++v) {
        if (first < 0) {
            if (generalsByVip[v] > 0) first = static_cast<int>(v);
        } else if (generalsByVip[v] > generalsByVip[static_cast<size_t>(first)]) {
            second = static_cast<int>(v);
            break;
        }
    }
    return {first, second};
}

}  // namespace expedition

CExpeditionConfig::Sources::Sources()
    : vipResetCount{"CExpeditionConfig vipResetCount",
                    [] {
                        const CVipLevel* row = vipRow();
                        return row ? row->getExpeditionResetCount() : 0;
                    }},
      vipMaxGenCount{"CExpeditionConfig vipMaxGenCount",
                     [] {
                         const CVipLevel* row = vipRow();
                         return row ? row->getExpeditionMaxGenCount() : 0;
                     }},
      accountLevel{"CExpeditionConfig accountLevel", [] { return DB_User::GetData()->getLevel(); }},
      unlockOpenLevel{"CExpeditionConfig unlockOpenLevel", [] {
                          const CSystemUnlock* row = GameData::SystemUnlockData()->getElementByID(kExtraGeneralUnlock);
                          // Without an unlock row the answer is -1, which `dispatchLimit` takes as
                          // no extra general. A missing VIP row gives 0 above, leaving the base
                          // limit.
                          return row ? row->getOpenLevel() : -1;
                      }} {}

// The sources belong to the class and not to the instance, so a replaced source stays in place
// after `destroyInstance`.
CExpeditionConfig::Sources& CExpeditionConfig::sources() {
    static Sources s;
    return s;
}

hollin::Seam<void(const std::vector<std::pair<int, int>>&, int, int)>& CExpeditionConfig::rewardView() {
    static hollin::Seam<void(const std::vector<std::pair<int, int>>&, int, int)> seam{"CExpeditionConfig rewardView",
                                                                                      nullptr};
    return seam;
}

CExpeditionConfig* CExpeditionConfig::Self() { return gExpedition.get(); }

void CExpeditionConfig::destroyInstance() { gExpedition.drop(); }

void CExpeditionConfig::initWithInfo(const std::string& text) {
    ServiceCalls::record("CExpeditionConfig::initWithInfo", text);
    // An empty text keeps the current rows. A login must not inherit them, which is why
    // `initWithLogin` clears the rows before it calls this.
    if (text.empty()) return;
    rows_ = expedition::parseState(text);
    for (auto& row : rows_)
        for (auto& slot : row) slot.name = nameOf(slot.expeditionId);
}

void CExpeditionConfig::initWithLogin(const std::string& state, int usedResets) {
    for (auto& row : rows_) row.clear();
    initWithInfo(state);
    setFreeResetTimes(usedResets);
    setMaxGenPos();
}

void CExpeditionConfig::setFreeResetTimes(int used) {
    ServiceCalls::record("CExpeditionConfig::setFreeResetTimes " + std::to_string(used));
    usedResets_ = used;
    // This is the full allowance of the VIP level; the used count is kept next to it and not
    // subtracted here.
    freeResets_ = sources().vipResetCount();
}

// Stores the limit as of now. A later change of VIP or account level has no effect on it until
// this is called again.
void CExpeditionConfig::setMaxGenPos() {
    maxGenPos_ =
        expedition::dispatchLimit(sources().vipMaxGenCount(), sources().accountLevel(), sources().unlockOpenLevel());
}

// Finished expeditions count as well: a general occupies its slot until the slot is replaced, not
// just until the end time.
int CExpeditionConfig::workingCount() const {
    int n = 0;
    for (const auto& row : rows_)
        for (const auto& slot : row)
            if (slot.generalId != 0) ++n;
    return n;
}

// Expects a real general id. An id of 0 would match the empty slots.
bool CExpeditionConfig::isIdle(int generalId) const {
    for (const auto& row : rows_)
        for (const auto& slot : row)
            if (slot.generalId == generalId) return false;
    return true;
}

std::vector<int> CExpeditionConfig::getGeneralList() const {
    std::vector<int> owned, idle;
    // Passing false takes in generals placed in a formation too; just expeditions rule one out
    // here.
    Backpack::pSelf()->getGeneralForAll(owned, false);
    for (int id : owned)
        if (isIdle(id)) idle.push_back(id);
    return idle;
}

bool CExpeditionConfig::check(int row) const {
    if (row < 0 || row >= kRowCount) return false;
    long now = DB_User::GetData()->getTime();
    for (const auto& slot : rows_[row])
        if (slot.endTime != 0 && now >= slot.endTime) return true;
    return false;
}

const std::vector<_expeditionBattleInfo>& CExpeditionConfig::getExpeditionItemPage(int row) const {
    // The method returns a reference, so a bad row needs an empty list that outlives the call.
    static const std::vector<_expeditionBattleInfo> none;
    return row >= 0 && row < kRowCount ? rows_[row] : none;
}

// The pointer leads into the row's vector and becomes invalid when that row is refilled, so use it
// at once and don't keep it across a request.
const _expeditionBattleInfo* CExpeditionConfig::slotAt(int row, int index) const {
    if (row < 0 || row >= kRowCount || index < 0 || static_cast<size_t>(index) >= rows_[row].size()) return nullptr;
    return &rows_[row][static_cast<size_t>(index)];
}

void CExpeditionConfig::setStartInfo(int row, int index, int endTime, int generalId) {
    if (!slotAt(row, index)) return;
    auto& slot = rows_[row][static_cast<size_t>(index)];
    slot.endTime = endTime;
    slot.generalId = generalId;
}

void CExpeditionConfig::updateBlockInfo(int row, int index, const std::string& slotText) {
    if (!slotAt(row, index)) return;
    _expeditionBattleInfo slot;
    // A malformed text leaves the old slot in place, so the row keeps its length and the other
    // indices stay valid.
    if (!expedition::parseSlot(slotText, slot)) {
        engine::log("@@ XPED : new slot \"%s\" is malformed; the slot stays", slotText.c_str());
        return;
    }
    slot.name = nameOf(slot.expeditionId);
    rows_[row][static_cast<size_t>(index)] = std::move(slot);
}

// Dereferences `slotAt` without a check, so a caller must first make sure that the slot exists, as
// the three slot requests do.
std::map<std::string, std::string> CExpeditionConfig::slotParams(int row, int index) const {
    return {{"type", std::to_string(row)},
            {"index", std::to_string(index)},
            {"id", std::to_string(slotAt(row, index)->expeditionId)}};
}

void CExpeditionConfig::postChange() {
    engine::NotificationCenter::getInstance()->postNotification("ExpeditionInfoChange");
}

void CExpeditionConfig::getExpeditionInfo(std::function<void(bool)> done) {
    ServiceCalls::record("CExpeditionConfig::getExpeditionInfo");
    ServiceCalls::send("user/getexpedition", {}, true, [done = std::move(done)](bool ok, const std::string& payload) {
        if (!ok) {
            if (done) done(false);
            return;
        }
        // The instance is fetched again when the reply arrives, because it may have been replaced
        // while the request was under way. The rows are updated first, then `done` runs, then the
        // change is posted, so both receivers see the new slots.
        CExpeditionConfig::Self()->initWithInfo(payload);
        if (done) done(true);
        postChange();
    });
}

// `done` is called on success alone; after a failure the player sees the message and the row stays
// as it was.
void CExpeditionConfig::resetPage(int row, int buy, std::function<void()> done) {
    if (row < 0 || row >= kRowCount) return;
    ServiceCalls::send("user/resetexpedition", {{"type", std::to_string(row)}, {"buy", std::to_string(buy)}}, true,
                       [row, done = std::move(done)](bool ok, const std::string& payload) {
                           if (!ok) {
                               modeltext::toast("刷新失败,请重试");
                               return;
                           }
                           CExpeditionConfig::Self()->resetPageInfo(row, payload);
                           if (done) done();
                       });
}

void CExpeditionConfig::resetPageInfo(int row, const std::string& reply) {
    if (row < 0 || row >= kRowCount) return;
    auto f = split(reply, "#");
    rows_[row].clear();
    // The reply reads "gems#used resets#slot#slot...", so "500#2#..." sets the balance to 500 and
    // the used resets to 2. An empty first field leaves the balance alone. The row is emptied
    // before this, so it ends up with just the slots of the reply.
    if (!f.empty() && !f[0].empty()) DB_User::GetData()->setUserRMB(StringToInt(f[0]));
    if (f.size() > 1) usedResets_ = StringToInt(f[1]);
    for (size_t i = 2; i < f.size(); ++i) {
        if (f[i].empty()) continue;
        _expeditionBattleInfo slot;
        if (!expedition::parseSlot(f[i], slot)) {
            engine::log("@@ XPED : refreshed slot \"%s\" is malformed; skipped", f[i].c_str());
            continue;
        }
        slot.name = nameOf(slot.expeditionId);
        rows_[row].push_back(std::move(slot));
    }
}

void CExpeditionConfig::startExpedition(int row, int index, int generalId, std::function<void()> done) {
    if (!slotAt(row, index)) return;
    auto params = slotParams(row, index);
    params["general"] = std::to_string(generalId);
    ServiceCalls::send("user/expedition", params, true,
                       [row, index, done = std::move(done)](bool ok, const std::string& payload) {
                           int endTime = 0, general = 0;
                           // A failed call and an unreadable reply end the same way: nothing is
                           // stored and `done` isn't called.
                           if (!ok || !expedition::parseStart(payload, endTime, general)) {
                               modeltext::toast("数据错误");
                               return;
                           }
                           // Uses the end time and general from the reply, not the id that was
                           // sent. `setStartInfo` checks the slot again, since the row may have
                           // been refilled in the meantime.
                           CExpeditionConfig::Self()->setStartInfo(row, index, endTime, general);
                           if (done) done();
                       });
}

void CExpeditionConfig::stopExpedition(int row, int index) {
    if (!slotAt(row, index)) return;
    ServiceCalls::send("user/cancel_expedition", slotParams(row, index), true,
                       [row, index](bool ok, const std::string& payload) {
                           if (!ok) {
                               modeltext::toast("取消远征失败");
                               return;
                           }
                           // The reply to a cancelled expedition is the text of the slot that
                           // takes its place.
                           CExpeditionConfig::Self()->updateBlockInfo(row, index, payload);
                           postChange();
                       });
}

void CExpeditionConfig::getReward(int row, int index) {
    if (!slotAt(row, index)) return;
    ServiceCalls::send("user/end_expedition", slotParams(row, index), true,
                       [row, index](bool ok, const std::string& payload) {
                           if (!ok) {
                               modeltext::toast("领取远征奖励失败");
                               return;
                           }
                           CExpeditionConfig::Self()->getRewardAndUpdate(row, index, payload);
                           postChange();
                       });
}

void CExpeditionConfig::getRewardAndUpdate(int row, int index, const std::string& reply) {
    auto f = split(reply, "#");
    const _expeditionBattleInfo* slot = slotAt(row, index);
    if (!slot) return;
    // The reply is "slot text#flag". The slot text separates its own fields with '$' and ',', so
    // cutting at '#' leaves it whole.
    const bool bonus = f.size() > 1 && f[1] == "1";
    std::vector<std::pair<int, int>> collected;
    for (const auto& reward : slot->rewards) {
        _ItemInfo info;
        info.itemId = reward.itemId;
        // The amounts come from the stored slot and the flag just selects between them: with count
        // 2 and bonus count 5, flag "1" books 5 and anything else 2.
        info.count = bonus ? reward.bonusCount : reward.count;
        Backpack::pSelf()->add_Item(reward.itemId, info, "");
        collected.emplace_back(reward.itemId, info.count);
    }
    // Saved before the update, which overwrites the very slot that `slot` points to. The rewards
    // are booked before it for the same reason.
    const int general = slot->generalId;
    updateBlockInfo(row, index, f[0]);
    // The view is optional and gets copies of what was booked, after the inventory and the slot
    // are both up to date.
    if (rewardView()) rewardView()(collected, general, f.size() > 1 ? StringToInt(f[1]) : 0);
}
