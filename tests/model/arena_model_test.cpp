// The arena model: prices, the rules of a team (adding, cost, power,
// automatic filling, the team text), the reports built from replay scripts,
// and the arena requests with their refusals against the local game server.
#include <gmock/gmock.h>

#include <cmath>
#include <fstream>

#include "ModelFixture.h"
#include "core/DevServer.h"
#include "model/ModelText.h"
#include "model/NewWeb.h"
#include "model/PVPManager.h"
#include "model/ServerManage.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"

namespace {

// The scripts put this id on one of their two sides, and the reports are then told from that side.
constexpr unsigned kOwnId = 100001;
// Poker-skill items of the sample table: cost 20 level 1, cost 15 level 2, cost 10 level 3.
constexpr int kSkill20 = 210101, kSkill15 = 210102, kSkill10 = 210103;

// Runs the arena model without a server. Guides are reported as done and toasts are collected as
// text, so a case can drive the PVPManager singleton and compare what the player would be told.
class ArenaModelTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // parseTeam ignores its text while guide 400 is pending, as TeamTextTest shows, so the
        // other cases need the guides reported as done.
        PVPManager::guideDone() = [](int) { return true; };
        // The toasts are kept in order, so a case can compare the whole list and notice an extra
        // one.
        modeltext::showToast() = [this](const std::string& text) { toasts_.push_back(text); };
        DB_User::GetData()->setUserID(kOwnId);
        arena()->init();
    }
    PVPManager* arena() { return PVPManager::Self(); }
    // This is the attack team; cases that need the defence team ask the formation for it directly.
    PvPTeam* team() { return arena()->getPVPFormation()->getPvPTeam(PVPFormationType_Attack); }
    // addCost takes a difference, so the target is turned into one: going from 40 to 45 adds 5.
    void giveCost(int cost) { DB_User::GetData()->addCost(cost - DB_User::GetData()->getCost()); }
    std::vector<std::string> toasts_;
};

// --- prices -------------------------------------------------------------------

struct PriceCase {
    // Each row sets both counters to the same number of purchases already made and gives the price
    // of the next one for battles and for opponents.
    const char* name;
    int done;
    int battlePrice;
    int opponentPrice;
};

class ArenaPriceTest : public ArenaModelTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ArenaPriceTest, PricesFollowWhatWasBoughtToday) {
    arena()->setBattleResetCount(GetParam().done);
    arena()->getOpponentManager()->setResetCount(GetParam().done);
    EXPECT_EQ(arena()->getBuyBattleCountMoney(), GetParam().battlePrice);
    EXPECT_EQ(arena()->getOpponentManager()->getResetMoney(), GetParam().opponentPrice);
}

// The battle prices fit 50 * (done / 2 + 1) in integer division, so they rise with every second
// purchase: 9 done gives 50 * 5 = 250 and 57 gives 50 * 29 = 1450. The opponent price equals the
// count up to the row with 57 but is 100 for 240, so it is capped.
INSTANTIATE_TEST_SUITE_P(Prices, ArenaPriceTest,
                         ::testing::Values(PriceCase{"None", 0, 50, 0}, PriceCase{"One", 1, 50, 1},
                                           PriceCase{"Two", 2, 100, 2}, PriceCase{"Three", 3, 100, 3},
                                           PriceCase{"Nine", 9, 250, 9}, PriceCase{"FiftySeven", 57, 1450, 57},
                                           PriceCase{"TwoHundredForty", 240, 6050, 100}),
                         testsupport::caseNames(&PriceCase::name));

TEST_F(ArenaModelTest, PurchaseLimitFollowsTheVipTable) {
    // Level 0 exists but allows no purchase, and a level outside the table gives the same 0
    // instead of the highest level's limit.
    EXPECT_EQ(PVPManager::getBattleCountUpperLimit(0), 0);
    EXPECT_EQ(PVPManager::getBattleCountUpperLimit(1), 1);
    EXPECT_EQ(PVPManager::getBattleCountUpperLimit(99), 0) << "no such level";
    EXPECT_EQ(arena()->getStopCoolingMoney(), 50);
    EXPECT_EQ(arena()->getBattleCountMax(), 5);
}

