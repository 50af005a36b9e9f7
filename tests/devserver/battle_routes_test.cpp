// The local server's battle routes on their own: its rating of the cards
// played, the seeded deal, the resume text and the refusals.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RouteServer.h"
#include "core/BattleRoutes.h"
#include "core/DevServer.h"
#include "core/PlayerState.h"

namespace {

// One row of the rating table. Both results are compared exactly, so a row fixes the type code as
// well as which cards the type is made of.
struct RatingCase {
    std::vector<int> values;
    int type;
    // Positions in values, not card values, in ascending order because the vectors are compared
    // element by element. For 5, 9, 5 the pair is {0, 2}.
    std::vector<size_t> counted;
};

TEST(DevServerBattleRule, RatesTheCardsPlayedByValuesAlone) {
    // Rows cover each type with its leftovers. With type 0 only the highest card counts, so 3, 13,
    // 9 gives position 1; 4, 4, 4, 2 leaves the 2 out. A run need not be played in order (9, 7,
    // 8), and the Ace, value 1, may stand below 2 or above 13 but not between them. No cards at
    // all rate as type 0 with nothing counted.
    const RatingCase cases[] = {
        {{7}, 0, {0}},
        {{3, 13, 9}, 0, {1}},
        {{3, 1, 9}, 0, {1}},  // the Ace is the highest card
        {{5, 9, 5}, 1, {0, 2}},
        {{5, 9, 5, 9}, 3, {0, 1, 2, 3}},
        {{4, 4, 4, 2}, 6, {0, 1, 2}},
        {{4, 2, 4, 2, 4}, 9, {0, 1, 2, 3, 4}},
        {{8, 8, 8, 8, 3}, 11, {0, 1, 2, 3}},
        {{6, 6, 6, 6, 6}, 15, {0, 1, 2, 3, 4}},
        {{9, 7, 8}, 2, {0, 1, 2}},
        {{12, 13, 1}, 2, {0, 1, 2}},
        {{1, 2, 3, 4}, 4, {0, 1, 2, 3}},
        {{10, 11, 12, 13, 1}, 8, {0, 1, 2, 3, 4}},
        {{13, 1, 2}, 0, {1}},  // no run over the Ace
        {{}, 0, {}},
    };
    for (const RatingCase& c : cases) {
        const devserver::Rating r = devserver::rateCards(c.values);
        EXPECT_EQ(r.type, c.type) << ::testing::PrintToString(c.values);
        EXPECT_EQ(r.counted, c.counted) << ::testing::PrintToString(c.values);
    }
}

TEST(DevServerBattleRule, ExperienceRaisesTheLevelWithItsEnergy) {
    // The needed experience per level comes from the asset tables, so the numbers below hold only
    // for the data in that folder.
    const devserver::BattleTables tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    struct Case {
        int level, exp, gained;
        const char *wantLevel, *wantExp, *wantEnergy, *wantMaxEnergy;
    };
    // Level 2 needs 100, level 3 400, level 10 8100, level 11 10000, level
    // 30 (the cap) 84100; a rise to level L gives 10 + 10 x (L div 10) energy and a
    // cap of 59 + the level; one level at most per gain, the surplus kept, as the
    // client's rule (the profile's rule test).
    const Case cases[] = {
        {1, 0, 99, "1", "99", "50", "60"},           {1, 0, 100, "2", "0", "60", "61"},
        {1, 50, 460, "2", "410", "60", "61"},        {9, 8000, 100, "10", "0", "70", "69"},
        {10, 0, 10000, "11", "0", "70", "70"},       {1, 0, 1401, "2", "1301", "60", "61"},
        {29, 0, 200000, "30", "115900", "90", "89"}, {30, 7, 1000000, "30", "7", "50", "60"},
    };
    for (const Case& c : cases) {
        // A profile keeps its numbers as text, so the inputs are converted here and the results
        // are compared as strings. addExperience changes this profile in place.
        devserver::Profile p{
            {"level", std::to_string(c.level)}, {"exp", std::to_string(c.exp)}, {"energy", "50"}, {"maxEnergy", "60"}};
        devserver::addExperience(p, tables, c.gained);
        EXPECT_EQ(p["level"], c.wantLevel) << c.level << "+" << c.gained;
        EXPECT_EQ(p["exp"], c.wantExp) << c.level << "+" << c.gained;
        EXPECT_EQ(p["energy"], c.wantEnergy) << c.level << "+" << c.gained;
        EXPECT_EQ(p["maxEnergy"], c.wantMaxEnergy) << c.level << "+" << c.gained;
    }
}

// Runs each test against a server of its own, reached by posted requests as account 7 and, for
// setup or checks no route offers, by withState. A test may call start again to get a fresh state
// with another seed, legion or energy.
class BattleRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { start(7); }
    // The legion text holds two legions separated by $, each with four ids where 0 is an empty
    // place. A failed ASSERT here leaves only this function, so gtest skips the test body after a
    // failure in SetUp but not after one in a later call.
    void start(uint32_t seed, const std::string& legions = "110001,120001,120002,120003$0,0,0,0", int energy = 60) {
        ASSERT_TRUE(routes.start({{"legions", legions}, {"energy", std::to_string(energy)}},
                                 [seed](devserver::GameState& s) { s.battleSeed = seed; }));
        // Fetched again after each start, since the pointer must follow the server that routes
        // holds now.
        server = routes.server.get();
    }
    std::string post(const std::string& path, const std::string& params = "") { return routes.post(path, params); }
    // Reads the hand from the server's state rather than from a reply. A battle must be open, as
    // the lookup by "7" would otherwise find no cards. The comma after each value keeps 1, 12
    // apart from 11, 2.
    std::string hand() {
        std::string out;
        server->withState([&](devserver::GameState& s) {
            for (const auto& c : s.battles["7"].hand) out += std::to_string(c.value) + ",";
        });
        return out;
    }
    // Owns the server; the pointer below only borrows it.
    devservertest::RouteServer routes;
    devserver::Server* server = nullptr;
};

