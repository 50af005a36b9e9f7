// Number/text conversions, field splitting for the flat server replies and
// table cells and countdown formatting.
//
// Record formats rely on field positions, so splitting keeps every empty
// field: n separators always give n + 1 fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Decimal text as the standard stream output writes it (a double with six
// significant digits, in fixed or exponent form as "%g" chooses).
std::string IntToString(int value);
std::string UINTToString(unsigned int value);
std::string LongLongToString(long long value);
std::string DoubleToString(double value);

// "0" for zero or negative amounts; above three digits the last three are
// dropped and "K" appended (12345 -> "12K").
std::string formatNumber(long long n);

// The numbers joined with ',' (no trailing comma; empty list -> ""):
// hollin::joinInts with ','.
std::string vectorToString(const std::vector<int>& values);

// Stream extraction: leading white space skipped, optional sign, digits up to
// the first other character; a text that does not start with a number gives 0
// (hollin::toInteger).
int StringToInt(const std::string& text);
unsigned int StringToUInt(const std::string& text);
// The leading decimal as the stream reads it (hollin::readLeadingFloat), but
// 0 where an exponent marker has no digits ("1e"); beyond the float range the
// largest float of that sign.
float StringToFloat(const std::string& text);

// Cuts the text at every occurrence of the separator (which may be longer
// than one character), left to right; the piece after the last separator is
// the last field. "" -> [""], "a,,b" -> ["a", "", "b"], "a," -> ["a", ""].
// An empty separator cuts nothing: the whole text is the only field.
std::vector<std::string> split(const std::string& text, const std::string& separator);

// Calls `fn` with every field `split` gives, in order, as a view into the
// text (for readers that convert the fields at once).
template <class Fn>
void forEachField(std::string_view text, std::string_view separator, Fn&& fn) {
    if (separator.empty()) {
        fn(text);
        return;
    }
    size_t pos = 0;
    for (;;) {
        size_t at = separator.size() == 1 ? text.find(separator[0], pos) : text.find(separator, pos);
        if (at == std::string_view::npos) {
            fn(text.substr(pos));
            return;
        }
        fn(text.substr(pos, at - pos));
        pos = at + separator.size();
    }
}

// `split`, then every field through a C-style decimal prefix conversion taken
// as an unsigned value stored in an int: "" -> [0], "3,,4" -> [3, 0, 4]
// (hollin::readInts with hollin::kSplitInt).
std::vector<int> split_int(std::string_view text, std::string_view separator);
// How many fields `split` gives: n separators give n + 1 fields.
size_t fieldCount(std::string_view text, std::string_view separator);

// "hh:mm:ss", two digits at least per field, a negative field shown as 00.
// FormatTime wraps the hours within a day; FormatDiscountTime does not.
std::string FormatTime(long seconds);
std::string FormatDiscountTime(long seconds);

// Debug log hook; writes nothing.
void _logout(const char* format, ...);
