// The local server's arena: the ladder of accounts and generated opponents,
// fights by the server's rule (seeded, complete scripts, ranks swapped on a
// win, the defender's push), the day's battles and cool-down, purchases and
// point rewards in order.
#include <gtest/gtest.h>

#include <string>

#include "RouteServer.h"
#include "core/PlayerState.h"
#include "model/PVPReplay.h"
#include "support/CaseNames.h"

namespace {

// Five comma pairs joined by '#', used by both accounts for attack and defence.
const std::string kTeam = "110001,210103#110002,210102#110003,210101#110004,210103#110005,210102";

// Gives each case a server with two accounts, "7" and "8", that share one profile but not their
// password, above three generated opponents.
class ArenaRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const devserver::Profile profile{{"gems", "500"},
                                         {"vipLevel", "3"},
                                         {"arenaAttackTeam", kTeam},
                                         {"arenaDefenceTeam", kTeam},
                                         {"name", "Ann"}};
        ASSERT_TRUE(routes.start(profile, [&](devserver::GameState& s) {
            // A fixed clock lets the cases compare times exactly.
            s.fixedNow = 1700000000;
            s.arenaBotCount = 3;
            s.accounts["8"] = devserver::Account{"8", "pw8", "", profile};
        }));
    }
    // The account comes last so that most calls can leave it out and act as "7".
    std::string post(const std::string& path, const std::string& params = "", const std::string& account = "") {
        return routes.postAs(account, path, params);
    }
    std::string profile(const std::string& user, const std::string& key) { return routes.profile(user, key); }
    // Writes straight into the server's state, past the rules of the routes, to bring about a
    // situation without playing up to it.
    void setProfile(const std::string& user, const std::string& key, const std::string& value) {
        routes.server->withState([&](devserver::GameState& s) { s.accounts[user].profile[key] = value; });
    }
    devservertest::RouteServer routes;
};

TEST_F(ArenaRoutesTest, AccountsRankAfterTheGeneratedOpponents) {
    const std::string info = post("User/GetPVPInfo");
    // The first two characters are the "1#" of a successful reply; the fields follow, separated by
    // '%'.
    const auto fields = devserver::splitText(info.substr(2), '%');
    ASSERT_EQ(fields.size(), 10u) << info;
    EXPECT_EQ(fields[0], "4") << "after the three generated opponents";
    EXPECT_EQ(fields[4], "0") << "no reports";
    EXPECT_EQ(fields[5], "5");
    const auto offered = devserver::splitText(fields[8], '#');
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(devserver::splitText(offered[0], ',').back(), "3") << "the nearest rank above first";
    // The second account asks after the first and lands behind it at 5, which makes the ranking
    // below 3 + 2 = 5 entries long.
    post("User/GetPVPInfo", "", "userid=8&pwd=pw8");
    EXPECT_EQ(profile("8", "arenaRank"), "5");
    const std::string ranking = post("User/GetPvPRanks");
    EXPECT_EQ(devserver::splitText(ranking.substr(2), '#').size(), 5u);
}

TEST_F(ArenaRoutesTest, AFightAnswersAWholeScriptAndBooksBothSides) {
    // The order of these two requests fixes the ranks, which the fight request has to quote
    // correctly.
    post("User/GetPVPInfo");
    post("User/GetPVPInfo", "", "userid=8&pwd=pw8");  // 8 ranks 5, below 7 (4)
    const std::string reply = post("User/PVPBattle", "&playerid=7&rank=5&playerid_rank=4", "userid=8&pwd=pw8");
    ASSERT_EQ(reply.substr(0, 2), "1#") << reply;
    // Parsed from the view of player 8, the attacker, which is why its own side is 1.
    const pvp::Replay fight = pvp::parseReplay(reply.substr(2), 8);
    EXPECT_TRUE(fight.complete);
    EXPECT_EQ(fight.ownSide, 1);
    EXPECT_NE(fight.winner, 0);
    EXPECT_EQ(fight.time, 1700000000);
    EXPECT_EQ(fight.info(2).name, "Ann");
    // The case does not say who must win. It takes the outcome from the script and derives the
    // rest: a win swaps ranks 5 and 4, a defeat leaves both.
    const bool won = fight.ownSideWon();
    EXPECT_EQ(fight.result(1), std::make_pair(5, won ? 4 : 5));
    EXPECT_EQ(profile("8", "arenaRank"), won ? "4" : "5");
    EXPECT_EQ(profile("7", "arenaRank"), won ? "5" : "4");
    EXPECT_EQ(profile("8", "arenaBattlesLeft"), "4");
    // 300 seconds after the fixed clock.
    EXPECT_EQ(profile("8", "arenaNextBattle"), "1700000300");
    EXPECT_EQ(profile("8", "arenaPoints"), won ? "2" : "1");
    EXPECT_EQ(post("User/GetBattleReport"), "1#" + reply.substr(2)) << "the defender's report";
    EXPECT_EQ(post("user/push", "&time=1"), "1#5#" + profile("7", "arenaRank"));
    EXPECT_EQ(post("user/push", "&time=1", "userid=8&pwd=pw8").substr(0, 4), "1#4#") << "no rank push for 8";

    // The same deal again gives the same fight.
    setProfile("8", "arenaNextBattle", "0");
    setProfile("8", "arenaRank", "5");
    setProfile("7", "arenaRank", "4");
    setProfile("8", "arenaBattles", "0");
    EXPECT_EQ(post("User/PVPBattle", "&playerid=7&rank=5&playerid_rank=4&n=2", "userid=8&pwd=pw8"), reply);
}

