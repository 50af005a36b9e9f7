// The rules of the daily battles and the weekly event, as tables of cases:
// weekdays of dates, prices of bought attempts, the next merit reward and the
// next better rank tier, the countdown to the daily settlement (server time,
// with TZ elsewhere), the order of the merit rewards, tier and rank pictures,
// the texts the server sends (ranking rows, challenge state), and the
// decisions of the fight, pillage sweep, redraw and event buttons.
#include <gtest/gtest.h>

#include "base/CLanguage.h"
#include "campaign/CampaignRules.h"
#include "campaign/DailyRules.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace {

using namespace daily;

// ---------------------------------------------------------------- weekdays

struct WeekDayCase {
    // Passed by member pointer to caseNames, so it ends up in the test's name: GoogleTest wants it
    // unique within the table and made of letters, digits and underscores.
    const char* name;
    int year, month, day;
    // 0 is Sunday and 6 is Saturday, the same index that showWeekDay takes.
    int weekday;
};

class WeekDayTest : public ::testing::TestWithParam<WeekDayCase> {};

TEST_P(WeekDayTest, CountsFromSunday) {
    const WeekDayCase& c = GetParam();
    EXPECT_EQ(calWeekDay(c.year, c.month, c.day), c.weekday);
}

// Besides the two notes below, 1 January 2000 counted in the year before also falls back into the
// previous hundred, and 29 February with 1 March 2000 shows that a year divisible by 400 keeps its
// leap day: the weekday steps from 2 to 3 across it.
const WeekDayCase kWeekDays[] = {
    // w = -6 for this date: the remainder is taken into 0..6.
    {"Monday2March2015", 2015, 3, 2, 1},
    // January counts as month 13 of the year before.
    {"Friday1January2016", 2016, 1, 1, 5},
    {"Saturday1January2000", 2000, 1, 1, 6},
    {"Tuesday29February2000", 2000, 2, 29, 2},
    {"Wednesday1March2000", 2000, 3, 1, 3},
    {"Monday28December2026", 2026, 12, 28, 1},
};
INSTANTIATE_TEST_SUITE_P(Dates, WeekDayTest, ::testing::ValuesIn(kWeekDays),
                         testsupport::caseNames(&WeekDayCase::name));

// Needs the engine fixture, unlike the date arithmetic above, because the day names are looked up
// through CLanguage.
class WeekDayNameTest : public testsupport::EngineTest {};

TEST_F(WeekDayNameTest, NamesTheSevenDaysAndNothingElse) {
    const char* names[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    // The literals are lookup keys. The expected text goes through the same CLanguage lookup, so
    // the test holds whatever text the loaded language gives for a key.
    for (int d = 0; d < 7; ++d) EXPECT_EQ(showWeekDay(d), CLanguage::Self()->getData(names[d])) << d;
    // The two indexes just outside 0..6 must give an empty text and not read past the table of
    // names.
    EXPECT_EQ(showWeekDay(-1), "");
    EXPECT_EQ(showWeekDay(7), "");
    // Month and day carry no padding. In a time the hour is padded with a space and the minute
    // with a zero, so 9 and 5 give " 9:05", as wide as "23:00".
    EXPECT_EQ(periodDate(2015, 3, 2), "2015/3/2");
    EXPECT_EQ(periodTime(9, 5), " 9:05");
    EXPECT_EQ(periodTime(23, 0), "23:00");
}

// ---------------------------------------------------------------- prices

TEST(AttemptPriceTest, RisesByTheOrdinalOfThePurchase) {
    // Index n - 1 holds the price of purchase n: 50 for purchases 1 and 2, 100 for 3 to 6, 200 for
    // 7 to 9, 300 for 10 to 12, and 400 from the 13th.
    const int expected[] = {50, 50, 100, 100, 100, 100, 200, 200, 200, 300, 300, 300, 400};
    for (int n = 1; n <= 13; ++n) EXPECT_EQ(calRmbPay(n), expected[n - 1]) << "purchase " << n;
    // The price stays at its last step for purchases far beyond the table.
    EXPECT_EQ(calRmbPay(40), 400);
}

// ---------------------------------------------------------------- the settlement countdown

struct CountdownCase {
    const char* name;
    int hour, minute, second;  // server time
    const char* shown;
};

// EngineTest already brings the ::testing::Test base, so the parameter comes from
// WithParamInterface. TestWithParam would add a second Test base and make the class ambiguous.
class CountdownTest : public testsupport::EngineTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, CountsToTheNextFiveOClockOfServerTime) {
    const CountdownCase& c = GetParam();
    // 2 March 2015 00:00:00 UTC+8; the tests run with TZ in another zone.
    const long midnight = 1425225600L;
    // For 10:30:15 the argument is midnight + 37815 s. The next 05:00 lies 104400 s after that
    // midnight, so 66585 s remain, shown as 18:29:45.
    EXPECT_EQ(settlementCountdown(midnight + c.hour * 3600L + c.minute * 60L + c.second), c.shown);
}

