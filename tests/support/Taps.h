// Tapping what a screen shows through the director's touch dispatcher, as a
// player would: a node at its position (its anchor point on screen), or the
// node of that name below a root. The tap runs the touch phases at once; pump
// a frame afterwards for what they scheduled.
#pragma once

#include <string>

#include "engine/engine.h"

namespace testsupport {

// Taps the node where it stands: its position in its parent, on screen.
// False for no node or a node without a parent.
bool tapNode(engine::Node* node);
// Taps the first node named `name` below `root` (depth first); false when there is none.
bool tapNamed(engine::Node* root, const std::string& name);

}  // namespace testsupport
