// The windows a scripted run opens by name (hollin-desktop's `open NAME`), as
// the screen that leads to each would open it. "campaign" is the campaign map
// list the hub's campaign building opens. A window opens only on the main
// scene once its first window (the hub) is shown.
#pragma once

#include <string>

#include "host/InputScript.h"

namespace hollin {

host::OpenResult openScriptWindow(const std::string& name);

}  // namespace hollin
