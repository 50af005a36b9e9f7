// The battle model: its state after a creation, a resume, a round, the next
// wave, the score and the end; the replies it refuses; how it meets refusals
// and failures of its requests; the friend assist; the tutorial battle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "data/CBattle.h"
#include "engine/engine.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "newBattle/CBattleTutorial.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/NewBattleLayer.h"
#include "support/ShellScene.h"
#include "base/Singleton.h"

namespace battletest {
namespace {

// Three cards parted by '$', each with its fields parted by ','. It holds no '#', so it stays a
// single field inside the replies, and the model is expected to keep it exactly as sent.
const char* const kHand = "110001,110001,10,0$120001,110001,3,0$120002,110001,7,0";

NewBattleLayer* layer() { return NewBattleLayer::getInstance(); }

// The replies the layer was told about, as "signal:code".
std::vector<std::string> signals() {
    // Only the first integer of a signal is kept, in the order the signals arrived. A signal
    // without integers shows nothing after the colon, as in "20:".
    std::vector<std::string> out;
    for (const auto& s : receivedSignals())
        out.push_back(std::to_string(s.signal) + ":" + (s.integers.empty() ? "" : std::to_string(s.integers[0])));
    return out;
}

// A resume text: status, battle 10101 in round `round`, slot 0 alive with a
// buff, slot 1 holding 1000201 with `hp1`, slot 2 empty, `used` cards played.
std::string resumeText(int round, int hp0, int hp1, int used, const std::string& battle = "10101") {
    // The text has 29 fields parted by '#'. After status, battle and round come five for each
    // slot, from its HP to its enemy id, and an enemy id of 0 means an empty slot. Buffs are
    // parted by '^' and their parts by '$'; the entry "bad" is broken so that skipping can be
    // tested. The number of cards played comes last.
    return "1#" + battle + "#" + std::to_string(round) + "#" + std::to_string(hp0) + "#2#30002$0$3^bad#0#1000101#" +
           std::to_string(hp1) + "#1##2#1000201#0#0##0#0#" + std::string(kHand) +
           "#1#850#1900#30001$0$2#40#3#2#77#100007,100008#" + std::to_string(used);
}

using BattleModelTest = BattleServerTest;

TEST_F(BattleModelTest, ACreationFillsTheSlotsThePlayerAndTheCounters) {
    // The fields are the battle, the hand, the player's HP, three enemy ids, three countdowns, the
    // friends, the multiply and, optionally, the SP. The enemies' HP is not sent, so the 600 below
    // has to come from the enemy's own data.
    ASSERT_TRUE(
        data()->parseNewBattle(std::string("10101#") + kHand + "#1900#1000101#1000102#0#2#3#0#100007,100008#0#35"));
    EXPECT_TRUE(data()->isInBattle());
    EXPECT_EQ(data()->getBattleId(), 10101);
    EXPECT_EQ(data()->getCurrentRound(), 0);
    EXPECT_EQ(data()->getPokerList(), kHand);
    // Emptiness is asked of the map, because getState() answers for a missing location too, with a
    // state that lies outside the battle.
    EXPECT_EQ(data()->getStates().count(2), 0u) << "enemy id 0 leaves the slot empty";
    const BattleUnitStateInfo& e0 = data()->getState(0);
    EXPECT_EQ(e0.unitId, 1000101);
    EXPECT_EQ(e0.hp, 600);
    EXPECT_EQ(e0.maxHp, 600);
    EXPECT_EQ(e0.countdown, 2);
    EXPECT_EQ(e0.side, BattleUnitFlag_Enemy);
    EXPECT_EQ(data()->getState(1).countdown, 3);
    const BattleUnitStateInfo& player = data()->getState(-1);
    EXPECT_EQ(player.hp, 1900);
    EXPECT_EQ(player.maxHp, 1900);
    EXPECT_EQ(player.side, BattleUnitFlag_Player);
    EXPECT_EQ(player.unitId, 110001) << "the focused legion's first general";
    EXPECT_EQ(data()->getFriendIds(), (std::vector<int>{100007, 100008}));
    EXPECT_EQ(data()->getCurrentSP(), 35);
    // The multiply field of this reply is 0, so the 15 shows that the field is ignored for a
    // battle of this sort.
    EXPECT_EQ(data()->getCurrentMultiply(), 15) << "outside score battles: the stage's minimum card count";
    EXPECT_FALSE(data()->getIsScoreBattle());
    EXPECT_EQ(data()->queryRoundState(), 1);
    EXPECT_EQ(data()->getState(7).location, BattleUnitLocation_OutsideBattle) << "no state: the 9999 state";
}

// The SP is the optional twelfth field. Both 0 and 100 are accepted, while 101 and -1 become 0; a
// value out of range is dropped, not moved to the nearest limit.
TEST_F(BattleModelTest, CreationSpIsTakenOnlyWithinItsRange) {
    const std::vector<std::pair<std::string, int>> cases = {{"", 0},       {"#101", 0}, {"#-1", 0},
                                                            {"#100", 100}, {"#0", 0},   {"#55", 55}};
    for (const auto& [sp, kept] : cases) {
        // Without the reset an SP kept from the previous case could hide a field that was not
        // read.
        data()->reset();
        ASSERT_TRUE(data()->parseNewBattle(std::string("10101#") + kHand + "#1900#1000101#0#0#2#0#0##0" + sp)) << sp;
        EXPECT_EQ(data()->getCurrentSP(), kept) << "SP field '" << sp << "'";
    }
}

TEST_F(BattleModelTest, ShortOrUnknownCreationsChangeNothing) {
    engine::LogCapture log;
    // This reply has ten fields, one fewer than a creation needs. The next one is long enough but
    // names an unknown battle. Both must be refused before the model counts as being in a battle.
    EXPECT_FALSE(data()->parseNewBattle("10101#x#1900#1000101#0#0#2#0#0#"));
    EXPECT_FALSE(data()->isInBattle());
    EXPECT_FALSE(data()->parseNewBattle("99999#x#1900#1000101#0#0#2#0#0##0"));
    EXPECT_FALSE(data()->isInBattle());
    EXPECT_TRUE(log.contains("Battle 99999 of the creation reply is not in the battle table"));
    // An enemy the table does not know leaves its slot empty.
    ASSERT_TRUE(data()->parseNewBattle("10101#x#1900#1000101#1999999#0#2#1#0##0"));
    EXPECT_EQ(data()->getStates().count(1), 0u);
    EXPECT_TRUE(log.contains("Enemy 1999999 is not in the enemy table"));
}

TEST_F(BattleModelTest, ASingleRoundBattlesMiddleEnemyIsTheBossWithItsStartingBuff) {
    // No field of this reply names a boss or a buff. The model has to work out both from the
    // battle's own data, and only for slot 1.
    ASSERT_TRUE(data()->parseNewBattle("80001#x#1900#1000102#1000202#1000105#3#3#2##0"));
    EXPECT_EQ(data()->getState(1).side, BattleUnitFlag_Boss);
    EXPECT_EQ(data()->getState(1).level, 2);
    ASSERT_EQ(data()->getState(1).buffs.size(), 1u);
    EXPECT_EQ(data()->getState(1).buffs[0].buffId, 30001);
    EXPECT_EQ(data()->getState(1).buffs[0].turns, 1) << "the turns of the buff's row";
    EXPECT_EQ(data()->getState(0).side, BattleUnitFlag_Enemy);
    EXPECT_TRUE(data()->getState(0).buffs.empty());
}

TEST_F(BattleModelTest, AScoreBattleStartsWithTheMultiplyOfTheReply) {
    // This is the same eleventh field that battle 10101 ignores; a score battle takes its 12 as it
    // stands.
    ASSERT_TRUE(data()->parseNewBattle("60101#x#1900#1000101#1000102#0#2#3#0##12"));
    EXPECT_TRUE(data()->getIsScoreBattle());
    EXPECT_EQ(data()->getCurrentMultiply(), 12);
}

TEST_F(BattleModelTest, AResumedBattleTakesEveryFieldAndOpensTheScreen) {
    engine::LogCapture log;
    ASSERT_TRUE(data()->parseExistBattle(resumeText(2, 300, 1500, 5)));
    EXPECT_EQ(data()->getBattleId(), 10101);
    EXPECT_EQ(data()->getCurrentRound(), 2);
    EXPECT_TRUE(data()->isLastRound());
    const BattleUnitStateInfo& e0 = data()->getState(0);
    // Only the current HP is resumed. The maximum is not part of the slot's fields, so 300 of 600
    // stays a half-full bar.
    EXPECT_EQ(e0.hp, 300) << "the resumed HP as sent";
    EXPECT_EQ(e0.maxHp, 600);
    EXPECT_EQ(e0.countdown, 2);
    ASSERT_EQ(e0.buffs.size(), 1u) << "the resumed buffs; a broken entry is skipped";
    EXPECT_EQ(e0.buffs[0].buffId, 30002);
    EXPECT_EQ(e0.buffs[0].turns, 3);
    EXPECT_TRUE(log.contains("@@ MPE  : Exist Buff: 30002$0$3"));
    EXPECT_TRUE(log.contains("@@ MPE  : Skipping buff 'bad'."));
    EXPECT_EQ(data()->getState(1).side, BattleUnitFlag_Boss);
    EXPECT_EQ(data()->getState(1).level, 2);
    EXPECT_EQ(data()->getStates().count(2), 0u);
    EXPECT_EQ(data()->getPokerList(), kHand);
    // The resume restores this mark, so a friend assist used before the interruption stays used.
    EXPECT_TRUE(data()->getFriendAttackFired());
    EXPECT_EQ(data()->getState(-1).hp, 850);
    EXPECT_EQ(data()->getState(-1).maxHp, 1900);
    ASSERT_EQ(data()->getState(-1).buffs.size(), 1u);
    EXPECT_EQ(data()->getState(-1).buffs[0].turns, 2);
    EXPECT_EQ(data()->getEnemyKillScore(), 0) << "not a score battle";
    EXPECT_EQ(data()->getCurrentMultiply(), 10) << "15 cards allowed, 5 played";
    EXPECT_EQ(data()->getCurrentSP(), 77);
    EXPECT_EQ(data()->getFriendIds(), (std::vector<int>{100007, 100008}));
    EXPECT_EQ(data()->getPokerUsedCount(), 5);
    EXPECT_EQ(data()->getNextRound(), 0);
    EXPECT_EQ(data()->queryRoundState(), 1);
    // A resume is announced with the same code as a fresh creation, so the layer opens the screen
    // in the same way for both.
    EXPECT_EQ(signals(), std::vector<std::string>{"20:17"});
}

TEST_F(BattleModelTest, AResumedLastWaveWithEveryEnemyAtZeroIsWon) {
    // Round 2 is the last of battle 10101, and the empty third slot doesn't stand in the way of
    // the win. With 15 cards allowed and 16 played, the multiply would be -1 and is held at 0.
    ASSERT_TRUE(data()->parseExistBattle(resumeText(2, 0, 0, 16)));
    EXPECT_EQ(data()->getNextRound(), NewBattleData::kBattleWon);
    EXPECT_EQ(data()->queryRoundState(), 3);
    EXPECT_EQ(data()->getCurrentMultiply(), 0) << "more cards played than allowed: none left";
    // Drops the won state, so that the 0 below is the second resume's own result. Its enemies are
    // at zero too, but round 1 still has a wave to follow.
    data()->reset();
    ASSERT_TRUE(data()->parseExistBattle(resumeText(1, 0, 0, 3)));
    EXPECT_EQ(data()->getNextRound(), 0) << "not the last wave";
}

TEST_F(BattleModelTest, OnlyAFullResumeOfARoundTheBattleHasIsTaken) {
    std::string shortText = resumeText(1, 300, 300, 0);
    // Cutting at the last '#' takes the played-card field away and leaves 28 of the 29 fields.
    shortText.erase(shortText.rfind('#'));
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"28 fields", shortText},
        {"unknown battle", resumeText(1, 300, 300, 0, "99999")},
        {"battle id not a number", resumeText(1, 300, 300, 0, "x")},
        {"round beyond the battle", resumeText(3, 300, 300, 0)},
        {"negative round", resumeText(-1, 300, 300, 0)},
        {"nothing unfinished", "0#0"},
        {"empty", ""},
    };
    // Nothing is reset between the cases, so a refused text that left even part of a battle behind
    // would show up here.
    for (const auto& [name, text] : refused) {
        EXPECT_FALSE(data()->parseExistBattle(text)) << name;
        EXPECT_FALSE(data()->isInBattle()) << name;
    }
    // A refusal must not reach the layer either, or it would open a screen for a battle that isn't
    // there.
    EXPECT_TRUE(signals().empty());
    EXPECT_TRUE(data()->parseExistBattle(resumeText(1, 300, 300, 0) + "#extra#fields")) << "more fields are fine";
}

