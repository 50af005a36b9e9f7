// Label text metrics: the sizes that layout code depends on (character
// widths, wrapping, line heights), UTF-8 handling, and the bitmap-font size.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

// One wrapping case: `text` is laid out in a box `wrap` wide and must give exactly `lines`. A
// `wrap` of 0 turns wrapping off, so only explicit newlines split the text. `width` is that of the
// widest resulting line, not of the box: "hello world" wrapped at 60 gives 50.
struct WrapCase {
    const char* what;
    const char* text;
    float wrap;
    std::vector<std::string> lines;
    float width;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

// Font size 20: ASCII 10 wide, other characters 20 wide, lines 24 high.
TEST_P(WrapTest, LinesAndWidths) {
    const WrapCase& c = GetParam();
    // The limit is inclusive. For "ab一二 cd" at 50, "ab一" takes 40 and the next character would
    // make 60, so the line breaks there; the rest, "二 cd", is 20 + 10 + 20 = 50 and stays whole.
    TextLayout l = layoutText(c.text, ttfTextStyle(20), c.wrap);
    EXPECT_EQ(l.lines, c.lines) << c.what;
    EXPECT_FLOAT_EQ(l.width, c.width) << c.what;
    // Height follows from the line count alone, so text without lines is 0 high, while the empty
    // last line after a trailing newline still adds 24.
    EXPECT_FLOAT_EQ(l.height, 24.f * c.lines.size()) << c.what;
}

// The last argument builds the test names from `what`. GoogleTest needs the names within a suite
// to be unique, so a new case needs a description of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(WrapCase{"ascii", "hello", 0, {"hello"}, 50}, WrapCase{"cjk", "中文字", 0, {"中文字"}, 60},
                      WrapCase{"mixed", "ab中", 0, {"ab中"}, 40},
                      WrapCase{"explicit newlines keep an empty last line", "a\nbb\n", 0, {"a", "bb", ""}, 20},
                      WrapCase{"empty text has no lines", "", 0, {}, 0},
                      WrapCase{"wraps at the space", "hello world", 60, {"hello", "world"}, 50},
                      WrapCase{"fits exactly", "hello world", 110, {"hello world"}, 110},
                      WrapCase{"long word breaks inside", "abcdefghij", 35, {"abc", "def", "ghi", "j"}, 30},
                      WrapCase{"cjk breaks between characters", "一二三四五", 50, {"一二", "三四", "五"}, 40},
                      WrapCase{"mixed breaks before a wide character", "ab一二 cd", 50, {"ab一", "二 cd"}, 50},
                      WrapCase{"newline then wrap", "aaaa\nbb", 30, {"aaa", "a", "bb"}, 30},
                      WrapCase{"spaces at the break are dropped", "aa    bb", 30, {"aa", "bb"}, 20},
                      WrapCase{"a character wider than the box still shows", "中a", 5, {"中", "a"}, 20},
                      WrapCase{"latest break wins", "a b c d", 50, {"a b c", "d"}, 50}),
    testsupport::caseNames(&WrapCase::what));

TEST(TextMetrics, LineHeightIsRoundedFontSizeTimesOnePointTwo) {
    // 13 * 1.2 = 15.6 rounds up to 16 and 12 * 1.2 = 14.4 rounds down to 14. A negative size gives
    // 0, not a negative height.
    const std::pair<float, float> cases[] = {{20, 24}, {25, 30}, {13, 16}, {12, 14}, {0, 0}, {-5, 0}};
    for (auto [size, height] : cases) EXPECT_FLOAT_EQ(ttfTextStyle(size).lineHeight, height) << size;
}

