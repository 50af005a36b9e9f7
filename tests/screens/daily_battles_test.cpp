// The daily battles and the weekly event on a signed-in account of the local
// game server, the windows opened as the hub opens them (one factory each
// through the window manager) and pressed by their names: the pillage set of
// the server's weekday, its selection, lock and runs; the day's boss
// challenge with its redraw for gems, its limits and a refused fetch; the
// event page built after its fetch, the rank cell redrawn on its answer, an
// attempt bought and refused; the entrance window's popups; a pillage battle
// and a boss won through the battle's auto button; the challenge's count
// redrawn after a recharge; and the next login agreeing with what was booked.
#include <gtest/gtest.h>

#include <fstream>

#include "FlowFixture.h"
#include "base/CLanguage.h"
#include "base/GameListener.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "campaign/BattleLegionSelectView.h"
#include "campaign/BattleSweepView.h"
#include "campaign/CLayerChallenge.h"
#include "campaign/CLayerEventEntrance.h"
#include "campaign/CLayerEventMainPage.h"
#include "campaign/EventPopups.h"
#include "campaign/WeekBattleSelectView.h"
#include "core/Battle.h"
#include "data/CScreenplay.h"
#include "engine/inspect/Inspect.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/GameSave.h"
#include "newBattle/CLayerBattleEndLevelUp.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"
#include "support/Taps.h"

