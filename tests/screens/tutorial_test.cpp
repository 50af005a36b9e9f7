// The tutorial: the sample guides run through triggers and taps on a signed-in
// account, the guide file's rows, the condition tables, the manager's states,
// and the guides it refuses to run.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>

#include "FlowFixture.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "newBattle/NewBattleData.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/NewGameGuideLayer.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"

namespace {

// guide() is a singleton, so a guide left running by one line of a test is what the next line
// meets. A test with its own rows calls writeGuides() first and then has them read, either by
// signing in and entering the hub or by initGuide().
class TutorialTest : public FlowTest {
protected:
    NewGameGuideManager* guide() { return NewGameGuideManager::Self(); }
    NewGameGuideLayer* shown() { return guide()->getShownLayer(); }
    // Gives a marker text when nothing is shown, when the step is a click step or when the text
    // step has no label. A wrong step therefore shows up as a readable mismatch in EXPECT_EQ and
    // not as a null dereference.
    std::string shownPage() {
        auto* text = dynamic_cast<NewGameGuideLayerText*>(shown());
        return text && text->getTextLabel() ? text->getTextLabel()->getString() : "(no text step)";
    }
    // Replaces the guide file the game reads (it comes before the sample's).
    void writeGuides(const std::string& rows) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file. The purge comes after that, so that the next read finds the new file and not
        // what was cached before.
        std::ofstream(writableDir_ + "t_gameGuide.xml") << "<root>" << rows << "</root>";
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // A tap anywhere outside the guided controls.
    void tapEmpty() { tapAt(60, 600); }
    // The values come in the order of the requests. Each one is the whole list of recorded guides,
    // such as "1,2" and then "1,2,3", so back() is the latest state of the record.
    std::vector<std::string> tutorialSent() { return sentParams("user/UpdateTutorial", "text"); }
};

// ---------------------------------------------------------------- the sample guides

TEST_F(TutorialTest, SampleGuidesRunOnTriggersAndTaps) {
    // The energy and gems set here are the start values for the guided purchase near the end of
    // the test, which expects 70 energy and 250 gems afterwards.
    ASSERT_TRUE(login({{"level", "1"}, {"tutorial", ""}, {"energy", "10"}, {"gems", "300"}}));
    enterMainScene();

    // Guide 1 starts as the hub is entered: the hub alone, the adviser's first page.
    ASSERT_EQ(guide()->getRunningGuide(), 1);
    ASSERT_NE(dynamic_cast<NewGameGuideLayerText*>(shown()), nullptr);
    EXPECT_EQ(shown()->getParent(), WindowManager::Self()->getRunScene());
    // This is one below the largest 32-bit int, so the guide lies over its ordinary siblings. It
    // is a child of the scene and not a window, which is why the window count checked next stays
    // at 1.
    EXPECT_EQ(shown()->getZOrder(), 2147483646);
    EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), 1u);
    EXPECT_EQ(shownPage(), "Welcome, my lord, to an age of war.");
    // fireTrigger() returns the id of the guide that the trigger started or carried to another
    // step. A 0 can mean that nothing took the trigger or that it ended the guide, so a 0 has to
    // be read together with what is shown afterwards.
    EXPECT_EQ(guide()->fireTrigger("select"), 0) << "a text step ends on textEnd only";
    tapEmpty();
    EXPECT_EQ(shownPage(), "Warlords rise everywhere, and we must raise an army too.");
    // With the tap above, three taps end the first step. A tap turns the page, and on the last
    // page it reports textEnd, which is the trigger this step waits for.
    tapEmpty();
    tapEmpty();
    // The second step has no open condition: it follows at once.
    EXPECT_EQ(shownPage(), "Tap anywhere to start the battle.");
    // Taken before the last tap: if the id were 10000 already, the check after the tap could not
    // prove that the end action set it.
    EXPECT_NE(NewBattleData::getInstance()->getBattleId(), 10000);
    tapEmpty();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(guide()->getRunningGuide(), 0);
    // True means that the guide is not waiting to be played. That holds for a finished guide, as
    // here, and also for one that was refused when the file was read, so it is no proof of
    // completion by itself.
    EXPECT_TRUE(guide()->chackGuide(1));
    EXPECT_EQ(NewBattleData::getInstance()->getBattleId(), 10000) << "GotoBattle:10000 starts the tutorial battle";
    // The record goes out as a request, so the server's profile is compared after that request has
    // been seen.
    ASSERT_TRUE(waitForRequests("user/UpdateTutorial", 1));
    EXPECT_EQ(serverProfile("tutorial"), "1");

    // Back after the tutorial battle, cleared and level 3: guide 2 scrolls the
    // town and leads to the village gate.
    std::vector<int> offsets;
    // The observer is registered under the fixture's address and its lambda holds the local vector
    // by reference, so it must not outlive this function.
    engine::NotificationCenter::getInstance()->addObserver(this, "MainPageContentOffset", [&](engine::Ref* o) {
        if (auto* n = dynamic_cast<engine::Integer*>(o)) offsets.push_back(n->getValue());
    });
    switchAndSettle(GAME_SCENE_LOADING);
    // The battle is not played here. The profile sent at this second sign-in carries its result,
    // and the hub is entered afterwards so that guide 2 finds the new level and the cleared stage.
    ASSERT_TRUE(login({{"level", "3"}, {"clearedBattles", "10000"}}));
    switchAndSettle(GAME_SCENE_MAIN);
    // Removed before the next ASSERT, which could leave the function while the lambda still refers
    // to the local vector.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    ASSERT_EQ(guide()->getRunningGuide(), 2);
    // Comparing the whole vector also checks the count: a second notification with the same 120
    // would fail.
    EXPECT_EQ(offsets, std::vector<int>{120});
    tapEmpty();
    tapEmpty();
    EXPECT_EQ(guide()->getRunningGuide(), 0);
    ASSERT_TRUE(waitForRequests("user/creatbattle_pve1", 1));
    EXPECT_EQ(sentParams("user/creatbattle_pve1", "id"), std::vector<std::string>{"10101"});
    ASSERT_TRUE(waitForRequests("user/UpdateTutorial", 2));
    EXPECT_EQ(tutorialSent().back(), "1,2");
    // The village gate is won; back on the hub.
    switchAndSettle(GAME_SCENE_MAIN);
    settle();

    // Stage 10101 won: the first energy purchase is guided. The dialog's
    // appearance starts guide 3, whose hole lies over the dialog's OK button.
    PVEManager::Self()->clearBattle(10101);
    // The stage is cleared before this call because the call itself brings up the dialog, whose
    // appearance is the trigger. Conditions are tested at that moment, so clearing the stage later
    // would come too late for it.
    WindowManager::Self()->buyEnergy();
    ASSERT_EQ(guide()->getRunningGuide(), 3);
    auto* click = dynamic_cast<NewGameGuideLayerClick*>(shown());
    ASSERT_NE(click, nullptr);
    auto* dialog = dynamic_cast<CLayerConfirmationDialog*>(WindowManager::Self()->getPopLayer());
    ASSERT_NE(dialog, nullptr);
    engine::Node* ok = dialog->getChildByName("box")->getChildByTag(CLayerConfirmationDialog::kTagOk);
    ASSERT_NE(ok, nullptr);
    // Half the content size is the button's centre in its own coordinates. The conversion to world
    // space makes it comparable with the hole and usable as a tap position.
    engine::Vec2 okCentre =
        ok->convertToWorldSpace(engine::Vec2(ok->getContentSize().width / 2, ok->getContentSize().height / 2));
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(click->getStep().pointerRect.size(), 1u);
    EXPECT_TRUE(click->getStep().pointerRect[0].containsPoint(okCentre)) << "the hole covers the OK button";

    // Outside the hole nothing below is reached.
    tapAt(477.5f, 236);  // over the dialog's Cancel button
    // Both pointers unchanged means two things: the tap did not reach the Cancel button, and it
    // did not count as the end of the step either.
    EXPECT_EQ(WindowManager::Self()->getPopLayer(), dialog);
    EXPECT_EQ(shown(), click);
    // Inside, the tap reaches OK: the purchase goes out and the step ends on "select".
    director()->getTouchDispatcher()->tap(okCentre);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(guide()->chackGuide(3));
    // Just the address is compared here. After the tap the dialog may be gone, so it must not be
    // dereferenced from this line on.
    EXPECT_NE(WindowManager::Self()->getPopLayer(), dialog);
    ASSERT_TRUE(waitForRequests("User/BuyEn", 1));
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 70);
    EXPECT_EQ(DB_User::GetData()->getRMB(), 250);
    ASSERT_TRUE(waitForRequests("user/UpdateTutorial", 3));
    EXPECT_EQ(tutorialSent().back(), "1,2,3");

    // In the village-gate battle, guide 4 follows the battle's own triggers.
    EXPECT_EQ(guide()->fireTrigger("newRound"), 4);
    EXPECT_EQ(shownPage(), "Each round, pick up to five cards to make a hand.");
    tapEmpty();
    ASSERT_NE(dynamic_cast<NewGameGuideLayerClick*>(shown()), nullptr);
    // The click step waits for selectedPoker, so the general "select" leaves it standing. The next
    // line sends the awaited name and gets the 4 of a guide that has moved on.
    EXPECT_EQ(guide()->fireTrigger("select"), 0);
    EXPECT_EQ(guide()->fireTrigger("selectedPoker"), 4);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->getStep().pointerCircle.size(), 1u) << "the enemy step";
    EXPECT_EQ(guide()->fireTrigger("selectedEnemy"), 4);
    // The selectedEnemy trigger still gave 4, so the guide was running up to here. This 0 is the
    // guide ending on runBattle, which the null layer on the next line confirms.
    EXPECT_EQ(guide()->fireTrigger("runBattle"), 0) << "the guide is done";
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(guide()->chackGuide(4));

    // Read again, only the guides still to do are pending: 2 until the village
    // gate's general has joined, 7 until the SP bar is full; 6 names a screen
    // the game does not have.
    guide()->initGuide();
    // Guides 1, 3 and 4 give true because they are on record, and 6 because it was refused.
    for (int id : {1, 3, 4, 6}) EXPECT_TRUE(guide()->chackGuide(id)) << id;
    // Guide 2 was played and is in the list sent earlier, yet it is pending again after the
    // reload. Here the record does not settle it: the general in the backpack does.
    EXPECT_FALSE(guide()->chackGuide(2));
    EXPECT_FALSE(guide()->chackGuide(7));
    // The item is added before the next initGuide(), since that call is what decides again which
    // guides are pending.
    _ItemInfo general;
    general.itemId = 110013;
    general.count = 1;
    Backpack::pSelf()->add_Item(110013, general, "battle");
    guide()->initGuide();
    EXPECT_TRUE(guide()->chackGuide(2));
    EXPECT_EQ(guide()->fireTrigger("newRound"), 0);
    // The same trigger gave 0 on the line before. No reload lies between the two calls, so the SP
    // value is read at the moment the trigger fires.
    NewBattleData::getInstance()->setCurrentSP(100);
    EXPECT_EQ(guide()->fireTrigger("newRound"), 7);
}

