// The game flow from the login to the hub and back: the chain of requests
// after the profile, the unfinished battle, the pending recharges, the daily
// reset at 05:00 server time (the device's zone is New York) and a second
// login after it; the energy regeneration tick and the local notifications
// of the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LoginFixture.h"
#include "base/GameListener.h"
#include "base/ResetNote.h"
#include "base/TimeManager.h"
#include "base/TouchLock.h"
#include "base/CLanguage.h"
#include "core/Battle.h"
#include "core/LoginRecord.h"
#include "engine/inspect/Inspect.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "hub/MainPage.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/ServiceCalls.h"
#include "model/ShopManager.h"
#include "model/SystemSetup.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/GameManage.h"
#include "shell/WindowManager.h"
#include "widgets/CLayerEnergyInfo.h"
#include "widgets/UserInfoPanel.h"
#include "support/CaseNames.h"
#include "support/Journal.h"
#include "support/PumpUntil.h"
#include "base/Singleton.h"
#include "host/HostLoop.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleLayer.h"
#include "model/EveryDay.h"

namespace logintest {
namespace {

// 04:59:50 of 2023-11-15 in UTC+8 (15:59:50 of the 14th in New York).
constexpr int64_t kBeforeFive = 1699995590;
// The sample tables' regeneration period.
constexpr int kPeriod = 300;

// The requests the chain sends after the profile: the profile, then the
// event requests and the recruiting state (sent one after the other without
// waiting), and the battle check once the recruiting state has arrived; all
// after the profile sorted, as chainSent gives them.
const std::vector<std::string> kChain{"User/GetInfo",     "User/GetBattle", "User/GetExplore",
                                      "user/GetActivity", "user/getrank",   "user/getuserranknum"};

class GameFlowTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        engine::platform::setWallClock([this] { return now_; });
        server_.withState([](devserver::GameState& s) { s.fixedNow = kBeforeFive; });
    }
    void TearDown() override {
        LoginTest::TearDown();
        engine::platform::setWallClock(nullptr);
    }

    // From a fresh folder to the start buttons, then the guest button.
    void startButtons() {
        boot();
        ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
        settle();
        ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
    }
    void guestLogin() {
        server_.clearRequests();
        ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
        ASSERT_TRUE(pumpNoting([&] { return onMainPage() || inBattle(); }, 20.0));
        settle();
    }
    bool onMainPage() {
        WindowManager* windows = WindowManager::Self();
        return windows->getCurrentScene() == GAME_SCENE_MAIN && windows->getRunScene() &&
               !engine::findAllOfType<MainPage>(windows->getRunScene()).empty();
    }
    bool inBattle() { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_BATTLE; }
    // The account left stage 10101 running, with the legion and the energy for it.
    void leaveABattleRunning() {
        serveBattles();
        server_.withState([](devserver::GameState& s) { s.profile["runningBattle"] = "10101"; });
    }
    // The game paths the server received, in order (the update check's GETs left out).
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& r : server_.requests())
            if (r.method == "POST") out.push_back(r.path);
        return out;
    }
    // The requests of the chain among those the server received. Transfers
    // run side by side, so the server takes the event requests, the
    // recruiting state and the battle check (sent once the recruiting state
    // has arrived) in any order: after the profile they are sorted, and the
    // battle check is checked to follow the recruiting state.
    std::vector<std::string> chainSent() {
        std::vector<std::string> chain;
        for (const std::string& path : paths())
            if (std::find(kChain.begin(), kChain.end(), path) != kChain.end()) chain.push_back(path);
        const auto explore = std::find(chain.begin(), chain.end(), "User/GetExplore");
        const auto battle = std::find(chain.begin(), chain.end(), "User/GetBattle");
        if (battle != chain.end() && (explore == chain.end() || battle < explore))
            ADD_FAILURE() << "the battle check went out before the recruiting state arrived";
        if (chain.size() > 1) std::sort(chain.begin() + 1, chain.end());
        return chain;
    }
    // The server fights battles with the sample tables; a new guest has a
    // legion and the energy of a stage.
    void serveBattles() {
        server_.withState([](devserver::GameState& s) {
            s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
            s.profile["legions"] = "110001,120001,120002,120003$0,0,0,0";
            s.profile["energy"] = "60";
            s.profile["maxEnergy"] = "60";
        });
    }
    // Frame time and device time pass together.
    void advance(float seconds, float dt = 0.25f) {
        for (float t = 0.f; t < seconds; t += dt) {
            now_ += dt;
            pump(1, dt);
        }
    }

    double now_ = static_cast<double>(kBeforeFive);
};