namespace {

using Profile = std::map<std::string, std::string>;

// 2023-11-19 06:00 in UTC+8, a Sunday; Saturday 17:00 in the tests' own zone.
constexpr long kSunday = 1700344800;
// 2023-11-15 06:13:20 in UTC+8, a Wednesday (the fixture's clock).
constexpr long kWednesday = 1700000000;
// Step of simulated game time per frame. Thirty of these make one second, so the limits passed to
// stepUntil are game seconds and do not depend on how fast the machine runs.
constexpr float kFrame = 1.f / 30.f;

// Shared fixture of the daily window tests. A test first calls start (or startToWin) to shape the
// account and log in, then opens windows and presses their nodes by name, and last compares the
// client's DB_User with the server's profile. The void helpers use ASSERT macros, which return
// from the helper alone, so a test that depends on one has to look at HasFatalFailure afterwards.
class DailyTest : public FlowTest {
protected:
    // The guide table is replaced by an empty one on disk. The temporary stream closes at the end
    // of its statement, so the file is complete before the cached file entries are purged and a
    // later lookup can find it.
    void SetUp() override {
        FlowTest::SetUp();
        std::ofstream(writableDir_ + "t_gameGuide.xml") << "<root/>";
        engine::FileUtils::getInstance()->purgeCachedEntries();
        server_.withState([](devserver::GameState& s) {
            // The battle tables come from the game's own asset directory, which is why the tests
            // can name real battle ids, drops and thresholds.
            s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
            // A fixed seed makes the drawn bosses repeatable, which the comparison of the first
            // draw with the redraw relies on.
            s.challengeSeed = 3;
        });
    }
    // Logs in with a default lord on which `values` is laid key by key: {"energy", "0"} replaces
    // the 60 and leaves level 20 as it is. A failed login returns from here before the main scene
    // is entered.
    void start(Profile values, long now = kWednesday) {
        // The server's clock is set before the login, because the login is where the client learns
        // its weekday.
        server_.withState([now](devserver::GameState& s) { s.fixedNow = now; });
        Profile base = {{"level", "20"}, {"energy", "60"}, {"maxEnergy", "80"}, {"gems", "100"}, {"vipLevel", "2"}};
        for (const auto& [k, v] : values) base[k] = v;
        ASSERT_TRUE(login(base));
        enterMainScene();
        // Requests and toasts of the login and the main scene are dropped here, so that later
        // counts such as "one request" or "exactly this toast" cover what the test itself caused.
        server_.clearRequests();
        takeToasts();
    }
    // Adds the window, lets the answers to what it sent arrive and runs two more frames, so a
    // window that fetches on opening is returned with its data in place. The result is null when
    // the window on top is of another type.
    template <class T>
    T* open(const WindowFactory& factory, engine::Ref* argument = nullptr) {
        WindowManager::Self()->addWindow(factory, argument);
        settle();
        pump(2);
        return dynamic_cast<T*>(WindowManager::Self()->getPopLayer());
    }
    // The cast gives null when another type, or no window, is on top. The tests therefore use it
    // both to fetch an expected window and to show that one has been closed.
    template <class T>
    T* top() {
        return dynamic_cast<T*>(WindowManager::Self()->getPopLayer());
    }
    // Presses the node called `name` below `root`, then runs frames before and after the server's
    // answers so that follow-up requests and redraws are done on return. True says that the node
    // was found, not that the press was accepted: a locked battle that answers with a toast gives
    // true as well.
    bool tap(engine::Node* root, const std::string& name) {
        const bool found = testsupport::tapNamed(root, name);
        pump(2);
        settle();
        pump(2);
        return found;
    }
    // The Chinese text is the key of the language table. Expected texts go through the same lookup
    // as the windows' texts, so the tests hold in whichever language is loaded.
    static std::string tr(const char* chinese) { return CLanguage::Self()->getData(chinese); }
    // The lookup comes before the formatting, because the table's key holds the bare %d; a text
    // with the number already filled in would not be found.
    static std::string formatLevel(const char* chinese, int level) { return formatText(tr(chinese), level); }
    template <class T>
    static T* named(engine::Node* root, const std::string& name) {
        // Null when no node has the name or when the node is of another type, so a wrong type
        // reads like a missing node.
        return dynamic_cast<T*>(engine::findByName(root, name));
    }
    // The count goes up with a hold on touches and down with its release. Zero after an answer,
    // and above all after a refusal, shows that no window left the screen blocked.
    static bool touchesFree() { return CommonUtils::getTouchBlockCount() == 0; }
    // Frames of game time, each with the answers of what it sent, until `done`.
    bool stepUntil(const std::function<bool()>& done, float seconds) {
        // The condition is tested before each frame, so one that already holds costs no time, and
        // once more after the last frame. A limit of 20 seconds is about 600 frames; a failed tick
        // ends the wait early with false.
        for (float t = 0.f; t < seconds; t += kFrame) {
            if (done()) return true;
            if (!testsupport::tickAndAnswer(kFrame)) return false;
        }
        return done();
    }
    // Taps the window's fight button, then the fight button of the legion
    // choice that takes the window's place with the battle, which asks the
    // server for it with `request`.
    void fightThroughTheLegionChoice(engine::Layer* window, int battle, const std::string& request) {
        ASSERT_TRUE(tap(window, "fight"));
        // From here on the legion choice stands in the window's place, so the rest goes through
        // `legions` and no longer touches `window`.
        auto* legions = top<BattleLegionSelectView>();
        ASSERT_NE(legions, nullptr) << "the legion choice";
        EXPECT_EQ(legions->getBattleId(), battle);
        ASSERT_TRUE(tap(legions, "fight"));
        ASSERT_TRUE(waitForRequests(request, 1));
    }
    // Opens the challenge as the hub does, chooses the boss at `index` and
    // fights it through the legion choice; the boss's battle id (0 when
    // there is no such boss).
    int fightTheBoss(size_t index) {
        auto* window = open<CLayerChallenge>(CLayerChallenge::create);
        // ASSERT macros need a void function and this one returns an id, so a missing boss is
        // recorded with ADD_FAILURE and answered with 0. That failure is not fatal; callers have
        // to test HasFailure, as HasFatalFailure would miss it.
        if (!window || window->getBosses().size() <= index) {
            ADD_FAILURE() << "no boss " << index;
            return 0;
        }
        EXPECT_TRUE(tap(window, "boss" + std::to_string(index)));
        // The id is read while the challenge window is still open, since the fight button hands
        // its place to the legion choice.
        const int boss = window->getBosses()[index];
        fightThroughTheLegionChoice(window, boss, "User/CreateChallengeBattle_Pve");
        return boss;
    }
    // A lord past the tutorial (no guide covers the windows) whose enemies
    // fall at the first blow, so that the auto battle wins in a few rounds.
    void startToWin(Profile values) {
        // One hit point for each enemy in the server's tables, changed before the login so that
        // the whole session runs on the weakened enemies.
        server_.withState([](devserver::GameState& s) {
            for (auto& [id, enemy] : s.tables.enemies) enemy.maxHp = 1;
        });
        // Replaces whatever tutorial value the caller passed.
        values["tutorial"] = "1,2,3,4,6,7";
        start(values);
    }
    // On the battle the legion choice started: one tap on the auto button, the
    // battle fought to its victory screen, which is tapped away (and a level
    // rise's popup after it) back to the main scene.
    void winByTheAutoButton() {
        // The card choice runs at once instead of on a thread of its own, so
        // the game clock waits for each turn's choice however busy the machine is.
        NewBattleLayer::autoWorker() = [](std::function<void()> job) { job(); };
        // The raw pointer is captured by the waits below and is used up to the victory screen;
        // after the tap that leaves the battle it is not touched again.
        NewBattleLayer* battle = NewBattleLayer::getInstance();
        // The auto button is pressed in the choosing state, so the opening of the battle has to
        // run out first. On a timeout the message gives the state in which it got stuck.
        ASSERT_TRUE(stepUntil([battle] { return battle->getBattleState() == LS_CHOOSE; }, 20.f))
            << "state " << battle->getBattleState();
        for (float t = 0.f; t < 1.f; t += kFrame) ASSERT_TRUE(testsupport::tickAndAnswer(kFrame));  // cards settle
        NewBattleUI* hud = battle->getBattleUI();
        ASSERT_NE(hud, nullptr);
        ASSERT_TRUE(hud->isAutoButtonShown());
        ASSERT_TRUE(testsupport::tapNode(hud->getAutoButton()));
        // The limit is game time, about 18000 frames, and the wait ends as soon as the battle
        // halts.
        ASSERT_TRUE(stepUntil([battle] { return battle->getBattleState() == LS_HALTED; }, 600.f))
            << "state " << battle->getBattleState();
        // One request for the end of the battle: the result must be reported, and must not be
        // reported twice.
        ASSERT_EQ(server_.requestsTo("user/endbattle").size(), 1u);
        // A halted battle does not yet say who won. The reward screen below the battle layer is
        // what the test takes as the victory.
        auto victories = engine::findAllOfType<CLayerBattleEndRewardShow>(battle);
        ASSERT_EQ(victories.size(), 1u) << "won";
        CLayerBattleEndRewardShow* victory = victories[0];
        // The tap that closes the screen waits until its own animations and requests no longer
        // keep it busy.
        ASSERT_TRUE(stepUntil([victory] { return !victory->isBusy(); }, 5.f));
        tapAt(568, 600);
        pump(2);
        // The level-up popup depends on the experience won, so its absence is no failure. It is
        // searched for from the running scene, not from the battle layer.
        auto levelUps = engine::findAllOfType<CLayerBattleEndLevelUp>(director()->getRunningScene());
        if (!levelUps.empty()) {
            CLayerBattleEndLevelUp* popup = levelUps[0];
            ASSERT_TRUE(stepUntil([popup] { return popup->isClosable(); }, 4.f));
            tapAt(568, 600);
        }
        // Reaching the main scene is the condition for the caller to open hub windows again; the
        // extra frames and answers after it let the scene finish its own start.
        ASSERT_TRUE(stepUntil([] { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_MAIN; }, 5.f));
        pumpFor(1.5f);
        settle();
    }
    // The hub's pillage button: the set of today's weekday.
    engine::Layer* openPillage() {
        // Days run from 1 to 7 with Sunday as 7, while the sets are indexed from 0: Wednesday, day
        // 3, takes index 2 and Sunday takes index 6.
        const WeekScreenplay* set = CWeekScreenplayData::Self()->getElementByIndex(DB_User::GetData()->getDay() - 1);
        if (!set) return nullptr;
        // The set's id travels to the window as the boxed argument of the factory call.
        return open<WeekBattleSelectView>(WeekBattleSelectView::create, engine::Integer::create(set->id));
    }
};

// ---------------------------------------------------------------- pillage

struct WeekdayCase {
    // Becomes the readable suffix of the generated test's name.
    const char* name;
    // The server's fixed clock in seconds since the epoch.
    long now;
    // The weekday the client must report after the login, 1 for Monday to 7 for Sunday.
    int day;
    // The battle id expected at index 0 of that day's set.
    int firstBattle;
};

class PillageWeekdayTest : public DailyTest, public ::testing::WithParamInterface<WeekdayCase> {};

// Shows that the weekday comes from the server's time zone and not from the machine's. At kSunday
// the tests' own zone still has Saturday, so a weekday taken locally would be 6 instead of the
// expected 7.
TEST_P(PillageWeekdayTest, ShowsTheSetOfTheServersWeekday) {
    const WeekdayCase& c = GetParam();
    start({}, c.now);
    EXPECT_EQ(DB_User::GetData()->getDay(), c.day);
    auto* view = dynamic_cast<WeekBattleSelectView*>(openPillage());
    ASSERT_NE(view, nullptr);
    // The id is checked twice, once computed from the map and the index and once on the cell
    // below, so that the list shown and the calculation cannot drift apart.
    EXPECT_EQ(WeekBattleSelectView::getBattleIdByIndexAndTab(view->getBattleMapId(), 0), c.firstBattle);
    EXPECT_EQ(view->getSelectedIndex(), 0) << "after a login the first battle is chosen";
    auto* first = named<WeekBattleSelectCell>(view, "battle0");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getIsSelected());
    EXPECT_EQ(first->getBattleId(), c.firstBattle);
}

