/*
 * Loads a list of words from a file and checks texts against it by plain, case-sensitive substring
 * search. init fills words_, which FilterText and findText then read; without the file the list is
 * empty and texts pass unchanged.
 */
#include "base/FilterManager.h"

#include "base/Singleton.h"
#include "engine/engine.h"
#include "base/StringHelpers.h"

namespace {
hollin::Singleton<FilterManager> g_filter{
    "FilterManager", hollin::ResetOrder::FilterManager, {[](FilterManager& made) { made.init(); }}};
}  // namespace

FilterManager* FilterManager::Self() { return g_filter.get(); }

void FilterManager::destroyInstance() { g_filter.drop(); }

void FilterManager::init() {
    words_.clear();
    bool ok = false;
    std::vector<uint8_t> data = engine::FileUtils::getInstance()->getFileData("t_filter.txt", &ok);
    if (!ok) {
        engine::log("@@ LANGD: word filter - t_filter.txt not found, no words");
        return;
    }
    // The bytes are taken by the size read, not up to a terminating zero.
    std::string text(data.begin(), data.end());
    // Empty words must stay out: one would match at every position, so FilterText would insert "*"
    // without end and findText would flag every text.
    for (auto& word : split(text, "|"))
        if (!word.empty()) words_.push_back(std::move(word));
}

std::string FilterManager::FilterText(const std::string& text) const {
    std::string out = text;
    for (const auto& word : words_) {
        size_t at = out.find(word);
        while (at != std::string::npos) {
            out.replace(at, word.size(), "*");
            // Going on behind the "*" keeps a banned word "*" from matching its own replacement
            // forever. "aaa" with the word "aa" gives "*a".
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