// --- team rules -------------------------------------------------------------------

TEST_F(ArenaModelTest, AddingPlacesTogglesAndFillsUp) {
    modeltest::NotificationLog log({"PVPFormationGeneralEmptyChange", "PVPFormationPokerSkillEmptyChange"});
    std::vector<PVPFormationError> results;
    auto note = [&results](PVPFormationError e) { results.push_back(e); };
    // The three generals take positions 0, 1 and 2, the first free one each time.
    for (int id : {110001, 110002, 110003}) team()->addGeneral(id, note);
    team()->addGeneral(110002, note);  // placed: taken out again
    // 110004 takes position 1, which the removal freed, 110005 and 110006 take 3 and 4, and 110007
    // finds no room.
    for (int id : {110004, 110005, 110006, 110007}) team()->addGeneral(id, note);
    EXPECT_EQ(results, (std::vector<PVPFormationError>{PVPFormationError_Placed, PVPFormationError_Placed,
                                                       PVPFormationError_Placed, PVPFormationError_Removed,
                                                       PVPFormationError_Placed, PVPFormationError_Placed,
                                                       PVPFormationError_Placed, PVPFormationError_Full}));
    // Each value is the position that changed: 0, 1, 2 for the first three, 1 for the removal, 1
    // for the refill, then 3 and 4. Eight calls give seven posts because the refused one posts
    // nothing.
    EXPECT_EQ(log.integers("PVPFormationGeneralEmptyChange"), (std::vector<int>{0, 1, 2, 1, 1, 3, 4}));
    // chackGeneralEmpty returns the id that stands on a position; an empty position reads 0.
    EXPECT_EQ(team()->chackGeneralEmpty(1), 110004) << "the freed position is filled first";
    EXPECT_TRUE(team()->chackGeneral(110007) == false);
    EXPECT_FALSE(team()->chackTeam()) << "no skills yet";
}

TEST_F(ArenaModelTest, SkillsThatPassThePlayersCostAreRefused) {
    giveCost(30);
    std::vector<PVPFormationError> results;
    auto note = [&results](PVPFormationError e) { results.push_back(e); };
    // The costs run 20, then 20 + 15 = 35 which is refused, then 20 + 10 = 30. A sum equal to the
    // player's cost is still allowed, and a refusal does not block a cheaper skill afterwards.
    team()->addPokerSkill(kSkill20, note);
    team()->addPokerSkill(kSkill15, note);  // 35 > 30
    team()->addPokerSkill(kSkill10, note);  // 30
    EXPECT_EQ(results, (std::vector<PVPFormationError>{PVPFormationError_Placed, PVPFormationError_Cost,
                                                       PVPFormationError_Placed}));
    EXPECT_EQ(team()->getCost(), 30);
    EXPECT_FALSE(team()->chackPokerSkill(kSkill15));
    // chackCost asks whether one more skill would fit: 30 + 15 is over 30.
    EXPECT_FALSE(team()->chackCost(kSkill15));
    EXPECT_TRUE(team()->chackCost(110001)) << "an id that is no poker skill costs nothing";
    // Removal goes by position, not by id. The remaining skill keeps position 1, as the text below
    // shows, so positions do not close up.
    team()->removePokerSkill(0);
    EXPECT_EQ(team()->getCost(), 10);
    EXPECT_EQ(team()->getTeamData(), "0,0#0,210103#0,0#0,0#0,0");
}

// `after` is the whole team text expected once `text` has been parsed, given whether guide 400 is
// done.
struct TeamTextCase {
    const char* name;
    std::string text;
    bool guideDone;
    std::string after;
};

class TeamTextTest : public ArenaModelTest, public ::testing::WithParamInterface<TeamTextCase> {};

TEST_P(TeamTextTest, ParseTeamTakesFiveEntriesOnly) {
    // Start from a full team, so that a text that is ignored can be told from one that empties the
    // team.
    team()->parseTeam("110001,210101#110002,210102#110003,210103#110004,0#110005,0");
    const bool done = GetParam().guideDone;
    // Set after the first parse: with the guide pending, the starting team would not be loaded
    // either.
    PVPManager::guideDone() = [done](int guide) { return guide == 400 && done; };
    team()->parseTeam(GetParam().text);
    EXPECT_EQ(team()->getTeamData(), GetParam().after);
}

