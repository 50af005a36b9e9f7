// Deterministic text measurement for labels (no font files are read).
//
// Rules:
// - Text is UTF-8. Each code point is one character; a broken sequence
//   becomes one U+FFFD character for the bytes of it that can still belong to
//   a valid sequence (an invalid byte, an overlong form, a surrogate or a code
//   point beyond U+10FFFF takes one byte per U+FFFD; a sequence cut short by
//   the end of the text or a byte that cannot continue it takes what it read).
// - A narrow character (code point below U+0080) is `narrowWidth` wide, any
//   other character `wideWidth`. For TTF labels narrowWidth = 0.5 x font size
//   and wideWidth = 1.0 x font size; '\r' is zero-width.
// - '\n' ends a line. Text without characters has no lines; otherwise the
//   number of lines is the number of '\n' plus one (before wrapping).
// - With a wrap width above 0 a line longer than the width is broken: at the
//   last space that keeps the line within the width (the spaces there are
//   dropped), or before / after a wide character, whichever comes last;
//   failing both, inside the word before the first character that does not
//   fit. A line always keeps at least one character.
// - A line's width is the sum of its characters' widths; the text is as wide
//   as its widest line and as high as lines x lineHeight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct TextStyle {
    float narrowWidth = 0.f;
    float wideWidth = 0.f;
    float lineHeight = 0.f;
};

struct TextLayout {
    std::vector<std::string> lines;
    std::vector<float> lineWidths;
    float width = 0.f;
    float height = 0.f;
};

// The game's one UTF-8 codec (labels, edit boxes, texts crossing into the
// host). Code points of a UTF-8 text, broken sequences as U+FFFD by the rule
// above.
std::vector<uint32_t> decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::vector<uint32_t>& codePoints);
// UTF-16 conversions; unpaired surrogates become U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);
// Number of characters (code points) by the rules above.
size_t utf8Length(const std::string& text);

// The TTF style for a font size (negative sizes count as 0):
// narrow 0.5 x size, wide 1.0 x size, line height round(size x 1.2).
TextStyle ttfTextStyle(float fontSize);

TextLayout layoutText(const std::string& text, const TextStyle& style, float wrapWidth);

}  // namespace engine