// One refused fight: the request, an optional change to the player, and how the reply must begin.
// Only the beginning is compared, as some replies go on after the code.
struct RefusalCase {
    const char* name;
    std::string params;
    // A profile value of the player set before the fight ("" none).
    std::string key;
    std::string value;
    std::string prefix;
};

class ArenaRefusalTest : public ArenaRoutesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ArenaRefusalTest, FightsAreRefusedWithTheirCodes) {
    post("User/GetPVPInfo");  // ranks 4, bots 1 to 3
    // Changed only after the player has entered the ladder, so that request still sees the plain
    // profile.
    if (!GetParam().key.empty()) setProfile("7", GetParam().key, GetParam().value);
    const std::string reply = post("User/PVPBattle", GetParam().params);
    EXPECT_EQ(reply.substr(0, GetParam().prefix.size()), GetParam().prefix) << reply;
    // A refusal leaves the day's 5 battles as they were; the one case that sets them to 0 must
    // still read 0.
    EXPECT_EQ(profile("7", "arenaBattlesLeft"), GetParam().key == "arenaBattlesLeft" ? "0" : "5") << "nothing is spent";
}

// In the two rank cases the request is out of date: it claims rank 9 for a player at 4, or rank 2
// for an opponent at 3. An unknown opponent and an incomplete team share code 5.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ArenaRefusalTest,
    ::testing::Values(
        RefusalCase{"NoBattlesLeft", "&playerid=900003&rank=4&playerid_rank=3", "arenaBattlesLeft", "0", "0#2#0"},
        RefusalCase{"CoolingDown", "&playerid=900003&rank=4&playerid_rank=3", "arenaNextBattle", "1700000100",
                    "0#1#1700000100"},
        RefusalCase{"OwnRankChanged", "&playerid=900003&rank=9&playerid_rank=3", "", "", "0#3#900003,"},
        RefusalCase{"OpponentRankChanged", "&playerid=900003&rank=4&playerid_rank=2", "", "", "0#4#900003,"},
        RefusalCase{"UnknownOpponent", "&playerid=123&rank=4&playerid_rank=2", "", "", "0#5"},
        RefusalCase{"IncompleteTeam", "&playerid=900003&rank=4&playerid_rank=3", "arenaAttackTeam",
                    "110001,0#0,0#0,0#0,0#0,0", "0#5"}),
    testsupport::caseNames(&RefusalCase::name));

TEST_F(ArenaRoutesTest, PurchasesCoolDownAndPointRewards) {
    post("User/GetPVPInfo");
    EXPECT_EQ(post("User/BuyPvP_CoolDown"), "0#1") << "no cool-down";
    setProfile("7", "arenaNextBattle", "1700000100");
    // Ending the cool-down costs 50 of the 500 gems.
    EXPECT_EQ(post("User/BuyPvP_CoolDown"), "1#450");
    EXPECT_EQ(profile("7", "arenaNextBattle"), "0");
    // VIP 3 may buy this many battles a day; 50, 50, 100 ... gems each.
    EXPECT_EQ(post("User/BuyPvPCount"), "1#400#6");
    EXPECT_EQ(post("User/BuyPvPCount"), "1#350#7");
    setProfile("7", "gems", "40");
    EXPECT_EQ(post("User/BuyPvPCount"), "0#1#40");
    setProfile("7", "arenaBought", "99");
    // The player still has only 40 gems, yet the answer names the purchases and not the gems: the
    // daily limit is checked before the price.
    EXPECT_EQ(post("User/BuyPvPCount"), "0#2#99");

    // After seven changes the next costs 7 gems: 5 are too few, and 500 become 493 with the count
    // at 8.
    setProfile("7", "gems", "5");
    setProfile("7", "arenaChanges", "7");
    EXPECT_EQ(post("User/ResetOpponent"), "0#2");
    setProfile("7", "gems", "500");
    EXPECT_EQ(post("User/ResetOpponent").substr(0, 8), "1#493_8_");

    // With 60 points, 10 and 50 are within reach but must be taken in that order. A refusal with
    // code 2 names the last threshold taken (0, then 10, then 50), and code 1 names the points
    // when they fall short of 100.
    setProfile("7", "arenaPoints", "60");
    EXPECT_EQ(post("User/GetPvPPointItem", "&point=50"), "0#2#0") << "10 comes first";
    EXPECT_EQ(post("User/GetPvPPointItem", "&point=10"), "1#81,20#10,5000");
    // The 20 from "81,20" in the reward has been added to the profile.
    EXPECT_EQ(profile("7", "battleMoney"), "20");
    EXPECT_EQ(post("User/GetPvPPointItem", "&point=10"), "0#2#10") << "taken already";
    EXPECT_EQ(post("User/GetPvPPointItem", "&point=50"), "1#81,50#10,10000");
    EXPECT_EQ(post("User/GetPvPPointItem", "&point=100"), "0#1#60");
    EXPECT_EQ(post("User/GetPvPPointItem", "&point=7"), "0#2#50") << "no such threshold";
}

}  // namespace
