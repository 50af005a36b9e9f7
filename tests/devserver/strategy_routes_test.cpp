// The local server's strategy routes on their own: the refusals of a use,
// the SP charged, the offer kept for "user/end_wait" and the friend assist
// once a battle.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/BattleRoutes.h"
#include "core/DevServer.h"
#include "core/StrategyRoutes.h"

namespace {

// Calls the strategy handlers directly, with no HTTP server between, on a game state the fixture
// owns. Requests carry no login because the account is passed in beside them. A test calls
// startBattle first, which creates the battle through its real route and then sets the SP it
// wants; after that it uses strategies and looks at replies and at the battle itself. An offer
// made by one use stays in the battle until endWait accepts a choice from it.
class StrategyRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
        state.battleSeed = 7;
        const std::string legion = "110001,120001,120002,120003$0,0,0,0";
        state.accounts["7"] =
            devserver::Account{"7", "pw", "", {{"legions", legion}, {"energy", "60"}, {"friends", "8,9"}}};
        // Account 8 exists and leads with general 110003. Friend 9 is on the list of account 7 but
        // has no account, which gives the tests both kinds of friend.
        state.accounts["8"] = devserver::Account{"8", "pw", "", {{"legions", "110003,120001,0,0"}}};
    }
    devserver::Account& player() { return state.accounts["7"]; }
    std::string use(std::map<std::string, std::string> params) {
        return devserver::useStrategy(devserver::ReceivedRequest{"POST", "user/Sp", params, "", ""}, state, player())
            .body;
    }
    // The first list names hand cards to give up, the second the positions of the offered cards to
    // take for them.
    std::string endWait(const std::string& indexes, const std::string& changes) {
        return devserver::endWait(
                   devserver::ReceivedRequest{
                       "POST", "user/end_wait", {{"index_list", indexes}, {"change_list", changes}}, "", ""},
                   state, player())
            .body;
    }
    void startBattle(int sp) {
        ASSERT_EQ(
            devserver::createBattle(
                devserver::ReceivedRequest{"POST", "user/creatbattle_pve1", {{"id", "10101"}}, "", ""}, state, player())
                .body.substr(0, 2),
            "1#");
        // Set after creation, because only then is there a battle of account 7 to change.
        state.battles["7"].sp = sp;
    }
    devserver::GameState state;
};

TEST_F(StrategyRoutesTest, UsesAreRefusedUnlessTheyFitTheBattle) {
    // Has to run before startBattle, while the account has no battle.
    EXPECT_EQ(use({{"itemid", "151001"}, {"list", ""}, {"num", "0"}}), "0#2") << "no battle";
    startBattle(100);
    struct Case {
        std::map<std::string, std::string> params;
        const char* reply;
    };
    const Case cases[] = {
        {{{"itemid", "999"}}, "0#1"},
        {{{"itemid", "110001"}}, "0#3"},  // an item, but no strategy
        {{{"itemid", "151002"}, {"list", ""}}, "0#6"},
        {{{"itemid", "151002"}, {"list", "0,0"}}, "0#6"},
        {{{"itemid", "151002"}, {"list", "9"}}, "0#6"},
        {{{"itemid", "153001"}, {"enemy", "0"}, {"friend", "555"}}, "0#5"},  // not a friend
        {{{"itemid", "153001"}, {"enemy", "0"}, {"friend", "9"}}, "0#5"},    // a friend without an account
    };
    for (const Case& c : cases) EXPECT_EQ(use(c.params), c.reply) << ::testing::PrintToString(c.params);
    EXPECT_EQ(state.battles["7"].sp, 100) << "refusals are not charged";
    // The strategy costs 20: with 19 it is refused, with exactly 20 it is accepted and leaves 0.
    state.battles["7"].sp = 19;
    EXPECT_EQ(use({{"itemid", "151001"}, {"list", ""}, {"num", "0"}}), "0#4");
    state.battles["7"].sp = 20;
    EXPECT_EQ(use({{"itemid", "151001"}, {"list", ""}, {"num", "0"}}), "1#20#151001#1#");
    EXPECT_EQ(state.battles["7"].sp, 0);
}

TEST_F(StrategyRoutesTest, AnOfferWaitsForTheChoiceOfItsCards) {
    startBattle(100);
    EXPECT_EQ(endWait("", "0"), "0#2") << "nothing offered";
    const std::string offer = use({{"itemid", "152001"}, {"list", ""}, {"num", "0"}});
    // The second field is the SP charged, here 40 of the 100.
    ASSERT_EQ(offer.substr(0, 15), "1#40#152001#34#");
    EXPECT_EQ(state.battles["7"].offer.size(), 3u);
    // Three cards are offered at positions 0 to 2, so 3 is just past the end. None of these
    // refusals uses up the offer, or the valid choice below would get 2.
    for (const char* changes : {"3", "0,0", ""}) EXPECT_EQ(endWait("", changes), "0#3") << changes;
    EXPECT_EQ(endWait("0,1", "2"), "0#3") << "two hand cards for one offered card";
    // A copy, since the offer is emptied by the choice and a reference into it would dangle.
    const devserver::ServerCard taken = state.battles["7"].offer[2];
    const std::string reply = endWait("4", "2");
    EXPECT_EQ(reply, "1#4#" + devserver::cardText(taken) + ",0");
    for (const devserver::ServerCard& card : state.battles["7"].hand)
        if (card.index == 4) {
            // The taken card sits in the hand under the index of the card it replaced.
            EXPECT_EQ(devserver::cardText(card), devserver::cardText(taken));
        }
    EXPECT_TRUE(state.battles["7"].offer.empty());
    EXPECT_EQ(endWait("4", "2"), "0#2") << "the offer is used up";
}

TEST_F(StrategyRoutesTest, TheFriendAssistStrikesOnceABattle) {
    startBattle(100);
    const std::map<std::string, std::string> assist = {{"itemid", "153001"}, {"enemy", "0"}, {"friend", "8"}};
    // Noted before the strike, so the damage can be shown without fixing its size.
    const int hp = state.battles["7"].enemies[0].hp;
    const std::string reply = use(assist);
    ASSERT_EQ(reply.substr(0, 6), "1#30|2") << reply;
    EXPECT_NE(reply.find("22#110003#"), std::string::npos) << "the friend's leading general strikes";
    EXPECT_LT(state.battles["7"].enemies[0].hp, hp);
    // The enemy survives and 70 SP would pay for another 30, so the second use is refused for
    // being the second, not for want of a target or SP.
    EXPECT_GT(state.battles["7"].enemies[0].hp, 0);
    EXPECT_EQ(state.battles["7"].sp, 70);
    EXPECT_EQ(use(assist), "0#1");
}

}  // namespace
