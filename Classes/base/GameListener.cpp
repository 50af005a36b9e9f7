#include "base/GameListener.h"

#include <algorithm>

#include "base/Singleton.h"

namespace {

// Allocated on first use and never freed, so listeners destroyed during
// static destruction can still unregister safely.
EventRegistry::ListenerMap* gListenerMap = nullptr;
// Walks in progress: they hold on to an id's list, so while one runs a reset
// empties the lists instead of erasing them.
int gWalks = 0;

void clearListeners() {
    if (!gListenerMap) return;
    if (gWalks == 0) {
        gListenerMap->clear();
        return;
    }
    for (auto& entry : *gListenerMap) entry.second.clear();
}

hollin::ResetHook gListenerReset{"bus listeners", hollin::ResetOrder::EventBus, clearListeners,
                                 [] { return gListenerMap && !gListenerMap->empty(); }};

}  // namespace

GameListener::~GameListener() { EventRegistry::removeListenerEverywhere(this); }

EventRegistry::ListenerMap& EventRegistry::listeners() {
    if (!gListenerMap) gListenerMap = new ListenerMap();
    return *gListenerMap;
}

void EventRegistry::registerListener(int id, GameListener* listener) {
    if (!listener) return;
    gListenerReset.touch();
    listeners()[id].push_back(listener);
}

void EventRegistry::removeListener(int id, GameListener* listener) {
    auto& map = listeners();
    auto it = map.find(id);
    if (it == map.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void EventRegistry::removeListenerEverywhere(GameListener* listener) {
    if (!gListenerMap) return;
    for (auto& entry : *gListenerMap) {
        auto& list = entry.second;
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    }
}

void EventRegistry::handleMessage(int id, std::string payload) {
    auto& map = listeners();
    auto it = map.find(id);
    if (it == map.end()) return;
    // Entries are erased only by a reset outside any walk, so the list stays
    // valid while listeners add or remove registrations; its length is read
    // again before every step.
    ListenerList& list = it->second;
    ++gWalks;
    for (size_t i = 0; i < list.size(); ++i) {
        GameListener* listener = list[i];
        listener->handleMessage(id, payload);  // by value: a fresh copy per listener
    }
    --gWalks;
}

size_t EventRegistry::listenerCount() {
    size_t n = 0;
    for (const auto& entry : listeners()) n += entry.second.size();
    return n;
}

size_t EventRegistry::listenerCount(int id) {
    auto& map = listeners();
    auto it = map.find(id);
    return it == map.end() ? 0 : it->second.size();
}

void Notification(int id, const std::string& payload) { EventRegistry::handleMessage(id, payload); }

void Notification(int id) { EventRegistry::handleMessage(id, std::string()); }