TEST_F(BattleModelTest, TheNextWaveBringsItsEnemiesAndTheBossInTheLastRound) {
    ASSERT_TRUE(data()->parseNewBattle("10101#x#1900#1000101#1000102#0#2#3#0##0"));
    // Steps are parted by '|'. The step starting with 7 carries the round, three enemy ids and
    // three countdowns: slot 0 gets 1000102 with 3 and slot 2 gets 1000104 with 1. The wave is
    // only stored here; the slots change in initNextRound().
    ASSERT_TRUE(data()->parseAttack("9#0#0#0#1800|7#1#1000102#0#1000104#3#0#1#0"));
    EXPECT_EQ(data()->queryRoundState(), 3);
    data()->initNextRound();
    EXPECT_EQ(data()->getCurrentRound(), 1);
    EXPECT_EQ(data()->getNextRound(), 0);
    EXPECT_EQ(data()->getState(0).unitId, 1000102);
    EXPECT_EQ(data()->getState(0).hp, 750);
    EXPECT_EQ(data()->getState(0).countdown, 3);
    // This differs from a creation, where id 0 leaves no state at all. The old unit stays in the
    // slot, but with no HP, so it counts as defeated.
    EXPECT_EQ(data()->getState(1).unitId, 1000102) << "enemy id 0: the slot keeps its state";
    EXPECT_EQ(data()->getState(1).hp, 0);
    EXPECT_EQ(data()->getState(2).unitId, 1000104);
    EXPECT_EQ(data()->queryRoundState(), 1);
    // Round 2 is the last one, so its middle enemy becomes the boss and gets its starting buff,
    // just as in a resumed or single-round battle.
    ASSERT_TRUE(data()->parseAttack("7#2#1000101#1000201#1000104#2#2#3#0"));
    data()->initNextRound();
    EXPECT_TRUE(data()->isLastRound());
    EXPECT_EQ(data()->getState(1).side, BattleUnitFlag_Boss);
    EXPECT_EQ(data()->getState(1).buffs.size(), 1u);
    EXPECT_EQ(data()->getState(0).side, BattleUnitFlag_Enemy);
}