// This has to match the starting team in ParseTeamTakesFiveEntriesOnly, since the cases that
// change nothing expect it back.
const std::string kFull = "110001,210101#110002,210102#110003,210103#110004,0#110005,0";
// "7#8,#,9##" splits at "#" into "7", "8,", ",9" and two empty entries. That makes five, so it is
// accepted, and each missing number reads 0. Four entries or an empty text leave the team as it
// was.
INSTANTIATE_TEST_SUITE_P(
    Texts, TeamTextTest,
    ::testing::Values(TeamTextCase{"AllZeroEmpties", "0,0#0,0#0,0#0,0#0,0", true, "0,0#0,0#0,0#0,0#0,0"},
                      TeamTextCase{"MissingNumbersReadZero", "7#8,#,9##", true, "7,0#8,0#0,9#0,0#0,0"},
                      TeamTextCase{"FourEntriesChangeNothing", "1,2#3,4#5,6#7,8", true, kFull},
                      TeamTextCase{"EmptyChangesNothing", "", true, kFull},
                      TeamTextCase{"GuidePendingChangesNothing", "0,0#0,0#0,0#0,0#0,0", false, kFull}),
    testsupport::caseNames(&TeamTextCase::name));

TEST_F(ArenaModelTest, PowerCountsPositionsWithBothHalves) {
    own(110001, 10, 0, 2, {0, 0, 0, 0, 0, 0}, 30, 20, 40);
    own(110002, 10, 0, 2);
    // Read after both own calls, because own initialises the records again each time.
    const GeneralInfo& info = GeneralInfoManager::Self()->getGeneralInfoByID(110001);
    // The general's own values and the equipment sums are rounded down separately before they are
    // added. HP counts a quarter, so 40 equipment HP adds 10.
    const double base = std::floor(info.attack + info.defense + info.hp * 0.25) +
                        std::floor(info.equipAttack + info.equipDefense + info.equipHP * 0.25);
    // With a base of 0 the expected power would be 0 too, and the comparison below would prove
    // nothing.
    ASSERT_GT(base, 0);
    // Position 0 has a general and a skill, position 1 only a general and position 2 only a skill,
    // so the expected power comes from position 0 alone.
    team()->parseTeam("110001,210102#110002,0#0,210101#0,0#0,0");
    // Level 2's factor in the sample configuration is 1.25.
    EXPECT_EQ(team()->getFighting(), static_cast<int>(std::floor(base * 1.25)));
    // Level 0 has the neutral factor 1, while a level without an entry has 0 and would wipe out
    // the power it multiplies.
    EXPECT_FLOAT_EQ(PokerSkillModulusData::Self()->getModulus(0), 1.0f);
    EXPECT_FLOAT_EQ(PokerSkillModulusData::Self()->getModulus(5), 0.f) << "a level the configuration lacks";
}

