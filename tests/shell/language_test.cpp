// The text table, the layout values and the checked text formatter.
#include <memory>
#include <string>
#include <vector>

#include "base/CLanguage.h"
#include "base/ResourceManager.h"
#include "base/RxmlDoc.h"
#include "base/TextFormat.h"
#include "base/UIConfig.h"
#include "support/EngineFixture.h"
#include "base/Singleton.h"
#include "host/HostLoop.h"

namespace {

// The callbacks do nothing; what counts is that an application object exists. Without one no
// language is chosen, as WithoutApplicationNoLanguageIsChosen shows.
class TestApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The trailing slash matters: expectedPaths and loadedFiles append folder names directly to this
// root.
const std::string kLangRoot = std::string(HOLLIN_TEST_DATA_DIR) + "/shell/lang/";

// Gives each test empty tables, the language test data as resource root and a live application.
// The language is not chosen here: that happens at the first text lookup, so a test can still
// change the stored code, the search path or the root before it calls text().
class LanguageTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetTables();
        engine::FileUtils::getInstance()->setResourceRoot(kLangRoot);
        app_ = std::make_unique<TestApplication>();
    }
    void TearDown() override {
        // The application and the system language are process-wide state, so both are undone
        // before the base fixture finishes; otherwise a later test could start with this one's
        // language.
        app_.reset();
        engine::platform::setSystemLanguage("");
        EngineTest::TearDown();
    }
    // Fresh tables and the search path of a process that has not chosen a
    // language yet.
    static void resetTables() {
        // UserDefault is not in this list, so a stored "UserLanguage" survives the reset. Tests
        // that run several cases have to delete or overwrite it themselves.
        hollin::SingletonRegistry::reset(
            {hollin::ResetOrder::CLanguage, hollin::ResetOrder::UIConfig, hollin::ResetOrder::ResourceManager});
        // The single empty entry stands for the resource root itself, so a plain "Language.xml" is
        // found directly under it until a language brings its own search path.
        engine::FileUtils::getInstance()->setSearchPaths({""});
    }
    // Starts as a device with this system language and stored "UserLanguage".
    void start(const std::string& system, const std::string& stored) {
        engine::platform::setSystemLanguage(system);
        // An empty stored code writes nothing; it does not clear a value left by an earlier call.
        if (!stored.empty()) engine::UserDefault::getInstance()->setStringForKey("UserLanguage", stored);
    }
    // The first call after a reset also builds the table, chooses the language and rebuilds the
    // search path. Tests that need just that effect look up "CLang", which comes back unchanged.
    std::string text(const std::string& source) { return CLanguage::Self()->getData(source); }
    std::string update() const { return writableDir_ + "Update/"; }
    // The order decides which copy of a file wins: the language's folder comes before the shared
    // Data, and the update folder before the assets. The list replaces what was there, so the
    // empty entry set by resetTables is gone afterwards. Entries such as "Data" are relative to
    // the resource root.
    std::vector<std::string> expectedPaths(const std::string& code) const {
        return {update() + "Data_" + code + "/",
                kLangRoot + "Data_" + code + "/",
                update() + "Data/",
                update(),
                "Data",
                "Animation",
                "Audio",
                "FNT",
                "Uncompressed"};
    }

    std::unique_ptr<TestApplication> app_;
};

