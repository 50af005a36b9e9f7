// The game's version text, shown in the log at start-up.
#pragma once

namespace hollin {
const char* versionText();
}