TEST_F(GameFlowTest, AGuestLoginRunsTheChainOnceAndEndsOnTheMainScene) {
    startButtons();
    guestLogin();
    EXPECT_TRUE(onMainPage());
    EXPECT_EQ(chainSent(), kChain) << "each request of the chain once";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    // The regeneration tick and the daily reset are armed.
    EXPECT_TRUE(director()->getScheduler()->isScheduled(GameManage::Self(), "updateTimer"));
    EXPECT_EQ(TimeManager::getInstance()->observerCount() >= 1u, true);
}

TEST_F(GameFlowTest, TheEventAnswersReachTheProfile) {
    server_.withState([](devserver::GameState& s) {
        s.profile["eventId"] = "7";
        s.profile["eventEnd"] = "1700100000";
        s.profile["eventStart"] = "1699900000";
        // The server ranks its accounts by their merit.
        s.profile["name"] = "Ann";
        s.profile["eventScore"] = "900";
    });
    startButtons();
    int rankUpdates = 0;
    engine::NotificationCenter::getInstance()->addObserver(this, "SYSTEM_EVENT_RANK_UPDATE",
                                                           [&](engine::Ref*) { ++rankUpdates; });
    guestLogin();
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    DB_User* user = DB_User::GetData();
    EXPECT_NE(user->getCurRankList().find(",Ann,900,"), std::string::npos) << user->getCurRankList();
    EXPECT_EQ(user->getCurRank(), 1);
    EXPECT_EQ(rankUpdates, 1);
}

TEST_F(GameFlowTest, ABattleLeftRunningIsResumedInsteadOfTheHub) {
    leaveABattleRunning();
    startButtons();
    guestLogin();
    EXPECT_TRUE(inBattle());
    EXPECT_FALSE(onMainPage());
    EXPECT_EQ(server_.requestsTo("User/GetBattle").size(), 1u);
}

TEST_F(GameFlowTest, AnUnfinishedBattleThatCannotBeResumedOpensTheHub) {
    server_.queueReply("User/GetBattle", "1#999999#0");
    startButtons();
    guestLogin();
    EXPECT_TRUE(onMainPage());
}

TEST_F(GameFlowTest, AResetWhileTheChainWaitsEndsTheOldChain) {
    devserver::ScriptedReply slow{"1#"};
    slow.delayMs = 800;
    server_.queueReply("User/GetExplore", slow);
    startButtons();
    server_.clearRequests();
    ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
    ASSERT_TRUE(pumpNoting([&] { return !server_.requestsTo("User/GetExplore").empty(); }));
    GameManage::Self()->resetGame();  // a logout while the recruiting state is asked for
    settle();
    ASSERT_TRUE(pumpNoting([&] { return screen() && !buttons().empty(); }));
    settle();
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_LOADING);
    EXPECT_TRUE(server_.requestsTo("User/GetBattle").empty()) << "the old chain went no further";
    EXPECT_EQ(engine::NotificationCenter::getInstance()->observerCount("GetBattle"), 0u);
    EXPECT_EQ(EventRegistry::listenerCount(GAME_EVENT_OWN_EVENT_RANK_SUCCESS), 0u);
}

struct RechargeCase {
    const char* name;
    bool flag;
    int stored;
    size_t resent;
};

class PendingRechargeTest : public GameFlowTest, public ::testing::WithParamInterface<RechargeCase> {};

