// The attack script: a sample of every record code, combined rounds, the
// parse state that decides where side effects go, and malformed scripts
// (what is skipped is logged and the rest of the round still plays).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "newBattle/NewBattleData.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace {

// The hand as the round scripts see it.
class RecordingHand : public BattleHand {
public:
    // The model asks for this count when a script plays a hand, so a test sets the field to say
    // how many cards were tapped.
    int getSelectedCount() const override { return selected; }
    void setCurrentPokerType(POKER_TYPE t) override { type = t; }
    // Keeps a copy of the list the model passes, so that a test can check which cards of a record
    // were read.
    void generateUselessList(std::vector<Poker>& cards) override { counted = cards; }
    int selected = 0;
    POKER_TYPE type = EMPTY;
    std::vector<Poker> counted;
};

// Feeds scripts to the real model and reads back the queues it fills. No layer or server takes
// part: a test calls parseAttack and then empties the queues through the helpers below.
class AttackScriptTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The search path comes before initBattle, so that the stage is looked up among the test
        // assets.
        engine::FileUtils::getInstance()->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/"});
        // Stage 10101: three waves; 1000201 (the last wave's boss) is a general-like enemy.
        ASSERT_TRUE(data()->initBattle(10101));
        data()->setHand(&hand_);
    }
    void TearDown() override {
        // The model is a singleton and outlives the test, while the hand is a member of the
        // fixture. The pointer is taken back before the hand is destroyed.
        data()->setHand(nullptr);
        EngineTest::TearDown();
    }
    static NewBattleData* data() { return NewBattleData::getInstance(); }
    // Popping consumes the queue, so a second call after the same parse returns nothing. Tests
    // that look at several attacks keep the returned vector.
    std::vector<BattleUnitAttackInfo> playerAttacks() {
        std::vector<BattleUnitAttackInfo> out;
        while (!data()->isPlayerAttackFinished()) out.push_back(data()->popPlayerAttackInfo());
        return out;
    }
    std::vector<BattleUnitAttackInfo> enemyAttacks() {
        std::vector<BattleUnitAttackInfo> out;
        while (!data()->isEnemyAttackFinished()) out.push_back(data()->popEnemyAttackInfo());
        return out;
    }
    // Turns a queue of influences into strings of the form type:text@location, in queue order. An
    // influence of type 3 with text 30001 on the player's side becomes "3:30001@-1". It empties
    // the queue as it goes.
    static std::vector<std::string> drain(std::function<bool()> finished,
                                          std::function<BattleUnitAttackInfluence()> pop) {
        std::vector<std::string> out;
        while (!finished()) {
            const BattleUnitAttackInfluence i = pop();
            out.push_back(std::to_string(i.type) + ":" + i.text + "@" + std::to_string(i.location));
        }
        return out;
    }
    std::vector<std::string> beforePlayer() {
        return drain([] { return data()->isBeforePlayerAttackFinish(); },
                     [] { return data()->popBeforePlayerAttack(); });
    }
    std::vector<std::string> beforeEnemy() {
        return drain([] { return data()->isBeforeEnemyAttackFinish(); }, [] { return data()->popBeforeEnemyAttack(); });
    }
    std::vector<std::string> afterAll() {
        return drain([] { return data()->isAfterAllAttackFinish(); }, [] { return data()->popAfterAllAttack(); });
    }
    // Same form as drain, but for the lists inside an attack, which are copied out and not
    // consumed.
    static std::vector<std::string> texts(const std::vector<BattleUnitAttackInfluence>& list) {
        std::vector<std::string> out;
        for (const auto& i : list)
            out.push_back(std::to_string(i.type) + ":" + i.text + "@" + std::to_string(i.location));
        return out;
    }
    // Damage is positive and healing negative, in the order the hits were recorded, so {50, -20}
    // is a hit of 50 followed by a heal of 20.
    static std::vector<int> hitValues(const BattleDamageInfo& d) {
        std::vector<int> out;
        for (const HitValue& h : d.hits) out.push_back(h.value);
        return out;
    }

    RecordingHand hand_;
};

