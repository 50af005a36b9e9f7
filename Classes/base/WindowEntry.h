// How a window takes the screen: the touches it takes at its priority, and
// the pop-in its panel runs as it appears.
#pragma once

#include "engine/engine.h"

namespace hollin {

// The layer takes touches one by one at `priority` (swallowing them unless
// `swallow` is false, so that nothing below it sees them) and turns touch on.
void takeTouches(engine::Layer* layer, int priority, bool swallow = true);

// The panel's pop-in from the scale it has: up to 1.1 in 0.12 s, down to 0.95
// in 0.08 s, then to 1 in 0.04 s.
void popIn(engine::Node* panel);

}  // namespace hollin
