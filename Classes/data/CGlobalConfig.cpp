#include "data/CGlobalConfig.h"

#include "base/Singleton.h"
#include "data/TableLoader.h"
#include "base/RxmlDoc.h"

namespace {
hollin::Singleton<CGlobalConfig> g_config{
    "CGlobalConfig", hollin::ResetOrder::CGlobalConfig, {[](CGlobalConfig& made) { made.readXmlData(); }}};
}

CGlobalConfig* CGlobalConfig::Self() { return g_config.get(); }

void CGlobalConfig::reset() { g_config.drop(); }

std::string CGlobalConfig::getData(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void CGlobalConfig::readXmlData() {
    RxmlDoc doc("globalConfig.xml");
    if (!RxmlDoc::isParseSuccess()) return;
    RxmlNode* root = doc.getRootNode();
    if (!root) return;
    const std::string language = tables::currentLanguage();
    const std::string localisedName = "value_" + language;
    for (RxmlNode* row = root->first_node(); row; row = row->next_sibling()) {
        RxmlAttr* key = RxmlDoc::findAttr(row, "key");
        RxmlAttr* value = language.empty() ? nullptr : RxmlDoc::findAttr(row, localisedName.c_str());
        if (!value) value = RxmlDoc::findAttr(row, "value");
        if (!key || !value) continue;
        values_[RxmlDoc::valueOf(key)] = RxmlDoc::valueOf(value);
    }
}