TEST_F(BattleRoutesTest, TheSeedFixesTheDeal) {
    const std::string first = post("user/creatbattle_pve1", "&id=10101");
    ASSERT_EQ(first.substr(0, 8), "1#10101#");
    // The leading "1#" is cut off, so field 0 is the stage id and fields 3 to 5 are the three
    // enemy slots of the wave.
    const std::vector<std::string> fields = devserver::splitText(first.substr(2), '#');
    ASSERT_EQ(fields.size(), 12u);
    EXPECT_EQ(devserver::splitText(fields[1], '$').size(), 7u) << "seven cards";
    EXPECT_EQ(fields[3], "1000101");
    EXPECT_EQ(fields[5], "0") << "the wave's third slot is empty";
    EXPECT_EQ(fields[10], "15") << "the stage's minimum card count";
    // Kept before the restart, which discards the battle. Reply and stored hand are both compared,
    // so the deal must repeat on each side.
    const std::string dealt = hand();
    start(7);
    EXPECT_EQ(post("user/creatbattle_pve1", "&id=10101"), first);
    EXPECT_EQ(hand(), dealt);
    // Guards against a deal that ignores the seed, which the comparison of two equal seeds would
    // not notice.
    start(8);
    EXPECT_NE(post("user/creatbattle_pve1", "&id=10101"), first);
}

TEST_F(BattleRoutesTest, CreationRefusals) {
    // An unknown stage must not leave a battle behind, or the next creation would be refused with
    // 0#1.
    EXPECT_EQ(post("user/creatbattle_pve1", "&id=99999"), "0#2");
    ASSERT_EQ(post("user/creatbattle_pve1", "&id=10101").substr(0, 2), "1#");
    EXPECT_EQ(post("user/creatbattle_pve1", "&id=10102"), "0#1") << "a battle is open";
    // The restart also drops the open battle, which would otherwise be the reason for the refusal.
    start(7, "0,0,0,0$0,0,0,0");
    EXPECT_EQ(post("user/creatbattle_pve1", "&id=10101"), "0#2") << "no legion to deal from";
    // Energy 5 is one short of the stage's cost, the nearest amount that must fail.
    start(7, "110001,120001,0,0", 5);
    EXPECT_EQ(post("user/creatbattle_pve1", "&id=10101"), "0#5#5") << "six energy needed";
}

TEST_F(BattleRoutesTest, RoundsAreRefusedUnlessTheyFitTheBattle) {
    // The requests run in the order of what they lack: a battle, then the current wave (stage
    // counts from 0), then a usable choice of cards. None of the refusals may change the battle,
    // as the valid round further down still has to go through.
    EXPECT_EQ(post("user/battle_pve1", "&stage=0&poke=0&enemy=0"), "0#1");
    ASSERT_EQ(post("user/creatbattle_pve1", "&id=10101").substr(0, 2), "1#");
    EXPECT_EQ(post("user/battle_pve1", "&stage=1&poke=0&enemy=0"), "0#2");
    // The choice lists positions in the seven-card hand. It is refused when empty, when a position
    // repeats, when one lies outside 0 to 6, and when six are given, even though each of those six
    // exists.
    EXPECT_EQ(post("user/battle_pve1", "&stage=0&poke=&enemy=0"), "0#3");
    EXPECT_EQ(post("user/battle_pve1", "&stage=0&poke=0,0&enemy=0"), "0#3");
    EXPECT_EQ(post("user/battle_pve1", "&stage=0&poke=9&enemy=0"), "0#3");
    EXPECT_EQ(post("user/battle_pve1", "&stage=0&poke=0,1,2,3,4,5&enemy=0"), "0#3");
    const std::string round = post("user/battle_pve1", "&stage=0&poke=3&enemy=7");
    ASSERT_EQ(round.substr(0, 4), "1#6#");
    EXPECT_NE(round.find("|22#"), std::string::npos);
    EXPECT_NE(round.find("|1#0#0,1,0,"), std::string::npos) << "a target that is no enemy: the first living one";
    EXPECT_NE(round.find("|2#"), std::string::npos) << "a new card for the one played";
    EXPECT_EQ(post("user/endbattle"), "0#1") << "not won yet";
}

