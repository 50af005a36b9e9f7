// The plain integer rule every reader of replies and table cells shares, the
// list rules and the one list writer built on it, and the decimal reader.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "support/CaseNames.h"

namespace {

// Checks the integer, list and decimal readers against tables of texts, each row giving the result
// a reader must return. The integer table is run through toInteger for three types and through the
// string helpers, which must agree with it. The list table gives one text to five rules side by
// side, and the writer's output is then read back by the same five. The decimal table checks both
// the details of a leading number and the stricter whole-text reader. The tests share no state, so
// their order does not matter.
struct Case {
    const char* text;
    int asInt;
    unsigned asUnsigned;
    long long asLongLong;
    int splitField;  // a field of split_int: 64-bit unsigned, kept as its low 32 bits
};

// The values the stream extraction, strtoll and strtoul conversions give.
const Case kCases[] = {
    {"", 0, 0u, 0, 0},
    {"x", 0, 0u, 0, 0},
    {" 42", 42, 42u, 42, 42},
    {"\t\n5", 5, 5u, 5, 5},
    {"12abc", 12, 12u, 12, 12},
    {"-3", -3, 4294967293u, -3, -3},
    {"+7", 7, 7u, 7, 7},
    {" -0", 0, 0u, 0, 0},
    {"007", 7, 7u, 7, 7},
    {"+-3", 0, 0u, 0, 0},
    {"- 3", 0, 0u, 0, 0},
    {"0x10", 0, 0u, 0, 0},
    {"2147483648", INT_MAX, 2147483648u, 2147483648LL, INT_MIN},
    {"-2147483649", INT_MIN, 2147483647u, -2147483649LL, INT_MAX},
    {"4294967293", INT_MAX, 4294967293u, 4294967293LL, -3},
    {"4294967296", INT_MAX, UINT_MAX, 4294967296LL, 0},
    {"-4294967296", INT_MIN, UINT_MAX, -4294967296LL, 0},
    {"99999999999999999999", INT_MAX, UINT_MAX, LLONG_MAX, -1},
    {"-99999999999999999999", INT_MIN, UINT_MAX, LLONG_MIN, -1},
    {"9223372036854775808", INT_MAX, UINT_MAX, LLONG_MAX, 0},
    {"-9223372036854775808", INT_MIN, UINT_MAX, LLONG_MIN, 0},
};

// GoogleTest makes one test per row of kCases, so a failure names the text that broke.
class PlainIntegerRule : public ::testing::TestWithParam<Case> {};

TEST_P(PlainIntegerRule, EveryTypeReadsTheLeadingNumber) {
    const Case& c = GetParam();
    EXPECT_EQ(hollin::toInteger<int>(c.text), c.asInt);
    // A minus wraps a magnitude that fits in 32 bits, so -3 gives 4294967296 - 3 = 4294967293. A
    // larger magnitude gives UINT_MAX whatever its sign, as -4294967296 does.
    EXPECT_EQ(hollin::toInteger<unsigned>(c.text), c.asUnsigned);
    EXPECT_EQ(hollin::toInteger<long long>(c.text), c.asLongLong);
    // The string helpers are this rule.
    EXPECT_EQ(StringToInt(c.text), c.asInt);
    EXPECT_EQ(StringToUInt(c.text), c.asUnsigned);
    // No text in the table holds a "#", so each is a single field. The field wraps instead of
    // stopping at the limits: 2147483648 is 0x80000000 and comes back as INT_MIN, while twenty
    // nines stop at the largest 64-bit value, whose low 32 bits are all ones, giving -1.
    EXPECT_EQ(split_int(c.text, "#"), std::vector<int>{c.splitField});
}

// Signs are spelled out: "-3", "+-3" and "- 3" are different cases.
std::string signsSpelled(const Case& c) {
    std::string name;
    // Turns "-3" into "minus3" and "+-3" into "plusminus3". GoogleTest needs a different name for
    // each row of a suite, and these texts differ only in their signs and blanks.
    for (const char* p = c.text; *p; ++p) name += *p == '-' ? "minus" : *p == '+' ? "plus" : std::string(1, *p);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainIntegerRule, ::testing::ValuesIn(kCases), testsupport::caseNames(signsSpelled));

TEST(WholeInteger, OnlyAWholeNumberWithinTheIntRangeCounts) {
    // The value column is compared only where ok is true; the 0 in the failing rows is a filler.
    struct Whole {
        const char* text;
        bool ok;
        int value;
    };
    const Whole cases[] = {
        {"12", true, 12},
        {" 12 ", true, 12},
        {"-7", true, -7},
        {"+7", true, 7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Whole& c : cases) {
        // No row expects -99, so a reader that writes 0 or a partial number before failing is
        // caught by the second check.
        int out = -99;
        EXPECT_EQ(hollin::wholeInteger(c.text, out), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(out, c.ok ? c.value : -99) << '"' << c.text << "\" leaves the value alone when it fails";
    }
}

// ---- lists

using Ints = std::vector<int>;

// The five result columns read the same text, so a row shows where the rules part. "12abc,5" gives
// 12 and 5 under the first three, only 5 under kWholePieces, and nothing under kStrictPieces.
struct ListCase {
    const char* name;
    const char* text;
    // Matched as one string, not as a set of characters: "1|2" with "||" stays one piece. An empty
    // separator also leaves the text in one piece.
    const char* separator;
    Ints splitInt;  // kSplitInt: every field, 32 bits of the leading number
    Ints fields;    // kIntFields: every field, the leading number held at the limits
    Ints pieces;    // kIntPieces: empty pieces skipped
    Ints whole;     // kWholePieces: empty pieces and ones that are no whole number skipped
    // Empty pieces are still skipped here, so "1,2," gives 1 and 2. One bad piece discards the
    // good ones too: "3,x,4" gives nothing, not even the 3.
    Ints strict;    // kStrictPieces: a piece that is no whole number refuses the list
};

const ListCase kLists[] = {
    {"empty text", "", ",", {0}, {0}, {}, {}, {}},
    {"only separators", ",,", ",", {0, 0, 0}, {0, 0, 0}, {}, {}, {}},
    {"trailing separator", "1,2,", ",", {1, 2, 0}, {1, 2, 0}, {1, 2}, {1, 2}, {1, 2}},
    {"leading separator", ",1", ",", {0, 1}, {0, 1}, {1}, {1}, {1}},
    {"signs", "-3,+4", ",", {-3, 4}, {-3, 4}, {-3, 4}, {-3, 4}, {-3, 4}},
    {"blanks around", " 7, 8 ", ",", {7, 8}, {7, 8}, {7, 8}, {7, 8}, {7, 8}},
    {"junk piece", "3,x,4", ",", {3, 0, 4}, {3, 0, 4}, {3, 0, 4}, {3, 4}, {}},
    {"number then junk", "12abc,5", ",", {12, 5}, {12, 5}, {12, 5}, {5}, {}},
    {"sign alone", "-,6", ",", {0, 6}, {0, 6}, {0, 6}, {6}, {}},
    {"beyond int", "2147483648,1", ",", {INT_MIN, 1}, {INT_MAX, 1}, {INT_MAX, 1}, {1}, {}},
    {"below int", "-2147483649", ",", {INT_MAX}, {INT_MIN}, {INT_MIN}, {}, {}},
    {"beyond 64 bits", "99999999999999999999", ",", {-1}, {INT_MAX}, {INT_MAX}, {}, {}},
    {"int limits",
     "2147483647;-2147483648",
     ";",
     {INT_MAX, INT_MIN},
     {INT_MAX, INT_MIN},
     {INT_MAX, INT_MIN},
     {INT_MAX, INT_MIN},
     {INT_MAX, INT_MIN}},
    {"long separator", "1||2||", "||", {1, 2, 0}, {1, 2, 0}, {1, 2}, {1, 2}, {1, 2}},
    {"half a long separator", "1|2", "||", {1}, {1}, {1}, {}, {}},
    {"no separator", "5,6", "", {5}, {5}, {5}, {}, {}},
};

class IntListRules : public ::testing::TestWithParam<ListCase> {};

TEST_P(IntListRules, EachRuleReadsTheListByItsOwnRule) {
    const ListCase& c = GetParam();
    EXPECT_EQ(hollin::readInts(c.text, c.separator, hollin::kSplitInt), c.splitInt);
    EXPECT_EQ(hollin::readInts(c.text, c.separator, hollin::kIntFields), c.fields);
    EXPECT_EQ(hollin::readInts(c.text, c.separator, hollin::kIntPieces), c.pieces);
    EXPECT_EQ(hollin::readInts(c.text, c.separator, hollin::kWholePieces), c.whole);
    EXPECT_EQ(hollin::readInts(c.text, c.separator, hollin::kStrictPieces), c.strict);
    // split_int is the first rule.
    EXPECT_EQ(split_int(c.text, c.separator), c.splitInt);
    // Appending keeps what the list held, also when the rule refuses the text.
    Ints held{42};
    // The strict rule is the one that can refuse after reading good numbers. For "3,x,4" the list
    // must stay {42}, with no 3 left behind.
    hollin::appendInts(c.text, c.separator, hollin::kStrictPieces, held);
    Ints want{42};
    want.insert(want.end(), c.strict.begin(), c.strict.end());
    EXPECT_EQ(held, want);
}

// The names come from a member pointer here, where the integer table passes a function.
INSTANTIATE_TEST_SUITE_P(Lists, IntListRules, ::testing::ValuesIn(kLists), testsupport::caseNames(&ListCase::name));

TEST(IntListWriter, JoinsWithTheSeparatorAndEveryRuleReadsItBack) {
    const std::pair<Ints, std::string> lists[] = {
        {{}, ""},
        {{5}, "5"},
        {{1, -2, 30}, "1,-2,30"},
        {{INT_MIN, 0, INT_MAX}, "-2147483648,0,2147483647"},
    };
    for (const auto& [values, text] : lists) {
        EXPECT_EQ(hollin::joinInts(values, ","), text);
        EXPECT_EQ(vectorToString(values), text) << "vectorToString is the writer with ','";
    }
    EXPECT_EQ(hollin::joinInts({1, 2, 3}, "#"), "1#2#3");
    EXPECT_EQ(hollin::joinInts({1, 2}, "||"), "1||2");
    // What the writer writes, each reader reads back (an empty list is the
    // one text whose single field split_int reads as 0).
    const Ints values{INT_MIN, -1, 0, 7, INT_MAX};
    for (const char* separator : {",", "#", "$$"}) {
        const std::string text = hollin::joinInts(values, separator);
        // The rules differ only on empty pieces, junk and numbers outside int. The writer produces
        // none of these from a filled list, so one expected list serves all five, the two int
        // limits included.
        for (hollin::IntListRule rule :
             {hollin::kSplitInt, hollin::kIntFields, hollin::kIntPieces, hollin::kWholePieces, hollin::kStrictPieces})
            EXPECT_EQ(hollin::readInts(text, separator, rule), values) << text;
    }
}

// ---- decimals

struct DecimalCase {
    const char* name;
    const char* text;
    // False when no digit was found, and then value and end are both 0, even after a sign or a
    // point.
    bool digits;
    double value;
    // Index just past the number, counted from the start of the text with leading blanks included.
    // " -0.25 " gives 6: one blank and five characters, without the trailing blank.
    size_t end;
    // An "e" with no exponent digits after it. The number then ends before the "e", so "4e+" gives
    // 4 with end 1.
    bool dangling;
    // Set only for numbers too large, which are held at the limit with their sign. One too small
    // reads as 0 and is no overflow.
    bool overflow;
    // Blanks around the number are accepted; junk, a dangling exponent and an overflow are
    // refused.
    bool whole;  // wholeDecimal accepts it
};

// The two long-digit rows need digits and exponent weighed together. 1e-22 times 1e331 is 1e309,
// above the double limit of about 1.8e308, and 1e21 times 1e-350 is 1e-329, below the smallest
// double.
const DecimalCase kDecimals[] = {
    {"empty", "", false, 0, 0, false, false, false},
    {"plain", "1.5", true, 1.5, 3, false, false, true},
    {"blanks and sign", " -0.25 ", true, -0.25, 6, false, false, true},
    {"plus", "+2", true, 2, 2, false, false, true},
    {"no leading digit", ".5", true, 0.5, 2, false, false, true},
    {"no trailing digit", "3.", true, 3, 2, false, false, true},
    {"point alone", ".", false, 0, 0, false, false, false},
    {"sign alone", "-", false, 0, 0, false, false, false},
    {"two signs", "+-1", false, 0, 0, false, false, false},
    {"exponent", "1e3", true, 1000, 3, false, false, true},
    {"exponent with sign then junk", "2E-2x", true, 0.02, 4, false, false, false},
    {"dangling exponent", "1e", true, 1, 1, true, false, false},
    {"dangling signed exponent", "4e+", true, 4, 1, true, false, false},
    {"second point", "1.2.3", true, 1.2, 3, false, false, false},
    {"decimal comma", "1,5", true, 1, 1, false, false, false},
    {"hexadecimal", "0x1A", true, 0, 1, false, false, false},
    {"infinity word", "inf", false, 0, 0, false, false, false},
    {"nan word", "nan", false, 0, 0, false, false, false},
    {"beyond double", "1e999", true, DBL_MAX, 5, false, true, false},
    {"beyond double negative", "-1e999", true, -DBL_MAX, 6, false, true, false},
    {"long digits beyond double", "0.0000000000000000000001e331", true, DBL_MAX, 28, false, true, false},
    {"too small", "1e-999", true, 0, 6, false, false, true},
    {"long digits too small", "1000000000000000000000e-350", true, 0, 27, false, false, true},
    {"huge exponent digits", "1e99999999999999999999", true, DBL_MAX, 22, false, true, false},
};

class DecimalReader : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalReader, ReadsOnlyTheDecimalForm) {
    const DecimalCase& c = GetParam();
    const hollin::LeadingDecimal<double> n = hollin::readLeadingDouble(c.text);
    EXPECT_EQ(n.digits, c.digits);
    // Compared exactly, without a tolerance: the reader must return the same double as the literal
    // in the row.
    EXPECT_EQ(n.value, c.value);
    EXPECT_EQ(n.end, c.end);
    EXPECT_EQ(n.danglingExponent, c.dangling);
    EXPECT_EQ(n.overflow, c.overflow);
    double out = -99;
    EXPECT_EQ(hollin::wholeDecimal(c.text, out), c.whole);
    EXPECT_EQ(out, c.whole ? c.value : -99) << "a text that is not one number leaves the value alone";
}

INSTANTIATE_TEST_SUITE_P(Texts, DecimalReader, ::testing::ValuesIn(kDecimals),
                         testsupport::caseNames(&DecimalCase::name));

TEST(DecimalReader, AFloatHoldsAtItsOwnLimits) {
    // 1e39 lies above the float limit of about 3.4e38 but well inside double, so only the float
    // reader may report an overflow.
    EXPECT_TRUE(hollin::readLeadingFloat("1e39").overflow);
    EXPECT_EQ(hollin::readLeadingFloat("1e39").value, FLT_MAX);
    EXPECT_EQ(hollin::readLeadingFloat("-1e39").value, -FLT_MAX);
    EXPECT_FALSE(hollin::readLeadingDouble("1e39").overflow);
    EXPECT_EQ(hollin::readLeadingFloat("1e-50").value, 0.f);
    EXPECT_FALSE(hollin::readLeadingFloat("1e-50").overflow);
    // Read as a float at once, not through a double: the nearest float.
    EXPECT_EQ(hollin::readLeadingFloat("0.1").value, 0.1f);
    // 16777217 is 2^24 + 1. Floats are 2 apart from there on, so it falls midway between two of
    // them and rounds to the even one, 16777216.
    EXPECT_EQ(hollin::readLeadingFloat("16777217").value, 16777216.f);
}

}  // namespace