TEST_P(PendingRechargeTest, AtMostTheFirstTenAreSentAgainBeforeTheHub) {
    const RechargeCase& c = GetParam();
    std::vector<std::string> ids, datas;
    for (int i = 0; i < c.stored; ++i) {
        ids.push_back("order" + std::to_string(i));
        datas.push_back("purchase-" + std::to_string(i));
    }
    ASSERT_TRUE(RechargeDataSave::setRechargeList(ids, datas));
    ASSERT_TRUE(RechargeDataSave::setRechargeKeyFlag(c.flag));
    startButtons();
    guestLogin();
    EXPECT_TRUE(onMainPage());
    // Transfers run side by side: the server may take them in any order.
    std::vector<std::string> received;
    for (const auto& r : server_.requestsTo("User/AddGold")) received.push_back(r.params.at("data"));
    std::sort(received.begin(), received.end());
    std::vector<std::string> first(datas.begin(), datas.begin() + static_cast<long>(c.resent));
    std::sort(first.begin(), first.end());
    EXPECT_EQ(received, first);

    // The main page shown once more in the same login (whatever answers came
    // meanwhile) sends none of them again.
    ASSERT_TRUE(RechargeDataSave::setRechargeList(ids, datas));
    ASSERT_TRUE(RechargeDataSave::setRechargeKeyFlag(c.flag));
    GameManage::Self()->showMainPage();
    settle();
    EXPECT_EQ(server_.requestsTo("User/AddGold").size(), c.resent) << "once per login";
}

INSTANTIATE_TEST_SUITE_P(Stored, PendingRechargeTest,
                         ::testing::Values(RechargeCase{"None", true, 0, 0}, RechargeCase{"Three", true, 3, 3},
                                           RechargeCase{"Ten", true, 10, 10},
                                           RechargeCase{"TwelveSendTen", true, 12, 10},
                                           RechargeCase{"FlagOff", false, 5, 0}),
                         testsupport::caseNames(&RechargeCase::name));

// ---------------------------------------------------------------------------
// The daily reset.

// Every model of the full reset, in the order it goes.
const std::vector<std::string> kResetOrder{
    "NewGameGuideManager", "ChatManager",        "CGlobalConfig",    "CVipLevelData", "CPVPPokerHandData",
    "CPayInfoData",        "Backpack",           "CFormationConfig", "CMailboxs",     "QuestManager",
    "CStrangerManage",     "FriendsManage",      "GeneralLevel",     "TroopLevel",    "PVEManager",
    "PVPManager",          "GeneralInfoManager", "CStrategyConfig",  "TimeManager",   "TaskManager",
    "GameEventsManager",   "GameTips",           "StrategyManager",  "PushManager",   "CBattleTutorial",
    "BufferConfig",        "GameEventsData",     "TaskData",         "WindowManager", "GameManage"};

TEST_F(GameFlowTest, FiveOClockServerTimeResetsTheGameAndASecondLoginWorks) {
    startButtons();
    guestLogin();
    ASSERT_TRUE(onMainPage());
    std::vector<std::string> before;
    for (const std::string& name : hollin::SingletonRegistry::existing()) before.push_back(name);
    std::vector<std::string> reached;
    hollin::gameResetNote() = [&](const char* name) { reached.push_back(name); };
    GameManage* first = GameManage::Self();
    CommonUtils::blockTouch();  // a lock of the old session

    // 04:59:5x in UTC+8 is 15:59 in New York: nothing happens before five.
    advance(6.f);
    EXPECT_TRUE(reached.empty());
    advance(6.f);
    ASSERT_FALSE(reached.empty()) << "the clock crossed 05:00 server time";

    std::vector<std::string> expected;
    for (const std::string& name : kResetOrder)
        if (std::find(before.begin(), before.end(), name) != before.end()) expected.push_back(name);
    EXPECT_EQ(reached, expected);
    EXPECT_GE(expected.size(), 20u) << "the session built most of the models";

    // Back on the loading scene with nothing of the old session left.
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_LOADING);
    const std::vector<std::string> alive = hollin::SingletonRegistry::existing();
    EXPECT_EQ(std::find(alive.begin(), alive.end(), "GameManage"), alive.end());
    EXPECT_EQ(EventRegistry::listenerCount(GAME_EVENT_CURRENT_EVENT_SUCCESS), 0u);
    EXPECT_EQ(EventRegistry::listenerCount(GAME_EVENT_EVENT_RANKING_SUCCESS), 0u);
    auto* notes = engine::NotificationCenter::getInstance();
    EXPECT_EQ(notes->observerCount("GetInfoSuccess"), 0u);
    EXPECT_EQ(notes->observerCount("GetBattle"), 0u);
    EXPECT_FALSE(director()->getScheduler()->isScheduled(first, "updateTimer"));
    EXPECT_EQ(TimeManager::getInstance()->observerCount(), 0u);

    // The loading scene shows the login screen again, with the old session's
    // lock lifted; the guest logs in again.
    ASSERT_TRUE(pumpNoting([&] { return screen() && !buttons().empty(); }));
    settle();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    if (shown("UpdateLayer/notice")) {
        ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
    }
    hollin::gameResetNote().restore();
    guestLogin();
    EXPECT_TRUE(onMainPage());
    EXPECT_EQ(chainSent(), kChain) << "the second session sends the chain once";
    EXPECT_TRUE(director()->getScheduler()->isScheduled(GameManage::Self(), "updateTimer"));
    // The next reset is armed for the next day's 05:00.
    EXPECT_GE(TimeManager::getInstance()->observerCount(), 1u);
}

