// What every static table shares beyond reading its rows (base/TableRows.h:
// the walk, the attribute rules): the keyed row store, the pieces of a list
// and the reward list text.
//
// Table files may come from an update package, so everything read here is
// outside input: nothing in a file can crash a lookup.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Singleton.h"
#include "base/TableRows.h"
#include "data/RewardRecords.h"

namespace tables {

// The pieces between separators, empty pieces dropped (also at either end).
std::vector<std::string> splitNonEmpty(const std::string& text, const std::string& separator);

// Reward list text: "0" (or an absent, empty text) is no reward; otherwise '#'-separated entries of an
// item id and a count joined by ','. An entry that does not hold both numbers
// is logged and skipped. `unsignedCounts` reads the numbers as the stage
// rewards do (unsigned conversion); otherwise as the recipe and arena lists do.
std::vector<_CReward> parseRewardList(std::string_view text, bool unsignedCounts);

// An ordered map from an integer key to an owned row. A later row with the
// same key replaces (and frees) the earlier one while loading; afterwards rows
// are never changed, so pointers handed out live as long as the table.
template <class Entry>
class KeyedRows {
public:
    using Map = std::map<int, Entry*>;

    KeyedRows() = default;
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;
    virtual ~KeyedRows() {
        for (auto& entry : rows_) delete entry.second;
    }

    // The row with that key, or null; never inserts.
    Entry* getElementByID(const int& key) const {
        auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : it->second;
    }
    // Appends the row of every key the table holds, in the keys' order
    // (repeats appended again, absent keys skipped); returns out's new size.
    int getElementByIDList(const std::vector<int>& keys, std::vector<Entry*>& out) const {
        for (int key : keys)
            if (Entry* row = getElementByID(key)) out.push_back(row);
        return static_cast<int>(out.size());
    }
    // A copy of the key-to-row map; the rows are shared.
    Map getAllElement() const { return rows_; }
    size_t size() const { return rows_.size(); }

protected:
    void appendKeys(std::vector<int>& out) const {
        for (const auto& entry : rows_) out.push_back(entry.first);
    }
    void store(int key, Entry* row) {
        auto placed = rows_.emplace(key, row);
        if (!placed.second) {
            delete placed.first->second;
            placed.first->second = row;
        }
    }
    // Fills the table: one row per child element, keyed by `keyOf(row)`.
    template <class Make, class KeyOf>
    void load(const char* file, Make make, KeyOf keyOf) {
        forEachRow(file, [&](const Row& e) {
            Entry* row = make(e);
            if (row) store(keyOf(*row), row);
        });
    }

    Map rows_;
};

}  // namespace tables