// The rows sit on both sides of 05:00:00. One second before shows one second, and the exact moment
// already counts towards the next day, so it shows a full 24 hours and not zero.
const CountdownCase kCountdowns[] = {
    {"Morning", 10, 30, 15, "18:29:45"},
    {"OneSecondBefore", 4, 59, 59, "00:00:01"},
    {"AtTheSettlement", 5, 0, 0, "24:00:00"},
    {"Midnight", 0, 0, 0, "05:00:00"},
};
INSTANTIATE_TEST_SUITE_P(Times, CountdownTest, ::testing::ValuesIn(kCountdowns),
                         testsupport::caseNames(&CountdownCase::name));

// ---------------------------------------------------------------- merit and rank

struct MeritCase {
    const char* name;
    const char* loot;
    int merit;
    bool found;
    // Compared for cases that expect a reward; the rows with found == false carry zeros here as
    // fillers.
    int threshold, item;
};

class NextMeritRewardTest : public ::testing::TestWithParam<MeritCase> {};

// Loot entries are separated by '#', each starting with the threshold and then the item. The
// comparison is strict: merit 100 has passed the entry at 100, so the next one is 300.
TEST_P(NextMeritRewardTest, TakesTheFirstThresholdAboveTheMerit) {
    const MeritCase& c = GetParam();
    MeritReward next;
    EXPECT_EQ(nextMeritReward(c.loot, c.merit, next), c.found);
    // With no reward left there is nothing to compare, and the test makes no demand on what is in
    // next.
    if (!c.found) return;
    EXPECT_EQ(next.threshold, c.threshold);
    EXPECT_EQ(next.item, c.item);
}

// "ShortEntry" has an entry without an item: its threshold of 100 still counts for merit 50, and
// the missing item reads as 0 instead of the entry being skipped in favour of 300.
const MeritCase kMerits[] = {
    {"NoMerit", "100,80,5#300,220001,1", 0, true, 100, 80},
    {"AtAThreshold", "100,80,5#300,220001,1", 100, true, 300, 220001},
    {"EveryThresholdReached", "100,80,5#300,220001,1", 300, false, 0, 0},
    {"NoRewards", "", 0, false, 0, 0},
    {"ShortEntry", "100#300,7", 50, true, 100, 0},
};
INSTANTIATE_TEST_SUITE_P(Loot, NextMeritRewardTest, ::testing::ValuesIn(kMerits),
                         testsupport::caseNames(&MeritCase::name));

struct RankCase {
    const char* name;
    int rank;
    // The bound that the rank is measured against, not the distance itself.
    int bound;
};

class RankBoundTest : public ::testing::TestWithParam<RankCase> {};

