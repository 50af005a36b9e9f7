#include "data/TableLoader.h"

#include <tinyxml2.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/Numbers.h"
#include "engine/engine.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"

namespace tables {

namespace {
// The language of the file being loaded: asked once per file, not per row.
const std::string* g_loadLanguage = nullptr;

bool onlySpaceFrom(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return *p == 0;
}
}  // namespace

std::string currentLanguage() { return CLanguage::Self()->getData("cLang"); }

bool forEachRow(const std::string& fileName, const std::function<void(const Element&)>& row) {
    auto* files = engine::FileUtils::getInstance();
    bool ok = false;
    std::vector<uint8_t> data = files->getFileData(files->fullPathForFilename(fileName), &ok);
    if (!ok || data.empty()) {
        logBadData(fileName.c_str(), "missing or empty; the table stays empty");
        return false;
    }
    tinyxml2::XMLDocument doc;  // resolves character entities
    if (doc.Parse(reinterpret_cast<const char*>(data.data()), data.size()) != tinyxml2::XML_SUCCESS) {
        logBadData(fileName.c_str(), std::string("does not parse (") + doc.ErrorName() + "); the table stays empty");
        return false;
    }
    data.clear();
    data.shrink_to_fit();
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        logBadData(fileName.c_str(), "has no root element; the table stays empty");
        return false;
    }
    const std::string language = currentLanguage();
    const std::string* outer = g_loadLanguage;
    g_loadLanguage = &language;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) row(*e);
    g_loadLanguage = outer;
    return true;
}

bool parseInt(const std::string& text, int& out) { return hollin::wholeInteger(text, out); }

bool parseDouble(const std::string& text, double& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin || !onlySpaceFrom(end) || v != v) return false;
    out = v;
    return true;
}

int readInt(const Element& e, const char* name, int fallback) {
    const char* value = e.Attribute(name);
    int out = fallback;
    if (value && !parseInt(value, out)) out = fallback;
    return out;
}

double readDouble(const Element& e, const char* name, double fallback) {
    const char* value = e.Attribute(name);
    double out = fallback;
    if (value && !parseDouble(value, out)) out = fallback;
    return out;
}

bool readBool(const Element& e, const char* name, bool fallback) {
    const char* value = e.Attribute(name);
    if (!value) return fallback;
    if (std::strcmp(value, "true") == 0) return true;
    if (std::strcmp(value, "false") == 0) return false;
    int number = 0;
    return parseInt(value, number) ? number != 0 : fallback;
}

std::string readText(const Element& e, const char* name) {
    const char* value = e.Attribute(name);
    return value ? value : "";
}

std::string readLocalised(const Element& e, const char* name) {
    const std::string language = g_loadLanguage ? *g_loadLanguage : currentLanguage();
    if (!language.empty()) {
        std::string localised = std::string(name) + "_" + language;
        if (const char* value = e.Attribute(localised.c_str())) return value;
    }
    return readText(e, name);
}

std::vector<std::string> splitNonEmpty(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    for (auto& piece : split(text, separator))
        if (!piece.empty()) out.push_back(std::move(piece));
    return out;
}

std::vector<int> intsOfNonEmpty(const std::string& text, const std::string& separator) {
    std::vector<int> out;
    for (const auto& piece : splitNonEmpty(text, separator)) {
        int value = 0;
        if (parseInt(piece, value)) out.push_back(value);
    }
    return out;
}

std::vector<_CReward> parseRewardList(const std::string& text, bool unsignedCounts) {
    std::vector<_CReward> out;
    if (text.empty() || text == "0") return out;
    for (const auto& entry : split(text, "#")) {
        std::vector<std::string> numbers = split(entry, ",");
        if (numbers.size() < 2 || numbers[0].empty() || numbers[1].empty()) {
            engine::log("@@ DATAD: Reward entry \"%s\" of \"%s\" skipped", entry.c_str(), text.c_str());
            continue;
        }
        _CReward reward;
        if (unsignedCounts) {
            reward.itemId = static_cast<int>(StringToUInt(numbers[0]));
            reward.count = static_cast<int>(StringToUInt(numbers[1]));
        } else {
            std::vector<int> values = split_int(entry, ",");
            reward.itemId = values[0];
            reward.count = values[1];
        }
        out.push_back(reward);
    }
    return out;
}

void logBadData(const char* file, const std::string& what) {
    engine::log("@@ DATAD: %s - %s", file, what.c_str());
}

}  // namespace tables
