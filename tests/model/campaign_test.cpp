// Campaign progress: opening by clears, new maps, medals, elite runs and
// bought resets, and the reset purchase against the local game server.
#include <gmock/gmock.h>

#include <fstream>

#include "ModelFixture.h"
#include "core/DevServer.h"
#include "model/NewWeb.h"
#include "model/ServerManage.h"
#include "support/PumpUntil.h"
#include "support/CaseNames.h"
#include "base/Singleton.h"

namespace {

// Chapters 1-3: stages 10c01-10c05, elite stages 50c01-50c03; 10c05 opens
// 10(c+1)01 and 50c01. Weekday pillage sets 1-7: 70d1, 70d2. The sample
// configuration lists map 2 under "testCampaigns".
class CampaignTest : public modeltest::ModelTest {
protected:
    // Fetched anew on each call instead of being kept in a member, because one test resets the
    // singleton in the middle of its body.
    PVEManager* pve() { return PVEManager::Self(); }
    // Both texts are comma-separated battle ids, the medals won first and the cleared battles
    // second. An empty text stands for a player without any.
    void login(const std::string& cups, const std::string& cleared) {
        pve()->initBattleCup(cups);
        pve()->initClearBattle(cleared);
    }
};

// Stages open one step ahead of the clears: 10103 is open through 10102, but 10104 stays shut
// because 10103 was not cleared. 10105 opens map 2 and the elite stage even with gaps before it.
// None of this counts as a new map, since it comes from the login.
TEST_F(CampaignTest, LoginOpensFirstStagesAndWhatTheClearsOpen) {
    login("10101", "10101,10102,10105");
    const BattleEnabledInfo* first = pve()->getBattleEnabledInfo(10101);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->clear);
    EXPECT_EQ(first->mapId, 1);
    EXPECT_EQ(first->index, 0);
    EXPECT_TRUE(pve()->getBattleEnabledInfo(10103)->open) << "opened by 10102";
    EXPECT_FALSE(pve()->getBattleEnabledInfo(10104)->open);
    EXPECT_TRUE(pve()->getBattleEnabledInfo(10201)->open) << "opened by 10105";
    EXPECT_TRUE(pve()->getBattleEnabledInfo(50101)->open);
    EXPECT_TRUE(pve()->getBattleEnabledInfo(50101)->elite);
    EXPECT_TRUE(pve()->isUnlockElite(1));
    EXPECT_FALSE(pve()->isUnlockElite(2));
    EXPECT_TRUE(pve()->isObtainCup(10101));
    EXPECT_EQ(pve()->getNewBattleMap(), 0);
    EXPECT_EQ(pve()->getBattleEnabledInfo(999), nullptr);
    EXPECT_TRUE(pve()->getBattleEnabledInfo(70011)->open) << "weekly battles without a predecessor";
    std::vector<BattleEnabledInfo*> weekly;
    EXPECT_EQ(pve()->getEventBattleList(3, weekly), 2);
    EXPECT_EQ(weekly[1]->battleId, 70032);
}

// A clear during play differs from one in the login text: what it opens is flagged as new, and the
// map of 10201 is reported as new. One clear of 10105 opens both a campaign and an elite
// successor.
TEST_F(CampaignTest, FirstClearOpensTheNextStagesAndANewMap) {
    login("", "10101,10102,10103,10104");
    modeltest::NotificationLog log({"resetEliteRunInfo"});
    pve()->clearBattle(10105);
    const BattleEnabledInfo* cleared = pve()->getBattleEnabledInfo(10105);
    EXPECT_TRUE(cleared->clear);
    EXPECT_TRUE(cleared->clearToShow);
    EXPECT_FALSE(cleared->isNew);
    for (int next : {10201, 50101}) {
        EXPECT_TRUE(pve()->getBattleEnabledInfo(next)->open) << next;
        EXPECT_TRUE(pve()->getBattleEnabledInfo(next)->isNew) << next;
    }
    EXPECT_EQ(pve()->getNewBattleMap(), 2) << "10201 is the first stage of map 2";
    EXPECT_TRUE(pve()->getIsNewBattleMap());
    EXPECT_TRUE(pve()->isClearAll(1));
    EXPECT_EQ(pve()->getFocusBattleMapID(), 2);
    EXPECT_EQ(pve()->getNewOpenBattle()->battleId, 10201);
    EXPECT_EQ(pve()->getNewOpenEliteBattle()->battleId, 50101);
    EXPECT_EQ(pve()->getBattleMapFirstUnfinishedBattleId(1), 10105) << "all cleared: the last id";
    EXPECT_EQ(pve()->getBattleMapFirstUnfinishedBattleId(2), 10201);
    EXPECT_EQ(pve()->getBattleMapFirstUnfinishedBattleId(9), -1);
    // Only elite battles keep a daily run count, so a campaign clear must not post this.
    EXPECT_EQ(log.count("resetEliteRunInfo"), 0);
}

