// The red-dot badge service: one flag per badge module and the observers that
// redraw badges after a change. For now the flags are set from outside; the
// checks that compute them are added on top of these operations.
#pragma once

#include <functional>
#include <map>

#include "base/Singleton.h"

enum GameTipsModules_ : int {
    GameTipsModules_EventTask = 0,
    GameTipsModules_MainTask = 1,
    GameTipsModules_DailyTask = 2,
    GameTipsModules_SignIn = 3,
    GameTipsModules_General = 4,
    GameTipsModules_Mail = 5,
    GameTipsModules_QuestGems = 6,
    GameTipsModules_QuestMoney = 7,
    GameTipsModules_QuestVip = 8,
    GameTipsModules_Energy = 9,
    GameTipsModules_Expedition0 = 10,
    GameTipsModules_Expedition1 = 11,
    GameTipsModules_Expedition2 = 12,
    GameTipsModules_Expedition3 = 13,
};

class GameTips {
public:
    static GameTips* Self();
    // Destroys the service (full reset).
    static void reset();

    // Computes every module from its model.
    void init();
    // The module's flag; a module never set reads false (and is created so).
    bool checkGameTips(GameTipsModules_ module);
    void setGameTips(GameTipsModules_ module, bool on) { flags_[module] = on; }
    // Registers the owner's function, called after badge changes; an owner
    // that already has one keeps the first.
    void addObserver(const void* owner, std::function<void()> fn);
    // Unknown owners are ignored.
    void removeObserver(const void* owner);
    // Calls every observer, in owner order.
    void postUpdate();

private:
    friend class hollin::Singleton<GameTips>;
    GameTips() = default;
    std::map<int, bool> flags_;
    std::map<const void*, std::function<void()>> observers_;
};
