// The battle's talks and the boss splash: the UTF-8 helpers, the two talk
// tables (keyed by battle and wave), the choice of the talking general, which
// waves open a window, the typewriter window's pages and touches, and the
// splash's timeline.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/CLanguage.h"
#include "base/GameSceneName.h"
#include "base/ResourceManager.h"
#include "engine/engine.h"
#include "model/CFormationConfig.h"
#include "model/PVEManager.h"
#include "newBattle/BattleDialogue.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/ShellScene.h"

namespace {

// ---------------------------------------------------------------- UTF-8

const std::string kTwoByte = "\xC3\xA9";        // e with an acute accent
// These strings must stay above kUtf8: objects at namespace scope in one file are initialised in
// the order of their definitions, and the table below joins them into its texts.
const std::string kThreeByte = "\xE6\x88\x98";  // a Chinese character

// start, length and characters count whole characters, but space is a byte offset, or -1 for none.
// In the case with a three-byte character on each side of the space, the space is the second
// character and yet is expected at 3, after the three bytes before it.
struct Utf8Case {
    const char* name;
    std::string text;
    size_t start, length;
    std::string substr;
    int characters;
    int space;
};

// For the two malformed texts the cut is expected to be empty and the space -1, although both
// contain a space. The count still goes on: "a\xFF b" gives 4, and "\x80 a" gives 2 because a lone
// continuation byte adds nothing.
const std::vector<Utf8Case> kUtf8 = {
    {"ALetterAndATwoByteCharacter", "a" + kTwoByte, 1, 1, kTwoByte, 2, -1},
    {"SpacesBetweenLetters", "a b c", 2, 3, "b c", 5, 3},
    {"ToTheEndWithTheLargestLength", "ab" + kThreeByte + "c", 1, std::string::npos, "b" + kThreeByte + "c", 4, -1},
    {"ALengthPastTheEnd", kThreeByte + " " + kThreeByte, 1, 10, " " + kThreeByte, 3, 3},
    {"AStartAtTheEnd", "abc", 3, 1, "", 3, -1},
    {"ABrokenLeadByte", std::string("a\xFF b"), 0, 3, "", 4, -1},
    {"AContinuationByteWhereACharacterBegins", std::string("\x80 a"), 0, 1, "", 2, -1},
};

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, CountsCutsAndFindsTheLastSpaceByCharacters) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(utf8_substr(c.text, c.start, c.length), c.substr);
    EXPECT_EQ(utf8_length(c.text), c.characters);
    EXPECT_EQ(lastspace(c.text), c.space);
}

// The name field becomes part of the test's name, so it has to be unique in the table and made
// only of characters that gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8, testing::ValuesIn(kUtf8), testsupport::caseNames(&Utf8Case::name));

// ---------------------------------------------------------------- the tables and the talks

class DialogueTest : public testsupport::EngineTest {
protected:
    // Both tables and the language are in place before the scene resources load and before a test
    // body asks for a talk. The virtual language() and lines() are called here rather than in a
    // constructor, so a derived fixture's overrides take effect.
    void SetUp() override {
        EngineTest::SetUp();
        engine::UserDefault::getInstance()->setStringForKey("UserLanguage", language());
        // Battle 10102 has three waves; the legion is 110001 and 110002.
        write("t_battledialogue.xml",
              "<root>"
              "<row battleID=\"10102\" waveID=\"2\" dialogueID=\"1,2\" bossEnemyId=\"110002\"/>"
              "<row battleID=\"1\" waveID=\"11\" dialogueID=\"7\" bossEnemyId=\"0\"/>"
              "<row battleID=\"11\" waveID=\"1\" dialogueID=\"8\" bossEnemyId=\"0\"/>"
              "<row battleID=\"11\" waveID=\"1\" dialogueID=\"9\" bossEnemyId=\"0\"/>"
              "<stop/>"
              "<row battleID=\"10102\" waveID=\"1\" dialogueID=\"1\" bossEnemyId=\"0\"/>"
              "</root>");
        write("t_dialogue.xml", "<root>" + lines() + "</root>");
        testsupport::startLoadingScene(writableDir_);
        ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_BATTLE, {});
        pumpFor(1.5f);
        // Each group between the $ signs is one general followed by three more ids, with 0 for an
        // empty place. The generals here are 110001 and 110002, and the second is also the boss
        // enemy of wave 2's talk.
        CFormationConfig::Self()->initWithConfigInfo(
            "110001,120001,120002,120003$110002,120002,0,0$0,0,0,0$0,0,0,0$0,0,0,0");
        CFormationConfig::Self()->setFocusFormationRoom(0);
    }
    virtual std::string language() const { return "en"; }
    // Row 2 leaves out the _en attributes on purpose, so that the fall back to the plain text and
    // name can be checked. speakerType 2 puts the line on the enemy's side, 1 on the hero's.
    virtual std::string lines() const {
        return "<row dialogueID=\"1\" speakerType=\"2\" speakerPic=\"enemy_303\" speakerName=\"叛军\" "
               "speakerName_en=\"Rebel\" content=\"站住！\" content_en=\"Halt!\"/>"
               "<row dialogueID=\"2\" speakerType=\"1\" speakerPic=\"enemy_303\" speakerName=\"叛军\" "
               "content=\"让开。\"/>";
    }
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the cached entries are purged and the file is looked up again.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(writableDir_ + name) << text;
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // Null when there is no popped layer or when it is of another type, so the tests use it both
    // to reach the window and to prove that none is open.
    CDialogueFrame* window() { return dynamic_cast<CDialogueFrame*>(WindowManager::Self()->getPopLayer()); }
    void touch() {
        // Anywhere: the window takes every touch.
        director()->getTouchDispatcher()->tap(engine::Vec2(568.f, 320.f));
    }
};