TEST_F(LanguageTest, LanguageChoiceAndLookups) {
    struct Case {
        const char* system;
        const char* stored;  // "UserLanguage"
        const char* code;
        std::vector<std::pair<std::string, std::string>> lookups;  // source -> shown
    };
    // A stored code beats the system language and is taken as it is, so "fr" works, while an
    // unsupported system language such as "de" falls back to "en". A text with no translation is
    // shown as its source. "cLang" answers with the current code, but "CLang", which differs only
    // in case, is an ordinary unknown text. With "fr", "确定" still shows "Okay", which comes from
    // the file read at launch.
    const std::vector<Case> cases = {
        {"zh", "", "zh", {{"确定", "确定"}, {"军师", "军师"}, {"取消", "取消"}, {"cLang", "zh"}}},
        {"en", "", "en", {{"确定", "Okay"}, {"军师", "Counselor"}, {"取消", "Cancel"}}},
        {"zh",
         "en",
         "en",
         {{"第一行\n第二行", "Line one\nline two"},
          {"没有这一行", "没有这一行"},
          {"缺少译文", "缺少译文"},
          {"CLang", "CLang"},
          {"cLang", "en"}}},
        {"de", "", "en", {{"确定", "Okay"}}},
        {"en", "fr", "fr", {{"取消", "Annuler"}, {"确定", "Okay"}, {"cLang", "fr"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + "/" + c.stored);
        resetTables();
        // The stored code outlives resetTables. Without this the "en" of the third case would
        // still be there for the "de" case, which would then pass without testing the system
        // language.
        engine::UserDefault::getInstance()->deleteValueForKey("UserLanguage");
        start(c.system, c.stored);
        for (const auto& [source, shown] : c.lookups) EXPECT_EQ(text(source), shown) << source;
        // Checked after the lookups, which have made the choice by then. The same code must have
        // reached the search path and the ResourceManager, which picks the language variants of
        // the atlases from it.
        EXPECT_EQ(CLanguage::Self()->getCurrentLanguage(), c.code);
        EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), expectedPaths(c.code));
        EXPECT_EQ(ResourceManager::getInstance()->getLanguage(), c.code);
    }
}

TEST_F(LanguageTest, StartTurnsChatOffAndLogs) {
    engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", "Yes");
    start("zh", "");
    engine::LogCapture log;
    text("CLang");
    EXPECT_TRUE(log.contains("@@ LANGD: Init - Multiple language support entrance"));
    // Dropping the values in memory shows that "No" was written to the settings file and not just
    // set.
    host::reopenSettings();  // read back from the file
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("ChatEnabled"), "No");
}

TEST_F(LanguageTest, UpdateFolderCopyWinsAndResetRebuilds) {
    start("en", "");
    // The file has to be in place before the first lookup, since that is when the table is read.
    // "Strategist" then wins over the "Counselor" of the assets because the update folder comes
    // first in the search path.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(update() + "Data_en/Language.xml",
                                                       "<L><row key=\"军师\" string=\"Strategist\"/></L>"));
    EXPECT_EQ(text("军师"), "Strategist");

    // Something else changes the search path; a reset reads and rebuilds again,
    // and picks up a language stored meanwhile.
    engine::FileUtils::getInstance()->setSearchPaths({""});
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "zh");
    // Only the text table is reset. The next lookup must restore the search path by itself, and
    // for Chinese it shows the source text again.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CLanguage});
    EXPECT_EQ(text("军师"), "军师");
    EXPECT_EQ(CLanguage::Self()->getCurrentLanguage(), "zh");
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), expectedPaths("zh"));
}

// The files the XML reader loaded while the capture ran, under the test root.
std::vector<std::string> loadedFiles(const engine::LogCapture& log) {
    // Keeps log lines that start with this mark and cuts it off, so a load of the root's
    // Data/Language.xml is listed as "Data/Language.xml". Loads from the update folder have
    // another prefix and are left out.
    const std::string mark = "@@ LANGD: XML Loader - Loading " + kLangRoot;
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
        if (line.rfind(mark, 0) == 0) out.push_back(line.substr(mark.size()));
    return out;
}

