// Small helpers shared by the player models: reading the flat record texts of
// the login record and the replies, logging what is skipped, and toasts.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "base/Seam.h"

namespace modeltext {

// The values of one record: a view into the Records (or the vector) that
// holds them, valid while that lives.
class Record {
public:
    Record() = default;
    Record(const int* values, size_t size) : values_(values), size_(size) {}
    Record(const std::vector<int>& values) : values_(values.data()), size_(values.size()) {}  // NOLINT: a view of it

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int operator[](size_t i) const { return values_[i]; }
    const int* begin() const { return values_; }
    const int* end() const { return values_ + size_; }

private:
    const int* values_ = nullptr;
    size_t size_ = 0;
};

// Records read from one text, their values kept in one array.
class Records {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Record;

        const_iterator(const Records* records, size_t index) : records_(records), index_(index) {}
        Record operator*() const { return (*records_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

    private:
        const Records* records_;
        size_t index_;
    };

    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    Record operator[](size_t i) const {
        const size_t begin = i ? ends_[i - 1] : 0;
        return Record(values_.data() + begin, ends_[i] - begin);
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, ends_.size()); }

private:
    friend Records records(const std::string& text, const char* recordSep, const char* valueSep);
    std::vector<int> values_;
    std::vector<size_t> ends_;  // where the values of each record end
};

// The records of a text cut at `recordSep`, each cut at `valueSep` into
// integers. An empty text has no records; empty records are dropped. A text
// several models read (the login record's inventory and generals) is cut
// once and the records handed to each.
Records records(const std::string& text, const char* recordSep, const char* valueSep);

// Value i of a record, 0 when the record is shorter.
inline int at(Record values, size_t i) { return i < values.size() ? values[i] : 0; }

// Writes "@@ MODEL - <what>" to the engine's log.
void logSkipped(const std::string& what);

// Shows the localised text of a Chinese source text as a toast.
void toast(const std::string& sourceText);
// Shows a text as a toast. The toast belongs to the window manager above the
// models; the app installs WindowManager::alert here at start-up.
hollin::Seam<void(const std::string& text)>& showToast();

}  // namespace modeltext
