// The player's expedition state: for each of the four durations a row of
// expedition slots, the free refreshes and the dispatch limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/base/Ref.h"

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
};

class CExpeditionConfig : public engine::Ref {
public:
    static constexpr int kRowCount = 4;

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

    // The model, created on first use with empty rows and the dispatch limit
    // computed.
    static CExpeditionConfig* Self();
    // Drops the model (process reset in tests; the game keeps it).
    static void destroyInstance();

    // Replaces the rows from an expedition state text: rows joined by '|',
    // slots by '#', a slot's seven fields by '$' (id, second number, nation,
    // two rewards "item,count,bonus", general id, end time). An empty text
    // changes nothing; rows after the fourth are ignored; a missing number
    // reads 0.
    void initWithInfo(const std::string& text);
    // Stores the refreshes used today and the VIP row's free allowance.
    void setFreeResetTimes(int used);
    int getcurFreeResetCount() const { return freeResets_ - usedResets_; }
    // Dispatch limit := the VIP row's expedition generals + 2, plus 1 once the
    // account level reaches the open level of system-unlock row 11.
    void setMaxGenPos();
    int getMaxGenPos() const { return maxGenPos_; }
    // Sends "user/getexpedition"; on success applies the state, reports true
    // and posts "ExpeditionInfoChange"; on failure reports false.
    void getExpeditionInfo(std::function<void(bool)> done);
    // For a row 0 to 3: some slot has a non-zero end time that the server
    // time has reached.
    bool check(int row) const;

    const std::vector<_expeditionBattleInfo>& getExpeditionItemPage(int row) const;

private:
    friend class hollin::Singleton<CExpeditionConfig>;
    CExpeditionConfig() = default;
    std::vector<_expeditionBattleInfo> rows_[kRowCount];
    int usedResets_ = 0;
    int freeResets_ = 0;
    int maxGenPos_ = 0;
};
