// The daily battles and the event on the local server, from the player
// state: the day's boss set drawn by the seed and redrawn for gems, the
// challenge battle inside the day's count and today's bosses, the attempts
// bought by price within the VIP level's cap, the ranking of the accounts,
// what a won pillage, boss or event battle books, and the day starting again
// at 05:00 server time.
#include <gtest/gtest.h>

#include <string>

#include "RouteServer.h"
#include "core/DailyRoutes.h"
#include "core/PlayerState.h"
#include "support/CaseNames.h"

namespace {

// 2023-11-15 06:13:20 in UTC+8.
constexpr int64_t kNow = 1700000000;

// Each test gets a fresh server whose clock and boss seed are fixed, so the exact replies below
// can be written out. The helpers work on account 7 unless another user is named.
class DailyRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const devserver::Profile profile{{"gems", "100"}, {"vipLevel", "2"},
                                         {"level", "20"}, {"energy", "60"},
                                         {"name", "Ann"}, {"legions", "110001,120001,120002,120003"}};
        ASSERT_TRUE(routes.start(profile, [](devserver::GameState& s) {
            s.fixedNow = kNow;
            s.challengeSeed = 3;
        }));
    }
    // Copies the value out while the state is held. Both lookups use operator[], so an absent key
    // reads as an empty string and is left behind as an empty entry.
    std::string profile(const std::string& key, const std::string& user = "7") {
        std::string out;
        routes.server->withState([&](devserver::GameState& s) { out = s.accounts[user].profile[key]; });
        return out;
    }
    void set(const std::string& key, const std::string& value, const std::string& user = "7") {
        routes.server->withState([&](devserver::GameState& s) { s.accounts[user].profile[key] = value; });
    }
    void setNow(int64_t now) {
        routes.server->withState([now](devserver::GameState& s) { s.fixedNow = now; });
    }
    devservertest::RouteServer routes;
};

TEST_F(DailyRoutesTest, TheBossSetIsDrawnBySeedAndRedrawnForGems) {
    const std::string first = routes.post("user/Getchallenge");
    ASSERT_EQ(first.substr(0, 4), "1#0#");
    // The reply is the used count, the bosses and the cleared list, split by '#'. For
    // 1#0#80001,80002,80003# the last '#' is at index 21, so 21 - 4 = 17 characters are the
    // bosses.
    const std::string bosses = first.substr(4, first.rfind('#') - 4);
    EXPECT_EQ(routes.post("user/Getchallenge"), first) << "the same set all day";
    EXPECT_EQ(profile("challengeBosses"), bosses);

    const std::string redraw = routes.post("user/Createchallenge");
    ASSERT_EQ(redraw.substr(0, 2), "1#");
    // The last field is the gems left: 100 - 20 = 80.
    EXPECT_EQ(redraw.substr(redraw.rfind('#') + 1), "80") << "20 gems";
    EXPECT_EQ(profile("gems"), "80");
    EXPECT_NE(profile("challengeBosses"), bosses) << "the seed's next draw";
    EXPECT_EQ(routes.post("user/Getchallenge"), "1#0#" + profile("challengeBosses") + "#");

    set("gems", "19");
    // 19 gems are one short of the redraw's price of 20.
    EXPECT_EQ(routes.post("user/Createchallenge"), "0#1");
    set("gems", "100");
    set("challengeUsed", "3");
    // The gems are put back to 100 first, so only the used count can cause this refusal.
    EXPECT_EQ(routes.post("user/Createchallenge"), "0#2") << "VIP 2 allows three a day";
}

TEST_F(DailyRoutesTest, AChallengeBattleIsOneOfTodaysBossesWithinTheDaysCount) {
    // The day's own draw has to come first; the ids set next then replace it with a known set.
    routes.post("user/Getchallenge");
    set("challengeBosses", "80001,80002,80003");
    EXPECT_EQ(routes.post("User/CreateChallengeBattle_Pve", "&id=80004"), "0#11");
    set("challengeCleared", "80002");
    // 80002 is in today's set, so only its entry in the cleared list refuses it.
    EXPECT_EQ(routes.post("User/CreateChallengeBattle_Pve", "&id=80002"), "0#12");
    set("challengeUsed", "3");
    // 80001 is in the set and not cleared, which leaves the full count of three as the reason.
    EXPECT_EQ(routes.post("User/CreateChallengeBattle_Pve", "&id=80001"), "0#13");
    set("challengeUsed", "2");
    const std::string started = routes.post("User/CreateChallengeBattle_Pve", "&id=80001");
    EXPECT_EQ(started.substr(0, 8), "1#80001#") << started;
    // The try is booked when the battle starts, not when it is won.
    EXPECT_EQ(profile("challengeUsed"), "3");
    EXPECT_EQ(profile("energy"), "60") << "a challenge needs no energy";
}

TEST_F(DailyRoutesTest, TheDayStartsAgainAtFiveServerTime) {
    routes.post("user/Getchallenge");
    set("challengeUsed", "2");
    set("challengeCleared", "80001");
    // 04:59:59 the next morning in UTC+8 is still the same day.
    setNow(kNow + (22 * 3600 + 46 * 60 + 39));
    EXPECT_EQ(routes.post("user/Getchallenge").substr(0, 4), "1#2#");
    // 06:13:20 plus 22:46:40 is 29:00:00, which is exactly 05:00 the next morning; the check above
    // stops one second earlier.
    setNow(kNow + (22 * 3600 + 46 * 60 + 40));
    const std::string next = routes.post("user/Getchallenge");
    EXPECT_EQ(next.substr(0, 4), "1#0#");
    // The cleared list follows the last '#', so a reply ending in '#' has an empty one.
    EXPECT_EQ(next.back(), '#') << "nothing cleared in the new day";
}

