// The in-battle strategy manager singleton. Its content joins later; `Self`
// and `reset` keep their meaning (reset deletes it, the next Self recreates it).
#pragma once

#include "newBattle/ResettableSingleton.h"

class StrategyManager : public ResettableSingleton<StrategyManager> {
    friend class ResettableSingleton<StrategyManager>;
    StrategyManager() = default;
};
