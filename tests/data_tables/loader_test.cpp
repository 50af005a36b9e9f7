// The rules every table shares: rows, keys, absent and malformed values,
// localised attributes, booleans, broken files, the configuration table and
// the reward list text.
#include <vector>

#include "TablesFixture.h"
#include "support/CaseNames.h"
#include "base/Singleton.h"

namespace {

// Loads small XML files through the shared table code and checks the rules that every table
// inherits from it: how rows are found, how values are converted, which language wins and what a
// broken file leaves behind. Some cases go through finished tables, others call
// tables::forEachRow() directly, with either XML parser or with a kept parse. Tables are read on
// first use and stay until a reset, so a case has to choose its folder and language before it asks
// for a table, and has to reset to see changed files. Log lines are checked along with the
// results, since an empty table alone does not show why it is empty.
TEST_F(TablesTest, EveryChildElementIsARowAndALaterKeyReplacesTheEarlierOne) {
    useFixtures("loader");
    CTroopData* troops = GameData::TroopData();
    // 120001 twice, 120002 under another element name, the key-less row under 0, 120003, 120004.
    EXPECT_EQ(troops->size(), 5u);
    ASSERT_NE(troops->getElementByID(120001), nullptr);
    EXPECT_EQ(troops->getElementByID(120001)->getName(), "replaced");
    EXPECT_EQ(troops->getElementByID(120001)->getHP(), 11);
    ASSERT_NE(troops->getElementByID(120002), nullptr);
    EXPECT_EQ(troops->getElementByID(120002)->getName(), "other element name");
    ASSERT_NE(troops->getElementByID(0), nullptr);
    EXPECT_EQ(troops->getElementByID(0)->getName(), "no key");
    EXPECT_EQ(troops->getElementByID(777), nullptr);
    EXPECT_EQ(troops->size(), 5u) << "a lookup must not insert";
    EXPECT_EQ(GameData::TroopData(), troops) << "the accessor creates the table once";
}

TEST_F(TablesTest, AbsentAndMalformedValuesKeepTheirDefaults) {
    useFixtures("loader");
    // Each attribute of this row is bad or odd in its own way, and a bad one must not spoil the
    // others.
    const CTroop* row = GameData::TroopData()->getElementByID(120003);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getName(), "<a&b>") << "character entities are resolved";
    // The whole text has to be a number: the leading 12 is not used, and the field keeps its
    // default.
    EXPECT_EQ(row->getHP(), 0) << "12abc is no number";
    EXPECT_EQ(row->getAttacks(), 0) << "an empty number";
    EXPECT_EQ(row->getDefenses(), -7);
    EXPECT_EQ(row->getNation(), Nation_Diamond) << "surrounding blanks are allowed";
    // A number too large for int is dropped, not cut to its low bits. Reward lists treat such
    // numbers differently, as RewardListsKeepOrderAndSkipIncompleteEntries shows.
    EXPECT_EQ(row->getTroopType(), TroopType_None) << "out of the int range";
    EXPECT_EQ(row->getRarity(), 0) << "a decimal where an integer is read";
    EXPECT_EQ(row->getText(), "") << "an absent text";
    EXPECT_EQ(row->getAnimateName(), 0) << "an absent number";
}

// The language and the two texts expected from row 120004. In "en" the name is present but empty
// and hides the plain one, while "fr" has only a name of its own, so its text falls back to the
// plain attribute.
struct LocalisedCase {
    const char* language;  // "" = none chosen
    const char* name;
    const char* text;
};

class LocalisedAttributeTest : public TablesTest, public ::testing::WithParamInterface<LocalisedCase> {};

TEST_P(LocalisedAttributeTest, TheLanguagesAttributeWinsEvenWhenEmpty) {
    const LocalisedCase& c = GetParam();
    // Without a language the launch steps are skipped altogether, so nothing is stored and the
    // plain attributes are read.
    if (*c.language)
        useLanguage(c.language, "loader");
    else
        useFixtures("loader");
    const CTroop* row = GameData::TroopData()->getElementByID(120004);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getName(), c.name);
    EXPECT_EQ(row->getText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Languages, LocalisedAttributeTest,
                         ::testing::Values(LocalisedCase{"en", "", "Described"}, LocalisedCase{"zh", "名字", "描述"},
                                           LocalisedCase{"fr", "nom", "描述"}, LocalisedCase{"", "名字", "描述"}),
                         testsupport::caseNames([](const LocalisedCase& c) {
                             // A test name cannot have an empty part, so the case without a
                             // language is called "none".
                             return *c.language ? c.language : "none";
                         }));

