// The in-battle strategy manager: applies the server's answers to strategy
// uses ("user/Sp", posted as "WEBDATA_STRATEGY_USE_SUCCESS") and to
// friend-assist attacks ("WEB_friendAttack_success") on the battle screen.
// An applied use takes its cost off the battle's SP, shows the SP on the HUD
// and carries out the card effect that the server computed: new values for
// some hand cards (effect types 17, 35), new cards in place of some hand
// cards (10, 30-33), or a forced hand type played at once (36). It closes the
// selection window that sent the request, once.
//
// The strategy windows send their "user/Sp" uses through `sendUse`, so that
// each answer lifts exactly the touch lock its request took: the applied
// answer and the refusal ("WEBDATA_STRATEGY_USE_ERROR", shown here as the
// refusal's toasts) alike. A failed transfer is only resent, so the lock
// stays until that answer comes. A request sent without a lock (the offer of
// the offered-card windows) lifts none.
//
// A process-wide singleton (created when the profile is parsed, deleted by
// the game reset); `reset` deletes it and the next `Self` builds a new one.
#pragma once

#include <string>

#include "base/Singleton.h"

namespace engine {
class Ref;
}

class StrategyManager {
public:
    static StrategyManager* Self();
    static void reset();
    ~StrategyManager();

    // Sends "user/Sp" (item id, card indexes joined by ',', number); with
    // `lockTouch` it takes the counted touch lock until the answer.
    void sendUse(int itemId, const std::string& list, int num, bool lockTouch);
    // Use locks taken and not yet lifted by an answer.
    int getPendingUseLocks() const { return useLocks_; }

    // Observer of "WEBDATA_STRATEGY_USE_SUCCESS": the whole reply text.
    void onFiredCallback(engine::Ref* object);
    // The delayed step of an animation: an engine integer holding its code.
    void firedCallbackHelper(engine::Ref* object);
    void firedCallbackHelper(int code);
    // Observer of "WEB_friendAttack_success": the whole reply text.
    void friendAttackCallBack(engine::Ref* object);
    // Observer of "WEBDATA_STRATEGY_USE_ERROR": the whole reply text.
    void onUseRefused(engine::Ref* object);

private:
    friend class hollin::Singleton<StrategyManager>;
    StrategyManager();

    void releaseUseLock();
    void closeWindowOnce();
    void changeValues(const std::string& data);
    void replaceCards(const std::string& data);
    void forceHandType(int itemId, const std::string& data);
    void finishReplacement(unsigned mask);

    int useLocks_ = 0;
    // The window of the answer being animated is closed by its first step.
    bool closePending_ = false;
};