// Each elite clear adds a run and posts its battle id, and each pillage clear adds to the
// profile's count, whereas the list of cleared battles holds an id once. 50101 is booked although
// nothing has opened it here.
TEST_F(CampaignTest, ClearingTwiceBooksRunsTwiceButTheClearOnce) {
    login("", "");
    modeltest::NotificationLog log({"resetEliteRunInfo", "PillageBattleCountCountChange"});
    pve()->clearBattle(50101);
    pve()->clearBattle(50101);
    pve()->clearBattle(70011);
    pve()->clearBattle(70011);
    pve()->clearBattle(PVEManager::kTutorialBattle);
    EXPECT_EQ(pve()->getBattleRunCount(50101), 2);
    EXPECT_EQ(log.integers("resetEliteRunInfo"), (std::vector<int>{50101, 50101}));
    EXPECT_EQ(DB_User::GetData()->getPillageBattleCount(), 2);
    EXPECT_EQ(log.count("PillageBattleCountCountChange"), 2);
    EXPECT_EQ(pve()->getClearedBattles(), (std::vector<int>{50101, 70011})) << "the tutorial battle is never booked";
}

// Cleared is the login text of cleared battles; map is the one asked about.
struct MapOpenCase {
    const char* name;
    std::string cleared;
    int map;
    bool open;
};

class MapOpenTest : public CampaignTest, public ::testing::WithParamInterface<MapOpenCase> {};

TEST_P(MapOpenTest, MapOpensWhenThePreviousMapsLastStageIsCleared) {
    login("", GetParam().cleared);
    EXPECT_EQ(pve()->isBattleMapOpen(GetParam().map), GetParam().open);
}

// Map 2 is open without clears through the configuration. Map 3 stays closed with four of five
// stages cleared, because 10205 alone decides, and with only 10205 cleared it is open. Map 6 has
// no chapter 5 before it whose last stage could open it.
INSTANTIATE_TEST_SUITE_P(Maps, MapOpenTest,
                         ::testing::Values(MapOpenCase{"MapOneAlways", "", 1, true},
                                           MapOpenCase{"TestCampaignListed", "", 2, true},
                                           MapOpenCase{"MapThreeClosed", "10201,10202,10203,10204", 3, false},
                                           MapOpenCase{"MapThreeByLastStageOnly", "10205", 3, true},
                                           MapOpenCase{"MapFourByMapThreesLastStage", "10305", 4, true},
                                           MapOpenCase{"NoPreviousChapter", "10305", 6, false}),
                         testsupport::caseNames(&MapOpenCase::name));

struct CupCase {
    const char* name;
    int id;
    bool recorded;
};

class MedalTest : public CampaignTest, public ::testing::WithParamInterface<CupCase> {};