// The list in a hit record reads, after its first number, kind, target and value: 0,1,1,120 is
// kind 1 on target 1 for 120. The field after the list is what decides death, and 0 there means
// dead. The empty record between the two bars is passed over without failing the parse.
TEST_F(AttackScriptTest, APlayerAttackStepsForwardAndKillsWithOneHit) {
    EXPECT_TRUE(data()->parseAttack("22#110001#1#5#0||1#0#0,1,1,120#0"));
    auto attacks = playerAttacks();
    ASSERT_EQ(attacks.size(), 1u);
    const BattleUnitAttackInfo& a = attacks[0];
    EXPECT_EQ(a.attackIndex, 1);
    EXPECT_EQ(a.unitId, 110001);
    EXPECT_EQ(a.attackKind, BattleUnitAttackInfo::kNormal);
    EXPECT_EQ(a.location, BattleUnitLocation_Player) << "target 1 is faced from -1";
    EXPECT_EQ(a.side, BattleUnitFlag_Player);
    EXPECT_EQ(a.cardValue, 5);
    ASSERT_EQ(a.targets.count(1), 1u);
    EXPECT_EQ(hitValues(a.targets.at(1)), std::vector<int>{120});
    EXPECT_TRUE(a.targets.at(1).dead);
    EXPECT_TRUE(a.sequential) << "a general attacks alone";
    EXPECT_EQ(a.skillAnimationId, 401) << "skill 0: the general's own timeline";
    // Popping an empty queue is allowed and gives an attack marked as none.
    EXPECT_EQ(data()->popPlayerAttackInfo().attackKind, BattleUnitAttackInfo::kNoAttack);
}

TEST_F(AttackScriptTest, PlayerHitsByKind) {
    // Targets 0 and 2 send a normal attacker to -2 and -3; other kinds heal,
    // drop a target, add countdown and SP influences, or drain.
    ASSERT_TRUE(
        data()->parseAttack("22#120001#1#7#0|1#0#0,1,0,50#10|1#0#0,2,0,20#30|1#0#0,4,2,3#0|1#0#0,5,2,9#0|"
                            "22#120002#2#0#0|1#0#0,101,2,15#0|1#0#0,1,1,5#1|1#0#0,3,1,0#0|1#0#0,1,2,40#0"));
    // Kind 2 on target 0 turns 20 into -20 in the same hit list as the 50 before it. Kinds 4 and 5
    // become influences after the hits, and 9999 is the location given to the one for SP, which
    // belongs to no unit.
    auto attacks = playerAttacks();
    ASSERT_EQ(attacks.size(), 2u);
    EXPECT_EQ(attacks[0].location, BattleUnitLocation_PlayerTop);
    EXPECT_EQ(hitValues(attacks[0].targets.at(0)), (std::vector<int>{50, -20}));
    EXPECT_FALSE(attacks[0].targets.at(0).dead);
    EXPECT_EQ(texts(attacks[0].afterHits), (std::vector<std::string>{"4:3@2", "5:9@9999"}));
    EXPECT_FALSE(attacks[0].sequential) << "a troop's attack overlaps the next";
    EXPECT_FLOAT_EQ(attacks[0].delay, 0.5f);
    EXPECT_EQ(attacks[1].attackKind, BattleUnitAttackInfo::kSpecial);
    EXPECT_EQ(attacks[1].location, BattleUnitLocation_Player) << "a special attack does not step forward";
    EXPECT_TRUE(attacks[1].targets.at(2).drain);
    // Kind 101 heals by 15 and marks the target as drained; the kind 1 hit of 40 then joins the
    // same list, and its final 0 marks the target dead.
    EXPECT_EQ(hitValues(attacks[1].targets.at(2)), (std::vector<int>{-15, 40}));
    EXPECT_TRUE(attacks[1].targets.at(2).dead);
    EXPECT_EQ(attacks[1].targets.count(1), 0u) << "kind 3 removed the target";
}