TEST_F(BattleRoutesTest, TheOpenBattleIsSentAsTheResumeTextUntilItIsCancelled) {
    // The same request is asked before, during and after the battle, so "0#0" stands for no open
    // battle at both ends.
    EXPECT_EQ(post("User/GetBattle"), "0#0");
    ASSERT_EQ(post("user/creatbattle_pve1", "&id=10101").substr(0, 2), "1#");
    const std::string open = post("User/GetBattle");
    // Unlike the creation test this split keeps the leading status, so the stage id is field 1 and
    // the wave is field 2. No card has been played, so field 18 still lists all seven.
    const std::vector<std::string> f = devserver::splitText(open, '#');
    ASSERT_EQ(f.size(), 29u) << open;
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[1], "10101");
    EXPECT_EQ(f[2], "0");
    EXPECT_EQ(f[7], "1000101");
    EXPECT_EQ(f[3], "600");
    EXPECT_EQ(devserver::splitText(f[18], '$').size(), 7u);
    EXPECT_EQ(f[28], "0");
    EXPECT_EQ(post("user/getscores"), "1#0#0");
    EXPECT_EQ(post("user/cancelbattle1"), "1#");
    EXPECT_EQ(post("User/GetBattle"), "0#0");
    // Cancelling removes the battle, so a second cancel and the score request find none and are
    // refused.
    EXPECT_EQ(post("user/cancelbattle1"), "0#1");
    EXPECT_EQ(post("user/getscores"), "0#1");
}

// The end books every reward as the client's inventory books the same
// records: the currencies on their counters, items in the inventory, a
// general card as a general at his row's starting rank.
TEST_F(BattleRoutesTest, TheEndBooksEveryRewardWhereTheClientBooksIt) {
    server->withState([](devserver::GameState& s) {
        // Changes this server's own tables, which must happen before the battle ends and its
        // rewards are read. at() is used so that a missing stage fails instead of adding an empty
        // row.
        devserver::StageRow& stage = s.tables.stages.at(10101);
        // Pairs of id and count. The every-win amounts all differ among the currencies except that
        // money, experience and the rest each get their own id, so a reward booked on the wrong
        // counter shows in the sums below.
        stage.loot = {{10, 500}, {20, 30}, {30, 5}, {40, 7}, {80, 10}, {81, 3}, {82, 2}, {130001, 1}, {110002, 1}};
        stage.firstLoot = {{80, 10}};
        devserver::Profile& p = s.accounts["7"].profile;
        for (const char* key : {"money", "exp", "gems", "battleMoney", "cost", "troops"}) p[key] = "1000";
        // At level 1 the 1030 experience would cause a rise, which takes experience and adds
        // energy; level 5 keeps both sums plain.
        p["level"] = "5";
        // The player already holds two of 130001, so the reward must raise that entry to 3.
        p["inventory"] = "130001,2,0";
        p["generals"] = "110001,1,1,0,0,0,0,0,0,0,0,0,1";
    });
    ASSERT_EQ(post("user/creatbattle_pve1", "&id=10101").substr(0, 2), "1#");
    // Marks the battle as won without playing it. The battle must already exist, as the flag
    // belongs to it.
    server->withState([](devserver::GameState& s) { s.battles["7"].won = true; });
    const std::string end = post("user/endbattle");
    ASSERT_EQ(end.substr(0, 8), "1#10101#") << end;
    EXPECT_NE(end.find("|5#80#10#0#0"), std::string::npos) << "the first clear's gems are listed";
    devserver::Profile p;
    server->withState([&](devserver::GameState& s) { p = s.accounts["7"].profile; });
    EXPECT_EQ(p["money"], "1500");
    EXPECT_EQ(p["exp"], "1030");
    EXPECT_EQ(p["energy"], std::to_string(60 - 6 + 5)) << "the stage's energy spent, the reward's gained";
    EXPECT_EQ(p["troops"], "1007");
    EXPECT_EQ(p["gems"], "1020") << "every-win and first-clear gems";
    EXPECT_EQ(p["battleMoney"], "1003");
    EXPECT_EQ(p["cost"], "1002");
    for (const char* entry : {"130001,3", "110002,1"})
        EXPECT_NE(p["inventory"].find(entry), std::string::npos) << entry << " in " << p["inventory"];
    // An id is searched with its separators so that it cannot match inside a longer one, and the
    // added # lets the first entry match too.
    for (const char* currency : {"#10,", "#20,", "#30,", "#40,", "#80,", "#81,", "#82,"})
        EXPECT_EQ(("#" + p["inventory"]).find(currency), std::string::npos) << currency << " in " << p["inventory"];
    EXPECT_NE(p["generals"].find("#110002,1,2,"), std::string::npos) << "starting rank 2: " << p["generals"];
}

