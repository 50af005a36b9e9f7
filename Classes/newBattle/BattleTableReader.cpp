/*
 * Opens a table file, passes each element row to a callback, and gives typed reads of a row's
 * attributes. The readers go through has() and text(), so an absent attribute ends in the caller's
 * fallback. The document is local to forEachRow, so a callback copies out what it needs.
 */
#include "newBattle/BattleTableReader.h"

#include "data/TableLoader.h"
#include "engine/base/Log.h"

namespace battletables {

bool forEachRow(const char* file, const std::function<void(RxmlNode*)>& row) {
    RxmlDoc doc(file);
    // isParseSuccess is static and not tied to doc, so it is asked straight after the load.
    RxmlNode* root = RxmlDoc::isParseSuccess() ? doc.getRootNode() : nullptr;
    if (!root) {
        engine::log("@@ ATKEF: %s is missing or does not parse; the table stays empty", file);
        return false;
    }
    for (RxmlNode* e = root->first_node(); e; e = e->next_sibling())
        if (e->type() == rapidxml::node_element) row(e);
    return true;
}

bool has(RxmlNode* row, const char* name) { return RxmlDoc::findAttr(row, name) != nullptr; }

std::string text(RxmlNode* row, const char* name) { return RxmlDoc::valueOf(RxmlDoc::findAttr(row, name)); }

int integer(RxmlNode* row, const char* name, int fallback) {
    int out = fallback;
    // The fallback is put back so that the result does not depend on what a failed parse leaves in
    // out.
    if (has(row, name) && !tables::parseInt(text(row, name), out)) out = fallback;
    return out;
}

float number(RxmlNode* row, const char* name, float fallback) {
    double out = fallback;
    if (has(row, name) && !tables::parseDouble(text(row, name), out)) out = fallback;
    return static_cast<float>(out);
}

std::string localised(RxmlNode* row, const char* name) {
    const std::string language = tables::currentLanguage();
    if (!language.empty()) {
        const std::string own = std::string(name) + "_" + language;
        if (has(row, own.c_str())) return text(row, own.c_str());
    }
    return text(row, name);
}

std::vector<std::string> pieces(const std::string& list, const char* separator) {
    return tables::splitNonEmpty(list, separator);
}

bool integers(const std::string& list, const char* separator, std::vector<int>& out) {
    out.clear();
    // Stops at the first bad piece and keeps the earlier ones: "1,2,x" split at "," gives false
    // with out holding 1 and 2.
    for (const std::string& piece : pieces(list, separator)) {
        int value = 0;
        if (!tables::parseInt(piece, value)) return false;
        out.push_back(value);
    }
    return true;
}

}  // namespace battletables
