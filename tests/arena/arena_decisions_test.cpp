// The arena screens' decisions as tables: the editors' confirm and the battle
// purchase, the "+" button, a challenge during the cool-down, prices and
// countdowns, the reward badge, the cards' places, the store's prices and
// refresh label, the claim order, the points bar and the report ages.
#include <gtest/gtest.h>

#include "arena/ArenaDecisions.h"
#include "model/ShopManager.h"
#include "support/CaseNames.h"

namespace {

using namespace arena;

// ---------------------------------------------------------------- editors' confirm and the purchase

struct ConfirmCase {
    // One row feeds both attackConfirm and battlePurchase. The purchase column is filled in even
    // where the confirm offers none, because the two functions are checked independently.
    const char* name;
    int battlesLeft;
    bool complete;
    // A purchase needs bought below vipLimit: 2 of 2 is already NeedVip, and a limit of 0 refuses
    // the first one.
    int bought, vipLimit;
    long long gems;
    int price;
    AttackConfirm confirm;
    BattlePurchase purchase;  // what the purchase offered by the confirm would do
};

class ConfirmTest : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmTest, ConfirmAndPurchaseFollowTheNumbers) {
    const ConfirmCase& c = GetParam();
    EXPECT_EQ(attackConfirm(c.battlesLeft, c.complete), c.confirm);
    EXPECT_EQ(battlePurchase(c.bought, c.vipLimit, c.gems, c.price), c.purchase);
}

// Battles left are looked at before the team, so 0 left with an incomplete team still offers a
// purchase. Gems equal to the price are enough: 100 for 100 buys, 49 for 50 is NeedGems. In the
// row with 2 bought of 2, 1000 gems do not help against the VIP limit.
const ConfirmCase kConfirmCases[] = {
    {"NoBattlesLeftOffersAPurchase", 0, true, 0, 2, 50, 50, AttackConfirm::OfferPurchase, BattlePurchase::Buy},
    {"NoBattlesEvenWithAnIncompleteTeam", 0, false, 1, 2, 100, 50, AttackConfirm::OfferPurchase, BattlePurchase::Buy},
    {"NegativeCountIsNoneLeft", -1, true, 0, 2, 49, 50, AttackConfirm::OfferPurchase, BattlePurchase::NeedGems},
    {"IncompleteTeamIsRefused", 3, false, 0, 2, 0, 50, AttackConfirm::Incomplete, BattlePurchase::NeedGems},
    {"CompleteTeamSavesAndFights", 1, true, 2, 2, 1000, 100, AttackConfirm::SaveAndFight, BattlePurchase::NeedVip},
    {"VipLimitZeroNeedsVip", 5, true, 0, 0, 1000, 50, AttackConfirm::SaveAndFight, BattlePurchase::NeedVip},
    {"GemsExactlyThePrice", 0, true, 3, 10, 100, 100, AttackConfirm::OfferPurchase, BattlePurchase::Buy},
};
// The name column becomes the suffix of the test's name, so within a table it must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Editors, ConfirmTest, ::testing::ValuesIn(kConfirmCases),
                         testsupport::caseNames(&ConfirmCase::name));

// ---------------------------------------------------------------- "+" and the challenge

struct PlusCase {
    const char* name;
    // max is the number of free battles, topLimit what the highest VIP level allows, and left the
    // battles still to fight.
    int max, topLimit, left;
    PlusButton result;
};

class PlusTest : public ::testing::TestWithParam<PlusCase> {};

TEST_P(PlusTest, PlusButtonDecides) {
    const PlusCase& c = GetParam();
    EXPECT_EQ(plusButton(c.max, c.topLimit, c.left), c.result);
}

// The limit is decided first: with topLimit 5 not above max 5 the answer is LimitReached, although
// only 2 battles are left. Above it, 5 left of 5 is full and 4 left asks.
const PlusCase kPlusCases[] = {
    {"TopVipAllowsNoMoreThanTheFreeBattles", 5, 5, 2, PlusButton::LimitReached},
    {"TopVipBelowTheFreeBattles", 5, 0, 0, PlusButton::LimitReached},
    {"FiveLeftIsFull", 5, 20, 5, PlusButton::BattlesFull},
    {"FourLeftAsks", 5, 20, 4, PlusButton::AskToBuy},
    {"NoneLeftAsks", 5, 20, 0, PlusButton::AskToBuy},
};
INSTANTIATE_TEST_SUITE_P(MainPage, PlusTest, ::testing::ValuesIn(kPlusCases), testsupport::caseNames(&PlusCase::name));