// 0 is no battle, 1 a battle still going on, 2 a defeat, 3 a wave that is done, whether another
// follows or the battle is won, and 4 a fled enemy. One battle is carried through all the replies.
TEST_F(BattleModelTest, TheRoundStateNamesWhatComesNext) {
    EXPECT_EQ(data()->queryRoundState(), 0) << "no battle";
    ASSERT_TRUE(data()->parseNewBattle("60101#x#1900#1000101#0#0#2#0#0##10"));
    EXPECT_EQ(data()->queryRoundState(), 1);
    ASSERT_TRUE(data()->parseAttack("10"));
    EXPECT_EQ(data()->queryRoundState(), 3);
    ASSERT_TRUE(data()->parseAttack("27"));
    EXPECT_EQ(data()->queryRoundState(), 4) << "a score battle's enemy fled, whatever the round";
    // Step 10 alone gave 3 above. Together with a player's HP of 0 in the same reply the defeat
    // must win, otherwise a lost battle would go on to its next step.
    ASSERT_TRUE(data()->parseAttack("9#0#0#0#0|10"));
    EXPECT_EQ(data()->queryRoundState(), 2) << "the player's HP is gone, whatever else";
}

TEST_F(BattleModelTest, EventScoresLoseAPercentPerCardBeyondTheMinimum) {
    // Stage 60203: base credit 300, 19 cards allowed.
    ASSERT_TRUE(data()->initBattle(60203));
    // The stored text is the score after the loss, the base credit, what exceeds that credit, and
    // the cards used. Above 19 cards the percentage lost equals the whole card count: 20 cards
    // turn 1000 into 800, and 25 turn 100 into 75. At 19 nothing is lost. The third number stops
    // at 0, as 75 minus 300 shows. Empty fields in a reply are skipped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1000#20", "800#300#500#20"},
        {"1000#19", "1000#300#700#19"},
        {"##1000##8##", "1000#300#700#8"},
        {"100#25", "75#300#0#25"},
    };
    for (const auto& [reply, stored] : cases) {
        EXPECT_TRUE(data()->parseBattleScore(reply)) << reply;
        EXPECT_EQ(DB_User::GetData()->getBattleEventScores(), stored) << reply;
    }
    // One field is too few. The reply is refused and the scores stored before stay as they were.
    EXPECT_FALSE(data()->parseBattleScore("1000"));
    EXPECT_EQ(DB_User::GetData()->getBattleEventScores(), "75#300#0#25");
}