// ---------------------------------------------------------------- states

TEST_F(TutorialTest, GuidesStartOnTheirFirstStepAndInIdOrder) {
    // The rows stand in the order 7, 3, 5 on purpose. popupView fits both 7 and 3, and the
    // expected 3 shows that the lower id wins and not the place in the file.
    writeGuides(R"(<row id="7" type="text" openCondition="popupView" text="seven"/>
                   <row id="3" type="text" openCondition="popupView" text="three"/>
                   <row id="5" type="text" text="never by itself"/>)");
    ASSERT_TRUE(login());
    guide()->initGuide();
    // Guide 5 has no open condition. Although chackOpenCondition() accepts an empty list, these
    // four triggers do not start it: an empty list lets a later step follow, but does not begin a
    // guide.
    for (const char* t : {"location", "select", "textEnd", "newRound"}) EXPECT_EQ(guide()->fireTrigger(t), 0) << t;
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(guide()->fireTrigger("popupView"), 3);
    EXPECT_EQ(shownPage(), "three");
    EXPECT_TRUE(guide()->isShowingGuide());
}

// Rows with the same id are the steps of one guide in file order. Step a ends on textEnd, b has no
// end list and c ends on select. Each part of the test therefore sends one trigger that fits and,
// for a and c, one that does not.
TEST_F(TutorialTest, TextStepsEndOnTheirEndListOnly) {
    writeGuides(R"(<row id="1" type="text" openCondition="closeView" endCondition="textEnd" text="a"/>
                   <row id="1" type="text" text="b"/>
                   <row id="1" type="text" endCondition="select" text="c"/>)");
    ASSERT_TRUE(login());
    enterMainScene();
    guide()->initGuide();
    ASSERT_EQ(guide()->fireTrigger("closeView"), 1);
    EXPECT_EQ(guide()->fireTrigger("select"), 0);
    EXPECT_EQ(shownPage(), "a");
    EXPECT_EQ(guide()->fireTrigger("textEnd"), 1);
    EXPECT_EQ(shownPage(), "b");
    EXPECT_EQ(guide()->fireTrigger("select"), 1) << "an empty end list holds for any trigger";
    EXPECT_EQ(shownPage(), "c");
    tapEmpty();  // its last page reports textEnd, which this step does not wait for
    EXPECT_EQ(shownPage(), "c");
    // This 0 is the last step ending, whereas the first "select" of this test gave 0 because step
    // a did not take it. No row has an "end" attribute, so ending the guide records no id and it
    // stays pending.
    EXPECT_EQ(guide()->fireTrigger("select"), 0) << "the guide ended";
    EXPECT_FALSE(guide()->chackGuide(1)) << "never recorded: its steps had no end list";
}

