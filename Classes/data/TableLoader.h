// What every static table shares: finding and parsing its XML file, reading
// attributes (absent or malformed numbers keep their default, absent texts are
// "", localised texts prefer "<name>_<language>"), the keyed row store, and
// the reward list text.
//
// Table files may come from an update package, so everything read here is
// outside input: nothing in a file can crash a lookup.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Singleton.h"
#include "data/RewardRecords.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}

namespace tables {

using Element = tinyxml2::XMLElement;

// The language code localised attributes are chosen by (the text table's
// "cLang" entry); "" while no language was chosen.
std::string currentLanguage();

// Reads the file through the search paths and calls `row` for every child
// element of the root, in document order, whatever its name. A missing file or
// a parse error calls nothing, is logged once and returns false.
bool forEachRow(const std::string& fileName, const std::function<void(const Element&)>& row);

// The parse of a file that is read again and again (at every login), kept
// with the bytes it came from.
class ParsedFile {
public:
    ParsedFile();
    ~ParsedFile();
    ParsedFile(const ParsedFile&) = delete;
    ParsedFile& operator=(const ParsedFile&) = delete;

private:
    friend bool forEachRow(const std::string&, ParsedFile&, const std::function<void(const Element&)>&);
    std::string bytes_;
    std::unique_ptr<tinyxml2::XMLDocument> document_;
    bool walking_ = false;
};

// forEachRow, the file still read each time, but parsed again only when its
// bytes differ from the kept parse's; the same rows, calls and logs.
bool forEachRow(const std::string& fileName, ParsedFile& kept, const std::function<void(const Element&)>& row);

// Decimal integer; an absent or malformed value (not a whole number, or out of
// the int range) gives `fallback`.
int readInt(const Element& e, const char* name, int fallback = 0);
// Decimal number; absent or malformed gives `fallback`.
double readDouble(const Element& e, const char* name, double fallback = 0.0);
// "true", "false" or a number (non-zero is true); anything else gives `fallback`.
bool readBool(const Element& e, const char* name, bool fallback = false);
// The attribute's text, "" when absent.
std::string readText(const Element& e, const char* name);
// The same as a view into the document, for a text that is read at once
// (cut into numbers, a reward list): valid while the row is being read.
std::string_view readView(const Element& e, const char* name);
// "<name>_<language>" when the element carries it (even empty), else <name>.
std::string readLocalised(const Element& e, const char* name);

// The same rules on a bare value text, for lists inside attributes.
bool parseInt(const std::string& text, int& out);
bool parseDouble(const std::string& text, double& out);

// The pieces between separators, empty pieces dropped.
std::vector<std::string> splitNonEmpty(const std::string& text, const std::string& separator);
// splitNonEmpty, each piece as an integer; pieces that are not numbers are dropped.
std::vector<int> intsOfNonEmpty(const std::string& text, const std::string& separator);

// Reward list text: "0" (or an absent, empty text) is no reward; otherwise '#'-separated entries of an
// item id and a count joined by ','. An entry that does not hold both numbers
// is logged and skipped. `unsignedCounts` reads the numbers as the stage
// rewards do (unsigned conversion); otherwise as the recipe and arena lists do.
std::vector<_CReward> parseRewardList(std::string_view text, bool unsignedCounts);

// Logs one skipped piece of table data with the table's file name.
void logBadData(const char* file, const std::string& what);

// An ordered map from an integer key to an owned row. A later row with the
// same key replaces (and frees) the earlier one while loading; afterwards rows
// are never changed, so pointers handed out live as long as the table.
template <class Row>
class KeyedRows {
public:
    using Map = std::map<int, Row*>;

    KeyedRows() = default;
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;
    virtual ~KeyedRows() {
        for (auto& entry : rows_) delete entry.second;
    }

    // The row with that key, or null; never inserts.
    Row* getElementByID(const int& key) const {
        auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : it->second;
    }
    // Appends the row of every key the table holds, in the keys' order
    // (repeats appended again, absent keys skipped); returns out's new size.
    int getElementByIDList(const std::vector<int>& keys, std::vector<Row*>& out) const {
        for (int key : keys)
            if (Row* row = getElementByID(key)) out.push_back(row);
        return static_cast<int>(out.size());
    }
    // A copy of the key-to-row map; the rows are shared.
    Map getAllElement() const { return rows_; }
    size_t size() const { return rows_.size(); }

protected:
    void appendKeys(std::vector<int>& out) const {
        for (const auto& entry : rows_) out.push_back(entry.first);
    }
    void store(int key, Row* row) {
        auto placed = rows_.emplace(key, row);
        if (!placed.second) {
            delete placed.first->second;
            placed.first->second = row;
        }
    }
    // Fills the table: one row per child element, keyed by `keyOf(row)`.
    template <class Make, class KeyOf>
    void load(const char* file, Make make, KeyOf keyOf) {
        forEachRow(file, [&](const Element& e) {
            Row* row = make(e);
            if (row) store(keyOf(*row), row);
        });
    }

    Map rows_;
};

}  // namespace tables
