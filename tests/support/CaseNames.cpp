/*
 * Maps text byte by byte, so a two-byte UTF-8 character becomes "__", and "a b" and "a-b" give the
 * same name.
 */
#include "support/CaseNames.h"

namespace testsupport {

std::string testName(std::string_view text) {
    if (text.empty()) return "empty";
    std::string name;
    name.reserve(text.size());
    for (char c : text) {
        bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        name += keep ? c : '_';
    }
    return name;
}

}  // namespace testsupport
