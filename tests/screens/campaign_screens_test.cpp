// The campaign on a signed-in account of the local game server, driven by
// taps: the map list opened as the hub opens it, a map's stage list, sweeps
// once and ten times booked on both sides with the next login agreeing, the
// touch lock given back on every outcome, and the legion choice that makes
// legion 2 the active one before the battle is asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "base/Singleton.h"
#include "campaign/BattleLegionSelectView.h"
#include "campaign/BattleMapSelectView.h"
#include "campaign/BattleSelectView.h"
#include "campaign/BattleSweepView.h"
#include "model/CFormationConfig.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "newBattle/CLayerBattleEndLevelUp.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/BaseDialog.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"
#include "support/Taps.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr float kFrame = 1.f / 30.f;
// Three legions ("#" between legions, "$" between positions): legion 2 is led
// by general 110002.
const char* const kLegions =
    "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0#"
    "110001,120002,120003,120004$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0#"
    "110002,120001,120002,120003$110001,120004,0,0$0,0,0,0$0,0,0,0$0,0,0,0";

class CampaignScreensTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        server_.withState([](devserver::GameState& s) {
            s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
            // A round of stage 10203 may bring its piece 130002 besides its
            // money and experience: the seed draws it in some rounds.
            s.sweepSeed = 5;
        });
    }
    // A level-10 VIP-3 lord past the guides who has cleared map 1 and map 2
    // up to 10203, whose medal he won.
    void signIn(const std::map<std::string, std::string>& changes = {}) {
        std::map<std::string, std::string> values = {
            {"tutorial", "1,2,3,4,6,7,8,9,11,12"},
            {"clearedBattles", "10000,10101,10102,10103,10104,10105,50101,10201,10202,10203"},
            {"medals", "10203,50101"},
            {"level", "10"},
            {"exp", "0"},
            {"vipLevel", "3"},
            {"energy", "69"},
            {"maxEnergy", "69"},
            {"money", "1000"},
            {"legions", kLegions},
            {"focusLegion", "0"},
            {"inventory", "110011,1,0#110013,1,0#130002,2,0"},
            {"generals", "110001,1,1,0,0,0,0,0,0,0,0,0,1#110002,1,1,0,0,0,0,0,0,0,0,0,1"},
        };
        for (const auto& [k, v] : changes) values[k] = v;
        ASSERT_TRUE(login(values));
        enterMainScene();
        ASSERT_FALSE(NewGameGuideManager::Self()->isShowingGuide()) << "no guide takes over the windows";
    }
    engine::Layer* topWindow() {
        auto& stack = WindowManager::Self()->getWindowStack(WindowManager::Self()->getCurrentScene());
        return stack.empty() ? nullptr : stack.back()->getWindow();
    }
    template <class T>
    T* top() {
        return dynamic_cast<T*>(topWindow());
    }
    // The map list as the hub's campaign building opens it, then map 2.
    BattleSelectView* openMapTwo() { return openMap(2); }
    BattleSelectView* openMap(int mapId) {
        WindowManager::Self()->addWindow(BattleMapSelectView::create, nullptr);
        pump(2);
        auto* maps = top<BattleMapSelectView>();
        if (!maps) return nullptr;
        BattleMapSelectCell* cell = maps->getCell(mapId - 1);
        if (!cell) return nullptr;
        testsupport::tapNode(cell);
        pumpFor(0.5f);
        return top<BattleSelectView>();
    }
    // Map 2's medal stage (10203), its sweep-once button pressed: the sweep
    // window, its request on its way.
    BattleSweepView* sweepTheMedalStageOnce() {
        BattleSelectView* stages = openMapTwo();
        if (!stages) return nullptr;
        tapNamedIn(stages, "stage2");
        tapNamedIn(stages, "sweep1");
        return top<BattleSweepView>();
    }
    void tapNamedIn(engine::Node* root, const std::string& name) {
        ASSERT_TRUE(testsupport::tapNamed(root, name)) << name;
        pump(1);
    }
    bool stepUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0.f; t < seconds; t += kFrame) {
            if (done()) return true;
            if (!testsupport::tickAndAnswer(kFrame)) return false;
        }
        return done();
    }
    // What the client holds of the player after a sweep.
    struct Picture {
        long long money, exp;
        int level, energy, pieces;
        bool operator==(const Picture& o) const {
            return money == o.money && exp == o.exp && level == o.level && energy == o.energy && pieces == o.pieces;
        }
    };
    static Picture picture() {
        DB_User* u = DB_User::GetData();
        return {u->getMoney(), u->getExp(), u->getLevel(), u->getEnergy(), Backpack::pSelf()->getItemCount(130002)};
    }
    // Sweeps the selected stage with the button and waits until the window
    // has shown every row and given the touch lock back.
    // `reveals` (when given) gets each row count the table showed, with the
    // table's vertical offset on the frame it changed.
    BattleSweepView* sweepWith(BattleSelectView* stages, const char* button, size_t requestsBefore,
                               std::vector<std::pair<int, float>>* reveals = nullptr) {
        tapNamedIn(stages, button);
        auto* sweep = top<BattleSweepView>();
        if (!sweep) return nullptr;
        EXPECT_TRUE(waitForRequests("User/MopUp", requestsBefore + 1));
        EXPECT_TRUE(stepUntil(
            [sweep, reveals] {
                const int rows = sweep->getRevealedRows();
                if (reveals && sweep->getTable() && (reveals->empty() || reveals->back().first != rows))
                    reveals->push_back({rows, sweep->getTable()->getContentOffset().y});
                return rows == static_cast<int>(sweep->getResults().size()) + 1 &&
                       CommonUtils::getTouchBlockCount() == 0;
            },
            60.f))
            << "rows " << sweep->getRevealedRows() << " of " << sweep->getResults().size() + 1 << ", blocks "
            << CommonUtils::getTouchBlockCount();
        return sweep;
    }
};