// Both rows show the pattern of the ids: the tens digit is the day, 70031 for day 3 and 70071 for
// day 7.
const WeekdayCase kWeekdays[] = {
    {"WednesdayInServerTime", kWednesday, 3, 70031},
    {"SundayInServerTimeIsTheSeventhSet", kSunday, 7, 70071},
};
INSTANTIATE_TEST_SUITE_P(Days, PillageWeekdayTest, ::testing::ValuesIn(kWeekdays),
                         testsupport::caseNames(&WeekdayCase::name));

// Starts with the five daily runs used up, so the label counts 5 - 5 = 0 and a press on fight
// passes the energy check and stops at the runs.
TEST_F(DailyTest, PillageKeepsTheChoiceShowsLootAndRunsAndNamesTheLock) {
    start({{"pillageCount", "5"}});
    auto* view = dynamic_cast<WeekBattleSelectView*>(openPillage());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getRunsLabel()->getString(), "0");
    EXPECT_EQ(view->getRunsLabel()->getColor(), engine::Color3B(255, 18, 0)) << "no runs left: red";
    EXPECT_EQ(named<engine::LabelTTF>(view, "total")->getString(), "/5") << "the total is the configured daily count";
    EXPECT_EQ(view->getRewardNode()->getChildrenCount(), 2u) << "battle 70031 drops two kinds";

    ASSERT_TRUE(tap(view, "battle1"));
    EXPECT_EQ(view->getSelectedIndex(), 1);
    // The choice is kept in DB_User and not in the window. That is why it outlives the closing of
    // the window below and falls back to 0 with a new login.
    EXPECT_EQ(DB_User::GetData()->getWeekBattleSelectedIndex(), 1);
    ASSERT_TRUE(tap(view, "fight"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{tr("次数已用尽")}) << "energy suffices; no runs are left";
    ASSERT_TRUE(tap(view, "back"));
    EXPECT_EQ(top<WeekBattleSelectView>(), nullptr);

    view = dynamic_cast<WeekBattleSelectView*>(openPillage());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getSelectedIndex(), 1) << "reopened on the battle chosen last";

    // A new login chooses the first battle again.
    ASSERT_TRUE(tap(view, "back"));
    ASSERT_TRUE(testsupport::logIn());
    EXPECT_EQ(DB_User::GetData()->getWeekBattleSelectedIndex(), 0);
}

// No pillage count is given, so the five runs are untouched. The battle is entered as cleared and
// with its medal, and the default level 20 lies above the level 10 that sweeping asks for.
TEST_F(DailyTest, APillageBattleIsFoughtAndSweptOnceAndTheNextLoginAgrees) {
    start({{"medals", "70031"}, {"clearedBattles", "10000,70031"}});
    auto* view = dynamic_cast<WeekBattleSelectView*>(openPillage());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getRunsLabel()->getString(), "5");
    EXPECT_EQ(view->getRunsLabel()->getColor(), engine::Color3B(14, 235, 8));

    // Sweep once: the campaign's sweep window with [70031, 1].
    ASSERT_TRUE(tap(view, "sweep"));
    auto* sweep = top<BattleSweepView>();
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->getBattleId(), 70031);
    ASSERT_TRUE(waitForRequests("User/MopUp", 1));
    EXPECT_EQ(sentParams("User/MopUp", "count"), std::vector<std::string>{"1"});
    // Gives the sweep window three seconds of frames to play its result before the counts are
    // compared.
    pumpFor(3.f);
    // The profile counts runs used while the label shows runs left: one sweep makes the first 1
    // and the second 5 - 1 = 4.
    EXPECT_EQ(serverProfile("pillageCount"), "1");
    EXPECT_EQ(DB_User::GetData()->getPillageBattleCount(), 1);
    EXPECT_EQ(view->getRunsLabel()->getString(), "4") << "the sweep window reports the runs";
    ASSERT_TRUE(tap(sweep, "close"));
    pumpFor(0.5f);
    // The same object is on top again: the sweep window was opened above the pillage window, so
    // `view` is still valid for the fight below.
    EXPECT_EQ(top<WeekBattleSelectView>(), view);

    // Fight: the legion choice with the battle, which asks the server for it.
    fightThroughTheLegionChoice(view, 70031, "user/creatbattle_pve1");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(sentParams("user/creatbattle_pve1", "id"), std::vector<std::string>{"70031"});

    ASSERT_TRUE(testsupport::logIn());
    // Still 1, although a battle has been created since the sweep. Creating a pillage battle does
    // not use a run; the run is booked when the battle is won.
    EXPECT_EQ(DB_User::GetData()->getPillageBattleCount(), 1);
}