// The one walk and the one localised-attribute rule, over either document:
// the rows are the root's child elements whatever their names (a comment or
// text between them is no row, a row without attributes is one), and a
// localised attribute wins even when empty, else the plain one is read.
struct RowWalkCase {
    // Passed on to forEachRow(). Both parsers get the same expected texts, so a difference between
    // them shows as a failure.
    tables::Parser parser;
    const char* language;  // "" = none chosen
    // readLocalised(row, "text") of each row; null where Row::localised finds neither.
    std::vector<const char*> texts;
};

// The rows cover both attributes, an empty localised one, only the plain one, only the localised
// one and none at all. The row without attributes takes the fifth place, which is why the last id
// is 6. Its text also checks entities: "&#x4E2D;&amp;" has to become "中&".
const char* const kWalkedFile =
    "<table>"
    "<row id=\"1\" text=\"plain\" text_en=\"english\"/>"
    "<!-- a comment is no row -->"
    "<other id=\"2\" text=\"plain\" text_en=\"\"/>"
    "loose text"
    "<row id=\"3\" text=\"plain\"/>"
    "<row id=\"4\" text_en=\"only english\"/>"
    "<row/>"
    "<row id=\"6\" text_zh=\"&#x4E2D;&amp;\" text=\"plain\"/>"
    "</table>";

class RowWalkTest : public TablesTest, public ::testing::WithParamInterface<RowWalkCase> {};

