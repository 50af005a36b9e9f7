// A campaign battle end to end on a signed-in account of the local game
// server: the tutorial's sample guide 2 starts stage 10101 from the hub with
// its "GotoBattle" action, the battle is fought with the battle layer's own
// card choice to the victory screen, the rewards are booked on both sides, the
// level-up popup follows and the hub comes back. A legion of one hit point
// loses instead: the defeat screen, the cancel request and the hub again. The
// scene trees at the result screens and at the end are written out.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "FlowFixture.h"
#include "core/Battle.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/Singleton.h"
#include "newBattle/CLayerBattleEndGameOver.h"
#include "newBattle/CLayerBattleEndLevelUp.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "shell/NewGameGuideLayer.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/Taps.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"

namespace {

constexpr float kFrame = 1.f / 30.f;
const char* const kLegions = "110001,120001,120002,120003$110002,120002,120003,120004$0,0,0,0$0,0,0,0$0,0,0,0";

class CampaignBattleTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        server_.withState([](devserver::GameState& s) {
            s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
            s.battleSeed = 7;
        });
    }
    static NewBattleLayer* layer() { return NewBattleLayer::getInstance(); }
    // Frames of game time (answers of the server included) until `done`.
    bool stepUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0.f; t < seconds; t += kFrame) {
            if (done()) return true;
            if (!testsupport::tickAndAnswer(kFrame)) return false;
        }
        return done();
    }
    // Signs in with guide 2 the only one pending, stage 10000 cleared, and
    // lets the hub start the guide; its two pages lead into stage 10101.
    void startFromTheGuide(const std::map<std::string, std::string>& profile) {
        std::map<std::string, std::string> values = {
            {"tutorial", "1,3,4,6,7"}, {"clearedBattles", "10000"}, {"legions", kLegions},      {"focusLegion", "0"},
            {"energy", "60"},          {"maxEnergy", "61"},         {"inventory", "130001,2,0"}};
        for (const auto& [key, value] : profile) values[key] = value;
        ASSERT_TRUE(login(values));
        enterMainScene();
        ASSERT_EQ(NewGameGuideManager::Self()->getRunningGuide(), 2) << "the hub starts guide 2";
        for (int page = 0; page < 2 && NewGameGuideManager::Self()->isShowingGuide(); ++page) {
            tapAt(60, 600);
            pump(2);
        }
        ASSERT_TRUE(waitForRequests("user/creatbattle_pve1", 1));
        EXPECT_EQ(sentParams("user/creatbattle_pve1", "id"), std::vector<std::string>{"10101"});
        ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }, 20.f))
            << "state " << layer()->getBattleState();
        EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_BATTLE);
    }
    // One turn through the layer's own call: `cards` cards of the best hand
    // (the highest card when none), or the single lowest card.
    void playTurn(bool weakest) {
        for (float t = 0.f; t < 1.f; t += kFrame) ASSERT_TRUE(testsupport::tickAndAnswer(kFrame));  // cards settle
        CPokerManager* hand = layer()->getPokerManager();
        ASSERT_NE(hand, nullptr);
        const CPokerManager::CardList all = hand->getPorkerList();
        CPokerManager::TypeCards best;
        POKER_TYPE type = EMPTY;
        CPokerManager::generatePokerType(all, best, type);
        if (weakest || best.empty()) best = {weakest ? all.front() : all.back()};
        while (best.size() > 5) best.pop_back();
        std::string indices;
        for (const auto& card : best) indices += (indices.empty() ? "" : ",") + std::to_string(card->getIndex());
        const size_t sent = server_.requestsTo("user/battle_pve1").size();
        layer()->requestSelectPokerAttack(indices);
        ASSERT_TRUE(waitForRequests("user/battle_pve1", sent + 1));
        ASSERT_TRUE(stepUntil(
            [] {
                const int state = layer()->getBattleState();
                return state == LS_CHOOSE || state == LS_HALTED;
            },
            90.f))
            << "state " << layer()->getBattleState();
    }
    std::string dump(const std::string& file) {
        const std::string tree = engine::dumpTree(director()->getRunningScene());
        std::ofstream(writableDir_ + file) << tree;
        std::printf("---- %s ----\n%s", file.c_str(), tree.c_str());
        return tree;
    }
    template <class T>
    size_t shown() {
        return engine::findAllOfType<T>(director()->getRunningScene()).size();
    }
    // The inventory text of the server's profile as a map of counts.
    std::map<int, int> serverInventory() {
        std::map<int, int> out;
        std::string text = serverProfile("inventory");
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('#', at);
            if (end == std::string::npos) end = text.size();
            const std::string entry = text.substr(at, end - at);
            const size_t comma = entry.find(',');
            if (comma != std::string::npos) out[std::stoi(entry.substr(0, comma))] = std::stoi(entry.substr(comma + 1));
            at = end + 1;
        }
        return out;
    }
};