// An enemy's hit record holds kind, value and then the deciding field for death. The player's side
// is target -1 throughout, except where a kind names another unit: kind 3 goes to the attacker's
// own slot, and kind 1804 carries a slot and an amount, so 2,60 heals slot 2 by 60.
TEST_F(AttackScriptTest, EnemyHitsOnThePlayerByKind) {
    ASSERT_TRUE(
        data()->parseAttack("8#0#1000101#1|13#0#1#40#200|13#0#1#41#150|"
                            "8#2#1000104#1|13#0#6#30#120|13#0#6#31#0|"
                            "8#1#1000102#1|13#0#3#25#0|13#0#1501#12#90|13#0#1804#2,60#90|13#0#999#1#0"));
    // The attacks come out in script order, slots 0, 2 and 1, not sorted by slot.
    auto attacks = enemyAttacks();
    ASSERT_EQ(attacks.size(), 3u);
    EXPECT_EQ(attacks[0].location, 0);
    EXPECT_EQ(attacks[0].side, BattleUnitFlag_Enemy);
    EXPECT_EQ(hitValues(attacks[0].targets.at(-1)), std::vector<int>{40}) << "a second kind-1 hit is not kept";
    EXPECT_FALSE(attacks[0].targets.at(-1).dead);
    EXPECT_EQ(hitValues(attacks[1].targets.at(-1)), (std::vector<int>{30, 31})) << "kind 6 appends";
    EXPECT_TRUE(attacks[1].targets.at(-1).dead);
    EXPECT_EQ(hitValues(attacks[2].targets.at(1)), std::vector<int>{-25}) << "kind 3 heals the attacker";
    // Kind 999 lands on the player as a plain hit of its value, and kind 1501 beside it adds an
    // influence and no hit.
    EXPECT_EQ(hitValues(attacks[2].targets.at(-1)), std::vector<int>{1});
    EXPECT_EQ(texts(attacks[2].afterHits), std::vector<std::string>{"6:12@-1"});
    EXPECT_EQ(hitValues(attacks[2].targets.at(2)), std::vector<int>{-60});
    EXPECT_FALSE(attacks[2].sequential) << "enemies of type 2 are troop-like";
}

// Hit ids come from a counter that a new parse does not restart. If the first hit has id n, the
// hit without an attacker takes n + 1 and the following one n + 2. That lone hit is no error, so
// the parse still returns true, and it makes no attack, so the next attack has index 2.
TEST_F(AttackScriptTest, HitIdsGrowAcrossRoundsAndAHitWithoutAnAttackerStillCounts) {
    ASSERT_TRUE(data()->parseAttack("22#110001#1#5#0|1#0#0,1,1,10#5"));
    const int first = playerAttacks()[0].targets.at(1).hits[0].hitId;
    ASSERT_TRUE(data()->parseAttack("1#0#0,1,1,10#5|22#110001#1#5#0|1#0#0,1,1,10#5"));
    auto attacks = playerAttacks();
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks[0].targets.at(1).hits[0].hitId, first + 2);
    EXPECT_EQ(attacks[0].attackIndex, 2) << "attack indices go on within the battle";
}

