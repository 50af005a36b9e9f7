// One property of a node in a builder file, as handed to a node loader: its
// name, its JSON value, and typed readers that check the value's shape and
// range. A reader that finds a value of the wrong shape logs it (file, node,
// property, what was expected) and returns false; the caller then leaves the
// node as it is.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class BuilderProperty {
public:
    // `where` names the file and the node for log lines; `parentSize` is the
    // content size of the node's parent (the reader's parent size for the root).
    BuilderProperty(const std::string& name, const rapidjson::Value& value, const std::string& where,
                    const Size& parentSize)
        : name_(name), value_(value), where_(where), parentSize_(parentSize) {}

    const std::string& name() const { return name_; }
    const rapidjson::Value& value() const { return value_; }
    const std::string& where() const { return where_; }
    const Size& parentSize() const { return parentSize_; }

    bool getFloat(float& out) const;
    bool getInt(int& out) const;
    bool getBool(bool& out) const;
    bool getString(std::string& out) const;
    // 0..255.
    bool getByte(uint8_t& out) const;
    // [x, y].
    bool getVec2(Vec2& out) const;
    // [width, height], neither negative.
    bool getSize(Size& out) const;
    // A number (both axes) or [x, y].
    bool getScale(float& sx, float& sy) const;
    // [r, g, b], each 0..255.
    bool getColor3(Color3B& out) const;
    // [r, g, b, a], each 0..255.
    bool getColor4(Color4B& out) const;
    // [x, y, width, height], sizes not negative.
    bool getRect(Rect& out) const;
    // A text or a list of texts.
    bool getStringList(std::vector<std::string>& out) const;
    // [source factor, destination factor], e.g. [770, 771].
    bool getBlendFunc(BlendFunc& out) const;
    // One of the named choices, e.g. "left" for TextAlignment::Left.
    template <class E>
    bool getChoice(std::initializer_list<std::pair<const char*, E>> choices, E& out) const;

    // Logs that the value is not of the expected shape.
    void reportInvalid(const char* expected) const;

private:
    // Logs that the value is none of the choices' names.
    void reportChoices(const std::vector<const char*>& names) const;
    bool numbers(size_t count, float* out) const;

    std::string name_;
    const rapidjson::Value& value_;
    std::string where_;
    Size parentSize_;
};

template <class E>
bool BuilderProperty::getChoice(std::initializer_list<std::pair<const char*, E>> choices, E& out) const {
    std::vector<const char*> names;
    for (const auto& [name, value] : choices) {
        if (value_.IsString() && value_.GetString() == std::string(name)) {
            out = value;
            return true;
        }
        names.push_back(name);
    }
    reportChoices(names);
    return false;
}

}  // namespace engine
