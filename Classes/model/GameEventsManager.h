// The timed events: the player's running events, their tasks' progress and
// the tasks already claimed, mirrored from the server (login record field 31,
// "user/getEventInfo", push "3", claims); and the event tables
// "t_event_list.xml" and "t_event_quest.xml". The rules are free functions.
#pragma once

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"

struct GameEventData {
    int eventId = 0;
    std::string startTime;  // "year/month/day/hour", server time
    std::string endTime;
    std::string name, text, icon;
    std::string taskList;  // task ids joined by ','
};

struct GameEventsTaskData {
    int taskId = 0;
    int type = 0;
    std::string text;
    std::string info;  // the target count
    std::string loot;  // "item,count#item,count"
};

// The result of a claim.
enum GameEventTaskErrorType : int {
    GameEventTask_Claimed = 0,
    GameEventTask_Refused2 = 1,  // the server refused with "2"
    GameEventTask_Refused1 = 3,  // the server refused with "1"
    GameEventTask_NoRecord = 4,
    GameEventTask_Finished = 5,  // already claimed, or the server refused with "3"
    GameEventTask_OtherRefusal = 7,
};

class GameEventsData {
public:
    static GameEventsData* Self();
    // Deletes the tables; they are read again on next use.
    static void reset();

    const GameEventData* getGameEventsData(int eventId) const;
    const GameEventsTaskData* getGameEventsTaskData(int taskId) const;

private:
    friend class hollin::Singleton<GameEventsData>;
    GameEventsData();
    std::map<int, GameEventData> events_;
    std::map<int, GameEventsTaskData> tasks_;
};

namespace gameevents {

// "events;task,progress#task,progress;finished": each part may be empty.
struct State {
    std::vector<int> events;
    std::vector<std::pair<int, int>> progress;
    std::vector<int> finished;
};
State parseState(const std::string& text);

// The result of a refused claim: "2" 1, "1" 3, "3" 5; any other payload is a
// refusal the screen still hears of (7).
GameEventTaskErrorType refusalResult(const std::string& payload);

// Server seconds of a "year/month/day/hour" time at :00:00 (UTC+8); 0 for a
// text without its four numbers.
long eventTime(const std::string& text);

// One item of a claim's reward text: '|' entries after the first, each
// "x#item#count#time#general".
struct RewardEntry {
    int itemId = 0;
    int count = 0;
    int time = 0;
    int generalId = 0;
};
std::vector<RewardEntry> parseReward(const std::string& payload);

// The event to select once the event at `removed` (its index) has gone from a
// list now `remaining` long: the one now at its place, or the one before it
// when it was the last; -1 when none is left.
int selectionAfterRemoval(int removed, int remaining);

}  // namespace gameevents

class GameEventsManager {
public:
    using Done = std::function<void(int taskId, GameEventTaskErrorType, const std::string& payload)>;

    static GameEventsManager* Self();
    // Deletes the model; the next Self builds an empty one.
    static void reset();

    // Rebuilds the state from the login record's text and observes push "3".
    void init(const std::string& state);
    void resetTaskState(const std::string& state);
    // "user/getEventInfo": the state rebuilt, then done(true). A refusal ends
    // the flow with done(false); other failures are resent.
    void resetGameEventInfo(std::function<void(bool)> done);
    // The same where only a success goes on.
    void resetGameEventInfo(std::function<void()> done);
    // "user/eventcompleted" {id}; every outcome calls done once.
    void finishTask(int taskId, Done done);

    std::vector<int> getGameEvents() const;
    std::vector<int> getGameEventTask(int eventId) const;
    bool isCanFinishGameEvent(int eventId) const;
    bool taskCanFinish() const;
    // A task with a record whose progress reached its target and that is not
    // claimed yet; a task without a record is not claimable.
    bool taskCanFinish(int taskId) const;
    int getTaskProgressCurrent(int taskId) const;
    int getTaskProgressMax(int taskId) const;
    bool finishedTask(int taskId) const;
    void createTask(int taskId, int eventId);
    void observerPush(int taskId, int progress);
    bool overTime(int eventId) const;

    struct TaskRecord {
        int taskId = 0;
        int progress = 0;
        int target = 0;
        int eventId = 0;
    };
    const TaskRecord* findTask(int taskId) const;

private:
    friend class hollin::Singleton<GameEventsManager>;
    GameEventsManager() = default;
    std::vector<int> events_;
    std::vector<TaskRecord> records_;
    std::vector<int> finished_;
};