// The same code lands in different lists depending on what was parsed before it, so the order of
// the records below is the point of the test. In the results the leading number is the influence
// type: code 23 gives 3, code 21 gives 2, codes 29 and 34 give 1, code 25 gives 11 and code 26
// gives 10.
TEST_F(AttackScriptTest, BuffInfluencesGoWhereTheParseStateSays) {
    ASSERT_TRUE(data()->parseAttack(
        "23#-1#30001|"                                        // before any attack: before the player's attacks
        "22#110001#1#5#0|23#1#30002|21#1#30003#0#2|29#40#1|"  // announced, no hit: the attack's before-hits
        "1#0#0,1,1,10#5|34#41#0|23#2#30004|"  // after its hit: after-hits; 23 attaches while lastCode is 22
        "4#1#2#0|21#0#30005#0#1|23#0#30006|"  // lastCode 4: no current attack, 21 dropped, 23 before the enemies
        "8#0#1000101#1|23#2#30007|13#0#1#5#90|25#3$1,2|26#1#30001#4|23#1#30008|17#0#30009|"
        "10|23#0#30010|25#0$0"));
    auto players = playerAttacks();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(texts(players[0].beforeHits), (std::vector<std::string>{"3:30002@1", "2:30003;2@1", "1:40;1@1"}));
    // Codes 29 and 34 share type 1 and are told apart by the number after the semicolon: 40;1 came
    // from code 29 and 41;2 from code 34.
    EXPECT_EQ(texts(players[0].afterHits), (std::vector<std::string>{"1:41;2@0", "3:30004@2"}));
    auto enemies = enemyAttacks();
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(texts(enemies[0].beforeHits), std::vector<std::string>{"3:30007@2"});
    // Code 25 follows the parse state too: while the enemy's attack is open it joins that attack,
    // and after code 10 the same code goes to the list after all attacks.
    EXPECT_EQ(texts(enemies[0].afterHits), (std::vector<std::string>{"11:3$1,2@9999", "3:30008@1"}));
    EXPECT_EQ(enemies[0].attackKind, BattleUnitAttackInfo::kSkipped) << "code 17 skipped the enemy's turn";
    EXPECT_EQ(beforePlayer(), std::vector<std::string>{"3:30001@-1"});
    EXPECT_EQ(beforeEnemy(), std::vector<std::string>{"3:30006@0"});
    // The record with code 26 stood inside the enemy's attack, yet its influence waits until all
    // attacks are over, ahead of the two that follow code 10.
    EXPECT_EQ(afterAll(), (std::vector<std::string>{"10:30001;4@1", "3:30010@0", "11:0$0@9999"}));
    EXPECT_EQ(data()->getNextRound(), NewBattleData::kBattleWon);
}

// One round with the records that change state and not attacks. SP and the selected count are set
// beforehand because the parse works from them: the SP gain is a difference, and the played cards
// are counted from the hand.
TEST_F(AttackScriptTest, StateWaveCardAndScoreRecords) {
    data()->setCurrentSP(30);
    hand_.selected = 3;
    ASSERT_TRUE(data()->parseAttack(
        "6#6#120001,110001,7$$120002,110001,7$120003,110001,7$|"
        "4#0#1#2|5#45|9#100#0#250#700|2#120001,110001,13|2#120002,110001,1|24#120003,110001,4$120001,110001,5|"
        "7#1#1000102#1000103#1000104#3#2#3#5|28#2#150|33#check-9|27|3|11|16|20"));
    EXPECT_EQ(hand_.type, THREE_OF_A_KIND);
    // The card list holds an empty entry in the middle and a trailing separator; both are ignored,
    // which leaves three cards.
    ASSERT_EQ(hand_.counted.size(), 3u);
    EXPECT_EQ(hand_.counted[1], Poker(120002, 110001, 7, 0));
    EXPECT_EQ(data()->getPokerUsedCount(), 3) << "the selected cards count as played";
    EXPECT_EQ(data()->getState(0).countdown, 1);
    EXPECT_EQ(data()->getState(0).level, 2);
    // The script gives the new total and not the gain: 45 less the current 30 is 15.
    EXPECT_EQ(data()->getSPAdd(), 15);
    EXPECT_EQ(data()->getState(0).hp, 100);
    EXPECT_EQ(data()->getState(2).hp, 250);
    // The first three numbers of the hp record belong to slots 0 to 2, and the fourth to the
    // player at -1.
    EXPECT_EQ(data()->getState(-1).hp, 700);
    EXPECT_EQ(data()->getNewPokers(), (std::vector<std::string>{"120001,110001,13", "120002,110001,1"}));
    EXPECT_EQ(data()->getExtraPokers(), (std::vector<std::string>{"120003,110001,4", "120001,110001,5"}));
    EXPECT_EQ(data()->getNextRound(), 1);
    // The wave record lists the round, three enemy ids and then three countdowns, both by slot, so
    // slot 2 gets 1000104 and slot 1 a countdown of 2.
    EXPECT_EQ(data()->getNextRoundInfo().at(2).enemyId, 1000104);
    EXPECT_EQ(data()->getNextRoundInfo().at(1).countdown, 2);
    EXPECT_EQ(data()->getNextMultiply(), 0) << "only a score battle takes the next multiply";
    EXPECT_EQ(data()->getKillScore(2), 150u);
    EXPECT_EQ(data()->getBattleCheckValue(), "check-9");
    EXPECT_TRUE(data()->getIsEnemyFlee());

    ASSERT_TRUE(data()->parseAttack("5#180"));
    // 180 is cut to 100, and the current SP is still 30 because parsing does not apply the earlier
    // gain, so 70 remains.
    EXPECT_EQ(data()->getSPAdd(), 70) << "SP is read within 0..100";
    EXPECT_TRUE(data()->getNewPokers().empty()) << "every parse empties the round";
    EXPECT_EQ(data()->getKillScore(2), 150u) << "kill scores stay until replaced";
}

