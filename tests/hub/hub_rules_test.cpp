// The hub's decisions as tables: which taps reach a building, the pillage
// set of the day, the strips' parallax, the social-page button's window, the
// ring's states and dot, the chat flag, the sign-in's open claims and taps,
// the energy popup's status and countdown, and the mint's prices, yields and
// totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hub/HubRules.h"
#include "model/EveryDay.h"
#include "support/CaseNames.h"
#include "support/GameReset.h"

namespace {

// ---------------------------------------------------------------- the town

struct TapCase {
    const char* name;
    float startX, endX;
    bool guide;
    int level, openLevel;
    bool drag, open;
};

class BuildingTapTest : public ::testing::TestWithParam<TapCase> {};

// The two decisions do not depend on each other: the first four rows move the finger at level 1
// with open level 0, the last two keep it still and vary the level.
TEST_P(BuildingTapTest, DragsAndUnlockLevels) {
    const TapCase& c = GetParam();
    // The distance counts without its sign: 384 - 400 is 16 points to the left and drags, while 15
    // points is still a tap. With the guide flag set even 200 points stay a tap.
    EXPECT_EQ(hub::isTownDrag(c.startX, c.endX, c.guide), c.drag);
    EXPECT_EQ(hub::buildingOpen(c.level, c.openLevel), c.open);
}

// After the name come startX, endX, guide, level and openLevel, then the two expected answers,
// drag and open.
const TapCase kTapCases[] = {
    {"StillFinger", 400, 400, false, 1, 0, false, true},
    {"FifteenPointsIsStillATap", 400, 415, false, 1, 0, false, true},
    {"SixteenPointsLeftIsADrag", 400, 384, false, 1, 0, true, true},
    {"ADragWhileAGuideShowsIsATap", 400, 600, true, 1, 0, false, true},
    {"AtTheOpenLevel", 10, 10, false, 6, 6, false, true},
    {"OneLevelBelow", 10, 10, false, 5, 6, false, false},
};
INSTANTIATE_TEST_SUITE_P(Town, BuildingTapTest, ::testing::ValuesIn(kTapCases), testsupport::caseNames(&TapCase::name));

TEST(HubTown, PillageSetByWeekdayAndParallaxAcrossTheTown) {
    // Weekdays 1 to 7 give the index one below them, so 7 gives 6. The numbers just outside, 0 and
    // 8, give -1, which a caller must not use as an index.
    const int weekdays[][2] = {{1, 0}, {3, 2}, {7, 6}, {0, -1}, {8, -1}};
    for (const auto& d : weekdays) EXPECT_EQ(hub::pillageSetIndex(d[0]), d[1]) << "weekday " << d[0];
    // Scrolled fully left the strips sit at 0, fully right at -774 and -274.
    const float travel = 3234.f - 1136.f;
    // Each strip moves by its own width less the view's while the town moves by 3234 - 1136 =
    // 2098: the strip of 1910 by 774, the one of 1410 by 274. Halfway, at -1049, they stand at
    // -387 and -137.
    const float cases[][3] = {{0, 0, 0}, {-travel, -774, -274}, {-travel / 2, -387, -137}};
    for (const auto& c : cases) {
        // The position comes out of float arithmetic, so the comparison allows a few units in the
        // last place instead of asking for equal bits.
        EXPECT_FLOAT_EQ(hub::stripX(c[0], 3234, 1136, 1910), c[1]) << c[0];
        EXPECT_FLOAT_EQ(hub::stripX(c[0], 3234, 1136, 1410), c[2]) << c[0];
    }
}

// `value` holds year, month, day, hour and minute parted by slashes; `now` is in seconds since
// 1970.
struct RecommendCase {
    const char* name;
    std::string value;
    long now;
    bool shown;
};

class RecommendTimeTest : public ::testing::TestWithParam<RecommendCase> {
protected:
    void TearDown() override { testsupport::resetGame(); }
};

TEST_P(RecommendTimeTest, TheSocialButtonWhileTheTimeLiesAhead) {
    const RecommendCase& c = GetParam();
    // The time itself no longer counts as ahead: one minute before gives true, the same second
    // false. The rows with four numbers or a letter name a date in 2030 and a `now` well before
    // it, so only their form can make them false.
    EXPECT_EQ(hub::recommendationAhead(c.value, c.now), c.shown);
}

// 2030/1/1 20:00 in the server's zone (UTC+8) is 1893499200; the tests run
// in another zone.
const RecommendCase kRecommendCases[] = {
    {"AMinuteBefore", "2030/1/1/20/0", 1893499200 - 60, true},
    {"AtTheTime", "2030/1/1/20/0", 1893499200, false},
    {"InThePast", "2014/6/11/5/0", 1700000000, false},
    {"FourNumbers", "2030/1/1/20", 1700000000, false},
    {"Empty", "", 1700000000, false},
    {"NotANumber", "2030/x/1/20/0", 1700000000, false},
};
INSTANTIATE_TEST_SUITE_P(Menu, RecommendTimeTest, ::testing::ValuesIn(kRecommendCases),
                         testsupport::caseNames(&RecommendCase::name));

// ---------------------------------------------------------------- the ring and the chat button

TEST(HubRing, TapsDuringTheAnimationAreIgnoredAndTheDotShowsOnlyFolded) {
    // A new ring starts unfolded and ready for a tap; the first step below relies on it.
    hub::RingState ring;
    EXPECT_FALSE(ring.folded);
    EXPECT_TRUE(ring.ready);
    // The steps share one ring and each starts from the state the former left, so their order
    // matters and a new step must fit between its neighbours.
    const struct {
        const char* step;
        bool end;  // end the animation instead of tapping
        // Compared only for a tap; in the rows that end the animation the value is a filler.
        hub::RingTap tap;
        bool folded, ready;
    } steps[] = {
        {"tap folds", false, hub::RingTap::Fold, true, false},
        {"a tap while it folds", false, hub::RingTap::Ignored, true, false},
        {"the animation ends", true, hub::RingTap::Ignored, true, true},
        {"tap unfolds", false, hub::RingTap::Unfold, false, false},
        {"the animation ends", true, hub::RingTap::Ignored, false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.end)
            hub::ringAnimationEnded(ring);
        else
            EXPECT_EQ(hub::tapRing(ring), s.tap);
        // A tap that counts flips `folded` at once and clears `ready`; the end of the animation
        // sets `ready` again and leaves `folded` alone. An ignored tap changes neither.
        EXPECT_EQ(ring.folded, s.folded);
        EXPECT_EQ(ring.ready, s.ready);
    }
    // All four combinations, and the dot shows in just one: folded with a badge waiting.
    const struct {
        bool folded, badge, dot;
    } dots[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const auto& d : dots) {
        // A fresh ring for each row, so `ready` keeps its starting value and only `folded` and the
        // badge decide.
        hub::RingState r;
        r.folded = d.folded;
        EXPECT_EQ(hub::ringToggleDot(r, d.badge), d.dot) << d.folded << d.badge;
    }
    // The match is exact: a small first letter or a trailing space is enough to make it false.
    for (const char* value : {"No", "", "yes", "Yes "}) EXPECT_FALSE(hub::chatPulses(value)) << value;
    EXPECT_TRUE(hub::chatPulses("Yes"));
}

// ---------------------------------------------------------------- the daily sign-in

struct OpenCase {
    const char* name;
    std::vector<EveryDayItem> days;
    int received, state, vip;
    int open;
};

class ReceiveTodayTest : public ::testing::TestWithParam<OpenCase> {
protected:
    // The rows set the VIP lookup and fill the model that `Self()` returns, both of which outlive
    // a test, so the reset runs after each row, also after a failed one.
    void TearDown() override { testsupport::resetGame(); }
};

TEST_P(ReceiveTodayTest, ClaimsOpenToday) {
    const OpenCase& c = GetParam();
    // The lambda keeps its own copy of the level, so it does not refer to the row once the test is
    // over.
    EveryDay::vipLevel() = [v = c.vip] { return v; };
    EveryDay* model = EveryDay::Self();
    std::string text;
    // Days are joined by '#' and their fields by ',' in the order item, count, VIP level,
    // highlight; kPlain becomes "10,100,0,0#80,10,0,0#30,30,0,0". The separator is chosen before
    // the append, so none leads the text.
    for (const EveryDayItem& d : c.days)
        text += (text.empty() ? "" : "#") + std::to_string(d.itemId) + "," + std::to_string(d.count) + "," +
                std::to_string(d.vipLevel) + "," + std::to_string(d.highlight);
    model->updateItemList(text);
    model->updateReceiveInfo(std::to_string(c.received) + "," + std::to_string(c.state));
    EXPECT_EQ(model->getReceiveToday(), c.open);
}

// The two months differ only in the second day, whose VIP level is 0 here and 3 in kDouble; level
// 0 means the day is never doubled. Both must stay above kOpenCases, which copies them while the
// file's objects are initialised from top to bottom.
const std::vector<EveryDayItem> kPlain = {{10, 100, 0, 0}, {80, 10, 0, 0}, {30, 30, 0, 0}};
const std::vector<EveryDayItem> kDouble = {{10, 100, 0, 0}, {80, 10, 3, 0}, {30, 30, 0, 0}};
// With state 0 today is the day at index `received`, otherwise the one before it. So "1, 0" and
// "2, 1" both mean kDouble's second day: untouched it has 2 claims open at VIP 3 and 1 at VIP 2,
// half claimed it has 1 and 0.
const OpenCase kOpenCases[] = {
    {"NothingClaimedYet", kPlain, 0, 0, 0, 1},
    {"PlainDayClaimed", kPlain, 1, 1, 5, 0},
    {"DoubleDayBelowItsLevel", kDouble, 1, 0, 2, 1},
    {"DoubleDayAtItsLevel", kDouble, 1, 0, 3, 2},
    {"DoubleDayHalfClaimedBelowItsLevel", kDouble, 2, 1, 2, 0},
    {"DoubleDayHalfClaimedAfterARecharge", kDouble, 2, 1, 3, 1},
    {"DoubleDayClaimedInFull", kDouble, 2, 2, 3, 0},
    {"TheMonthIsClaimed", kPlain, 3, 0, 0, 0},
    {"NoDays", {}, 0, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(SignIn, ReceiveTodayTest, ::testing::ValuesIn(kOpenCases),
                         testsupport::caseNames(&OpenCase::name));

// `doubleLevel` is the VIP level from which the current day pays twice, 0 on a plain day. `tapped`
// counts cells from 0.
struct SignInTapCase {
    const char* name;
    int received, state, doubleLevel, vip, tapped;
    hub::SignInTap tap;
    int stateAfter;  // after a claim, -1 when none is made
};

class SignInTapTest : public ::testing::TestWithParam<SignInTapCase> {};

TEST_P(SignInTapTest, TheCurrentDayAndWhatATapDoes) {
    const SignInTapCase& c = GetParam();
    // The result is fed into the tap check, so a wrong current day shows up as a wrong tap.
    const int day = hub::signInCurrentDay(c.received, c.state);
    EXPECT_EQ(hub::signInTap(c.tapped, day, c.state, c.doubleLevel, c.vip), c.tap);
    if (c.stateAfter >= 0) {
        // The state counts the claims made on the day: a plain day goes from 0 to 1, a double day
        // at its level from 0 or 1 straight to 2, and below its level from 0 to 1.
        EXPECT_EQ(hub::signInStateAfterClaim(c.state, c.doubleLevel, c.vip), c.stateAfter);
    }
}

const SignInTapCase kSignInTapCases[] = {
    // Received 3 and state 0: cell 3 is the current day and claims.
    {"FourthDayClaims", 3, 0, 0, 0, 3, hub::SignInTap::Claim, 1},
    {"AnotherCellDoesNothing", 3, 0, 0, 0, 2, hub::SignInTap::Ignored, -1},
    {"FirstDayOfTheMonth", 0, 0, 0, 0, 0, hub::SignInTap::Claim, 1},
    // Received 4 and state 1 on a day with double level 3: cell 3 asks for a recharge at VIP 2.
    {"HalfClaimedBelowTheLevelAsks", 4, 1, 3, 2, 3, hub::SignInTap::AskRecharge, -1},
    {"HalfClaimedAtTheLevelClaims", 4, 1, 3, 3, 3, hub::SignInTap::Claim, 2},
    {"DoubleAtTheLevelFromTheStart", 4, 0, 3, 3, 4, hub::SignInTap::Claim, 2},
    {"DoubleBelowTheLevelFromTheStart", 4, 0, 3, 1, 4, hub::SignInTap::Claim, 1},
    {"PlainDayClaimedDoesNothing", 4, 1, 0, 9, 3, hub::SignInTap::Ignored, -1},
    {"ClaimedInFullDoesNothing", 4, 2, 3, 9, 3, hub::SignInTap::Ignored, -1},
};
INSTANTIATE_TEST_SUITE_P(SignIn, SignInTapTest, ::testing::ValuesIn(kSignInTapCases),
                         testsupport::caseNames(&SignInTapCase::name));

// ---------------------------------------------------------------- the energy claim

TEST(HubEnergy, StatusAndCountdown) {
    // With none left the status is 0 whatever the time. Otherwise it is 1 while `now` is before
    // `next` and 2 from that very second on, as the row 200, 200 shows.
    const struct {
        int left;
        long now, next;
        int status;
    } statuses[] = {{2, 100, 200, 1}, {2, 200, 200, 2}, {1, 300, 200, 2}, {0, 300, 200, 0}, {0, 100, 200, 0}};
    for (const auto& s : statuses)
        EXPECT_EQ(hub::energyStatus(s.left, s.now, s.next), s.status) << s.left << " " << s.now << " " << s.next;
    // 3725 is 1 x 3600 + 2 x 60 + 5, so "01:02:05". From one second up the hours take two digits;
    // at zero and below the text is the fixed "0:00:00" with one.
    const struct {
        long seconds;
        const char* text;
    } countdowns[] = {{3725, "01:02:05"}, {3909, "01:05:09"}, {59, "00:00:59"}, {36000, "10:00:00"},
                      {1, "00:00:01"},    {0, "0:00:00"},     {-5, "0:00:00"}};
    for (const auto& c : countdowns) EXPECT_EQ(hub::energyCountdown(c.seconds), c.text) << c.seconds;
}

// ---------------------------------------------------------------- the gold mint

TEST(HubMint, PricesYieldsAndTheMultiUseTotals) {
    // The pairs sit on both sides of each price step, for example use 5 at 10 and use 6 at 20, so
    // a bound moved by one fails.
    const int64_t prices[][2] = {{1, 10},   {5, 10},    {6, 20},    {20, 20},   {21, 40},   {50, 40},  {51, 60},
                                 {100, 60}, {101, 100}, {150, 100}, {151, 150}, {200, 150}, {201, 200}};
    for (const auto& p : prices) EXPECT_EQ(hub::mintPrice(p[0]), p[1]) << "use " << p[0];
    // The first argument is the number of the use, as in the loop below; the yield grows with it
    // and with the second argument.
    EXPECT_EQ(hub::mintYield(1, 10), 22876);
    EXPECT_EQ(hub::mintYield(11, 10), 25141);
    EXPECT_EQ(hub::mintYield(1, 1), 21363);
    // A level and use far beyond the tables still sum in 64 bits.
    EXPECT_GT(hub::mintTotals(0, 10, 100000).copper, int64_t{1} << 32);

    // A batch is what is left of the limit, at most 10 and never negative: 30 - 18 = 12 gives 10,
    // 30 - 27 gives 3, and 3 - 5 gives 0.
    const struct {
        int limit, used, batch;
        const char* label;
    } batches[] = {{30, 18, 10, "10"}, {30, 27, 3, "3"}, {30, 30, 0, "10"}, {3, 5, 0, "10"}, {11, 2, 9, "9"}};
    for (const auto& b : batches) {
        EXPECT_EQ(hub::mintBatch(b.limit, b.used), b.batch) << b.used << " of " << b.limit;
        // With nothing left the label still reads "10", so it must not be taken for the size of
        // the batch.
        EXPECT_EQ(hub::mintBatchLabel(hub::mintBatch(b.limit, b.used)), b.label);
    }
    // 18 of 30: uses 19 and 20 at 20 gems, 21 to 28 at 40.
    const hub::MintTotals totals = hub::mintTotals(18, 10, 10);
    // 2 x 20 + 8 x 40 = 360, a batch that crosses a price step on purpose.
    EXPECT_EQ(totals.gems, 360);
    int64_t copper = 0;
    // 18 uses are spent, so the batch starts at use 19 and its tenth is 28. Adding up the single
    // yields ties the total to mintYield without a fixed number.
    for (int n = 19; n <= 28; ++n) copper += hub::mintYield(n, 10);
    EXPECT_EQ(totals.copper, copper);
}

}  // namespace