TEST_P(RowWalkTest, EitherDocumentGivesTheSameRowsAndLocalisedTexts) {
    const RowWalkCase& c = GetParam();
    if (*c.language)
        useLanguage(c.language, "loader");
    else
        useFixtures("loader");
    // This comes after the language is chosen, because useLanguage() sets the search path to the
    // fixture folder and writeFixture() then moves it to the writable one.
    writeFixture("t_walked.xml", kWalkedFile);
    std::vector<int> ids;
    // These pointers may lead into a document that is gone after the walk, so later they are only
    // compared with null. The texts themselves are copied into the strings below.
    std::vector<const char*> found;
    std::vector<std::string> texts;
    std::vector<bool> bare;
    const bool walked = tables::forEachRow(
        "t_walked.xml",
        [&](const tables::Row& row) {
            // The default of -1 marks the row without an id, which 0 could not do as clearly.
            ids.push_back(tables::readInt(row, "id", -1));
            found.push_back(row.localised("text"));
            texts.push_back(tables::readLocalised(row, "text"));
            bare.push_back(row.bare());
        },
        c.parser);
    ASSERT_TRUE(walked);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, -1, 6}));
    EXPECT_EQ(bare, (std::vector<bool>{false, false, false, false, true, false}));
    ASSERT_EQ(texts.size(), c.texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        // readLocalised() gives "" both for an empty attribute and for a missing one; only the
        // null from localised() tells the two apart.
        EXPECT_EQ(found[i] == nullptr, c.texts[i] == nullptr);
        EXPECT_EQ(texts[i], c.texts[i] ? c.texts[i] : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RowWalkTest, ::testing::ValuesIn([] {
        // Row 4 has only text_en, so it is null for "zh" and for no language. Row 6 has only
        // text_zh beside the plain text, so "en" reads "plain" there.
        std::vector<RowWalkCase> cases;
        for (tables::Parser parser : {tables::Parser::Tinyxml2, tables::Parser::Rxml}) {
            cases.push_back({parser, "en", {"english", "", "plain", "only english", nullptr, "plain"}});
            cases.push_back({parser, "zh", {"plain", "plain", "plain", nullptr, nullptr, "中&"}});
            cases.push_back({parser, "", {"plain", "plain", "plain", nullptr, nullptr, "plain"}});
        }
        return cases;
    }()),
    testsupport::caseNames([](const RowWalkCase& c) {
        return std::string(c.parser == tables::Parser::Rxml ? "rxml " : "tinyxml2 ") +
               (*c.language ? c.language : "none");
    }));

// A file that is missing, does not parse or has no root walks nothing and
// says so once, whichever library reads it.
TEST_F(TablesTest, EitherDocumentLogsABrokenFileOnceAndWalksNothing) {
    // A null text means that no file is written. In the broken file the root is never closed but
    // the row inside is well formed, so a count of 0 shows that no row is handed out before the
    // whole file has parsed.
    const std::pair<const char*, const char*> files[] = {
        {"t_missing.xml", nullptr},
        {"t_broken.xml", "<r><row a=\"1\"/>"},
        {"t_empty.xml", ""},
    };
    for (tables::Parser parser : {tables::Parser::Tinyxml2, tables::Parser::Rxml}) {
        for (const auto& [name, text] : files) {
            SCOPED_TRACE(std::string(name) + (parser == tables::Parser::Rxml ? " rxml" : " tinyxml2"));
            if (text)
                writeFixture(name, text);
            else
                useFolder(writableDir_);
            // A new capture for each file and parser keeps the count of 1 separate from the walks
            // before.
            engine::LogCapture log;
            int rows = 0;
            EXPECT_FALSE(tables::forEachRow(
                name, [&](const tables::Row&) { ++rows; }, parser));
            EXPECT_EQ(rows, 0);
            EXPECT_EQ(log.count(std::string("@@ DATAD: ") + name + " - "), 1u) << log.joined();
            EXPECT_TRUE(log.contains("the table stays empty")) << log.joined();
        }
    }
}

TEST_F(TablesTest, AttributesAreFoundInWhateverOrderTheRowHoldsThem) {
    // The same values in the loader's order, reversed, shuffled among unknown
    // attributes, and with the localised name far from the plain one; the
    // rows in between read other values, which must not leak across.
    writeFixture(
        "t_troops.xml",
        "<troops>"
        "<row troop_id=\"1\" troop_Name=\"n\" text=\"t\" hp=\"5\" atk=\"6\" def=\"7\" type1=\"3\" Rarity=\"3\"/>"
        "<row x=\"0\" hp=\"1\" troop_id=\"9\"/>"
        "<row Rarity=\"3\" type1=\"3\" def=\"7\" atk=\"6\" hp=\"5\" text=\"t\" troop_Name=\"n\" troop_id=\"2\"/>"
        "<row def=\"7\" a=\"x\" troop_Name=\"n\" Rarity=\"3\" b=\"y\" hp=\"5\" troop_id=\"3\" type1=\"3\" "
        "text=\"t\" atk=\"6\"/>"
        "<row troop_Name=\"n\" hp=\"5\" atk=\"6\" def=\"7\" type1=\"3\" Rarity=\"3\" text=\"t\" c=\"z\" "
        "troop_id=\"4\"/>"
        "</troops>");
    CTroopData* troops = GameData::TroopData();
    // Rows 1 to 4 hold equal values in different orders, so a search that resumes where the last
    // one ended, without starting over, would miss some of them.
    for (int id : {1, 2, 3, 4}) {
        SCOPED_TRACE(id);
        const CTroop* row = troops->getElementByID(id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getName(), "n");
        EXPECT_EQ(row->getText(), "t");
        EXPECT_EQ(row->getHP(), 5);
        EXPECT_EQ(row->getAttacks(), 6);
        EXPECT_EQ(row->getDefenses(), 7);
        EXPECT_EQ(row->getNation(), Nation_Diamond);
        EXPECT_EQ(row->getRarity(), 3);
    }
    // Row 9 stands between rows 1 and 2 and has only an id and hp. Its empty name and rarity 0
    // show that nothing was carried over from row 1.
    const CTroop* other = troops->getElementByID(9);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getHP(), 1);
    EXPECT_EQ(other->getName(), "");
    EXPECT_EQ(other->getRarity(), 0);
}