// A medal needs fewer cards than the stage allows, not as many: 14 of 15 earns it and 15 of 15
// does not. The event battle is booked as cleared but gives no medal, however few cards were
// played.
TEST_F(BattleModelTest, TheEndBooksTheClearAndTheMedalOnlyBelowTheMinimum) {
    struct Case {
        const char* battle;
        int used;
        bool medal;
        bool campaign;
    };
    // Stage 10101 allows 15 cards, elite stage 50101 18; 60101 is an event battle.
    const Case cases[] = {
        {"10101", 14, true, true}, {"10101", 15, false, true}, {"50101", 3, true, true}, {"60101", 3, false, false}};
    for (const Case& c : cases) {
        // Clears and medals live in PVEManager and screens stay on layer 6. Both are emptied
        // before each case, or an earlier battle's medal or screen could satisfy the checks.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::PVEManager});
        data()->reset();
        layer()->getLayerByIndex(6)->removeAllChildren();
        // Resuming in the last round with every enemy at zero gives a battle that is already won,
        // with the card count of the case.
        ASSERT_TRUE(data()->parseExistBattle(resumeText(2, 0, 0, c.used, c.battle))) << c.battle;
        EXPECT_TRUE(data()->parseBattleEnd("0|5#10#500#0#0"));
        const int id = std::stoi(c.battle);
        EXPECT_TRUE(PVEManager::Self()->isBattleClear(id)) << c.battle;
        EXPECT_EQ(PVEManager::Self()->isObtainCup(id), c.medal) << c.battle << " with " << c.used;
        auto screens = engine::findAllOfType<CLayerBattleEndRewardShow>(layer()->getLayerByIndex(6));
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_EQ(screens[0]->getPayload(), "0|5#10#500#0#0");
        // The margin is what the stage allows minus what was played: 15 - 14 gives 1, 15 - 15
        // gives 0 and 18 - 3 gives 15.
        EXPECT_EQ(screens[0]->getMargin(), data()->getBattle()->getMinCardCount() - c.used);
        EXPECT_EQ(screens[0]->isCampaign(), c.campaign);
    }
}

