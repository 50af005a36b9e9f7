// The timed-event model and the event table. For now the model keeps the
// current event's task list and the tasks' progress, which is what the event
// badge asks about.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"

struct GameEventTaskState {
    bool finished = false;
    int current = 0;
    int max = 0;
};

class GameEventsManager {
public:
    // The model, created on first use.
    static GameEventsManager* Self();
    // Deletes the model; the next Self builds an empty one.
    static void reset();

    // Applies the timed-event state text of the login record and observes
    // push message "3" (event progress).
    void init(const std::string& text);
    const std::string& getStateText() const { return stateText_; }

    // Whether any task of the current event can be completed: a finished task
    // does not count, a task the model does not know counts, any other needs
    // its progress to reach its maximum.
    bool taskCanFinish() const;

    void setCurrentEventTasks(std::vector<int> ids) { eventTasks_ = std::move(ids); }
    void setTaskState(int id, GameEventTaskState state) { states_[id] = state; }

private:
    friend class hollin::Singleton<GameEventsManager>;
    GameEventsManager() = default;
    std::string stateText_;
    std::vector<int> eventTasks_;
    std::map<int, GameEventTaskState> states_;
};

// The timed-event table.
class GameEventsData {
public:
    static GameEventsData* Self();
    // Deletes the table; it is read again on next use.
    static void reset();

private:
    friend class hollin::Singleton<GameEventsData>;
    GameEventsData() = default;
};
