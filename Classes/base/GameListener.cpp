#include "base/GameListener.h"

#include <algorithm>

EventRegistry::ListenerMap* EventRegistry::sListenerMap = nullptr;

GameListener::~GameListener() { EventRegistry::removeListenerEverywhere(this); }

EventRegistry::ListenerMap& EventRegistry::listeners() {
    if (!sListenerMap) sListenerMap = new ListenerMap();
    return *sListenerMap;
}

void EventRegistry::registerListener(int id, GameListener* listener) {
    if (!listener) return;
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
    if (!sListenerMap) return;
    for (auto& entry : *sListenerMap) {
        auto& list = entry.second;
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    }
}

void EventRegistry::handleMessage(int id, std::string payload) {
    auto& map = listeners();
    auto it = map.find(id);
    if (it == map.end()) return;
    // Entries are never erased, so the list stays valid while listeners add
    // or remove registrations; its length is read again before every step.
    ListenerList& list = it->second;
    for (size_t i = 0; i < list.size(); ++i) {
        GameListener* listener = list[i];
        listener->handleMessage(id, payload);  // by value: a fresh copy per listener
    }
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
