// Arena fights end to end against the local game server with two accounts:
// the player loads the arena and fights the other lord's defence team; the
// server's script is read and played frame by frame on the battle scene to
// its result window; watching again plays from round 1 without reading the
// script again; then the other lord attacks the player, whose push "5" sets
// the rank and fetches the reports again while a replay waits untouched.
// Beside it, hand-written scripts on the same scene: the skip dialog, a turn
// without attacks, a short hand, an attack whose card is not in the hand,
// and the victory screen's taps.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "arena/CLayerPVPRules.h"
#include "engine/engine.h"
#include "model/CPVPPokerHandData.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PVPManager.h"
#include "newBattle/BattlePVPLayer.h"
#include "newBattle/CLayerBattleEndGameOver.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/PVPBattleEndSuccess.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"

namespace {

constexpr const char* kOther = "100002";
// Has to be the password that the scenario gives this account, because the hand-made request
// further down signs in with it.
constexpr const char* kOtherPassword = "pw-bob";
// One step of the simulated clock, in seconds.
constexpr float kFrame = 1.f / 30.f;

// Runs fights with the scenario's two lords on the server and records what the replay reports.
// Tests move time with stepUntil, and read the phases and influences in the order they came.
class ArenaFightTest : public FlowTest {
protected:
    void SetUp() override {
        // The base serves the guest account and stores its credentials first; the scenario is then
        // laid over that running server.
        FlowTest::SetUp();
        // The arena scenario's two lords: Ann (the player, rank 2) and Bob (rank 1).
        devserver::GameState arena;
        std::string error;
        ASSERT_TRUE(
            devserver::loadScenario(std::string(HOLLIN_ASSET_DIR) + "/scenarios/arena-two-lords.json", arena, &error))
            << error;
        server_.withState([&arena](devserver::GameState& s) {
            // The server fights with the sample tables' hit points and skill levels.
            s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
            s.arenaBotCount = arena.arenaBotCount;
            // Bots from the guest state are removed, so that the scenario's accounts are the
            // opponents.
            s.arenaBots.clear();
            for (const auto& [id, account] : arena.accounts) {
                // The scenario replaces the whole account, but a password the server already has
                // is kept. The shell has stored the one from the base SetUp and could not log in
                // with another. Accounts new to the server take the scenario's password.
                const std::string password = s.accounts.count(id) ? s.accounts[id].password : account.password;
                s.accounts[id] = account;
                s.accounts[id].password = password;
            }
        });
        // Both hooks append to the fixture's lists. Of an influence only the type is kept; its
        // other two arguments are dropped.
        BattlePVPLayer::watch().phase = [this](int phase) { phases_.push_back(phase); };
        BattlePVPLayer::watch().influence = [this](int type, int, const std::string&) { influences_.push_back(type); };
    }
    static BattlePVPLayer* replay() { return BattlePVPLayer::getInstance(); }
    static NewBattleLayer* layer() { return NewBattleLayer::getInstance(); }
    // The limit is simulated time, so 240 seconds means about 7200 steps however fast they run.
    // The condition is tested before each step, so one that already holds costs no step, and once
    // more after the last.
    bool stepUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0.f; t < seconds; t += kFrame) {
            if (done()) return true;
            testsupport::tickAndAnswer(kFrame);
        }
        return done();
    }
    // Looks for either result window, victory or defeat, on the dialog layer. Null means that the
    // fight has not ended or its window is gone. The pointer is not owned, so callers ask again
    // after anything that may remove the window.
    static engine::Node* resultWindow() {
        engine::Node* dialogs = layer()->getLayerByIndex(7);
        if (!dialogs) return nullptr;
        for (engine::Node* child : dialogs->getChildren())
            if (dynamic_cast<PVPBattleEndSuccess*>(child) || dynamic_cast<CLayerBattleEndGameOver*>(child))
                return child;
        return nullptr;
    }
    // Takes a script from text to the battle scene: it must parse, the switch must be accepted,
    // and the scene must change within three seconds. The replay is running when this returns.
    void playScript(const std::string& script) {
        ASSERT_TRUE(replay()->parsePVPData(script));
        ASSERT_TRUE(replay()->switchToPVP());
        ASSERT_TRUE(stepUntil([] { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_BATTLE; }, 3.f));
    }
    std::string serverValue(const char* account, const char* key) {
        std::string value;
        // Reads the account on the server, to be set against what the client believes.
        server_.withState([&](devserver::GameState& s) { value = s.accounts[account].profile[key]; });
        return value;
    }
    std::vector<int> phases_;
    std::vector<int> influences_;
};

