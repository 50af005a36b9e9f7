#include "shell/GameTips.h"

#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "model/ServiceCalls.h"

namespace {
hollin::Singleton<GameTips> gTips{"GameTips", hollin::ResetOrder::GameTips};
}  // namespace

GameTips* GameTips::Self() { return gTips.get(); }

void GameTips::reset() {
    ServiceCalls::record("GameTips::reset");
    gTips.drop();
}

void GameTips::init() { ServiceCalls::record("GameTips::init"); }

bool GameTips::checkGameTips(GameTipsModules_ module) { return flags_[module]; }

void GameTips::addObserver(const void* owner, std::function<void()> fn) { observers_.emplace(owner, std::move(fn)); }

void GameTips::removeObserver(const void* owner) { observers_.erase(owner); }

void GameTips::postUpdate() {
    // Walks a snapshot of the owners and looks each up again, so an observer
    // may add or remove observers (its own or others') while being called.
    std::vector<const void*> owners;
    for (const auto& entry : observers_) owners.push_back(entry.first);
    for (const void* owner : owners) {
        auto it = observers_.find(owner);
        if (it == observers_.end() || !it->second) continue;
        auto fn = it->second;
        fn();
    }
}
