/*
 * Loads a list of words separated by "|" and finds or masks them in texts. The list is read once,
 * on the first Self(), and both checks then compare bytes exactly, so letter case matters.
 */
#include "shell/FilterManager.h"

#include "engine/engine.h"

namespace {
// Splits on a separator and keeps empty fields ("" gives one empty field).
std::vector<std::string> split(const std::string& text, const std::string& sep) {
    // "a||b" split on "|" gives "a", "" and "b". The separator must not be empty, or the search
    // would never advance.
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
}
}  // namespace

FilterManager* FilterManager::Self() {
    static FilterManager* instance = nullptr;
    if (!instance) {
        instance = new FilterManager();
        instance->init();
    }
    return instance;
}

void FilterManager::init() {
    // Without the file the list stays empty, so FilterText returns texts unchanged and findText
    // returns false.
    words_.clear();
    bool ok = false;
    std::vector<uint8_t> data = engine::FileUtils::getInstance()->getFileData("t_filter.txt", &ok);
    if (!ok) {
        engine::log("@@ LANGD: word filter - t_filter.txt not found, no words");
        return;
    }
    // The bytes are taken by the size read, not up to a terminating zero.
    std::string text(data.begin(), data.end());
    // Empty fields are dropped because an empty word would be found in every text.
    for (auto& word : split(text, "|"))
        if (!word.empty()) words_.push_back(std::move(word));
}

std::string FilterManager::FilterText(const std::string& text) const {
    std::string out = text;
    for (const auto& word : words_) {
        size_t at = out.find(word);
        // Each match becomes one star whatever its length, and the search resumes after it: with
        // the word "bad", "a bad bad" becomes "a * *".
        while (at != std::string::npos) {
            out.replace(at, word.size(), "*");
            at = out.find(word, at + 1);
        }
    }
    return out;
}

bool FilterManager::findText(const std::string& text) const {
    for (const auto& word : words_)
        if (text.find(word) != std::string::npos) return true;
    return false;
}