// The process reset after a whole session: a guest signs in, the battle left
// running is resumed and one turn of it is played against the server. Before
// the reset the session holds models and state beside them (the bus's
// registrations, the battle's hit ids, the figures' skeleton files as the test
// chose them, the daily sign-in); after it nothing is left, and the defaults
// are back.
TEST_F(GameFlowTest, TheProcessResetAfterASignInAndABattleLeavesNothingBehind) {
    leaveABattleRunning();
    int figuresAsked = 0;
    BattleSKPlayerSprite::skeletonFiles() = [&figuresAsked](int unit, std::string& data, std::string& atlas) {
        ++figuresAsked;
        return BattleSKPlayerSprite::skeletonFilesOfRow(unit, data, atlas);
    };
    startButtons();
    guestLogin();
    ASSERT_TRUE(inBattle());
    NewBattleLayer* layer = NewBattleLayer::getInstance();
    ASSERT_TRUE(pumpNoting([layer] { return layer->getBattleState() == LS_CHOOSE; }, 20.0))
        << "state " << layer->getBattleState();
    EXPECT_GT(figuresAsked, 0) << "the figures were drawn through the test's files";
    // One turn: a card, the attack, the server's script played.
    const size_t attacks = server_.requestsTo("user/battle_pve1").size();
    layer->getPokerManager()->getPorkerList().back()->postSelected();
    layer->clickAttack();
    ASSERT_TRUE(pumpNoting([layer] { return layer->getBattleState() == LS_PLAYBACK; }, 20.0))
        << "state " << layer->getBattleState();
    EXPECT_EQ(server_.requestsTo("user/battle_pve1").size(), attacks + 1);
    ASSERT_TRUE(pumpNoting(
        [layer] {
            const int state = layer->getBattleState();
            return state == LS_CHOOSE || state == LS_HALTED || state == LS_WAIT_SERVER;
        },
        60.0))
        << "state " << layer->getBattleState();
    DB_User::GetData()->getEverDay()->setReceive(1);

    const std::vector<std::string> before = hollin::SingletonRegistry::existing();
    std::string alive;
    for (const std::string& name : before) alive += name + ", ";
    for (const char* name : {"bus listeners", "battle hit counter", "BattleSKPlayerSprite skeletonFiles", "EveryDay",
                             "DB_User", "NewBattleData", "GameManage"})
        EXPECT_NE(std::find(before.begin(), before.end(), name), before.end()) << name << " is not among " << alive;
    EXPECT_GT(EventRegistry::listenerCount(), 0u);

    host::stopTransfers();
    hollin::SingletonRegistry::resetAll();

    EXPECT_EQ(hollin::SingletonRegistry::existing(), std::vector<std::string>{}) << "nothing is left";
    EXPECT_EQ(EventRegistry::listenerCount(), 0u);
    const int asked = figuresAsked;
    std::string data, atlas;
    EXPECT_TRUE(BattleSKPlayerSprite::skeletonFiles()(110001, data, atlas));
    EXPECT_EQ(data, "Skeleton/wujiang_01.json") << "the files of the unit's animation row";
    EXPECT_EQ(figuresAsked, asked) << "the test's files are no longer asked";
    EXPECT_EQ(DB_User::GetData()->getEverDay()->getReceive(), 0) << "a new sign-in model";
}

