// The one way to read a table file: every child element of the file's root is
// a row, walked in document order, whatever its name; a row's attributes are
// read by the rules below (absent or malformed numbers keep their default,
// absent texts are "", localised texts prefer "<name>_<language>"). A file is
// parsed by tinyxml2 (the static tables) or by RxmlDoc (rapidxml: the texts,
// the layout values, the configuration, the server list and the battle's
// effect tables); a row reads the same from either.
//
// Table files may come from an update package, so everything read here is
// outside input: nothing in a file can crash a lookup.
//
//     tables::forEachRow("t_troops.xml", [&](const tables::Row& row) {
//         int id = tables::readInt(row, "troop_id");
//         std::string name = tables::readLocalised(row, "troop_Name");
//     });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/RxmlDoc.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}

namespace tables {

class RowWalk;

// One row: a child element of either document. A row handed out by
// forEachRow lives for the call it is handed to; one made from an element
// (a test's, a single row's) lives as long as the element.
class Row {
public:
    Row(const tinyxml2::XMLElement& element) : element_(&element) {}  // NOLINT: a view of the element
    Row(const RxmlNode& node) : node_(&node) {}                       // NOLINT: a view of the node

    // The attribute's value; null when the row does not carry it.
    const char* attribute(std::string_view name) const;
    bool has(std::string_view name) const { return attribute(name) != nullptr; }
    // The localised attribute: "<name>_<language>" when a language is chosen
    // and the row carries it (even empty), else <name>; null when neither. The
    // language is the current one (currentLanguage) unless one is given.
    const char* localised(std::string_view name) const;
    const char* localised(std::string_view name, std::string_view language) const;
    // True when the row carries no attribute at all.
    bool bare() const;

private:
    friend class RowWalk;
    Row(const tinyxml2::XMLElement& element, RowWalk& walk) : element_(&element), walk_(&walk) {}
    Row(const RxmlNode& node, RowWalk& walk) : node_(&node), walk_(&walk) {}

    const tinyxml2::XMLElement* element_ = nullptr;
    const RxmlNode* node_ = nullptr;
    // The walk that handed the row out: it knows the language of the file
    // and keeps the row's attributes at hand.
    RowWalk* walk_ = nullptr;
};

using RowFn = std::function<void(const Row&)>;

// The library a file is parsed with.
enum class Parser {
    Tinyxml2,  // resolves character entities; the static tables
    Rxml,      // RxmlDoc, parsed in place (entities resolved too)
};

// Reads the file through the search paths and calls `row` for every child
// element of the root, in document order, whatever its name. A missing file,
// a parse error or a document without a root calls nothing, is logged once
// and returns false.
bool forEachRow(const std::string& fileName, const RowFn& row, Parser parser = Parser::Tinyxml2);

// The tinyxml2 parse of a file that is read again and again (at every
// login), kept with the bytes it came from.
class ParsedFile {
public:
    ParsedFile();
    ~ParsedFile();
    ParsedFile(const ParsedFile&) = delete;
    ParsedFile& operator=(const ParsedFile&) = delete;

private:
    friend bool forEachRow(const std::string&, ParsedFile&, const RowFn&);
    std::string bytes_;
    std::unique_ptr<tinyxml2::XMLDocument> document_;
    bool walking_ = false;
};

// forEachRow, the file still read each time, but parsed again only when its
// bytes differ from the kept parse's; the same rows, calls and logs.
bool forEachRow(const std::string& fileName, ParsedFile& kept, const RowFn& row);

// Which file a table was last read from: the full path its name resolved to
// through the search paths and the file's kept bytes, which stay one object
// while the file is unchanged (engine::FileUtils::getKeptFileData). A table
// that is asked to read its file again (the texts once more after the
// language is chosen, the tips at every loading page) reads it only when the
// name now finds another file or the file has changed.
class FileVersion {
public:
    // True when `fileName` resolves to the file last noted, unchanged. A file
    // that could not be read is never current, so that it is tried (and its
    // absence logged by the reader) again.
    bool current(const std::string& fileName) const;
    // Notes the file `fileName` resolves to now, as it is now.
    void note(const std::string& fileName);

private:
    std::string path_;
    std::shared_ptr<const std::string> bytes_;
};

// The language code localised attributes are chosen by (the text table's
// "cLang" entry); "" while no language was chosen. A walk asks once per file.
std::string currentLanguage();

// Decimal integer (hollin::wholeInteger); an absent or malformed value (not a
// whole number, or out of the int range) gives `fallback`.
int readInt(const Row& row, const char* name, int fallback = 0);
// Decimal number (hollin::wholeDecimal); absent or malformed gives `fallback`.
double readDouble(const Row& row, const char* name, double fallback = 0.0);
// "true", "false" or a whole number (non-zero is true); anything else gives `fallback`.
bool readBool(const Row& row, const char* name, bool fallback = false);
// The attribute's text, "" when absent.
std::string readText(const Row& row, const char* name);
// The same as a view into the document, for a text that is read at once
// (cut into numbers, a reward list): valid while the row is.
std::string_view readView(const Row& row, const char* name);
// Row::localised as a text, "" when the row carries neither.
std::string readLocalised(const Row& row, const char* name);

// Logs one skipped piece of table data with the table's file name.
void logBadData(const char* file, const std::string& what);

}  // namespace tables
