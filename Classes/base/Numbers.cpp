/*
 * Turns text into integers, integer lists and decimals, and writes integer lists back. The integer
 * readers build on readLeadingNumber, which reports sign and magnitude, and then apply their own
 * range. List reading hands each field to a converter picked by the rule, while decimals go
 * through one template that delimits the number by hand before std::from_chars converts it.
 */
#include "base/Numbers.h"

#include <charconv>
#include <climits>

#include "base/StringHelpers.h"

namespace hollin {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool onlySpaceFrom(std::string_view text, size_t at) {
    for (; at < text.size(); ++at)
        if (!isSpace(text[at])) return false;
    return true;
}
}  // namespace

LeadingNumber readLeadingNumber(std::string_view text) {
    LeadingNumber n;
    size_t at = 0;
    while (at < text.size() && isSpace(text[at])) ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) n.negative = text[at++] == '-';
    size_t last = at;
    while (last < text.size() && isDigit(text[last])) ++last;
    // A sign without digits, as in "-x", is dropped too: the fresh result has negative false and
    // end 0.
    if (last == at) return LeadingNumber{};
    n.digits = true;
    n.end = last;
    // On overflow from_chars leaves its output untouched, here 0, so the maximum is stored and
    // flagged instead. The range holds digits alone, so no other error can arise.
    auto result = std::from_chars(text.data() + at, text.data() + last, n.magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        n.overflow = true;
        n.magnitude = std::numeric_limits<uint64_t>::max();
    }
    return n;
}

bool wholeInteger(std::string_view text, int& out) {
    const LeadingNumber n = readLeadingNumber(text);
    if (!n.digits || !onlySpaceFrom(text, n.end)) return false;
    // The negative side reaches one further: "-2147483648" has the magnitude INT_MAX + 1 and is
    // accepted, while the same digits without the sign are refused.
    if (n.overflow || n.magnitude > static_cast<uint64_t>(INT_MAX) + (n.negative ? 1 : 0)) return false;
    out = toInteger<int>(text);
    return true;
}

// The unsigned reader wraps "-3" to 2^64 - 3, whose low 32 bits read as -3. A number beyond 64
// bits is held at the maximum, all bits set, and so gives -1.
int lowBitsInteger(std::string_view text) { return static_cast<int>(static_cast<uint32_t>(toInteger<uint64_t>(text))); }

// ---- lists of integers

namespace {
// The fields of the text by one rule; the field rule is chosen once per list,
// not per field.
template <class Convert>
void appendFields(std::string_view text, std::string_view separator, bool emptyIsZero, std::vector<int>& out,
                  Convert convert) {
    forEachField(text, separator, [&](std::string_view field) {
        if (!field.empty())
            convert(field);
        else if (emptyIsZero)
            out.push_back(0);
    });
}
}  // namespace

void appendInts(std::string_view text, std::string_view separator, IntListRule rule, std::vector<int>& out) {
    const bool zero = rule.emptyIsZero;
    switch (rule.field) {
        case IntField::Leading:
            appendFields(text, separator, zero, out, [&out](std::string_view f) { out.push_back(toInteger<int>(f)); });
            return;
        case IntField::LowBits:
            appendFields(text, separator, zero, out, [&out](std::string_view f) { out.push_back(lowBitsInteger(f)); });
            return;
        case IntField::Whole:
        case IntField::WholeOnly: {
            // The list may already hold the caller's values, so a refusal cuts it back to this
            // length and removes just what this call added. With "3,x,4" under WholeOnly, 3 and 4
            // are appended and then taken away.
            const size_t before = out.size();
            bool refused = false;
            appendFields(text, separator, zero, out, [&](std::string_view f) {
                int value = 0;
                if (wholeInteger(f, value))
                    out.push_back(value);
                else if (rule.field == IntField::WholeOnly)
                    refused = true;
            });
            if (refused) out.resize(before);
            return;
        }
    }
}