TEST_F(TutorialTest, AGuideRecordedBeforeItsBattleDoesNotComeBack) {
    // The "end" list names the ids to record and endAction says what follows. The single page "go"
    // makes one tap enough: it reports textEnd, the step ends, 5 is recorded and the battle is
    // requested.
    writeGuides(R"(<row id="5" type="text" openCondition="location:100000" endCondition="textEnd" end="5"
                        endAction="GotoBattle:10101" text="go"/>)");
    ASSERT_TRUE(login());
    enterMainScene();
    ASSERT_EQ(guide()->getRunningGuide(), 5);
    tapEmpty();
    // The battle starts when its creation is answered; the guide is on record already.
    EXPECT_TRUE(DB_User::GetData()->isTutorialEnd(5));
    ASSERT_TRUE(waitForRequests("user/creatbattle_pve1", 1));
    EXPECT_EQ(sentParams("user/creatbattle_pve1", "id"), std::vector<std::string>{"10101"});
    ASSERT_TRUE(waitForRequests("user/UpdateTutorial", 1));
    EXPECT_EQ(tutorialSent(), std::vector<std::string>{"5"});
    // If the record were written after the battle's answer, a reload at this point could find the
    // guide pending and start it a second time.
    guide()->initGuide();  // as after the battle
    EXPECT_TRUE(guide()->chackGuide(5));
    EXPECT_EQ(guide()->fireTrigger("location"), 0);
}

