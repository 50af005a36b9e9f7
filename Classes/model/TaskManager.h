// The task model: the daily and main tasks the player holds, mirrored from
// the server (login record field 26, push "1", claim replies), with the
// progress the client computes for main tasks and two daily kinds; and the
// task tables "t_dayquest.xml" and "t_questlist.xml". The rules it decides by
// are free functions, so that they can be checked case by case.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/base/Ref.h"

// A task's kind follows from its id: 1 to 1000 daily, above 1000 main.
enum TaskType : int {
    TaskType_None = 0,
    TaskType_Daily = 1,
    TaskType_Main = 2,
};

// What a claim's callback receives.
enum TaskErrorType : int {
    TaskError_Claimed = 0,
    TaskError_NotClaimable = 1,  // the client's test, or the server's code 1
    TaskError_Refused2 = 2,      // the server's code 2: the task was removed
    TaskError_Refused3 = 3,      // the server's code 3: the task was removed
    TaskError_NoTask = 4,
    TaskError_AlreadySent = 5,
    TaskError_OtherCode = 6,
};

struct DailyTaskData {
    int id = 0;
    int type = 0;
    int startHour = 0;
    int endHour = 0;
    int target = 1;
    std::string name, text, icon, guide, loot;
};

struct MainTaskData {
    int id = 0;
    int type = 0;
    int last = 0;
    int next = 0;
    std::string info;
    std::string name, text, icon, guide, loot;
};

class TaskData {
public:
    static TaskData* getInstance();
    // Deletes the tables; they are read again on next use.
    static void reset();

    // Reads both files once; only when both read, the tables fill.
    void init();
    bool isLoaded() const { return loaded_; }
    const DailyTaskData* getDailyTaskData(int id) const;
    const MainTaskData* getMainTaskData(int id) const;

private:
    friend class hollin::Singleton<TaskData>;
    TaskData() = default;
    bool loaded_ = false;
    std::map<int, MainTaskData> main_;
    std::map<int, DailyTaskData> daily_;
};

class BaseTaskInfo : public engine::Ref {
public:
    int taskId = 0;
    bool sent = false;  // a claim is on its way
    int type = 0;       // the row's type
};

class DailyTaskInfo : public BaseTaskInfo {
public:
    int startHour = 0;
    int endHour = 0;
    int progress = 0;
    int target = 1;
};

class MainTaskInfo : public BaseTaskInfo {
public:
    int last = 0;
    int next = 0;
    std::string info;
};

namespace tasks {

TaskType taskTypeOf(int id);

// The state text "create,ids;id,progress#id,progress": the ids to create with
// progress 0 and the entries with a progress (entries with fewer than two
// numbers are skipped). Empty fields and separators at the ends are dropped.
struct State {
    std::vector<int> toCreate;
    std::vector<std::pair<int, int>> progress;
};
State parseState(const std::string& text);
// The numbers of a list, empty fields and end separators dropped.
std::vector<int> numbers(const std::string& text, const char* separator);
// Push "1": exactly two numbers, the task id and its progress.
bool parsePush(const std::string& value, int& id, int& progress);

// A daily type-2 task's hours at the server hour: before them, inside
// [start, end), after them; None when the start hour is not below the end.
enum class HourWindow { None, Before, Inside, After };
HourWindow hourWindow(int startHour, int endHour, int hour);

// A daily task's progress for the claim test: type 1 the monthly card's
// days left, type 2 1 inside its hours else 0, other types the record's.
int dailyProgress(int type, int recordProgress, int monthlyCardDays, HourWindow window);

// What a main task's progress is read from.
struct MainSources {
    std::function<bool(int battleId)> battleCleared;
    std::function<int(int itemType)> ownedOfType;
    std::function<int()> level;
    std::function<int()> friends;
    std::function<int(int minPosition)> generalsAtPosition;
    std::function<int(int handType)> handCount;
    std::function<int()> arenaBattles;
    std::function<int()> arenaWins;
};
// {current, target} of a main task (-1 and 0 for an unknown type).
std::pair<int, int> mainProgress(int type, const std::string& info, const MainSources& sources);

// The display order: claimable first in list order, then the rest by
// ascending id. Entries are (task id, claimable).
std::vector<int> displayOrder(const std::vector<std::pair<int, bool>>& list);

// What a claim's answer does. `ok` is a success, `refused` a refusal; any
// other answer is resent and none of this applies.
struct ClaimOutcome {
    bool resend = false;  // a refusal without a code: resent like a failure
    TaskErrorType result = TaskError_Claimed;
    bool remove = false;
    int followUp = 0;  // a task to create with progress 0
    bool setProgress = false;
    int progress = 0;
};
ClaimOutcome claimOutcome(bool ok, const std::string& payload, bool daily);

}  // namespace tasks

class TaskManager {
public:
    using Done = std::function<void(int taskId, TaskErrorType result)>;

    static TaskManager* getInstance();
    // Deletes the model with its records and pending claims.
    static void reset();

    bool isInit() const { return initialised_; }
    // On its first call only: rebuilds the state from the login record's
    // task text and observes push "1".
    void init(const std::string& state);

    TaskType getTaskType(int id) const { return tasks::taskTypeOf(id); }
    BaseTaskInfo* findTask(int id, bool = false) const;
    DailyTaskInfo* findDailyTask(int id) const;
    MainTaskInfo* findMainTask(int id) const;

    void resetTaskState(const std::string& state);
    void createTask(int id, int progress);
    void removeTask(int id);
    void observerPush(int id, int progress);

    // -2 for no type or before init, -1 without a record, else the kind's progress.
    int getTaskProgressCurrent(int id) const;
    // -1 for no type or before init, 0 without a record, else the kind's target.
    int getTaskProgressMax(int id) const;
    bool taskCanFinish(int id) const;
    // Some daily (1), main (2) or any (other) record can be claimed.
    bool taskCanFinish(TaskType type) const;

    std::vector<BaseTaskInfo*> getDailyTask() const;
    std::vector<BaseTaskInfo*> getMainTask() const;

    // Claims a task; see the board for what the rewards do.
    void finishTask(int id, Done done);
    void postSingleUpdate(int id) const;

    // Where main progress is read from (tests replace it).
    static hollin::Seam<tasks::MainSources()>& mainSources();

    ~TaskManager();

private:
    friend class hollin::Singleton<TaskManager>;
    TaskManager() = default;
    using List = std::vector<engine::RefPtr<BaseTaskInfo>>;
    std::vector<BaseTaskInfo*> ordered(const List& list) const;
    void armHour(int id, int hour, bool opens);
    void dropObservers(int id);
    void answer(int id, bool ok, const std::string& payload);

    bool initialised_ = false;
    std::map<int, Done> pending_;
    List daily_;
    List main_;
    std::multimap<int, unsigned> clockObservers_;  // task id -> clock observer
};