// One long session, since each stage builds on the ranks and counts left by the one before: load
// the arena, fight, watch again, skip, leave, get attacked, and log in again.
TEST_F(ArenaFightTest, FightPlaysToItsResultThenTheOtherLordAttacks) {
    ASSERT_TRUE(login());
    enterMainScene();
    PVPManager* arena = PVPManager::Self();
    std::vector<PVPError> loaded;
    // The answers are collected in a list, so that a callback that came twice would fail the
    // comparison as well as one that failed.
    arena->resetPVPInfo([&loaded](PVPError e) { loaded.push_back(e); });
    ASSERT_TRUE(waitForRequests("User/GetPVPInfo", 1));
    ASSERT_EQ(loaded, std::vector<PVPError>{PVPError_None});
    EXPECT_EQ(arena->getPVPRanks()->getUserRank(), 2);
    EXPECT_EQ(arena->getBattleCount(), 5);
    ASSERT_EQ(arena->getOpponentManager()->getOpponents().size(), 1u);
    EXPECT_EQ(arena->getOpponentManager()->getOpponentByIndex(0)->name, "Bob");

    std::string script;
    // The callback runs while waitForRequests pumps below, so the script is checked only after
    // that wait.
    arena->battleStart(0, [&script](PVPError e, const std::string& s) {
        EXPECT_EQ(e, PVPError_None);
        script = s;
    });
    ASSERT_TRUE(waitForRequests("User/PVPBattle", 1));
    ASSERT_FALSE(script.empty());
    // One battle is used up, 5 to 4, and the client and the server must agree on it.
    EXPECT_EQ(arena->getBattleCount(), 4);
    EXPECT_EQ(serverValue(kUserId, "arenaBattlesLeft"), "4");

    playScript(script);
    const pvp::Replay& fight = replay()->getReplay();
    EXPECT_EQ(fight.ownSide, 1);
    ASSERT_GE(fight.roundCount(), 1);
    ASSERT_TRUE(stepUntil([] { return resultWindow() != nullptr; }, 240.f)) << "phases " << phases_.size();
    // Who wins is left open. The checks that follow go by this value, so the test holds for a win
    // and for a loss.
    const bool won = fight.ownSideWon();
    EXPECT_EQ(dynamic_cast<PVPBattleEndSuccess*>(resultWindow()) != nullptr, won);
    // The phases of a round: begins, then each side's start, attacks and end.
    std::string seen;
    for (int p : phases_) seen += std::to_string(p);
    ASSERT_GE(phases_.size(), 8u) << seen << " script " << script;
    // Reads as 1 for the start of the fight, 2 for the start of the round, then 3, 4, 5 for each
    // of the two sides.
    EXPECT_EQ(std::vector<int>(phases_.begin(), phases_.begin() + 8), (std::vector<int>{1, 2, 3, 4, 5, 3, 4, 5}));
    EXPECT_EQ(phases_.back(), 7);
    // Phase 2 comes once a round and the current round counts from zero. A fight that ends in its
    // third round has the index 2 and three entries of phase 2.
    EXPECT_EQ(std::count(phases_.begin(), phases_.end(), 2), replay()->getCurrentRound() + 1);
    EXPECT_NE(std::find(influences_.begin(), influences_.end(), pvp::kInfluenceResult), influences_.end());
    const int rankAfter = fight.result(1).second;
    EXPECT_EQ(serverValue(kUserId, "arenaRank"), std::to_string(rankAfter));
    EXPECT_EQ(rankAfter, won ? 1 : 2) << "ranks swap on a win against a better rank";

    // Watching again plays the same fight from round 1, without reading it again.
    const int parses = replay()->getParseCount();
    // Empties the list so that the phases below belong to the second showing alone.
    phases_.clear();
    // The way to watch again depends on the outcome. The defeat window has its own button, which
    // works only once the window is no longer busy. For a victory the window is removed by hand
    // and the replay is started directly.
    if (auto* defeat = dynamic_cast<CLayerBattleEndGameOver*>(resultWindow())) {
        ASSERT_TRUE(stepUntil([defeat] { return !defeat->isBusy(); }, 3.f));
        defeat->watchAgain();  // its watch-again button
    } else {
        resultWindow()->removeFromParent();  // the victory screen's completion with 1
        replay()->replay();
    }
    EXPECT_EQ(resultWindow(), nullptr);
    ASSERT_TRUE(stepUntil([this] { return phases_.size() >= 3; }, 20.f));
    EXPECT_EQ(std::vector<int>(phases_.begin(), phases_.begin() + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(replay()->getCurrentRound(), 0);
    // An unchanged count shows that the script was not parsed a second time.
    EXPECT_EQ(replay()->getParseCount(), parses);
    // The skip goes to the result at once.
    replay()->requestExit();
    // Asking to leave only pauses the fight; doExit then confirms it and brings the result.
    ASSERT_TRUE(replay()->isPaused());
    replay()->doExit();
    ASSERT_TRUE(stepUntil([] { return resultWindow() != nullptr; }, 2.f));
    // Each window takes a moment before it lets the player go, so the test waits for the button of
    // one or the end of the other's busy state.
    if (auto* victory = dynamic_cast<PVPBattleEndSuccess*>(resultWindow())) {
        ASSERT_TRUE(stepUntil([victory] { return victory->isButtonShown(); }, 3.f));
        victory->leave();
    } else {
        auto* defeat = dynamic_cast<CLayerBattleEndGameOver*>(resultWindow());
        ASSERT_NE(defeat, nullptr);
        ASSERT_TRUE(stepUntil([defeat] { return !defeat->isBusy(); }, 3.f));
        defeat->close();
    }
    ASSERT_TRUE(stepUntil([] { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_MAIN; }, 5.f));

    // A replay read and waiting, then the other lord attacks the player.
    ASSERT_TRUE(replay()->parsePVPData(script));
    // Taken after the parse just above, so any further parse, for example by the battle reports,
    // would raise it.
    const int waitingParses = replay()->getParseCount();
    // The ranks are read from the server again, since the first fight may have swapped them.
    const std::string bobRank = serverValue(kOther, "arenaRank");
    const std::string annRank = serverValue(kUserId, "arenaRank");
    // Copies the push messages that the server holds for an account.
    auto queue = [this](const char* account) {
        std::vector<std::string> records;
        server_.withState([&](devserver::GameState& s) { records = s.accounts[account].push; });
        return records;
    };
    const size_t bobQueued = queue(kOther).size();
    // The shell is logged in as the player, so the other lord's attack is sent to the server as a
    // plain request. In it userid is the attacker and playerid the one attacked, each with the
    // present rank.
    httplib::Client client("127.0.0.1", server_.port());
    auto answer = client.Post("/User/PVPBattle",
                              std::string("userid=") + kOther + "&pwd=" + kOtherPassword +
                                  "&clientver=2&key=1700000001&playerid=" + kUserId + "&playerid_rank=" + annRank +
                                  "&rank=" + bobRank,
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->body.substr(0, 2), "1#") << answer->body;
    EXPECT_EQ(queue(kOther).size(), bobQueued) << "the attacker gets no push";
    // The rank is read once more, because this attack may have changed it. The message has to
    // carry the new one.
    EXPECT_EQ(queue(kUserId), std::vector<std::string>{"5#" + serverValue(kUserId, "arenaRank")})
        << "the defender's own queue";
    // All three have to hold together: the reports were asked for, no request is open, and both
    // fights are listed, the player's own attack and the one just suffered.
    ASSERT_TRUE(stepUntil(
        [this, arena] {
            return server_.requestsTo("User/GetBattleReport").size() >= 1 &&
                   NewWeb::getInstance()->pendingCount() == 0 &&
                   arena->getBattleReportManager()->getReports().size() == 2;
        },
        40.f));
    EXPECT_EQ(std::to_string(arena->getPVPRanks()->getUserRank()), serverValue(kUserId, "arenaRank"));
    const std::vector<BattleReportData>& reports = arena->getBattleReportManager()->getReports();
    EXPECT_EQ(reports[1].opponentName, "Bob");
    EXPECT_EQ(replay()->getParseCount(), waitingParses) << "the reports read their scripts without the replay";
    // Reading the report of a fight in which the player was attacked must not replace the replay
    // that is waiting.
    EXPECT_EQ(replay()->getReplay().ownSide, 1) << "the waiting replay is the player's own attack";
    EXPECT_TRUE(replay()->isParsed());

    // The next login gives back what the fights booked.
    ASSERT_TRUE(login());
    // The new login must bring the same rank and battle count as the server holds, so neither
    // rests on what the client remembered.
    EXPECT_EQ(std::to_string(PVPManager::Self()->getPVPRanks()->getUserRank()), serverValue(kUserId, "arenaRank"));
    EXPECT_EQ(std::to_string(DB_User::GetData()->getPVPBattleCount()), serverValue(kUserId, "arenaBattles"));
}

// --- hand-written scripts on the battle scene -----------------------------------

const std::string kHeader = "0#Ann#100001#110001#500#Bob#100002#110002#600";
// Round 1: Ann's pair of 3s moves first, then Bob's three cards.
const std::string kRound =
    "3#0#1_110001,110001,3,0$120001,110001,3,0#0_110002,110002,9,0$120002,110002,5,0$120003,110002,1,0#0";

// Logs in and enters the main scene beforehand, so that each test can start with a script of its
// own. Nothing here depends on a fight decided by the server.
class ArenaScriptTest : public ArenaFightTest {
protected:
    void SetUp() override {
        ArenaFightTest::SetUp();
        ASSERT_TRUE(login());
        enterMainScene();
    }
};

// One script covers three odd cases. The first turn is followed at once by the second and so has
// no attacks, the second side holds three cards, and its attack names the value 13 while those
// cards are 9, 5 and 1.
TEST_F(ArenaScriptTest, TurnsWithoutAttacksShortHandsAndMissingCardsStillEnd) {
    // Bob's attack names a card value that his hand lacks.
    playScript(kHeader + "|" + kRound + "|8#0|8#1|2#120002#1#13#0|1#0#0,1,0,50#450|14#450#600|6#1|9#5");
    ASSERT_TRUE(stepUntil([] { return replay()->getCurrentState() == DirectorStatePVP_RoundBegin; }, 20.f));
    // Later states are accepted too, so a step that runs past the start of the turn does not make
    // the wait fail.
    ASSERT_TRUE(stepUntil([] { return replay()->getCurrentState() >= DirectorStatePVP_StartTurn; }, 20.f));
    int shown = 0;
    // Counts the cards that are enabled among those of the second side.
    for (const auto& card : replay()->getPokers(2)) shown += card->getIsEnable() ? 1 : 0;
    EXPECT_EQ(shown, 3) << "a hand of three cards hides the other two";
    ASSERT_TRUE(stepUntil([] { return replay()->getCurrentState() == DirectorStatePVP_Attack; }, 5.f));
    // Ann's turn has no attacks: it ends 0.8 s after it began.
    ASSERT_FALSE(stepUntil([] { return replay()->getCurrentState() != DirectorStatePVP_Attack; }, 0.7f));
    // Together the two waits bracket the 0.8 s: the state holds for the first 0.7 s and has
    // changed by 1.0 s.
    ASSERT_TRUE(stepUntil([] { return replay()->getCurrentState() != DirectorStatePVP_Attack; }, 0.3f));
    ASSERT_TRUE(stepUntil([] { return resultWindow() != nullptr; }, 30.f)) << "the skipped attack does not hold it";
    auto* defeat = dynamic_cast<CLayerBattleEndGameOver*>(resultWindow());
    ASSERT_NE(defeat, nullptr) << "Bob won";
    // Only the tail is compared: two changes of hit points, then the result as the last thing
    // reported.
    EXPECT_EQ(std::vector<int>(influences_.end() - 3, influences_.end()),
              (std::vector<int>{pvp::kInfluenceHP, pvp::kInfluenceHP, pvp::kInfluenceResult}));
    // The defeat window offers watching again beside leaving.
    ASSERT_TRUE(stepUntil([defeat] { return !defeat->isBusy(); }, 3.f));
    ASSERT_NE(defeat->getChildByName("watchAgain"), nullptr);
    ASSERT_NE(defeat->getChildByName("confirm"), nullptr);
    const int parses = replay()->getParseCount();
    // Only phases of the second showing are to be counted from here.
    phases_.clear();
    defeat->watchAgain();
    ASSERT_TRUE(stepUntil([this] { return phases_.size() >= 2; }, 10.f));
    EXPECT_EQ(phases_[0], DirectorStatePVP_Start);
    EXPECT_EQ(replay()->getCurrentRound(), 0);
    EXPECT_EQ(replay()->getParseCount(), parses);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_BATTLE);
}

// Neither side attacks in this script and the player's side wins, so the skip has to lead to the
// victory window.
TEST_F(ArenaScriptTest, TheSkipDialogPausesAndOpensOnce) {
    playScript(kHeader + "|" + kRound + "|8#0|8#1|6#0|9#5");
    ASSERT_TRUE(stepUntil([] { return replay()->getCurrentState() == DirectorStatePVP_RoundBegin; }, 20.f));
    replay()->requestExit();
    // The second request meets a dialog that is already open and must not add another.
    replay()->requestExit();
    engine::Node* dialogs = layer()->getLayerByIndex(7);
    int dialogsShown = 0;
    for (engine::Node* child : dialogs->getChildren())
        dialogsShown += child->getTag() == BattlePVPLayer::kSkipDialogTag;
    EXPECT_EQ(dialogsShown, 1);
    const int state = replay()->getCurrentState();
    const size_t phases = phases_.size();
    // Three seconds is well over the 0.8 s that a turn without attacks takes, so a replay that was
    // still running would have moved on.
    pumpFor(3.f, kFrame);
    EXPECT_EQ(replay()->getCurrentState(), state) << "paused";
    EXPECT_EQ(phases_.size(), phases);
    // Cancelling lets the fight go on, and the dialog can be asked for again afterwards.
    replay()->cancelExit();
    EXPECT_FALSE(replay()->isPaused());
    replay()->requestExit();
    replay()->doExit();
    ASSERT_TRUE(stepUntil([] { return resultWindow() != nullptr; }, 2.f));
    // Holds a reference of its own, because the window is used again after its first leave has
    // taken effect.
    engine::RefPtr<PVPBattleEndSuccess> victory(dynamic_cast<PVPBattleEndSuccess*>(resultWindow()));
    ASSERT_NE(victory.get(), nullptr);
    // Taps before the button shows do nothing; afterwards one tap leaves once.
    victory->leave();
    EXPECT_EQ(resultWindow(), victory.get());
    ASSERT_TRUE(stepUntil([victory] { return victory->isButtonShown(); }, 3.f));
    victory->leave();
    victory->leave();
    ASSERT_TRUE(stepUntil([] { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_MAIN; }, 5.f));
    EXPECT_FALSE(replay()->isParsed()) << "exit uses the parse up";
}

// The script has a result but no round, so it cannot be played. Parsing fails, the switch is
// refused and the main scene stays, yet the player is still told of the defeat by a toast.
TEST_F(ArenaScriptTest, AScriptNotReadWholeIsNotPlayedButItsOutcomeIsTold) {
    EXPECT_FALSE(replay()->parsePVPData(kHeader + "|6#1|5#0#1"));
    EXPECT_FALSE(replay()->switchToPVP());
    pumpFor(0.5f, kFrame);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_MAIN);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{text("战斗失败")});
}