TEST_F(TutorialTest, AReloadKeepsTheRunningGuideWaitingForItsFirstStep) {
    writeGuides(R"(<row id="2" type="click" openCondition="popupView" endCondition="select"/>
                   <row id="2" type="click" openCondition="closeView" endCondition="select"/>)");
    ASSERT_TRUE(login());
    guide()->initGuide();
    ASSERT_EQ(guide()->fireTrigger("popupView"), 2);
    // The first step is over and the guide is still running, so the return value is 2 although no
    // layer is up. A running guide and a shown guide are separate states.
    EXPECT_EQ(guide()->fireTrigger("select"), 2);
    EXPECT_EQ(shown(), nullptr) << "waiting for the second step's open condition";
    guide()->initGuide();
    EXPECT_EQ(guide()->getRunningGuide(), 2);
    // Reading the file again replaces the steps. If they were appended to the old ones, there
    // would be four here.
    ASSERT_EQ(guide()->getGuideSteps(2)->size(), 2u);
    // The reload goes back to step one, so closeView, the condition of step two, no longer does
    // anything and popupView is needed again.
    EXPECT_EQ(guide()->fireTrigger("closeView"), 0) << "the first step again, not the second";
    EXPECT_EQ(guide()->fireTrigger("popupView"), 2);
    EXPECT_NE(shown(), nullptr);
}

