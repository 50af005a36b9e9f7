// The local server's campaign from its player state: a sweep ("User/MopUp")
// refused on each rule with its code and, when it goes ahead, booking energy,
// experience, money, items and the day's runs; the elite runs a won battle
// counts; and the 05:00 (UTC+8) rollover of every daily count.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "RouteServer.h"
#include "core/PlayerState.h"
#include "support/CaseNames.h"

namespace {

// 12:00 server time (04:00 UTC), away from the 05:00 rollover.
constexpr int64_t kNoon = 1700020800;

// A level-10 VIP-3 player who won the medals of 10101, elite 50101 and
// pillage 70011, with 60 energy.
devserver::Profile sweeper() {
    // Several values sit right at a sweep's limit, so the refusal rows need only a small change:
    // level 9 or VIP 2 is already too low, and 60 energy pays exactly ten runs of 10101 at six
    // each.
    return {{"level", "10"},
            {"exp", "0"},
            {"energy", "60"},
            {"maxEnergy", "69"},
            {"money", "1000"},
            {"vipLevel", "3"},
            {"gems", "500"},
            {"medals", "10101,50101,70011"},
            {"eliteRuns", ""},
            {"eliteBuys", ""},
            {"pillageCount", "0"},
            {"inventory", ""},
            {"clearedBattles", "10000,10101,10102,10103,10104,10105,50101"}};
}

// Gives each test a server with a fixed clock and a fixed sweep seed, so neither the real time of
// day nor chance can change a result. Tests read and change account 7's profile directly between
// requests.
class CampaignRoutesTest : public ::testing::Test {
protected:
    void start(const devserver::Profile& profile = sweeper(), uint32_t seed = 3) {
        ASSERT_TRUE(routes.start(profile, [seed](devserver::GameState& s) {
            s.fixedNow = kNoon;
            s.sweepSeed = seed;
        }));
    }
    void SetUp() override { start(); }
    std::string post(const std::string& path, const std::string& params = "") { return routes.post(path, params); }
    // Copies the value out of the server's state; a key the profile lacks reads as an empty text.
    std::string profile(const std::string& key) {
        std::string out;
        routes.server->withState([&](devserver::GameState& s) { out = s.accounts["7"].profile[key]; });
        return out;
    }
    void set(const std::string& key, const std::string& value) {
        routes.server->withState([&](devserver::GameState& s) { s.accounts["7"].profile[key] = value; });
    }
    devservertest::RouteServer routes;
};

// One sweep that must be refused. At most one profile value differs from sweeper(), so the reply
// can be traced to that change or to the request itself.
struct RefusalCase {
    // Serves as the suffix of the gtest name, so it must be unique and hold no spaces or
    // punctuation.
    const char* name;
    const char* key;  // a profile change first ("" none)
    const char* value;
    const char* params;
    const char* reply;
};

// Limits count the whole request: ten runs need 60 energy, so 59 fails; 3 pillage runs used plus 3
// asked pass 5; 2 elite runs plus 2 pass 3. Stage 10102 is cleared but has no medal, so a clear
// alone does not allow a sweep. The event row grants the medal so that the stage's kind is what
// gets refused.
const RefusalCase kRefusals[] = {
    {"NoMedal", "medals", "10101", "&id=10102&count=1", "0#1"},
    {"RepeatedBelowTheVipThatAllowsIt", "vipLevel", "2", "&id=10101&count=10", "0#2"},
    {"NoSuchStage", "", "", "&id=99999&count=1", "0#3"},
    {"AnEventBattle", "medals", "60101", "&id=60101&count=1", "0#3"},
    {"BelowTheSweepsLevel", "level", "9", "&id=10101&count=1", "0#4"},
    {"NoCount", "", "", "&id=10101", "0#4"},
    {"CountAboveTen", "", "", "&id=10101&count=11", "0#4"},
    {"EnergyOneShortOfTen", "energy", "59", "&id=10101&count=10", "0#5"},
    {"PillageRunsUsedUp", "pillageCount", "5", "&id=70011&count=1", "0#6"},
    {"PillageMoreThanTheRunsLeft", "pillageCount", "3", "&id=70011&count=3", "0#6"},
    {"EliteRunsUsedUp", "eliteRuns", "50101,3", "&id=50101&count=1", "0#7"},
    {"EliteMoreThanTheRunsLeft", "eliteRuns", "50101,2", "&id=50101&count=2", "0#7"},
};

class SweepRefusalTest : public CampaignRoutesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SweepRefusalTest, RefusesWithItsCodeAndBooksNothing) {
    const RefusalCase& c = GetParam();
    if (*c.key) set(c.key, c.value);
    EXPECT_EQ(post("User/MopUp", c.params), c.reply);
    EXPECT_EQ(profile("money"), "1000");
    EXPECT_EQ(profile("exp"), "0");
    // The energy row sets 59 itself, so the check for an untouched 60 suits only the other rows.
    if (std::string(c.key) != "energy") {
        EXPECT_EQ(profile("energy"), "60");
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, SweepRefusalTest, ::testing::ValuesIn(kRefusals),
                         testsupport::caseNames(&RefusalCase::name));

TEST_F(CampaignRoutesTest, ASweepBooksEachRoundAndAnswersTheTotals) {
    routes.server->withState([](devserver::GameState& s) {
        // Fixed loot makes the sums predictable: money and experience come in every round, while
        // the item is left to the seeded draw.
        s.tables.stages.at(10101).sweepLoot = {{10, 500}, {20, 30}, {170001, 1}};
    });
    const std::string reply = post("User/MopUp", "&id=10101&count=10");
    ASSERT_EQ(reply.substr(0, 5), "1#10$") << reply;
    const std::vector<std::string> fields = devserver::splitText(reply, '$');
    // The status with the round count, ten rounds and the totals make twelve fields, so rounds sit
    // at 1 to 10.
    ASSERT_EQ(fields.size(), 12u) << reply;
    int drops = 0;
    for (size_t r = 1; r <= 10; ++r) {
        const std::string& round = fields[r];
        EXPECT_EQ(round.rfind(std::to_string(r) + "|5#10#500#0#0|5#20#30#0#0", 0), 0u) << round;
        if (round.find("|5#170001#1#0#0") != std::string::npos) ++drops;
    }
    EXPECT_GT(drops, 0) << "the seeded draw brings the item in some rounds";
    EXPECT_LT(drops, 10) << "and not in others";
    // 300 experience on level 10 (11 needs 10000), 60 energy spent.
    EXPECT_EQ(fields.back(), "10#300#0#6000");
    EXPECT_EQ(profile("energy"), "0");
    EXPECT_EQ(profile("money"), "6000");
    EXPECT_EQ(profile("exp"), "300");
    // The number of drops is taken from the reply, so what was listed and what was booked must
    // agree.
    EXPECT_EQ(profile("inventory"), "170001," + std::to_string(drops) + ",0");

    // The same seed draws the same rounds.
    const std::string first = reply;
    // Restores the profile and the seed. The loot has to be set again because the new state has
    // its own tables, and the whole replies match only if the totals start from the same player.
    start();
    routes.server->withState([](devserver::GameState& s) {
        s.tables.stages.at(10101).sweepLoot = {{10, 500}, {20, 30}, {170001, 1}};
    });
    EXPECT_EQ(post("User/MopUp", "&id=10101&count=10"), first);
}

TEST_F(CampaignRoutesTest, SweepsCountTheDaysEliteAndPillageRuns) {
    ASSERT_EQ(post("User/MopUp", "&id=50101&count=2").substr(0, 4), "1#2$");
    EXPECT_EQ(profile("eliteRuns"), "50101,2");
    // Two elite runs cost 12 energy each: 60 - 24 = 36.
    EXPECT_EQ(profile("energy"), "36");
    // 2 runs used plus 2 asked pass the limit of 3, and the request is refused whole rather than
    // cut to the one run left, which the next request then takes.
    EXPECT_EQ(post("User/MopUp", "&id=50101&count=2"), "0#7") << "one run left";
    ASSERT_EQ(post("User/MopUp", "&id=50101&count=1").substr(0, 4), "1#1$");
    EXPECT_EQ(profile("eliteRuns"), "50101,3");

    ASSERT_EQ(post("User/MopUp", "&id=70011&count=1").substr(0, 4), "1#1$");
    EXPECT_EQ(profile("pillageCount"), "1");
}

TEST_F(CampaignRoutesTest, AWonEliteBattleCountsARunThatAResetBuysBack) {
    set("legions", "110001,120001,120002,120003$0,0,0,0");
    // A reset is refused while the stage has no counted run, so the battle has to be won first.
    EXPECT_EQ(post("User/BuyElite", "&id=50101"), "0#2") << "no run to reset yet";
    ASSERT_EQ(post("user/creatbattle_pve1", "&id=50101").substr(0, 2), "1#");
    // Sets the win directly; the run is then checked after endbattle, which closes the battle and
    // lets the next one be created.
    routes.server->withState([](devserver::GameState& s) { s.battles["7"].won = true; });
    ASSERT_EQ(post("user/endbattle").substr(0, 8), "1#50101#");
    EXPECT_EQ(profile("eliteRuns"), "50101,1");
    // A normal stage counts none.
    ASSERT_EQ(post("user/creatbattle_pve1", "&id=10101").substr(0, 2), "1#");
    routes.server->withState([](devserver::GameState& s) { s.battles["7"].won = true; });
    ASSERT_EQ(post("user/endbattle").substr(0, 8), "1#10101#");
    EXPECT_EQ(profile("eliteRuns"), "50101,1");

    ASSERT_EQ(post("User/BuyElite", "&id=50101").substr(0, 8), "1#50101#");
    // The reset sets the run count to 0 but keeps the stage's entry, and the purchase is counted
    // separately in eliteBuys.
    EXPECT_EQ(profile("eliteRuns"), "50101,0");
    EXPECT_EQ(profile("eliteBuys"), "50101,1");
}

// One pair of requests: the first at kNoon, the second at next. The rows hold the last second
// before the rollover and the rollover itself, so a limit off by one second fails.
struct DayCase {
    const char* name;
    int64_t next;  // the clock of the second request
    bool rolled;
};

// 05:00 UTC+8 is 21:00 UTC the day before: kNoon's day starts at 1699995600.
const DayCase kDays[] = {
    {"SameDayLater", kNoon + 3600, false},
    {"JustBeforeFive", 1699995600 + 86400 - 1, false},
    {"AtFive", 1699995600 + 86400, true},
    {"DaysLater", kNoon + 3 * 86400, true},
};

class DailyRolloverTest : public CampaignRoutesTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(DailyRolloverTest, SetsEveryDailyCountBackAtFive) {
    const DayCase& c = GetParam();
    // The first request of the day notes the day; the counts it finds stay.
    ASSERT_EQ(post("User/MopUp", "&id=50101&count=1").substr(0, 4), "1#1$");
    // Written after the first request, so only the second one can clear them. eliteRuns is not in
    // the list because that first sweep has already set it to 50101,1.
    const std::map<std::string, std::string> counts = {{"energyBought", "2"}, {"mintTimes", "1"},
                                                       {"eventClears", "3"},  {"eventTriesBought", "1"},
                                                       {"pillageCount", "4"}, {"eliteBuys", "50101,1"}};
    for (const auto& [key, value] : counts) set(key, value);
    routes.server->withState([&](devserver::GameState& s) { s.fixedNow = c.next; });
    // Any request of the new day will do as the trigger here; a normal stage is swept because it
    // adds to none of the counts being checked.
    ASSERT_EQ(post("User/MopUp", "&id=10101&count=1").substr(0, 4), "1#1$");
    for (const auto& [key, value] : counts)
        EXPECT_EQ(profile(key), c.rolled ? (key == "eliteBuys" ? "" : "0") : value) << key;
    EXPECT_EQ(profile("eliteRuns"), c.rolled ? "" : "50101,1");
    // The noted day follows the second request, and stays the same when both fall on one day.
    EXPECT_EQ(profile("countsDay"), std::to_string(devserver::countsDay(c.next)));
}

INSTANTIATE_TEST_SUITE_P(Days, DailyRolloverTest, ::testing::ValuesIn(kDays), testsupport::caseNames(&DayCase::name));

TEST(DevServerDay, StartsAtFiveServerTimeWhateverTheZone) {
    EXPECT_EQ(devserver::countsDay(1699995600), devserver::countsDay(kNoon));
    // One second apart across the rollover must give neighbouring days.
    EXPECT_EQ(devserver::countsDay(1699995599) + 1, devserver::countsDay(1699995600));
    // Before the epoch too: the day of 21:00 UTC on 31 December 1969 is day 0.
    EXPECT_EQ(devserver::countsDay(-3 * 3600), 0);
    // One second earlier is day -1, so the division has to round down; rounding toward zero would
    // give 0 for both.
    EXPECT_EQ(devserver::countsDay(-3 * 3600 - 1), -1);
}

}  // namespace