TEST(TextMetrics, Utf8DecodingCountsCharactersAndReplacesBrokenBytes) {
    struct Case {
        const char* what;
        // A std::string, because a plain C string would end at the embedded nul; that case passes
        // its length of 3 explicitly.
        std::string text;
        std::vector<uint32_t> codePoints;
    };
    // U+FFFD, the Unicode replacement character.
    const uint32_t R = 0xFFFD;
    // The stray byte's literal is split in two because a hex escape takes in every hex digit that
    // follows, and "a" is one.
    const Case cases[] = {
        {"ascii", "ab", {'a', 'b'}},
        {"two, three and four bytes", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", {0xE9, 0x4E2D, 0x1F600}},
        {"highest code point", "\xf4\x8f\xbf\xbf", {0x10FFFF}},
        {"embedded nul", std::string("a\0b", 3), {'a', 0, 'b'}},
        {"stray continuation byte",
         "\x80"
         "a",
         {R, 'a'}},
        {"lone continuation between letters", "a\x80z", {'a', R, 'z'}},
        // A sequence cut short is one replacement for what it read.
        {"truncated sequence at the end", "a\xe4\xb8", {'a', R}},
        {"truncated before ascii", "\xe7\x99z", {R, 'z'}},
        {"truncated four bytes before a lead", "\xf0\x9f\x98\xe4\xb8\xad", {R, 0x4E2D}},
        // Bytes that no valid sequence can start with are one replacement each.
        {"overlong form", "\xc0\xaf", {R, R}},
        {"overlong three-byte form", "\xe0\x80\xaf", {R, R, R}},
        {"surrogate", "\xed\xa0\x80", {R, R, R}},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead byte", "\xff", {R}},
        {"two invalid lead bytes", "\xff\xfe", {R, R}},
    };
    for (const Case& c : cases) {
        // A byte that cannot continue a sequence is not swallowed with it, but decoded afresh. In
        // "\xe7\x99z" the first two bytes become one replacement and the z survives; in
        // "\xf0\x9f\x98\xe4\xb8\xad" three bytes become one replacement and \xe4 starts a new
        // character.
        EXPECT_EQ(decodeUtf8(c.text), c.codePoints) << c.what;
        // The length must agree with the decoder on broken input too, counting each replacement as
        // one character.
        EXPECT_EQ(utf8Length(c.text), c.codePoints.size()) << c.what;
    }
    // Only well-formed text can come back unchanged, since a replacement no longer tells which
    // bytes it stood for.
    EXPECT_EQ(encodeUtf8(decodeUtf8("a中😀")), "a中😀");
    // A broken byte measures as one wide character.
    EXPECT_FLOAT_EQ(layoutText("a\xff", ttfTextStyle(20), 0).width, 30);
}

TEST(TextMetrics, Utf16RoundTripsAndReplacesUnpairedSurrogates) {
    // U+FFFD again, here as its three UTF-8 bytes.
    const std::string replacement = "\xef\xbf\xbd";
    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } wellFormed[] = {
        {"empty", u"", ""},
        {"ascii", u"doPay ORDER-1", "doPay ORDER-1"},
        {"two-byte", u"caf\u00E9", "caf\xC3\xA9"},
        {"chinese", u"\u767B\u9646", "\xE7\x99\xBB\xE9\x99\x86"},
        {"beyond the basic plane", u"\xD83D\xDE00!", "\xF0\x9F\x98\x80!"},
        {"embedded nul", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"highest code point", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : wellFormed) {
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.what;
        // Well-formed text must survive both directions. The pair D83D DE00 stands for 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, which is four bytes in UTF-8.
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
    }
    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } unpaired[] = {
        {"high at the end", u"a\xD83D", "a" + replacement},
        {"high before ascii", u"\xD83Dz", replacement + "z"},
        {"low alone", u"\xDE00z", replacement + "z"},
        {"two highs", u"\xD83D\xD83D\xDE00", replacement + "\xF0\x9F\x98\x80"},
    };
    // Checked one way only, because the lost surrogate cannot be recovered. With two highs in a
    // row the first is replaced by itself and the second still pairs with the low one after it.
    for (const auto& c : unpaired) EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.what;
    // Broken UTF-8 reaches UTF-16 with the same replacements as the decoder's.
    EXPECT_EQ(utf8ToUtf16("\xe7\x99z\xed\xa0\x80"), u"\uFFFDz\uFFFD\uFFFD\uFFFD");
}

// ---------------------------------------------------------------- labels

class LabelTest : public testsupport::EngineTest {};

TEST_F(LabelTest, ContentSizeFromDimensionsOrNaturalText) {
    struct Case {
        const char* what;
        Size dimensions;
        Size expected;
    };
    // A zero dimension means that axis takes its size from the text. A given one is reported as it
    // is: at width 60 the widest line is only 50, yet the size says 60.
    const Case cases[] = {
        {"natural size", Size(), Size(110, 24)},
        {"width wraps, height grows", Size(60, 0), Size(60, 48)},
        {"both given", Size(60, 100), Size(60, 100)},
        {"height only: no wrapping", Size(0, 100), Size(110, 100)},
    };
    for (const Case& c : cases) {
        LabelTTF* l = LabelTTF::create("hello world", "Arial", 20, c.dimensions, TextAlignment::Left);
        EXPECT_EQ(l->getContentSize(), c.expected) << c.what;
    }
}

TEST_F(LabelTest, AlignmentNeverChangesTheSize) {
    for (auto h : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        for (auto v : {VerticalTextAlignment::Top, VerticalTextAlignment::Center, VerticalTextAlignment::Bottom}) {
            // The width of 70 forces two lines: "一二三" is 60 wide and "abc def" exactly 70, so the
            // height is 2 * 24 = 48 for every pair of alignments.
            LabelTTF* l = LabelTTF::create("一二三 abc def", "FZDaHei-B02S", 20, Size(70, 0), h, v);
            EXPECT_EQ(l->getContentSize(), Size(70, 48));
            // Changing the alignment after creation must leave the size alone as well.
            l->setHorizontalAlignment(TextAlignment::Right);
            l->setVerticalAlignment(VerticalTextAlignment::Center);
            EXPECT_EQ(l->getContentSize(), Size(70, 48));
        }
    }
}

