// Puts every game singleton back to its first-use state between tests.
#pragma once

namespace testsupport {

// The game's one reset (SingletonRegistry::resetAll: the running scene's
// nodes, every singleton, every seam, the touch lock), then an empty journal
// that records (Journal.h). Runs while the director still exists;
// resetEngine calls it before tearing the engine down.
void resetGame();

}  // namespace testsupport
