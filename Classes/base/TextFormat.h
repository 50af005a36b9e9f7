// Filling values into shown texts that carry printf-style conversions.
//
// A text comes from the text table, that is from a data file, so it is never
// handed to printf as a format. `formatText` reads the conversions itself and
// fills them only when they match the values given: %d %i %u take integers,
// %f %e %g take numbers, %s takes a text, "%%" is a percent sign. Flags, a
// width and a precision are allowed ("%02d", "%.1f"). When the conversions do
// not match the values (count or kind), or a conversion is not one of these,
// the text is returned as it stands and the mismatch is logged.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class TextArg {
public:
    enum class Kind { Integer, Number, Text };

    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    TextArg(T v) : kind_(Kind::Integer), integer_(static_cast<long long>(v)) {}
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    TextArg(T v) : kind_(Kind::Number), number_(static_cast<double>(v)) {}
    TextArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
    TextArg(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    double number() const { return number_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_;
    long long integer_ = 0;
    double number_ = 0;
    std::string text_;
};

std::string formatText(const std::string& text, const std::vector<TextArg>& args);

template <class... A>
std::string formatText(const std::string& text, const A&... args) {
    return formatText(text, std::vector<TextArg>{TextArg(args)...});
}
