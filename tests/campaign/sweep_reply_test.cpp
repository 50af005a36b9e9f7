// The sweep's answer read on a table of replies: rounds and their rewards,
// money and experience apart from the items, a repeated item keeping its
// last count, the totals, and what a damaged reply still gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "campaign/SweepReply.h"
#include "engine/engine.h"
#include "support/CaseNames.h"

namespace {

// Parses raw sweep replies and compares the rounds, the booked rewards and the closing totals with
// a table. In a reply, "$" parts the header, the rounds and the totals, "|" parts a round's
// records, and "#" parts the values. Damaged replies share the table with good ones: the parser
// must keep what it can read and log a line when it leaves something out.
struct Round {
    long long experience, money;
    std::map<int, int> items;
    // Counts records, not different items: money, experience and a repeated item each add one. An
    // item sent as 2 and then 1 shows a count of 1 but books two rewards.
    size_t rewards;  // kind-5 records booked
};

struct ReplyCase {
    const char* name;
    const char* raw;
    std::vector<Round> rounds;
    bool totals;
    // Compared only when totals is true, so rows without totals leave it empty.
    SweepTotals expected;
    bool logged;  // a line with the sweep's tag
};

// Item 10 is money and item 20 experience. Money within a round adds up, 500 + 250 = 750, where an
// item's count is replaced. A round's amount of 99999999999 is held at 2147483647, while the total
// money keeps its full 64 bits.
const ReplyCase kReplies[] = {
    {"TwoRounds",
     "1#2$1|5#10#750#0#0|5#20#55#0#0|5#170002#1#0#0$2|5#10#750#0#0|5#20#55#0#0$12#340#48#25000",
     {{55, 750, {{170002, 1}}, 3}, {55, 750, {}, 2}},
     true,
     {12, 340, 48, 25000},
     false},
    {"RepeatedIdKeepsItsLastCount",
     "1#1$1|5#170002#2#0#0|5#170002#1#0#0|5#130001#1#0#0$10#0#0#0",
     {{0, 0, {{130001, 1}, {170002, 1}}, 3}},
     true,
     {10, 0, 0, 0},
     false},
    {"MoneyOnlyRoundShowsNoItems",
     "1#1$1|5#10#500#0#0|5#20#30#0#0$10#30#54#10500",
     {{30, 500, {}, 2}},
     true,
     {10, 30, 54, 10500},
     false},
    {"MoneyAddsUpWithinARound",
     "1#1$1|5#10#500#0#0|5#10#250#0#0$10#0#0#750",
     {{0, 750, {}, 2}},
     true,
     {10, 0, 0, 750},
     false},
    {"OtherKindsAreNotRewards",
     "1#1$1|1#2#3|4#170001#9#0#0|5#170001#1#7#8$10#0#0#0",
     {{0, 0, {{170001, 1}}, 1}},
     true,
     {10, 0, 0, 0},
     false},
    {"NoRounds", "1#0$12#340#48#25000", {}, true, {12, 340, 48, 25000}, false},
    {"NothingButTheStatus", "1", {}, false, {}, true},
    {"TruncatedTotals", "1#1$1|5#10#500#0#0$12#340", {{0, 500, {}, 1}}, false, {}, true},
    {"TotalsWithoutALevel", "1#1$1|5#10#500#0#0$0#340#48#25000", {{0, 500, {}, 1}}, false, {}, true},
    {"NegativeTotals", "1#0$12#-1#48#25000", {}, false, {}, true},
    {"ShortRecordLeftOutTheRestCounts",
     "1#1$1|5#170001|5#10#500#0#0$10#0#0#500",
     {{0, 500, {}, 1}},
     true,
     {10, 0, 0, 500},
     true},
    {"RecordWithoutAKind", "1#1$1|x#170001#1|5#10#500#0#0$10#0#0#500", {{0, 500, {}, 1}}, true, {10, 0, 0, 500}, true},
    {"RecordOfNoItem", "1#1$1|5#0#3#0#0|5#170001#-2#0#0$10#0#0#0", {{0, 0, {}, 0}}, true, {10, 0, 0, 0}, true},
    {"EmptyRoundField", "1#1$$10#0#0#0", {{0, 0, {}, 0}}, true, {10, 0, 0, 0}, false},
    {"HugeAmountsStayInRange",
     "1#1$1|5#10#99999999999#0#0$10#0#0#9223372036854775807",
     {{0, 2147483647, {}, 1}},
     true,
     {10, 0, 0, 9223372036854775807LL},
     false},
};

class SweepReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SweepReplyTest, ReadsRoundsAndTotals) {
    const ReplyCase& c = GetParam();
    engine::LogCapture log;
    const SweepReply reply = parseSweepReply(c.raw);
    // Both sizes are ASSERTs because the loop below indexes the two lists by the expected round
    // count.
    ASSERT_EQ(reply.rounds.size(), c.rounds.size());
    ASSERT_EQ(reply.rewards.size(), c.rounds.size());
    for (size_t r = 0; r < c.rounds.size(); ++r) {
        SCOPED_TRACE("round " + std::to_string(r + 1));
        // Rounds count from 1, and an empty round field still takes its number.
        EXPECT_EQ(reply.rounds[r].round, static_cast<int>(r) + 1);
        EXPECT_EQ(reply.rounds[r].experience, c.rounds[r].experience);
        EXPECT_EQ(reply.rounds[r].money, c.rounds[r].money);
        EXPECT_EQ(reply.rounds[r].items, c.rounds[r].items);
        EXPECT_EQ(reply.rewards[r].size(), c.rounds[r].rewards);
    }
    EXPECT_EQ(reply.hasTotals, c.totals);
    if (c.totals) {
        EXPECT_EQ(reply.totals.level, c.expected.level);
        EXPECT_EQ(reply.totals.experience, c.expected.experience);
        EXPECT_EQ(reply.totals.energy, c.expected.energy);
        EXPECT_EQ(reply.totals.money, c.expected.money);
    }
    // Checked both ways: a good reply that logs the tag fails as surely as a damaged one that
    // stays silent.
    EXPECT_EQ(log.contains("@@ SWEEP"), c.logged) << log.joined();
}

INSTANTIATE_TEST_SUITE_P(Replies, SweepReplyTest, ::testing::ValuesIn(kReplies),
                         testsupport::caseNames(&ReplyCase::name));

// The two values after the count go into the inventory entry unchanged.
TEST(SweepReplyRewards, KeepTheirTimeAndValue) {
    // A record runs kind, item, count, time, value, so 1700000000 must land in time and 4 in
    // value.
    const SweepReply reply = parseSweepReply("1#1$1|5#130001#2#1700000000#4$10#0#0#0");
    ASSERT_EQ(reply.rewards.size(), 1u);
    ASSERT_EQ(reply.rewards[0].size(), 1u);
    const SweepReward& r = reply.rewards[0][0];
    EXPECT_EQ(r.itemId, 130001);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.time, 1700000000);
    EXPECT_EQ(r.value, 4);
}

}  // namespace
