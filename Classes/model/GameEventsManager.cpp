#include "model/GameEventsManager.h"

#include "base/Singleton.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"

namespace {
// The push observer this model registered at its last initialisation; the
// process reset forgets it along with the poll.
int g_pushObserver3 = 0;
hollin::ResetHook gPushObserverReset{"GameEventsManager push observer", hollin::ResetOrder::PushObserverIds,
                                     [] { g_pushObserver3 = 0; }, [] { return g_pushObserver3 != 0; }};
hollin::Singleton<GameEventsManager> gEvents{"GameEventsManager", hollin::ResetOrder::GameEventsManager};
hollin::Singleton<GameEventsData> gEventsData{"GameEventsData", hollin::ResetOrder::GameEventsData};
}  // namespace

GameEventsManager* GameEventsManager::Self() { return gEvents.get(); }

void GameEventsManager::reset() {
    ServiceCalls::record("GameEventsManager::reset");
    gEvents.drop();
}

void GameEventsManager::init(const std::string& text) {
    ServiceCalls::record("GameEventsManager::init " + text);
    stateText_ = text;
    ServiceCalls::record("GameEventsManager observes push 3");
    // A keep observer: the push poll hands it every record under its key. A
    // later login replaces the earlier one, so a push is applied once.
    PushManager::getInstance()->removeObserver(g_pushObserver3);
    gPushObserverReset.touch();
    g_pushObserver3 = PushManager::getInstance()->addObserver(
        "3",
        [](PushObserverInfo&, const std::string& value) { ServiceCalls::record("GameEventsManager push 3 " + value); },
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

GameEventsData* GameEventsData::Self() { return gEventsData.get(); }

void GameEventsData::reset() {
    ServiceCalls::record("GameEventsData::reset");
    gEventsData.drop();
}