TEST_F(ArenaModelTest, AutoSetFillsOnlyTheEmptyPositions) {
    // Exactly five generals and three skills are held, so each choice autoSet can make is known in
    // advance.
    hold({110001, 110002, 110003, 110004, 110005, kSkill20, kSkill15, kSkill10});
    std::vector<std::pair<int, int>> byPower;
    for (int id : {110001, 110002, 110003, 110004, 110005})
        byPower.emplace_back(GameData::GeneralData()->getElementByID(id)->getFighting(), id);
    // Strongest first: byPower[0] and byPower[1] are the two left for autoSet to place. Equal
    // powers keep the order of the ids.
    std::stable_sort(byPower.begin(), byPower.end(), [](auto a, auto b) { return a.first > b.first; });
    // Keep the weakest three on 0, 2 and 4; 1 and 3 get the two strongest.
    team()->parseTeam(std::to_string(byPower[2].second) + ",210101#0,210102#" + std::to_string(byPower[3].second) +
                      ",0#0,0#" + std::to_string(byPower[4].second) + ",0");
    // The skills already placed cost 20 + 15 = 35, so 5 is left, too little for the remaining
    // skill of 10.
    giveCost(40);
    // Created after parseTeam, so the log holds what autoSet posts and nothing from the setup.
    modeltest::NotificationLog log({"PVPFormationGeneralEmptyChange", "PVPFormationPokerSkillEmptyChange"});
    team()->autoSet();
    EXPECT_EQ(team()->chackGeneralEmpty(1), byPower[0].second);
    EXPECT_EQ(team()->chackGeneralEmpty(3), byPower[1].second);
    EXPECT_EQ(log.integers("PVPFormationGeneralEmptyChange"), (std::vector<int>{1, 3}));
    EXPECT_EQ(team()->chackPokerSkillEmpty(2), 0) << "the last item (10) would pass the cost of 40";
    // The skill positions that stay empty are posted as well, although no skill was placed.
    EXPECT_EQ(log.integers("PVPFormationPokerSkillEmptyChange"), (std::vector<int>{2, 3, 4}));
    // 35 + 10 = 45 now fits exactly, so a second run places the skill the first one had to leave
    // out.
    giveCost(45);
    team()->autoSet();
    EXPECT_EQ(team()->chackPokerSkillEmpty(2), kSkill10);
    EXPECT_EQ(team()->chackPokerSkillEmpty(3), 0) << "nothing is left";
}

// --- reports -------------------------------------------------------------------

std::string script(unsigned first, unsigned second, int winner, int b1, int b2, int a1, int a2, int time) {
    // Records are separated by "|" and start with a number for their kind: 0 holds the two sides,
    // 6 the winner (0 for the first side, 1 for the second), 7 the ranks of both sides before and
    // then after the fight, and 9 the time.
    return "0#Ann#" + std::to_string(first) + "#110001#500#Bob#" + std::to_string(second) + "#110002#600|6#" +
           std::to_string(winner) + "|7#" + std::to_string(b1) + "#" + std::to_string(b2) + "#" + std::to_string(a1) +
           "#" + std::to_string(a2) + "|9#" + std::to_string(time);
}

TEST_F(ArenaModelTest, ReportsComeNewestFirstFromEitherSide) {
    BattleReportManager* reports = arena()->getBattleReportManager();
    const std::string attacked = script(kOwnId, 100002, 0, 20, 10, 10, 20, 100);  // won and climbed
    const std::string defended = script(100003, kOwnId, 0, 30, 10, 10, 30, 300);  // lost and fell
    const std::string noRanks = "0#Cid#100004#110003#1#Ann#100001#110001#1|6#1|9#200";
    // Reports are joined with "(". The times go in as 100, 300, 200, so neither the given order
    // nor its reverse would pass for newest first.
    reports->setBattleReport(attacked + "(" + defended + "(" + noRanks);
    const std::vector<BattleReportData>& list = reports->getReports();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].fightTime, 300);
    EXPECT_FALSE(list[0].won);
    // The change is the rank after minus the rank before, 30 - 10 = 20. A positive number is
    // therefore a fall, and the climb from 20 to 10 below reads -10.
    EXPECT_EQ(list[0].rankChange, 20);
    EXPECT_EQ(list[0].opponentUserId, 100003);
    EXPECT_EQ(list[0].opponentName, "Ann");
    EXPECT_EQ(list[0].opponentAvatarId, 110001);
    EXPECT_EQ(list[1].fightTime, 200);
    EXPECT_TRUE(list[1].won) << "the player is side 2, the winner";
    EXPECT_EQ(list[1].rankChange, 0) << "no rank record";
    EXPECT_EQ(list[1].script, noRanks);
    EXPECT_TRUE(list[2].won);
    EXPECT_EQ(list[2].rankChange, -10);
    EXPECT_EQ(list[2].opponentName, "Bob");
    // The index follows the order in the text, not the sorted one: the oldest report came first
    // and has 0, the newest came second and has 1.
    EXPECT_EQ(list[2].index, 0);
    EXPECT_EQ(list[0].index, 1);
    // Setting the whole list does not mark a report as new; addBattleReport does, as the last
    // check shows.
    EXPECT_FALSE(reports->getNewBattleReport());

    // The text "0" stands for no reports and empties the list.
    reports->setBattleReport("0");
    EXPECT_TRUE(reports->getReports().empty());
    reports->addBattleReport(attacked);
    // The three earlier reports used 0 to 2, so this one gets 3 although the list was emptied in
    // between.
    EXPECT_EQ(reports->getReports()[0].index, 3) << "the running number is never reset";
    EXPECT_TRUE(reports->getNewBattleReport());
}

