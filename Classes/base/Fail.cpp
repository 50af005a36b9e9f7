
/*
 * Logs one line for a noticed failure, cutting the source path to what follows its last '/', or
 * "?" for null.
 */
#include <cstring>

#include "base/Fail.h"
#include "engine/base/Log.h"

namespace hollin {

void logFailure(const char* tag, const std::string& what, const char* file, int line) {
    const char* slash = file ? std::strrchr(file, '/') : nullptr;
    const char* name = slash ? slash + 1 : (file ? file : "?");
    engine::log("@@ %s: bug: %s (%s:%d)", tag, what.c_str(), name, line);
}

}  // namespace hollin
