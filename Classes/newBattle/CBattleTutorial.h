// The battle tutorial's model singleton. Its content joins later; `Self` and
// `reset` keep their meaning (reset deletes it, the next Self recreates it).
#pragma once

#include "newBattle/ResettableSingleton.h"

class CBattleTutorial : public ResettableSingleton<CBattleTutorial> {
    friend class ResettableSingleton<CBattleTutorial>;
    CBattleTutorial() = default;
};
