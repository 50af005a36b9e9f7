// The task model (main and daily tasks) and the task table. For now the model
// keeps the two task lists and the active tasks' progress, which is what the
// task badge asks about.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"

enum TaskType : int {
    TaskType_Main = 1,
    TaskType_Daily = 2,
};

struct TaskProgress {
    int current = 0;
    int max = 0;
};

class TaskManager {
public:
    // The model, created on first use.
    static TaskManager* getInstance();
    // Deletes the model; the next getInstance builds an empty one.
    static void reset();

    // On its first call only: applies the task state text of the login record
    // and observes push message "1" (task progress). Later calls do nothing.
    void init(const std::string& text);
    bool isInitialised() const { return initialised_; }
    const std::string& getStateText() const { return stateText_; }

    // Whether a task of the list (1 main, 2 daily, any other type both) is
    // active and its progress has reached its maximum.
    bool taskCanFinish(TaskType type) const;

    // The task ids of the two lists and the progress of the active tasks.
    void setTaskList(TaskType type, std::vector<int> ids);
    void setActiveTask(int id, TaskProgress progress) { active_[id] = progress; }

private:
    friend class hollin::Singleton<TaskManager>;
    TaskManager() = default;
    bool listCanFinish(const std::vector<int>& ids) const;

    bool initialised_ = false;
    std::string stateText_;
    std::vector<int> mainTasks_;
    std::vector<int> dailyTasks_;
    std::map<int, TaskProgress> active_;
};

// The task table.
class TaskData {
public:
    static TaskData* getInstance();
    // Deletes the table; it is read again on next use.
    static void reset();

private:
    friend class hollin::Singleton<TaskData>;
    TaskData() = default;
};
