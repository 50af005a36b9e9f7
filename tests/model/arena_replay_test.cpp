// The arena's replay script read into plain records: every record code, the
// two sides and where they stand, and the records that cannot be placed,
// which stop the reading with what was read kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/PVPReplay.h"
#include "support/CaseNames.h"

namespace {

using pvp::Replay;

// Both header user ids also serve as the reader's own id in the cases: passing one or the other to
// parseReplay decides which header side counts as the own side.
constexpr unsigned kAnn = 100001;
constexpr unsigned kBob = 100002;
// Fields behind code 0 are name, user id, unit id and HP, first for side 1 and then for side 2.
// Cases append further records with "|", so this text carries no trailing separator.
const std::string kHeader = "0#Ann#100001#110001#500#Bob#100002#110002#600";
// Round records: side 1 holds a pair of threes, side 2 a single card.
const std::string kRoundAnnFirst = "3#0#1_110001,110001,3,0$120001,110001,3,0#0_110002,110002,9,0#0";
// Same layout as the record above with the first mover field at 1, which reads as side 2. A hand
// is its type, "_", then cards split by "$"; each card starts with troop id, general id and value.
// The second card's index of 1 comes from its position, since its own last field is 0.
const std::string kRoundBobFirst = "3#1#1_110001,110001,5,0$120001,110001,5,0#0_110002,110002,1,0#1";

// One script with its expected outcome. The own user id picks the side that is shown on the left,
// and complete is false when a record stopped the reading. An empty check means that only the
// complete flag matters.
struct ScriptCase {
    const char* name;
    std::string script;
    unsigned ownUserId;
    bool complete;
    std::function<void(const Replay&)> check;
};

class ReplayGrammarTest : public ::testing::TestWithParam<ScriptCase> {};

// The flag is compared before the detailed check runs, so a stopped script still has its kept part
// examined. Cases built with nullptr give an empty std::function, and calling that would throw,
// hence the test before the call.
TEST_P(ReplayGrammarTest, ReadsTheScript) {
    const ScriptCase& c = GetParam();
    const Replay r = pvp::parseReplay(c.script, c.ownUserId);
    EXPECT_EQ(r.complete, c.complete);
    if (c.check) c.check(r);
}

// Sides in the script count from 0 and in the Replay from 1, while locations are -1 for the own
// side and 1 for the opponent. Every expectation below depends on keeping these three numberings
// apart.
const ScriptCase kScripts[] = {
    {"PlayerOnTheFirstSide", kHeader, kAnn, true,
     [](const Replay& r) {
         // Ann's user id matches the first header block, so side 1 is the own side. info takes a
         // side, whereas infoAt takes a location, so infoAt(1) is the opponent Bob.
         EXPECT_EQ(r.ownSide, 1);
         const pvp::ReplayPlayer ann = r.info(1), bob = r.info(2);
         EXPECT_EQ(ann.location, -1);
         EXPECT_EQ(ann.flag, 4);
         EXPECT_EQ(ann.name, "Ann");
         EXPECT_EQ(ann.unitId, 110001);
         EXPECT_EQ(ann.hp, 500);
         EXPECT_EQ(ann.maxHp, 500);
         EXPECT_EQ(bob.location, 1);
         EXPECT_EQ(bob.flag, 5);
         EXPECT_EQ(bob.userId, 100002);
         EXPECT_EQ(r.infoAt(1).name, "Bob");
     }},
    {"PlayerOnTheSecondSideStandsLeft", kHeader, kBob, true,
     [](const Replay& r) {
         EXPECT_EQ(r.ownSide, 2);
         EXPECT_EQ(r.info(2).location, -1);
         EXPECT_EQ(r.info(2).flag, 4);
         EXPECT_EQ(r.info(1).location, 1);
         EXPECT_EQ(r.info(1).flag, 5);
         // locationOf and playerAt are inverse lookups: with Bob as the own player, side 2 maps to
         // location -1, and location 1 maps back to side 1.
         EXPECT_EQ(r.locationOf(2), -1);
         EXPECT_EQ(r.playerAt(1), 1);
     }},
    {"FirstMoversZeroAndOne", kHeader + "|" + kRoundAnnFirst + "|" + kRoundBobFirst, kAnn, true,
     [](const Replay& r) {
         // The script's first mover fields 0 and 1 become sides 1 and 2. Hands and turns are keyed
         // by side and then indexed by round from 0, so two rounds give two entries per side
         // whoever moves first.
         EXPECT_EQ(r.firstMovers, (std::vector<int>{1, 2}));
         ASSERT_EQ(r.hands.at(1).size(), 2u);
         const pvp::ReplayHand& hand = r.hands.at(1)[1];
         EXPECT_EQ(hand.type, 1);
         ASSERT_EQ(hand.cards.size(), 2u);
         EXPECT_EQ(hand.cards[1].troopId, 120001);
         EXPECT_EQ(hand.cards[1].generalId, 110001);
         EXPECT_EQ(hand.cards[1].value, 5);
         EXPECT_EQ(hand.cards[1].index, 1);
         EXPECT_EQ(r.turns.at(2).size(), 2u);
     }},
    {"EveryCodeOfATurn",
     kHeader + "|" + kRoundAnnFirst + "|8#0|15#3001#0|2#120001#3#3#3002|4#1#4001#x#7|19#3003#1|1#0#0,1,1,90#510" +
         "|4#1#4002#x#2|5#1#4003|11#a|12#b|10#ignored|25#ignored|2#110001#1#0#0|1#0#0,2,0,30#530" +
         "|1#0#0,1,1,10#500|1#0#0,3,1,0#500|1#0#0,101,1,5#495|8#1|5#0#4004|6#0|7#20#10#10#20|9#1700000000",
     kAnn, true,
     [](const Replay& r) {
         // Where a buff record lands depends on what precedes it in the acting side's turn: before
         // the first attack it goes to start, between an attack and its hit to before, and behind
         // the hit to after. Moving a record in the script therefore moves it between these lists.
         const pvp::ReplayTurn& ann = r.turns.at(1)[0];
         ASSERT_EQ(ann.start.size(), 1u);
         EXPECT_EQ(ann.start[0].type, 1);
         // The trailing 0 in 15#3001#0 is a side counted from 0 and is written into the text one
         // higher, giving "3001;1". Likewise 19#3003#1 becomes "3003;2" further down.
         EXPECT_EQ(ann.start[0].text, "3001;1");
         EXPECT_EQ(ann.start[0].location, -1);
         ASSERT_EQ(ann.attacks.size(), 2u);
         const pvp::ReplayAttack& first = ann.attacks[0];
         EXPECT_EQ(first.unitId, 120001);
         EXPECT_EQ(first.attackKind, pvp::ReplayAttack::kSpecial) << "server kind 3";
         EXPECT_EQ(first.cardValue, 3);
         EXPECT_EQ(first.skillId, 3002);
         EXPECT_EQ(first.location, -1);
         EXPECT_EQ(first.flag, 4);
         ASSERT_EQ(first.before.size(), 2u) << "4 and 19 behind an attack";
         EXPECT_EQ(first.before[0].type, 2);
         // From 4#1#4001#x#7 the id and the last field make the text, the x does not show up in
         // it, and the 1 is side 2, hence location 1.
         EXPECT_EQ(first.before[0].text, "4001;7");
         EXPECT_EQ(first.before[0].location, 1);
         EXPECT_EQ(first.before[1].text, "3003;2");
         ASSERT_EQ(first.after.size(), 2u) << "4 and 5 behind a hit";
         EXPECT_EQ(first.after[0].text, "4002;2");
         EXPECT_EQ(first.after[1].type, 3);
         EXPECT_EQ(first.after[1].text, "4003");
         ASSERT_EQ(first.targets.count(1), 1u);
         // In 1#0#0,1,1,90#510 the comma list holds the hit kind second, the target side third and
         // the value fourth; the last field is the HP left. Target side 1 is Bob, so the entry is
         // keyed by location 1.
         EXPECT_EQ(first.targets.at(1).hits[0].value, 90);
         EXPECT_FALSE(first.targets.at(1).dead);
         // Records 11 and 12 are kept whole, code included, while 10 and 25 are passed over
         // without ending the reading.
         EXPECT_EQ(ann.buffNotes, (std::vector<std::string>{"11#a", "12#b"}));
         const pvp::ReplayAttack& second = ann.attacks[1];
         EXPECT_EQ(second.attackKind, pvp::ReplayAttack::kNormal);
         EXPECT_EQ(second.targets.at(-1).hits[0].value, -30) << "kind 2 heals";
         EXPECT_EQ(second.targets.count(1), 1u) << "kind 3 removed the entry, kind 101 made it again";
         EXPECT_TRUE(second.targets.at(1).drain);
         // The 10 damage hit went away with the entry that kind 3 removed, leaving just the hit of
         // kind 101.
         EXPECT_EQ(second.targets.at(1).hits.size(), 1u);
         // Numbering starts at 1 and runs on across attacks: 90, 30, 10, the kind 3 record and
         // then this one make it the fifth, so removed hits still use up their number.
         EXPECT_EQ(second.targets.at(1).hits[0].number, 5) << "hits are numbered in script order";
         const pvp::ReplayTurn& bob = r.turns.at(2)[0];
         ASSERT_EQ(bob.start.size(), 1u);
         EXPECT_EQ(bob.start[0].type, 3);
         EXPECT_EQ(bob.start[0].location, -1);
         ASSERT_EQ(bob.end.size(), 1u);
         EXPECT_EQ(bob.end[0].type, 13) << "the winner ends the acting side's turn";
         EXPECT_EQ(r.winner, 1);
         EXPECT_TRUE(r.ownSideWon());
         EXPECT_EQ(r.result(1), std::make_pair(20, 10));
         EXPECT_EQ(r.result(2), std::make_pair(10, 20));
         EXPECT_EQ(r.time, 1700000000);
     }},
    {"DeadWhenNoHPIsLeft", kHeader + "|" + kRoundAnnFirst + "|8#0|2#110001#1#3#0|1#0#0,1,1,600#0", kAnn, true,
     [](const Replay& r) { EXPECT_TRUE(r.turns.at(1)[0].attacks[0].targets.at(1).dead); }},
    {"TwoResyncsOnEachRoundsSecondMover",
     kHeader + "|" + kRoundAnnFirst + "|14#480#560|" + kRoundBobFirst + "|14#470#540", kAnn, true,
     [](const Replay& r) {
         // A resync adds two end entries to the second mover's turn, the one for location 1 ahead
         // of the own side's, although the script lists Ann's 480 before Bob's 560. Round 2 keeps
         // that order with Ann as second mover.
         const auto& bobEnd = r.turns.at(2)[0].end;
         ASSERT_EQ(bobEnd.size(), 2u) << "Bob moves second in round 1";
         EXPECT_EQ(bobEnd[0].type, 9);
         EXPECT_EQ(bobEnd[0].text, "560");
         EXPECT_EQ(bobEnd[0].location, 1);
         EXPECT_EQ(bobEnd[1].text, "480");
         EXPECT_EQ(bobEnd[1].location, -1);
         const auto& annEnd = r.turns.at(1)[1].end;
         ASSERT_EQ(annEnd.size(), 2u) << "Ann moves second in round 2";
         EXPECT_EQ(annEnd[0].text, "540");
         EXPECT_TRUE(r.turns.at(1)[0].end.empty());
     }},
    {"EmptyRecordsAndFields", "||0#Ann#100001##500#Bob#100002#110002#|||9#|", kAnn, true,
     [](const Replay& r) {
         // Blank fields read as 0 and blank records are skipped, so neither makes the script
         // incomplete.
         EXPECT_EQ(r.info(1).unitId, 0);
         EXPECT_EQ(r.info(2).hp, 0);
         EXPECT_EQ(r.time, 0);
     }},
    {"RoundWithoutHands", kHeader + "|3", kAnn, true,
     [](const Replay& r) {
         EXPECT_EQ(r.roundCount(), 1);
         EXPECT_EQ(r.firstMovers[0], 1) << "a missing first mover reads 0";
         EXPECT_TRUE(r.hands.at(1)[0].cards.empty());
     }},
    {"BuffEndRightAfterTheHeader", kHeader + "|5#0#1001|9#5", kAnn, false,
     [](const Replay& r) {
         EXPECT_EQ(r.info(2).name, "Bob") << "what was read stays";
         EXPECT_EQ(r.time, 0) << "nothing after the stop";
     }},
    {"MoreResyncsThanRounds", kHeader + "|" + kRoundAnnFirst + "|14#1#2|14#3#4", kAnn, false,
     [](const Replay& r) { EXPECT_EQ(r.turns.at(2)[0].end.size(), 2u) << "the first resync applied"; }},
    {"UnknownHitKind", kHeader + "|" + kRoundAnnFirst + "|8#0|2#110001#1#3#0|1#0#0,7,1,5#10", kAnn, false,
     [](const Replay& r) { EXPECT_TRUE(r.turns.at(1)[0].attacks[0].targets.empty()); }},
    {"SideMissingFromTheHeader", kRoundAnnFirst + "|8#0|2#110001#1#3#0|1#0#0,1,1,5#10", kAnn, false,
     [](const Replay& r) { EXPECT_EQ(r.turns.at(1)[0].attacks.size(), 1u); }},
    {"HitOnNoSide", kHeader + "|" + kRoundAnnFirst + "|8#0|2#110001#1#3#0|1#0", kAnn, false, nullptr},
    {"ActingSideOutOfRange", kHeader + "|" + kRoundAnnFirst + "|8#2", kAnn, false, nullptr},
    {"WinnerOutOfRange", kHeader + "|6#5", kAnn, false, nullptr},
};

// gtest wants parameter names that are unique within the suite and made of letters, digits or
// underscores, so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Scripts, ReplayGrammarTest, ::testing::ValuesIn(kScripts),
                         testsupport::caseNames(&ScriptCase::name));