// Buff events are grouped by unit, in script order. What the value means depends on the code: code
// 14 with 0 marks a death, code 15 with 0 stays 0, and code 30 takes the id of the hit before it,
// so that the text can be tied to that hit.
TEST_F(AttackScriptTest, BuffEventsOfTheRound) {
    ASSERT_TRUE(
        data()->parseAttack("14#poison#1#0#30003|15#shield#0#0#30002|17#2#30004|"
                            "22#110001#1#5#0|1#0#0,1,1,10#5|30#1#burn#30005|31#0#30006|32#2#ice#30007|"
                            "35#a#7|35#b#9"));
    const auto& buffs = data()->getBuffData();
    const int hit = playerAttacks()[0].targets.at(1).hits[0].hitId;
    ASSERT_EQ(buffs.at(1).size(), 2u);
    EXPECT_EQ(buffs.at(1)[0].text, "poison");
    EXPECT_EQ(buffs.at(1)[0].value, BattleBuffData::kDiesOfIt) << "the unit died of it";
    EXPECT_EQ(buffs.at(1)[1].id, 30005);
    EXPECT_EQ(buffs.at(1)[1].value, hit);
    EXPECT_EQ(buffs.at(0)[0].value, 0);
    EXPECT_EQ(buffs.at(0)[1].text, "");
    EXPECT_EQ(buffs.at(2)[0].text, "skip");
    EXPECT_EQ(buffs.at(2)[1].text, "ice");
    ASSERT_EQ(buffs.at(-1).size(), 1u);
    // Two records with code 35 merge into one entry on the player's side: the texts are joined by
    // a comma, and the later id, 9, replaces 7.
    EXPECT_EQ(buffs.at(-1)[0].text, "a,b");
    EXPECT_EQ(buffs.at(-1)[0].id, 9);
}

// The first script fills the round so that the checks after the empty one prove that the round was
// cleared and not merely never filled.
TEST_F(AttackScriptTest, AnEmptyScriptLeavesTheRoundEmpty) {
    ASSERT_TRUE(data()->parseAttack("22#110001#1#5#0|2#120001,110001,3"));
    EXPECT_TRUE(data()->parseAttack(""));
    EXPECT_TRUE(data()->isPlayerAttackFinished());
    EXPECT_TRUE(data()->getNewPokers().empty());
    EXPECT_TRUE(data()->getBuffData().empty());
    EXPECT_EQ(data()->getSPAdd(), 0);
}

struct MalformedCase {
    const char* name;
    const char* script;
    const char* logged;  // a fragment of the line that names the skipped record
};