// A value is true for the lower-case word "true" or for a number other than 0, such as 2. Other
// texts, "yes" among them, and absent attributes are false.
TEST_F(TablesTest, BooleansAcceptWordsAndNumbers) {
    useFixtures("loader");
    CVipLevelData* vip = CVipLevelData::Self();
    const CVipLevel* zero = vip->getElementByID(0);
    const CVipLevel* one = vip->getElementByID(1);
    const CVipLevel* two = vip->getElementByID(2);
    ASSERT_TRUE(zero && one && two);
    EXPECT_TRUE(zero->getOpenBattlePermission());  // "true"
    EXPECT_FALSE(zero->getOpenElitePermission());  // "false"
    EXPECT_TRUE(zero->getOpenDailyPermission());   // "2"
    EXPECT_FALSE(zero->getisOpenExplore());        // "0"
    EXPECT_FALSE(one->getOpenBattlePermission());  // "false"
    EXPECT_TRUE(one->getOpenElitePermission());    // "1"
    EXPECT_FALSE(one->getOpenDailyPermission());   // "yes" is neither
    EXPECT_FALSE(one->getisOpenExplore());         // only lower-case words count
    EXPECT_FALSE(two->getOpenBattlePermission());  // absent
}

TEST_F(TablesTest, ListLookupsAppendToWhatTheCallerHolds) {
    useFixtures("loader");
    CSystemUnlockData* unlocks = GameData::SystemUnlockData();
    std::vector<CSystemUnlock*> rows = {unlocks->getElementByID(1), unlocks->getElementByID(9)};
    // The result is the length of the whole list, not the number of rows added: two were there, 5
    // is added twice and the unknown 8 is skipped, which makes 4.
    EXPECT_EQ(unlocks->getElementByIDList({5, 8, 5}, rows), 4);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2]->getID(), 5);
    EXPECT_EQ(rows[3]->getID(), 5);

    std::vector<int> ids = {42};
    unlocks->getAllUnlockData(ids);
    unlocks->getAllUnlockData(ids);
    // The 42 stays in front and each call adds the ids again in ascending order, so a caller that
    // wants only the table's ids has to pass an empty vector.
    EXPECT_EQ(ids, (std::vector<int>{42, 1, 5, 9, 1, 5, 9}));

    auto all = unlocks->getAllElement();
    EXPECT_EQ(all.size(), 3u);
    // The map is a copy, so operator[] on it cannot add a row to the table. The pointers in it
    // still lead to the table's own rows and end with them at a reset.
    EXPECT_EQ(all[5], unlocks->getElementByID(5)) << "the copy shares the rows";
}

TEST_F(TablesTest, MissingOrBrokenFilesGiveEmptyTables) {
    useFixtures("broken");
    // The capture has to exist before the first accessor call, since that call loads the file and
    // writes the message.
    engine::LogCapture log;
    EXPECT_EQ(GameData::TroopData()->size(), 0u) << "a parse error";
    EXPECT_EQ(GameData::SystemUnlockData()->size(), 0u) << "a document without a root element";
    EXPECT_EQ(GameData::ItemData()->size(), 0u) << "a missing file";
    EXPECT_EQ(GameData::ItemData()->getElementByID(10), nullptr);
    EXPECT_EQ(CGlobalConfig::Self()->getData("a"), "");
    // With no VIP rows at all the answer is 99, so a caller gets a level to compare with and not
    // an error.
    EXPECT_EQ(CVipLevelData::Self()->getOpenQuestVIPLevel(), 99);
    // Each broken table says so once, also when it is asked again.
    GameData::TroopData();
    GameData::ItemData();
    for (const char* file : {"t_troops.xml", "system_open.xml", "t_iteminfo.xml"}) {
        // The count covers the second accessor calls too: a table that failed to load is kept as
        // an empty one and not tried again.
        EXPECT_EQ(log.count(std::string("@@ DATAD: ") + file + " - "), 1u) << file << "\n" << log.joined();
        EXPECT_TRUE(log.contains(std::string(file) + " - ") && log.contains("the table stays empty")) << file;
    }
}

