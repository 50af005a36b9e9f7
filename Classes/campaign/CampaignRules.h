// The campaign screens' decisions as plain functions of the facts they read:
// where the map list and the stage strip start scrolled, which stage a list
// selects, how a stage cell looks, what the fight and sweep buttons lead to,
// how many runs a sweep asks for, whether the legion choice may start a
// battle, and when the sweep window shows its next row. The screens gather
// the facts from the models and act on the answer; nothing here reads a model.
#pragma once

#include <functional>
#include <vector>

namespace campaign {

// Battle types of the stage table.
enum BattleType : int {
    kNormalStage = 1,
    kWeeklyEventBattle = 2,
    kPillageBattle = 3,
    kChallengeBattle = 4,
    kEliteStage = 5,
};

// The stage list's tabs.
enum BattleSelectTab : int {
    BattleSelectTab_Normal = 0,
    BattleSelectTab_Elite = 1,
};

// Who opened the stage list.
enum EntryCode : int {
    kEntryFromMapList = 0,
    kEntryFromItemSource = 1,
    kEntryFromTaskBoard = 4,
};

constexpr int kTopVipLevel = 15;
// A repeated sweep of a stage that counts no runs asks for this many.
constexpr int kRepeatedSweepRuns = 10;

// The map list: cells of 175 in a table of 827.01, the focused map (the first
// one not cleared, 0 when all are) as the third cell from the left.
constexpr float kMapCellWidth = 175.f;
constexpr float kMapTableWidth = 827.01f;
float mapListOffset(int focusMapId, int mapCount);

// The stage strip: cells of 242 in a view of 827, cell `index` as the third.
constexpr float kStageCellWidth = 242.f;
constexpr float kStripWidth = 827.f;
float stripOffset(int index, int cellCount);

// The last open stage counted from the start of a list: the number of open
// stages before the first closed one, less one (-1 when the first is closed).
int autoLocation(const std::vector<bool>& open);
// The stage a list of `size` selects for `index`: the index held within the
// list; -1 for an empty list.
int clampIndex(int index, int size);

// What a stage cell shows of its stage's progress.
struct StageFlags {
    bool open = false;
    bool isNew = false;  // opened by the latest clear, its unlock not shown yet
    bool clear = false;
    bool clearToShow = false;  // cleared by the latest battle, its medal not shown yet
    bool cup = false;          // the medal is won
};
// Locked until open, and a newly opened stage until its unlock is shown.
bool isCellLocked(const StageFlags& stage);
// The result medal shown at once: 2 medal won, 1 cleared (unless its clear
// waits to be shown), 0 none. The last stage of a map shows its clear at once
// (the list goes back to the map list instead of animating it).
int medalStatus(const StageFlags& stage, bool lastOfMap);

// Elite runs a stage has left today (0 or less: none).
int eliteRunsLeft(int dailyElite, int runsToday);

// The fight button.
enum class FightStep {
    StageClosed,   // toast "关卡未开启"
    BuyEliteRuns,  // the elite reset purchase
    BuyEnergy,     // the energy purchase
    ChooseLegion,  // the legion choice with the battle
};
struct FightFacts {
    bool open = false;
    bool elite = false;  // the elite tab
    int dailyElite = 0;
    int runsToday = 0;
    int energy = 0;
    int needEnergy = 0;
};
FightStep decideFight(const FightFacts& facts);

// The facts a sweep is decided on.
struct SweepFacts {
    int type = kNormalStage;
    int level = 0;
    int sweepLevel = 0;  // the open level of the sweep (system unlock row 4)
    bool medal = false;
    bool eliteTab = false;
    int dailyElite = 0;
    int runsToday = 0;  // elite runs of the stage today
    int dailyPillage = 0;
    int pillageCount = 0;  // pillage runs today
    int energy = 0;
    int needEnergy = 0;
    int vipLevel = 0;
    // Whether the VIP row of a level allows repeated sweeps ("E_MopUp").
    std::function<bool(int vipLevel)> vipRepeats;
};

enum class SweepStep {
    LevelTooLow,   // toast "军团等级达到%d级时解锁扫荡功能" with `value` (the open level)
    NoMedal,       // toast "需快速通关获得勋章后,才能开启关卡扫荡"
    BuyEliteRuns,  // the elite reset purchase
    VipTooLow,     // the VIP dialog naming level `value`
    NoRunsLeft,    // toast "次数已用尽"
    BuyEnergy,     // the energy purchase
    Sweep,         // the sweep goes ahead with `value` runs
};
struct SweepDecision {
    SweepStep step = SweepStep::Sweep;
    int value = 0;
};

// The runs a repeated sweep performs: an elite stage's runs left today (not
// below 0), a pillage battle's runs left today, else 10.
int sweepRunsAvailable(const SweepFacts& facts);
// The runs a request for `requested` asks for: 1 for a single sweep, else
// the runs available.
int sweepCountSent(int requested, const SweepFacts& facts);
// The lowest VIP level above `vipLevel` (up to 15) whose row allows repeated
// sweeps; 15 when none does.
int lowestVipWithRepeats(int vipLevel, const std::function<bool(int)>& vipRepeats);
// The checks both the stage list and the sweep window make before a sweep of
// `requested` runs: the VIP permission of a repeated sweep, runs left (a
// repeated sweep of none, a pillage battle without runs today), and the
// energy for the runs (the runs available for a repeated sweep). A sweep
// that goes ahead carries its runs as the value.
SweepDecision sweepCondition(int requested, const SweepFacts& facts);
// The stage list's sweep buttons: the sweep's open level, the medal, an elite
// stage's runs today, then sweepCondition.
SweepDecision decideSweep(int requested, const SweepFacts& facts);

// The legion choice's fight button.
enum class EntryStep {
    Start,           // the legion is made active and the battle requested
    NoEnergy,        // toast "体力不足"
    NoAttemptsLeft,  // toast "今日次数已用完"
    Nothing,         // a battle type the window does not start
};
EntryStep decideEntry(int type, int energy, int needEnergy, int eventClearsToday, int eventDailyLimit);

// The sweep window's pause before the row after one with `itemCount` items:
// int(0.16 x (n + 1) + 0.32) + 0.4 seconds, so 0.4 s up to 3 items, 1.4 s
// for 4 to 9, 2.4 s for 10 to 15.
float revealDelay(int itemCount);

}  // namespace campaign