// --- the rules window and the hand guide -------------------------------------------

struct RewardCase {
    const char* name;
    int rank;
    std::string reward;
};

// Checks the reward lookup by itself, one rank per case.
class RankRewardTest : public ArenaFightTest, public ::testing::WithParamInterface<RewardCase> {};

// A rank belongs to the first bracket that ends at or after it. Rank 7 lies past 3 and gets the
// reward of the bracket ending at 10, rank 51 falls into the one ending at 100, and 5001 is past
// the last end and gets an empty string.
TEST_P(RankRewardTest, TheBracketOfTheRankGivesTheReward) {
    // The sample table's brackets end at ranks 1, 3, 10, 50, 100, 500 and 5000.
    EXPECT_EQ(CLayerPVPRules::rewardOfRank(GetParam().rank), GetParam().reward);
}

INSTANTIATE_TEST_SUITE_P(
    Ranks, RankRewardTest,
    ::testing::Values(RewardCase{"First", 1, "81,1000#80,200"}, RewardCase{"Third", 3, "81,800#80,150"},
                      RewardCase{"Seventh", 7, "81,500#80,100"}, RewardCase{"Tenth", 10, "81,500#80,100"},
                      RewardCase{"FiftyFirst", 51, "81,200#10,20000"}, RewardCase{"BelowEveryBracket", 5001, ""}),
    testsupport::caseNames(&RewardCase::name));