// Follows one run through a real battle: two used before it and three left on the label, three
// used after it and two left.
TEST_F(DailyTest, APillageBattleIsWonBookedAsARunAndTheNextLoginAgrees) {
    startToWin({{"pillageCount", "2"}});
    auto* view = dynamic_cast<WeekBattleSelectView*>(openPillage());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getRunsLabel()->getString(), "3");
    fightThroughTheLegionChoice(view, 70031, "user/creatbattle_pve1");
    ASSERT_FALSE(HasFatalFailure());
    winByTheAutoButton();
    ASSERT_FALSE(HasFatalFailure());

    // One run more on both sides, the win's money with it.
    EXPECT_EQ(serverProfile("pillageCount"), "3");
    EXPECT_EQ(DB_User::GetData()->getPillageBattleCount(), 3);
    // Kept as a plain number, so that the value the client held before the new login can be
    // compared with the one it receives there.
    const long long money = DB_User::GetData()->getMoney();
    EXPECT_EQ(serverProfile("money"), std::to_string(money));
    // Opened afresh, because the pointer from before the battle belongs to a window that the
    // legion choice replaced.
    view = dynamic_cast<WeekBattleSelectView*>(openPillage());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getRunsLabel()->getString(), "2");
    ASSERT_TRUE(tap(view, "back"));

    ASSERT_TRUE(testsupport::logIn());
    EXPECT_EQ(DB_User::GetData()->getPillageBattleCount(), 3);
    EXPECT_EQ(DB_User::GetData()->getMoney(), money);
}