TEST_F(CampaignScreensTest, TheMapListOpensTheStageListOnTheFirstStageNotCleared) {
    signIn();
    BattleSelectView* stages = openMapTwo();
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getMapId(), 2);
    EXPECT_EQ(stages->getTab(), campaign::BattleSelectTab_Normal);
    EXPECT_EQ(stages->getSelectedBattle(), 10204);
    ASSERT_EQ(stages->getCells().size(), 5u);
    EXPECT_FALSE(stages->getCells()[3]->getIsLocked());
    EXPECT_TRUE(stages->getCells()[4]->getIsLocked());
    EXPECT_EQ(stages->getCells()[2]->getMedalStatus(), 2);
    EXPECT_EQ(stages->getCells()[1]->getMedalStatus(), 1);
}

TEST_F(CampaignScreensTest, SweepsOnceAndTenAreBookedOnBothSidesAndTheNextLoginAgrees) {
    signIn();
    BattleSelectView* stages = openMapTwo();
    ASSERT_NE(stages, nullptr);
    tapNamedIn(stages, "stage2");
    ASSERT_EQ(stages->getSelectedBattle(), 10203);

    BattleSweepView* once = sweepWith(stages, "sweep1", 0);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(sentParams("User/MopUp", "count"), std::vector<std::string>{"1"});
    EXPECT_EQ(once->getResults().size(), 1u);
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 63);
    EXPECT_EQ(std::to_string(DB_User::GetData()->getMoney()), serverProfile("money"));
    // A tap outside the panel closes the window.
    tapAt(60, 600);
    pumpFor(0.5f);
    ASSERT_EQ(top<BattleSelectView>(), stages);

    std::vector<std::pair<int, float>> reveals;
    BattleSweepView* ten = sweepWith(stages, "sweep10", 1, &reveals);
    ASSERT_NE(ten, nullptr);
    // One row at a time; from the third on, each shows scrolled a row down
    // and then slides back to the top.
    ASSERT_EQ(reveals.size(), 11u) << ::testing::PrintToString(reveals);
    for (size_t i = 0; i < reveals.size(); ++i) {
        EXPECT_EQ(reveals[i].first, static_cast<int>(i) + 1);
        if (i >= 2) {
            EXPECT_FLOAT_EQ(reveals[i].second, -BattleSweepView::kRowHeight) << "row " << i + 1;
        }
    }
    EXPECT_EQ(sentParams("User/MopUp", "count"), (std::vector<std::string>{"1", "10"}));
    EXPECT_EQ(ten->getResults().size(), 10u);
    EXPECT_EQ(ten->getRevealedRows(), 11);
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 3);
    const Picture booked = picture();
    EXPECT_EQ(std::to_string(booked.money), serverProfile("money"));
    EXPECT_EQ(std::to_string(booked.exp), serverProfile("exp"));
    EXPECT_EQ(std::to_string(booked.energy), serverProfile("energy"));
    EXPECT_GT(booked.money, 1000 + 11 * 850 - 1) << "eleven rounds of 850";

    // The next login gives back what the client booked.
    hollin::SingletonRegistry::resetForNewGame();
    DB_User::GetData()->setUserMoney(-1);
    ASSERT_TRUE(testsupport::logIn());
    EXPECT_EQ(picture(), booked) << "money " << picture().money << " vs " << booked.money << ", pieces "
                                 << picture().pieces << " vs " << booked.pieces;
}

