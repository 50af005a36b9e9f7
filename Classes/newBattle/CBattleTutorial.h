// The battle tutorial's model singleton. Its content joins later; `Self` and
// `reset` keep their meaning (reset deletes it, the next Self recreates it).
#pragma once

#include "base/Singleton.h"

class CBattleTutorial {
public:
    static CBattleTutorial* Self();
    static void reset();

private:
    friend class hollin::Singleton<CBattleTutorial>;
    CBattleTutorial() = default;
};