// Tiers 1, 2, 3, 10, 50: the distance shown is rank - bound, to the next
// better tier, and never negative.
TEST_P(RankBoundTest, MeasuresToTheNextBetterTier) {
    const RankCase& c = GetParam();
    const std::string loot = "1^80,500#2^80,400#3^80,300#10^80,200#50^80,50";
    const int bound = nextBetterRankBound(loot, c.rank);
    EXPECT_EQ(bound, c.bound);
    // Rank 0 means no rank and gets the last bound, 50. The difference would be -50, so the check
    // on the distance applies to real ranks.
    if (c.rank > 0) {
        EXPECT_GE(c.rank - bound, 0);
    }
}

// Rank 7 lies in the tier that ends at 10, so the next better bound is 3 and the distance is 4.
// Rank 100 lies past all tiers and is measured to 50. Rank 1 cannot improve and gets its own rank,
// distance 0.
const RankCase kRanks[] = {
    {"NoRankGivesTheLastTier", 0, 50},
    {"First", 1, 1},
    {"SecondIsOneFromTheTop", 2, 1},
    {"SeventhIsFourFromTier3", 7, 3},
    {"BeyondEveryTierMeasuresToTheLast", 100, 50},
};
INSTANTIATE_TEST_SUITE_P(Tiers, RankBoundTest, ::testing::ValuesIn(kRanks), testsupport::caseNames(&RankCase::name));

TEST(RankBoundEdgeTest, InsideTheBestTierMeasuresToTheTop) {
    // First tier bound 3: rank 2 is one from rank 1, not "-1" from the bound.
    EXPECT_EQ(nextBetterRankBound("3^80,1#10^80,1", 2), 1);
    // Without tiers there is no bound to aim for, and the result is 0 whatever the rank.
    EXPECT_EQ(nextBetterRankBound("", 5), 0);
}

TEST(RankTierItemsTest, TheTierTheRankFallsIn) {
    // '#' separates tiers, '^' ends the bound, '$' separates rewards and ',' splits an item from
    // its amount. The result lists the items without their amounts.
    const std::string loot = "3^80,500$220001,10#10^80,200$220002,5#50^80,50";
    EXPECT_EQ(rankTierItems(loot, 5), (std::vector<int>{80, 220002}));
    // A bound belongs to its own tier: rank 3 still gets the rewards of the tier "3^", while rank
    // 5 falls into the one that ends at 10.
    EXPECT_EQ(rankTierItems(loot, 3), (std::vector<int>{80, 220001}));
    // No rank and a rank past the last bound earn nothing. nextBetterRankBound differs here, as it
    // answers the last bound in such cases.
    EXPECT_TRUE(rankTierItems(loot, 0).empty());
    EXPECT_TRUE(rankTierItems(loot, 51).empty());
}

TEST(MeritOrderTest, UnreachedFirstThenReached) {
    // With merit 250 the entries at 100 and 200 are reached and move behind 300 and 400. Inside
    // each group the order of the text is kept, and each entry is returned unchanged, ready to be
    // parsed later.
    EXPECT_EQ(orderMeritRewards("100,80,1#200,80,2#300,80,3#400,80,4", 250),
              (std::vector<std::string>{"300,80,3", "400,80,4", "100,80,1", "200,80,2"}));
    // The separator at the end must not yield an empty entry, which would turn into a blank row in
    // a list.
    EXPECT_EQ(orderMeritRewards("100,80,1#", 0), (std::vector<std::string>{"100,80,1"}));
    EXPECT_TRUE(orderMeritRewards("", 0).empty());
}