TEST_F(BattleModelTest, CreationRefusalsTellThePlayerOrResumeTheOpenBattle) {
    // A refusal starts with 0 and then its code. Code 5 also brings the energy the player has
    // left, and the 12 has to be stored, not just reported.
    server.queueReply("user/creatbattle_pve1", "0#5#12");
    data()->requestBattleStart(10101);
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 1));
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{"Not Enough Food"});
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 12);
    EXPECT_FALSE(data()->isInBattle());
    testsupport::clearToasts();

    server.queueReply("user/creatbattle_pve1", "0#8");
    data()->requestBattleStart(60101);
    // The number counts all answers on this path since the test began, so it rises with every
    // request.
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 2));
    EXPECT_EQ(testsupport::toastTexts(), (std::vector<std::string>{"Event Not Opened", "活动未开启"}));
    testsupport::clearToasts();

    server.queueReply("user/creatbattle_pve1", "0#9");
    data()->requestBattleStart(10101);
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 3));
    EXPECT_TRUE(testsupport::toastTexts().empty()) << "a code without a text says nothing";

    // Code 1: a battle is still open; it is fetched and resumed.
    server.queueReply("user/creatbattle_pve1", "0#1");
    // The model asks for the open battle by itself as soon as it reads code 1, so this answer has
    // to be queued before the start is requested.
    server.queueReply("User/GetBattle", resumeText(1, 300, 300, 0));
    data()->requestBattleStart(10101);
    ASSERT_TRUE(waitForAnswers("User/GetBattle", 1));
    EXPECT_TRUE(testsupport::toastTexts().empty());
    // Round 1 can only come from the resume text; a newly created battle stands at round 0.
    EXPECT_EQ(data()->getCurrentRound(), 1);
    EXPECT_EQ(signals(), std::vector<std::string>{"20:17"}) << "only the resume reached the layer";
}