// --- requests against the local game server --------------------------------------

class ArenaRequestTest : public ArenaModelTest {
protected:
    void SetUp() override {
        ArenaModelTest::SetUp();
        // A fatal failure in SetUp keeps googletest from running the body, so no case goes on
        // without its server.
        ASSERT_TRUE(serveRealm(server_));
        arena()->getPVPRanks()->setUserRank(30);
        // The last number of each entry is the opponent's rank. Ranks 12 and 25 put 100002 at
        // index 0 and 100003 at index 1, which the battle cases rely on.
        arena()->getOpponentManager()->parseOpponentData("100002,110002,20,Bob,900,12#100003,110003,21,Cid,800,25");
    }
    void TearDown() override {
        // The game is torn down while its server is still running.
        ArenaModelTest::TearDown();
        server_.stop();
    }
    // `count` is the total number of requests to the path since the server started, so repeated
    // calls pass 1, 2, 3. The first wait sees the request arrive; the second lets the client
    // finish with the reply, since the checks that follow need its effects.
    void answer(const std::string& path, size_t count) {
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server_.requestsTo(path).size() >= count; }));
        ASSERT_TRUE(testsupport::pumpUntil([] { return NewWeb::getInstance()->pendingCount() == 0; }));
    }
    devserver::Server server_;
};

TEST_F(ArenaRequestTest, ArenaStateFillsTheModelInFieldOrder) {
    // After "1#" come ten fields separated by "%": rank 7, rank record 3, points 42, claimed
    // threshold 10, the reports, 4 battles, the time of the next battle, 2 opponent resets, the
    // opponents and 1 bought battle.
    server_.queueReply("User/GetPVPInfo",
                       "1#7%3%42%10%" + script(kOwnId, 100002, 0, 9, 7, 7, 9, 55) +
                           "%4%1700000300%2%100005,110005,30,Eve,999,6#100002,110002,20,Bob,900,5%1");
    std::vector<PVPError> results;
    arena()->resetPVPInfo([&results](PVPError e) { results.push_back(e); });
    answer("User/GetPVPInfo", 1);
    EXPECT_EQ(results, std::vector<PVPError>{PVPError_None});
    EXPECT_EQ(arena()->getPVPRanks()->getUserRank(), 7);
    EXPECT_EQ(arena()->getPVPRanks()->getRankRecord(), 3);
    EXPECT_EQ(arena()->getPVPPointManager()->getCurrentPoint(), 42);
    EXPECT_TRUE(arena()->getPVPPointManager()->checkReceived(10));
    EXPECT_FALSE(arena()->getPVPPointManager()->checkReceived(50));
    ASSERT_EQ(arena()->getBattleReportManager()->getReports().size(), 1u);
    EXPECT_EQ(arena()->getBattleCount(), 4);
    EXPECT_EQ(arena()->getTimeNextBattle(), 1700000300);
    EXPECT_EQ(arena()->getOpponentManager()->getResetCount(), 2);
    ASSERT_EQ(arena()->getOpponentManager()->getOpponents().size(), 2u);
    // The reply lists Eve with rank 6 before Bob with rank 5, so index 0 shows the sorting. An
    // index past the end gives null.
    EXPECT_EQ(arena()->getOpponentManager()->getOpponentByIndex(0)->name, "Bob") << "sorted by rank";
    EXPECT_EQ(arena()->getOpponentManager()->getOpponentByIndex(2), nullptr);
    EXPECT_EQ(arena()->getBattleResetCount(), 1);

    // The claimed thresholds and the opponents are both empty here, with different results: the
    // thresholds are kept, the opponent list is cleared.
    server_.queueReply("User/GetPVPInfo", "1#8%3%42%%0%4%0%2%%1");
    // The reply is applied without a callback too.
    arena()->resetPVPInfo(nullptr);
    answer("User/GetPVPInfo", 2);
    EXPECT_TRUE(arena()->getPVPPointManager()->checkReceived(10)) << "an empty claimed threshold keeps the old one";
    EXPECT_TRUE(arena()->getOpponentManager()->getOpponents().empty());

    server_.queueReply("User/GetPVPInfo", "0#1");
    arena()->resetPVPInfo([&results](PVPError e) { results.push_back(e); });
    answer("User/GetPVPInfo", 3);
    EXPECT_EQ(results, (std::vector<PVPError>{PVPError_None, PVPError_Other})) << "a refusal reaches the caller";
    EXPECT_EQ(server_.requestsTo("User/GetPVPInfo").size(), 3u) << "and is not sent again";
}