struct ChallengeCase {
    const char* name;
    // Both are points on the same clock; a next of 0 means that no cool-down was set.
    long now, next;
    bool defenceComplete;
    Challenge result;
};

class ChallengeTest : public ::testing::TestWithParam<ChallengeCase> {};

TEST_P(ChallengeTest, ChallengeDecides) {
    const ChallengeCase& c = GetParam();
    EXPECT_EQ(challenge(c.now, c.next, c.defenceComplete), c.result);
}

// The cool-down comes before the team: at 1000 with next 1001 clearance is offered whether or not
// the defence is complete. It is over when now equals next, as 1001 against 1001 shows, and only
// then does an incomplete defence lead to FetchTeamsFirst.
const ChallengeCase kChallengeCases[] = {
    {"CoolingDownOffersClearanceEvenWithATeam", 1000, 1001, true, Challenge::OfferClearance},
    {"CoolingDownWithoutATeam", 1000, 1300, false, Challenge::OfferClearance},
    {"CoolDownEndedOpensTheEditor", 1001, 1001, true, Challenge::OpenEditor},
    {"NoCoolDownOpensTheEditor", 1000, 0, true, Challenge::OpenEditor},
    {"IncompleteDefenceFetchesTheTeams", 1000, 0, false, Challenge::FetchTeamsFirst},
};
INSTANTIATE_TEST_SUITE_P(MainPage, ChallengeTest, ::testing::ValuesIn(kChallengeCases),
                         testsupport::caseNames(&ChallengeCase::name));

// ---------------------------------------------------------------- texts of prices and times

TEST(ArenaTexts, ChangePriceAndRecharge) {
    // Zero and negative prices show the word for free; from 1 upwards the plain number is shown.
    EXPECT_EQ(changePriceText(0, "免费"), "免费");
    EXPECT_EQ(changePriceText(-3, "免费"), "免费");
    EXPECT_EQ(changePriceText(1, "免费"), "1");
    EXPECT_EQ(changePriceText(100, "免费"), "100");
    EXPECT_FALSE(needsRecharge(0, 0)) << "a free change is sent without gems";
    // The gems held come first and the price second: 56 against 57 is one short, while 57 against
    // 57 is enough.
    EXPECT_TRUE(needsRecharge(56, 57));
    EXPECT_FALSE(needsRecharge(57, 57));
    EXPECT_TRUE(needsRecharge(49, 50));
}

struct CountdownCase {
    const char* name;
    long remaining;
    const char* text;
};

class CountdownTest : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(CountdownTest, MinutesAndTwoDigitSeconds) { EXPECT_EQ(countdownText(GetParam().remaining), GetParam().text); }

// Minutes are not split into hours: 3700 is 61 * 60 + 40, hence "61:40". Seconds keep two digits,
// and a time already past stays at "0:00" instead of turning negative.
const CountdownCase kCountdownCases[] = {
    {"TwoMinutesFive", 125, "2:05"}, {"FiftyNine", 59, "0:59"},   {"Zero", 0, "0:00"},
    {"Past", -20, "0:00"},           {"Unpadded", 3700, "61:40"}, {"Ten", 10, "0:10"},
};
INSTANTIATE_TEST_SUITE_P(MainPage, CountdownTest, ::testing::ValuesIn(kCountdownCases),
                         testsupport::caseNames(&CountdownCase::name));

struct AgeCase {
    const char* name;
    // Seconds before the fixed present; a negative age puts the report in the future.
    long age;
    const char* text;
};

class ReportAgeTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(ReportAgeTest, NumberBeforeTheWord) {
    // Each word differs from the others, so the text shows which unit was chosen.
    const AgeWords words{"now", "s", "m", "h", "d"};
    EXPECT_EQ(reportAge(1700000000, 1700000000 - GetParam().age, words), GetParam().text);
}