// Energy and runs are both short here, so the one toast tells which check comes first. Level 2
// lies below both the 3 of the second battle and the 10 of the sweep, which brings out both lock
// messages.
TEST_F(DailyTest, PillageEnergyIsCheckedBeforeTheRunsAndALockedBattleNamesItsLevel) {
    start({{"level", "2"}, {"energy", "5"}, {"pillageCount", "5"}});
    auto* view = dynamic_cast<WeekBattleSelectView*>(openPillage());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(tap(view, "fight"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{tr("体力不足")});
    ASSERT_TRUE(tap(view, "battle1"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{formatLevel("军团等级达到%d级时解锁", 3)});
    EXPECT_EQ(view->getSelectedIndex(), 0) << "a locked battle is not chosen";
    ASSERT_TRUE(tap(view, "sweep"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{formatLevel("军团等级达到%d级时解锁扫荡功能", 10)});
    // Pressed a second time to show that a refusal does not leave the button disabled.
    ASSERT_TRUE(tap(view, "sweep"));
    EXPECT_EQ(takeToasts().size(), 1u) << "the sweep button still answers";
}

// ---------------------------------------------------------------- the boss challenge

TEST_F(DailyTest, TheChallengeIsFetchedRedrawnForGemsAndBookedOnBothSides) {
    start({{"gems", "100"}});
    auto* window = open<CLayerChallenge>(CLayerChallenge::create);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isLoaded());
    EXPECT_TRUE(touchesFree()) << "the fetch's hold is released";
    // A copy and not a reference, because the redraw below replaces the window's bosses and the
    // two sets are compared afterwards.
    const std::vector<int> first = window->getBosses();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(serverProfile("challengeBosses"),
              std::to_string(first[0]) + "," + std::to_string(first[1]) + "," + std::to_string(first[2]));
    EXPECT_EQ(named<engine::LabelTTF>(window, "left")->getString(), "3") << "VIP 2 allows 3 a day";
    EXPECT_EQ(named<engine::LabelTTF>(window, "maximum")->getString(), "/3");

    // Pressed before any boss is chosen: the window has to answer with a toast instead of opening
    // the legion choice.
    ASSERT_TRUE(tap(window, "fight"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{tr("还没选择挑战")});
    ASSERT_TRUE(tap(window, "boss1"));
    EXPECT_EQ(window->getSelectedIndex(), 1);
    // A redraw costs 20 gems, so 100 become 80 on the client and on the server. The chosen boss
    // belonged to the old set, so its index cannot be kept.
    ASSERT_TRUE(tap(window, "refresh"));
    ASSERT_EQ(server_.requestsTo("user/Createchallenge").size(), 1u);
    EXPECT_EQ(window->getSelectedIndex(), -1) << "a redraw empties the selection";
    EXPECT_EQ(DB_User::GetData()->getRMB(), 80);
    EXPECT_EQ(serverProfile("gems"), "80");
    const std::vector<int> second = window->getBosses();
    EXPECT_NE(second, first) << "the seed's second draw";
    EXPECT_EQ(serverProfile("challengeBosses"),
              std::to_string(second[0]) + "," + std::to_string(second[1]) + "," + std::to_string(second[2]));

    // Reopened, the window fetches the redrawn set; a new login keeps the gems.
    ASSERT_TRUE(tap(window, "back"));
    window = open<CLayerChallenge>(CLayerChallenge::create);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getBosses(), second);
    ASSERT_TRUE(tap(window, "back"));
    ASSERT_TRUE(testsupport::logIn());
    EXPECT_EQ(DB_User::GetData()->getRMB(), 80);
}

// Runs with no energy at all, which would stop a pillage battle at its first check.
TEST_F(DailyTest, AChosenBossIsFoughtThroughTheLegionChoiceAndCounted) {
    start({{"energy", "0"}});
    const int boss = fightTheBoss(2);
    // HasFailure and not HasFatalFailure, as fightTheBoss also reports with EXPECT and
    // ADD_FAILURE.
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(top<CLayerChallenge>(), nullptr) << "the legion choice takes the challenge's place";
    EXPECT_EQ(sentParams("User/CreateChallengeBattle_Pve", "id"), std::vector<std::string>{std::to_string(boss)});
    EXPECT_EQ(serverProfile("challengeUsed"), "1") << "a challenge needs no energy and counts at its start";
}

TEST_F(DailyTest, ABossIsWonClearedOnBothSidesAndTheNextLoginAgrees) {
    startToWin({});
    const int boss = fightTheBoss(1);
    ASSERT_FALSE(HasFailure());
    winByTheAutoButton();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(serverProfile("challengeUsed"), "1");
    EXPECT_EQ(serverProfile("challengeCleared"), std::to_string(boss));
    // The window fetches the day's state again: the boss is greyed and refuses a tap.
    auto checkTheWindow = [this, boss] {
        auto* again = open<CLayerChallenge>(CLayerChallenge::create);
        // A failed ASSERT leaves just this lambda. The check runs twice, right after the win and
        // again after a new login, against the same boss at index 1.
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->getBosses()[1], boss);
        // One of VIP 2's three challenges is used: 3 - 1 = 2.
        EXPECT_EQ(named<engine::LabelTTF>(again, "left")->getString(), "2");
        // Clears toasts of the way back from the battle, so that the refusal is the single one
        // compared.
        takeToasts();
        ASSERT_TRUE(tap(again, "boss1"));
        EXPECT_EQ(takeToasts(), std::vector<std::string>{tr("本关卡已完成挑战")});
        EXPECT_EQ(again->getSelectedIndex(), -1);
        ASSERT_TRUE(tap(again, "back"));
    };
    checkTheWindow();
    ASSERT_TRUE(testsupport::logIn());
    checkTheWindow();
}

// A recharge that lifts VIP 2 (3 challenges a day) to VIP 3 (4): the window
// reads its maximum again and redraws the maximum and the count left with its
// colour; the fourth challenge can then be fought.
TEST_F(DailyTest, ARechargeRedrawsTheChallengesMaximumAndCountLeft) {
    // VIP 3 takes 300 points; a purchase adds 60.
    start({{"vipLevel", "2"}, {"vipPoints", "250"}});
    // Written after the login but before the window opens. The window fetches the day's state when
    // it opens, so it shows these three bosses and no draw is made.
    server_.withState([](devserver::GameState& s) {
        devserver::Profile& p = s.accounts[kUserId].profile;
        p["challengeBosses"] = "80001,80002,80003";
        p["challengeUsed"] = "3";
    });
    auto* window = open<CLayerChallenge>(CLayerChallenge::create);
    ASSERT_NE(window, nullptr);
    // The labels are looked up once and read again after the recharge, so the redraw has to change
    // these same nodes and not build new ones.
    auto* left = named<engine::LabelTTF>(window, "left");
    auto* maximum = named<engine::LabelTTF>(window, "maximum");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(maximum, nullptr);
    EXPECT_EQ(left->getString(), "0");
    EXPECT_EQ(left->getColor(), engine::Color3B(255, 43, 43)) << "none left: red";
    EXPECT_EQ(maximum->getString(), "/3");

    RechargeDataSave::setRechargeList({"1"}, {"receipt"});
    CWeb::Request()->recharge("1", "receipt");
    ASSERT_TRUE(waitForRequests("User/AddGold", 1));
    pump(2);
    // 250 points and the purchase's 60 make 310, which passes the 300 of VIP 3. The maximum then
    // becomes 4, and with 3 used there is 4 - 3 = 1 left.
    ASSERT_EQ(DB_User::GetData()->getVipLevel(), 3);
    EXPECT_EQ(serverProfile("vipLevel"), "3");
    EXPECT_EQ(maximum->getString(), "/4");
    EXPECT_EQ(left->getString(), "1");
    EXPECT_EQ(left->getColor(), engine::Color3B(2, 255, 8)) << "one left: green";
    EXPECT_EQ(window->getBosses(), (std::vector<int>{80001, 80002, 80003})) << "the bosses stay";

    ASSERT_TRUE(tap(window, "boss0"));
    fightThroughTheLegionChoice(window, 80001, "User/CreateChallengeBattle_Pve");
    ASSERT_FALSE(HasFatalFailure()) << "the fourth challenge is open";
    EXPECT_TRUE(takeToasts().empty());
    EXPECT_EQ(serverProfile("challengeUsed"), "4") << "the server allows VIP 3's fourth";
}

// Of the three fixed bosses the second is already beaten. The first is chosen beforehand, so the
// refused tap can show that it neither moves the selection nor empties it.
TEST_F(DailyTest, AClearedBossRefusesTapsAndKeepsTheChoice) {
    start({});
    server_.withState([](devserver::GameState& s) {
        devserver::Profile& p = s.accounts[kUserId].profile;
        p["challengeBosses"] = "80001,80002,80003";
        p["challengeCleared"] = "80002";
        p["challengeUsed"] = "1";
    });
    auto* window = open<CLayerChallenge>(CLayerChallenge::create);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(named<engine::LabelTTF>(window, "left")->getString(), "2");
    ASSERT_TRUE(tap(window, "boss0"));
    ASSERT_TRUE(tap(window, "boss1"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{tr("本关卡已完成挑战")});
    EXPECT_EQ(window->getSelectedIndex(), 0);
}

TEST_F(DailyTest, TheBossPopupShowsWhileAFingerRestsOnTheMarkAndADragCancelsTheTap) {
    start({});
    auto* window = open<CLayerChallenge>(CLayerChallenge::create);
    ASSERT_NE(window, nullptr);
    auto* card = named<ChallengeBossCell>(window, "card0");
    ASSERT_NE(card, nullptr);
    // A node's position is relative to its parent, while the dispatcher takes world coordinates;
    // the node therefore needs a parent.
    auto worldOf = [](engine::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); };
    engine::TouchDispatcher* touches = director()->getTouchDispatcher();
    const engine::Vec2 mark = worldOf(card->getInfoMark());
    // The popup opens on the touch itself and closes on the release, so began and ended are sent
    // one by one here instead of through a tap helper.
    touches->touchBegan(1, mark);
    ASSERT_TRUE(CLayerChallengeBossInfo::Self()->isOpen());
    EXPECT_EQ(CLayerChallengeBossInfo::Self()->getBattleId(), window->getBosses()[0]);
    pumpFor(0.5f);
    EXPECT_TRUE(CLayerChallengeBossInfo::Self()->isOpen()) << "while the finger rests";
    touches->touchEnded(1, mark);
    EXPECT_FALSE(CLayerChallengeBossInfo::Self()->isOpen());

    // Two drags to either side of the limit: 11 units cancel the tap and leave the selection at
    // -1, while 9 units still count as one. Each gesture has a touch id of its own, so none
    // continues the one before.
    const engine::Vec2 frame = worldOf(card->getFrame());
    touches->touchBegan(2, frame);
    touches->touchMoved(2, frame + engine::Vec2(11, 0));
    touches->touchEnded(2, frame + engine::Vec2(11, 0));
    EXPECT_EQ(window->getSelectedIndex(), -1) << "a drag of more than 10 is no tap";
    touches->touchBegan(3, frame);
    touches->touchMoved(3, frame + engine::Vec2(9, 0));
    touches->touchEnded(3, frame);
    EXPECT_EQ(window->getSelectedIndex(), 0);
}

// The numbers are strings because they go unchanged into the server's profile.
struct ChallengeLimitCase {
    const char* name;
    const char* vip;
    const char* used;
    const char* gems;
    // Name of the node pressed after the boss has been chosen.
    const char* button;
    std::string shown;  // a toast, or "dialog"
};

class ChallengeLimitTest : public DailyTest, public ::testing::WithParamInterface<ChallengeLimitCase> {};

// Checks the window's own limits: the refusal has to come before any redraw request is sent, which
// the last line verifies for the fight rows too.
TEST_P(ChallengeLimitTest, Answers) {
    const ChallengeLimitCase& c = GetParam();
    start({{"vipLevel", c.vip}, {"gems", c.gems}});
    server_.withState([&c](devserver::GameState& s) {
        devserver::Profile& p = s.accounts[kUserId].profile;
        p["challengeBosses"] = "80001,80002,80003";
        p["challengeUsed"] = c.used;
    });
    auto* window = open<CLayerChallenge>(CLayerChallenge::create);
    ASSERT_NE(window, nullptr);
    // A boss is chosen first, as a press on fight would otherwise be answered by the toast for a
    // missing choice.
    ASSERT_TRUE(tap(window, "boss0"));
    ASSERT_TRUE(tap(window, c.button));
    if (c.shown == "dialog") {
        EXPECT_NE(top<CLayerConfirmationDialog>(), nullptr);
        EXPECT_TRUE(takeToasts().empty());
    } else {
        EXPECT_EQ(takeToasts(), std::vector<std::string>{c.shown});
    }
    EXPECT_TRUE(server_.requestsTo("user/Createchallenge").empty());
}

// VIP 2 allows 3 challenges and VIP 15 allows 8, so both fight rows stand exactly at their limit;
// the lower VIP is offered a recharge while VIP 15 is told that the limit is reached. A redraw
// costs 20, so 19 gems are one short. The last row has gems enough and is refused for the used
// challenges alone.
const ChallengeLimitCase kChallengeLimits[] = {
    {"Vip2UsedUpAsksForRecharge", "2", "3", "100", "fight", "dialog"},
    {"Vip15UsedUp", "15", "8", "100", "fight", "You have reached the daily challenge limit."},
    {"RedrawOneGemShort", "2", "0", "19", "refresh", "Not enough gems to redraw."},
    {"RedrawAfterTheDaysChallenges", "2", "3", "100", "refresh", "Today's challenges are done."},
};
INSTANTIATE_TEST_SUITE_P(Limits, ChallengeLimitTest, ::testing::ValuesIn(kChallengeLimits),
                         testsupport::caseNames(&ChallengeLimitCase::name));

TEST_F(DailyTest, ARefusedChallengeFetchReleasesItsHoldAndCanBeLeft) {
    start({});
    // The canned refusal is placed after the login, so that just the window's fetch meets it.
    server_.withState([](devserver::GameState& s) { s.cannedReplies["user/Getchallenge"] = "0#1"; });
    auto* window = open<CLayerChallenge>(CLayerChallenge::create);
    ASSERT_NE(window, nullptr);
    // Two seconds without an answer to wait for: time in which a resend would show up in the
    // request count below.
    pumpFor(2.f);
    EXPECT_FALSE(window->isLoaded());
    EXPECT_TRUE(touchesFree());
    EXPECT_EQ(server_.requestsTo("user/Getchallenge").size(), 1u) << "a refusal is not resent";
    ASSERT_TRUE(tap(window, "back"));
    EXPECT_EQ(top<CLayerChallenge>(), nullptr);
}

// ---------------------------------------------------------------- the weekly event

class EventTest : public DailyTest {
protected:
    // Event 1 from two days ago to five days on; another account ranks first.
    void startEvent(Profile values) {
        // A second layer of defaults: `values` overrides these, and start lays the result over its
        // own, so level 20 and energy 60 still apply unless a test names them.
        Profile base = {{"eventScore", "250"}, {"eventClears", "3"}, {"vipLevel", "2"}, {"gems", "100"}};
        for (const auto& [k, v] : values) base[k] = v;
        server_.withState([](devserver::GameState& s) {
            // The rival starts as a copy of the server's default profile and differs in the name,
            // score and level set below. His 900 against the player's 250 puts the player second.
            devserver::Account rival{"100002", "pw-rival", "", s.profile};
            rival.profile["name"] = "Rival";
            rival.profile["eventScore"] = "900";
            rival.profile["level"] = "30";
            s.accounts["100002"] = rival;
        });
        // The event is written before start, so the login already finds it running.
        setServerProfile({{"eventId", "1"},
                          {"eventStart", std::to_string(kWednesday - 2 * 86400)},
                          {"eventEnd", std::to_string(kWednesday + 5 * 86400)}});
        start(base);
    }
    // Null for a missing window and for one whose scroll view is not built yet, so callers can
    // pass the result of a failed cast straight in.
    CLayerEventMainPageGridBox* page(CLayerEventMainPageAndSelector* window) {
        return window && window->getScrollView() ? window->getScrollView()->getContent() : nullptr;
    }
    // The hub's event button: the page once its fetches are answered.
    CLayerEventMainPageGridBox* openPage() {
        WindowManager::Self()->addWindow(CLayerEventMainPageAndSelector::create);
        settle();
        pump(2);
        // Null when the event's fetch was refused, since the page is built from its answer.
        return page(top<CLayerEventMainPageAndSelector>());
    }
};

// Opens the window by hand instead of through openPage, because the state between opening and
// answer is part of what is checked.
TEST_F(EventTest, ThePageIsBuiltAfterTheFetchAndTheRankCellRedrawnOnItsAnswer) {
    startEvent({});
    WindowManager::Self()->addWindow(CLayerEventMainPageAndSelector::create);
    auto* window = top<CLayerEventMainPageAndSelector>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getScrollView(), nullptr) << "nothing before the answer";
    ASSERT_NE(engine::findByName(window, "back"), nullptr) << "the way out exists from the start";
    settle();
    pump(2);
    CLayerEventMainPageGridBox* box = page(window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(DB_User::GetData()->getCurEventID(), 1);
    EXPECT_EQ(server_.requestsTo("user/getuserranknum").size(), 1u);
    EXPECT_EQ(server_.requestsTo("user/getrank").size(), 1u);
    EXPECT_EQ(DB_User::GetData()->getCurRank(), 2);
    // The player is second, so one place is missing to the better reward: 2 - 1 = 1.
    EXPECT_EQ(box->getRankCell()->texts(),
              (std::vector<std::string>{"2", tr("剩余时间:"), tr("还差"), "1", tr("名"), tr("获得更好的奖励!")}));
    // The next merit reward stands at 1000, and a score of 250 leaves 1000 - 250 = 750 to go.
    EXPECT_EQ(box->getMeritCell()->texts(),
              (std::vector<std::string>{tr("离下个奖励:"), "250", "[item 80]", tr("还差"), "750"}));
    // Shortly after 06:13:20 server time: about 22:46 to the settlement.
    pumpFor(0.6f);
    // From 06:13:20 a span of 22:46:40 ends at 05:00 the next morning. The seconds are cut off
    // because the frames already run have moved them.
    EXPECT_EQ(box->getRankCell()->getCountdown()->getString().substr(0, 5), "22:46");
    // Two days before the fixture's clock, in server time whatever the zone.
    EXPECT_EQ(box->periodLines().front(), "2023/11/13 (" + tr("周一") + ")  6:13 " + tr("开始"));
    EXPECT_EQ(box->getBattleIds(), (std::vector<int>{60101, 60102, 60103}));
    // The prefix gives the label's colour. Three clears use up the three attempts, and the rows
    // draw on the same count, so the third shows the same as the first.
    EXPECT_EQ(box->shownAttempts(0), "red 0");
    EXPECT_EQ(box->shownAttempts(2), "red 0");
}

// Follows a purchase from the offer to the next login: the press on fight finds no attempt left,
// the dialog offers one, and the answer redraws the rows.
TEST_F(EventTest, AnAttemptIsBoughtWithTheHoldReleasedAndTheNextLoginAgrees) {
    startEvent({});
    CLayerEventMainPageGridBox* box = openPage();
    ASSERT_NE(box, nullptr);
    auto* row = engine::findByName(box, "row0");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(tap(row, "fight"));
    auto* dialog = top<CLayerConfirmationDialog>();
    ASSERT_NE(dialog, nullptr) << "no attempts left: the purchase is offered";
    // The price is held by the page while the dialog is open; the same 50 is what the gems drop by
    // below, from 100 to 50.
    EXPECT_EQ(box->getPendingPrice(), 50);
    ASSERT_TRUE(tap(dialog, CLayerConfirmationDialog::kOkName));
    ASSERT_TRUE(waitForRequests("user/BuyWeekBattle", 1));
    pump(2);
    EXPECT_TRUE(touchesFree());
    EXPECT_EQ(box->getAttemptsLeft(), 1);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(box->shownAttempts(i), "1") << "row " << i;
    // Read again after the new login below, so the test relies on the login refilling this same
    // object.
    DB_User* user = DB_User::GetData();
    EXPECT_EQ(user->getRMB(), 50);
    EXPECT_EQ(user->getBuyEventTimes(), 1);
    // A bought attempt takes one off the clears counted, 3 to 2, and adds one to the purchases.
    // With three attempts a day this leaves 3 - 2 = 1.
    EXPECT_EQ(user->getEventClearTimes(), 2);
    EXPECT_EQ(serverProfile("gems"), "50");
    EXPECT_EQ(serverProfile("eventTriesBought"), "1");
    EXPECT_EQ(serverProfile("eventClears"), "2");

    ASSERT_TRUE(testsupport::logIn());
    EXPECT_EQ(user->getRMB(), 50);
    EXPECT_EQ(user->getBuyEventTimes(), 1);
    EXPECT_EQ(user->getEventClearTimes(), 2);
}

// The client may book the purchase on a good answer alone: after a refusal the rows still show no
// attempt and touches are free again.
TEST_F(EventTest, ARefusedPurchaseReleasesItsHoldAndIsNotResent) {
    startEvent({});
    server_.withState([](devserver::GameState& s) { s.cannedReplies["user/BuyWeekBattle"] = "0#1"; });
    CLayerEventMainPageGridBox* box = openPage();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(tap(engine::findByName(box, "row0"), "fight"));
    ASSERT_TRUE(tap(top<CLayerConfirmationDialog>(), CLayerConfirmationDialog::kOkName));
    // Leaves time for a resend to appear before the requests are counted.
    pumpFor(2.f);
    settle();
    EXPECT_TRUE(touchesFree());
    EXPECT_EQ(server_.requestsTo("user/BuyWeekBattle").size(), 1u);
    EXPECT_EQ(box->shownAttempts(0), "red 0");
}

// The rank is asked for after the event's answer, so a refused event must send no rank request.
// The window itself stays open with its back button.
TEST_F(EventTest, ARefusedEventLeavesAnEmptyPageThatCanBeLeft) {
    startEvent({});
    server_.withState([](devserver::GameState& s) { s.cannedReplies["user/GetActivity"] = "0#1"; });
    WindowManager::Self()->addWindow(CLayerEventMainPageAndSelector::create);
    settle();
    pumpFor(2.f);
    auto* window = top<CLayerEventMainPageAndSelector>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getScrollView(), nullptr);
    EXPECT_EQ(server_.requestsTo("user/GetActivity").size(), 1u);
    EXPECT_TRUE(server_.requestsTo("user/getrank").empty());
    ASSERT_TRUE(tap(window, "back"));
    EXPECT_EQ(top<CLayerEventMainPageAndSelector>(), nullptr);
}