// One purchase: the account's VIP level, the purchases already made today and its gems, all as
// profile text, with the whole reply expected.
struct AttemptCase {
    const char* name;
    const char* vip;
    const char* bought;
    const char* gems;
    std::string reply;
};

class AttemptRoutesTest : public DailyRoutesTest, public ::testing::WithParamInterface<AttemptCase> {};

TEST_P(AttemptRoutesTest, PricedByThePurchasesOfTheDayWithinTheVipCap) {
    const AttemptCase& c = GetParam();
    set("vipLevel", c.vip);
    set("eventTriesBought", c.bought);
    set("gems", c.gems);
    set("eventClears", "3");
    // A good reply holds the event battles counted, the gems left and the purchases made. Three
    // battles less the one bought back give 2, and 100 - 50 leaves 50 gems. The cap cases have
    // 1000 gems so that only the cap refuses them; 99 gems against a price of 100 give 0#2.
    EXPECT_EQ(routes.post("user/BuyWeekBattle"), c.reply);
}

// The sample VIP table: VIP 2 may buy 1 a day, VIP 15 seven.
const AttemptCase kAttempts[] = {
    {"FirstCosts50AndGivesABattleBack", "2", "0", "100", "1#2#50#1"},
    {"Vip2CapReached", "2", "1", "1000", "0#1"},
    {"ThirdCosts100", "15", "2", "1000", "1#2#900#3"},
    {"SeventhCosts200", "15", "6", "1000", "1#2#800#7"},
    {"Vip15CapReached", "15", "7", "1000", "0#1"},
    {"GemsShort", "15", "2", "99", "0#2"},
};
INSTANTIATE_TEST_SUITE_P(Purchases, AttemptRoutesTest, ::testing::ValuesIn(kAttempts),
                         testsupport::caseNames(&AttemptCase::name));

TEST_F(DailyRoutesTest, TheRankingListsTheAccountsWithMeritBestFirst) {
    EXPECT_EQ(routes.post("user/getuserranknum"), "1#0") << "no merit, no rank";
    EXPECT_EQ(routes.post("user/getrank"), "1#");
    routes.server->withState([](devserver::GameState& s) {
        // The rival starts as a copy of account 7, so level and legions are equal and only the
        // name and the score differ. The copy is taken before account 7 gets its own score.
        devserver::Account rival{"9", "pw9", "", s.accounts["7"].profile};
        rival.profile["name"] = "B#o,b";
        rival.profile["eventScore"] = "900";
        s.accounts["9"] = rival;
    });
    set("eventScore", "250");
    EXPECT_EQ(routes.post("user/getuserranknum"), "1#2");
    // Entries are split by '#' and their fields by ','. That is why B#o,b has to come out as Bob:
    // either character left in the name would shift the fields after it.
    EXPECT_EQ(routes.post("user/getrank"), "1#9,Bob,900,110001,1,20#7,Ann,250,110001,2,20")
        << "a name never carries the ranking's separators";
}

TEST_F(DailyRoutesTest, AnEventBattleCountsAtItsStartAndInsideTheDaysLimit) {
    set("eventId", "1");
    set("eventClears", "3");
    // With three battles counted the day is full; with two the next start is accepted and makes it
    // three.
    EXPECT_EQ(routes.post("user/creatbattle_pve1", "&id=60101"), "0#6");
    set("eventClears", "2");
    EXPECT_EQ(routes.post("user/creatbattle_pve1", "&id=60101").substr(0, 8), "1#60101#");
    EXPECT_EQ(profile("eventClears"), "3");
}

// Calls the booking directly on a state built here, with no server or request between, so the
// account and the records can be checked after each battle.
TEST(DailyBookingTest, AWonBattleBooksItsRunItsBossOrItsMerit) {
    devserver::GameState state;
    state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    state.fixedNow = kNow;
    state.accounts["7"] = devserver::Account{"7", "pw", "", {{"eventId", "1"}, {"eventScore", "900"}, {"gems", "10"}}};
    devserver::Account& account = state.accounts["7"];
    std::vector<std::string> records;
    devserver::bookBattleEnd(state, account, 70011, 3, 0, records);
    EXPECT_EQ(account.profile["pillageCount"], "1");
    devserver::bookBattleEnd(state, account, 80002, 4, 0, records);
    devserver::bookBattleEnd(state, account, 80002, 4, 0, records);
    EXPECT_EQ(account.profile["challengeCleared"], "80002") << "cleared once";
    // Neither the pillage nor the boss battles add a record; the event battle below does.
    EXPECT_TRUE(records.empty());

    // Stage 60101 gives 100 merit and the kill score: 900 + 150 passes the 1000 threshold (80 x 50).
    devserver::bookBattleEnd(state, account, 60101, 2, 50, records);
    EXPECT_EQ(account.profile["eventScore"], "1050");
    // Crossing 1000 merit adds the threshold's 50 gems to the 10 the account had.
    EXPECT_EQ(account.profile["gems"], "60");
    EXPECT_EQ(records, std::vector<std::string>{"6#60101#150#150#0##1"});
}

}  // namespace
