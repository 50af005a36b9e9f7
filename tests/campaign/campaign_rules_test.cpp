// The campaign screens' decisions on tables of facts: the fight and sweep
// buttons, the count a sweep sends, the legion choice's entry checks, how a
// stage cell looks, the sweep window's reveal pause, and where the lists
// start scrolled.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "campaign/CampaignRules.h"
#include "support/CaseNames.h"

namespace {

using namespace campaign;

// VIP 3 is the lowest level whose row allows repeated sweeps (the sample
// table's first "E_MopUp" row).
bool fromVipThree(int level) { return level >= 3; }

// A level-10 player at VIP 3 before a normal stage of 6 energy whose medal
// is won, with 60 energy: every check passes.
SweepFacts sweepable() {
    SweepFacts f;
    f.type = kNormalStage;
    f.level = 10;
    f.sweepLevel = 10;
    f.medal = true;
    f.dailyElite = 3;
    f.dailyPillage = 5;
    f.energy = 60;
    f.needEnergy = 6;
    f.vipLevel = 3;
    f.vipRepeats = fromVipThree;
    return f;
}

SweepFacts eliteStage(int runsToday) {
    SweepFacts f = sweepable();
    f.type = kEliteStage;
    f.eliteTab = true;
    f.runsToday = runsToday;
    return f;
}

struct SweepCase {
    const char* name;
    int requested;
    SweepFacts facts;
    SweepStep step;
    int value;  // the open level, the VIP level named, or the runs sent
};

SweepFacts with(SweepFacts f, void (*change)(SweepFacts&)) {
    change(f);
    return f;
}

const SweepCase kSweeps[] = {
    {"OnceGoesAhead", 1, sweepable(), SweepStep::Sweep, 1},
    {"TenOnANormalStageSendsTen", 10, sweepable(), SweepStep::Sweep, 10},
    {"LevelBelowTheOpenLevel", 1, with(sweepable(), [](SweepFacts& f) { f.level = 9; }), SweepStep::LevelTooLow, 10},
    {"LevelCheckedBeforeTheMedal", 10, with(sweepable(), [](SweepFacts& f) { f.level = 1, f.medal = false; }),
     SweepStep::LevelTooLow, 10},
    {"NoMedal", 1, with(sweepable(), [](SweepFacts& f) { f.medal = false; }), SweepStep::NoMedal, 0},
    {"EliteRunsUsedUpBuysMore", 1, eliteStage(3), SweepStep::BuyEliteRuns, 0},
    {"EliteRunsUsedUpBuysMoreForTen", 10, eliteStage(3), SweepStep::BuyEliteRuns, 0},
    {"EliteTenSendsTheRunsLeft", 10, eliteStage(1), SweepStep::Sweep, 2},
    {"EliteOnceWithRunsLeft", 1, eliteStage(2), SweepStep::Sweep, 1},
    {"VipWithoutRepeatsNamesTheLowestWithThem", 10, with(sweepable(), [](SweepFacts& f) { f.vipLevel = 0; }),
     SweepStep::VipTooLow, 3},
    {"VipWithoutRepeatsStillSweepsOnce", 1, with(sweepable(), [](SweepFacts& f) { f.vipLevel = 0; }), SweepStep::Sweep,
     1},
    {"NoVipRowAllowsRepeatsNamesTheTop", 10,
     with(sweepable(), [](SweepFacts& f) { f.vipLevel = 0, f.vipRepeats = [](int) { return false; }; }),
     SweepStep::VipTooLow, kTopVipLevel},
    {"PillageWithoutRunsToday", 1,
     with(sweepable(), [](SweepFacts& f) { f.type = kPillageBattle, f.pillageCount = 5; }), SweepStep::NoRunsLeft, 0},
    {"PillageTenSendsTheRunsLeft", 10,
     with(sweepable(), [](SweepFacts& f) { f.type = kPillageBattle, f.pillageCount = 3; }), SweepStep::Sweep, 2},
    {"EnergyOneShortOfTen", 10, with(sweepable(), [](SweepFacts& f) { f.energy = 59; }), SweepStep::BuyEnergy, 0},
    {"EnergyExactForTen", 10, sweepable(), SweepStep::Sweep, 10},
    {"EnergyOneShortOfOne", 1, with(sweepable(), [](SweepFacts& f) { f.energy = 5; }), SweepStep::BuyEnergy, 0},
    {"EnergyExactForOne", 1, with(sweepable(), [](SweepFacts& f) { f.energy = 6; }), SweepStep::Sweep, 1},
    // Ten elite runs' energy is not needed when two are left.
    {"EliteTenNeedsTheEnergyOfTheRunsLeft", 10, with(eliteStage(1), [](SweepFacts& f) { f.energy = 12; }),
     SweepStep::Sweep, 2},
};

class SweepDecisionTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepDecisionTest, FollowsTheChecksInOrder) {
    const SweepCase& c = GetParam();
    const SweepDecision d = decideSweep(c.requested, c.facts);
    EXPECT_EQ(static_cast<int>(d.step), static_cast<int>(c.step));
    EXPECT_EQ(d.value, c.value);
    if (d.step == SweepStep::Sweep) {
        EXPECT_EQ(sweepCountSent(c.requested, c.facts), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, SweepDecisionTest, ::testing::ValuesIn(kSweeps),
                         testsupport::caseNames(&SweepCase::name));

// The sweep window's own checks (the opener checked the level, the medal and
// an elite stage's runs): a pillage screen's window and an elite stage with
// no runs left send nothing, for once as for ten.
TEST(SweepWindowCondition, SendsNothingWithoutRunsLeft) {
    SweepFacts elite = eliteStage(3);
    EXPECT_EQ(sweepCondition(10, elite).step, SweepStep::NoRunsLeft);
    EXPECT_EQ(sweepCountSent(10, elite), 0);
    SweepFacts overUsed = eliteStage(5);  // runs bought past the day's count are none left, not fewer
    EXPECT_EQ(sweepRunsAvailable(overUsed), 0);
    SweepFacts pillage = sweepable();
    pillage.type = kPillageBattle;
    pillage.pillageCount = 5;
    EXPECT_EQ(sweepCondition(1, pillage).step, SweepStep::NoRunsLeft);
}

struct FightCase {
    const char* name;
    FightFacts facts;
    FightStep step;
};

const FightCase kFights[] = {
    {"StageClosed", {false, false, 3, 0, 60, 6}, FightStep::StageClosed},
    {"ClosedBeforeAnythingElse", {false, true, 3, 3, 0, 6}, FightStep::StageClosed},
    {"EnergyExact", {true, false, 3, 0, 6, 6}, FightStep::ChooseLegion},
    {"EnergyOneShort", {true, false, 3, 0, 5, 6}, FightStep::BuyEnergy},
    {"EliteRunsUsedUp", {true, true, 3, 3, 60, 6}, FightStep::BuyEliteRuns},
    {"EliteRunsBeforeEnergy", {true, true, 3, 3, 0, 6}, FightStep::BuyEliteRuns},
    {"EliteOneRunLeft", {true, true, 3, 2, 60, 6}, FightStep::ChooseLegion},
    // The normal tab counts no runs.
    {"NormalTabIgnoresRuns", {true, false, 3, 3, 60, 6}, FightStep::ChooseLegion},
};

class FightDecisionTest : public ::testing::TestWithParam<FightCase> {};

TEST_P(FightDecisionTest, LeadsWhereTheFactsSay) {
    EXPECT_EQ(static_cast<int>(decideFight(GetParam().facts)), static_cast<int>(GetParam().step));
}

INSTANTIATE_TEST_SUITE_P(Fights, FightDecisionTest, ::testing::ValuesIn(kFights),
                         testsupport::caseNames(&FightCase::name));

struct EntryCase {
    const char* name;
    int type, energy, needEnergy, clears, limit;
    EntryStep step;
};

const EntryCase kEntries[] = {
    {"NormalEnergyExact", kNormalStage, 6, 6, 0, 3, EntryStep::Start},
    {"NormalEnergyOneShort", kNormalStage, 5, 6, 0, 3, EntryStep::NoEnergy},
    {"EliteEnergyOneShort", kEliteStage, 11, 12, 0, 3, EntryStep::NoEnergy},
    {"EliteEnergyExact", kEliteStage, 12, 12, 0, 3, EntryStep::Start},
    {"PillageEnergyOneShort", kPillageBattle, 9, 10, 0, 3, EntryStep::NoEnergy},
    {"PillageEnergyExact", kPillageBattle, 10, 10, 0, 3, EntryStep::Start},
    {"EventNoClears", kWeeklyEventBattle, 0, 6, 0, 3, EntryStep::Start},
    {"EventTwoClears", kWeeklyEventBattle, 0, 6, 2, 3, EntryStep::Start},
    {"EventAtTheLimit", kWeeklyEventBattle, 60, 6, 3, 3, EntryStep::NoAttemptsLeft},
    {"ChallengeWithNoEnergy", kChallengeBattle, 0, 6, 9, 3, EntryStep::Start},
    {"UnknownType", 7, 60, 6, 0, 3, EntryStep::Nothing},
    {"NoRow", 0, 60, 0, 0, 3, EntryStep::Nothing},
};

class EntryCheckTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryCheckTest, ChecksTheBattlesType) {
    const EntryCase& c = GetParam();
    EXPECT_EQ(static_cast<int>(decideEntry(c.type, c.energy, c.needEnergy, c.clears, c.limit)),
              static_cast<int>(c.step));
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryCheckTest, ::testing::ValuesIn(kEntries),
                         testsupport::caseNames(&EntryCase::name));

struct CellCase {
    const char* name;
    StageFlags flags;
    bool lastOfMap;
    bool locked;
    int medal;
};

const CellCase kCells[] = {
    {"Closed", {false, false, false, false, false}, false, true, 0},
    {"Open", {true, false, false, false, false}, false, false, 0},
    {"NewlyOpenedUntilItsUnlockShows", {true, true, false, false, false}, false, true, 0},
    {"Cleared", {true, false, true, false, false}, false, false, 1},
    {"JustClearedWaitsForItsAnimation", {true, false, true, true, false}, false, false, 0},
    {"JustClearedLastOfTheMapAtOnce", {true, false, true, true, false}, true, false, 1},
    {"MedalWon", {true, false, true, false, true}, false, false, 2},
    {"MedalWonJustNow", {true, false, true, true, true}, false, false, 2},
};

class StageCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(StageCellTest, LockAndMedal) {
    const CellCase& c = GetParam();
    EXPECT_EQ(isCellLocked(c.flags), c.locked);
    EXPECT_EQ(medalStatus(c.flags, c.lastOfMap), c.medal);
}

INSTANTIATE_TEST_SUITE_P(Cells, StageCellTest, ::testing::ValuesIn(kCells), testsupport::caseNames(&CellCase::name));

TEST(SweepReveal, PausesByTheRowsItemCount) {
    const std::vector<std::pair<int, float>> cases = {{0, 0.4f}, {3, 0.4f},  {4, 1.4f},
                                                      {9, 1.4f}, {10, 2.4f}, {15, 2.4f}};
    for (const auto& [items, seconds] : cases) EXPECT_FLOAT_EQ(revealDelay(items), seconds) << items << " items";
}

TEST(CampaignScroll, MapListPutsTheFocusedMapThird) {
    EXPECT_FLOAT_EQ(mapListOffset(5, 10), -350.f);  // two cells
    EXPECT_FLOAT_EQ(mapListOffset(0, 10), 0.f);     // every map cleared
    EXPECT_FLOAT_EQ(mapListOffset(3, 10), 0.f);
    // Never past the table's end: |827.01 - 175 x 6| = 222.99.
    EXPECT_NEAR(mapListOffset(6, 6), -222.99f, 0.001f);
}

TEST(CampaignScroll, StripPutsTheStageThird) {
    EXPECT_FLOAT_EQ(stripOffset(0, 5), 0.f);
    EXPECT_FLOAT_EQ(stripOffset(2, 5), 0.f);
    EXPECT_FLOAT_EQ(stripOffset(3, 8), -242.f);
    // Five cells of 242 in 827: at most 383 to the right.
    EXPECT_FLOAT_EQ(stripOffset(4, 5), -383.f);
    EXPECT_FLOAT_EQ(stripOffset(-1, 5), 0.f);
}

TEST(CampaignIndex, AutoLocationAndClamp) {
    EXPECT_EQ(autoLocation({true, true, false, false}), 1);
    EXPECT_EQ(autoLocation({true, true, true}), 2);  // all open: the last, never past it
    EXPECT_EQ(autoLocation({false, true}), -1);
    EXPECT_EQ(autoLocation({}), -1);
    // The stage a list selects stays in the list; an empty list selects none.
    EXPECT_EQ(clampIndex(-1, 3), 0);
    EXPECT_EQ(clampIndex(7, 3), 2);
    EXPECT_EQ(clampIndex(1, 3), 1);
    EXPECT_EQ(clampIndex(0, 0), -1);
}

}  // namespace
