// The recruiting-draw model: per draw kind the free-draw state, refreshed
// from "User/GetExplore" at most every 14 s.
#pragma once

#include <functional>
#include <map>

#include "base/Singleton.h"

enum QuestType : int {
    QuestType_Money = 1,  // paid in money
    QuestType_Gems = 2,   // paid in gems
    QuestType_Vip = 3,    // paid in gems, open from a VIP level
};

// The free-draw state of one draw kind.
struct QuestInfo {
    int type = 0;
    int nextFreeTime = 0;  // server seconds
    int freeUsed = 0;
    int freeMax = 0;
};

class QuestManager {
public:
    // The model, created on first use.
    static QuestManager* Self();
    // Deletes the model; the next Self builds an empty one.
    static void reset();

    // Asks the server for the state when more than 14 s of server time have
    // passed since the last answer, and calls `done` once the answer is
    // booked; otherwise calls `done` at once.
    void requestQuestData(std::function<void()> done);

    // True when the kind has a free draw left and its next free time is
    // earlier than the server time.
    bool checkFree(QuestType type) const;

    // The kind's state, or null when none was received.
    const QuestInfo* getQuestInfo(QuestType type) const;
    void setQuestInfo(const QuestInfo& info) { infos_[info.type] = info; }
    long getLastRefresh() const { return lastRefresh_; }

private:
    friend class hollin::Singleton<QuestManager>;
    QuestManager() = default;
    std::map<int, QuestInfo> infos_;
    long lastRefresh_ = 0;
};