// Inherits the fixture and takes its parameter from the table, so each row runs against a newly
// set up battle.
class MalformedScriptTest : public AttackScriptTest, public ::testing::WithParamInterface<MalformedCase> {};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

// Every case puts one bad record between a good attack and a good wave
// change: the bad one is skipped and logged, the others still play.
TEST_P(MalformedScriptTest, SkipsTheBadRecordAndPlaysTheRest) {
    const MalformedCase& c = GetParam();
    // The capture must exist before the parse, since the lines it checks are written during it.
    engine::LogCapture log;
    // The result is false although the rest plays: it reports that some record was skipped, not
    // that the round is unusable.
    EXPECT_FALSE(data()->parseAttack(std::string("22#110001#1#5#0|1#0#0,1,1,10#5|") + c.script +
                                     "|35#x#7|7#1#1000102#0#0#3#0#0#0"));
    EXPECT_TRUE(log.contains(c.logged)) << log.joined();
    auto attacks = playerAttacks();
    // The bad record may bring an attack of its own, so only the first one, from the good records,
    // is looked at.
    ASSERT_GE(attacks.size(), 1u);
    EXPECT_EQ(hitValues(attacks[0].targets.at(1)), std::vector<int>{10});
    // For the two bad wave records this also shows that a rejected round does not stop the later,
    // valid one from being taken.
    EXPECT_EQ(data()->getNextRound(), 1);
    EXPECT_EQ(data()->getBuffData().at(-1)[0].text, "x");
    // The record for unit 7 must not leave an entry behind, as code that goes through the states
    // would then meet a unit that is not on the field.
    EXPECT_EQ(data()->getStates().count(7), 0u);
}

// The stage has three waves, numbered 0 to 2, and the battle stands in wave 0. Going on to round 0
// or round 3 is therefore refused, while round 1 in the closing record is valid.
const MalformedCase kMalformed[] = {
    {"HitTargetOutsideTheSlots", "1#0#0,1,7,100#0", "Hit of kind 1 on 7 cannot be played"},
    {"NormalHitOnThePlayerSide", "1#0#0,1,-1,100#0", "Hit of kind 1 on -1 cannot be played"},
    {"UnknownHitKind", "1#0#0,9,1,100#0", "Hit of kind 9 on 1 cannot be played"},
    {"HitListTooShort", "1#0#0,1#0", "Skipping record: 1#0#0,1#0"},
    {"MissingFields", "8#1", "Skipping record with 2 fields: 8#1"},
    {"EnemyOutsideTheSlots", "8#5#1000101#1", "Skipping record: 8#5#1000101#1"},
    {"StateOutsideTheField", "4#7#1#1", "Skipping record: 4#7#1#1"},
    {"CardValueOutOfRange", "22#110001#1#20#0", "Skipping record: 22#110001#1#20#0"},
    {"CardTextWithoutAValue", "2#120001,110001", "Skipping record: 2#120001,110001"},
    {"HandTypeOutOfRange", "6#99#120001,110001,7", "Skipping record: 6#99#"},
    {"RoundBehindTheBattle", "7#0#1000102#0#0#1#0#0#0", "has no round 0 to go on with"},
    {"RoundBeyondTheBattle", "7#3#1000102#0#0#1#0#0#0", "has no round 3 to go on with"},
    {"BuffOnNoUnit", "15#text#12#0#30001", "Skipping record: 15#text#12#0#30001"},
    {"HealOnNoUnit", "8#0#1000101#1|13#0#1804#9,5#0", "Skipping record: 13#0#1804#9,5#0"},
    {"KillScoreOnThePlayer", "28#-1#50", "Skipping record: 28#-1#50"},
};

INSTANTIATE_TEST_SUITE_P(Table, MalformedScriptTest, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) {
                             // GoogleTest needs unique names of letters, digits and underscores
                             // here.
                             return std::string(info.param.name);
                         });

