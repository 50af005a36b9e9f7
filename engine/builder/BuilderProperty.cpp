/*
 * Checks the shape and range of JSON values and converts them to engine types. Each getter here
 * either fills its output and returns true, or logs one line through reportInvalid and returns
 * false with the output untouched. The helpers finiteFloat, numbers and byteList fail silently, so
 * a getter can try a second shape before it reports, and they work on local arrays because a
 * failed list may be half written.
 */
#include "engine/builder/BuilderProperty.h"

#include <cmath>
#include <limits>

#include "engine/base/Log.h"

namespace engine {

namespace {
// A JSON number that fits a float.
bool finiteFloat(const rapidjson::Value& v, float& out) {
    if (!v.IsNumber()) return false;
    double d = v.GetDouble();
    // The range test has to come before the cast, because converting a double outside the range of
    // float is undefined. So 1e39 is refused, while 0.1 passes and is rounded to the nearest
    // float.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

void BuilderProperty::reportInvalid(const char* expected) const {
    log("builder: %s: property '%s' expects %s; ignored", where_.c_str(), name_.c_str(), expected);
}

bool BuilderProperty::numbers(size_t count, float* out) const {
    // The count must match exactly: neither [1] nor [1, 2, 3] passes for two numbers. The output
    // needs room for count floats and may be partly filled when an element fails.
    if (!value_.IsArray() || value_.Size() != count) return false;
    for (rapidjson::SizeType i = 0; i < count; ++i)
        if (!finiteFloat(value_[i], out[i])) return false;
    return true;
}

bool BuilderProperty::getFloat(float& out) const {
    if (finiteFloat(value_, out)) return true;
    reportInvalid("a number");
    return false;
}

bool BuilderProperty::getInt(int& out) const {
    // RapidJSON keeps a number written as 3.0 as a double, so it is refused here although its
    // value is whole, as is 3000000000, which does not fit an int.
    if (value_.IsInt()) {
        out = value_.GetInt();
        return true;
    }
    reportInvalid("a whole number");
    return false;
}

bool BuilderProperty::getBool(bool& out) const {
    if (value_.IsBool()) {
        out = value_.GetBool();
        return true;
    }
    reportInvalid("true or false");
    return false;
}

bool BuilderProperty::getString(std::string& out) const {
    if (value_.IsString()) {
        // The length is passed so that a text with an embedded zero character is not cut short.
        out.assign(value_.GetString(), value_.GetStringLength());
        return true;
    }
    reportInvalid("a text");
    return false;
}

bool BuilderProperty::getByte(uint8_t& out) const {
    // The range is tested on the int, before narrowing; 256 cast straight to a byte would wrap to
    // 0. IsInt comes first because GetInt may only be called on an int.
    if (value_.IsInt() && value_.GetInt() >= 0 && value_.GetInt() <= 255) {
        out = static_cast<uint8_t>(value_.GetInt());
        return true;
    }
    reportInvalid("a whole number from 0 to 255");
    return false;
}

bool BuilderProperty::getVec2(Vec2& out) const {
    float v[2];
    if (numbers(2, v)) {
        out = Vec2(v[0], v[1]);
        return true;
    }
    reportInvalid("[x, y]");
    return false;
}

bool BuilderProperty::getSize(Size& out) const {
    float v[2];
    // The numbers are looked at only after the list was read in full. Zero is allowed, so [0, 0]
    // is a valid size.
    if (numbers(2, v) && v[0] >= 0.f && v[1] >= 0.f) {
        out = Size(v[0], v[1]);
        return true;
    }
    reportInvalid("[width, height] without negative values");
    return false;
}

bool BuilderProperty::getScale(float& sx, float& sy) const {
    float v[2];
    // The single number is tried first and fails without a log line, which lets the list form
    // follow. 2 gives 2 on both axes; [1, 0.5] sets them apart.
    if (finiteFloat(value_, v[0])) {
        sx = sy = v[0];
        return true;
    }
    if (numbers(2, v)) {
        sx = v[0];
        sy = v[1];
        return true;
    }
    reportInvalid("a number or [x, y]");
    return false;
}

namespace {
bool byteList(const rapidjson::Value& v, size_t count, uint8_t* out) {
    if (!v.IsArray() || v.Size() != count) return false;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255) return false;
        out[i] = static_cast<uint8_t>(v[i].GetInt());
    }
    return true;
}
}  // namespace

bool BuilderProperty::getColor3(Color3B& out) const {
    uint8_t c[3];
    if (byteList(value_, 3, c)) {
        out = Color3B(c[0], c[1], c[2]);
        return true;
    }
    reportInvalid("[r, g, b] with values from 0 to 255");
    return false;
}

bool BuilderProperty::getColor4(Color4B& out) const {
    uint8_t c[4];
    if (byteList(value_, 4, c)) {
        out = Color4B(c[0], c[1], c[2], c[3]);
        return true;
    }
    reportInvalid("[r, g, b, a] with values from 0 to 255");
    return false;
}

bool BuilderProperty::getRect(Rect& out) const {
    float v[4];
    // Only the width and height must not be negative; x and y may be, as in [-10, -10, 20, 20].
    if (numbers(4, v) && v[2] >= 0.f && v[3] >= 0.f) {
        out = Rect(v[0], v[1], v[2], v[3]);
        return true;
    }
    reportInvalid("[x, y, width, height] without negative sizes");
    return false;
}

bool BuilderProperty::getStringList(std::vector<std::string>& out) const {
    // Collected in a local list, so a bad item in the middle leaves the caller's list as it was.
    // An empty list is valid and gives an empty result.
    std::vector<std::string> list;
    if (value_.IsString()) {
        list.emplace_back(value_.GetString(), value_.GetStringLength());
    } else if (value_.IsArray()) {
        for (const auto& item : value_.GetArray()) {
            if (!item.IsString()) {
                reportInvalid("a text or a list of texts");
                return false;
            }
            list.emplace_back(item.GetString(), item.GetStringLength());
        }
    } else {
        reportInvalid("a text or a list of texts");
        return false;
    }
    out = std::move(list);
    return true;
}

bool BuilderProperty::getBlendFunc(BlendFunc& out) const {
    // Only the shape is checked, two unsigned whole numbers; the factors themselves are passed on
    // unchanged.
    if (value_.IsArray() && value_.Size() == 2 && value_[0].IsUint() && value_[1].IsUint()) {
        out = BlendFunc{value_[0].GetUint(), value_[1].GetUint()};
        return true;
    }
    reportInvalid("[source factor, destination factor]");
    return false;
}

void BuilderProperty::reportChoices(const std::vector<const char*>& names) const {
    std::string expected;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last separator is "or" and the earlier ones are commas: three names read "left",
        // "center" or "right", two are joined by "or" alone and a single one gets no separator.
        if (i > 0) expected += i + 1 == names.size() ? " or " : ", ";
        expected += std::string("\"") + names[i] + "\"";
    }
    reportInvalid(expected.c_str());
}

}  // namespace engine
