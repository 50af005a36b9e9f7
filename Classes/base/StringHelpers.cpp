#include "base/StringHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>

#include "base/Numbers.h"

namespace {

template <class T>
std::string toDecimal(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

template <class T>
T fromStream(const std::string& text) {
    T value = 0;
    std::istringstream in(text);
    in >> value;
    return value;
}

// A float read as a stream reads it. The plain forms that tables carry (an
// optional sign, digits with a decimal point, an exponent with digits) are
// read in place; everything else (leading space, a dangling exponent, a value
// beyond the float range, no number at all) goes through the stream, so the
// result is the stream's in every case.
float readFloat(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* at = begin;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    if (at < end && ((*at >= '0' && *at <= '9') || *at == '.')) {
        float value = 0;
        auto result = std::from_chars(at, end, value, std::chars_format::general);
        bool dangling = result.ptr < end && (*result.ptr == 'e' || *result.ptr == 'E');
        if (result.ec == std::errc() && !dangling) return negative ? -value : value;
    }
    return fromStream<float>(text);
}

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

std::string IntToString(int value) { return toDecimal(value); }
std::string UINTToString(unsigned int value) { return toDecimal(value); }
std::string LongLongToString(long long value) { return toDecimal(value); }
std::string DoubleToString(double value) { return toDecimal(value); }

std::string formatNumber(long long n) {
    if (n <= 0) return "0";
    std::string digits = std::to_string(n);
    if (digits.size() > 3) return digits.substr(0, digits.size() - 3) + "K";
    return digits;
}

std::string vectorToString(const std::vector<int>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

int StringToInt(const std::string& text) { return hollin::toInteger<int>(text); }
unsigned int StringToUInt(const std::string& text) { return hollin::toInteger<unsigned int>(text); }
float StringToFloat(const std::string& text) { return readFloat(text); }

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> fields;
    forEachField(text, separator, [&fields](std::string_view field) { fields.emplace_back(field); });
    return fields;
}

namespace {
// One field of split_int: the field as a 64-bit unsigned value kept as its
// low 32 bits ("-3" wraps round to the same bits as -3).
int fieldValue(std::string_view field) {
    return static_cast<int>(static_cast<uint32_t>(hollin::toInteger<uint64_t>(field)));
}

}  // namespace

size_t fieldCount(std::string_view text, std::string_view separator) {
    if (separator.empty()) return 1;
    if (separator.size() == 1) return static_cast<size_t>(std::count(text.begin(), text.end(), separator[0])) + 1;
    size_t fields = 1;
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, at + separator.size()))
        ++fields;
    return fields;
}

void appendSplitInts(std::string_view text, std::string_view separator, std::vector<int>& values) {
    // The fields of split(), read in place, each by fieldValue.
    forEachField(text, separator, [&values](std::string_view field) { values.push_back(fieldValue(field)); });
}

std::vector<int> split_int(std::string_view text, std::string_view separator) {
    std::vector<int> values;
    values.reserve(fieldCount(text, separator));
    appendSplitInts(text, separator, values);
    return values;
}

std::string FormatTime(long seconds) { return clockText(seconds % 86400 / 3600, seconds); }

std::string FormatDiscountTime(long seconds) { return clockText(seconds / 3600, seconds); }

void _logout(const char*, ...) {}