// A hit record that cannot be played is still a hit of the script: it ends
// the attack's announcement, so that the side effects after it attach after
// the hits, and it takes a hit id, so that the hits after it keep theirs.
struct RejectedHitCase {
    const char* name;
    const char* attack;  // the attack the hit belongs to
    const char* hit;
    // Chooses the queue to read and the unit the side effects are aimed at: -1 for an enemy's
    // attack, 1 for the player's.
    bool enemy;
};

class RejectedHitTest : public AttackScriptTest, public ::testing::WithParamInterface<RejectedHitCase> {};

// Measures the hit id from outside: a good hit before gives n, the rejected one has to take n + 1,
// and a good hit afterwards must read n + 2. The enemy rows end with a player's hit as well, so
// they also show that both sides draw from one counter.
TEST_P(RejectedHitTest, EndsTheAnnouncementAndTakesItsHitId) {
    const RejectedHitCase& c = GetParam();
    ASSERT_TRUE(data()->parseAttack("22#110001#1#5#0|1#0#0,1,1,10#5"));
    const int before = playerAttacks()[0].targets.at(1).hits[0].hitId;
    // Codes 21 and 29 go to the before-hits while an attack is announced and not yet hit, so their
    // place tells whether the rejected record ended the announcement.
    const std::string buffs = c.enemy ? "21#-1#30003#0#2|29#40#-1" : "21#1#30003#0#2|29#40#1";
    EXPECT_FALSE(data()->parseAttack(std::string(c.attack) + "|" + c.hit + "|" + buffs));
    std::vector<BattleUnitAttackInfo> attacks = c.enemy ? enemyAttacks() : playerAttacks();
    // The attack itself stays in the queue even though its one hit was refused.
    ASSERT_EQ(attacks.size(), 1u);
    // The message is evaluated only when the check fails, so the list is not empty where its first
    // entry is read.
    EXPECT_TRUE(attacks[0].beforeHits.empty()) << texts(attacks[0].beforeHits)[0];
    const char* at = c.enemy ? "@-1" : "@1";
    EXPECT_EQ(texts(attacks[0].afterHits),
              (std::vector<std::string>{std::string("2:30003;2") + at, std::string("1:40;1") + at}));
    ASSERT_TRUE(data()->parseAttack("22#110001#1#5#0|1#0#0,1,1,10#5"));
    EXPECT_EQ(playerAttacks()[0].targets.at(1).hits[0].hitId, before + 2);
}

const RejectedHitCase kRejectedHits[] = {
    {"UnknownKind", "22#110001#1#5#0", "1#0#0,9,1,100#0", false},
    {"TargetOutsideTheSlots", "22#110001#1#5#0", "1#0#0,1,7,100#0", false},
    {"HitListTooShort", "22#110001#1#5#0", "1#0#0,1#0", false},
    {"PlayerHitWithoutFields", "22#110001#1#5#0", "1#0", false},
    {"HealOnNoUnit", "8#0#1000101#1", "13#0#1804#9,5#0", true},
    {"EnemyHitWithoutFields", "8#0#1000101#1", "13#0#1", true},
};

INSTANTIATE_TEST_SUITE_P(Table, RejectedHitTest, ::testing::ValuesIn(kRejectedHits),
                         testsupport::caseNames(&RejectedHitCase::name));

// Troop-like attackers play the timeline the animation table gives their
// animation id (the sample troops and troop-like enemies use the table's six
// ids); generals and general-like enemies play their skills.
struct TimelineCase {
    const char* name;
    int unitId;
    int skill;
    int timeline;
    // Decides three results at once: whether the attack runs alone, whether the skill name is
    // shown, and whether the delay is 0 or 0.5 s.
    bool generalLike;
};

class AttackTimelineTest : public AttackScriptTest, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(AttackTimelineTest, ComesFromTheAnimationTableOrTheSkill) {
    const TimelineCase& c = GetParam();
    BattleUnitAttackInfo info;
    info.unitId = c.unitId;
    // Calls the skill step directly, without a script, so the unit id and the skill number are the
    // only inputs.
    ASSERT_TRUE(data()->parseAttackSkill(info, c.skill));
    EXPECT_EQ(info.skillAnimationId, c.timeline);
    EXPECT_EQ(info.sequential, c.generalLike);
    EXPECT_EQ(info.showSkillName, c.generalLike);
    EXPECT_FLOAT_EQ(info.delay, c.generalLike ? 0.f : 0.5f);
}

