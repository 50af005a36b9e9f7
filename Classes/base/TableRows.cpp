#include "base/TableRows.h"

#include <tinyxml2.h>

#include <cstring>
#include <utility>
#include <vector>

#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "engine/engine.h"

namespace tables {

namespace {

const char* findIn(const tinyxml2::XMLElement& element, std::string_view name) {
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next())
        if (name == a->Name()) return a->Value();
    return nullptr;
}

// The first attribute of that name, as RxmlDoc::findAttr finds it (rapidxml
// keeps a name that a row repeats).
const char* findIn(const RxmlNode& node, std::string_view name) {
    for (const RxmlAttr* a = node.first_attribute(); a; a = a->next_attribute())
        if (name == std::string_view(reinterpret_cast<const char*>(a->name()), a->name_size()))
            return reinterpret_cast<const char*>(a->value());
    return nullptr;
}

// The rows of either document: its child elements.
const tinyxml2::XMLElement* firstRow(const tinyxml2::XMLElement& root) { return root.FirstChildElement(); }
const tinyxml2::XMLElement* nextRow(const tinyxml2::XMLElement& row) { return row.NextSiblingElement(); }

const RxmlNode* elementFrom(const RxmlNode* node) {
    while (node && node->type() != rapidxml::node_element) node = node->next_sibling();
    return node;
}
const RxmlNode* firstRow(const RxmlNode& root) { return elementFrom(root.first_node()); }
const RxmlNode* nextRow(const RxmlNode& row) { return elementFrom(row.next_sibling()); }

// The attributes of the tinyxml2 row a loader reads, side by side with their
// names. Loaders read a row's attributes mostly in the order the file has
// them, so a search starts after the last one found and usually ends at once,
// where asking the element walks its list of attributes (rows carry dozens)
// for every read. Names are unique within such a row: tinyxml2 refuses a file
// that repeats one.
struct AttributeIndex {
    const tinyxml2::XMLElement* element = nullptr;
    std::vector<std::pair<std::string_view, const char*>> attributes;
    size_t next = 0;

    void build(const tinyxml2::XMLElement& e) {
        element = &e;
        attributes.clear();
        next = 0;
        for (const tinyxml2::XMLAttribute* a = e.FirstAttribute(); a; a = a->Next())
            attributes.emplace_back(a->Name(), a->Value());
    }
    const char* find(std::string_view name) {
        const size_t n = attributes.size();
        for (size_t k = 0; k < n; ++k) {
            size_t i = next + k < n ? next + k : next + k - n;
            if (attributes[i].first != name) continue;
            next = i + 1 < n ? i + 1 : 0;
            return attributes[i].second;
        }
        return nullptr;
    }
};

}  // namespace

// One walk over the rows of one file: what every row of it shares.
class RowWalk {
public:
    template <class Node>
    void rows(const Node& root, const RowFn& row) {
        for (const Node* e = firstRow(root); e; e = nextRow(*e)) row(Row(*e, *this));
    }

    const char* indexed(const tinyxml2::XMLElement& element, std::string_view name) {
        if (index_.element != &element) index_.build(element);
        return index_.find(name);
    }

    // The language, asked once per file and only when a row wants it.
    const std::string& language() {
        if (!languageKnown_) {
            language_ = currentLanguage();
            languageKnown_ = true;
        }
        return language_;
    }

private:
    AttributeIndex index_;
    std::string language_;
    bool languageKnown_ = false;
};

// ---------------------------------------------------------------- rows

const char* Row::attribute(std::string_view name) const {
    if (element_) return walk_ ? walk_->indexed(*element_, name) : findIn(*element_, name);
    return node_ ? findIn(*node_, name) : nullptr;
}

const char* Row::localised(std::string_view name) const {
    if (walk_) return localised(name, walk_->language());
    return localised(name, currentLanguage());
}