// The largest whole unit is used and the rest is cut off: 3599 / 60 gives 59 minutes, and 86399 /
// 3600 gives 23 hours. The rows sit on both sides of each change of unit. Days are the last unit,
// so 864000 is "10d", and ages of 0 or less read "now".
const AgeCase kAgeCases[] = {
    {"Future", -5, "now"},   {"SameSecond", 0, "now"},
    {"OneSecond", 1, "1s"},  {"FiftyNineSeconds", 59, "59s"},
    {"OneMinute", 60, "1m"}, {"LastMinuteOfTheHour", 3599, "59m"},
    {"OneHour", 3600, "1h"}, {"LastHourOfTheDay", 86399, "23h"},
    {"OneDay", 86400, "1d"}, {"TenDays", 864000, "10d"},
};
INSTANTIATE_TEST_SUITE_P(Reports, ReportAgeTest, ::testing::ValuesIn(kAgeCases),
                         testsupport::caseNames(&AgeCase::name));

// ---------------------------------------------------------------- reward badge, claims, bar

struct RewardCase {
    const char* name;
    // claimed is the value of the highest threshold already claimed, not a number of claims.
    int points, claimed;
    bool ready;
};

class RewardFlagTest : public ::testing::TestWithParam<RewardCase> {};

TEST_P(RewardFlagTest, ReadyWhileAReachedThresholdIsUnclaimed) {
    const std::vector<int> thresholds = {10, 50, 100, 200};
    EXPECT_EQ(rewardReady(thresholds, GetParam().points, GetParam().claimed), GetParam().ready);
}

// The flag is set when a threshold lies at or below the points and above claimed. With 60 points
// the reached ones are 10 and 50: claimed 10 leaves 50 open, claimed 50 leaves nothing. A claimed
// value above the points, 50 against 20, is not ready either.
const RewardCase kRewardCases[] = {
    {"BelowEveryThreshold", 9, 0, false},  {"FirstReached", 10, 0, true},   {"ClaimedTheHighestReached", 60, 50, false},
    {"ClaimedOnlyTheFirst", 60, 10, true}, {"AllClaimed", 500, 200, false}, {"ClaimedAboveThePoints", 20, 50, false},
};
INSTANTIATE_TEST_SUITE_P(MainPage, RewardFlagTest, ::testing::ValuesIn(kRewardCases),
                         testsupport::caseNames(&RewardCase::name));

// Rows count from 1 while the flags count from 0, so row 2 depends on the flag at index 0. With
// only the first flag set, row 2 may be claimed and row 3 still waits for row 2.
TEST(ArenaPoints, ClaimsGoInOrder) {
    const std::vector<bool> none = {false, false, false};
    const std::vector<bool> first = {true, false, false};
    EXPECT_TRUE(claimInOrder(none, 1));
    EXPECT_FALSE(claimInOrder(none, 2)) << "row 2 waits for row 1";
    EXPECT_TRUE(claimInOrder(first, 2));
    EXPECT_FALSE(claimInOrder(first, 3));
    EXPECT_FALSE(claimInOrder(first, 0)) << "the rules row is no reward";
    EXPECT_FALSE(claimInOrder(first, 4)) << "past the last row";
}

// Halving drops the remainder, so 5 points give 2 rows and 1 point gives none. 25 would give 12
// and is capped at 10; negative points give 0.
TEST(ArenaPoints, BarRowsAreHalfThePointsUpToTen) {
    const std::pair<int, int> cases[] = {{5, 2}, {25, 10}, {20, 10}, {21, 10}, {0, 0}, {1, 0}, {-4, 0}};
    for (auto [points, rows] : cases) EXPECT_EQ(barRows(points), rows) << points;
}

// ---------------------------------------------------------------- cards, ranking

TEST(ArenaCards, PositionsAndKnives) {
    EXPECT_FLOAT_EQ(cardX(0), 232.f);
    EXPECT_FLOAT_EQ(cardX(4), 888.f);
    // The two deals end at slightly different places and their steps are uneven (169, 169, 166,
    // 169 in the first), so each position is listed instead of computed from a spacing.
    const float first[] = {235, 404, 573, 739, 908};
    const float change[] = {232, 399, 563, 727, 891};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(firstDealX(i), first[i]) << i;
        EXPECT_FLOAT_EQ(changeDealX(i), change[i]) << i;
    }
    EXPECT_EQ(knifeDrops(0), 0) << "no card, no knife: the lock goes at once";
    EXPECT_EQ(knifeDrops(4), 4);
    EXPECT_EQ(knifeDrops(5), 5);
    // There are five card places, so a larger count still drops five knives.
    EXPECT_EQ(knifeDrops(9), 5);
}