// `notification` names the one post expected of the three that are watched; an empty string means
// none, and an empty `toast` means no toast.
struct BattleRefusalCase {
    const char* name;
    std::string reply;
    PVPError result;
    std::string toast;
    std::string notification;
};

class BattleRefusalTest : public ArenaRequestTest, public ::testing::WithParamInterface<BattleRefusalCase> {};

TEST_P(BattleRefusalTest, RefusalsAreAppliedAndMapped) {
    const BattleRefusalCase& c = GetParam();
    server_.queueReply("User/PVPBattle", c.reply);
    modeltest::NotificationLog log({"PVPNotificationNextBattleTimeUpdate", "PVPNotificationBattleCountChange",
                                    "PVPNotificationOpponentListChange"});
    // The log is already listening, and cases such as CoolingDown expect no count change, so
    // setBattleCount itself must not post one.
    arena()->setBattleCount(3);
    std::vector<std::pair<PVPError, std::string>> results;
    // Index 1 is opponent 100003 with rank 25. The request carries that rank together with the
    // player's own 30.
    arena()->battleStart(1, [&results](PVPError e, const std::string& s) { results.emplace_back(e, s); });
    answer("User/PVPBattle", 1);
    const auto sent = server_.requestsTo("User/PVPBattle");
    EXPECT_EQ(sent[0].params.at("playerid"), "100003");
    EXPECT_EQ(sent[0].params.at("rank"), "30");
    EXPECT_EQ(sent[0].params.at("playerid_rank"), "25");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, c.result);
    EXPECT_EQ(toasts_, c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast});
    for (const char* name : {"PVPNotificationNextBattleTimeUpdate", "PVPNotificationBattleCountChange",
                             "PVPNotificationOpponentListChange"})
        EXPECT_EQ(log.count(name), c.notification == name ? 1 : 0) << name;
    // The text after the leading "1#" is passed on whole, with its own "#" left in, and the fight
    // uses up one of the 3 battles.
    if (c.result == PVPError_None) {
        EXPECT_EQ(results[0].second, "9#5");
        EXPECT_EQ(arena()->getTempBattleData(), "9#5");
        EXPECT_EQ(arena()->getBattleCount(), 2);
    }
    if (c.result == PVPError_CoolDown) {
        EXPECT_EQ(arena()->getTimeNextBattle(), 1700000900);
    }
    // The count comes from the refusal: the 0 at its end replaces the 3 set above.
    if (c.result == PVPError_NoBattles) {
        EXPECT_EQ(arena()->getBattleCount(), 0);
    }
    if (c.result == PVPError_OwnRankChanged) {
        // The list in the refusal replaces the two opponents from SetUp; it is not added to them.
        ASSERT_EQ(arena()->getOpponentManager()->getOpponents().size(), 1u);
        EXPECT_EQ(arena()->getOpponentManager()->getOpponents()[0].name, "Dan");
    }
}

