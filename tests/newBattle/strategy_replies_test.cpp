// The strategy requests' reply texts as the strategy manager and windows
// read them: damaged records are skipped and the rest still applies, and the
// delayed step's codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "newBattle/StrategyReplies.h"

namespace {

using namespace strategy;

// Fields are read by position once empty ones are dropped, whatever the status says. So "0#4" puts
// its 4 in cost, where a refusal carries its code. Text that is no number still holds its place:
// in "1#x#151001#1" the x reads as cost 0 and 151001 is still the item. Absent fields come back as
// 0 or empty text.
TEST(StrategyReplies, UseAnswerDropsEmptyFields) {
    struct Case {
        const char* raw;
        int status, cost, item, type;
        const char* data;
    };
    const Case cases[] = {
        {"1#20#151003#17#3,9$5,1", 1, 20, 151003, 17, "3,9$5,1"},
        {"##1##20#151003#17#3,9##", 1, 20, 151003, 17, "3,9"},  // runs of separators count as one
        {"1#20#151002#10#1,4^110001,110001,5,0$120001,110001,7,0", 1, 20, 151002, 10,
         "1,4^110001,110001,5,0$120001,110001,7,0"},
        {"0#4", 0, 4, 0, 0, ""},
        {"", 0, 0, 0, 0, ""},
        {"1#x#151001#1", 1, 0, 151001, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const UseAnswer a = parseUseAnswer(c.raw);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.cost, c.cost);
        EXPECT_EQ(a.itemId, c.item);
        EXPECT_EQ(a.effectType, c.type);
        EXPECT_EQ(a.data, c.data);
    }
}

// Both ends of the range count as chargeable, so a free strategy passes with 0, and 101 and -1 are
// the first values outside.
TEST(StrategyReplies, OnlyCostsFromZeroToAHundredAreCharged) {
    const std::pair<int, bool> cases[] = {{0, true}, {30, true}, {100, true}, {101, false}, {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(isChargeableCost(c.first), c.second) << c.first;
}

TEST(StrategyReplies, EffectKinds) {
    // The third list takes direct neighbours of the accepted kinds, such as 11, 29, 34 and 36, so
    // that a range test in place of the exact kinds would fail here. The two groups must also stay
    // disjoint.
    const std::vector<int> replace = {10, 30, 31, 32, 33}, change = {17, 35}, other = {0, 1, 11, 29, 34, 36};
    for (int t : replace) EXPECT_TRUE(isReplacement(t) && !isValueChange(t)) << t;
    for (int t : change) EXPECT_TRUE(isValueChange(t) && !isReplacement(t)) << t;
    for (int t : other) EXPECT_FALSE(isValueChange(t) || isReplacement(t)) << t;
}

// Records are split at "$" and their fields at ",", and each record is judged alone. In
// "3$4,x$6,,7" the first has no value, the second has one that is no number, and the third closes
// up to 6,7 because its empty field is dropped.
TEST(StrategyReplies, ValueChangesSkipImpossibleRecords) {
    struct Case {
        const char* data;
        std::vector<std::pair<int, int>> changes;
    };
    const Case cases[] = {
        {"3,9$5,1", {{3, 9}, {5, 1}}},
        {"$3,9$$", {{3, 9}}},
        {"3,14$4,0$5,13", {{5, 13}}},    // values outside 1..13
        {"-1,5$100,5$99,2", {{99, 2}}},  // indexes outside 0..99
        {"3$4,x$6,,7", {{6, 7}}},        // a missing value; empty fields are dropped
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<std::pair<int, int>> got;
        for (const ValueChange& v : parseValueChanges(c.data)) got.emplace_back(v.index, v.value);
        EXPECT_EQ(got, c.changes);
    }
}

// Positions stand before "^" and cards after it, and the two lists are paired by order before
// either side is checked. A bad entry therefore uses up its partner: with "-1,2" the card a goes
// with -1 and is lost, and 2 still gets b. The result follows the order of the positions given,
// not their size.
TEST(StrategyReplies, ReplacementsPairPositionsWithCardsWithinTheHand) {
    struct Case {
        const char* data;
        std::vector<std::pair<int, std::string>> replacements;  // position, card text
    };
    const std::string a = "110001,110001,5,0", b = "120001,110001,7,0";
    const Case cases[] = {
        {"1,4^110001,110001,5,0$120001,110001,7,0", {{1, a}, {4, b}}},
        {"4,1^110001,110001,5,0$120001,110001,7,0", {{4, a}, {1, b}}},
        {"1,7^110001,110001,5,0$120001,110001,7,0", {{1, a}}},  // position 7 lies outside a hand of seven
        {"1,1^110001,110001,5,0$120001,110001,7,0", {{1, a}}},  // a position named twice
        {"-1,2^110001,110001,5,0$120001,110001,7,0", {{2, b}}},
        {"1,2^110001,110001,15,0$120001,110001,7,0", {{2, b}}},           // a card value outside 1..13
        {"1,2,3^110001,110001,5,0$120001,110001,7,0", {{1, a}, {2, b}}},  // a position without a card
        {"1^110001,110001,5,0$120001,110001,7,0", {{1, a}}},
        {"^110001,110001,5,0", {}},
        {"1,2", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<std::pair<int, std::string>> got;
        for (const Replacement& r : parseReplacements(c.data, 7)) got.emplace_back(r.position, r.card.toText());
        EXPECT_EQ(got, c.replacements);
    }
    // The second argument is the hand size and positions count from 0, so 5 is already one past
    // the end of a hand of five.
    EXPECT_TRUE(parseReplacements("5^110001,110001,5,0", 5).empty()) << "the hand has five cards";
}

// The index is the record's place in the offer, counted before damaged records are dropped. With
// "bad" in the middle the last card keeps index 2, which matters because a choice is sent back to
// the server by this number.
TEST(StrategyReplies, OfferedCardsKeepTheirOfferPosition) {
    struct Case {
        const char* raw;
        bool multiple;
        std::vector<std::pair<int, int>> cards;  // index, value
    };
    const Case cases[] = {
        {"1#30#152001#34#110001,110001,5,0$120001,110001,7,0$120002,110001,1,0", true, {{0, 5}, {1, 7}, {2, 1}}},
        {"1#30#152001#34#110001,110001,5,0$bad$120002,110001,1,0", true, {{0, 5}, {2, 1}}},
        {"1#30#152002#35#110001,110001,5,0", false, {{0, 5}}},  // not an offer (34)
        {"0#30#152001#34#110001,110001,5,0", false, {{0, 5}}},  // not a status-1 answer
        {"1#30#152001#34", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // The kind of answer and its cards are read independently: an offer without cards is still
        // an offer, and cards are parsed from answers that are no offer at all.
        EXPECT_EQ(isMultipleOffer(c.raw), c.multiple);
        std::vector<std::pair<int, int>> got;
        for (const Poker& p : parseOffer(c.raw)) got.emplace_back(p.index, p.value);
        EXPECT_EQ(got, c.cards);
    }
}

// A record needs both an index and a card. An empty index before "#" reads as 0, while a negative
// index, a card value of 0 or a missing card drops the record.
TEST(StrategyReplies, ChosenCardsNameAHandIndexAndACard) {
    struct Case {
        const char* payload;
        std::vector<std::pair<int, std::string>> cards;
    };
    const Case cases[] = {
        {"2#120003,110001,9,0$5#110001,110001,1,0", {{2, "120003,110001,9,0"}, {5, "110001,110001,1,0"}}},
        {"2#120003,110001,9,0$#110001,110001,1,0$x", {{2, "120003,110001,9,0"}, {0, "110001,110001,1,0"}}},
        {"2#120003,110001,0,0$-1#110001,110001,1,0$3", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        std::vector<std::pair<int, std::string>> got;
        for (const ChosenCard& chosen : parseChosenCards(c.payload)) {
            // The card text has no field for the hand index, so the parser has to copy it onto the
            // card.
            EXPECT_EQ(chosen.card.index, chosen.handIndex);
            got.emplace_back(chosen.handIndex, chosen.card.toText());
        }
        EXPECT_EQ(got, c.cards);
    }
}

// The first "|" ends the status and cost, and the script is rebuilt as "1#" plus everything after
// it. Empty parts survive, so "1#20||9#1" becomes "1#|9#1". Without any "|" there is no script,
// and the cost stays 0 even though "1#30" names one.
TEST(StrategyReplies, FriendAnswerKeepsTheScriptWithoutItsCostRecord) {
    struct Case {
        const char* raw;
        bool script;
        int cost;
        const char* attack;
    };
    const Case cases[] = {
        {"1#30|22#110003#1#13#0|9#1#2#3#4", true, 30, "1#22#110003#1#13#0|9#1#2#3#4"},
        {"1#20||9#1#2#3#4", true, 20, "1#|9#1#2#3#4"},
        {"1#30|", true, 30, "1#"},
        {"1#30", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const FriendAnswer a = parseFriendAnswer(c.raw);
        EXPECT_EQ(a.hasScript, c.script);
        EXPECT_EQ(a.cost, c.cost);
        EXPECT_EQ(a.attackText, c.attack);
    }
}

TEST(StrategyReplies, RefusalCodesAndTheirTexts) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"0#1", "物品错误"},
        {"0#2", "找不到战斗"},
        {"0#3", "物品类型错误"},
        {"0#4", "sp不足"},
        {"0#5", "找不到好友"},
        {"0#6", ""},
        {"0#", ""},
        {"0", ""},
    };
    // Unknown and absent codes both end in an empty key, so a caller can tell "nothing to show"
    // from a known refusal.
    for (const auto& c : cases) EXPECT_EQ(refusalTextKey(refusalCode(c.first)), c.second) << c.first;
}

// A step packs its kind in front of five digits. For a value change these are the index times 100
// plus the value: 17, index 3, value 9 gives 1700000 + 300 + 9 = 1700309. For a replacement they
// hold a bit mask: bits 1 and 4 make 18, hence 1000018.
TEST(StrategyReplies, StepCodes) {
    EXPECT_EQ(valueChangeCode(3, 9), 1700309);
    EXPECT_EQ(valueChangeCode(0, 13), 1700013);
    EXPECT_EQ(replacementCode(0b10010), 1000018);
    struct Case {
        int code, kind;
        unsigned mask;
        int index, value;
    };
    const Case cases[] = {
        {1700309, 17, 0, 3, 9},    {1700013, 17, 0, 0, 13}, {3500601, 35, 0, 6, 1}, {1000018, 10, 0b10010, 0, 0},
        {3000127, 30, 0x7f, 0, 0}, {3400001, 34, 0, 0, 0},  {900001, 9, 0, 0, 0},   {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The kind decides how the five digits are read. 3000127 is a replacement, so 127 becomes
        // the mask 0x7f, while kinds such as 34 and 9 belong to neither group and leave mask,
        // index and value at 0.
        const Step s = decodeStep(c.code);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.mask, c.mask);
        EXPECT_EQ(s.index, c.index);
        EXPECT_EQ(s.value, c.value);
    }
}

}  // namespace
