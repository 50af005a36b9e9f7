// UTF-8 <-> UTF-16 conversion for texts that cross into the host (Java strings
// are UTF-16). Malformed input never fails: each bad sequence, truncated
// sequence, overlong form, surrogate code point or lone surrogate becomes
// U+FFFD, and the rest of the text converts as usual.
#pragma once

#include <cstddef>
#include <string>

namespace host {

std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const char16_t* text, size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) { return utf16ToUtf8(text.data(), text.size()); }

}  // namespace host