// A reply starting with 0 is a refusal, and its second field picks the error. Codes 1 to 4 each
// have their own toast and notification; 8 is mapped to PVPError_Other and shows and posts
// nothing. The toasts are in Chinese because ModelTest::SetUp selects that language.
INSTANTIATE_TEST_SUITE_P(
    Replies, BattleRefusalTest,
    ::testing::Values(BattleRefusalCase{"Fought", "1#9#5", PVPError_None, "", "PVPNotificationBattleCountChange"},
                      BattleRefusalCase{"CoolingDown", "0#1#1700000900", PVPError_CoolDown, "战斗冷却中",
                                        "PVPNotificationNextBattleTimeUpdate"},
                      BattleRefusalCase{"NoBattlesLeft", "0#2#0", PVPError_NoBattles, "战斗次数已用完",
                                        "PVPNotificationBattleCountChange"},
                      BattleRefusalCase{"OwnRankChangedWithList", "0#3#100009,110009,9,Dan,700,11",
                                        PVPError_OwnRankChanged, "您的排名发生变化",
                                        "PVPNotificationOpponentListChange"},
                      BattleRefusalCase{"OpponentRankChanged", "0#4#", PVPError_OpponentRankChanged,
                                        "该对手的排名发生变化", "PVPNotificationOpponentListChange"},
                      BattleRefusalCase{"OtherCode", "0#8", PVPError_Other, "", ""}),
    testsupport::caseNames(&BattleRefusalCase::name));

TEST_F(ArenaRequestTest, PurchasesAndTheCoolDown) {
    DB_User::GetData()->setUserRMB(500);
    std::vector<std::pair<PVPError, int>> bought;
    auto note = [&bought](PVPError e, int n) { bought.emplace_back(e, n); };
    // Replies are used in the order they are queued. The first leaves 450 gems and 6 battles, the
    // second refuses and sets the gems to 30, the third refuses and sets the bought count to 4.
    server_.queueReply("User/BuyPvPCount", "1#450#6");
    server_.queueReply("User/BuyPvPCount", "0#1#30");
    server_.queueReply("User/BuyPvPCount", "0#2#4");
    server_.queueReply("User/BuyPvPCount", "0#7");
    for (size_t i = 1; i <= 4; ++i) {
        // One request at a time, so that each reply is applied before the next call.
        arena()->BuyBattleCount(note);
        answer("User/BuyPvPCount", i);
    }
    // The number passed on is the battle count, which stays at 6 through both refusals.
    EXPECT_EQ(bought,
              (std::vector<std::pair<PVPError, int>>{{PVPError_None, 6}, {PVPError_Gems, 6}, {PVPError_NoBattles, 6}}))
        << "an unknown code calls nothing";
    EXPECT_EQ(arena()->getBattleResetCount(), 4) << "the limit's refusal sets the bought count";
    EXPECT_EQ(DB_User::GetData()->getRMB(), 30);

    std::vector<PVPError> cleared;
    for (const char* reply : {"1#20", "0#1", "0#2", "0#9"}) server_.queueReply("User/BuyPvP_CoolDown", reply);
    // Any value but 0 will do, so that the 0 checked below must come from the clearing.
    arena()->setTimeNextBattle(99);
    for (size_t i = 1; i <= 4; ++i) {
        arena()->clearBattleCoolDown([&cleared](PVPError e) { cleared.push_back(e); });
        answer("User/BuyPvP_CoolDown", i);
    }
    // Unlike the purchase of battles, an unknown code does reach the callback here, as
    // PVPError_Other.
    EXPECT_EQ(cleared, (std::vector<PVPError>{PVPError_None, PVPError_NoCoolDown, PVPError_Gems, PVPError_Other}));
    EXPECT_EQ(arena()->getTimeNextBattle(), 0);
    // The first reply, "1#20", carries the gems that are left.
    EXPECT_EQ(DB_User::GetData()->getRMB(), 20);
}

TEST_F(ArenaRequestTest, TeamsAreAskedForOnlyWhileTheDefenceIsWeak) {
    // The attack team comes before the "%", the defence team after it.
    server_.queueReply("User/getPVPTeam", "1#110001,210101#0,0#0,0#0,0#0,0%110002,210102#0,0#0,0#0,0#0,0");
    std::vector<PVPError> results;
    arena()->getTeamInfo([&results](PVPError e) { results.push_back(e); });
    answer("User/getPVPTeam", 1);
    EXPECT_EQ(team()->chackGeneralEmpty(0), 110001);
    EXPECT_EQ(arena()->getPVPFormation()->getPvPTeam(PVPFormationType_Defence)->chackPokerSkillEmpty(0), kSkill15);
    // The defence has a general and a skill by now, but needs the general's record to have any
    // power worth counting.
    own(110002, 10, 0, 2);
    ASSERT_GT(arena()->getPVPFormation()->getPvPTeam(PVPFormationType_Defence)->getFighting(), 9);
    arena()->getTeamInfo([&results](PVPError e) { results.push_back(e); });
    // There is no wait before this check: with the defence known, the callback runs before
    // getTeamInfo returns.
    EXPECT_EQ(results, (std::vector<PVPError>{PVPError_None, PVPError_None}));
    EXPECT_EQ(server_.requestsTo("User/getPVPTeam").size(), 1u) << "a known defence is not asked for";
}