// Records that need a round, an acting side or an attack, each placed before
// there is one: the reading stops at it.
struct EarlyRecordCase {
    // The prefix sets up as much state as the case wants, and the record is the one that lacks
    // something it needs.
    const char* name;
    std::string prefix;
    std::string record;
};

class EarlyRecordTest : public ::testing::TestWithParam<EarlyRecordCase> {};

// The 9#77 record behind the tested one is the probe: were it read, time would be 77. A time of 0
// shows that the reading ended instead of skipping a single record.
TEST_P(EarlyRecordTest, StopsTheReading) {
    const Replay r = pvp::parseReplay(GetParam().prefix + "|" + GetParam().record + "|9#77", kAnn);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.time, 0);
}

// An acting side alone is not enough for these records, and neither is a round alone: prefixes
// ending in 8#0 lack the round, and those ending in a round record lack the acting side.
const EarlyRecordCase kEarly[] = {
    {"HitBeforeAnyRound", kHeader + "|8#0", "1#0#0,1,1,50#10"},
    {"AttackBeforeAnyRound", kHeader + "|8#0", "2#110001#1#5#0"},
    {"AttackWithoutActingSide", kHeader + "|" + kRoundAnnFirst, "2#110001#1#5#0"},
    {"BuffValueBeforeAnyRound", kHeader + "|8#0", "4#0#1001#0#3"},
    {"BuffEndBeforeAnyRound", kHeader + "|8#0", "5#0#1001"},
    {"BuffTipBeforeAnyRound", kHeader + "|8#0", "15#1001#0"},
    {"SecondBuffTipBeforeAnyRound", kHeader + "|8#0", "19#1001#1"},
    {"BuffValueAfterARound", kHeader + "|" + kRoundAnnFirst, "4#0#1001#0#3"},
    {"ResyncBeforeAnyRound", kHeader, "14#1#2"},
};

INSTANTIATE_TEST_SUITE_P(Records, EarlyRecordTest, ::testing::ValuesIn(kEarly),
                         testsupport::caseNames(&EarlyRecordCase::name));

}  // namespace
