#include "data/TableLoader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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

// The attributes of the element a loader reads, side by side with their name
// lengths. Loaders read a row's attributes mostly in the order the file has
// them, so a search starts after the last one found and usually ends at once,
// where asking the element walks its list of attributes (rows carry dozens)
// for every read. Only while forEachRow walks its rows: the document, and so
// every indexed element, lives for that walk.
struct AttributeIndex {
    const Element* element = nullptr;
    std::vector<std::pair<std::string_view, const tinyxml2::XMLAttribute*>> attributes;
    size_t next = 0;

    void build(const Element& e) {
        element = &e;
        attributes.clear();
        next = 0;
        for (const tinyxml2::XMLAttribute* a = e.FirstAttribute(); a; a = a->Next())
            attributes.emplace_back(a->Name(), a);
    }
    const char* find(std::string_view name) {
        // Names are unique within an element: the parser refuses a file that
        // repeats one.
        const size_t n = attributes.size();
        for (size_t k = 0; k < n; ++k) {
            size_t i = next + k < n ? next + k : next + k - n;
            if (attributes[i].first != name) continue;
            next = i + 1 < n ? i + 1 : 0;
            return attributes[i].second->Value();
        }
        return nullptr;
    }
};
AttributeIndex* g_rowIndex = nullptr;

const char* attribute(const Element& e, const char* name) {
    AttributeIndex* index = g_rowIndex;
    if (!index) return e.Attribute(name);
    if (index->element != &e) index->build(e);
    return index->find(name);
}
}  // namespace

std::string currentLanguage() { return CLanguage::Self()->getData("cLang"); }

namespace {
// The file's bytes through the search paths, opened once and kept while the
// file stays the same; "" (logged) when missing or empty.
std::string readRows(const std::string& fileName) {
    auto* files = engine::FileUtils::getInstance();
    std::shared_ptr<const std::string> data = files->getKeptFileData(files->fullPathForFilename(fileName));
    if (!data || data->empty()) {
        logBadData(fileName.c_str(), "missing or empty; the table stays empty");
        return std::string();
    }
    return *data;
}

bool parseRows(const std::string& fileName, const std::string& data, tinyxml2::XMLDocument& doc) {
    if (doc.Parse(data.data(), data.size()) == tinyxml2::XML_SUCCESS) return true;
    logBadData(fileName.c_str(), std::string("does not parse (") + doc.ErrorName() + "); the table stays empty");
    return false;
}

// Calls `row` for every child element of the document's root.
bool walkRows(const std::string& fileName, const tinyxml2::XMLDocument& doc,
              const std::function<void(const Element&)>& row) {
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        logBadData(fileName.c_str(), "has no root element; the table stays empty");
        return false;
    }
    const std::string language = currentLanguage();
    const std::string* outer = g_loadLanguage;
    AttributeIndex* outerIndex = g_rowIndex;  // a loader may load another table while it reads a row
    AttributeIndex index;
    g_loadLanguage = &language;
    g_rowIndex = &index;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) row(*e);
    g_loadLanguage = outer;
    g_rowIndex = outerIndex;
    return true;
}
}  // namespace

bool forEachRow(const std::string& fileName, const std::function<void(const Element&)>& row) {
    std::string data = readRows(fileName);
    if (data.empty()) return false;
    tinyxml2::XMLDocument doc;  // resolves character entities
    if (!parseRows(fileName, data, doc)) return false;
    data.clear();
    data.shrink_to_fit();
    return walkRows(fileName, doc, row);
}

ParsedFile::ParsedFile() = default;
ParsedFile::~ParsedFile() = default;

bool forEachRow(const std::string& fileName, ParsedFile& kept, const std::function<void(const Element&)>& row) {
    // A row that reads the same file again meanwhile gets a parse of its own:
    // the kept one stays as it is while it is walked.
    if (kept.walking_) return forEachRow(fileName, row);
    std::string data = readRows(fileName);
    if (data.empty()) return false;
    if (!kept.document_ || data != kept.bytes_) {
        kept.document_.reset();
        kept.bytes_.clear();
        auto doc = std::make_unique<tinyxml2::XMLDocument>();  // resolves character entities
        if (!parseRows(fileName, data, *doc)) return false;
        kept.document_ = std::move(doc);
        kept.bytes_ = std::move(data);
    }
    kept.walking_ = true;
    const bool walked = walkRows(fileName, *kept.document_, row);
    kept.walking_ = false;
    return walked;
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
    const char* value = attribute(e, name);
    int out = fallback;
    if (value && !parseInt(value, out)) out = fallback;
    return out;
}