// Battle 1 wave 11 and battle 11 wave 1 would share the key "111" if the digits were simply
// joined, so the pair must be kept apart.
TEST_F(DialogueTest, TalksAreKeyedByBattleAndWave) {
    AnalyzeXMLData* tables = AnalyzeXMLData::Self();
    const BattleTalk* first = tables->getElementByBattleIDandWaveID(1, 11);
    const BattleTalk* second = tables->getElementByBattleIDandWaveID(11, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getTalkID(), "7") << "battle 1 wave 11 and battle 11 wave 1 are two talks";
    EXPECT_EQ(second->getTalkID(), "9") << "a later row replaces the earlier";
    // The row for wave 1 stands after <stop/>, where the reading ends. Later tests rely on this as
    // well: wave 1 has no talk for them.
    EXPECT_EQ(tables->getElementByBattleIDandWaveID(10102, 1), nullptr) << "rows after one without attributes";
    const BattleTalk* talk = tables->getElementByBattleIDandWaveID(10102, 2);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->getBossEnemyIDs(), std::vector<int>{110002});
    const TalkWords* line = tables->getElementByTalkID(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getTalkString(), "Halt!");
    EXPECT_EQ(line->getEnemyName(), "Rebel");
    EXPECT_EQ(line->getEnemyID(), "enemy_303");
    // getHeroID gives the row's speakerType, not the id of a general.
    EXPECT_EQ(line->getHeroID(), 2);
    const TalkWords* plain = tables->getElementByTalkID(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTalkString(), "让开。") << "without the localised text, the plain one";
    EXPECT_EQ(plain->getEnemyName(), "叛军");
}

// The legion has two generals and wave 2 lists 110002 as a boss enemy, which leaves only 110001.
// Eight seeds are tried because an even choice between both would pass a single seed half of the
// time.
TEST_F(DialogueTest, TheTalkingGeneralIsNeverABossEnemy) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        engine::platform::seedRandom(seed);
        EXPECT_EQ(BattleDialogue::Self()->init(10102), 110001) << "seed " << seed;
    }
    EXPECT_EQ(BattleDialogue::Self()->init(10101), 0) << "a battle without talks";
}