TEST_F(TutorialTest, UnusableGuidesAreLoggedAndSkipped) {
    // Guides 10 to 14 each have one unusable part: an unknown trigger name, a location, a stage,
    // an end condition and a battle. In guide 13 the first row is good, but a bad second row drops
    // the whole guide, since the player would otherwise be stuck halfway.
    writeGuides(R"(<row id="10" type="text" openCondition="bogus" text="x"/>
                   <row id="11" type="text" openCondition="location:123456" text="x"/>
                   <row id="12" type="text" openCondition="battleClear:999" text="x"/>
                   <row id="13" type="click" openCondition="popupView"/>
                   <row id="13" type="text" endCondition="nonsense" text="stuck for ever"/>
                   <row id="14" type="text" openCondition="popupView" endAction="GotoBattle:4242" text="x"/>
                   <row id="15" type="strange" openCondition="popupView"/>
                   <row id="16" type="text" openCondition="popupView;battleClear:10101" text="fine"/>
                   <row type="text" openCondition="popupView" text="no id"/>)");
    // Stage 10101 is cleared so that guide 16 could start on popupView. That it does not start
    // later is then due to guide 15 alone.
    ASSERT_TRUE(login({{"clearedBattles", "10000,10101"}}));
    // The capture has to exist before initGuide(), because the refusals are logged while the file
    // is being read.
    engine::LogCapture log;
    guide()->initGuide();
    for (int id : {10, 11, 12, 13, 14}) {
        EXPECT_TRUE(guide()->chackGuide(id)) << id;
        EXPECT_TRUE(log.contains("@@ GUIDE: guide " + std::to_string(id) + " skipped")) << id;
    }
    EXPECT_FALSE(guide()->chackGuide(15)) << "a step of another type only waits";
    EXPECT_FALSE(guide()->chackGuide(16));
    // Guides 15 and 16 both open on popupView. The lower id takes it, and while 15 waits without a
    // layer, 16 cannot start, so the screen stays empty.
    for (const char* t : {"popupView", "closeView", "select", "textEnd", "location"}) guide()->fireTrigger(t);
    EXPECT_EQ(shown(), nullptr) << "guide 15 shows nothing and waits";
    EXPECT_EQ(guide()->getRunningGuide(), 15);

    // A file that does not parse gives no tutorial.
    std::ofstream(writableDir_ + "t_gameGuide.xml") << "<root><row id=\"1\"";
    engine::FileUtils::getInstance()->purgeCachedEntries();
    guide()->initGuide();
    // Guide 16 was pending until now. True here means that the list from the former file was
    // dropped and not kept as a fallback.
    EXPECT_TRUE(guide()->chackGuide(16));
    EXPECT_TRUE(log.contains("t_gameGuide.xml - does not parse"));
}

// ---------------------------------------------------------------- conditions

struct OpenCase {
    const char* name;
    // Each entry is a name or name:argument, as a row's list looks after it has been split at the
    // semicolons. EndConditions uses the same struct.
    std::vector<std::string> list;
    const char* trigger;
    bool expected;
};

