#include "model/TaskManager.h"

#include <utility>

#include "base/Singleton.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"

namespace {
hollin::Singleton<TaskManager> gTasks{"TaskManager", hollin::ResetOrder::TaskManager};
hollin::Singleton<TaskData> gTaskData{"TaskData", hollin::ResetOrder::TaskData};
}  // namespace

TaskManager* TaskManager::getInstance() { return gTasks.get(); }

void TaskManager::reset() {
    ServiceCalls::record("TaskManager::reset");
    gTasks.drop();
}

void TaskManager::init(const std::string& text) {
    ServiceCalls::record("TaskManager::init " + text);
    if (initialised_) return;
    initialised_ = true;
    stateText_ = text;
    ServiceCalls::record("TaskManager observes push 1");
    // A keep observer: the push poll hands it every record under its key.
    PushManager::getInstance()->addObserver(
        "1", [](PushObserverInfo&, const std::string& value) { ServiceCalls::record("TaskManager push 1 " + value); },
        true);
}

void TaskManager::setTaskList(TaskType type, std::vector<int> ids) {
    (type == TaskType_Daily ? dailyTasks_ : mainTasks_) = std::move(ids);
}

bool TaskManager::listCanFinish(const std::vector<int>& ids) const {
    for (int id : ids) {
        auto it = active_.find(id);
        if (it != active_.end() && it->second.current >= it->second.max) return true;
    }
    return false;
}

bool TaskManager::taskCanFinish(TaskType type) const {
    if (type == TaskType_Main) return listCanFinish(mainTasks_);
    if (type == TaskType_Daily) return listCanFinish(dailyTasks_);
    return listCanFinish(mainTasks_) || listCanFinish(dailyTasks_);
}

TaskData* TaskData::getInstance() { return gTaskData.get(); }

void TaskData::reset() {
    ServiceCalls::record("TaskData::reset");
    gTaskData.drop();
}