TEST_F(BattleModelTest, ACreationLostInTransportIsSentAgain) {
    // Only one failing answer is queued and the test calls the start once, so the second request
    // must come from the model. A refusal is different: it is an answer and is not repeated.
    server.queueReply("user/creatbattle_pve1", devserver::ScriptedReply{"", 500});
    data()->requestBattleStart(10101);
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 2));
    EXPECT_TRUE(data()->isInBattle()) << "the second answer came from the server's battle route";
    EXPECT_EQ(signals(), std::vector<std::string>{"20:17"});
}

TEST_F(BattleModelTest, ARefusedCancelStillLeavesTheBattle) {
    // The battle is put into the model from a text alone, with no creation request to the server,
    // and the cancel is answered with a refusal. The player must still get out, so the refusal is
    // treated as the end of the battle.
    ASSERT_TRUE(data()->parseNewBattle("10101#x#1900#1000101#0#0#2#0#0##0"));
    layer()->changeBattleState(LS_HALTED);
    data()->requestExit();
    ASSERT_TRUE(waitForAnswers("user/cancelbattle1", 1));
    EXPECT_EQ(server.requestsTo("user/cancelbattle1").size(), 1u) << "the refusal is not sent again";
    EXPECT_EQ(layer()->getBattleState(), LS_IDLE);
    EXPECT_EQ(signals(), std::vector<std::string>{"20:19"});
}

