/*
 * Thin wrappers over the shared conversions and split, with a logged check on the number of
 * pieces.
 */
#include "model/ProfileText.h"

#include "base/Numbers.h"
#include "engine/engine.h"
#include "base/StringHelpers.h"

namespace profiletext {

int toInt(const std::string& text) { return StringToInt(text); }

long long toInt64(const std::string& text) { return hollin::toInteger<long long>(text); }

bool fields(const std::string& text, char sep, size_t minFields, const char* what, std::vector<std::string>& out) {
    // Filled even when the check fails: "1,2" with three expected leaves two pieces in out.
    out = split(text, std::string(1, sep));
    if (out.size() >= minFields) return true;
    engine::log("@@ PROFILE: %s answer \"%s\" has %zu fields, %zu expected; ignored", what, text.c_str(), out.size(),
                minFields);
    return false;
}

}  // namespace profiletext