TEST_F(CampaignScreensTest, ARepeatedSweepBelowTheVipThatAllowsItAsksForTheVipAndSendsNothing) {
    signIn({{"vipLevel", "1"}});
    BattleSelectView* stages = openMapTwo();
    ASSERT_NE(stages, nullptr);
    tapNamedIn(stages, "stage2");
    tapNamedIn(stages, "sweep10");
    pump(2);
    EXPECT_EQ(top<BattleSweepView>(), nullptr);
    EXPECT_EQ(server_.requestsTo("User/MopUp").size(), 0u);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// The pillage screen opens the window for one run without a hold of the
// touch lock: the window then lifts none, whoever holds the lock, and books
// the day's pillage run on both sides with the runs left announced.
TEST_F(CampaignScreensTest, OpenedWithoutAHoldTheSweepLiftsNoOnesLock) {
    signIn({{"medals", "10203,50101,70011"}, {"pillageCount", "0"}});
    std::vector<int> announced;
    engine::NotificationCenter::getInstance()->addObserver(this, "SYSTEM_SWEEP_COUNT_CHANGE", [&](engine::Ref* runs) {
        if (auto* n = engine::as<engine::Integer>(runs)) announced.push_back(n->getValue());
    });
    CommonUtils::blockTouch();  // another screen's block
    auto* argument = engine::Array::createWithObjects({engine::Integer::create(70011), engine::Integer::create(1)});
    auto* sweep = dynamic_cast<BattleSweepView*>(WindowManager::Self()->addWindow(BattleSweepView::create, argument));
    ASSERT_NE(sweep, nullptr);
    ASSERT_TRUE(waitForRequests("User/MopUp", 1));
    ASSERT_TRUE(stepUntil([sweep] { return sweep->getRevealedRows() == 2 && sweep->getTouchHolds() == 0; }, 10.f));
    pumpFor(2.f);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the other screen's block is its own";
    CommonUtils::resumeTouch();
    EXPECT_EQ(DB_User::GetData()->getPillageBattleCount(), 1);
    EXPECT_EQ(serverProfile("pillageCount"), "1");
    EXPECT_EQ(announced, std::vector<int>{4}) << "five a day, one used";
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// A success without a round has nothing to reveal: the stage list's hold
// goes back at once and the totals are booked.
TEST_F(CampaignScreensTest, ASweepAnsweredWithoutRoundsGivesTheTouchLockBack) {
    signIn();
    server_.withState([](devserver::GameState& s) { s.cannedReplies["User/MopUp"] = "1#0$10#0#63#1000"; });
    BattleSweepView* sweep = sweepTheMedalStageOnce();
    ASSERT_NE(sweep, nullptr);
    ASSERT_TRUE(waitForRequests("User/MopUp", 1));
    pump(2);
    EXPECT_TRUE(sweep->getResults().empty());
    EXPECT_EQ(sweep->getTouchHolds(), 0);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 63);
}

// A refusal of the server (the medal the client thought won is not) shows its
// texts and gives the stage list's hold of the touch lock back once.
TEST_F(CampaignScreensTest, ARefusedSweepGivesTheTouchLockBackOnce) {
    signIn();
    setServerProfile({{"medals", ""}});
    BattleSweepView* sweep = sweepTheMedalStageOnce();
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->getTouchHolds(), 1) << "the stage list's hold";
    // Another screen's block stays through the sweep's answer.
    CommonUtils::blockTouch();
    ASSERT_TRUE(waitForRequests("User/MopUp", 1));
    pumpFor(0.5f);
    EXPECT_EQ(sweep->getTouchHolds(), 0);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the other screen's block is its own";
    CommonUtils::resumeTouch();
    const std::vector<std::string> toasts = takeToasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), text("未完成")), toasts.end())
        << ::testing::PrintToString(toasts);
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 69);
}