TEST_F(CampaignBattleTest, TheGuidesBattleIsWonBookedAndLeftThroughTheLevelUpPopup) {
    // 390 of the 400 experience that reach level 3; stage 10101 gives 30.
    startFromTheGuide({{"level", "2"}, {"exp", "390"}, {"money", "1000"}});
    ASSERT_FALSE(HasFatalFailure());
    int turns = 0;
    while (layer()->getBattleState() == LS_CHOOSE && turns < 40 && !HasFatalFailure()) {
        playTurn(false);
        ++turns;
    }
    ASSERT_EQ(layer()->getBattleState(), LS_HALTED) << "after " << turns << " turns";
    ASSERT_EQ(server_.requestsTo("user/endbattle").size(), 1u);
    ASSERT_EQ(shown<CLayerBattleEndRewardShow>(), 1u);
    CLayerBattleEndRewardShow* victory = engine::findAllOfType<CLayerBattleEndRewardShow>(layer())[0];

    // Booked when the screen opened: the client and the server agree.
    const DB_User* user = DB_User::GetData();
    EXPECT_EQ(user->getLevel(), 3);
    EXPECT_EQ(user->getExp(), 20);
    EXPECT_EQ(user->getMoney(), 1500);
    EXPECT_EQ(user->getEnergy(), 64) << "60 less the stage's 6, and 10 for the rise";
    EXPECT_EQ(serverProfile("level"), "3");
    EXPECT_EQ(serverProfile("exp"), "20");
    EXPECT_EQ(serverProfile("money"), "1500");
    EXPECT_EQ(serverProfile("energy"), "64");
    const std::map<int, int> server = serverInventory();
    EXPECT_EQ(server.at(130001), 3);
    EXPECT_EQ(server.at(170001), 2);
    EXPECT_EQ(server.at(110013), 1) << "the first win's general";
    for (const auto& [id, count] : server) EXPECT_EQ(Backpack::pSelf()->getItemCount(id), count) << "item " << id;
    EXPECT_TRUE(victory->isLevelledUp());

    ASSERT_TRUE(stepUntil([victory] { return !victory->isBusy(); }, 5.f));
    const std::string shownTree = dump("victory.txt");
    EXPECT_NE(shownTree.find("BattleEndCupAnimate"), std::string::npos) << "a campaign stage shows the medal";
    EXPECT_EQ(engine::findAllOfType<CItemAvatar>(victory).size(), 3u) << shownTree;
    tapAt(568, 600);
    pump(2);
    EXPECT_EQ(shown<CLayerBattleEndRewardShow>(), 0u);
    ASSERT_EQ(shown<CLayerBattleEndLevelUp>(), 1u);
    CLayerBattleEndLevelUp* popup = engine::findAllOfType<CLayerBattleEndLevelUp>(director()->getRunningScene())[0];
    EXPECT_EQ(popup->getNewLevel(), 3);
    EXPECT_EQ(popup->getFeatureName(), "Pillage") << "level 3 opens the pillage battles";
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_BATTLE) << "the battle stays behind the popup";
    ASSERT_TRUE(stepUntil([popup] { return popup->isClosable(); }, 4.f));
    dump("level-up.txt");
    tapAt(568, 600);
    pumpFor(1.5f);
    EXPECT_EQ(shown<CLayerBattleEndLevelUp>(), 0u);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_MAIN) << "back where the player came from";
    EXPECT_TRUE(NewGameGuideManager::Self()->chackGuide(2));
    const std::string end = dump("campaign-end.txt");
    EXPECT_EQ(end.find("NewBattleLayer"), std::string::npos) << end;
    EXPECT_EQ(end.find("CLayerBattleEnd"), std::string::npos);
    EXPECT_EQ(count(effects(), "player_levelup"), 1);
}