TEST_F(TutorialTest, OpenConditions) {
    // With no rows, no guide starts as the hub is entered, and the table below meets a manager at
    // rest.
    writeGuides("");
    ASSERT_TRUE(login({{"level", "5"}, {"clearedBattles", "10000,10101"}}));
    enterMainScene();  // the hub is the top window
    NewBattleData::getInstance()->setCurrentSP(60);
    // All entries of a list must hold: level:6 fails the list although the location fits.
    // location, level, battleClear and sp look at the game's state whatever the trigger is, while
    // names such as newRound are compared with the trigger. Levels and SP hold at equality, so
    // sp:60 passes at 60 and sp:61 does not.
    const std::vector<OpenCase> cases = {
        {"location and level on the hub", {"location:100000", "level:5"}, "location", true},
        {"location compares the window, not the trigger", {"location:100000", "level:5"}, "select", true},
        {"a level above the player's", {"location:100000", "level:6"}, "location", false},
        {"another view", {"location:100200"}, "location", false},
        {"a cleared stage, whatever the trigger", {"battleClear:10101"}, "tabChange", true},
        {"a stage not cleared", {"battleClear:10102"}, "tabChange", false},
        {"trigger names", {"newRound"}, "newRound", true},
        {"another trigger", {"newRound"}, "newWave", false},
        {"SP reached", {"sp:60"}, "x", true},
        {"SP not reached", {"sp:61"}, "x", false},
        {"null holds", {"null"}, "x", true},
        {"an empty list holds", {}, "x", true},
        {"a name outside the table", {"popupView", "bogus"}, "popupView", false},
    };
    for (const auto& c : cases) EXPECT_EQ(guide()->chackOpenCondition(c.list, c.trigger), c.expected) << c.name;

    // Another window on top: the hub is no longer what "location" sees; an
    // empty stack counts as the hub.
    WindowManager::Self()->addWindow(RecordingWindow::create);
    EXPECT_FALSE(guide()->chackOpenCondition({"location:100000"}, "location"));
    // -1 is the location the test's own window answers to, so a row cannot take it for the hub.
    EXPECT_TRUE(guide()->chackOpenCondition({"location:-1"}, "location"));
    WindowManager::Self()->removeAll();
    EXPECT_TRUE(guide()->chackOpenCondition({"location:100000"}, "location"));
}

TEST_F(TutorialTest, EndConditions) {
    // Differences from the open conditions: null holds there and fails here. One trigger can match
    // just one name and all names must match, so a list with two different names cannot end a
    // step.
    const std::vector<OpenCase> cases = {
        {"empty holds for anything", {}, "whatever", true},
        {"its trigger", {"select"}, "select", true},
        {"the argument is ignored", {"select:3"}, "select", true},
        {"another trigger", {"select"}, "popupView", false},
        {"null never holds", {"null"}, "null", false},
        {"two names never hold together", {"select", "popupView"}, "select", false},
        {"a name outside the table", {"bogus"}, "bogus", false},
    };
    for (const auto& c : cases) EXPECT_EQ(guide()->chackEndCondition(c.list, c.trigger), c.expected) << c.name;
}

// ---------------------------------------------------------------- rows

struct RowCase {
    const char* name;
    const char* attributes;
    std::function<void(const NewGuideItem&)> check;
};

// Built on ScreensTest and not on FlowTest: reading a row needs no signed-in account.
class GuideRowTest : public ScreensTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(GuideRowTest, Reads) {
    tinyxml2::XMLDocument doc;
    std::string xml = std::string("<row ") + GetParam().attributes + "/>";
    ASSERT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    // An ASSERT inside a check leaves the lambda and not this function. That is enough, as nothing
    // follows the call.
    GetParam().check(NewGuideItem::fromRow(*doc.RootElement()));
}

using engine::Vec2;