TEST_F(CampaignScreensTest, LegionTwoIsMadeActiveBeforeTheBattleIsAskedFor) {
    signIn();
    BattleSelectView* stages = openMapTwo();
    ASSERT_NE(stages, nullptr);
    tapNamedIn(stages, "fight");
    auto* legions = top<BattleLegionSelectView>();
    ASSERT_NE(legions, nullptr);
    // Back with another legion chosen sends nothing.
    tapNamedIn(legions, "legion1");
    tapNamedIn(legions, "back");
    pump(2);
    EXPECT_EQ(top<BattleSelectView>(), stages);
    EXPECT_EQ(server_.requestsTo("User/ChangeBattleArray").size(), 0u);

    tapNamedIn(stages, "fight");
    legions = top<BattleLegionSelectView>();
    ASSERT_NE(legions, nullptr);
    tapNamedIn(legions, "legion2");
    tapNamedIn(legions, "fight");
    ASSERT_TRUE(waitForRequests("user/creatbattle_pve1", 1));
    EXPECT_EQ(sentParams("User/ChangeBattleArray", "id"), std::vector<std::string>{"2"});
    EXPECT_EQ(sentParams("user/creatbattle_pve1", "id"), std::vector<std::string>{"10204"});
    EXPECT_EQ(CFormationConfig::Self()->getFocusFormationIndex(), 2);
    EXPECT_EQ(serverProfile("focusLegion"), "2");
    ASSERT_TRUE(stepUntil([] { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_BATTLE; }, 20.f));
}

// The stage list keeps its tab and stage across the battle: the main scene
// is taken down for it and built again after it.
TEST_F(CampaignScreensTest, TheStageListComesBackOnItsTabAfterTheBattle) {
    signIn();
    BattleSelectView* stages = openMap(1);
    ASSERT_NE(stages, nullptr);
    tapNamedIn(stages, "eliteTab");
    ASSERT_EQ(stages->getSelectedBattle(), 50102);
    tapNamedIn(stages, "fight");
    auto* legions = top<BattleLegionSelectView>();
    ASSERT_NE(legions, nullptr);
    tapNamedIn(legions, "fight");
    ASSERT_TRUE(waitForRequests("user/creatbattle_pve1", 1));
    ASSERT_TRUE(stepUntil([] { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_BATTLE; }, 20.f));
    switchAndSettle(GAME_SCENE_MAIN);
    pumpFor(0.5f);
    auto* rebuilt = top<BattleSelectView>();
    ASSERT_NE(rebuilt, nullptr) << "the legion choice closed itself when the battle was created";
    EXPECT_NE(rebuilt, stages);
    EXPECT_EQ(rebuilt->getMapId(), 1);
    EXPECT_EQ(rebuilt->getTab(), campaign::BattleSelectTab_Elite);
    EXPECT_EQ(rebuilt->getSelectedBattle(), 50102);
    // Closed by its back button, it leaves no view behind for the next one.
    rebuilt->windowGoBack();
    pump(2);
    EXPECT_EQ(WindowManager::Self()->getSaveData(UILAYER_BATTLE_SELECT), nullptr);
}