const char* Row::localised(std::string_view name, std::string_view language) const {
    if (!language.empty()) {
        // "<name>_<language>", built without an allocation for the usual short names.
        char shortName[96];
        std::string longName;
        std::string_view localisedName;
        const size_t length = name.size() + 1 + language.size();
        if (length <= sizeof shortName) {
            std::memcpy(shortName, name.data(), name.size());
            shortName[name.size()] = '_';
            std::memcpy(shortName + name.size() + 1, language.data(), language.size());
            localisedName = std::string_view(shortName, length);
        } else {
            longName.append(name).append(1, '_').append(language);
            localisedName = longName;
        }
        if (const char* value = attribute(localisedName)) return value;
    }
    return attribute(name);
}

bool Row::bare() const {
    if (element_) return element_->FirstAttribute() == nullptr;
    return !node_ || node_->first_attribute() == nullptr;
}

// ---------------------------------------------------------------- walks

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

// Calls `row` for every child element of the root.
template <class Node>
bool walkRoot(const std::string& fileName, const Node* root, const RowFn& row) {
    if (!root) {
        logBadData(fileName.c_str(), "has no root element; the table stays empty");
        return false;
    }
    RowWalk walk;  // a loader may load another table while it reads a row: that walk is its own
    walk.rows(*root, row);
    return true;
}
}  // namespace

bool forEachRow(const std::string& fileName, const RowFn& row, Parser parser) {
    if (parser == Parser::Rxml) {
        RxmlDoc doc(fileName);
        if (!RxmlDoc::isParseSuccess()) {
            logBadData(fileName.c_str(), "missing or does not parse; the table stays empty");
            return false;
        }
        return walkRoot(fileName, doc.getRootNode(), row);
    }
    std::string data = readRows(fileName);
    if (data.empty()) return false;
    tinyxml2::XMLDocument doc;  // resolves character entities
    if (!parseRows(fileName, data, doc)) return false;
    data.clear();
    data.shrink_to_fit();
    return walkRoot(fileName, doc.RootElement(), row);
}

ParsedFile::ParsedFile() = default;
ParsedFile::~ParsedFile() = default;

bool forEachRow(const std::string& fileName, ParsedFile& kept, const RowFn& row) {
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
    const bool walked = walkRoot(fileName, kept.document_->RootElement(), row);
    kept.walking_ = false;
    return walked;
}

// ---------------------------------------------------------------- file versions

bool FileVersion::current(const std::string& fileName) const {
    if (!bytes_) return false;
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    return path == path_ && files->getKeptFileData(path) == bytes_;
}

void FileVersion::note(const std::string& fileName) {
    auto* files = engine::FileUtils::getInstance();
    path_ = files->fullPathForFilename(fileName);
    bytes_ = files->getKeptFileData(path_);
}

// ---------------------------------------------------------------- values

int readInt(const Row& row, const char* name, int fallback) {
    int out = fallback;
    if (const char* value = row.attribute(name)) hollin::wholeInteger(value, out);
    return out;
}

double readDouble(const Row& row, const char* name, double fallback) {
    double out = fallback;
    if (const char* value = row.attribute(name)) hollin::wholeDecimal(value, out);
    return out;
}

bool readBool(const Row& row, const char* name, bool fallback) {
    const char* value = row.attribute(name);
    if (!value) return fallback;
    if (std::strcmp(value, "true") == 0) return true;
    if (std::strcmp(value, "false") == 0) return false;
    int number = 0;
    return hollin::wholeInteger(value, number) ? number != 0 : fallback;
}

std::string readText(const Row& row, const char* name) { return std::string(readView(row, name)); }

std::string_view readView(const Row& row, const char* name) {
    const char* value = row.attribute(name);
    return value ? std::string_view(value) : std::string_view();
}

std::string readLocalised(const Row& row, const char* name) {
    const char* value = row.localised(name);
    return value ? value : std::string();
}

void logBadData(const char* file, const std::string& what) { engine::log("@@ DATAD: %s - %s", file, what.c_str()); }

}  // namespace tables
