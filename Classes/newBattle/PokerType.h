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

// Where the colour of a single card is read again: the rare types that ask
// whether five of the cards share a colour read them from the caller's own
// cards, so the reader keeps no colours of its own.
struct HandColours {
    const void* cards = nullptr;
    int (*colourAt)(const void* cards, int pos) = nullptr;
    int operator()(int pos) const { return colourAt(cards, pos); }
};

// Reads a hand in one pass, counting as it goes, and classifies it as
// classifyPokerHand does: for a caller that walks a list of its own, with no
// copy of the hand first. It holds up to kMostCards cards of values 1..13;
// read() is false for a hand with more cards or another value, and such a
// hand is classified by classifyPokerHandByRules. What it keeps fits in
// registers while it reads: how many cards of each value (four bits each),
// the value of each card by its place (four bits each), and whether all
// cards share one colour. Where the cards of a value stand follows from the
// values by place when a rule asks.
class PokerHandReader {
public:
    static constexpr int kMostCards = 15;

    // Reads the cards of `hand` in order, `card(element)` giving each one's
    // HandCard.
    template <class Hand, class Card>
    bool read(const Hand& hand, Card&& card) {
        uint64_t counts = 0, values = 0;
        int n = 0, colour = 0;
        bool oneColour = true;
        for (const auto& element : hand) {
            const HandCard c = card(element);
            if (n == kMostCards || static_cast<unsigned>(c.value - 1) > 12u) return false;
            counts += uint64_t{1} << (4 * c.value);
            values |= static_cast<uint64_t>(c.value) << (4 * n);
            if (n == 0) colour = c.colour;
            oneColour &= c.colour == colour;
            ++n;
        }
        counts_ = counts;
        values_ = values;
        n_ = n;
        oneColour_ = oneColour;
        return true;
    }
    int size() const { return n_; }
    // The type of the cards read (EMPTY for none) and the cards that make it;
    // `colours` gives the colour of the card at a place of the hand read.
    POKER_TYPE classify(PokerTypeCards& found, const HandColours& colours) const;

private:
    // The lowest three ranks in a row (rank 0: A, 2, 3 without them) and how
    // far the run goes: below them only an Ace before a run from the 2.
    struct Run {
        int rank = 0;
        int length = 3;
        bool aceBelow = false;
    };
    int count(int value) const { return static_cast<int>(counts_ >> (4 * value)) & 15; }
    // Bit 4p + 3 for each place p holding a card of that value.
    uint64_t places(int value) const;
    int first(int value) const;
    int last(int value) const;
    // Whether the five cards `cards(at)` puts at `at` share a colour.
    template <class Cards>
    bool oneColour(Cards&& cards, const HandColours& colours) const;
    // The first `cards` cards of a value, the latest first.
    void sameValue(int value, int cards, int* at) const;
    // [the third card of either pair's value, whichever comes first, then the
    // two pairs]; the third card of a value is its first outside the pairs.
    void fullHouse(int first, int second, int* at) const;
    // A run from its low end: the lowest of three ranks in a row takes the
    // last card of the first two ranks and the first of the others; A, 2, 3
    // the last Ace, the first 2 and the first 3.
    void run(const Run& run, int* at) const;

    uint64_t counts_ = 0;  // four bits for each value 1..13: its cards
    uint64_t values_ = 0;  // four bits for each place: the card's value
    int n_ = 0;
    bool oneColour_ = true;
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
