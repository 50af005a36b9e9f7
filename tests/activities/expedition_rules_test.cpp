// The expedition rules, case by case: slot and state texts, the dispatch
// limit, what a slot shows, the page list with its locked slots, the refresh
// choices, the chooser's order and the explanation's VIP levels.
#include <gtest/gtest.h>

#include <map>

#include "model/CExpeditionConfig.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace {

// One slot text and the fields expected from it. When ok is false the numbers after it are not
// compared.
struct SlotCase {
    const char* name;
    const char* text;
    bool ok;
    int id, nation, general, end;
    int firstCount, firstBonus, secondItem;
};

// Dollar signs separate seven fields: id, one that no expectation here covers, nation, two
// rewards, general and end time. A reward is item, count and bonus count, so "10,500,1000" pays
// 500 or 1000 of item 10. Numbers are read up to the first other character, "7z" as 7, but too few
// fields or a reward of two numbers reject the slot.
const SlotCase kSlots[] = {
    {"Idle", "3$0$2$10,500,1000$20,100,200$0$0", true, 3, 2, 0, 0, 500, 1000, 20},
    {"Running", "7$9$7$10,1,2$80,5,6$110001$1700003600", true, 7, 7, 110001, 1700003600, 1, 2, 80},
    {"ExtraFieldsIgnored", "1$0$1$10,1,2$20,3,4$0$0$junk", true, 1, 1, 0, 0, 1, 2, 20},
    {"LeadingNumbersRead", "4x$0$3$10,7z,9$20,1,1$0$0", true, 4, 3, 0, 0, 7, 9, 20},
    {"SixFields", "1$0$1$10,1,2$20,3,4$0", false, 0, 0, 0, 0, 0, 0, 0},
    {"RewardOfTwoNumbers", "1$0$1$10,1$20,3,4$0$0", false, 0, 0, 0, 0, 0, 0, 0},
    {"Empty", "", false, 0, 0, 0, 0, 0, 0, 0},
};

class ExpeditionSlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(ExpeditionSlotTest, ParsesTheSevenFields) {
    const SlotCase& c = GetParam();
    _expeditionBattleInfo slot;
    // No case has the id -1, so a parser that writes before it has accepted the whole text is
    // caught below.
    slot.expeditionId = -1;
    ASSERT_EQ(expedition::parseSlot(c.text, slot), c.ok);
    if (!c.ok) {
        EXPECT_EQ(slot.expeditionId, -1) << "a malformed slot leaves the record alone";
        return;
    }
    EXPECT_EQ(slot.expeditionId, c.id);
    EXPECT_EQ(slot.nation, c.nation);
    EXPECT_EQ(slot.generalId, c.general);
    EXPECT_EQ(slot.endTime, c.end);
    // Checked with ASSERT because the lines below index both rewards.
    ASSERT_EQ(slot.rewards.size(), 2u);
    EXPECT_EQ(slot.rewards[0].count, c.firstCount);
    EXPECT_EQ(slot.rewards[0].bonusCount, c.firstBonus);
    EXPECT_EQ(slot.rewards[1].itemId, c.secondItem);
}

INSTANTIATE_TEST_SUITE_P(Slots, ExpeditionSlotTest, ::testing::ValuesIn(kSlots),
                         testsupport::caseNames(&SlotCase::name));

// The number of slots expected in each row; it needs one entry per row, since the test indexes it
// by row.
struct StateCase {
    const char* name;
    const char* text;
    std::vector<size_t> sizes;
};

// Bars separate rows and hashes separate slots within a row. In FourRows the three bars in a row
// leave rows 1 and 2 empty, and the last text gives row 3 two slots. A broken slot is left out
// without ending its row, so the slot after it moves up one place.
const StateCase kStates[] = {
    {"OneSlotThenAnEmptyTail", "1$0$1$10,1,2$20,3,4$0$0|", {1, 0, 0, 0}},
    {"FourRows", "1$0$1$10,1,2$20,3,4$0$0|||2$0$2$10,1,2$20,3,4$0$0#3$0$3$10,1,2$20,3,4$0$0", {1, 0, 0, 2}},
    {"RowsAfterTheFourthIgnored", "|||1$0$1$10,1,2$20,3,4$0$0|1$0$1$10,1,2$20,3,4$0$0", {0, 0, 0, 1}},
    {"MalformedSlotSkipped", "1$0$1$10,1,2$20,3,4$0$0#broken#2$0$1$10,1,2$20,3,4$0$0", {2, 0, 0, 0}},
    {"EmptySlotTextsSkipped", "#|#", {0, 0, 0, 0}},
};

class ExpeditionStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(ExpeditionStateTest, SplitsRowsAndSlots) {
    const StateCase& c = GetParam();
    expedition::Rows rows = expedition::parseState(c.text);
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r].size(), c.sizes[r]) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(States, ExpeditionStateTest, ::testing::ValuesIn(kStates),
                         testsupport::caseNames(&StateCase::name));

struct LimitCase {
    const char* name;
    int vipGenerals, level, unlock, limit;
};

// The limit is the VIP generals plus two, plus one more once the level has reached the unlock
// level. With one VIP general that is 3 at level 24 and 4 at level 25. An unlock level of -1 means
// no row was found and adds nothing, even at level 80: 3 + 2 = 5.
const LimitCase kLimits[] = {
    {"BelowTheUnlock", 1, 24, 25, 3},
    {"AtTheUnlock", 1, 25, 25, 4},
    {"NoVipGenerals", 0, 1, 25, 2},
    {"UnknownUnlockRow", 3, 80, -1, 5},
};

class DispatchLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DispatchLimitTest, VipGeneralsPlusTwoPlusTheUnlock) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(expedition::dispatchLimit(c.vipGenerals, c.level, c.unlock), c.limit);
}

INSTANTIATE_TEST_SUITE_P(Limits, DispatchLimitTest, ::testing::ValuesIn(kLimits),
                         testsupport::caseNames(&LimitCase::name));

TEST(ExpeditionSlotState, FollowsTheGeneralAndTheEndTime) {
    _expeditionBattleInfo slot;
    EXPECT_EQ(expedition::slotState(slot, 100), expedition::SlotState::Idle);
    slot.generalId = 110001;
    slot.endTime = 200;
    EXPECT_EQ(expedition::slotState(slot, 199), expedition::SlotState::Running);
    EXPECT_EQ(expedition::slotState(slot, 200), expedition::SlotState::Finished) << "the end second is the end";
    // The open level is looked at before the general and the time: at time 0 this slot would
    // otherwise be running.
    slot.openLevel = 15;
    EXPECT_EQ(expedition::slotState(slot, 0), expedition::SlotState::Locked);
}

TEST(ExpeditionPage, AppendsTheLockedSlotsTheLevelHasNotReached) {
    std::vector<_expeditionBattleInfo> row(2);
    auto levels = [](const std::vector<_expeditionBattleInfo>& slots) {
        std::vector<int> out;
        for (const auto& s : slots) out.push_back(s.openLevel);
        return out;
    };
    // A slot of the row itself has open level 0. Locked ones are added only for levels above the
    // player's, so level 18 already owns the slot of 18 and sees just 22.
    EXPECT_EQ(levels(expedition::pageSlots(row, 12, {15, 18, 22})), (std::vector<int>{0, 0, 15, 18, 22}));
    EXPECT_EQ(levels(expedition::pageSlots(row, 18, {15, 18, 22})), (std::vector<int>{0, 0, 22}));
    EXPECT_EQ(levels(expedition::pageSlots({}, 30, {15, 18, 22})), (std::vector<int>{}));
}

TEST(ExpeditionRefresh, FreeWhileOneIsLeftThenPaidOrRecharge) {
    EXPECT_EQ(expedition::refreshChoice(1), expedition::Refresh::Free);
    EXPECT_EQ(expedition::refreshChoice(0), expedition::Refresh::AskToPay);
    EXPECT_EQ(expedition::refreshChoice(-1), expedition::Refresh::AskToPay) << "more used than allowed";
    EXPECT_EQ(expedition::paidRefreshChoice(50, 50), expedition::PaidRefresh::Pay);
    // Having exactly the price is enough to pay; one gem less leads to the recharge.
    EXPECT_EQ(expedition::paidRefreshChoice(49, 50), expedition::PaidRefresh::Recharge);
}

TEST(ExpeditionChooser, TheSlotsNationFirstEachGroupByLevel) {
    // Generals of nations 1 and 3; the slot's nation is 3.
    std::map<int, std::pair<int, int>> generals = {{11, {1, 5}}, {12, {3, 2}}, {13, {1, 9}},
                                                   {14, {3, 7}}, {15, {3, 7}}, {16, {1, 5}}};
    std::vector<int> list = {11, 12, 13, 14, 15, 16};
    // The first callback gives the level and the second the nation. Both take and return an int,
    // so swapping them would still compile and only change the order.
    auto order = expedition::chooserOrder(
        list, 3, [&](int g) { return generals[g].second; }, [&](int g) { return generals[g].first; });
    // Nation 3 comes first as 14 and 15 at level 7, then 12 at level 2; the others follow as 13 at
    // level 9, then 11 and 16 at level 5. The sort has to be stable for the ties.
    EXPECT_EQ(order, (std::vector<int>{14, 15, 12, 13, 11, 16})) << "equal levels keep the inventory order";
    // An empty list must return without calling either callback, as both are null here.
    EXPECT_TRUE(expedition::chooserOrder({}, 1, nullptr, nullptr).empty());
}

struct VipCase {
    const char* name;
    std::vector<int> counts;
    int first, second;
};

// The index in counts is the VIP level. In {0, 0, 1, 1, 2} the first level with a general is 2 and
// the next with more is 4; the repeated 1 at level 3 is no rise. A level that does not exist is
// -1.
const VipCase kVips[] = {
    {"TwoRises", {0, 0, 1, 1, 2}, 2, 4},
    {"OneRise", {0, 1, 1, 1}, 1, -1},
    {"None", {0, 0, 0}, -1, -1},
    {"FromVipZero", {1, 3}, 0, 1},
};

class DispatchVipTest : public ::testing::TestWithParam<VipCase> {};

TEST_P(DispatchVipTest, FirstLevelWithGeneralsAndTheNextThatAddsMore) {
    const VipCase& c = GetParam();
    EXPECT_EQ(expedition::dispatchVipLevels(c.counts), std::make_pair(c.first, c.second));
}

INSTANTIATE_TEST_SUITE_P(Vips, DispatchVipTest, ::testing::ValuesIn(kVips), testsupport::caseNames(&VipCase::name));

}  // namespace
