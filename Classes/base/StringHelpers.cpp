#include "base/StringHelpers.h"

#include <algorithm>
#include <charconv>

#include "base/Numbers.h"

namespace {

// At least two digits with a leading zero below 10; negative prints as 00.
std::string twoDigits(long value) {
    if (value < 0) return "00";
    if (value < 10) return "0" + std::to_string(value);
    return std::to_string(value);
}

std::string clockText(long hours, long seconds) {
    return twoDigits(hours) + ":" + twoDigits(seconds % 3600 / 60) + ":" + twoDigits(seconds % 60);
}

}  // namespace

std::string IntToString(int value) { return std::to_string(value); }
std::string UINTToString(unsigned int value) { return std::to_string(value); }
std::string LongLongToString(long long value) { return std::to_string(value); }

std::string DoubleToString(double value) {
    // The stream's default form: the shorter of fixed and exponent notation
    // with six significant digits, as "%g" writes it in the C locale.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr);
}

std::string formatNumber(long long n) {
    if (n <= 0) return "0";
    std::string digits = std::to_string(n);
    if (digits.size() > 3) return digits.substr(0, digits.size() - 3) + "K";
    return digits;
}

std::string vectorToString(const std::vector<int>& values) { return hollin::joinInts(values, ","); }

int StringToInt(const std::string& text) { return hollin::toInteger<int>(text); }
unsigned int StringToUInt(const std::string& text) { return hollin::toInteger<unsigned int>(text); }
float StringToFloat(const std::string& text) {
    // The stream takes an exponent marker without digits ("1e", "2e+") into
    // the number it reads and then fails, giving 0.
    const hollin::LeadingDecimal<float> n = hollin::readLeadingFloat(text);
    return n.danglingExponent ? 0.f : n.value;
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> fields;
    forEachField(text, separator, [&fields](std::string_view field) { fields.emplace_back(field); });
    return fields;
}

size_t fieldCount(std::string_view text, std::string_view separator) {
    if (separator.empty()) return 1;
    if (separator.size() == 1) return static_cast<size_t>(std::count(text.begin(), text.end(), separator[0])) + 1;
    size_t fields = 1;
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, at + separator.size()))
        ++fields;
    return fields;
}

std::vector<int> split_int(std::string_view text, std::string_view separator) {
    return hollin::readInts(text, separator, hollin::kSplitInt);
}

std::string FormatTime(long seconds) { return clockText(seconds % 86400 / 3600, seconds); }

std::string FormatDiscountTime(long seconds) { return clockText(seconds / 3600, seconds); }

void _logout(const char*, ...) {}