// The medal is given twice to show that a repeat adds nothing to the list. Battles need not be
// open: 50202 gets its medal right after an empty login.
TEST_P(MedalTest, OnlyCampaignPillageAndEliteBattlesWinMedals) {
    login("", "");
    pve()->battleCup(GetParam().id);
    pve()->battleCup(GetParam().id);
    EXPECT_EQ(pve()->isObtainCup(GetParam().id), GetParam().recorded);
    EXPECT_EQ(pve()->getCups().size(), GetParam().recorded ? 1u : 0u) << "recorded once";
    // An id without a battle row may have no record, so the flags are compared only where one
    // exists. They must agree with the medal list in both directions.
    if (BattleEnabledInfo* record = pve()->getBattleEnabledInfo(GetParam().id)) {
        EXPECT_EQ(record->cup, GetParam().recorded);
        EXPECT_EQ(record->cupToShow, GetParam().recorded);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, MedalTest,
                         ::testing::Values(CupCase{"Campaign", 10102, true}, CupCase{"Elite", 50202, true},
                                           CupCase{"Pillage", 70021, true}, CupCase{"WeeklyEvent", 60101, false},
                                           CupCase{"Tutorial", 10000, false}, CupCase{"NoRow", 12345, false}),
                         testsupport::caseNames(&CupCase::name));

// Items are battle id and count. Of the run text, "bad" and "50103" lack a count and are logged
// once each, which makes 2; the empty text that follows adds no log line and keeps the counts
// already loaded.
TEST_F(CampaignTest, EliteDayCountsAndResetPrices) {
    engine::LogCapture log;
    pve()->initEliteRunInfo("50101,2#50102,3#bad#50103");
    pve()->initEliteBuyInfo("50102,6#50201,8");
    pve()->initEliteRunInfo("");
    EXPECT_EQ(pve()->getBattleRunCount(50101), 2);
    EXPECT_EQ(pve()->getBattleBuyCount(50101), 0);
    EXPECT_EQ(pve()->getBattleRunCount(50102), 3);
    EXPECT_EQ(pve()->getBattleBuyCount(50102), 6);
    EXPECT_EQ(pve()->getBattleRunCount(50201), 0);
    EXPECT_EQ(log.count("elite count item"), 2u);

    // Indexed by the resets already bought: the first costs 20, the next two 50 each, and from
    // there the price doubles after every second purchase, up to 400. 50301 starts without an
    // entry, so the first price is also the one for an unknown battle.
    const int prices[] = {20, 50, 50, 100, 100, 200, 200, 400, 400};
    for (int bought = 0; bought < 9; ++bought) {
        EXPECT_EQ(pve()->getBuyEliteMoney(50301), prices[bought]) << bought << " bought";
        pve()->addEliteBuyCount(50301);
    }

    modeltest::NotificationLog posts({"resetEliteRunInfo"});
    pve()->resetEliteRunInfo(50303);  // no entry: nothing posted
    // A reset brings the run count from 2 to 0 and posts the battle id, so that listeners know
    // which entry to refresh.
    pve()->resetEliteRunInfo(50101);
    EXPECT_EQ(posts.integers("resetEliteRunInfo"), std::vector<int>{50101});
    EXPECT_EQ(pve()->getBattleRunCount(50101), 0);
}

// The singleton is reset before each text so that none profits from the state of the previous one.
// The list covers bare separators, letters, a number beyond 64 bits and a negative one. The last
// text stays loaded, and its empty middle item must not keep 10102 from being read.
TEST_F(CampaignTest, BrokenLoginTextsDoNotCrash) {
    for (const char* text : {",,,", "abc", "99999999999999999999,-5", "#,#", "10101,,10102"}) {
        hollin::SingletonRegistry::reset({hollin::ResetOrder::PVEManager});
        login(text, text);
        pve()->initEliteRunInfo(text);
        pve()->initEliteBuyInfo(text);
        pve()->getFocusBattleMapID();
    }
    EXPECT_TRUE(pve()->isBattleClear(10102));
}

// --- the reset purchase against the local game server --------------------------

class EliteResetPurchaseTest : public CampaignTest {
protected:
    // The server has to be reachable before any purchase is sent. Three runs are loaded for 50101,
    // so a reset to 0 can be told from a refusal, which leaves 3.
    void SetUp() override {
        CampaignTest::SetUp();
        ASSERT_TRUE(serveRealm(server_));
        login("", "");
        pve()->initEliteRunInfo("50101,3");
    }
    void TearDown() override {
        CampaignTest::TearDown();
        server_.stop();
    }
    // The reply is queued before the purchase is sent, so the server has it ready. The pump then
    // runs until the request has arrived and nothing is pending, and only then has the answer been
    // applied and can be checked.
    void buy(const std::string& reply) {
        server_.queueReply("User/BuyElite", reply);
        pve()->BuyEliteCount(50101, [this](bool) { ++callbackCalls_; });
        ASSERT_TRUE(testsupport::pumpUntil([this] { return server_.requestsTo("User/BuyElite").size() >= 1; }));
        ASSERT_TRUE(testsupport::pumpUntil([] { return NewWeb::getInstance()->pendingCount() == 0; }));
    }
    devserver::Server server_;
    int callbackCalls_ = 0;
};

// The leading 1 accepts the purchase and the last field becomes the player's money. The bought
// count is raised locally from 0 to 1 and does not take over the 9. The outcome is told by the
// notification; the callback passed in is not run.
TEST_F(EliteResetPurchaseTest, AcceptedResetClearsTheRunsAndSetsTheMoney) {
    modeltest::NotificationLog posts({"resetEliteRunInfo"});
    buy("1#9#4321");
    auto sent = server_.requestsTo("User/BuyElite");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params["id"], "50101");
    EXPECT_EQ(pve()->getBattleRunCount(50101), 0);
    EXPECT_EQ(pve()->getBattleBuyCount(50101), 1);
    EXPECT_EQ(DB_User::GetData()->getMoney(), 4321);
    EXPECT_EQ(posts.integers("resetEliteRunInfo"), std::vector<int>{50101});
    EXPECT_EQ(callbackCalls_, 0);
}

// Four different refusal codes, among them 7, must leave the 3 runs alone. The server's request
// list grows over the calls of buy, so a total of 4 means one request per refusal.
TEST_F(EliteResetPurchaseTest, RefusalsChangeNothing) {
    for (const char* reply : {"0#0", "0#1", "0#2", "0#7"}) {
        buy(reply);
        EXPECT_EQ(pve()->getBattleRunCount(50101), 3) << reply;
    }
    EXPECT_EQ(server_.requestsTo("User/BuyElite").size(), 4u) << "a refusal is not resent";
    EXPECT_EQ(pve()->getBattleBuyCount(50101), 0);
    // The money field is empty here, so the money keeps its 0 while the reset is still counted.
    buy("1#");
    EXPECT_EQ(pve()->getBattleBuyCount(50101), 1) << "an accepted answer without the money still books the reset";
    EXPECT_EQ(DB_User::GetData()->getMoney(), 0);
}

}  // namespace
