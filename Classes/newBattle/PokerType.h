// Hand types and their classification. The deck is not a standard deck:
// several cards may share value and colour, so five of a kind exists. Higher
// numbers are stronger; when a hand fits several types the highest wins.
//
// The classifier works on plain card values and colours, so the hand manager,
// the auto battle's worker (on copies of the hand) and the arena replay share
// it without touching card nodes or tables.
#pragma once

#include <cstddef>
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

// Classifies `cards` in the order given (the rules take the first match in
// that order). `result` is emptied and receives the positions in `cards` of the
// cards that make the winning type, in the order its rule produced them (a
// run from its low end to its high end; a flush all cards in list order).
// No cards give EMPTY, a hand without a type NONE and an empty result.
POKER_TYPE classifyPokerHand(const HandCard* cards, size_t count, std::vector<int>& result);
inline POKER_TYPE classifyPokerHand(const std::vector<HandCard>& cards, std::vector<int>& result) {
    return classifyPokerHand(cards.data(), cards.size(), result);
}