// The daily reset at 05:00 server time also ends a battle on the screen; the
// server still holds the battle, and the next login resumes it.
TEST_F(GameFlowTest, TheFiveOClockResetDuringABattleAndTheBattleResumedAfterTheNextLogin) {
    serveBattles();
    server_.withState([](devserver::GameState& s) {
        s.profile["inventory"] = "110001,1,0#120001,1,0#120002,1,0#120003,1,0";
        // The guide that would take the hub over is done.
        s.profile["tutorial"] = "1,2,3,4,6,7";
    });
    startButtons();
    guestLogin();
    ASSERT_TRUE(onMainPage());
    NewBattleData::getInstance()->requestBattleStart(10101);
    ASSERT_TRUE(pumpNoting([] { return NewBattleLayer::getInstance()->getBattleState() == LS_CHOOSE; }, 20.0));
    ASSERT_TRUE(inBattle());

    advance(15.f);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_LOADING) << "the reset left the battle";
    EXPECT_FALSE(NewBattleData::getInstance()->isInBattle());
    ASSERT_TRUE(pumpNoting([&] { return screen() && !buttons().empty(); }));
    settle();
    if (shown("UpdateLayer/notice")) {
        ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
    }
    guestLogin();
    ASSERT_TRUE(inBattle()) << "the next login resumes the battle the server kept";
    EXPECT_EQ(NewBattleData::getInstance()->getBattleId(), 10101);
    EXPECT_EQ(server_.requestsTo("user/creatbattle_pve1").size(), 0u) << "resumed, not created again";
    EXPECT_EQ(server_.requestsTo("User/GetBattle").size(), 1u);
}

// The energy popup held open on the hub across 05:00 server time: its clock
// and both countdowns tick in server time up to the reset (the device runs in
// New York), and the reset, which takes the hub away, takes the popup and
// its clock observer with it: no frozen popup stays over the login screen.
TEST_F(GameFlowTest, TheEnergyPopupTicksUpToTheResetAndGoesWithIt) {
    // No guide's page lies over the hub (the update folder is searched first).
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(writableDir_ + "Update/t_gameGuide.xml", "<root/>"));
    engine::FileUtils::getInstance()->purgeCachedEntries();
    // Five points short of 60; the next one 200 s away, every 300 s after.
    server_.withState([](devserver::GameState& s) {
        s.profile["energy"] = "55";
        s.profile["maxEnergy"] = "60";
        s.profile["energyCheckTime"] = std::to_string(kBeforeFive - 100);
    });
    startButtons();
    guestLogin();
    ASSERT_TRUE(onMainPage());
    // The switch to the hub holds its lock until the hub's scene is shown.
    ASSERT_TRUE(testsupport::pumpUntil([] { return CommonUtils::getTouchBlockCount() == 0; }));
    auto hubs = engine::findAllOfType<MainPage>(WindowManager::Self()->getRunScene());
    ASSERT_EQ(hubs.size(), 1u);
    auto* energy = UserInfoPanelEnergy::create();
    energy->setPosition(582, 604.5f);
    hubs[0]->addChild(energy, 10);
    // Held on the counter's background, left of its plus.
    director()->getTouchDispatcher()->touchBegan(0, engine::Vec2(540, 604.5f));
    CLayerEnergyInfo* popup = CLayerEnergyInfo::getInstance();
    ASSERT_NE(popup->getParent(), nullptr) << "the popup shows while the counter is held";
    const unsigned observer = popup->getObserverId();

    std::vector<std::vector<std::string>> seen;
    while (popup->getParent() && seen.size() < 15) {
        seen.push_back({popup->getCurrentTimeLabel()->getString(), popup->getNextPointLabel()->getString(),
                        popup->getFullEnergyLabel()->getString()});
        advance(1.f);
    }
    // The clock's firing pass comes at most once a second: the first second may show the opening values.
    ASSERT_GE(seen.size(), 10u) << ::testing::PrintToString(seen);
    ASSERT_LE(seen.size(), 11u) << "the popup went at 05:00:00: " << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), (std::vector<std::string>{"04:59:50", "00:03:20", "00:23:20"}));
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"04:59:59", "00:03:11", "00:23:11"}));
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_LOADING) << "the daily reset";
    EXPECT_FALSE(TimeManager::getInstance()->hasObserver(observer));
    director()->getTouchDispatcher()->touchEnded(0, engine::Vec2(540, 604.5f));
    EXPECT_EQ(popup->getParent(), nullptr);
}

