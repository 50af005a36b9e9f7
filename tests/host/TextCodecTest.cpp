/*
 * Checks the conversions between UTF-8 and UTF-16 against tables of cases. Well-formed text has to
 * survive both directions unchanged, while broken input comes out with U+FFFD in place of the bad
 * part and the good text around it kept. The tables also fix how many replacement characters a
 * broken sequence yields.
 */
#include <gtest/gtest.h>

#include "host/TextCodec.h"

namespace {

using host::utf16ToUtf8;
using host::utf8ToUtf16;

TEST(TextCodec, WellFormedTextsRoundTrip) {
    const struct {
        const char* what;
        // The embedded nul row gives its length, 3, since a string built from the bare literal
        // would end at the nul.
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ascii", "doPay ORDER-1", u"doPay ORDER-1"},
        {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
        {"chinese", "\xE7\x99\xBB\xE9\x99\x86", u"\u767B\u9646"},
        {"beyond the basic plane", "\xF0\x9F\x98\x80!", u"\xD83D\xDE00!"},
        {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.what;
    }
}

// C0 and FF cannot start a sequence, so C0 AF counts as two errors; E0 80 AF, ED A0 80 and F4 90
// 80 80 are each replaced as a whole by one U+FFFD.
TEST(TextCodec, MalformedUtf8BecomesReplacementCharacters) {
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated at the end", "a\xE7\x99", u"a\uFFFD"},
        {"truncated before ascii", "\xE7\x99z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"above the last code point", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"invalid lead", "\xFF\xFE", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

// A lone high surrogate must not swallow the unit after it: in D83D D83D DE00 the first is
// replaced and the second still pairs with DE00.
TEST(TextCodec, LoneSurrogatesBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"high at the end", u"a\xD83D", "a" + replacement},
        {"high before ascii", u"\xD83Dz", replacement + "z"},
        {"low alone", u"\xDE00z", replacement + "z"},
        {"two highs", u"\xD83D\xD83D\xDE00", replacement + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.what;
    EXPECT_EQ(utf16ToUtf8(nullptr, 4), "");
}

}  // namespace