// The values of attribute "a" of every row of t_kept.xml, walked through `kept`.
std::vector<std::string> keptRows(tables::ParsedFile& kept, bool* walked = nullptr) {
    std::vector<std::string> values;
    bool ok = tables::forEachRow("t_kept.xml", kept,
                                 [&](const tables::Row& e) { values.push_back(tables::readText(e, "a")); });
    if (walked) *walked = ok;
    return values;
}

TEST_F(TablesTest, AKeptParseFollowsTheFilesBytes) {
    using Rows = std::vector<std::string>;
    // Holds the parsed document from one walk to the next, so it has to live as long as the walks
    // that share it.
    tables::ParsedFile kept;
    writeFixture("t_kept.xml", "<r><row a=\"1\"/><row a=\"2\"/></r>");
    EXPECT_EQ(keptRows(kept), (Rows{"1", "2"}));
    EXPECT_EQ(keptRows(kept), (Rows{"1", "2"})) << "walked again";
    // The same length, other bytes: read anew.
    writeFixture("t_kept.xml", "<r><row a=\"3\"/><row a=\"4\"/></r>");
    EXPECT_EQ(keptRows(kept), (Rows{"3", "4"}));

    // A broken or missing file walks nothing and says so each time; the
    // file's next good bytes are read.
    engine::LogCapture log;
    // Starts as true so that the false below has to come from the walk itself.
    bool walked = true;
    writeFixture("t_kept.xml", "<r><row a=\"5\"/>");
    EXPECT_EQ(keptRows(kept, &walked), Rows{});
    EXPECT_FALSE(walked);
    // The same broken bytes are tried again and reported again, which makes two messages. Unlike a
    // table, a kept parse does not remember a failure quietly.
    EXPECT_EQ(keptRows(kept), Rows{});
    EXPECT_EQ(log.count("t_kept.xml - does not parse"), 2u) << log.joined();
    ASSERT_TRUE(engine::FileUtils::removeFile(writableDir_ + "t_kept.xml"));
    EXPECT_EQ(keptRows(kept, &walked), Rows{});
    EXPECT_FALSE(walked);
    EXPECT_EQ(log.count("t_kept.xml - missing or empty"), 1u) << log.joined();
    // These are the bytes that were last read well, before the broken and the missing file. They
    // have to give rows again, whatever the failures left in `kept`.
    writeFixture("t_kept.xml", "<r><row a=\"3\"/><row a=\"4\"/></r>");
    EXPECT_EQ(keptRows(kept, &walked), (Rows{"3", "4"}));
    EXPECT_TRUE(walked);

    // A row that walks the same file again, changed meanwhile, gets its own
    // parse; the outer walk goes on through the rows it started with.
    Rows outer, inner;
    tables::forEachRow("t_kept.xml", kept, [&](const tables::Row& e) {
        outer.push_back(tables::readText(e, "a"));
        // Only the first outer row changes the file, so the inner walk runs once.
        if (outer.size() == 1) {
            writeFixture("t_kept.xml", "<r><row a=\"6\"/></r>");
            // The inner walk uses the same `kept` while the outer one is still reading from it.
            // The document of the outer walk has to stay alive until that walk ends, or its second
            // row would be read from freed memory.
            inner = keptRows(kept);
        }
    });
    EXPECT_EQ(outer, (Rows{"3", "4"}));
    EXPECT_EQ(inner, Rows{"6"});
    // After both walks the newest bytes count, not the document the outer walk finished with.
    EXPECT_EQ(keptRows(kept), Rows{"6"});
}

