// The banned-word filter: reading "t_filter.txt" and masking word by word.
#include <string>
#include <vector>

#include "base/FilterManager.h"
#include "support/EngineFixture.h"

namespace {

// Each test puts a word file where the engine's file lookup will find it, or leaves it out, then
// has the shared FilterManager load it and checks the word list, the masking and the detection.
// The order is fixed: the resource root is set first, then init() reads whatever that root offers.
// Changing the root alone does not reload the words, so every change is followed by init().
class FilterTest : public testsupport::EngineTest {
protected:
    // Points the search path at a folder holding this word file and reloads.
    void useWordFile(const std::string& contents) {
        // The counter gives each call its own folder (words0/, words1/), so a table's cases never
        // share a file.
        std::string dir = writableDir_ + "words" + std::to_string(files_++) + "/";
        // A failed fatal assertion returns from this helper only; the calling test goes on.
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(dir + "t_filter.txt", contents));
        engine::FileUtils::getInstance()->setResourceRoot(dir);
        FilterManager::Self()->init();
    }
    int files_ = 0;
};

TEST_F(FilterTest, WordFileIsSplitOnBarsOnly) {
    struct Case {
        const char* title;
        std::string contents;
        std::vector<std::string> words;
    };
    // The explicit lengths 5 and 3 count the zero byte; without them the strings would end at "a".
    const std::vector<Case> cases = {
        {"a trailing separator adds no word", "a|b|", {"a", "b"}},
        {"empty fields anywhere are skipped", "|a||b", {"a", "b"}},
        {"spaces and line breaks belong to the word", " a|b\n|\nc", {" a", "b\n", "\nc"}},
        {"file order is kept", "zz|aa|mm", {"zz", "aa", "mm"}},
        {"a zero byte is part of the text", std::string("a\0b|c", 5), {std::string("a\0b", 3), "c"}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        useWordFile(c.contents);
        EXPECT_EQ(FilterManager::Self()->words(), c.words);
    }
}

TEST_F(FilterTest, MaskingAndDetection) {
    struct Case {
        const char* words;
        const char* text;
        const char* masked;
        bool found;
    };
    // Words are applied in file order, each hit becoming one '*' whatever its length: with
    // "abc|ab", "abcab" turns into "*ab", then "**".
    const Case cases[] = {
        {"bad|worse", "bad worse bad", "* * *", true},
        {"bad", "badge", "*ge", true},
        {"bad", "BAD", "BAD", false},
        {"ab|abc", "abc", "*c", true},  // an earlier word breaks up a later, longer one
        {"abc|ab", "abcab", "**", true},
        {"aa", "aaaaa", "**a", true},             // left to right, no overlap
        {"a*|b", "ab", "a*", true},               // a word spanning an inserted '*' is not found
        {"傻逼", "你是傻逼吗", "你是*吗", true},  // bytes, not characters
        {"bad", "", "", false},
        {"bad", "fine", "fine", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.words) + " / " + c.text);
        useWordFile(c.words);
        EXPECT_EQ(FilterManager::Self()->FilterText(c.text), c.masked);
        EXPECT_EQ(FilterManager::Self()->findText(c.text), c.found);
    }
}

TEST_F(FilterTest, MissingFileGivesNoWords) {
    // Loading a word first shows that init() drops the old list when the file is missing.
    useWordFile("bad");
    engine::FileUtils::getInstance()->setResourceRoot(writableDir_ + "nothing/");
    FilterManager::Self()->init();
    EXPECT_TRUE(FilterManager::Self()->words().empty());
    EXPECT_EQ(FilterManager::Self()->FilterText("bad"), "bad");
    EXPECT_FALSE(FilterManager::Self()->findText("bad"));
}

TEST_F(FilterTest, SampleWordFileIsFoundThroughTheDataFolder) {
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    // The word file lies in this subfolder of the root, so the path must be set before init().
    files->setSearchPaths({"Data"});
    FilterManager::Self()->init();
    EXPECT_FALSE(FilterManager::Self()->words().empty());
    EXPECT_EQ(FilterManager::Self()->FilterText("what the fuck"), "what the *");
    EXPECT_FALSE(FilterManager::Self()->findText("你好"));
}

}  // namespace