TEST_F(ArenaFightTest, RulesAndGuideReadTheirTables) {
    ASSERT_TRUE(login());
    enterMainScene();
    // The rank is set in the client's model alone, which is enough for a window that reads its
    // tables locally.
    PVPManager::Self()->getPVPRanks()->setUserRank(7);
    PVPManager::Self()->getPVPRanks()->setRankRecord(2);
    engine::Layer* window = WindowManager::Self()->addWindow(&CLayerPVPRules::create);
    auto* rules = dynamic_cast<CLayerPVPRules*>(window);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->getMyReward(), "81,500#80,100");
    // The list starts at rank 1, so index 1 is rank 2 and index 19 is rank 20, which lies in the
    // bracket ending at 50.
    ASSERT_EQ(rules->getRankRewards().size(), 20u);
    EXPECT_EQ(rules->getRankRewards()[1], "81,800#80,150") << "rank 2 lies in the bracket ending at 3";
    EXPECT_EQ(rules->getRankRewards()[19], "81,300#80,50");
    EXPECT_EQ(CLayerPVPRules::ruleLines().size(), 14u);
    rules->openPokerPage();
    settle();
    // Collects the indices in the order in which the guide hands its entries over, from 17 down to
    // 1.
    std::vector<int> order;
    for (const pokerHandInfo& entry : CLayerPVPRules::guideEntries()) order.push_back(entry.index);
    ASSERT_EQ(order.size(), 17u);
    EXPECT_EQ(order.front(), 17) << "the highest index lowest, so index 1 reads first";
    EXPECT_EQ(order.back(), 1);
    const CPVPPokerHand* four = CPVPPokerHandData::Self()->getElementByID(11);
    ASSERT_NE(four, nullptr);
    // Four equal cards and one odd one, five values separated by "#".
    EXPECT_EQ(four->getExampleNum(), "1#1#1#1#13");
    // The first argument chooses the file name's stem and the second is put before ".png": size 1
    // with "13" ends in "_13.png".
    EXPECT_EQ(CLayerPVPCards::cardPicture(1, "13"), "gui_ze_xiao_pai_13.png");
    EXPECT_EQ(CLayerPVPCards::cardPicture(2, "1"), "gui_ze_zhong_pai_1.png");
    EXPECT_EQ(CLayerPVPCards::cardPicture(7, "1"), "gui_ze_gao_pai_1.png");
}

}  // namespace