struct EventButtonFlowCase {
    const char* name;
    // Laid over startEvent's defaults; an empty one keeps three clears, that is no attempts left.
    Profile profile;
    long end;  // seconds from the fixture's clock
    // Index of the battle's row on the page, 0 for the easiest.
    int row;
    std::string shown;  // a toast, "dialog" or "nothing"
};

class EventButtonFlowTest : public EventTest, public ::testing::WithParamInterface<EventButtonFlowCase> {};

// Presses the fight button of one row and compares the first obstacle the page names. No case
// confirms a purchase, so no request for one may be sent.
TEST_P(EventButtonFlowTest, Answers) {
    const EventButtonFlowCase& c = GetParam();
    startEvent(c.profile);
    // Moves the end after the login but before the page is opened, whose fetch then brings the new
    // time. An offset of 0 ends the event at the clock's own second, which already counts as over.
    setServerProfile({{"eventEnd", std::to_string(kWednesday + c.end)}});
    CLayerEventMainPageGridBox* box = openPage();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(tap(engine::findByName(box, "row" + std::to_string(c.row)), "fight"));
    if (c.shown == "dialog")
        EXPECT_NE(top<CLayerConfirmationDialog>(), nullptr);
    else
        EXPECT_EQ(takeToasts(), std::vector<std::string>{c.shown});
    EXPECT_TRUE(server_.requestsTo("user/BuyWeekBattle").empty());
}

