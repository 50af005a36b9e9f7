// The red-dot badges: one flag per game module (something to do there) and
// the observers that redraw badges after a change. The flags are asked of the
// models that own the facts, on repeating clock timers and on the
// notifications those models post. Created on first use; the full reset
// destroys it, and the next login's init fills it again.
#pragma once

#include <functional>
#include <map>

#include "base/Singleton.h"
#include "engine/base/Ref.h"

enum GameTipsModules_ : int {
    GameTipsModules_EventTask = 0,     // an event task can be completed
    GameTipsModules_MainTask = 1,      // a main task can be completed
    GameTipsModules_DailyTask = 2,     // a daily task can be completed
    GameTipsModules_SignIn = 3,        // today's sign-in can still be claimed
    GameTipsModules_General = 4,       // a general needs attention
    GameTipsModules_Mail = 5,          // a new mail
    GameTipsModules_QuestGems = 6,     // the recruiting draw of type 2 is free
    GameTipsModules_QuestMoney = 7,    // the recruiting draw of type 1 is free
    GameTipsModules_QuestVip = 8,      // the draw of type 3 is free and open at the VIP level
    GameTipsModules_Energy = 9,        // daily energy can be claimed
    GameTipsModules_Expedition0 = 10,  // an expedition of row 0 to 3 has ended
    GameTipsModules_Expedition1 = 11,
    GameTipsModules_Expedition2 = 12,
    GameTipsModules_Expedition3 = 13,
};

class GameTips : public engine::Ref {
public:
    // Delays asked of the clock: a repeating delay of N seconds fires every N + 1 s.
    static constexpr int kQuickCheckSeconds = 1;
    static constexpr int kExpeditionCheckSeconds = 5;

    // The service, created on first use; creation subscribes to the models'
    // notifications but computes nothing.
    static GameTips* Self();
    // The service if it exists, without creating it (observers leaving after
    // a reset).
    static GameTips* peek();
    // Destroys the service (full reset).
    static void reset();

    // Computes every module that has no value yet and starts the four
    // refresh timers (none while the clock is stopped).
    void init();
    // The module's flag; a module never set reads false (and is created so).
    bool checkGameTips(GameTipsModules_ module);
    // Registers the owner's function, called after badge changes; an owner
    // that already has one keeps the first.
    void addObserver(const void* owner, std::function<void()> fn);
    // Unknown owners are ignored.
    void removeObserver(const void* owner);
    // Calls every observer, in owner order.
    void postUpdate();

    // The module's value as its model gives it now.
    static bool computeModule(GameTipsModules_ module);
    // The clock observers of the refresh timers (0 where none runs).
    const unsigned* getTimerIds() const { return timers_; }

private:
    friend class hollin::Singleton<GameTips>;
    GameTips();
    ~GameTips() override;

    // Recomputes the module; true when its value changed.
    bool refresh(GameTipsModules_ module);
    // Recomputes the three draw modules; tells the observers of a change.
    void refreshQuests();
    void stopTimers();
    void startTimer(int index, int seconds, std::function<void()> check);

    std::map<int, bool> flags_;
    std::map<const void*, std::function<void()>> observers_;
    unsigned timers_[4] = {0, 0, 0, 0};
};
