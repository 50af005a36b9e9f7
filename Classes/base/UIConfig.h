// Per-language layout values of named screen elements, read from
// "UIConfig_en.xml" when the language is "en" and "UIConfig_zh.xml" otherwise.
// Keys are the class name, an underscore and the element name, for example
// "NewGameGuideLayerText_textLabel".
#pragma once

#include <map>
#include <string>

#include "base/Singleton.h"
#include "engine/base/Types.h"

struct UIConfigItem {
    engine::Point position;  // "position", "{x,y}"
    std::string font;        // "font"
    int fontSize = 0;        // "fontSize"
    float scale = 0.f;       // "scale"
    engine::Size sizeMake;   // "sizeMake", "{w,h}"
};

class UIConfig {
public:
    // Created on first call; reads the file of the current language. The text
    // table must have chosen the language before the first call.
    static UIConfig* Self();
    static void reset();

    // A copy of the record of the key; the all-default record when unknown.
    UIConfigItem getData(const std::string& key) const;
    void readXmlData();

private:
    friend class hollin::Singleton<UIConfig>;
    UIConfig() = default;
    std::map<std::string, UIConfigItem> items_;
};
