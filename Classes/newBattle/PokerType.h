// Hand types and their classification. The deck is not a standard deck:
// several cards may share value and colour, so five of a kind exists. Higher
// numbers are stronger; when a hand fits several types the highest wins.
//
// The classifier works on plain card values and colours, so the hand manager,
// the auto battle's worker (on copies of the hand) and the arena replay share
// it without touching card nodes or tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum POKER_TYPE : int {
    EMPTY = -1,              // no cards given
    NONE = 0,                // no type found
    PAIR = 1,                // two cards of one value
    RUN3 = 2,                // three consecutive values
    TWO_PAIRS = 3,           // two pairs of different values
    RUN4 = 4,                // four consecutive values
    FLUSH = 5,               // five or more cards, all of one colour
    THREE_OF_A_KIND = 6,     // three cards of one value
    THREE_SEVENS = 7,        // three of a kind of value 7
    RUN5 = 8,                // five consecutive values
    FULL_HOUSE = 9,          // three of one value and two of another
    FOUR_OF_A_KIND = 11,     // four cards of one value
    ROYAL_RUN = 12,          // 10, J, Q, K, A
    FLUSH_FULL_HOUSE = 13,   // a full house of one colour
    FIVE_OF_A_KIND = 15,     // five cards of one value
    STRAIGHT_FLUSH = 16,     // five consecutive values of one colour
    FLUSH_FIVE = 17,         // five of a kind of one colour
    FIVE_SEVENS = 18,        // five of a kind of value 7
    FLUSH_FIVE_SEVENS = 19,  // five sevens of one colour
    ROYAL_FLUSH = 20,        // 10, J, Q, K, A of one colour
};

// What the classifier needs of a card: its value (1 Ace .. 13 King) and its
// colour (the unit row's card colour).
struct HandCard {
    int value = 0;
    int colour = 0;
};

// The cards that make a hand's type: up to five positions in the given list,
// in the order the type's rule produced them (a run from its low end to its
// high end), or every given card in list order (a flush). Plain storage, so a
// caller that classifies again and again allocates nothing.
struct PokerTypeCards {
    int size = 0;  // positions in `at`; the card count for a flush
    int at[5] = {};
    bool all = false;  // a flush: every given card, `at` unused
};

// Classifies `cards` in the order given (the rules take the first match in
// that order). No cards give EMPTY, a hand without a type NONE and no cards.
POKER_TYPE classifyPokerHand(const HandCard* cards, size_t count, PokerTypeCards& found);
// The same with the positions listed in `result` (emptied first).
POKER_TYPE classifyPokerHand(const HandCard* cards, size_t count, std::vector<int>& result);
inline POKER_TYPE classifyPokerHand(const std::vector<HandCard>& cards, std::vector<int>& result) {
    return classifyPokerHand(cards.data(), cards.size(), result);
}

// The rules one detector after another, each on the whole list, as they are
// stated: the reference that classifyPokerHand is held to (the same type and
// cards for every hand), and what it uses for a hand holding a value outside
// 1..13, which no dealt card has.
POKER_TYPE classifyPokerHandByRules(const HandCard* cards, size_t count, PokerTypeCards& found);