// The launch reads the file its search path finds, the language's search path
// then reads its own: the same file is not read twice, another one is added.
TEST_F(LanguageTest, ATextFileIsReadOnceWhileItStaysTheSame) {
    struct Case {
        const char* name;
        std::vector<std::string> launchPaths;
        const char* stored;  // "UserLanguage"
        std::vector<std::string> loaded;
        std::vector<std::pair<std::string, std::string>> lookups;  // source -> shown
    };
    // With "Data" as launch path and "de" stored, both searches end at Data/Language.xml, so it is
    // loaded once. With the root as launch path and "fr" stored, the root's Language.xml is read
    // first and Data_fr/Language.xml is added on top: "确定" keeps the first file's "Okay" while
    // "取消" comes from the French one.
    const std::vector<Case> cases = {
        {"SameFile", {"Data"}, "de", {"Data/Language.xml"}, {{"取消", "Cancel (shared)"}, {"确定", "确定"}}},
        {"LanguageFolder",
         {""},
         "fr",
         {"Language.xml", "Data_fr/Language.xml"},
         {{"取消", "Annuler"}, {"确定", "Okay"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetTables();
        // Has to follow resetTables, which puts the search path back to the root.
        engine::FileUtils::getInstance()->setSearchPaths(c.launchPaths);
        start("zh", c.stored);
        // The capture must be running before the first lookup, because that lookup does the
        // loading being counted.
        engine::LogCapture log;
        for (const auto& [source, shown] : c.lookups) EXPECT_EQ(text(source), shown) << source;
        EXPECT_EQ(loadedFiles(log), c.loaded);
    }
}

// Leaving the login screen reads the texts again only when an update put
// another text file in place: the table then holds that file's texts alone.
TEST_F(LanguageTest, TextsAreReadAgainWhenAnUpdateChangedTheirFile) {
    start("en", "");
    EXPECT_EQ(text("军师"), "Counselor");
    // Plays one departure from the login screen, optionally after installing a text file, and
    // returns how many XML files were loaded because of it.
    auto leaveAfter = [&](const std::string& installed) {
        if (!installed.empty()) {
            EXPECT_TRUE(engine::FileUtils::writeFileAtomically(update() + "Data_en/Language.xml", installed));
        }
        // FileUtils keeps the results of earlier file searches. They are dropped so that the reset
        // sees a file that has just appeared in the update folder.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        engine::LogCapture log;
        CLanguage::resetIfFileChanged();
        // The reset alone reads nothing; this lookup makes a dropped table load again while the
        // capture is still running.
        text("CLang");
        return log.count("@@ LANGD: XML Loader - Loading ");
    };
    EXPECT_EQ(leaveAfter(""), 0u) << "nothing installed: the table stays";
    EXPECT_EQ(text("取消"), "Cancel");

    // One load is enough, because the language's search path is still in force and the first
    // search already ends at the update file. The asset file is therefore not read, which is why
    // "取消" falls back to its source text below.
    EXPECT_EQ(leaveAfter("<L><row key=\"军师\" string=\"Strategist\"/></L>"), 1u) << "a new file in the update folder";
    EXPECT_EQ(text("军师"), "Strategist");
    EXPECT_EQ(text("取消"), "取消") << "the old table is gone";

    // The path is the same as before and only the contents differ, so comparing paths would not
    // notice this change.
    EXPECT_EQ(leaveAfter("<L><row key=\"军师\" string=\"Tactician\"/></L>"), 1u) << "the same file replaced";
    EXPECT_EQ(text("军师"), "Tactician");
    EXPECT_EQ(leaveAfter(""), 0u);
}

TEST_F(LanguageTest, WithoutApplicationNoLanguageIsChosen) {
    // Undoes what SetUp made, before the first lookup. The code then stays empty and the search
    // path untouched, so "Okay" comes from the Language.xml directly under the root.
    app_.reset();
    start("zh", "");
    EXPECT_EQ(text("确定"), "Okay") << "no code is not Chinese, so the table is consulted";
    EXPECT_EQ(CLanguage::Self()->getCurrentLanguage(), "");
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), std::vector<std::string>{""});
}

TEST_F(LanguageTest, MissingTextFileShowsSourceTexts) {
    // The test's writable folder holds no Language.xml. The language is still chosen and answered
    // by "cLang"; only the translations are absent.
    engine::FileUtils::getInstance()->setResourceRoot(writableDir_);
    start("zh", "en");
    EXPECT_EQ(text("确定"), "确定");
    EXPECT_EQ(text("cLang"), "en");
}

TEST_F(LanguageTest, LayoutValuesOfTheLanguage) {
    start("zh", "en");
    // Chooses the language first, so that the layout file is searched for on the "en" search path.
    text("CLang");
    UIConfigItem label = UIConfig::Self()->getData("NewGameGuideLayerText_textLabel");
    EXPECT_EQ(label.position, engine::Point(236.5f, -468.f));
    EXPECT_EQ(label.font, "Helvetica");
    EXPECT_EQ(label.fontSize, 20);
    EXPECT_FLOAT_EQ(label.scale, 0.75f);
    EXPECT_EQ(label.sizeMake, engine::Size(719.f, 96.f));

    EXPECT_EQ(UIConfig::Self()->getData("BaseDialog_ttfTitle").fontSize, 26) << "a repeated key replaces";
    // A value that cannot be read as a whole counts as zero instead of being filled in part, and
    // the rest of the row stays usable.
    UIConfigItem partial = UIConfig::Self()->getData("SkillFrame_itemInfo");
    EXPECT_EQ(partial.position, engine::Point()) << "a position without braces reads as (0,0)";
    EXPECT_EQ(partial.sizeMake, engine::Size()) << "a size with one number reads as (0,0)";
    EXPECT_EQ(partial.fontSize, 0);
    EXPECT_EQ(partial.font, "");
    // An unknown or empty key gives an item of zeros, not an error. The scale is 0 as well, not 1,
    // so a caller cannot take the item for usable defaults.
    for (const char* unknown : {"NoSuchScreen_label", ""}) {
        UIConfigItem none = UIConfig::Self()->getData(unknown);
        EXPECT_EQ(none.position, engine::Point());
        EXPECT_EQ(none.fontSize, 0);
        EXPECT_EQ(none.scale, 0.f);
        EXPECT_EQ(none.sizeMake, engine::Size());
    }
}

TEST_F(LanguageTest, LayoutFileForOtherCodesAndTooEarlyLayoutLookups) {
    start("en", "fr");
    text("CLang");
    // The same key gives 26 under "en", so 30 shows which file was read.
    EXPECT_EQ(UIConfig::Self()->getData("BaseDialog_ttfTitle").fontSize, 30) << "any code but en reads the zh file";

    // A layout lookup before the first text lookup reads the zh file and leaves
    // an empty code behind, so no language is chosen afterwards.
    resetTables();
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "en");
    // The lookup order matters here: the search path is still the bare root, so the layout file is
    // not found and the item is all zeros. The text lookup after it finds the empty code already
    // in place and ignores the stored "en"; "Adviser" is the translation in the root's own
    // Language.xml.
    EXPECT_EQ(UIConfig::Self()->getData("BaseDialog_ttfTitle").fontSize, 0) << "zh file not on the search path yet";
    EXPECT_EQ(text("军师"), "Adviser");
    EXPECT_EQ(CLanguage::Self()->getCurrentLanguage(), "");
}