// The rows bring out the order of the checks. The first is ended, locked and without attempts, and
// the end is what gets named. The next two have attempts and fail on the lock or the level, 9
// against 10. The last two have none left and used up their purchases: VIP 15 gets a toast, VIP 2
// the dialog.
const EventButtonFlowCase kEventButtonFlows[] = {
    {"EndedBeforeTheLock", {}, 0, 1, "This pursuit event has ended; no new battle can start."},
    {"LockedWithAttemptsLeft",
     {{"eventClears", "0"}},
     3600,
     1,
     "This battle is locked: win the easier difficulty first."},
    {"LevelBelowTheBattles", {{"eventClears", "0"}, {"level", "9"}}, 3600, 0, "Unlocks at legion level 10."},
    {"PurchasesUsedAtVip15",
     {{"vipLevel", "15"}, {"eventTriesBought", "7"}},
     3600,
     0,
     "You have bought the most event attempts for today."},
    {"PurchasesUsedBelowVip15", {{"eventTriesBought", "1"}}, 3600, 0, "dialog"},
};
INSTANTIATE_TEST_SUITE_P(States, EventButtonFlowTest, ::testing::ValuesIn(kEventButtonFlows),
                         testsupport::caseNames(&EventButtonFlowCase::name));

// ---------------------------------------------------------------- the entrance and its popups

