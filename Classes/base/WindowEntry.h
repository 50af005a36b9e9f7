// How a window takes the screen: the touches it takes at its priority.
#pragma once

#include "engine/engine.h"

namespace hollin {

// The layer takes touches one by one at `priority` (swallowing them unless
// `swallow` is false, so that nothing below it sees them) and turns touch on.
void takeTouches(engine::Layer* layer, int priority, bool swallow = true);

}  // namespace hollin