TEST_F(LanguageTest, SampleAssetsTranslateAndFormat) {
    auto* files = engine::FileUtils::getInstance();
    // Replaces the test data root that SetUp chose, which works because nothing has been looked up
    // yet.
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    // The launch order: update folder, the root, then the five folders.
    files->setSearchPaths({update(), ""});
    for (const char* folder : {"Data", "Animation", "Audio", "FNT", "Uncompressed"}) files->addSearchPath(folder);
    start("zh", "en");
    // Joins the lookup and the formatter. The values fill the conversions in the order of the
    // translated text, so a translation must keep the order of its source.
    EXPECT_EQ(formatText(text("是否要花费%d元宝购买%d体力   (今日已购买%d次)"), 50, 60, 2),
              "Spend 50 gems on 60 energy?   (bought 2 times today)");
    EXPECT_EQ(formatText(text("是否要花费%d元宝重置关卡\n(今日已重置%d/%d次)"), 20, 1, 3),
              "Spend 20 gems to reset this stage?\n(reset 1/3 times today)");
    EXPECT_EQ(text("军师"), "Counselor");
    EXPECT_EQ(UIConfig::Self()->getData("NewGameGuideLayerText_textLabel").fontSize, 20);
    // The launch paths set above are replaced, not extended: the root's empty entry is gone and
    // each of the five folders appears once.
    EXPECT_EQ(
        files->getSearchPaths(),
        (std::vector<std::string>{update() + "Data_en/", std::string(HOLLIN_ASSET_DIR) + "/Data_en/",
                                  update() + "Data/", update(), "Data", "Animation", "Audio", "FNT", "Uncompressed"}));
}

