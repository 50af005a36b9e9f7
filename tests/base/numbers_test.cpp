// The plain integer rule every reader of replies and table cells shares.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "support/CaseNames.h"

namespace {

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

class PlainIntegerRule : public ::testing::TestWithParam<Case> {};

TEST_P(PlainIntegerRule, EveryTypeReadsTheLeadingNumber) {
    const Case& c = GetParam();
    EXPECT_EQ(hollin::toInteger<int>(c.text), c.asInt);
    EXPECT_EQ(hollin::toInteger<unsigned>(c.text), c.asUnsigned);
    EXPECT_EQ(hollin::toInteger<long long>(c.text), c.asLongLong);
    // The string helpers are this rule.
    EXPECT_EQ(StringToInt(c.text), c.asInt);
    EXPECT_EQ(StringToUInt(c.text), c.asUnsigned);
    EXPECT_EQ(split_int(c.text, "#"), std::vector<int>{c.splitField});
}

// Signs are spelled out: "-3", "+-3" and "- 3" are different cases.
std::string signsSpelled(const Case& c) {
    std::string name;
    for (const char* p = c.text; *p; ++p) name += *p == '-' ? "minus" : *p == '+' ? "plus" : std::string(1, *p);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainIntegerRule, ::testing::ValuesIn(kCases), testsupport::caseNames(signsSpelled));

TEST(WholeInteger, OnlyAWholeNumberWithinTheIntRangeCounts) {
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
        int out = -99;
        EXPECT_EQ(hollin::wholeInteger(c.text, out), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(out, c.ok ? c.value : -99) << '"' << c.text << "\" leaves the value alone when it fails";
    }
}

}  // namespace