TEST_F(BattleModelTest, TheFriendAssistPlaysOncePerBattle) {
    ASSERT_TRUE(data()->parseNewBattle("10101#x#1900#1000101#0#0#2#0#0#100007#0"));
    // A value other than 0 is set first, so that the 0 below proves that the assist clears it.
    data()->setSPAdd(9);
    EXPECT_TRUE(data()->parseFriendAttack("1#22#110002#1#0#0|1#0#0,1,0,200#400"));
    EXPECT_TRUE(data()->getFriendRound());
    EXPECT_TRUE(data()->getFriendAttackFired());
    EXPECT_EQ(data()->getSPAdd(), 0);
    // The state changes inside the parse call, but the fight's start is put off to a frame. That
    // is why the count is still 0 before pump() and 1 after it.
    EXPECT_EQ(layer()->getBattleState(), LS_PLAYBACK);
    EXPECT_EQ(startFightCount(), 0) << "the fight starts on the layer's next frame";
    pump(2);
    EXPECT_EQ(startFightCount(), 1);
    EXPECT_FALSE(data()->parseFriendAttack("1#22#110002#1#0#0|1#0#0,1,0,200#200")) << "the second one is refused";
    // Even an empty round reply is accepted, and it ends the friend's round.
    ASSERT_TRUE(data()->parseAttack(""));
    EXPECT_FALSE(data()->getFriendRound()) << "the next round is the player's own";
}

TEST_F(BattleModelTest, TheTutorialBattlePlaysItsScriptWithoutTheServer) {
    // The script moves on by one line per answer and lives in a singleton, so it has to be put
    // back to its first line before the test.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CBattleTutorial});
    // The five lines are used up below by one creation, three rounds and one end.
    ASSERT_EQ(CBattleTutorial::Self()->getLineCount(), 5u);
    data()->requestBattleStart(NewBattleData::kTutorialStageId);
    EXPECT_EQ(data()->getBattleId(), 10000);
    EXPECT_EQ(signals(), std::vector<std::string>{"20:17"}) << "answered at once";
    EXPECT_EQ(data()->getState(1).unitId, 1000102);

    // The same round is sent each time and yet the answers differ: they follow the script's order
    // and not the cards played.
    const std::map<std::string, std::string> round = {{"stage", "0"}, {"poke", "2,3,4,5,6"}, {"enemy", "0"}};
    data()->requestAttack(round);
    EXPECT_EQ(signals().size(), 1u) << "a round is answered on the layer's clock";
    // A round's answer comes through the layer's clock, so nothing happens until frames are
    // pumped. The creation above needed none.
    pump(2);
    EXPECT_EQ(signals().back(), "20:18");
    EXPECT_EQ(data()->getNewPokers().size(), 5u);
    EXPECT_EQ(data()->queryRoundState(), 3);
    data()->initNextRound();
    EXPECT_TRUE(data()->isLastRound());
    EXPECT_EQ(data()->getState(1).unitId, 1000201);
    // These are rounds two and three. The last of them finishes the final wave, which sets the won
    // mark.
    for (int r = 0; r < 2; ++r) {
        data()->requestAttack(round);
        pump(2);
    }
    EXPECT_EQ(data()->getNextRound(), NewBattleData::kBattleWon);
    data()->requestBattleEnd();
    pump(2);
    EXPECT_EQ(signals().back(), "20:24");
    auto screens = engine::findAllOfType<CLayerBattleEndRewardShow>(layer()->getLayerByIndex(6));
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->getPayload(), "10000#13|5#10#100#0#0|5#130001#1#0#0|5#170001#2#0#0|5#110011#1#0#0");
    // Checks all three paths, since a tutorial request that slipped through would otherwise only
    // show as a stray answer.
    for (const char* path : {"user/creatbattle_pve1", "user/battle_pve1", "user/endbattle"})
        EXPECT_TRUE(server.requestsTo(path).empty()) << path << ": nothing of the tutorial reached the server";

    // The script has run out: a further round is empty and changes nothing.
    data()->requestAttack(round);
    pump(2);
    // The empty round is still announced, so a layer waiting for a reply gets one, and the won
    // mark is kept.
    EXPECT_EQ(signals().back(), "20:18");
    EXPECT_EQ(data()->getNextRound(), NewBattleData::kBattleWon);
}

}  // namespace
}  // namespace battletest