// Every sample translation carries the same conversions as its source text.
TEST_F(LanguageTest, SampleTranslationsKeepTheirConversions) {
    // Collects the character after each percent sign, in order: "(%d/%d次)" gives "dd". Width and
    // precision are not parsed, so "%.1f" would give a point.
    auto conversions = [](const std::string& s) {
        std::string out;
        // Moves on by two characters, so that the second sign of "%%" is not taken for the start
        // of another conversion.
        for (size_t at = s.find('%'); at != std::string::npos && at + 1 < s.size(); at = s.find('%', at + 2))
            out += s[at + 1];
        return out;
    };
    // The search path is still the bare root, so the root is moved into Data for the plain file
    // name to be found.
    engine::FileUtils::getInstance()->setResourceRoot(std::string(HOLLIN_ASSET_DIR) + "/Data");
    RxmlDoc doc("Language.xml");
    // The parse result is static, shared by all documents, so it is checked before another one is
    // opened.
    ASSERT_TRUE(RxmlDoc::isParseSuccess());
    ASSERT_NE(doc.getRootNode(), nullptr);
    int rows = 0;
    for (RxmlNode* row = doc.getRootNode()->first_node(); row; row = row->next_sibling(), ++rows) {
        std::string key = RxmlDoc::valueOf(RxmlDoc::findAttr(row, "key"));
        std::string shown = RxmlDoc::valueOf(RxmlDoc::findAttr(row, "string"));
        // An empty translation would blank the text on screen, and for a source without
        // conversions the next check would not notice it.
        EXPECT_FALSE(shown.empty()) << key;
        EXPECT_EQ(conversions(key), conversions(shown)) << key;
    }
    // A file without rows would skip the loop and pass; this makes it fail.
    EXPECT_GT(rows, 0);
}

// args holds values of mixed types; each keeps its own, which is what the formatter compares with
// the conversions.
struct FormatCase {
    const char* title;
    std::string text;
    std::vector<TextArg> args;
    std::string expected;
};

TEST(TextFormatTest, FillsOnlyMatchingConversions) {
    // Filling is all or nothing: one conversion that does not fit its value, or a wrong number of
    // values, returns the text unchanged. "%d%n" therefore keeps even its "%d", which could have
    // been filled. Types are not converted, so the integer 3 does not fit "%f". An inserted text
    // is not scanned again, which keeps "%d%n" as a value intact. The 64-bit row has a value that
    // would be cut in an int.
    const std::vector<FormatCase> cases = {
        {"integers", "花费%d元宝购买%d体力", {50, 60}, "花费50元宝购买60体力"},
        {"text and number", "%s: %.1f%%", {"HP", 12.345}, "HP: 12.3%"},
        {"width and zero padding", "%02d:%02d", {5, 7}, "05:07"},
        {"64-bit integers", "%d", {9000000000LL}, "9000000000"},
        {"padded text", "[%-4s][%3s]", {"ab", "c"}, "[ab  ][  c]"},
        {"a text that looks like a conversion stays a text", "%s", {"%d%n"}, "%d%n"},
        {"no conversions, no values", "100%%", {}, "100%"},
        {"text instead of an integer", "今日已购买%d次", {"two"}, "今日已购买%d次"},
        {"integer instead of a text", "%s", {3}, "%s"},
        {"integer instead of a number", "%f", {3}, "%f"},
        {"too few values", "%d/%d", {1}, "%d/%d"},
        {"too many values", "%d", {1, 2}, "%d"},
        {"a conversion we do not fill", "%d%n", {1}, "%d%n"},
        {"a width taken from the values", "%*d", {3, 1}, "%*d"},
        {"a huge width", "%99999d", {1}, "%99999d"},
        {"a lone percent sign at the end", "50%", {1}, "50%"},
        {"a lone percent sign, no values", "50%", {}, "50%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(formatText(c.text, c.args), c.expected);
    }
}

// The caller gets the unfilled text back and no error, so the log is where a mismatch can be
// noticed; it has to name the text concerned.
TEST(TextFormatTest, MismatchIsLogged) {
    engine::LogCapture log;
    EXPECT_EQ(formatText(std::string("%d items"), std::string("x")), "%d items");
    EXPECT_TRUE(log.contains("%d items"));
}

}  // namespace
