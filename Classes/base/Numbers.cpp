
#include <charconv>
#include <climits>

#include "base/Numbers.h"

namespace hollin {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

LeadingNumber readLeadingNumber(std::string_view text) {
    LeadingNumber n;
    size_t at = 0;
    while (at < text.size() && isSpace(text[at])) ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) n.negative = text[at++] == '-';
    size_t last = at;
    while (last < text.size() && isDigit(text[last])) ++last;
    if (last == at) return LeadingNumber{};
    n.digits = true;
    n.end = last;
    auto result = std::from_chars(text.data() + at, text.data() + last, n.magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        n.overflow = true;
        n.magnitude = std::numeric_limits<uint64_t>::max();
    }
    return n;
}

bool wholeInteger(std::string_view text, int& out) {
    const LeadingNumber n = readLeadingNumber(text);
    if (!n.digits) return false;
    for (size_t at = n.end; at < text.size(); ++at)
        if (!isSpace(text[at])) return false;
    if (n.overflow || n.magnitude > static_cast<uint64_t>(INT_MAX) + (n.negative ? 1 : 0)) return false;
    out = toInteger<int>(text);
    return true;
}

}  // namespace hollin
