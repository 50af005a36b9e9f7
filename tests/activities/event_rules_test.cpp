// The timed-event rules, case by case: the state and reward texts, refusals,
// event times in server time (the tests run in a zone other than UTC+8), the
// panel's period, the claim messages and the selection after a removal.
#include <gtest/gtest.h>

#include "activities/CLayerGameEvents.h"
#include "model/GameEventsManager.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace {

// One state text with the three lists expected from it; progress pairs are task id and value.
struct StateCase {
    const char* name;
    const char* text;
    std::vector<int> events;
    std::vector<std::pair<int, int>> progress;
    std::vector<int> finished;
};

// Semicolons split a text into events, progress and finished tasks. "7;701,3;702" gives event 7,
// task 701 at 3 and task 702 finished. A part that is absent reads as an empty list, and a
// progress entry without its comma is dropped while its neighbour stays: of "701#702,4" only 702
// at 4 remains.
const StateCase kStates[] = {
    {"EventOnly", "7;;", {7}, {}, {}},
    {"ProgressAndFinished", "7;701,3;702", {7}, {{701, 3}}, {702}},
    {"MissingParts", "7,8", {7, 8}, {}, {}},
    {"EntryWithoutProgressSkipped", ";701#702,4;", {}, {{702, 4}}, {}},
    {"Empty", "", {}, {}, {}},
};

class EventStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(EventStateTest, ReadsTheThreeParts) {
    const StateCase& c = GetParam();
    gameevents::State s = gameevents::parseState(c.text);
    EXPECT_EQ(s.events, c.events);
    EXPECT_EQ(s.progress, c.progress);
    EXPECT_EQ(s.finished, c.finished);
}

INSTANTIATE_TEST_SUITE_P(States, EventStateTest, ::testing::ValuesIn(kStates),
                         testsupport::caseNames(&StateCase::name));

struct RefusalCase {
    const char* name;
    const char* payload;
    GameEventTaskErrorType result;
    const char* message;
};

// The whole payload has to match a known code. "1,2" begins with a known one and still falls to
// the other refusal, as "9" and the empty payload do.
const RefusalCase kRefusals[] = {
    {"Two", "2", GameEventTask_Refused2, "This event has not completed."},
    {"One", "1", GameEventTask_Refused1, "Battle data submitted"},
    {"Three", "3", GameEventTask_Finished, "Battle is over"},
    {"OtherCode", "9", GameEventTask_OtherRefusal, "领取导常,未定义错误"},
    {"Empty", "", GameEventTask_OtherRefusal, "领取导常,未定义错误"},
    {"CodeWithMore", "1,2", GameEventTask_OtherRefusal, "领取导常,未定义错误"},
};

// EngineTest is already a gtest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class EventRefusalTest : public testsupport::EngineTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EventRefusalTest, EveryRefusalHasAResultAndItsWords) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(gameevents::refusalResult(c.payload), c.result);
    // The message is looked up from the expected result, not from the one just computed, so a
    // wrong code and a wrong text fail separately.
    EXPECT_EQ(claimMessage(c.result), c.message);
}

INSTANTIATE_TEST_SUITE_P(Refusals, EventRefusalTest, ::testing::ValuesIn(kRefusals),
                         testsupport::caseNames(&RefusalCase::name));

TEST(EventClaimMessages, TheLocalResults) {
    // A result of 0 has no words: callers get an empty string, not the undefined-error text.
    EXPECT_EQ(claimMessage(0), "");
    EXPECT_EQ(claimMessage(4), "Can't find the battle");
    EXPECT_EQ(claimMessage(5), "Battle is over");
}

class EventTimeTest : public testsupport::EngineTest {};

TEST_F(EventTimeTest, EndsAtTheHourInServerTime) {
    // 2015-06-01 05:00 at UTC+8 is 2015-05-31 21:00 UTC, whatever the device zone.
    EXPECT_EQ(gameevents::eventTime("2015/6/1/5"), 1433106000);
    // An event time needs all four parts. A date alone gives 0 here, although eventPeriod accepts
    // the same form and shows it as 00:00.
    EXPECT_EQ(gameevents::eventTime("2015/6/1"), 0) << "without the hour";
}

TEST(EventPeriod, MonthDayAndTwoDigitHours) {
    // The format takes six strings in order: month, day and hour of the start, then of the end.
    // The year is dropped and only the hour is padded, so "5" becomes "05:00" while month 6 stays
    // "6".
    EXPECT_EQ(eventPeriod("%s月%s日%s--%s月%s日%s", "2015/6/1/5", "2015/6/8/0"), "6月1日05:00--6月8日00:00");
    EXPECT_EQ(eventPeriod("%s/%s %s - %s/%s %s", "2023/11/10/17", "2023/11/20"), "11/10 17:00 - 11/20 00:00");
}

struct RewardCase {
    const char* name;
    const char* payload;
    std::vector<std::vector<int>> entries;  // item, count, time, general
};

// Bars separate the entries and the first field is dropped whatever it holds. In
// "5#180004#10#7#110004" the leading 5 is left out and the rest are item, count, time and general.
// "5#10" has no count and is skipped; "5#30#60" is long enough, with time and general read as 0.
const RewardCase kRewards[] = {
    {"TwoItems", "0|5#10#500#1700000000#0|5#80#20#1700000000#0", {{10, 500, 1700000000, 0}, {80, 20, 1700000000, 0}}},
    {"GeneralTurnedInto", "x|5#180004#10#7#110004", {{180004, 10, 7, 110004}}},
    {"ShortEntriesSkipped", "0|5#10|5#30#60||", {{30, 60, 0, 0}}},
    {"HeaderOnly", "0", {}},
};

class EventRewardTest : public ::testing::TestWithParam<RewardCase> {};

TEST_P(EventRewardTest, EntriesAfterTheFirst) {
    const RewardCase& c = GetParam();
    std::vector<std::vector<int>> got;
    for (const auto& e : gameevents::parseReward(c.payload)) got.push_back({e.itemId, e.count, e.time, e.generalId});
    EXPECT_EQ(got, c.entries);
}

INSTANTIATE_TEST_SUITE_P(Rewards, EventRewardTest, ::testing::ValuesIn(kRewards),
                         testsupport::caseNames(&RewardCase::name));

TEST(EventSelectionAfterRemoval, ThePlaceOrTheOneBefore) {
    // The arguments are the removed index and the number of events left. After removing index 1 of
    // four, index 1 holds the next event; after removing index 2 of three, that index is past the
    // end and 1 is used.
    EXPECT_EQ(gameevents::selectionAfterRemoval(1, 3), 1) << "the event now at its place";
    EXPECT_EQ(gameevents::selectionAfterRemoval(2, 2), 1) << "the last one: the one before";
    EXPECT_EQ(gameevents::selectionAfterRemoval(0, 0), -1) << "the only one: none";
}

}  // namespace
