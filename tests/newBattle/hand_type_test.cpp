// Hand classification as one table: every type with its order-dependent
// variants, the Ace above the King and below the 2, more than five cards and
// fewer, and which cards make the result in which order.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "newBattle/PokerType.h"
#include "support/CaseNames.h"

namespace {

// "5h 9d As": value (A 2-9 T J Q K) and colour (h d c s: 21 to 24).
std::vector<HandCard> hand(const std::string& text) {
    std::vector<HandCard> cards;
    std::istringstream in(text);
    std::string card;
    while (in >> card) {
        const std::string values = "A23456789TJQK", colours = "hdcs";
        cards.push_back(
            HandCard{static_cast<int>(values.find(card[0])) + 1, 21 + static_cast<int>(colours.find(card[1]))});
    }
    return cards;
}

struct HandCase {
    const char* name;
    const char* cards;
    POKER_TYPE type;
    std::vector<int> result;  // positions in the given list
};

void PrintTo(const HandCase& c, std::ostream* out) { *out << c.name; }

class HandTypeTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandTypeTest, ClassifiesAndNamesTheCardsOfTheType) {
    const HandCase& c = GetParam();
    std::vector<int> result{99};  // emptied first
    EXPECT_EQ(classifyPokerHand(hand(c.cards), result), c.type);
    EXPECT_EQ(result, c.result);
}

const HandCase kHands[] = {
    {"NoCards", "", EMPTY, {}},
    {"OneCard", "7h", NONE, {}},
    {"NothingInFive", "2h 5d 9s Jc Kh", NONE, {}},
    {"PairIsTheLaterCardFirst", "9h 5d 9s", PAIR, {2, 0}},
    {"PairIsTheFirstCardsPair", "5h 9d 9s 5c", TWO_PAIRS, {3, 0, 2, 1}},
    {"TwoPairsInFour", "5h 5d 9s 9c", TWO_PAIRS, {1, 0, 3, 2}},
    {"Run3FromTheLowEnd", "4h 2d 3s", RUN3, {1, 2, 0}},
    {"Run3QueenKingAce", "Qh Kd As", RUN3, {0, 1, 2}},
    {"Run3AceTwoThree", "Ah 2d 3s", RUN3, {0, 1, 2}},
    {"Run3AceTwoThreeTakesTheLastAce", "Ah Ad 2s 3c", RUN3, {1, 2, 3}},
    {"Run3EqualCardTakesThePlace", "2h 2d 3s 4c", RUN3, {1, 2, 3}},
    {"KingAceTwoIsNoRun", "Kh Ad 2s", NONE, {}},
    {"KingAceIsNoRun", "Kh As", NONE, {}},
    {"Run4ExtendsDownwards", "2h 3d 4s Ad", RUN4, {3, 0, 1, 2}},
    {"Run4ExtendsUpwards", "2h 3d 4s 5h", RUN4, {0, 1, 2, 3}},
    {"Run4AceAfterKing", "Kh Qd As Jc", RUN4, {3, 1, 0, 2}},
    {"Run5AceLow", "Ah 2d 3s 4h 5d", RUN5, {0, 1, 2, 3, 4}},
    {"Run5LowestRunFirst", "2h 3d 4s 5h Ad", RUN5, {4, 0, 1, 2, 3}},
    {"FourOfOneColourIsNoFlush", "2h 5h 9h Jh", NONE, {}},
    {"FlushOverPair", "2h 8h 5h 9h 8h", FLUSH, {0, 1, 2, 3, 4}},
    {"FlushOfSix", "2h 4h 6h 8h Th Qh", FLUSH, {0, 1, 2, 3, 4, 5}},
    {"FlushOverRun4", "3h 4h 4h 5h 6h", FLUSH, {0, 1, 2, 3, 4}},
    {"ThreeOfAKindOverFlush", "8h 8h 2h 8h 5h", THREE_OF_A_KIND, {3, 1, 0}},
    {"ThreeOfAKind", "5h 5d 5s", THREE_OF_A_KIND, {2, 1, 0}},
    {"ThreeSevens", "7h 7d 7s", THREE_SEVENS, {2, 1, 0}},
    {"ThreeSevensAmongOthers", "7h 2d 7s 9c 7d", THREE_SEVENS, {4, 2, 0}},
    {"FullHouse", "5h 5d 5s 9h 9d", FULL_HOUSE, {2, 1, 0, 4, 3}},
    {"FullHouseOnTheFirstPair", "9h 7d 7s 9c 7h", FULL_HOUSE, {4, 3, 0, 2, 1}},
    {"FourOfAKind", "5h 5d 5s 5c 9h", FOUR_OF_A_KIND, {3, 2, 1, 0}},
    {"RoyalRun", "Th Jd Qs Kh Ad", ROYAL_RUN, {0, 1, 2, 3, 4}},
    {"FlushFullHouse", "5h 5h 5h 9h 9h", FLUSH_FULL_HOUSE, {2, 1, 0, 4, 3}},
    {"FiveOfAKind", "9h 9d 9s 9c 9h", FIVE_OF_A_KIND, {4, 3, 2, 1, 0}},
    {"StraightFlushAceLow", "Ah 2h 3h 4h 5h", STRAIGHT_FLUSH, {0, 1, 2, 3, 4}},
    {"FlushFive", "9s 9s 9s 9s 9s", FLUSH_FIVE, {4, 3, 2, 1, 0}},
    {"FiveSevens", "7h 7d 7s 7c 7h", FIVE_SEVENS, {4, 3, 2, 1, 0}},
    {"FlushFiveSevens", "7d 7d 7d 7d 7d", FLUSH_FIVE_SEVENS, {4, 3, 2, 1, 0}},
    {"RoyalFlush", "Ad Kd Qd Jd Td", ROYAL_FLUSH, {4, 3, 2, 1, 0}},
    // More than five cards: the types build on the first pair found, so a
    // better hand after it can be missed.
    {"SevenCardsBuildOnTheFirstPair", "3h 3d 8s 8c 8h 8d Kh", FULL_HOUSE, {4, 1, 0, 3, 2}},
};

