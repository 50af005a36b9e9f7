/*
 * Returns a string literal, which stays valid for the whole run.
 */
#include "app/Version.h"

namespace hollin {
const char* versionText() { return "Hollin 0.1"; }
}
