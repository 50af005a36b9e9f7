// The one integer parser of the game. Server replies and table cells carry
// numbers as text, and every reader converts them by the same plain rule:
// leading white space is skipped, then an optional sign, then decimal digits
// up to the first character that is not one; a text that does not start with
// a number gives 0. Beyond the type's range a signed result stops at the
// nearest limit; an unsigned result takes a negative number round modulo the
// type's range (as "-3" -> 4294967293) and stops at its maximum beyond it.
//
//     hollin::toInteger<int>(" 42px") == 42
//     hollin::toInteger<long long>("5000000000") == 5000000000
//     hollin::wholeInteger("12 ", out)   // true, out = 12; "12a" is false
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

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

}  // namespace hollin
