// The game's own scene stack for tests whose code shows toasts or windows:
// the language chosen, the root scene running with the common atlas set, and
// the loading scene switched to (pump about 1.5 s afterwards to settle it),
// with a plain layer in place of the login screen. The base fixture's reset
// takes it all down again.
// Choosing the language sets the game's search paths; `testFolder` is put
// back in front of them so the test's own files (a "server.xml") still win.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

void startLoadingScene(const std::string& testFolder);
// The login screen would check for updates and ask its questions over the
// loading scene: a plain layer named "UpdateLayer" stands in for it until the
// next reset (the screen's own tests boot the game).
void quietLoginScreen();
// The texts of the toasts on the window manager's running scene, in order.
std::vector<std::string> toastTexts();
// Removes every toast from the running scene.
void clearToasts();
// The texts of the toasts, which are then removed.
std::vector<std::string> takeToasts();

}  // namespace testsupport
