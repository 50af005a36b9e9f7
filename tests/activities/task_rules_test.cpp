// The task rules, case by case: kinds by id, the state and push texts, the
// daily hours, the progress of each kind, the display order, what a claim's
// answer does and where a "go" button leads.
#include <gtest/gtest.h>

#include "activities/CLayerTask.h"
#include "model/TaskManager.h"
#include "support/CaseNames.h"

namespace {

// Kinds come from the id's range alone. 1000 is the last daily id and 1001 the first main one, so
// this pair pins the boundary, while zero and negative ids belong to no kind.
TEST(TaskKinds, FollowFromTheId) {
    EXPECT_EQ(tasks::taskTypeOf(1), TaskType_Daily);
    EXPECT_EQ(tasks::taskTypeOf(1000), TaskType_Daily);
    EXPECT_EQ(tasks::taskTypeOf(1001), TaskType_Main);
    EXPECT_EQ(tasks::taskTypeOf(0), TaskType_None);
    EXPECT_EQ(tasks::taskTypeOf(-5), TaskType_None);
}

struct StateCase {
    const char* name;
    const char* text;
    // Ids listed before the semicolon, separated by commas. The pairs after it are separated by
    // '#', each holding a task id and its progress, and both lists keep the order of the text.
    std::vector<int> toCreate;
    std::vector<std::pair<int, int>> progress;
};

// Empty pieces are dropped, so ",1,,2,;#3,5#" still gives ids 1 and 2 and the pair 3/5. A piece
// that is present but not a number reads as 0, and a progress entry with a single number is
// skipped without losing the entry after it: ";3#4,1" keeps 4/1.
const StateCase kStates[] = {
    {"EmptyFirstPart", ";3,2", {}, {{3, 2}}},
    {"MainTasksOnly", "1001,1002;", {1001, 1002}, {}},
    {"BothParts", "1,2;3,5#4,0", {1, 2}, {{3, 5}, {4, 0}}},
    {"SeparatorsAtTheEnds", ",1,,2,;#3,5#", {1, 2}, {{3, 5}}},
    {"ShortEntrySkipped", ";3#4,1", {}, {{4, 1}}},
    {"NotNumbersReadAsZero", "x;y,z", {0}, {{0, 0}}},
    {"Empty", "", {}, {}},
};

class TaskStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(TaskStateTest, ReadsTheTwoParts) {
    const StateCase& c = GetParam();
    tasks::State s = tasks::parseState(c.text);
    EXPECT_EQ(s.toCreate, c.toCreate);
    EXPECT_EQ(s.progress, c.progress);
}

// The name field of each row becomes part of the test's name, so it must be unique within its
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, TaskStateTest, ::testing::ValuesIn(kStates), testsupport::caseNames(&StateCase::name));

struct PushCase {
    const char* name;
    const char* value;
    bool ok;
    int id, progress;
};

// Stray commas at the ends don't count as numbers, so ",3,5," is still a pair. With one, three or
// no numbers the whole push is refused rather than partly read.
const PushCase kPushes[] = {
    {"TaskAndProgress", "3,5", true, 3, 5},
    {"EndSeparatorsIgnored", ",3,5,", true, 3, 5},
    {"ThreeNumbers", "3,5,7", false, 0, 0},
    {"OneNumber", "701", false, 0, 0},
    {"Empty", "", false, 0, 0},
};

class TaskPushTest : public ::testing::TestWithParam<PushCase> {};

TEST_P(TaskPushTest, TakesExactlyTwoNumbers) {
    const PushCase& c = GetParam();
    int id = 0, progress = 0;
    // Asserting first stops a wrongly refused push here. For refused texts the outputs are left
    // unchecked, so the zeros in those rows promise nothing.
    ASSERT_EQ(tasks::parsePush(c.value, id, progress), c.ok);
    if (c.ok) {
        EXPECT_EQ(std::make_pair(id, progress), std::make_pair(c.id, c.progress));
    }
}

INSTANTIATE_TEST_SUITE_P(Pushes, TaskPushTest, ::testing::ValuesIn(kPushes), testsupport::caseNames(&PushCase::name));

struct HourCase {
    const char* name;
    int start, end, hour;
    tasks::HourWindow window;
    int progress;  // of a type-2 task
};

// The start hour belongs to the window and the end hour doesn't: for 12 to 14, hours 12 and 13 are
// inside and 14 is already after. A window isn't carried over midnight, so 20 to 8 counts as no
// window even at 21.
const HourCase kHours[] = {
    {"Before", 12, 14, 11, tasks::HourWindow::Before, 0}, {"AtTheStart", 12, 14, 12, tasks::HourWindow::Inside, 1},
    {"Inside", 12, 14, 13, tasks::HourWindow::Inside, 1}, {"AtTheEnd", 12, 14, 14, tasks::HourWindow::After, 0},
    {"NoHours", 0, 0, 13, tasks::HourWindow::None, 0},    {"StartAfterEnd", 20, 8, 21, tasks::HourWindow::None, 0},
};