// ---------------------------------------------------------------------------
// Regeneration, background and foreground, on a parsed profile.

class SessionTest : public testsupport::EngineTest {
protected:
    // 10:20:30 of 2023-11-15 in UTC+8.
    static constexpr int64_t kNow = 1700014830;

    void SetUp() override {
        EngineTest::SetUp();
        engine::platform::setWallClock([this] { return now_; });
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_ASSET_DIR) + "/Data/");
        // No request leaves: the chain's requests stay in flight.
        ServiceCalls::sender() = nullptr;
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::platform::setWallClock(nullptr);
    }
    // A profile at device time = server time, then the flow's start.
    void login(int energy, int maxEnergy, int64_t checkAgo, devserver::LoginRecordBuilder record = {}) {
        record.set(devserver::LoginField::Energy, int64_t{energy})
            .set(devserver::LoginField::MaxEnergy, int64_t{maxEnergy})
            .set(devserver::LoginField::EnergyCheckTime, kNow - checkAgo)
            .set(devserver::LoginField::ServerNow, kNow);
        DB_User::GetData()->parseUserInfo(record.build());
        GameManage::Self()->userDataAnalysis(nullptr);
    }
    int energy() { return DB_User::GetData()->getEnergy(); }

    double now_ = static_cast<double>(kNow);
};

struct TickCase {
    const char* name;
    int energy, maxEnergy;
    int64_t checkAgo;        // seconds since the profile's energy check
    std::vector<int> ticks;  // seconds fed to each tick (device time moves as much)
    int energyAfter;
    long toNextAfter;  // nextReqularTime afterwards
};

