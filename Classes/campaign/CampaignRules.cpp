/*
 * Turns plain numbers and flags into scroll offsets, stage looks and the next step after a button
 * press, without reading a model or changing its input. The sweep functions build on each other:
 * decideSweep makes its own checks and then hands over to sweepCondition, which takes its run
 * count from sweepRunsAvailable. Where several checks fail, the earliest one gives the answer, so
 * their order decides what the player is told.
 */
#include "campaign/CampaignRules.h"

#include <algorithm>
#include <cmath>

namespace campaign {

float mapListOffset(int focusMapId, int mapCount) {
    // Map ids count from 1, so map 3 needs no shift and map 5 needs 2 x 175 = 350. A focus of 0
    // gives a negative shift, which is held at 0.
    const float shift = std::max(0.f, static_cast<float>(static_cast<int>((focusMapId - 3) * kMapCellWidth)));
    return -std::min(shift, std::fabs(kMapTableWidth - kMapCellWidth * static_cast<float>(mapCount)));
}

float stripOffset(int index, int cellCount) {
    // The index counts from 0 here, so index 2 is the third cell: index 4 of 10 cells gives 484
    // and the function returns -484.
    const float shift = std::max(0.f, static_cast<float>(index - 2) * kStageCellWidth);
    return -std::min(shift, std::fabs(kStripWidth - kStageCellWidth * static_cast<float>(cellCount)));
}

int autoLocation(const std::vector<bool>& open) {
    int count = 0;
    while (count < static_cast<int>(open.size()) && open[static_cast<size_t>(count)]) ++count;
    // {open, open, closed, open} stops at a count of 2 and gives 1; the open stage behind the gap
    // is not counted.
    return count - 1;
}

int clampIndex(int index, int size) {
    if (size <= 0) return -1;
    return std::min(std::max(index, 0), size - 1);
}

bool isCellLocked(const StageFlags& stage) { return !stage.open || stage.isNew; }

int medalStatus(const StageFlags& stage, bool lastOfMap) {
    if (stage.cup) return 2;
    if (stage.clear && (!stage.clearToShow || lastOfMap)) return 1;
    return 0;
}

int eliteRunsLeft(int dailyElite, int runsToday) { return dailyElite - runsToday; }

FightStep decideFight(const FightFacts& facts) {
    if (!facts.open) return FightStep::StageClosed;
    // Runs are checked before energy, so an elite stage without runs leads to the reset purchase
    // even when energy is short too.
    if (facts.elite && eliteRunsLeft(facts.dailyElite, facts.runsToday) <= 0) return FightStep::BuyEliteRuns;
    if (facts.energy < facts.needEnergy) return FightStep::BuyEnergy;
    return FightStep::ChooseLegion;
}

int sweepRunsAvailable(const SweepFacts& facts) {
    if (facts.type == kEliteStage) return std::max(0, eliteRunsLeft(facts.dailyElite, facts.runsToday));
    // Unlike the elite branch this can go below 0; sweepCondition treats every count under 1 as no
    // runs.
    if (facts.type == kPillageBattle) return facts.dailyPillage - facts.pillageCount;
    return kRepeatedSweepRuns;
}

int sweepCountSent(int requested, const SweepFacts& facts) { return requested == 1 ? 1 : sweepRunsAvailable(facts); }

int lowestVipWithRepeats(int vipLevel, const std::function<bool(int)>& vipRepeats) {
    // The search starts one above the current level; at level 15 the loop has nothing to try and
    // 15 is returned.
    for (int level = std::max(vipLevel + 1, 0); level <= kTopVipLevel; ++level)
        if (vipRepeats && vipRepeats(level)) return level;
    return kTopVipLevel;
}

SweepDecision sweepCondition(int requested, const SweepFacts& facts) {
    int runs = 1;
    if (requested > 1) {
        if (!facts.vipRepeats || !facts.vipRepeats(facts.vipLevel))
            return {SweepStep::VipTooLow, lowestVipWithRepeats(facts.vipLevel, facts.vipRepeats)};
        runs = sweepRunsAvailable(facts);
    }
    // A sweep of no runs sends nothing.
    if (runs < 1) return {SweepStep::NoRunsLeft, 0};
    // A single sweep keeps runs at 1 whatever the pillage count is, so the day's limit needs this
    // check of its own.
    if (facts.type == kPillageBattle && facts.dailyPillage - facts.pillageCount < 1) return {SweepStep::NoRunsLeft, 0};
    // 64 bits: a table's cost times the runs stays exact.
    if (static_cast<long long>(facts.energy) < static_cast<long long>(runs) * facts.needEnergy)
        return {SweepStep::BuyEnergy, 0};
    return {SweepStep::Sweep, runs};
}

SweepDecision decideSweep(int requested, const SweepFacts& facts) {
    if (facts.level < facts.sweepLevel) return {SweepStep::LevelTooLow, facts.sweepLevel};
    if (!facts.medal) return {SweepStep::NoMedal, 0};
    // sweepCondition does not look at elite runs for a single sweep, so this check has to come
    // before it.
    if (facts.eliteTab && eliteRunsLeft(facts.dailyElite, facts.runsToday) <= 0) return {SweepStep::BuyEliteRuns, 0};
    return sweepCondition(requested, facts);
}

EntryStep decideEntry(int type, int energy, int needEnergy, int eventClearsToday, int eventDailyLimit) {
    switch (type) {
        case kWeeklyEventBattle:
            // An event battle is limited by its clears today alone; energy plays no part.
            return eventClearsToday >= eventDailyLimit ? EntryStep::NoAttemptsLeft : EntryStep::Start;
        case kNormalStage:
        case kPillageBattle:
        case kEliteStage: return energy < needEnergy ? EntryStep::NoEnergy : EntryStep::Start;
        case kChallengeBattle: return EntryStep::Start;
        default: return EntryStep::Nothing;
    }
}

float revealDelay(int itemCount) { return static_cast<float>(static_cast<int>(0.16 * (itemCount + 1) + 0.32)) + 0.4f; }

}  // namespace campaign