double readDouble(const Element& e, const char* name, double fallback) {
    const char* value = attribute(e, name);
    double out = fallback;
    if (value && !parseDouble(value, out)) out = fallback;
    return out;
}

bool readBool(const Element& e, const char* name, bool fallback) {
    const char* value = attribute(e, name);
    if (!value) return fallback;
    if (std::strcmp(value, "true") == 0) return true;
    if (std::strcmp(value, "false") == 0) return false;
    int number = 0;
    return parseInt(value, number) ? number != 0 : fallback;
}

std::string readText(const Element& e, const char* name) { return std::string(readView(e, name)); }

std::string_view readView(const Element& e, const char* name) {
    const char* value = attribute(e, name);
    return value ? std::string_view(value) : std::string_view();
}

std::string readLocalised(const Element& e, const char* name) {
    const std::string ownLanguage = g_loadLanguage ? std::string() : currentLanguage();
    const std::string& language = g_loadLanguage ? *g_loadLanguage : ownLanguage;
    if (!language.empty()) {
        // "<name>_<language>", built without an allocation for the usual short names.
        char shortName[96];
        const size_t length = std::strlen(name);
        std::string longName;
        const char* localised = shortName;
        if (length + 1 + language.size() < sizeof shortName) {
            std::memcpy(shortName, name, length);
            shortName[length] = '_';
            std::memcpy(shortName + length + 1, language.data(), language.size());
            shortName[length + 1 + language.size()] = '\0';
        } else {
            longName = std::string(name) + "_" + language;
            localised = longName.c_str();
        }
        if (const char* value = attribute(e, localised)) return value;
    }
    return readText(e, name);
}

std::vector<std::string> splitNonEmpty(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    forEachField(text, separator, [&out](std::string_view piece) {
        if (!piece.empty()) out.emplace_back(piece);
    });
    return out;
}

std::vector<int> intsOfNonEmpty(const std::string& text, const std::string& separator) {
    std::vector<int> out;
    forEachField(text, separator, [&out](std::string_view piece) {
        int value = 0;
        if (!piece.empty() && hollin::wholeInteger(piece, value)) out.push_back(value);
    });
    return out;
}

std::vector<_CReward> parseRewardList(std::string_view text, bool unsignedCounts) {
    std::vector<_CReward> out;
    if (text.empty() || text == "0") return out;
    forEachField(text, "#", [&](std::string_view entry) {
        // The item id and the count: the first two fields between ','.
        std::string_view fields[2];
        size_t count = 0;
        forEachField(entry, ",", [&](std::string_view field) {
            if (count < 2) fields[count] = field;
            ++count;
        });
        if (count < 2 || fields[0].empty() || fields[1].empty()) {
            engine::log("@@ DATAD: Reward entry \"%s\" of \"%s\" skipped", std::string(entry).c_str(),
                        std::string(text).c_str());
            return;
        }
        _CReward reward;
        if (unsignedCounts) {
            reward.itemId = static_cast<int>(hollin::toInteger<unsigned int>(fields[0]));
            reward.count = static_cast<int>(hollin::toInteger<unsigned int>(fields[1]));
        } else {
            // As split_int reads them.
            reward.itemId = static_cast<int>(static_cast<uint32_t>(hollin::toInteger<uint64_t>(fields[0])));
            reward.count = static_cast<int>(static_cast<uint32_t>(hollin::toInteger<uint64_t>(fields[1])));
        }
        out.push_back(reward);
    });
    return out;
}

void logBadData(const char* file, const std::string& what) { engine::log("@@ DATAD: %s - %s", file, what.c_str()); }

}  // namespace tables