TEST_F(TablesTest, ConfigurationPrefersTheLanguagesValueAndSkipsIncompleteRows) {
    struct Case {
        const char* language;
        const char* key;
        const char* value;
    };
    // A value for the chosen language wins over the plain one, as for "a", which is 2 in "en" and
    // 1 otherwise. The key "localOnly" has a value only for "en", so "zh" gets the same empty text
    // as for an unknown key.
    const Case cases[] = {
        {"en", "a", "2"},          {"zh", "a", "1"},        {"", "a", "1"},
        {"en", "b", ""},           {"zh", "c", "second"},   {"en", "empty", "english"},
        {"zh", "empty", ""},       {"zh", "localOnly", ""}, {"en", "localOnly", "only english"},
        {"en", "no such key", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        // The configuration is read once and the language stays chosen, so without this each case
        // would answer with the values of the first.
        dropTablesAndLanguage();
        if (*c.language)
            useLanguage(c.language, "loader");
        else
            useFixtures("loader");
        EXPECT_EQ(CGlobalConfig::Self()->getData(c.key), c.value);
    }
}

TEST_F(TablesTest, ConfigurationIsReadAgainAfterItsReset) {
    writeFixture("globalConfig.xml", "<root><row key=\"maxPlayerLevel\" value=\"30\"/></root>");
    EXPECT_EQ(CGlobalConfig::Self()->getData("maxPlayerLevel"), "30");
    writeFixture("globalConfig.xml", "<root><row key=\"maxPlayerLevel\" value=\"40\"/></root>");
    // The file cache is emptied to show that the old 30 comes from the loaded configuration and
    // not from a cached file.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(CGlobalConfig::Self()->getData("maxPlayerLevel"), "30") << "kept until the reset";
    // This names one singleton instead of a whole scope, so the other tables and the language stay
    // as they are.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CGlobalConfig});
    EXPECT_EQ(CGlobalConfig::Self()->getData("maxPlayerLevel"), "40");
}

TEST_F(TablesTest, RewardListsKeepOrderAndSkipIncompleteEntries) {
    using Rewards = std::vector<std::pair<int, int>>;
    struct Case {
        const char* text;
        Rewards unsignedRewards;  // read as the stage rewards read them
        Rewards signedRewards;    // read as the recipe and arena lists read them
    };
    // An entry needs both an id and a count, so in "101#,5#7,8" only 7,8 remains, and a third
    // number as in "9,1,77" is ignored. A lone "0" means no rewards, but "0,0" is an entry. For
    // 5000000000 the unsigned reading stops at 4294967295, which is -1 as an int, and the signed
    // one keeps 5000000000 - 4294967296 = 705032704.
    const Case cases[] = {
        {"0", {}, {}},
        {"", {}, {}},
        {"101,2#102,5", {{101, 2}, {102, 5}}, {{101, 2}, {102, 5}}},
        {"101,2#", {{101, 2}}, {{101, 2}}},
        {"101#,5#7,8", {{7, 8}}, {{7, 8}}},
        {"9,1,77", {{9, 1}}, {{9, 1}}},
        {"0,0", {{0, 0}}, {{0, 0}}},
        {"-3,-5", {{-3, -5}}, {{-3, -5}}},
        // Past the 32-bit range the two readings part: the unsigned one stops
        // at the largest unsigned value, the other keeps the low 32 bits.
        {"101,5000000000", {{101, -1}}, {{101, 705032704}}},
    };
    for (bool unsignedCounts : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (unsignedCounts ? " unsigned" : " signed"));
            const Rewards& want = unsignedCounts ? c.unsignedRewards : c.signedRewards;
            std::vector<_CReward> got = tables::parseRewardList(c.text, unsignedCounts);
            // The loop indexes both lists, so different lengths have to end the test before it.
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].itemId, want[i].first);
                EXPECT_EQ(got[i].count, want[i].second);
                // The text has no place for these two members, so each parsed reward has to leave
                // them at false and 0.
                EXPECT_FALSE(got[i].flag);
                EXPECT_EQ(got[i].extra, 0);
            }
        }
    }
}

TEST_F(TablesTest, EveryTableCanBeDroppedAndReloaded) {
    useFixtures("loader");
    EXPECT_EQ(GameData::TroopData()->size(), 5u);
    useFixtures("broken");
    // Changing the folder alone would still give the five loaded rows; the reset makes the next
    // access read the broken file. The accessor is called anew each time, as a table pointer taken
    // before a reset must not be used after it.
    hollin::SingletonRegistry::reset({hollin::ResetScope::Tables});
    EXPECT_EQ(GameData::TroopData()->size(), 0u);
    hollin::SingletonRegistry::reset({hollin::ResetScope::Tables});
    hollin::SingletonRegistry::reset({hollin::ResetScope::Tables});  // dropping twice is harmless
    useFixtures("loader");
    EXPECT_EQ(GameData::TroopData()->size(), 5u);
}

}  // namespace