// The resume text carries what the server kept: the friend assist once used,
// and a score battle's count and multiplier as its rounds left them.
TEST_F(BattleRoutesTest, TheResumeTextCarriesTheFriendAssistAndTheEventCount) {
    server->withState([](devserver::GameState& s) { s.accounts["7"].profile["energy"] = "60"; });
    ASSERT_EQ(post("user/creatbattle_pve1", "&id=60101").substr(0, 2), "1#");
    // Asks the server anew on each call, so every check sees the state after the latest round or
    // change.
    auto resume = [this] { return devserver::splitText(post("User/GetBattle"), '#'); };
    std::vector<std::string> f = resume();
    ASSERT_EQ(f.size(), 29u);
    EXPECT_EQ(f[19], "0");
    EXPECT_EQ(f[24], "10") << "an event battle's count starts at 10";
    EXPECT_EQ(f[25], "0");
    const std::string round = post("user/battle_pve1", "&stage=0&poke=0,1&enemy=0");
    ASSERT_EQ(round.substr(0, 2), "1#") << round;
    f = resume();
    EXPECT_EQ(f[24], "8") << "two cards played";
    server->withState([](devserver::GameState& s) { s.battles["7"].friendAssisted = true; });
    f = resume();
    EXPECT_EQ(f[19], "1") << "the friend assist was used";

    // A cleared wave adds what is left of the count to the multiplier, and
    // the next wave's count starts again.
    server->withState([](devserver::GameState& s) {
        devserver::ServerBattle& b = s.battles["7"];
        // One hit point in the first slot and none in the others, so a single card of any value
        // ends the wave.
        for (int slot = 0; slot < 3; ++slot) b.enemies[slot].hp = slot == 0 ? 1 : 0;
    });
    ASSERT_EQ(post("user/battle_pve1", "&stage=0&poke=0&enemy=0").substr(0, 2), "1#");
    f = resume();
    EXPECT_EQ(f[2], "1") << "the next wave";
    EXPECT_EQ(f[24], "10");
    // The multiplier starts at 0 and gains 8 - 1 = 7; the card that clears the wave is taken off
    // before the rest is added.
    EXPECT_EQ(f[25], "7") << "eight left, one card played";
}

// The guide that starts the tutorial battle reports its end before the
// battle: the server books what the battle's end screen books on the client
// (its money and experience, no items), once.
TEST_F(BattleRoutesTest, TheTutorialsReportBooksItsEndScreenOnce) {
    // A known amount makes the booking visible as exactly 100.
    server->withState([](devserver::GameState& s) { s.accounts["7"].profile["money"] = "10000"; });
    auto money = [this] {
        std::string out;
        server->withState([&](devserver::GameState& s) { out = s.accounts["7"].profile["money"]; });
        return out;
    };
    EXPECT_EQ(post("user/UpdateTutorial", "&text=3"), "1#");
    EXPECT_EQ(money(), "10000") << "another guide books nothing";
    // The text is the whole list of guides so far, and guide 1 is the one that books. The later
    // report still contains it, so the booking cannot depend on its presence alone.
    EXPECT_EQ(post("user/UpdateTutorial", "&text=3,1"), "1#");
    EXPECT_EQ(money(), "10100");
    EXPECT_EQ(post("user/UpdateTutorial", "&text=3,1,2"), "1#");
    EXPECT_EQ(money(), "10100") << "once";
    std::string inventory;
    server->withState([&](devserver::GameState& s) { inventory = s.accounts["7"].profile["inventory"]; });
    EXPECT_EQ(inventory.find("110011"), std::string::npos) << "the tutorial's items stay on its screen";
}

TEST_F(BattleRoutesTest, WithoutTablesNoBattleIsServed) {
    // Empties the tables of the running server. Creation then answers as for an unknown stage
    // instead of failing.
    server->withState([](devserver::GameState& s) { s.tables = devserver::BattleTables(); });
    EXPECT_EQ(post("user/creatbattle_pve1", "&id=10101"), "0#2");
    std::string error;
    // A folder that cannot be read gives empty tables, and the optional error text names the file.
    EXPECT_TRUE(devserver::loadBattleTables("/no/such/folder", &error).empty());
    EXPECT_NE(error.find("t_battleinfo.xml"), std::string::npos);
}

}  // namespace