std::vector<int> readInts(std::string_view text, std::string_view separator, IntListRule rule) {
    std::vector<int> values;
    values.reserve(fieldCount(text, separator));
    appendInts(text, separator, rule, values);
    return values;
}

std::string joinInts(const std::vector<int>& values, std::string_view separator) {
    std::string out;
    // The longest int, "-2147483648", takes 11 characters, so to_chars cannot run out of room. It
    // writes no terminator; the returned pointer marks the end.
    char digits[16];
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += separator;
        out.append(digits, std::to_chars(digits, digits + sizeof digits, values[i]).ptr);
    }
    return out;
}

// ---- decimals

namespace {
template <class Real>
LeadingDecimal<Real> readDecimal(std::string_view text) {
    const size_t size = text.size();
    size_t at = 0;
    while (at < size && isSpace(text[at])) ++at;
    bool negative = false;
    if (at < size && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const size_t start = at;
    // The power of ten of the first non-zero digit, to tell a number too
    // large for the type from one too small when the conversion gives up.
    long long firstPower = 0;
    bool nonZero = false;
    long long digitsBefore = 0;
    for (; at < size && isDigit(text[at]); ++at) {
        if (!nonZero && text[at] != '0') {
            nonZero = true;
            firstPower = -digitsBefore;
        }
        ++digitsBefore;
    }
    // In "0012" the first non-zero digit follows two others, giving -2, and the four digits add 3,
    // so the power is 1. "0.005" is settled after the point instead, as -3.
    if (nonZero) firstPower += digitsBefore - 1;
    long long digitsAfter = 0;
    if (at < size && text[at] == '.') {
        for (++at; at < size && isDigit(text[at]); ++at) {
            ++digitsAfter;
            if (!nonZero && text[at] != '0') {
                nonZero = true;
                firstPower = -digitsAfter;
            }
        }
    }
    if (digitsBefore + digitsAfter == 0) return {};

    LeadingDecimal<Real> n;
    n.digits = true;
    n.end = at;
    if (at < size && (text[at] == 'e' || text[at] == 'E')) {
        size_t e = at + 1;
        bool exponentNegative = false;
        if (e < size && (text[e] == '+' || text[e] == '-')) exponentNegative = text[e++] == '-';
        long long exponent = 0;
        const size_t exponentStart = e;
        // Digits past the cap are still consumed, so that the end lies behind the whole exponent,
        // but no longer added, which keeps the value from overflowing.
        for (; e < size && isDigit(text[e]); ++e)
            if (exponent < 1000000) exponent = exponent * 10 + (text[e] - '0');
        if (e == exponentStart) {
            n.danglingExponent = true;
        } else {
            n.end = e;
            firstPower += exponentNegative ? -exponent : exponent;
        }
    }
    Real value = 0;
    // The sign was taken off beforehand, since from_chars accepts no '+'; it goes back on at the
    // end, also for a value held at the limit.
    const auto result = std::from_chars(text.data() + start, text.data() + n.end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // "1e400" has the power 400 and stops at the maximum; "1e-400" has -400 and becomes 0
        // without the overflow flag.
        n.overflow = nonZero && firstPower >= 0;
        value = n.overflow ? std::numeric_limits<Real>::max() : Real(0);
    }
    n.value = negative ? -value : value;
    return n;
}
}  // namespace

LeadingDecimal<float> readLeadingFloat(std::string_view text) { return readDecimal<float>(text); }

LeadingDecimal<double> readLeadingDouble(std::string_view text) { return readDecimal<double>(text); }

bool wholeDecimal(std::string_view text, double& out) {
    const LeadingDecimal<double> n = readLeadingDouble(text);
    // A number too small for a double still passes, as 0.
    if (!n.digits || n.danglingExponent || n.overflow || !onlySpaceFrom(text, n.end)) return false;
    out = n.value;
    return true;
}

}  // namespace hollin