TEST_F(ArenaRequestTest, RankPushSetsTheRankAndRefetchesTheReports) {
    server_.queueReply("User/GetBattleReport", "1#" + script(100002, kOwnId, 0, 3, 9, 9, 3, 70));
    modeltest::NotificationLog log({"PVPNOtificationNewBattleReport"});
    // The push carries the new rank as text, and onRankPush itself sends the request for the
    // reports.
    arena()->onRankPush("9");
    EXPECT_EQ(arena()->getPVPRanks()->getUserRank(), 9);
    answer("User/GetBattleReport", 1);
    ASSERT_EQ(arena()->getBattleReportManager()->getReports().size(), 1u);
    // The player is the second side here, so the ranks 9 before and 3 after are the second number
    // of each pair.
    EXPECT_EQ(arena()->getBattleReportManager()->getReports()[0].rankChange, -6) << "from 9 up to 3";
    EXPECT_EQ(log.count("PVPNOtificationNewBattleReport"), 1);
}

TEST_F(ArenaRequestTest, OpponentChangesAndRewards) {
    // The fields are separated by "_": 80 gems left, 3 resets done, then the new opponents.
    server_.queueReply("User/ResetOpponent", "1#80_3_100007,110007,9,Gus,100,4");
    server_.queueReply("User/ResetOpponent", "0#2");
    server_.queueReply("User/ResetOpponent", "0#6");
    std::vector<std::pair<PVPError, size_t>> results;
    for (size_t i = 1; i <= 3; ++i) {
        arena()->getOpponentManager()->resetOpponent(
            [&results](PVPError e, const std::vector<Opponent>& list) { results.emplace_back(e, list.size()); });
        answer("User/ResetOpponent", i);
    }
    // A refusal still hands over the current list, so the size stays 1 after the first reply.
    EXPECT_EQ(results,
              (std::vector<std::pair<PVPError, size_t>>{{PVPError_None, 1}, {PVPError_Gems, 1}, {PVPError_Other, 1}}));
    EXPECT_EQ(arena()->getOpponentManager()->getResetCount(), 3);
    EXPECT_EQ(DB_User::GetData()->getRMB(), 80);
    // Three replies lead to a single toast.
    EXPECT_EQ(toasts_, std::vector<std::string>{"网络请求失败"});

    PVPPointManager* points = arena()->getPVPPointManager();
    std::vector<PVPError> claims;
    auto note = [&claims](PVPError e, const std::string&) { claims.push_back(e); };
    // The refusals carry corrections: code 1 brings the real points, 12, and code 2 a threshold
    // that is already claimed, 100. Four replies give three claims, because code 5 does not reach
    // the callback.
    for (const char* reply : {"1#81,20#10,5000", "0#1#12", "0#2#100", "0#5"})
        server_.queueReply("User/GetPvPPointItem", reply);
    for (size_t i = 1; i <= 4; ++i) {
        points->getReward(50, note);
        answer("User/GetPvPPointItem", i);
    }
    EXPECT_EQ(server_.requestsTo("User/GetPvPPointItem")[0].params.at("point"), "50");
    EXPECT_EQ(claims, (std::vector<PVPError>{PVPError_None, PVPError_Points, PVPError_ClaimRefused}));
    EXPECT_EQ(points->getCurrentPoint(), 12);
    // Each call asked for 50, so the 100 can only have come from the reply.
    EXPECT_TRUE(points->checkReceived(100));
}

}  // namespace