TEST_F(EventTest, TheEntrancesButtonsOpenTheirPopups) {
    startEvent({});
    CLayerEventMainPageGridBox* box = openPage();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(tap(box, "details"));
    auto* entrance = top<CLayerEventEntrance>();
    ASSERT_NE(entrance, nullptr);
    CLayerEventEntranceGridBox* grid = entrance->getScrollView()->getContent();
    // With a score of 250 the next merit threshold is 1000, whose reward is the single item 80.
    EXPECT_EQ(grid->shownThreshold(), "1000");
    EXPECT_EQ(grid->getNextItems(), std::vector<int>{80});
    EXPECT_EQ(grid->shownRank(), "2");
    EXPECT_EQ(grid->getTierItems(), (std::vector<int>{80, 220001})) << "rank 2 falls in the tier of bound 10";

    // Each popup opens above the entrance and its back button uncovers it again, which lets the
    // same `entrance` pointer serve for the next button.
    ASSERT_TRUE(tap(entrance, "allMeritRewards"));
    auto* merit = top<AchievementReward>();
    ASSERT_NE(merit, nullptr);
    EXPECT_EQ(merit->getEntries().size(), 3u);
    ASSERT_TRUE(tap(merit, "back"));
    ASSERT_TRUE(tap(entrance, "heroBoard"));
    auto* board = top<HeroAchievement>();
    ASSERT_NE(board, nullptr);
    // Two accounts are ranked, the rival and the player.
    ASSERT_EQ(board->getRows().size(), 2u);
    EXPECT_EQ(board->getRows()[0].name, "Rival");
    EXPECT_EQ(board->getRank(), 2);
    EXPECT_EQ(board->getMerit(), 250);
    ASSERT_TRUE(tap(board, "back"));
    ASSERT_TRUE(tap(entrance, "allRankRewards"));
    auto* tiers = top<AchievementRanking>();
    ASSERT_NE(tiers, nullptr);
    EXPECT_EQ(tiers->getTable()->getLiveCells().size(), 3u);
    ASSERT_TRUE(tap(tiers, "back"));
    EXPECT_EQ(top<CLayerEventEntrance>(), entrance);

    // Code 3 comes from no control of the window; it still opens its popup, and other codes nothing.
    Notification(GAME_EVENT_EVENT_GRID_HAS_CONTENT, "7%x");
    pump(2);
    // The entrance still being on top shows that the unknown code opened nothing.
    EXPECT_EQ(top<CLayerEventEntrance>(), entrance);
    Notification(GAME_EVENT_EVENT_GRID_HAS_CONTENT, "3");
    pump(2);
    auto* all = top<ActivitiesReward>();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->getBattles(), (std::vector<int>{60101, 60102, 60103}));
}

TEST_F(EventTest, AtEveryThresholdTheEntranceShowsZeroAndNoPortrait) {
    // A score past the last threshold leaves no next reward, so the threshold falls back to 0 and
    // the list of items is empty.
    startEvent({{"eventScore", "10000"}});
    // Opened directly and not from the event page, so the entrance has to draw itself from what
    // the login brought.
    WindowManager::Self()->addWindow(CLayerEventEntrance::create);
    pump(2);
    auto* entrance = top<CLayerEventEntrance>();
    ASSERT_NE(entrance, nullptr);
    CLayerEventEntranceGridBox* grid = entrance->getScrollView()->getContent();
    EXPECT_EQ(grid->shownThreshold(), "0");
    EXPECT_TRUE(grid->getNextItems().empty());
    EXPECT_EQ(engine::findByName(grid, "portrait0"), nullptr);
}

}  // namespace