// On the elite tab the sweep-ten button counts the runs left: ten asks for
// those, both sides count them, and a bought reset shows the day's runs again.
TEST_F(CampaignScreensTest, EliteSweepsSendTheRunsLeftAndTheLabelFollowsABoughtReset) {
    signIn({{"eliteRuns", "50101,1"}, {"gems", "500"}});
    BattleSelectView* stages = openMap(1);
    ASSERT_NE(stages, nullptr);
    tapNamedIn(stages, "eliteTab");
    ASSERT_EQ(stages->getTab(), campaign::BattleSelectTab_Elite);
    tapNamedIn(stages, "stage0");
    ASSERT_EQ(stages->getSelectedBattle(), 50101);
    EXPECT_EQ(stages->getSweepTenLabel()->getString(), "2");

    ASSERT_NE(sweepWith(stages, "sweep10", 0), nullptr);
    EXPECT_EQ(sentParams("User/MopUp", "count"), std::vector<std::string>{"2"});
    EXPECT_EQ(PVEManager::Self()->getBattleRunCount(50101), 3);
    EXPECT_EQ(serverProfile("eliteRuns"), "50101,3");
    EXPECT_EQ(stages->getSweepTenLabel()->getString(), "0");
    tapNamedIn(top<BattleSweepView>(), "close");
    pumpFor(0.5f);

    // No run left: fight offers the reset, whose purchase shows three again.
    tapNamedIn(stages, "fight");
    std::vector<BaseDialog*> dialogs = engine::findAllOfType<BaseDialog>(director()->getRunningScene());
    ASSERT_EQ(dialogs.size(), 1u);
    tapNamedIn(dialogs[0], BaseDialog::kOkName);
    ASSERT_TRUE(waitForRequests("User/BuyElite", 1));
    EXPECT_EQ(serverProfile("eliteRuns"), "50101,0");
    EXPECT_EQ(stages->getSweepTenLabel()->getString(), "3");
    EXPECT_EQ(std::to_string(DB_User::GetData()->getRMB()), serverProfile("gems"));
}

TEST_F(CampaignScreensTest, ASweepThatRaisesTheLevelOpensTheLevelUpWindowAfterTheCompletionRow) {
    // Level 11 needs 10000; one round brings 65.
    signIn({{"exp", "9950"}});
    BattleSweepView* sweep = sweepTheMedalStageOnce();
    ASSERT_NE(sweep, nullptr);
    ASSERT_TRUE(waitForRequests("User/MopUp", 1));
    auto popups = [this] {
        return engine::findAllOfType<CLayerBattleEndLevelUp>(director()->getRunningScene()).size();
    };
    ASSERT_TRUE(stepUntil([sweep] { return sweep->getRevealedRows() == 2; }, 10.f));
    EXPECT_TRUE(sweep->getLevelUp());
    EXPECT_EQ(popups(), 0u) << "not with the completion row";
    ASSERT_TRUE(stepUntil([&] { return popups() == 1u; }, 1.f)) << "0.3 s after it";
    EXPECT_EQ(DB_User::GetData()->getLevel(), 11);
    EXPECT_EQ(serverProfile("level"), "11");
    ASSERT_TRUE(stepUntil([] { return CommonUtils::getTouchBlockCount() == 0; }, 3.f));
}

// A challenge starts with no energy through its own creation request; the
// server's refusal leaves the window there and usable.
TEST_F(CampaignScreensTest, AChallengeStartsWithNoEnergyAndARefusalLeavesTheWindowUsable) {
    signIn({{"energy", "0"}});
    server_.withState([](devserver::GameState& s) { s.cannedReplies["User/CreateChallengeBattle_Pve"] = "0#1"; });
    WindowManager::Self()->pushWindow(BattleLegionSelectView::create, engine::Integer::create(80001));
    pump(2);
    auto* legions = top<BattleLegionSelectView>();
    ASSERT_NE(legions, nullptr);
    tapNamedIn(legions, "fight");
    ASSERT_TRUE(waitForRequests("User/CreateChallengeBattle_Pve", 1));
    EXPECT_EQ(sentParams("User/CreateChallengeBattle_Pve", "id"), std::vector<std::string>{"80001"});
    EXPECT_EQ(server_.requestsTo("user/creatbattle_pve1").size(), 0u);
    pumpFor(0.5f);
    ASSERT_EQ(top<BattleLegionSelectView>(), legions) << "the refused creation leaves the window";
    tapNamedIn(legions, "fight");
    ASSERT_TRUE(waitForRequests("User/CreateChallengeBattle_Pve", 2));
    EXPECT_EQ(server_.requestsTo("User/ChangeBattleArray").size(), 2u) << "one per tap";
}

// Back from a battle whose clear opened the next map, a stage list opened
// from the map list goes back to it, which shows the new map opening; one
// opened by the task board (entry code 4) stays.
struct EntryCase {
    const char* name;
    int entryCode;
    bool backToMaps;
};

