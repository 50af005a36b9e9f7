// Text/number helpers: the edge cases record parsers rely on (empty fields,
// positions, partial numbers) and the countdown and amount formats.
#include <gtest/gtest.h>

#include <limits>

#include <climits>
#include <string>
#include <vector>

#include "base/StringHelpers.h"
#include "support/CaseNames.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// One row of the split table. fields is the exact expected list, so its length counts as much as
// its contents.
struct SplitCase {
    std::string text;
    std::string separator;
    Strings fields;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

// Compares whole vectors, so a dropped trailing empty field fails just as a wrong one does: "1#2#"
// on "#" has to give three fields, not two.
TEST_P(SplitTest, KeepsEveryField) {
    const auto& c = GetParam();
    EXPECT_EQ(split(c.text, c.separator), c.fields) << "'" << c.text << "' on '" << c.separator << "'";
}

// Occurrences are taken from the left without overlapping, and n of them give n + 1 fields. For
// "aaa" on "aa" the match at 0 leaves an empty field before it and "a" after it; the pair at 1 is
// no longer whole. The lambda labels each row by text and separator, and gtest needs the resulting
// test names to be unique, so a new row needs a pair not used yet.
INSTANTIATE_TEST_SUITE_P(Fields, SplitTest,
                         ::testing::Values(SplitCase{"", "#", {""}},                 //
                                           SplitCase{"a", ",", {"a"}},               //
                                           SplitCase{"a,,b", ",", {"a", "", "b"}},   //
                                           SplitCase{"a,", ",", {"a", ""}},          //
                                           SplitCase{",a", ",", {"", "a"}},          //
                                           SplitCase{"1#2#", "#", {"1", "2", ""}},   //
                                           SplitCase{"#", "#", {"", ""}},            //
                                           SplitCase{"a||b", "||", {"a", "b"}},      //
                                           SplitCase{"a|b||c", "||", {"a|b", "c"}},  //
                                           SplitCase{"a||", "||", {"a", ""}},        //
                                           // A text without the separator stays whole, even when its
                                           // end could start an occurrence.
                                           SplitCase{"xa", "aa", {"xa"}},      //
                                           SplitCase{"aaa", "aa", {"", "a"}},  //
                                           // An empty separator cuts nothing (and never loops).
                                           SplitCase{"abc", "", {"abc"}},  //
                                           SplitCase{"", "", {""}}),
                         testsupport::caseNames([](const SplitCase& c) { return c.text + " on " + c.separator; }));

struct SplitIntCase {
    std::string text;
    std::string separator;
    Ints values;
};

class SplitIntTest : public ::testing::TestWithParam<SplitIntCase> {};

// The cutting follows the same rules as split; each field is then converted by its leading number.
// A field without one still yields a 0, so positions in the result match positions in the text.
TEST_P(SplitIntTest, ConvertsEveryFieldByPrefix) {
    const auto& c = GetParam();
    EXPECT_EQ(split_int(c.text, c.separator), c.values) << "'" << c.text << "' on '" << c.separator << "'";
}

// Wide values keep their low 32 bits: 4294967295 becomes -1, and 1234567890123456789 is
// 0x112210F47DE98115, whose low half 0x7DE98115 is 2112454933. Beyond 64 bits the value saturates
// instead of wrapping: 2^64 would wrap to 0, but the row expects -1, the low half of the largest
// 64-bit value.
INSTANTIATE_TEST_SUITE_P(Fields, SplitIntTest,
                         ::testing::Values(SplitIntCase{"", ",", {0}},                           //
                                           SplitIntCase{"3,,4", ",", {3, 0, 4}},                 //
                                           SplitIntCase{"1#2#", "#", {1, 2, 0}},                 //
                                           SplitIntCase{" 7, +8,x9,10abc", ",", {7, 8, 0, 10}},  //
                                           SplitIntCase{"-3|12", "|", {-3, 12}},                 //
                                           // Taken as unsigned and stored in an int.
                                           SplitIntCase{"4294967295,2147483648", ",", {-1, INT_MIN}},  //
                                           // Long fields among others: 18 digits, 19 digits, beyond 64 bits.
                                           SplitIntCase{"999999999999999999,1234567890123456789,18446744073709551616,5",
                                                        ",",
                                                        {-1486618625, 2112454933, -1, 5}},     //
                                           SplitIntCase{"7,-,+,12 ,", ",", {7, 0, 0, 12, 0}},  //
                                           // A digit as the separator cuts the digits.
                                           SplitIntCase{"10203", "0", {1, 2, 3}},  //
                                           SplitIntCase{"5$$6", "$$", {5, 6}}),
                         testsupport::caseNames([](const SplitIntCase& c) { return c.text + " on " + c.separator; }));

// Leading white space is skipped, reading stops at the first character that does not fit, and a
// text without a number gives 0. The sign must touch its digits, so "- 3" is 0, and the base is
// ten, so "0x1F" stops after its first 0.
TEST(StringToNumber, FollowsStreamExtraction) {
    struct Case {
        std::string text;
        int value;
    };
    const Case cases[] = {
        {"12abc", 12}, {"", 0}, {"-3", -3}, {" 42", 42}, {"x", 0}, {"+5", 5}, {"\t\n9 1", 9}, {"- 3", 0}, {"0x1F", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(StringToInt(c.text), c.value) << "'" << c.text << "'";

    // The unsigned reader has to reach 4294967295, which a detour through int would lose. "3.9"
    // stops at the point and is cut, not rounded, to 3.
    const std::pair<std::string, unsigned int> unsignedCases[] = {
        {"4294967295", 4294967295u}, {"17 ", 17u}, {"abc", 0u}, {"", 0u}, {"3.9", 3u},
    };
    for (const auto& c : unsignedCases) EXPECT_EQ(StringToUInt(c.first), c.second) << "'" << c.first << "'";

    EXPECT_FLOAT_EQ(StringToFloat(" 2.5x"), 2.5f);
    EXPECT_FLOAT_EQ(StringToFloat("x"), 0.f);
}

// Floats read as a stream reads them, in the plain forms and at the edges.
TEST(TextToNumber, FloatsReadTheLeadingNumberAsAStreamDoes) {
    // These rows separate stream extraction from strtof. A stream takes in the "e" of "1e" and
    // then fails on the unfinished exponent, giving 0, where strtof would back up and give 1. It
    // also rejects "inf" and "nan", and a value too large for a float becomes the largest finite
    // float with its sign rather than infinity.
    const std::pair<std::string, float> cases[] = {
        {"1.5", 1.5f},
        {"-0.25", -0.25f},
        {"+2", 2.f},
        {"100", 100.f},
        {".5", 0.5f},
        {"3.", 3.f},
        {"2e3", 2000.f},
        {"1.5E-1", 0.15f},
        {"1.5abc", 1.5f},
        {"1.2.3", 1.2f},
        {"\t7", 7.f},
        {"", 0.f},
        {"-", 0.f},
        {".", 0.f},
        {"1e", 0.f},
        {"1e+", 0.f},
        {"inf", 0.f},
        {"-nan", 0.f},
        {"--1", 0.f},
        {"1e39", std::numeric_limits<float>::max()},
        {"-1e39", -std::numeric_limits<float>::max()},
    };
    for (const auto& [text, value] : cases) EXPECT_FLOAT_EQ(StringToFloat(text), value) << "'" << text << "'";
}

TEST(NumberToText, WritesPlainDecimals) {
    // INT_MIN is the edge here: its magnitude does not fit in an int, so a conversion that negates
    // first would overflow.
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-17), "-17");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(UINTToString(4294967295u), "4294967295");
    EXPECT_EQ(LongLongToString(-9000000000LL), "-9000000000");
    EXPECT_EQ(DoubleToString(2.5), "2.5");

    // Amounts below 1000 are written in full, and larger ones are divided by 1000 with the rest
    // cut off: 12345 gives 12K. K is the largest unit, so 1234567 stays 1234K, and a negative
    // amount shows as 0.
    const std::pair<long long, std::string> amounts[] = {
        {-5, "0"},    {0, "0"},       {7, "7"},           {999, "999"},
        {1000, "1K"}, {12345, "12K"}, {1234567, "1234K"}, {9000000000LL, "9000000K"},
    };
    for (const auto& a : amounts) EXPECT_EQ(formatNumber(a.first), a.second) << a.first;

    // Commas stand between values only, so an empty list gives an empty text and a single value
    // has no comma.
    const std::pair<Ints, std::string> lists[] = {{{}, ""}, {{5}, "5"}, {{1, -2, 30}, "1,-2,30"}};
    for (const auto& l : lists) EXPECT_EQ(vectorToString(l.first), l.second);
}

TEST(Countdown, FormatsHoursMinutesSeconds) {
    struct Case {
        long seconds;
        std::string withinDay;
        std::string unwrapped;
    };
    // withinDay drops whole days, unwrapped lets the hours grow past two digits. 100000 seconds
    // less one day of 86400 leaves 13600, which is 03:46:40, while the unwrapped hours are 24 + 3
    // = 27. Negative times clamp to zero as a whole; -3725 has a non-zero hour, minute and second
    // part, so a sign left in any of them would show.
    const Case cases[] = {
        {0, "00:00:00", "00:00:00"},
        {59, "00:00:59", "00:00:59"},
        {3599, "00:59:59", "00:59:59"},
        {25 * 3600 + 61, "01:01:01", "25:01:01"},
        {100000, "03:46:40", "27:46:40"},
        {86400, "00:00:00", "24:00:00"},
        {1000 * 3600, "16:00:00", "1000:00:00"},
        {-5, "00:00:00", "00:00:00"},
        {-3725, "00:00:00", "00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTime(c.seconds), c.withinDay) << c.seconds;
        EXPECT_EQ(FormatDiscountTime(c.seconds), c.unwrapped) << c.seconds;
    }
}

}  // namespace