TEST(ArenaRanking, BadgesAndArrows) {
    EXPECT_EQ(rankBadge(1), "icon_first_1.png");
    EXPECT_EQ(rankBadge(3), "icon_third_3.png");
    EXPECT_EQ(rankBadge(4), "");
    EXPECT_EQ(rankBadge(0), "");
    // The argument is the change of the rank number, where a larger number is a worse place; a
    // positive change therefore points down.
    EXPECT_EQ(rankArrow(3), "down") << "a grown rank number fell";
    EXPECT_EQ(rankArrow(-2), "up");
    EXPECT_EQ(rankArrow(0), "");
}

// ---------------------------------------------------------------- store

struct PriceCase {
    const char* name;
    // The discount is in hundredths of a percent of the price to pay: 8000 means 80 percent and
    // 10000 the full price.
    int price, discount;
    long long shown;
    const char* badge;
    long long balance;
    bool red;
};

class ShownPriceTest : public ::testing::TestWithParam<PriceCase> {};

TEST_P(ShownPriceTest, ShownPriceBadgeAndColour) {
    const PriceCase& c = GetParam();
    Goods goods;
    goods.price = c.price;
    goods.discount = c.discount;
    EXPECT_EQ(goods.shownPrice(), c.shown);
    EXPECT_EQ(discountBadge(c.discount), c.badge);
    // The balance is compared with the discounted price: 85 covers 80 and is not red, although the
    // full price is 100.
    EXPECT_EQ(priceIsRed(c.balance, goods.shownPrice()), c.red);
}

// The discount is cut to a whole percent before it is applied: 8050 becomes 80, and 1959 * 80 /
// 100 is 1567 after truncation, where 80.5 percent would give 1576. A balance equal to the price
// is not red; 24 against 25 is.
const PriceCase kPriceCases[] = {
    {"EightyPercent", 100, 8000, 80, "discount_80.png", 85, false},
    {"FullPriceHasNoBadge", 100, 10000, 100, "", 90, true},
    {"DiscountTruncatesToWholePercent", 1959, 8050, 1567, "discount_80.png", 1567, false},
    {"HalfPriceJustShort", 50, 5000, 25, "discount_50.png", 24, true},
};
INSTANTIATE_TEST_SUITE_P(Store, ShownPriceTest, ::testing::ValuesIn(kPriceCases),
                         testsupport::caseNames(&PriceCase::name));

TEST(ArenaStore, CurrencyNames) {
    EXPECT_EQ(currencyName(0), "铜钱");
    EXPECT_EQ(currencyName(1), "宝石");
    EXPECT_EQ(currencyName(2), "令牌");
    // An unknown currency number gives an empty name.
    EXPECT_EQ(currencyName(3), "");
}

struct RefreshCase {
    const char* name;
    // Hours of the day; a refresh of -1 means there is none, and the label is then empty.
    int hour, refresh;
    const char* label;
};

class RefreshLabelTest : public ::testing::TestWithParam<RefreshCase> {};

// "T" and "M" stand in for the words for today and tomorrow. A refresh hour later than the current
// one is today's; an equal or earlier one is tomorrow's, so 12 against 12 gives "M12:00".
TEST_P(RefreshLabelTest, TodayBeforeTheHourElseTomorrow) {
    EXPECT_EQ(refreshLabel(GetParam().hour, GetParam().refresh, "T", "M"), GetParam().label);
}

// The refresh hours 5, 12 and 21: the next one after the store's hour and the
// server's hour.
const RefreshCase kRefreshCases[] = {
    {"AfterNineInTheEveningTomorrowAtFive", 22, 5, "M5:00"},
    {"BeforeMidnightTomorrow", 23, 5, "M5:00"},
    {"AfterMidnightTodayAtFive", 3, 5, "T5:00"},
    {"MorningTodayAtNoon", 9, 12, "T12:00"},
    {"AtTheHourItself", 12, 12, "M12:00"},
    {"NoHour", 9, -1, ""},
};
INSTANTIATE_TEST_SUITE_P(Store, RefreshLabelTest, ::testing::ValuesIn(kRefreshCases),
                         testsupport::caseNames(&RefreshCase::name));

}  // namespace