INSTANTIATE_TEST_SUITE_P(Table, HandTypeTest, ::testing::ValuesIn(kHands),
                         [](const ::testing::TestParamInfo<HandCase>& info) { return std::string(info.param.name); });

// The classifier counts the cards once and answers every rule from the
// counts; the rules as stated walk the list for each detector. Over many
// dealt hands both give the same type and the same cards in the same order.
// The battle deals values 1..13 at random to the units of a legion (a few
// colours); narrower deals reach the rare types.
struct DealCase {
    const char* name;
    int cards;                       // per hand
    std::vector<int> values;         // dealt from, at random
    int colours;                     // 21 .. 20 + colours
    std::set<POKER_TYPE> mustReach;  // the deal is wide enough to test these
};

void PrintTo(const DealCase& c, std::ostream* out) { *out << c.name; }

class DealtHandsTest : public ::testing::TestWithParam<DealCase> {};

TEST_P(DealtHandsTest, CountedClassifierAgreesWithTheRules) {
    const DealCase& c = GetParam();
    std::mt19937 rng(20240611);
    std::set<POKER_TYPE> reached;
    std::vector<HandCard> hand(static_cast<size_t>(c.cards));
    for (int deal = 0; deal < 50000; ++deal) {
        for (HandCard& card : hand)
            card = HandCard{c.values[rng() % c.values.size()], 21 + static_cast<int>(rng() % c.colours)};
        PokerTypeCards counted, listed;
        const POKER_TYPE type = classifyPokerHand(hand.data(), hand.size(), counted);
        ASSERT_EQ(type, classifyPokerHandByRules(hand.data(), hand.size(), listed)) << deal;
        ASSERT_EQ(counted.all, listed.all) << deal;
        ASSERT_EQ(std::vector<int>(counted.at, counted.at + (counted.all ? 0 : counted.size)),
                  std::vector<int>(listed.at, listed.at + (listed.all ? 0 : listed.size)))
            << deal;
        ASSERT_EQ(counted.size, listed.size) << deal;
        reached.insert(type);
    }
    for (POKER_TYPE type : c.mustReach) EXPECT_TRUE(reached.count(type)) << "type " << type << " never dealt";
}

const std::vector<int> kAllValues = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

const DealCase kDeals[] = {
    {"BattleDeal", 5, kAllValues, 4, {NONE, PAIR, RUN3, TWO_PAIRS, RUN4, FLUSH, THREE_OF_A_KIND, RUN5}},
    {"FullHand", 7, kAllValues, 4, {TWO_PAIRS, RUN4, THREE_SEVENS, RUN5, FULL_HOUSE, FOUR_OF_A_KIND, ROYAL_RUN}},
    {"TenCards", 10, kAllValues, 3, {FULL_HOUSE, FOUR_OF_A_KIND, ROYAL_RUN, FIVE_OF_A_KIND}},
    {"TwoCards", 2, kAllValues, 2, {NONE, PAIR}},
    {"FewValuesOneColour", 5, {7, 9, 12}, 1, {FLUSH, FLUSH_FULL_HOUSE, FLUSH_FIVE, FLUSH_FIVE_SEVENS}},
    {"FewValuesTwoColours", 6, {2, 7, 13}, 2, {FULL_HOUSE, FOUR_OF_A_KIND, FIVE_OF_A_KIND, FIVE_SEVENS}},
    {"HighRunsOneColour", 5, {10, 11, 12, 13, 1}, 1, {ROYAL_FLUSH, FLUSH}},
    {"LowRunsOneColour", 5, {1, 2, 3, 4, 5, 6}, 1, {STRAIGHT_FLUSH, FLUSH}},
    {"AceLowRuns", 4, {1, 2, 3, 4, 13}, 3, {RUN3, RUN4, TWO_PAIRS}},
    // Values no card is dealt with go to the rules as stated; the answers stay the same.
    {"ValuesOutsideTheDeck", 6, {0, 1, 2, 3, 13, 14, -1}, 2, {RUN3, PAIR}},
};

INSTANTIATE_TEST_SUITE_P(Deals, DealtHandsTest, ::testing::ValuesIn(kDeals), testsupport::caseNames(&DealCase::name));

}  // namespace