class RegenerationTest : public SessionTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(RegenerationTest, ATickAddsAtMostOneEnergy) {
    const TickCase& c = GetParam();
    login(c.energy, c.maxEnergy, c.checkAgo);
    for (int dt : c.ticks) {
        now_ += dt;
        GameManage::Self()->updateTimer(static_cast<float>(dt));
    }
    EXPECT_EQ(energy(), c.energyAfter);
    EXPECT_EQ(static_cast<long>(GameManage::Self()->nextReqularTime()), c.toNextAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, RegenerationTest,
    ::testing::Values(
        // Due in 100 s: ticks before that only wait.
        TickCase{"BeforeTheStepNothing", 10, 60, 200, {1, 1, 1}, 10, 97},
        // Seconds to wait at login (1) plus the second waited are below one period: 0 energy, a new period.
        TickCase{"FirstStepAfterLoginCanAddNothing", 10, 60, 299, {1}, 10, kPeriod},
        // A full period of ticks after a step adds one.
        TickCase{"OnePeriodAddsOne", 10, 60, 0, std::vector<int>(kPeriod, 1), 11, kPeriod},
        // Two hours at once (the background) still add one, and the next step is a period later.
        TickCase{"TwoHoursAtOnceAddOne", 10, 60, 0, {7200}, 11, kPeriod},
        TickCase{"TwoHoursThenAPeriod", 10, 60, 0,
                 [] {
                     std::vector<int> t{7200};
                     t.insert(t.end(), kPeriod, 1);
                     return t;
                 }(),
                 12, kPeriod},
        // Full energy stays at the maximum.
        TickCase{"FullStaysFull", 60, 60, 0, {7200}, 60, kPeriod}),
    testsupport::caseNames(&TickCase::name));

TEST_F(SessionTest, TheScheduledTickRunsEverySecondOfFrames) {
    login(10, 60, 0);
    for (int i = 0; i < kPeriod + 2; ++i) {
        now_ += 1;
        pump(1, 1.f);
    }
    EXPECT_EQ(energy(), 11);
}

struct BackgroundCase {
    const char* name;
    bool energyFull, energyClaim, shop;  // switches 0, 2, 3
    int energy;
    int64_t claimIn;    // seconds to the next free claim (claims are left)
    int shopHour;       // shop 0's update hour; -1 without the shop
    bool refreshHours;  // shop 0 has refresh hours (9, 12, 21)
    // Expected notifications: text key and delay, in the order they are scheduled.
    std::vector<std::pair<std::string, int>> expected;
};

class BackgroundTest : public SessionTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, TheThreeNotificationsAndTheirDelays) {
    const BackgroundCase& c = GetParam();
    SystemSetup* setup = SystemSetup::Self();
    setup->setSystemSetup(SYSTEMSETUPTYPE_ENERGYMAX, c.energyFull);
    setup->setSystemSetup(SYSTEMSETUPTYPE_GETENERGY, c.energyClaim);
    setup->setSystemSetup(SYSTEMSETUPTYPE_SHOPUPDATE, c.shop);
    // Shop 0's refresh hours, found before the sample table.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(
        writableDir_ + "shop/t_shopinfo.xml",
        c.refreshHours ? "<root><row shopid=\"0\" time=\"9,12,21\"/></root>" : "<root/>"));
    engine::FileUtils::getInstance()->addSearchPath(writableDir_ + "shop/", true);
    if (c.shopHour >= 0) ShopManager::Self()->setStoreData("0," + std::to_string(c.shopHour));
    devserver::LoginRecordBuilder record;
    record.set(devserver::LoginField::FreeEnergyClaimsLeft, int64_t{2})
        .set(devserver::LoginField::NextFreeEnergyClaim, kNow + c.claimIn);
    // Due in 200 s.
    login(c.energy, 60, 100, record);

    GameManage::Self()->enterBackground();
    std::vector<std::pair<std::string, int>> scheduled;
    for (const auto& n : HostActivity::desktop()->notifications())
        scheduled.emplace_back(n.text, static_cast<int>(n.delaySeconds));
    std::vector<std::pair<std::string, int>> expected;
    for (const auto& e : c.expected) expected.emplace_back(CLanguage::Self()->getData(e.first), e.second);
    EXPECT_EQ(scheduled, expected);

    // Coming back after ten minutes cancels them all and books the time away.
    now_ += 600;
    GameManage::Self()->enterForeground();
    EXPECT_TRUE(HostActivity::desktop()->pendingNotifications().empty());
    EXPECT_EQ(energy(), std::min(c.energy + 1, 60));
}

const char* const kClaim = "您已经可以领取体力";
const char* const kFull = "您的体力已回满";
const char* const kShop = "您的商店已经更新";

INSTANTIATE_TEST_SUITE_P(
    Switches, BackgroundTest,
    ::testing::Values(
        // Full in 9 periods after the next step (200 s); the claim in an hour; the shop at 13:00 (12 + 1 h).
        BackgroundCase{
            "AllOn", true, true, true, 50, 3600, 9, true, {{kClaim, 3600}, {kFull, 9 * kPeriod + 200}, {kShop, 9570}}},
        BackgroundCase{"AllOff", false, false, false, 50, 3600, 9, true, {}},
        // The last energy missing: the next step fills it.
        BackgroundCase{"OneMissing", true, false, false, 59, 3600, 9, true, {{kFull, 200}}},
        BackgroundCase{"FullEnergyNoFullNotice", true, false, false, 60, 3600, 9, true, {}},
        // A claim already open is no claim to wait for.
        BackgroundCase{"ClaimOpenNoNotice", false, true, false, 50, -10, 9, true, {}},
        // From the shop's hour 21 the next refresh is tomorrow's 09:00: 10:00 tomorrow.
        BackgroundCase{"ShopRefreshTomorrow", false, false, true, 50, 3600, 21, true, {{kShop, 85170}}},
        // Without the shop the current hour (10) counts: 12:00, so 13:00.
        BackgroundCase{"NoShopCountsFromNow", false, false, true, 50, 3600, -1, true, {{kShop, 9570}}},
        // Without refresh hours there is no refresh to announce.
        BackgroundCase{"NoRefreshHoursNoShopNotice", false, false, true, 50, 3600, 9, false, {}}),
    testsupport::caseNames(&BackgroundCase::name));

}  // namespace
}  // namespace logintest