TEST(RankPicturesTest, TiersAndMedals) {
    EXPECT_EQ(tierBackground(1), "bac_pai_hang_1.png");
    EXPECT_EQ(tierBackground(3), "bac_pai_hang_3.png");
    // Bounds past the third share the fourth picture, and so does 0, so a missing bound still has
    // a background to show.
    EXPECT_EQ(tierBackground(10), "bac_pai_hang_4.png");
    EXPECT_EQ(tierBackground(0), "bac_pai_hang_4.png");
    EXPECT_EQ(tierNumberFont(3), "num_huo_dong_pai_hang_01.fnt");
    EXPECT_EQ(tierNumberFont(10), "num_zhan_gong.fnt");
    EXPECT_EQ(tierCaption(1), "bac_txt_pai_hang_1.png");
    EXPECT_EQ(tierCaption(2), "bac_txt_pai_hang_2.png");
    EXPECT_EQ(rankMedal(1), "icon_first_1.png");
    EXPECT_EQ(rankMedal(2), "icon_second_2.png");
    EXPECT_EQ(rankMedal(3), "icon_third_3.png");
    // No medal is an empty name and not a default picture; the caller has to show the rank another
    // way.
    EXPECT_EQ(rankMedal(4), "");
}

// ---------------------------------------------------------------- texts from the server

struct RankingCase {
    const char* name;
    const char* text;
    // "id|name|merit|avatar|rank|level" per row
    std::vector<std::string> rows;
};

class RankingRowsTest : public ::testing::TestWithParam<RankingCase> {};

TEST_P(RankingRowsTest, ReadsWhatItCan) {
    const RankingCase& c = GetParam();
    // Each row is flattened into one string, so a single comparison covers the number of rows,
    // their order and all six fields, and a failure prints them readably.
    std::vector<std::string> got;
    for (const RankingRow& r : parseRankingRows(c.text))
        got.push_back(std::to_string(r.userId) + "|" + r.name + "|" + r.merit + "|" + r.avatar + "|" +
                      std::to_string(r.rank) + "|" + r.level);
    EXPECT_EQ(got, c.rows);
}

// A row has six fields, but a name may itself contain commas. "7,A,n,n,300,110001,1,12" splits
// into eight parts: the first is the id, the last four are merit, avatar, rank and level, and what
// lies between is the name "A,n,n". A row with fewer than six parts is dropped without losing the
// rows after it.
const RankingCase kRankings[] = {
    {"TwoRows", "7,Ann,300,110001,1,12#9,Bo,200,110002,2,8", {"7|Ann|300|110001|1|12", "9|Bo|200|110002|2|8"}},
    {"TrailingSeparatorAddsNoRow", "7,Ann,300,110001,1,12#", {"7|Ann|300|110001|1|12"}},
    {"EmptyRowsSkipped", "##7,Ann,300,110001,1,12##", {"7|Ann|300|110001|1|12"}},
    {"ShortRowSkipped", "7,Ann,300#9,Bo,200,110002,2,8", {"9|Bo|200|110002|2|8"}},
    {"CommaInTheName", "7,A,n,n,300,110001,1,12", {"7|A,n,n|300|110001|1|12"}},
    {"Empty", "", {}},
};
INSTANTIATE_TEST_SUITE_P(Texts, RankingRowsTest, ::testing::ValuesIn(kRankings),
                         testsupport::caseNames(&RankingCase::name));

TEST(ChallengeTextTest, MissingOrEmptyFieldsAreEmptyLists) {
    // The fields are the number of challenges used, the bosses on offer and those already cleared,
    // separated by '#', with commas inside the lists.
    ChallengeInfo full = parseChallengeInfo("2#80001,80002,80003#80002");
    EXPECT_EQ(full.used, 2);
    EXPECT_EQ(full.bosses, (std::vector<int>{80001, 80002, 80003}));
    EXPECT_EQ(full.cleared, (std::vector<int>{80002}));
    ChallengeInfo bare = parseChallengeInfo("1");
    EXPECT_EQ(bare.used, 1);
    EXPECT_TRUE(bare.bosses.empty());
    EXPECT_TRUE(bare.cleared.empty());
    EXPECT_EQ(parseChallengeInfo("").used, 0);
    // A negative count reads as 0, so a bad text cannot hand out extra challenges.
    EXPECT_EQ(parseChallengeInfo("-4##").used, 0);

    std::vector<int> bosses;
    long long gems = 0;
    // A redraw answer is a result flag, the new bosses and a gem number. It is accepted with flag
    // 1 and all three fields present.
    EXPECT_TRUE(parseChallengeRedraw("1#80001,80003,80002#80", bosses, gems));
    EXPECT_EQ(bosses, (std::vector<int>{80001, 80003, 80002}));
    EXPECT_EQ(gems, 80);
    // First a text without its gem field, then one that is complete but carries flag 0. Both are
    // refused, so callers must look at the result before using the outputs.
    EXPECT_FALSE(parseChallengeRedraw("1#80001", bosses, gems));
    EXPECT_FALSE(parseChallengeRedraw("0#1#2", bosses, gems));
}