class CampaignEntryTest : public CampaignScreensTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(CampaignEntryTest, ANewMapSendsOnlyTheMapListsStageListBack) {
    signIn();
    WindowManager::Self()->addWindow(BattleMapSelectView::create, nullptr);
    pump(2);
    auto* maps = top<BattleMapSelectView>();
    ASSERT_NE(maps, nullptr);
    PVEManager::Self()->setNewBattleMap(3);
    auto* argument =
        engine::Array::createWithObjects({engine::Integer::create(2), engine::Integer::create(0),
                                          engine::Integer::create(1), engine::Integer::create(GetParam().entryCode)});
    WindowManager::Self()->pushWindow(BattleSelectView::create, argument);
    pumpFor(0.5f);
    if (GetParam().backToMaps) {
        EXPECT_EQ(top<BattleMapSelectView>(), maps);
        EXPECT_EQ(PVEManager::Self()->getNewBattleMap(), 0);
        ASSERT_NE(maps->getCell(2), nullptr);
        EXPECT_NE(maps->getCell(2)->getChildByName("unlockCover"), nullptr) << "map 3 plays its unlock";
        EXPECT_EQ(WindowManager::Self()->getSaveData(UILAYER_BATTLE_SELECT), nullptr);
    } else {
        ASSERT_NE(top<BattleSelectView>(), nullptr);
        EXPECT_EQ(top<BattleSelectView>()->getSelectedBattle(), 10202) << "the index the opener named";
    }
    pumpFor(2.f);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, CampaignEntryTest,
                         ::testing::Values(EntryCase{"FromTheMapList", 0, true},
                                           EntryCase{"FromTheTaskBoard", 4, false}),
                         testsupport::caseNames(&EntryCase::name));

// An opener may name a map without a row or an index past the tab's list:
// the list selects a stage inside it, or none, and its buttons stay safe.
TEST_F(CampaignScreensTest, TheMapListsBackButtonClosesItPastTheMaskAroundTheMaps) {
    signIn();
    const size_t before = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).size();
    WindowManager::Self()->addWindow(BattleMapSelectView::create, nullptr);
    pump(2);
    auto* maps = top<BattleMapSelectView>();
    ASSERT_NE(maps, nullptr);
    // A tap on the frame outside the maps is taken by the mask and does nothing.
    engine::Node* frame = engine::findByName(maps, "frame");
    ASSERT_NE(frame, nullptr);
    director()->getTouchDispatcher()->tap(frame->getParent()->convertToWorldSpace(frame->getPosition()) +
                                          engine::Vec2(0, 240));
    pump(1);
    EXPECT_EQ(top<BattleMapSelectView>(), maps);
    tapNamedIn(maps, "back");
    pump(1);
    EXPECT_EQ(WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).size(), before);
}

struct OpenerCase {
    const char* name;
    int mapId, tab, index, entryCode;
    size_t cells;
    int selected;  // the battle the pane shows (-1 none)
};

class CampaignOpenerTest : public CampaignScreensTest, public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(CampaignOpenerTest, TheStageListNeverReadsPastItsList) {
    const OpenerCase& c = GetParam();
    signIn();
    auto* argument = engine::Array::createWithObjects(
        {engine::Integer::create(c.mapId), engine::Integer::create(c.tab), engine::Integer::create(c.index),
         engine::Integer::create(c.entryCode), engine::Bool::create(true)});
    WindowManager::Self()->pushWindow(BattleSelectView::create, argument);
    pumpFor(0.5f);
    auto* stages = top<BattleSelectView>();
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getCells().size(), c.cells);
    EXPECT_EQ(stages->getSelectedBattle(), c.selected);
    EXPECT_EQ(stages->getBossPortrait()->isVisible(), c.selected > 0);
    if (c.selected > 0) return;
    tapNamedIn(stages, "fight");
    tapNamedIn(stages, "sweep1");
    tapNamedIn(stages, "sweep10");
    pump(2);
    EXPECT_EQ(top<BattleSelectView>(), stages) << "nothing opens for no stage";
    EXPECT_EQ(server_.requestsTo("User/MopUp").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Openers, CampaignOpenerTest,
                         ::testing::Values(OpenerCase{"MapWithoutARow", 99, 0, 0, 1, 0u, -1},
                                           OpenerCase{"IndexPastTheEliteList", 1, 1, 7, 4, 3u, 50103},
                                           OpenerCase{"NegativeIndex", 2, 0, -3, 1, 5u, 10201}),
                         testsupport::caseNames(&OpenerCase::name));

}  // namespace