const RowCase kRows[] = {
    {"Defaults", R"(id="5")",
     [](const NewGuideItem& s) {
         EXPECT_EQ(s.id, 5);
         EXPECT_EQ(s.index, -1);
         EXPECT_EQ(s.type, "click");
         EXPECT_EQ(s.getType(), NewGuideItem::kTypeClick);
         EXPECT_EQ(s.usherPos, Vec2(234, 324));
         EXPECT_EQ(s.textPos, Vec2(568, 111.5f));
         EXPECT_TRUE(s.text.empty() && s.pointer.empty() && s.pointerRect.empty() && s.end.empty());
         EXPECT_EQ(s.ContentOffset, 0);
     }},
    {"NoId", R"(type="text" text="a")", [](const NewGuideItem& s) { EXPECT_EQ(s.id, -1); }},
    {"EmptyId", R"(id="" type="text")", [](const NewGuideItem& s) { EXPECT_EQ(s.id, -1); }},
    {"PositionsFromTheTop", R"(id="1" index="4" usherPos="100,200" textPos="10,20,30,40" pointerTextPos="5,600")",
     [](const NewGuideItem& s) {
         EXPECT_EQ(s.index, 4);
         // Rows count y from the top of a 640-point screen and the item counts it from the bottom:
         // 640 - 200 = 440. In the same way textPos gets 640 - 40 = 600 and pointerTextPos 640 -
         // 600 = 40.
         EXPECT_EQ(s.usherPos, Vec2(100, 440));
         EXPECT_EQ(s.textPos, Vec2(10, 600)) << "the first and the last number";
         EXPECT_EQ(s.pointerTextPos, Vec2(5, 40));
     }},
    {"ListsDropEmptyFields", R"(id="1" end=";3;;4;" endCondition=";select;;" openCondition="location:100000;;level:5")",
     [](const NewGuideItem& s) {
         EXPECT_EQ(s.end, (std::vector<int>{3, 4}));
         EXPECT_EQ(s.endCondition, std::vector<std::string>{"select"});
         EXPECT_EQ(s.openCondition, (std::vector<std::string>{"location:100000", "level:5"}));
     }},
    {"LanguageTextWinsEvenEmpty", R"(id="1" text="甲;乙" text_en="" pointerText="丙" pointerText_en="")",
     [](const NewGuideItem& s) {
         // The attribute for the language is present but empty. Its presence decides, not its
         // content, so the plain text is not used as a fallback.
         EXPECT_TRUE(s.text.empty());
         EXPECT_EQ(s.pointerText, "");
     }},
    {"PlainTextWithoutTheLanguage", R"(id="1" type="text" text=";甲;;乙;" ContentOffset="120")",
     [](const NewGuideItem& s) {
         EXPECT_EQ(s.text, (std::vector<std::string>{"甲", "乙"}));
         EXPECT_EQ(s.getType(), NewGuideItem::kTypeText);
         EXPECT_EQ(s.ContentOffset, 120);
     }},
    {"Rectangles", R"(id="1" pointerRect="620,430,743.7,378;10,100,20,150;1,2,3")",
     [](const NewGuideItem& s) {
         ASSERT_EQ(s.pointerRect.size(), 2u) << "three numbers are no rectangle";
         // The four numbers are two corners. x is 620, y is 640 - 430 = 210, the width is 743.7 -
         // 620 without its fraction and the height is 430 - 378 = 52. In the next rectangle y
         // comes from the first corner again, 640 - 100 = 540, and the height is the distance 50
         // whatever the order.
         EXPECT_EQ(s.pointerRect[0], engine::Rect(620, 210, 123, 52));
         EXPECT_EQ(s.pointerRect[1], engine::Rect(10, 540, 10, 50));
     }},
    {"Circles", R"(id="1" pointerCircle="850,300,180;0,0,0;1,1,99999")",
     [](const NewGuideItem& s) {
         ASSERT_EQ(s.pointerCircle.size(), 1u) << "no radius, and one far beyond the screen";
         EXPECT_EQ(s.pointerCircle[0].x, 850);
         EXPECT_EQ(s.pointerCircle[0].y, 340);
         // The third number is the diameter, so 180 gives a radius of 90.
         EXPECT_EQ(s.pointerCircle[0].radius, 90);
     }},
    {"PlainHands", R"(id="1" pointer="568,470,180;5")",
     [](const NewGuideItem& s) {
         ASSERT_EQ(s.pointer.size(), 2u);
         EXPECT_EQ(s.pointer[0].position, Vec2(568, 170));
         EXPECT_EQ(s.pointer[0].angle, 180);
         EXPECT_FALSE(s.pointer[0].action);
         EXPECT_EQ(s.pointer[1].position, Vec2(5, 640)) << "missing numbers count as 0";
         EXPECT_EQ(s.pointer[1].angle, 0);
     }},
    {"HandsWithTheirOwnMovement",
     R"(id="1" pointer="100,100,90,0,1,0.2,0.5,300,540;100,100,90,1,0,0,1,300,540;100,100,90,3,1,0,1,300,540")",
     [](const NewGuideItem& s) {
         ASSERT_EQ(s.pointer.size(), 3u);
         EXPECT_NE(dynamic_cast<engine::RepeatForever*>(s.pointer[0].action.get()), nullptr) << "repeat 0: for ever";
         EXPECT_NE(dynamic_cast<engine::Sequence*>(s.pointer[1].action.get()), nullptr) << "repeat 1: once";
         auto* thrice = dynamic_cast<engine::Repeat*>(s.pointer[2].action.get());
         ASSERT_NE(thrice, nullptr);
         // The fourth number is the repeat count, the fifth turns the reverse on and the seventh
         // is the duration: 3 * (1 + 1) = 6 seconds.
         EXPECT_FLOAT_EQ(thrice->getDuration(), 6.f) << "three times a move and its reverse";
     }},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores. The names in the condition tables are mere messages and may hold spaces.
INSTANTIATE_TEST_SUITE_P(Rows, GuideRowTest, ::testing::ValuesIn(kRows), testsupport::caseNames(&RowCase::name));

// Numbers far out of range, zero durations and negative repeats neither crash
// nor stall a frame.
TEST_F(TutorialTest, OddRowsAreSafeToShow) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(R"(<root><row id="1" pointer=";;1,2,3,-1,0,-5,0,1e30,-1e30;4,4,90,5,1,0,0,10,10;"
                              pointerRect="1,2,3,4;;9e9,0,-9e9,1;0,0,1e30,-1e30" pointerCircle="1,1,0;5,5,-4;1,1,1e12"
                              usherPos="," textPos="7" pointerText="x" ContentOffset="99999999999"/></root>)"),
              tinyxml2::XML_SUCCESS);
    NewGuideItem step = NewGuideItem::fromRow(*doc.RootElement()->FirstChildElement());
    // The empty fields between the semicolons are dropped, while both hands with odd numbers are
    // kept and have to be shown.
    ASSERT_EQ(step.pointer.size(), 2u);
    auto* layer = NewGameGuideLayerClick::create(step, [](NewGuideItem*) {});
    director()->getRunningScene()->addChild(layer);
    // Getting through these frames is the result itself. An action of no duration that repeats for
    // ever could otherwise hold a single frame without end.
    pumpFor(1.f);
    layer->removeFromParent();
    // The same odd item now goes into the other layer, which puts its positions and its empty text
    // to use there.
    step.type = "text";
    auto* text = NewGameGuideLayerText::create(step, [](NewGuideItem*) {});
    director()->getRunningScene()->addChild(text);
    pumpFor(0.5f);
    text->removeFromParent();
}