// The only general is the one that the talk excludes, so init finds nobody and returns 0. The
// trigger must then still run the callback at once, or the battle would wait for a window that
// never opens.
TEST_F(DialogueTest, ALegionWithoutAnyoneToTalkEndsTheChoiceAndShowsNoTalk) {
    CFormationConfig::Self()->initWithConfigInfo("110002,120002,0,0$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0");
    CFormationConfig::Self()->setFocusFormationRoom(0);
    EXPECT_EQ(BattleDialogue::Self()->init(10102), 0);
    int done = 0;
    EXPECT_FALSE(BattleDialogue::Self()->trigger(1, [&] { ++done; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(window(), nullptr);
}

// trigger counts waves from 0 while the table counts from 1, so trigger(1) asks for wave 2. It
// returns true when a window opens and holds the callback until the window closes; on false the
// callback has already run.
TEST_F(DialogueTest, OnlyAWaveWithATalkOpensTheWindowUntilTheBattleIsCleared) {
    ASSERT_EQ(BattleDialogue::Self()->init(10102), 110001);
    int done = 0;
    EXPECT_FALSE(BattleDialogue::Self()->trigger(0, [&] { ++done; })) << "wave 1 has no talk";
    EXPECT_EQ(done, 1);
    EXPECT_EQ(window(), nullptr);

    EXPECT_TRUE(BattleDialogue::Self()->trigger(1, [&] { ++done; }));
    CDialogueFrame* frame = window();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(done, 1) << "the battle waits for the talk";
    // The left picture is built from the general that init chose, the right one from the row's
    // speakerPic, each with "_battle.png" added.
    EXPECT_EQ(frame->getLeftPic()->getFrameName(), "110001_battle.png");
    EXPECT_EQ(frame->getRightPic()->getFrameName(), "enemy_303_battle.png");
    EXPECT_FALSE(frame->getLeftLabel()->getString().empty()) << "the hero's name";
    EXPECT_EQ(frame->getRightLabel()->getString(), "Rebel");
    // The other side speaks first: the hero is covered, the speaker's name shown.
    EXPECT_TRUE(frame->getLeftCover()->isVisible());
    EXPECT_FALSE(frame->getRightCover()->isVisible());
    EXPECT_TRUE(frame->getRightLabelNode()->isVisible());
    EXPECT_FALSE(frame->getLeftLabelNode()->isVisible());
    // "Halt!" has five characters: one shows at once and the other four need 0.08 s, so the line
    // is complete here and the next touch moves on instead of completing it.
    pumpFor(0.2f);
    EXPECT_EQ(frame->getShownText(), "Halt!");
    touch();  // the next line: the hero speaks
    EXPECT_EQ(frame->getLineIndex(), 1);
    EXPECT_FALSE(frame->getLeftCover()->isVisible());
    EXPECT_TRUE(frame->getRightCover()->isVisible());
    EXPECT_TRUE(frame->getLeftLabelNode()->isVisible());
    touch();  // completes the line
    EXPECT_EQ(frame->getShownText(), "让开。");
    touch();  // the last line is dismissed
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(done, 2);
    pumpFor(0.2f);
    EXPECT_EQ(done, 2) << "the callback runs once";

    // init is not called again, so the talk that opened a moment ago is now refused by the state
    // of the battle alone.
    PVEManager::Self()->clearBattle(10102);
    EXPECT_FALSE(BattleDialogue::Self()->trigger(1, [&] { ++done; })) << "a cleared battle shows no talks";
    EXPECT_EQ(done, 3);
    EXPECT_EQ(window(), nullptr);
}

// ---------------------------------------------------------------- pages

struct PageCase {
    // line is written to both content and content_en, so the language changes the paging rule and
    // not the text.
    const char* name;
    const char* language;
    std::string line;
    std::vector<int> pages;  // characters per page; empty: check the English rule
};

// Every seventh character is a space, at 6, 13, 20 and so on up to 104. Breaking 250 characters
// before the last space among 105 gives pages of 104, 98 and 48, where the later pages begin with
// the space.
std::string wordsOf(int characters) {
    std::string out;
    for (int i = 0; static_cast<int>(out.size()) < characters; ++i)
        out += (i % 7 == 6) ? ' ' : static_cast<char>('a' + i % 26);
    return out.substr(0, static_cast<size_t>(characters));
}

const std::vector<PageCase> kPages = {
    {"EnglishBreaksBeforeTheLastSpaceOfAHundredAndFive", "en", wordsOf(250), {}},
    {"OtherLanguagesCutFortyFourCharacters", "zh", std::string(100, 'x'), {44, 44, 12}},
};

// WithParamInterface is used because DialogueTest already derives from the gtest test class;
// TestWithParam would bring in a second copy of that base.
class DialoguePages : public DialogueTest, public testing::WithParamInterface<PageCase> {
protected:
    std::string language() const override { return GetParam().language; }
    // Only dialogue 1 gets a row although the talk lists "1,2", so the talk ends with a line that
    // has nothing to show.
    std::string lines() const override {
        return "<row dialogueID=\"1\" speakerType=\"1\" speakerPic=\"enemy_303\" speakerName=\"x\" content=\"" +
               GetParam().line + "\" content_en=\"" + GetParam().line + "\"/>";
    }
};

TEST_P(DialoguePages, AreTypedOneCharacterEveryFiftiethOfASecond) {
    const PageCase& c = GetParam();
    ASSERT_EQ(BattleDialogue::Self()->init(10102), 110001);
    bool closed = false;
    ASSERT_TRUE(BattleDialogue::Self()->trigger(1, [&] { closed = true; }));
    CDialogueFrame* frame = window();
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> pages;
    std::string all;
    for (;;) {
        // Ends the test if the pages never add up to the whole line, which would otherwise keep
        // the loop running.
        ASSERT_LT(pages.size(), 10u);
        // Typing: one character at once, then one every 0.02 s.
        EXPECT_EQ(utf8_length(frame->getShownText()), 1);
        // Ten steps of 0.01 s type five more characters after the first, with one either way
        // allowed for rounding. A page must be clearly longer than that, or the next touch would
        // turn it instead of completing it; the shortest here has 12.
        pumpFor(0.1f, 0.02f / 2);
        EXPECT_NEAR(utf8_length(frame->getShownText()), 6, 1);
        touch();  // completes the page
        pages.push_back(frame->getShownText());
        all += pages.back();
        touch();  // the next page, or the next line
        if (all.size() >= c.line.size()) break;
    }
    EXPECT_FALSE(closed) << "the talk's second line has no row";
    touch();  // it shows nothing and moves on
    EXPECT_TRUE(closed);
    EXPECT_EQ(all, c.line);
    if (!c.pages.empty()) {
        std::vector<int> sizes;
        for (const std::string& page : pages) sizes.push_back(utf8_length(page));
        EXPECT_EQ(sizes, c.pages);
        return;
    }
    // at is the offset in the line just behind page i, which is where the next page starts: 104
    // after the first page.
    size_t at = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_LE(pages[i].size(), 105u) << i;
        at += pages[i].size();
        if (i + 1 < pages.size()) {
            EXPECT_EQ(c.line[at], ' ') << "page " << i << " ends before a space";
        }
    }
    // Two pages of at most 105 characters hold 210, too few for 250.
    EXPECT_GE(pages.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialoguePages, testing::ValuesIn(kPages), testsupport::caseNames(&PageCase::name));

// ---------------------------------------------------------------- the boss splash

class BossSplashTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "en");
        testsupport::startLoadingScene(writableDir_);
        ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_BATTLE, {});
        pumpFor(1.5f);
    }
};