// The enemy rows pass skill 1 and still get 4, 2 and 6, so for troop-like units the number does
// not pick the timeline. For the general it does: 403 plays 403, and 0 falls back to 401.
const TimelineCase kTimelines[] = {
    {"Troop20001", 120001, 0, 3, false},           {"Troop20002", 120002, 0, 1, false},
    {"Troop20003", 120003, 0, 5, false},           {"Enemy20011", 1000101, 1, 4, false},
    {"Enemy20012", 1000102, 1, 2, false},          {"Enemy20013", 1000103, 1, 6, false},
    {"GeneralDefaultSkill", 110001, 0, 401, true}, {"GeneralSkill", 110001, 403, 403, true},
};

INSTANTIATE_TEST_SUITE_P(Table, AttackTimelineTest, ::testing::ValuesIn(kTimelines),
                         testsupport::caseNames(&TimelineCase::name));

TEST_F(AttackScriptTest, UnknownCodesAndGarbageAreSkippedWithoutFailing) {
    engine::LogCapture log;
    EXPECT_TRUE(data()->parseAttack("77#1#2|abc|#|##|0|36#1|22#110001#1#5#0|1#0#0,1,1,10#5"));
    // The six are 77, abc, the two records made of separators, 0 and 36. Unlike a malformed record
    // of a known code, they leave the result true.
    EXPECT_EQ(log.count("@@ MPA  : Unknown record code"), 6u);
    EXPECT_EQ(playerAttacks().size(), 1u);
    EXPECT_TRUE(log.contains("@@ MPA  : Attack String: 77#1#2|abc"));
    EXPECT_TRUE(log.contains("@@ MPA  : Currently Parsing: 36#1"));
}

// Numbers too large for an int must neither fail the parse nor wrap around. A huge negative SP
// ends at the lower bound of 0, remaining hp of -9 counts as dead just like 0, and the largest int
// is kept unchanged as hp.
TEST_F(AttackScriptTest, HugeAndNegativeNumbersStayWithinTheRecords) {
    EXPECT_TRUE(data()->parseAttack("5#-99999999999|22#110001#1#0#-5|1#0#0,1,2,99999999999#-9|9#-1#2147483647#0#5"));
    EXPECT_EQ(data()->getSPAdd(), 0);
    auto attacks = playerAttacks();
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_TRUE(attacks[0].targets.at(2).dead);
    EXPECT_EQ(data()->getState(1).hp, 2147483647);
}

// Being the boss takes both the last round and slot 1. In the three-wave stage the enemy in slot 1
// of the first wave is an ordinary one; in the stage with a single round the first wave is also
// the last, so slot 1 is the boss while slot 0 is not.
TEST_F(AttackScriptTest, TheBossIsTheMiddleEnemyOfTheLastRound) {
    ASSERT_TRUE(data()->parseAttack("8#1#1000102#1"));
    EXPECT_EQ(enemyAttacks()[0].side, BattleUnitFlag_Enemy);
    data()->reset();
    ASSERT_TRUE(data()->initBattle(80001));  // one round only
    ASSERT_TRUE(data()->parseAttack("8#1#1000202#2|8#0#1000102#1"));
    auto attacks = enemyAttacks();
    EXPECT_EQ(attacks[0].side, BattleUnitFlag_Boss);
    EXPECT_TRUE(attacks[0].showSkillName) << "a general-like enemy names its skill";
    EXPECT_EQ(attacks[0].skillAnimationId, 402) << "the skill of grade 2";
    EXPECT_EQ(attacks[1].side, BattleUnitFlag_Enemy);
}

}  // namespace
