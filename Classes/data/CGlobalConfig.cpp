/*
 * Holds the constants in a single map that the singleton's set-up function fills through
 * readXmlData, so callers of Self need no separate loading step.
 */
#include "data/CGlobalConfig.h"

#include "base/Singleton.h"
#include "base/TableRows.h"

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
    tables::forEachRow(
        "globalConfig.xml",
        [this](const tables::Row& row) {
            const char* key = row.attribute("key");
            const char* value = row.localised("value");
            // Rows lacking either part are skipped; a later row with the same key replaces the
            // earlier value.
            if (key && value) values_[key] = value;
        },
        tables::Parser::Rxml);
}
