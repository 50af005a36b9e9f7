// The banned-word list from "t_filter.txt": masks banned words in chat texts
// and tells whether a name contains one.
#pragma once

#include <string>
#include <vector>

#include "base/Singleton.h"

class FilterManager {
public:
    // Created and loaded on first use; lives for the process.
    static FilterManager* Self();
    // Drops the list so that the next Self reads the file again (process
    // reset in tests; the game keeps it).
    static void destroyInstance();

    // Empties the list and reads "t_filter.txt" again: words separated by '|',
    // kept exactly as they stand (no trimming, line breaks belong to the word),
    // empty fields skipped.
    void init();

    // The text with every occurrence of every banned word replaced by one "*".
    // Words apply in file order, each to the text the previous ones left.
    std::string FilterText(const std::string& text) const;
    // True when the text contains any banned word.
    bool findText(const std::string& text) const;

    const std::vector<std::string>& words() const { return words_; }

private:
    friend class hollin::Singleton<FilterManager>;
    FilterManager() = default;
    std::vector<std::string> words_;
};
