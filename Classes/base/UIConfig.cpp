/*
 * Loads one layout file, chosen by language, into a map and hands out copies of its records. The
 * singleton runs readXmlData on the object it has just made, so callers of Self need no load step
 * of their own. The language is looked at only during that read; a later switch leaves the loaded
 * records as they are.
 */
#include "base/UIConfig.h"

#include <string_view>

#include "base/Numbers.h"
#include "base/Singleton.h"
#include "base/CLanguage.h"
#include "base/TableRows.h"

namespace {

hollin::Singleton<UIConfig> g_uiConfig{
    "UIConfig", hollin::ResetOrder::UIConfig, {[](UIConfig& made) { made.readXmlData(); }}};

// Two numbers in braces separated by a comma ("{12.5,40}"); (0, 0) for
// anything else.
bool readPair(std::string_view text, float& a, float& b) {
    // Zeroed first and set only once the closing brace is found, so "{12.5,40" gives (0, 0) and
    // not half a pair.
    a = b = 0.f;
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && text[at] == ' ') ++at;
    };
    auto expect = [&](char c) {
        skipBlanks();
        return at < text.size() && text[at++] == c;
    };
    auto number = [&](double& out) {
        const hollin::LeadingDecimal<double> n = hollin::readLeadingDouble(text.substr(at));
        if (!n.digits) return false;
        out = n.value;
        // The end is relative to the substring, hence added: in "{12.5,40}" the first number
        // starts at 1, is 4 long, and leaves `at` on the comma at 5.
        at += n.end;
        return true;
    };
    double first = 0, second = 0;
    if (!expect('{') || !number(first) || !expect(',') || !number(second)) return false;
    skipBlanks();
    if (at >= text.size() || text[at] != '}') return false;
    a = static_cast<float>(first);
    b = static_cast<float>(second);
    return true;
}

}  // namespace

UIConfig* UIConfig::Self() { return g_uiConfig.get(); }

void UIConfig::reset() { g_uiConfig.drop(); }

UIConfigItem UIConfig::getData(const std::string& key) const {
    auto it = items_.find(key);
    return it != items_.end() ? it->second : UIConfigItem{};
}

void UIConfig::readXmlData() {
    std::string file = CLanguage::Self()->getCurrentLanguage() == "en" ? "UIConfig_en.xml" : "UIConfig_zh.xml";
    tables::forEachRow(
        file,
        [this](const tables::Row& row) {
            const char* key = row.attribute("key");
            if (!key) return;
            UIConfigItem item;
            if (const char* a = row.attribute("position")) readPair(a, item.position.x, item.position.y);
            if (const char* a = row.attribute("font")) item.font = a;
            if (const char* a = row.attribute("fontSize")) item.fontSize = hollin::toInteger<int>(a);
            if (const char* a = row.attribute("scale"))
                item.scale = static_cast<float>(hollin::readLeadingDouble(a).value);
            if (const char* a = row.attribute("sizeMake")) readPair(a, item.sizeMake.width, item.sizeMake.height);
            // A repeated key replaces the whole earlier record; attributes missing from the later
            // row fall back to defaults.
            items_[key] = item;
        },
        tables::Parser::Rxml);
}
