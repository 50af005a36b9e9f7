#include "base/UIConfig.h"

#include <cstdlib>

#include "base/Numbers.h"
#include "base/Singleton.h"
#include "base/CLanguage.h"
#include "base/RxmlDoc.h"

namespace {

hollin::Singleton<UIConfig> g_uiConfig{
    "UIConfig", hollin::ResetOrder::UIConfig, {[](UIConfig& made) { made.readXmlData(); }}};

// Two numbers in braces separated by a comma ("{12.5,40}"); (0, 0) for
// anything else.
bool readPair(const char* text, float& a, float& b) {
    a = b = 0.f;
    const char* p = text;
    while (*p == ' ') ++p;
    if (*p++ != '{') return false;
    char* end = nullptr;
    double first = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    while (*p == ' ') ++p;
    if (*p++ != ',') return false;
    double second = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    while (*p == ' ') ++p;
    if (*p != '}') return false;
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
    RxmlDoc doc(file);
    if (!RxmlDoc::isParseSuccess()) return;
    RxmlNode* root = doc.getRootNode();
    if (!root) return;
    for (RxmlNode* row = root->first_node(); row; row = row->next_sibling()) {
        RxmlAttr* key = RxmlDoc::findAttr(row, "key");
        if (!key) continue;
        UIConfigItem item;
        if (RxmlAttr* a = RxmlDoc::findAttr(row, "position"))
            readPair(RxmlDoc::valueOf(a), item.position.x, item.position.y);
        if (RxmlAttr* a = RxmlDoc::findAttr(row, "font")) item.font = RxmlDoc::valueOf(a);
        if (RxmlAttr* a = RxmlDoc::findAttr(row, "fontSize"))
            item.fontSize = hollin::toInteger<int>(RxmlDoc::valueOf(a));
        if (RxmlAttr* a = RxmlDoc::findAttr(row, "scale"))
            item.scale = static_cast<float>(std::strtod(RxmlDoc::valueOf(a), nullptr));
        if (RxmlAttr* a = RxmlDoc::findAttr(row, "sizeMake"))
            readPair(RxmlDoc::valueOf(a), item.sizeMake.width, item.sizeMake.height);
        items_[RxmlDoc::valueOf(key)] = item;
    }
}