class TaskHourTest : public ::testing::TestWithParam<HourCase> {};

TEST_P(TaskHourTest, AStartHourToAnEndHour) {
    const HourCase& c = GetParam();
    EXPECT_EQ(tasks::hourWindow(c.start, c.end, c.hour), c.window);
    // The record passed in is 9, a value no row expects, so a type-2 task that used its stored
    // count instead of the window would fail here. Its progress is 1 inside the window and 0
    // otherwise.
    EXPECT_EQ(tasks::dailyProgress(2, 9, 0, c.window), c.progress);
}

INSTANTIATE_TEST_SUITE_P(Hours, TaskHourTest, ::testing::ValuesIn(kHours), testsupport::caseNames(&HourCase::name));

// The record and the card days differ in both calls, so a mix-up of the two arguments shows: type
// 1 takes the 12 days over the record 0, type 3 the record 4 over the days.
TEST(TaskDailyProgress, MonthlyCardDaysForTypeOneTheRecordOtherwise) {
    EXPECT_EQ(tasks::dailyProgress(1, 0, 12, tasks::HourWindow::None), 12);
    EXPECT_EQ(tasks::dailyProgress(3, 4, 12, tasks::HourWindow::None), 4);
}

struct MainCase {
    const char* name;
    int type;
    const char* info;
    // The current count isn't capped at the target: 4 generals against a target of 3 stay 4. A
    // current of -1 marks progress that can't be worked out, as with a missing position or an
    // unknown kind.
    int current, target;
};

// Sources: battle 10101 cleared, 4 generals, 1 counselor, 2 strategies,
// level 7, 3 friends, 2 generals at position 3 or above, 6 pairs, 5 arena
// battles, 2 wins.
const MainCase kMains[] = {
    {"BattleCleared", 1, "10101", 1, 1}, {"BattleNotCleared", 2, "50101", 0, 1}, {"Generals", 3, "3", 4, 3},
    {"Counselors", 4, "1", 1, 1},        {"Strategies", 5, "5,3", 2, 5},         {"Level", 6, "10", 7, 10},
    {"Friends", 7, "1", 3, 1},           {"GeneralsAtPosition", 8, "2,3", 2, 2}, {"PositionMissing", 8, "2", -1, 2},
    {"HandType", 9, "5,1", 6, 5},        {"ArenaBattles", 10, "3", 5, 3},        {"ArenaWins", 11, "1", 2, 1},
    {"UnknownKind", 12, "1", -1, 0},
};

class TaskMainProgressTest : public ::testing::TestWithParam<MainCase> {};

// Each source is a callback with its own fixed answer, so the rules run without any game managers
// and a kind that reads the wrong source mostly shows a wrong count.
TEST_P(TaskMainProgressTest, ReadsTheKindsSource) {
    const MainCase& c = GetParam();
    tasks::MainSources s;
    s.battleCleared = [](int id) { return id == 10101; };
    // Item types 11, 19 and 14 supply the counts for generals, counselors and strategies in turn;
    // any other type holds none.
    s.ownedOfType = [](int type) { return type == 11 ? 4 : type == 19 ? 1 : type == 14 ? 2 : 0; };
    s.level = [] { return 7; };
    s.friends = [] { return 3; };
    // A smaller number is a higher position, hence the <=. For "2,3" the first number is the
    // target and the second the position, giving 2 of 2.
    s.generalsAtPosition = [](int position) { return position <= 3 ? 2 : 0; };
    // The hand type is the second number of the info text: "5,1" asks for five of hand 1 and finds
    // 6.
    s.handCount = [](int hand) { return hand == 1 ? 6 : 0; };
    s.arenaBattles = [] { return 5; };
    s.arenaWins = [] { return 2; };
    EXPECT_EQ(tasks::mainProgress(c.type, c.info, s), std::make_pair(c.current, c.target));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TaskMainProgressTest, ::testing::ValuesIn(kMains),
                         testsupport::caseNames(&MainCase::name));

// In the first list 7 and 5 are claimable and stay in that order though 5 is smaller; 3 and 2 are
// not, and are sorted to 2, 3. Claimable tasks aren't sorted by id.
TEST(TaskDisplayOrder, ClaimableInListOrderThenTheRestByAscendingId) {
    EXPECT_EQ(tasks::displayOrder({{7, true}, {3, false}, {5, true}, {2, false}}), (std::vector<int>{7, 5, 2, 3}));
    EXPECT_EQ(tasks::displayOrder({{9, false}, {1, false}}), (std::vector<int>{1, 9}));
}

struct ClaimCase {
    const char* name;
    bool ok;
    const char* payload;
    bool daily;
    // True when the answer settles nothing and the claim has to be sent again; the outcome's other
    // fields are then not compared.
    bool resend;
    TaskErrorType result;
    bool remove;
    // Compared with the outcome's followUp: the id of the task to add next, or 0 for none.
    int create;
    bool setProgress;
    int progress;
};

