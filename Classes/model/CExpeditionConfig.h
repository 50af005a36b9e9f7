// The player's expedition state: for each of the four durations a row of
// expedition slots, the free refreshes and the dispatch limit; the table of
// expedition names; and the rules the expedition screens decide by, as free
// functions.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/base/Ref.h"

// The four durations, in row order.
enum ExpeditionTab : int {
    ExpeditionTab_1h = 0,
    ExpeditionTab_4h = 1,
    ExpeditionTab_8h = 2,
    ExpeditionTab_12h = 3,
};

struct _expeditionRewardInfo {
    int itemId = 0;
    int count = 0;
    int bonusCount = 0;
};

struct _expeditionBattleInfo {
    int expeditionId = 0;
    int second = 0;  // kept with the slot, not read
    int nation = 0;
    int generalId = 0;  // 0 while idle
    int endTime = 0;    // server seconds, 0 while idle
    std::vector<_expeditionRewardInfo> rewards;
    std::string name;   // from the expedition table, "" when unknown
    int openLevel = 0;  // non-zero: a locked placeholder opening at that account level
};

// The expedition names of "expedition.xml", for the process.
class ExpeditionData {
public:
    struct Row {
        int id = 0;
        std::string name;
    };
    static ExpeditionData* Self();
    const Row* getData(int id) const;

private:
    friend class hollin::Singleton<ExpeditionData>;
    ExpeditionData();
    std::map<int, Row> rows_;
};

namespace expedition {

constexpr int kRowCount = 4;
using Rows = std::array<std::vector<_expeditionBattleInfo>, kRowCount>;

// The seconds of a duration (3600, 14400, 28800, 43200); 0 for another tab.
int durationOf(int tab);

// A slot text "id$second$nation$item,count,bonus$item,count,bonus$general$end".
// False (and `out` untouched) unless it has the seven fields and each reward
// its three numbers; numbers read by the integer rule. The name stays empty.
bool parseSlot(const std::string& text, _expeditionBattleInfo& out);
// The state text: rows joined by '|' in tab order, slots by '#'; rows after
// the fourth are ignored; a malformed slot is logged ("@@ XPED") and skipped.
Rows parseState(const std::string& text);

// The reply of "user/expedition" after its status: "end#general".
bool parseStart(const std::string& payload, int& endTime, int& generalId);

// The dispatch limit: the VIP row's expedition generals + 2, plus 1 once the
// account level reaches the open level of the extra-general unlock (an
// unlock level below 0 is never reached).
int dispatchLimit(int vipGenerals, int accountLevel, int unlockLevel);

// What a slot shows at a server time.
enum class SlotState { Locked, Idle, Running, Finished };
SlotState slotState(const _expeditionBattleInfo& slot, long now);

// A page's list: the row's slots, then a locked placeholder for each of the
// unlock levels (in order) that the account level has not reached.
std::vector<_expeditionBattleInfo> pageSlots(const std::vector<_expeditionBattleInfo>& row, int accountLevel,
                                             const std::vector<int>& unlockLevels);

// The refresh button: free while a free refresh is left; otherwise the price
// is asked, and once confirmed either paid or, with too few gems, the
// recharge page is offered.
enum class Refresh { Free, AskToPay };
Refresh refreshChoice(int freeLeft);
enum class PaidRefresh { Pay, Recharge };
PaidRefresh paidRefreshChoice(long long gems, int price);

// The chooser's order: by general level, highest first (stable), then the
// generals of the nation before all others, each group in that order.
std::vector<int> chooserOrder(const std::vector<int>& generals, int nation, const std::function<int(int)>& levelOf,
                              const std::function<int(int)>& nationOf);

// The two VIP levels the dispatch explanation names: the lowest level whose
// expedition generals are above 0, and the next level whose count is above
// that one's; -1 for one that no level reaches.
std::pair<int, int> dispatchVipLevels(const std::vector<int>& generalsByVip);

}  // namespace expedition

class CExpeditionConfig : public engine::Ref {
public:
    static constexpr int kRowCount = expedition::kRowCount;

