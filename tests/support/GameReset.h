// Puts every game singleton back to its first-use state between tests.
#pragma once

namespace testsupport {

// Takes the running scene's nodes off first (their exit handlers still reach
// the services they call), then drops the shell, the models, the stand-ins and
// the static tables, and lifts the touch lock. Runs while the director still
// exists; resetEngine calls it before tearing the engine down.
void resetGame();

}  // namespace testsupport