TEST_F(LabelTest, SettersRelayoutAndKeepStyle) {
    // The steps build on each other, so their order matters: each expected size includes the text,
    // font size and dimensions set before it.
    LabelTTF* l = LabelTTF::create("ab", "Arial-BoldMT", 20);
    EXPECT_EQ(l->getContentSize(), Size(20, 24));
    l->setString("中文");
    EXPECT_EQ(l->getContentSize(), Size(40, 24));
    EXPECT_EQ(l->getDescriptionDetail(), "\"中文\"");
    l->setFontSize(10);
    EXPECT_EQ(l->getContentSize(), Size(20, 12));
    // At font size 10 each of the two characters is 10 wide, so a width of 10 holds one per line:
    // two lines of 12 make 24.
    l->setDimensions(Size(10, 0));
    EXPECT_EQ(l->getLineCount(), 2u);
    EXPECT_EQ(l->getContentSize(), Size(10, 24));

    l->enableShadow(Size(-1, -1), 0.5f, 1);
    l->enableStroke(Color3B(0, 0, 0), 1.5f);
    l->setFontFillColor(Color3B(255, 0, 0));
    EXPECT_TRUE(l->getShadow().enabled);
    EXPECT_EQ(l->getShadow().offset, Size(-1, -1));
    EXPECT_FLOAT_EQ(l->getStroke().size, 1.5f);
    // Switching the effects off must not reset the fill colour set alongside them.
    l->disableShadow();
    l->disableStroke();
    EXPECT_FALSE(l->getShadow().enabled);
    EXPECT_FALSE(l->getStroke().enabled);
    EXPECT_EQ(l->getFontFillColor(), Color3B(255, 0, 0));

    // Setting the text through the interface must reach the same string the label itself returns.
    LabelProtocol* asText = l;
    asText->setString("x");
    EXPECT_EQ(l->getString(), "x");
}

TEST_F(LabelTest, BitmapFontSizeComesFromTheFontFile) {
    LabelBMFont* l = LabelBMFont::create("123", "FNT/num_zhu_ye_bai_01.fnt");
    EXPECT_FLOAT_EQ(l->getLineHeight(), 24);
    // Three characters in 36 make each 12 wide, half the line height of 24. The later sizes follow
    // the same ratio.
    EXPECT_EQ(l->getContentSize(), Size(36, 24));
    EXPECT_EQ(l->getDescriptionDetail(), "\"123\" font=\"FNT/num_zhu_ye_bai_01.fnt\"");

    // The capture has to exist before the font is changed, or the message about the missing file
    // would not be counted.
    LogCapture log;
    l->setFntFile("FNT/missing_font.fnt");
    EXPECT_EQ(log.count("missing_font.fnt"), 1u);
    // A failed load does not keep the previous font's 24 but falls back to the default, so the
    // size becomes 3 * 16 = 48 by 32.
    EXPECT_FLOAT_EQ(l->getLineHeight(), LabelBMFont::kDefaultLineHeight);
    EXPECT_EQ(l->getContentSize(), Size(48, 32));

    // Two 16-wide characters fill 32, so the third moves to a second line and the height doubles
    // to 64.
    l->setWidth(32);
    EXPECT_EQ(l->getLayout().lines, (std::vector<std::string>{"12", "3"}));
    EXPECT_EQ(l->getContentSize(), Size(32, 64));
    l->setString("+");
    // The set width outlives a text change: "+" alone is 16 wide, but the label stays 32.
    EXPECT_EQ(l->getContentSize(), Size(32, 32));
}

TEST(BitmapFont, LineHeightParsing) {
    // The value is found wherever it stands among the fields of the `common` line. A missing,
    // non-numeric, negative or absurdly large height gives 0.
    const std::pair<const char*, float> cases[] = {
        {"info face=\"x\"\ncommon lineHeight=30 base=20\n", 30},
        {"common base=20 lineHeight=18\n", 18},
        {"info face=\"x\"\n", 0},
        {"common lineHeight=abc\n", 0},
        {"common lineHeight=-4\n", 0},
        {"common lineHeight=99999999\n", 0},
        {"", 0},
    };
    for (auto [text, height] : cases) EXPECT_FLOAT_EQ(LabelBMFont::parseLineHeight(text), height) << text;
}

}  // namespace
