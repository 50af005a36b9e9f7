// The in-battle strategy manager singleton. Its content joins later; `Self`
// and `reset` keep their meaning (reset deletes it, the next Self recreates it).
#pragma once

#include "base/Singleton.h"

class StrategyManager {
public:
    static StrategyManager* Self();
    static void reset();

private:
    friend class hollin::Singleton<StrategyManager>;
    StrategyManager() = default;
};