// On success the payload is the follow-up id. On a refusal it starts with a code: 1 keeps the
// task, and for a daily one its second number becomes the progress, 0 if absent; 2 and 3 remove
// the task, and "2,1005" also puts 1005 in its place. Another code changes nothing.
const ClaimCase kClaims[] = {
    {"ClaimedWithFollowUp", true, "1002", false, false, TaskError_Claimed, true, 1002, false, 0},
    {"ClaimedWithoutFollowUp", true, "0", false, false, TaskError_Claimed, true, 0, false, 0},
    {"ClaimedEmptyReply", true, "", true, false, TaskError_Claimed, true, 0, false, 0},
    {"NotDoneDailyProgress", false, "1,4", true, false, TaskError_NotClaimable, false, 0, true, 4},
    {"NotDoneDailyNoProgress", false, "1", true, false, TaskError_NotClaimable, false, 0, true, 0},
    {"NotDoneMain", false, "1,4", false, false, TaskError_NotClaimable, false, 0, false, 4},
    {"RemovedWithReplacement", false, "2,1005", false, false, TaskError_Refused2, true, 1005, false, 0},
    {"RemovedCodeThree", false, "3", true, false, TaskError_Refused3, true, 0, false, 0},
    {"OtherCode", false, "9", true, false, TaskError_OtherCode, false, 0, false, 0},
    {"RefusalWithoutCode", false, "", true, true, TaskError_Claimed, false, 0, false, 0},
};

class TaskClaimTest : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(TaskClaimTest, TheAnswerDecidesTheRecord) {
    const ClaimCase& c = GetParam();
    tasks::ClaimOutcome o = tasks::claimOutcome(c.ok, c.payload, c.daily);
    EXPECT_EQ(o.resend, c.resend);
    if (c.resend) return;
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.remove, c.remove);
    EXPECT_EQ(o.followUp, c.create);
    EXPECT_EQ(o.setProgress, c.setProgress);
    // Progress counts only when it is to be set. The main-task row "1,4" carries a 4 that is
    // deliberately not compared, since that refusal leaves the record's progress alone.
    if (c.setProgress) {
        EXPECT_EQ(o.progress, c.progress);
    }
}

INSTANTIATE_TEST_SUITE_P(Claims, TaskClaimTest, ::testing::ValuesIn(kClaims), testsupport::caseNames(&ClaimCase::name));

struct GoCase {
    const char* name;
    bool main;
    int type;
    TaskGo go;
    // Nonzero only for the arena, pillage, event and challenge rows; the other destinations expect
    // 0.
    int unlockRow;
};

const GoCase kGoes[] = {
    {"MainBattle", true, 1, TaskGo::Battle, 0},          {"MainElite", true, 2, TaskGo::EliteBattle, 0},
    {"MainRecruit", true, 3, TaskGo::Recruit, 0},        {"MainItemsNothing", true, 4, TaskGo::None, 0},
    {"MainStrategiesNothing", true, 5, TaskGo::None, 0}, {"MainLevel", true, 6, TaskGo::NewOpenBattle, 0},
    {"MainFriends", true, 7, TaskGo::Friends, 0},        {"MainOfficers", true, 8, TaskGo::Legion, 0},
    {"MainHands", true, 9, TaskGo::NewOpenBattle, 0},    {"MainArena", true, 10, TaskGo::Arena, 6},
    {"MainArenaWins", true, 11, TaskGo::Arena, 6},       {"DailyMonthlyCard", false, 1, TaskGo::VipPage, 0},
    {"DailyEnergyNothing", false, 2, TaskGo::None, 0},   {"DailyBattles", false, 3, TaskGo::NewOpenBattle, 0},
    {"DailyElite", false, 4, TaskGo::NewOpenElite, 0},   {"DailyLegion", false, 5, TaskGo::Legion, 0},
    {"DailyDraws", false, 6, TaskGo::NewOpenBattle, 0},  {"DailyPillage", false, 7, TaskGo::WeekBattle, 1},
    {"DailyEvent", false, 8, TaskGo::EventPage, 3},      {"DailyChallenge", false, 9, TaskGo::Challenge, 2},
    {"DailyGoldMint", false, 10, TaskGo::GoldMint, 0},   {"DailyTraining", false, 11, TaskGo::NewOpenBattle, 0},
    {"DailyWins", false, 12, TaskGo::NewOpenBattle, 0},  {"DailyUnknown", false, 13, TaskGo::None, 0},
};

class TaskGoTest : public ::testing::TestWithParam<GoCase> {};

TEST_P(TaskGoTest, LeadsWhereTheTaskIsDone) {
    const GoCase& c = GetParam();
    // Main and daily types are numbered separately, so the flag must choose the table: type 1
    // leads to a battle for a main task but to the VIP page for a daily one.
    TaskGoTarget t = c.main ? mainTaskGo(c.type) : dailyTaskGo(c.type);
    EXPECT_EQ(t.go, c.go);
    EXPECT_EQ(t.unlockRow, c.unlockRow);
}

INSTANTIATE_TEST_SUITE_P(Goes, TaskGoTest, ::testing::ValuesIn(kGoes), testsupport::caseNames(&GoCase::name));

}  // namespace