    // Where the limits come from: the player's VIP row, the account level and
    // the unlock table, as seams (base/Seam.h). An unlock level below 0 means
    // the row is unknown and never reached.
    struct Sources {
        Sources();
        hollin::Seam<int()> vipResetCount;   // free refreshes of the VIP row
        hollin::Seam<int()> vipMaxGenCount;  // expedition generals of the VIP row
        hollin::Seam<int()> accountLevel;
        hollin::Seam<int()> unlockOpenLevel;  // open level of system-unlock row 11
    };
    static Sources& sources();

    // The reward view a claim shows: the items booked (id, count), the
    // general and the result flag. It belongs to the expedition screens above
    // the models; the app installs it at start-up.
    static hollin::Seam<void(const std::vector<std::pair<int, int>>& items, int generalId, int flag)>& rewardView();

    // The model, created on first use with empty rows and the dispatch limit
    // computed.
    static CExpeditionConfig* Self();
    // Drops the model (process reset in tests; the game keeps it).
    static void destroyInstance();

    // Replaces the rows from an expedition state text; an empty text changes
    // nothing.
    void initWithInfo(const std::string& text);
    // What a login hands over (fields 48 and 49): the rows are replaced, and
    // emptied when the state is empty, so that no account keeps another's;
    // the refreshes used, the free allowance and the dispatch limit are read
    // again.
    void initWithLogin(const std::string& state, int usedResets);
    // Stores the refreshes used today and the VIP row's free allowance.
    void setFreeResetTimes(int used);
    int getcurFreeResetCount() const { return freeResets_ - usedResets_; }
    int getUsedResets() const { return usedResets_; }
    // Dispatch limit, see expedition::dispatchLimit.
    void setMaxGenPos();
    int getMaxGenPos() const { return maxGenPos_; }
    int workingCount() const;
    int idleCount() const { return maxGenPos_ - workingCount(); }
    bool isIdle(int generalId) const;
    // The owned generals that are on no expedition, in inventory order.
    std::vector<int> getGeneralList() const;
    // For a row 0 to 3: some slot has a non-zero end time that the server
    // time has reached.
    bool check(int row) const;

    const std::vector<_expeditionBattleInfo>& getExpeditionItemPage(int row) const;
    void setStartInfo(int row, int index, int endTime, int generalId);
    // Replaces the slot at the index with the parsed text (an index past the
    // row, or a malformed text, changes nothing).
    void updateBlockInfo(int row, int index, const std::string& slotText);

    // The requests. "user/getexpedition": the state, then done(true) and
    // "ExpeditionInfoChange"; a refusal done(false).
    void getExpeditionInfo(std::function<void(bool)> done);
    // "user/resetexpedition" {type, buy}: the row replaced, then done(); a
    // refusal toasts "刷新失败,请重试".
    void resetPage(int row, int buy, std::function<void()> done);
    // "user/expedition" {type, index, id, general}: the slot started, then
    // done(); any refusal toasts "数据错误".
    void startExpedition(int row, int index, int generalId, std::function<void()> done);
    // "user/cancel_expedition" {type, index, id}: the slot replaced and
    // "ExpeditionInfoChange"; a refusal toasts "取消远征失败".
    void stopExpedition(int row, int index);
    // "user/end_expedition" {type, index, id}: the rewards booked and shown,
    // the slot replaced and "ExpeditionInfoChange"; a refusal toasts
    // "领取远征奖励失败".
    void getReward(int row, int index);

    // The reply parsers: "gems#used#slot#slot..." and "slot#flag".
    void resetPageInfo(int row, const std::string& reply);
    void getRewardAndUpdate(int row, int index, const std::string& reply);

private:
    friend class hollin::Singleton<CExpeditionConfig>;
    CExpeditionConfig() = default;
    const _expeditionBattleInfo* slotAt(int row, int index) const;
    std::map<std::string, std::string> slotParams(int row, int index) const;
    static void postChange();

    expedition::Rows rows_;
    int usedResets_ = 0;
    int freeResets_ = 0;
    int maxGenPos_ = 0;
};