// ---------------------------------------------------------------- decisions

struct PillageCase {
    const char* name;
    int energy, runsLeft;
    PillageFight fight;
};

class PillageFightTest : public ::testing::TestWithParam<PillageCase> {};

// The battle needs 6 energy.
TEST_P(PillageFightTest, EnergyIsCheckedFirst) {
    const PillageCase& c = GetParam();
    EXPECT_EQ(pillageFight(c.energy, 6, c.runsLeft), c.fight);
}

// Having exactly the 6 energy needed is enough to fight. The row short of both energy and runs
// fixes the order of the checks: energy is reported, not the runs.
const PillageCase kPillageFights[] = {
    {"Fights", 6, 1, PillageFight::Fight},
    {"NoRunsLeft", 60, 0, PillageFight::NoRuns},
    {"NoEnergyAndNoRuns", 5, 0, PillageFight::NoEnergy},
    {"NoEnergy", 5, 3, PillageFight::NoEnergy},
};
INSTANTIATE_TEST_SUITE_P(States, PillageFightTest, ::testing::ValuesIn(kPillageFights),
                         testsupport::caseNames(&PillageCase::name));

struct SweepCase {
    const char* name;
    int level;
    bool medal;
    // pillageCount is the number of runs already used today, so 4 of 5 still leaves one.
    int pillageCount, energy;
    campaign::SweepStep step;
};

class PillageSweepTest : public ::testing::TestWithParam<SweepCase> {};

// A pillage sweep of one run: the sweep opens at level 10, five runs a day,
// the battle needs 6 energy.
TEST_P(PillageSweepTest, ChecksInOrder) {
    const SweepCase& c = GetParam();
    campaign::SweepFacts facts;
    facts.type = campaign::kPillageBattle;
    facts.level = c.level;
    facts.sweepLevel = 10;
    facts.medal = c.medal;
    facts.dailyPillage = 5;
    facts.pillageCount = c.pillageCount;
    facts.energy = c.energy;
    facts.needEnergy = 6;
    // The first argument is the number of runs asked for.
    EXPECT_EQ(campaign::decideSweep(1, facts).step, c.step);
}

// Each of the first three refusals also fails the checks that come later, which pins the order: at
// level 9 the medal, the runs and the energy are missing too, yet the level is reported. Short
// energy comes last and leads to a purchase offer.
const SweepCase kSweeps[] = {
    {"Sweeps", 10, true, 4, 6, campaign::SweepStep::Sweep},
    {"BelowTheSweepLevel", 9, false, 5, 0, campaign::SweepStep::LevelTooLow},
    {"NoMedal", 12, false, 5, 0, campaign::SweepStep::NoMedal},
    {"NoRuns", 12, true, 5, 0, campaign::SweepStep::NoRunsLeft},
    {"EnergyShortOffersThePurchase", 12, true, 3, 5, campaign::SweepStep::BuyEnergy},
};
INSTANTIATE_TEST_SUITE_P(States, PillageSweepTest, ::testing::ValuesIn(kSweeps),
                         testsupport::caseNames(&SweepCase::name));

struct ChallengeCase {
    const char* name;
    // own is the daily limit of the player's VIP level; selected is the index of the chosen boss,
    // -1 for none.
    int used, own, selected;
    ChallengeFight fight;
};

class ChallengeFightTest : public ::testing::TestWithParam<ChallengeCase> {};