// A hand with its own movement goes by (tx, ty) minus its position, then hides
// and jumps back when it does not return.
TEST_F(TutorialTest, AHandMovesToItsTargetAndJumpsBack) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(R"(<row id="1" pointer="100,100,90,1,0,0,1,300,540"/>)"), tinyxml2::XML_SUCCESS);
    NewGuideItem step = NewGuideItem::fromRow(*doc.RootElement());
    auto* layer = NewGameGuideLayerClick::create(step, [](NewGuideItem*) {});
    runScene()->addChild(layer);
    engine::Node* hand = layer->getChildByName("hand");
    ASSERT_NE(hand, nullptr);
    pumpFor(0.5f);
    // The hand starts at (100, 640 - 100 = 540) and moves by (300 - 100, 540 - 540) = (200, 0) in
    // one second, so after half of it x is 200. A target flipped like the start would pull y down
    // towards 100.
    EXPECT_NEAR(hand->getPositionX(), 200, 2);
    EXPECT_NEAR(hand->getPositionY(), 540, 2) << "the target is taken as it stands";
    // Now 1.1 seconds have passed, which is beyond the one-second move. The hand is back at its
    // start and visible again, so the hiding covers just the jump.
    pumpFor(0.6f);
    EXPECT_NEAR(hand->getPositionX(), 100, 0.01);
    EXPECT_NEAR(hand->getPositionY(), 540, 0.01);
    EXPECT_TRUE(hand->isVisible());
    layer->removeFromParent();
}

}  // namespace
