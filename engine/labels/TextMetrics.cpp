/*
 * Measures and wraps label text by fixed character widths, and converts between UTF-8, UTF-16 and
 * code points. layoutText decodes the text once, splits it at '\n', lets wrapParagraph cut each
 * paragraph into index ranges, then measures each range and encodes it back to UTF-8. Working on
 * code points keeps a break from falling inside a multi-byte character. The functions share no
 * mutable state.
 */
#include "engine/labels/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr uint32_t kReplacement = 0xFFFD;
// Absorbs the rounding error of summed float widths, so that text which fits exactly is not
// broken.
constexpr float kFitSlack = 1e-3f;

bool isWide(uint32_t cp) { return cp >= 0x80; }

float charWidth(uint32_t cp, const TextStyle& style) {
    // Zero width makes "\r\n" text measure like "\n" text; the '\r' itself stays in the line.
    if (cp == '\r') return 0.f;
    return isWide(cp) ? style.wideWidth : style.narrowWidth;
}

// A half-open range of indexes into the code points, not into the bytes of the text.
struct Line {
    size_t begin, end;
};

// Breaks one paragraph (no '\n') into lines of at most `wrap` width.
void wrapParagraph(const std::vector<uint32_t>& cps, size_t begin, size_t end, const TextStyle& style, float wrap,
                   std::vector<Line>& out) {
    // An empty paragraph must still give a line, which the loop below would not do: "a\n\nb" has
    // three.
    if (begin == end || wrap <= 0.f) {
        out.push_back({begin, end});
        return;
    }
    size_t start = begin;
    while (start < end) {
        float width = 0.f;
        size_t j = start;
        bool haveBreak = false;
        size_t breakEnd = 0, breakNext = 0;
        bool broke = false;
        for (; j < end; ++j) {
            uint32_t cp = cps[j];
            // Noted before the fit test, so that a space or wide character which itself overflows
            // can still be the break. With characters 10 wide and a wrap of 30, "abc d" overflows
            // at the space and gives "abc" and "d".
            if (j > start && (cp == ' ' || isWide(cp))) {
                haveBreak = true;
                breakEnd = j;
                breakNext = j;
            }
            float cw = charWidth(cp, style);
            // The first character is taken even when it is wider than the wrap width; otherwise
            // start would not advance and the loop would never end.
            if (j > start && width + cw > wrap + kFitSlack) {
                size_t lineEnd = haveBreak ? breakEnd : j;
                size_t next = haveBreak ? breakNext : j;
                while (lineEnd > start && cps[lineEnd - 1] == ' ') --lineEnd;
                // Nothing but spaces stood before the break, so they are kept rather than leaving
                // an empty line.
                if (lineEnd == start) lineEnd = haveBreak ? breakEnd : j;
                out.push_back({start, lineEnd});
                while (next < end && cps[next] == ' ') ++next;
                start = next;
                broke = true;
                break;
            }
            width += cw;
            // The break after a wide character is recorded once it is known to fit, so a narrow
            // character following it may start the next line.
            if (isWide(cp)) {
                haveBreak = true;
                breakEnd = j + 1;
                breakNext = j + 1;
            }
        }
        if (!broke) {
            out.push_back({start, end});
            return;
        }
    }
}
}  // namespace

// A sequence that breaks off (a byte that cannot continue it, or the end of
// the text) becomes one U+FFFD for the bytes it took so far, and decoding
// goes on at the byte that broke it: the maximal-subpart rule of Unicode.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    // Plain char may be signed; unsigned bytes make the range comparisons below work for values
    // from 0x80 up.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // How many continuation bytes follow, the bits the lead carries, and
        // the range of the first continuation byte (which excludes overlong
        // forms, surrogates and code points beyond U+10FFFF).
        size_t extra = 0;
        uint32_t cp = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= extra && i + k < n; ++k) {
            const unsigned char c = s[i + k];
            if (c < low || c > high) break;
            cp = (cp << 6) | (c & 0x3F);
            // The narrowed range holds for the first continuation byte; later ones may be anything
            // from 0x80 to 0xBF.
            low = 0x80, high = 0xBF;
        }
        // k passes extra only if every continuation byte was accepted. For E2 82 41 the loop stops
        // at k = 2, so one U+FFFD stands for two bytes and 0x41 is decoded next as 'A'.
        out.push_back(k == extra + 1 ? cp : kReplacement);
        i += k;
    }
    return out;
}

std::string encodeUtf8(const std::vector<uint32_t>& codePoints) {
    std::string out;
    for (uint32_t cp : codePoints) {
        // Surrogates and values beyond the Unicode range have no valid UTF-8 form, so they are
        // replaced before the length is chosen.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (uint32_t cp : decodeUtf8(text)) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten bits DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            // One unit is enough, and it cannot be a stray surrogate, because decodeUtf8 yields
            // none.
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::vector<uint32_t> cps;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t u = text[i];
        // The bound is tested before text[i + 1] is read, so a high surrogate at the end of the
        // text counts as unpaired.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cps.push_back(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else {
            cps.push_back(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
        }
    }
    return encodeUtf8(cps);
}

size_t utf8Length(const std::string& text) { return decodeUtf8(text).size(); }

TextStyle ttfTextStyle(float fontSize) {
    // The comparison is false for NaN too, which therefore also counts as 0.
    float size = fontSize > 0.f ? fontSize : 0.f;
    return TextStyle{size * 0.5f, size, std::round(size * 1.2f)};
}

TextLayout layoutText(const std::string& text, const TextStyle& style, float wrapWidth) {
    TextLayout layout;
    std::vector<uint32_t> cps = decodeUtf8(text);
    // Without this return the loop below would give empty text one empty line and a height.
    if (cps.empty()) return layout;
    std::vector<Line> lines;
    size_t begin = 0;
    // Runs one past the last index to close the final paragraph, testing for the end before it
    // reads cps[i]. Text ending in '\n' thus gets an empty last line.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            wrapParagraph(cps, begin, i, style, wrapWidth, lines);
            begin = i + 1;
        }
    }
    for (const Line& line : lines) {
        std::vector<uint32_t> part(cps.begin() + static_cast<long>(line.begin),
                                   cps.begin() + static_cast<long>(line.end));
        float w = 0.f;
        // Summed over the final range, so spaces dropped at a break do not count, while trailing
        // spaces on a paragraph's last line do.
        for (uint32_t cp : part) w += charWidth(cp, style);
        layout.lines.push_back(encodeUtf8(part));
        layout.lineWidths.push_back(w);
        layout.width = std::max(layout.width, w);
    }
    layout.height = static_cast<float>(lines.size()) * style.lineHeight;
    return layout;
}

}  // namespace engine
