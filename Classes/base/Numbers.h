// The game's readers and writers of numbers in text. Server replies and table
// cells carry numbers as text, and every reader converts them by the same
// plain rule: leading white space is skipped, then an optional sign, then
// decimal digits up to the first character that is not one; a text that does
// not start with a number gives 0. Beyond the type's range a signed result
// stops at the nearest limit; an unsigned result takes a negative number round
// modulo the type's range (as "-3" -> 4294967293) and stops at its maximum
// beyond it. Lists of integers are read by readInts with one of the list
// rules below and written by joinInts; decimals are read by readLeadingFloat,
// readLeadingDouble and wholeDecimal, whatever the machine's locale.
//
//     hollin::toInteger<int>(" 42px") == 42
//     hollin::toInteger<long long>("5000000000") == 5000000000
//     hollin::wholeInteger("12 ", out)   // true, out = 12; "12a" is false
//     hollin::readInts("3,,4", ",", hollin::kSplitInt) == {3, 0, 4}
//     hollin::joinInts({1, 2}, "#") == "1#2"
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hollin {

// The leading number of a text, as the plain rule reads it.
struct LeadingNumber {
    bool digits = false;     // any digit was read
    bool negative = false;   // a '-' stood before the digits
    bool overflow = false;   // the digits exceed 64 bits
    uint64_t magnitude = 0;  // the digits' value (the largest value on overflow)
    size_t end = 0;          // the position after the last digit read
};

LeadingNumber readLeadingNumber(std::string_view text);

template <class Int>
Int toInteger(std::string_view text) {
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>, "an integer type");
    using Limits = std::numeric_limits<Int>;
    const LeadingNumber n = readLeadingNumber(text);
    if (!n.digits) return 0;
    if constexpr (std::is_signed_v<Int>) {
        const uint64_t top = static_cast<uint64_t>(Limits::max());
        if (!n.negative) return n.overflow || n.magnitude > top ? Limits::max() : static_cast<Int>(n.magnitude);
        if (n.overflow || n.magnitude > top + 1) return Limits::min();
        return n.magnitude == top + 1 ? Limits::min() : static_cast<Int>(-static_cast<int64_t>(n.magnitude));
    } else {
        const uint64_t top = static_cast<uint64_t>(Limits::max());
        if (n.overflow || n.magnitude > top) return Limits::max();
        return n.negative ? static_cast<Int>(-static_cast<Int>(n.magnitude)) : static_cast<Int>(n.magnitude);
    }
}

// The plain rule on a whole text: true only when the text is one number
// (white space around it allowed) within the int range.
bool wholeInteger(std::string_view text, int& out);

// The leading number as a C-style unsigned prefix conversion stored in an
// int: the plain rule on a 64-bit unsigned value, kept as its low 32 bits
// ("-3" -> -3, "4294967295" -> -1, "5000000000" -> 705032704).
int lowBitsInteger(std::string_view text);

// ---- lists of integers

// How one field of a list becomes a number.
enum class IntField {
    Leading,    // the plain rule held at the int limits (toInteger<int>, StringToInt)
    LowBits,    // lowBitsInteger: the leading number cut to 32 bits
    Whole,      // only a whole number within the int range (wholeInteger); any other field is left out
    WholeOnly,  // the same, but any other field refuses the whole list: nothing is read
};

// A list's rule: whether an empty field (also one at either end) stands for
// 0, where a record relies on positions, or is skipped; and how a field
// becomes a number.
struct IntListRule {
    bool emptyIsZero;
    IntField field;
};

// The rules the game's lists are read by. They differ only where the texts do:
// - kSplitInt: split_int's, for replies and table cells whose values keep
//   their positions: every field counts, an empty or non-numeric one as 0.
inline constexpr IntListRule kSplitInt{true, IntField::LowBits};
// - kIntFields: the same positions, each field by the plain rule held at the
//   int limits instead of cut to 32 bits (the quest replies, the shop refresh
//   table's prices and hours, the battle layer's lists).
inline constexpr IntListRule kIntFields{true, IntField::Leading};
// - kIntPieces: the profile's and the replies' id and count lists: empty
//   pieces are skipped ("1,,2," -> {1, 2}), each piece by the plain rule.
inline constexpr IntListRule kIntPieces{false, IntField::Leading};
// - kWholePieces: lists in a table's attribute: empty pieces skipped, and a
//   piece that is no whole number is left out ("3;x;4" -> {3, 4}).
inline constexpr IntListRule kWholePieces{false, IntField::Whole};
// - kStrictPieces: the battle's effect tables: empty pieces skipped, and a
//   piece that is no whole number makes the whole list unreadable ("3,x" ->
//   {}), so a caller that wants a fixed count falls back to its default.
inline constexpr IntListRule kStrictPieces{false, IntField::WholeOnly};

// Appends the numbers of `text`, cut at `separator` as split() cuts (every
// occurrence; an empty separator cuts nothing), read by `rule`. A list the
// rule refuses appends nothing.
void appendInts(std::string_view text, std::string_view separator, IntListRule rule, std::vector<int>& out);
// The same into a list of its own.
std::vector<int> readInts(std::string_view text, std::string_view separator, IntListRule rule);

// The one writer of integer lists: the values in decimal joined with
// `separator`, none after the last (an empty list gives "").
std::string joinInts(const std::vector<int>& values, std::string_view separator);

// ---- decimals

// The decimal number at the start of a text. White space is skipped, then
// an optional sign, digits with at most one decimal point ('.', whatever the
// machine's locale) and at least one digit, then an optional exponent ('e' or
// 'E', an optional sign, digits). Nothing else is a number: no hexadecimal,
// no "inf" or "nan".
template <class Real>
struct LeadingDecimal {
    bool digits = false;            // a number was read
    bool danglingExponent = false;  // an 'e' (and a sign) without digits followed the number: "1e", "2E+"
    bool overflow = false;          // beyond the type's range: the value is then held at the nearest limit
    Real value = 0;                 // 0 without digits, and for a number below the type's smallest
    size_t end = 0;                 // the position after the number (a dangling exponent not included)
};

LeadingDecimal<float> readLeadingFloat(std::string_view text);
LeadingDecimal<double> readLeadingDouble(std::string_view text);

// The decimal rule on a whole text: true only when the text is one number
// (white space around it allowed) within the double range; `out` is left
// alone otherwise (table attributes keep their default).
bool wholeDecimal(std::string_view text, double& out);

}  // namespace hollin
