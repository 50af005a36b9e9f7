// The daily sign-in model: the month's reward list and today's claims.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "data/RewardRecords.h"

struct EveryDayItem {
    int itemId = 0;
    int count = 0;
    int vipLevel = 0;  // VIP level for a double reward; 0 or less: none
    int highlight = 0;
};

// One for the game, reached through the profile (DB_User::getEverDay), and
// dropped with it.
class EveryDay {
public:
    static EveryDay* Self();
    static void reset();

    // The player's VIP level (the profile's), a seam (base/Seam.h).
    static hollin::Seam<int()>& vipLevel();

    const std::vector<EveryDayItem>& getItemList() const { return items_; }
    int getReceive() const { return received_; }
    int curReceive() const { return today_; }
    void setReceive(int received) { received_ = received; }
    void setCurReceive(int today) { today_ = today; }

    // Claims still open today: with s today's claims and the day's entry (at
    // received - 1 when s > 0, else at received), 1 - s when the VIP level is
    // below the entry's or the entry has none, else 2 - s; 0 without an entry.
    int getReceiveToday() const;

    // Sends "User/GetEveryDayView" and, once the answer is applied, calls
    // done. A refusal is final: the list stays empty and done runs all the
    // same, so that the login chain goes on.
    void updateItemList(std::function<void()> done);
    // Sends "User/GetEveryDayCount" and, once the answer is applied, calls
    // done; a refusal leaves nothing claimed and goes on the same way.
    void updateReceiveInfo(std::function<void()> done);
    // Claims today's reward ("User/GetEveryDay"). A server message or a
    // refusal releases the touch lock and shows its text; other failures are
    // sent again. A success books the reward in the inventory (whether the
    // item was held is read before), calls done and posts
    // "GetSignInItem_SUCCESS" with the answer. The reward: item, count,
    // flag = the item was held before, extra = the answer's fourth number.
    void getEveryDayReward(std::function<void(_CReward)> done);
    // The answers: day records joined by '#' (four numbers joined by ','), and
    // received and today's state joined by ','.
    void updateItemList(const std::string& payload);
    void updateReceiveInfo(const std::string& payload);

private:
    std::vector<EveryDayItem> items_;
    int received_ = 0;
    int today_ = 0;
};