// From level 4 the auto battle is open: one tap on its button and the
// battle is fought to its end without another touch.
TEST_F(CampaignBattleTest, TheAutoBattleWinsTheGuidesBattleAndTheLevelUpPopupShows) {
    // 1590 of the 1600 experience that reach level 5; stage 10101 gives 30.
    // The card choice runs at once instead of on a thread of its own, so the
    // game clock waits for each turn's choice however busy the machine is
    // (the thread itself is tested beside the auto battle's steps).
    NewBattleLayer::autoWorker() = [](std::function<void()> job) { job(); };
    startFromTheGuide({{"level", "4"}, {"exp", "1590"}, {"money", "1000"}});
    ASSERT_FALSE(HasFatalFailure());
    NewBattleUI* hud = layer()->getBattleUI();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->isAutoButtonShown());
    for (float t = 0.f; t < 1.f; t += kFrame) ASSERT_TRUE(testsupport::tickAndAnswer(kFrame));  // cards settle
    ASSERT_TRUE(testsupport::tapNode(hud->getAutoButton()));
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_HALTED; }, 600.f))
        << "state " << layer()->getBattleState() << " after " << server_.requestsTo("user/battle_pve1").size()
        << " turns";
    EXPECT_GE(server_.requestsTo("user/battle_pve1").size(), 1u);
    ASSERT_EQ(server_.requestsTo("user/endbattle").size(), 1u);
    ASSERT_EQ(shown<CLayerBattleEndRewardShow>(), 1u) << "won";
    CLayerBattleEndRewardShow* victory = engine::findAllOfType<CLayerBattleEndRewardShow>(layer())[0];

    const DB_User* user = DB_User::GetData();
    EXPECT_EQ(user->getLevel(), 5);
    EXPECT_EQ(user->getExp(), 20);
    EXPECT_EQ(user->getMoney(), 1500);
    EXPECT_EQ(serverProfile("level"), "5");
    EXPECT_EQ(serverProfile("exp"), "20");
    EXPECT_EQ(serverProfile("money"), "1500");
    for (const auto& [id, count] : serverInventory())
        EXPECT_EQ(Backpack::pSelf()->getItemCount(id), count) << "item " << id;
    EXPECT_TRUE(victory->isLevelledUp());

    ASSERT_TRUE(stepUntil([victory] { return !victory->isBusy(); }, 5.f));
    tapAt(568, 600);
    pump(2);
    ASSERT_EQ(shown<CLayerBattleEndLevelUp>(), 1u);
    CLayerBattleEndLevelUp* popup = engine::findAllOfType<CLayerBattleEndLevelUp>(director()->getRunningScene())[0];
    EXPECT_EQ(popup->getNewLevel(), 5);
    EXPECT_EQ(popup->getFeatureName(), "Daily Challenge") << "level 5 opens the daily challenge";
    ASSERT_TRUE(stepUntil([popup] { return popup->isClosable(); }, 4.f));
    tapAt(568, 600);
    pumpFor(1.5f);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_MAIN) << "back where the player came from";
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 0);
}

