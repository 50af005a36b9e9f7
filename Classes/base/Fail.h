// The one answer to a state that should not happen (a programming error, not
// bad outside data): log it with the area's tag and where it was noticed, and
// carry on with a safe value. Never fatal.
//
//     if (!layer) return HOLLIN_FAIL("DEBUG", "the window factory built no layer", false);
//
// logs "@@ DEBUG: bug: the window factory built no layer (WindowManager.cpp:120)".
// Bad data from a table, a reply or a package is not a bug: it is checked
// where it enters, logged with the area's tag and skipped.
#pragma once

#include <string>

namespace hollin {

// Logs "@@ <tag>: bug: <what> (<file name>:<line>)".
void logFailure(const char* tag, const std::string& what, const char* file, int line);

}  // namespace hollin

// Logs the failure and yields `value` (leave it out in a function returning void).
#define HOLLIN_FAIL(tag, what, ...) (::hollin::logFailure(tag, what, __FILE__, __LINE__), ##__VA_ARGS__)
