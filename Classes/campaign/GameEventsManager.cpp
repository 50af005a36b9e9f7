#include "campaign/GameEventsManager.h"

#include "model/PushManager.h"
#include "shell/ServiceCalls.h"

namespace {
// The push observer this model registered at its last initialisation.
int g_pushObserver3 = 0;
GameEventsManager* gEvents = nullptr;
GameEventsData* gEventsData = nullptr;
}  // namespace

GameEventsManager* GameEventsManager::Self() {
    if (!gEvents) gEvents = new GameEventsManager();
    return gEvents;
}

void GameEventsManager::reset() {
    ServiceCalls::record("GameEventsManager::reset");
    delete gEvents;
    gEvents = nullptr;
}

void GameEventsManager::init(const std::string& text) {
    ServiceCalls::record("GameEventsManager::init " + text);
    stateText_ = text;
    ServiceCalls::record("GameEventsManager observes push 3");
    // A keep observer: the push poll hands it every record under its key. A
    // later login replaces the earlier one, so a push is applied once.
    PushManager::getInstance()->removeObserver(g_pushObserver3);
    g_pushObserver3 = PushManager::getInstance()->addObserver(
        "3", [](PushObserverInfo&, const std::string& value) { ServiceCalls::record("GameEventsManager push 3 " + value); },
        true);
}

bool GameEventsManager::taskCanFinish() const {
    for (int id : eventTasks_) {
        auto it = states_.find(id);
        if (it == states_.end()) return true;
        const GameEventTaskState& s = it->second;
        if (!s.finished && s.current >= s.max) return true;
    }
    return false;
}

GameEventsData* GameEventsData::Self() {
    if (!gEventsData) gEventsData = new GameEventsData();
    return gEventsData;
}

void GameEventsData::reset() {
    ServiceCalls::record("GameEventsData::reset");
    delete gEventsData;
    gEventsData = nullptr;
}