// The top VIP row allows 8 challenges a day (the sample table: VIP 2 allows 3, VIP 15 allows 8).
TEST_P(ChallengeFightTest, TheTopLimitThenTheVipLimitThenTheChoice) {
    const ChallengeCase& c = GetParam();
    EXPECT_EQ(challengeFight(c.used, 8, c.own, c.selected), c.fight);
}

// With 8 used and an own limit of 3 both limits are exceeded, and the top one wins, because
// recharging could not help any more. With 3 used of 3 a higher VIP level still allows more, hence
// VipLimit.
const ChallengeCase kChallengeFights[] = {
    {"Vip2Fights", 2, 3, 0, ChallengeFight::Fight},
    {"Vip2UsedUpAsksForRecharge", 3, 3, 1, ChallengeFight::VipLimit},
    {"Vip15UsedUp", 8, 8, 2, ChallengeFight::TopLimit},
    {"Vip2PastTheTopLimit", 8, 3, 0, ChallengeFight::TopLimit},
    {"Vip15Fights", 7, 8, 2, ChallengeFight::Fight},
    {"NothingChosen", 0, 3, -1, ChallengeFight::NoChoice},
};
INSTANTIATE_TEST_SUITE_P(States, ChallengeFightTest, ::testing::ValuesIn(kChallengeFights),
                         testsupport::caseNames(&ChallengeCase::name));

TEST(ChallengeRefreshTest, GemsThenTheDaysChallenges) {
    EXPECT_EQ(challengeRefresh(19, 20, 0, 3), ChallengeRefresh::NoGems);
    // Both conditions fail here, one gem short and 3 of 3 challenges used; the gems are reported
    // first.
    EXPECT_EQ(challengeRefresh(19, 20, 3, 3), ChallengeRefresh::NoGems);
    EXPECT_EQ(challengeRefresh(20, 20, 2, 3), ChallengeRefresh::Refresh);
    EXPECT_EQ(challengeRefresh(20, 20, 3, 3), ChallengeRefresh::Done);
}

struct EventButtonCase {
    const char* name;
    EventButtonState state;
    EventButton shown;
};

class EventButtonTest : public ::testing::TestWithParam<EventButtonCase> {};

// The state is filled by position, so the order of its fields must match the table. The first row
// that ends has every other condition failing as well, which puts the time check in front.
TEST_P(EventButtonTest, ChecksInOrder) { EXPECT_EQ(eventButton(GetParam().state), GetParam().shown); }

// secondsLeft, open, level, unlockLevel, attemptsLeft, bought, buyLimit, vipLevel
const EventButtonCase kEventButtons[] = {
    {"Fights", {100, true, 20, 10, 1, 0, 0, 0}, EventButton::Fight},
    {"EndedBeforeAnythingElse", {0, false, 1, 10, 0, 0, 0, 0}, EventButton::Ended},
    {"LockedEvenWithAttempts", {100, false, 20, 10, 3, 0, 0, 0}, EventButton::Locked},
    {"LevelTooLow", {100, true, 9, 10, 3, 0, 0, 0}, EventButton::Level},
    {"NoAttemptsOffersAPurchase", {100, true, 20, 10, 0, 1, 2, 3}, EventButton::Buy},
    {"PurchasesUsedAtTheTopVip", {100, true, 20, 10, 0, 7, 7, 15}, EventButton::TopLimit},
    {"PurchasesUsedBelowTheTopVip", {100, true, 20, 10, 0, 1, 1, 3}, EventButton::Recharge},
};
// Attempts are looked at after time, lock and level. With none left, an unused purchase (1 of 2)
// gives Buy; otherwise the VIP level decides: at 15 nothing higher is left, so TopLimit, and at 3
// Recharge.
INSTANTIATE_TEST_SUITE_P(States, EventButtonTest, ::testing::ValuesIn(kEventButtons),
                         testsupport::caseNames(&EventButtonCase::name));

}  // namespace