// Every kind of reward a won battle brings is booked alike on both sides, and
// the next login (the client's models reset, its money and gems spoilt)
// gives back what the victory screen booked: the currencies on their
// counters, an item, and a general card as a general.
TEST_F(CampaignBattleTest, EveryRewardIsBookedAlikeAndTheNextLoginGivesItBack) {
    ASSERT_TRUE(login({{"legions", kLegions},
                       {"focusLegion", "0"},
                       {"energy", "60"},
                       {"maxEnergy", "60"},
                       {"level", "5"},
                       {"exp", "0"},
                       {"money", "1000"},
                       {"gems", "100"},
                       {"battleMoney", "0"},
                       {"cost", "0"},
                       {"inventory", "110001,1,0#130001,1,0"},
                       {"generals", "110001,1,1,0,0,0,0,0,0,0,0,0,1"},
                       {"tutorial", "1,2,3,4,6,7"}}));
    enterMainScene();
    // Stage 80001 has one wave: a round that leaves no enemy standing wins it.
    server_.withState([](devserver::GameState& s) {
        devserver::StageRow& stage = s.tables.stages.at(80001);
        stage.loot = {{10, 500}, {20, 30}, {30, 5}, {80, 10}, {81, 3}, {82, 2}, {130001, 1}, {110002, 1}};
        stage.firstLoot = {{80, 10}};
    });
    NewBattleData::getInstance()->requestBattleStart(80001);
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }, 20.f));
    server_.withState([](devserver::GameState& s) { s.battles[kUserId].won = true; });
    server_.queueReply("user/battle_pve1", "1#9#0#0#0#2000|10");
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_HALTED; }, 60.f))
        << "state " << layer()->getBattleState();
    ASSERT_EQ(shown<CLayerBattleEndRewardShow>(), 1u);

    struct Booked {
        long long level, exp, money, gems, energy, arena, cost;
        int item, generalRank;
        std::string text() const {
            return std::to_string(level) + " " + std::to_string(exp) + " " + std::to_string(money) + " " +
                   std::to_string(gems) + " " + std::to_string(energy) + " " + std::to_string(arena) + " " +
                   std::to_string(cost) + " " + std::to_string(item) + " " + std::to_string(generalRank);
        }
    };
    auto client = [] {
        DB_User* u = DB_User::GetData();
        return Booked{
            u->getLevel(),
            u->getExp(),
            u->getMoney(),
            u->getRMB(),
            u->getEnergy(),
            u->getBattleMoney(),
            u->getCost(),
            Backpack::pSelf()->getItemCount(130001),
            GeneralInfoManager::Self()->isOwned(110002) ? GeneralLevel::Self()->getGeneralOfficialPos(110002) : -1};
    };
    const Booked booked = client();
    EXPECT_EQ(booked.money, 1500);
    EXPECT_EQ(booked.gems, 120);
    EXPECT_EQ(booked.arena, 3);
    EXPECT_EQ(booked.cost, 2);
    EXPECT_EQ(booked.item, 2);
    EXPECT_EQ(booked.generalRank, 2) << "the general card is a general at his starting rank";
    EXPECT_EQ(serverProfile("gems"), "120") << "the gems on the server's counter, not in its inventory";
    EXPECT_EQ(serverProfile("battleMoney"), "3");
    EXPECT_EQ(serverProfile("cost"), "2");

    hollin::SingletonRegistry::resetForNewGame();
    DB_User::GetData()->setUserMoney(-1);
    DB_User::GetData()->setUserRMB(-1);
    ASSERT_TRUE(login());
    EXPECT_EQ(client().text(), booked.text()) << "level exp money gems energy arena cost item rank";
}

TEST_F(CampaignBattleTest, ALostBattleShowsTheDefeatScreenAndCancelsTheBattle) {
    server_.withState([](devserver::GameState& s) {
        for (int unit : {110001, 120001, 120002, 120003}) s.tables.unitHp[unit] = 1;
    });
    startFromTheGuide({{"level", "2"}, {"exp", "0"}, {"money", "1000"}});
    ASSERT_FALSE(HasFatalFailure());
    int turns = 0;
    while (layer()->getBattleState() == LS_CHOOSE && turns < 40 && !HasFatalFailure()) {
        playTurn(true);
        ++turns;
    }
    ASSERT_EQ(layer()->getBattleState(), LS_HALTED) << "after " << turns << " turns";
    ASSERT_EQ(shown<CLayerBattleEndGameOver>(), 1u);
    EXPECT_EQ(shown<CLayerBattleEndRewardShow>(), 0u);
    EXPECT_TRUE(server_.requestsTo("user/endbattle").empty());
    pumpFor(0.5f);
    dump("defeat.txt");
    tapAt(568, 600);
    ASSERT_TRUE(waitForRequests("user/cancelbattle1", 1));
    pumpFor(1.5f);
    EXPECT_EQ(shown<CLayerBattleEndGameOver>(), 0u);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_MAIN);
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 60) << "a lost battle costs no energy";
    EXPECT_EQ(serverProfile("energy"), "60");
    EXPECT_EQ(serverProfile("clearedBattles"), "10000");
    EXPECT_EQ(Backpack::pSelf()->getItemCount(130001), 2);
    const std::string end = dump("defeat-end.txt");
    EXPECT_EQ(end.find("NewBattleLayer"), std::string::npos) << end;
}

}  // namespace