// The steps bracket the timeline: at 2.0 s the splash is still attached and the callback has not
// run, and by 2.3 s both have changed.
TEST_F(BossSplashTest, AnnouncesTheBossThenRemovesItselfAndGoesOn) {
    int done = 0;
    CBossLayer* splash = CBossLayer::create(1000201, nullptr, [&] { ++done; });
    // Keeps the splash alive after it removes itself from the scene, so that its parent can still
    // be read below.
    engine::RefPtr<CBossLayer> held(splash);
    engine::Scene* scene = runScene();
    scene->addChild(splash);
    std::vector<engine::LabelTTF*> labels = engine::findAllOfType<engine::LabelTTF>(splash);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "Bandit Chief");
    EXPECT_EQ(labels[0]->getFontSize(), 40.f);
    for (engine::Sprite* sprite : engine::findAllOfType<engine::Sprite>(splash))
        EXPECT_EQ(sprite->getOpacity(), 0) << sprite->getFrameName() << " starts transparent";
    engine::Sprite* portrait = nullptr;
    for (engine::Sprite* sprite : engine::findAllOfType<engine::Sprite>(splash))
        if (sprite->getFrameName() == "enemy_307_detail.png") portrait = sprite;
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->getPosition(), engine::Vec2(88.f + 480.f, 320.f));
    pumpFor(1.f, 1.f / 60.f);
    EXPECT_EQ(portrait->getOpacity(), 255) << "the portrait is up";
    pumpFor(1.f, 1.f / 60.f);  // 2.0 s
    EXPECT_EQ(done, 0);
    EXPECT_EQ(splash->getParent(), scene);
    pumpFor(0.3f, 1.f / 60.f);  // 2.3 s
    EXPECT_EQ(done, 1);
    EXPECT_EQ(splash->getParent(), nullptr);
    // Runs on past the end to show that the callback is not repeated.
    pumpFor(0.5f, 1.f / 60.f);
    EXPECT_EQ(done, 1);
}

}  // namespace
