// The classifier the game calls on its own card lists: reads a hand in one
// pass, counting as it goes, and classifies it as classifyPokerHand does,
// for a caller that walks a list of its own, with no copy of the hand first.
// Everything is inline, so that the caller's walk, the type and the cards
// that make it compile into one function.
//
// The reader works from counts: as the cards are read it counts each value
// and notes each card's value by its place. The type follows from the counts
// alone (and, for the pairs, from where the first card of each value held
// twice stands); then only the winner's cards are looked up. What the rules'
// detectors find, in these terms:
// - the first pair is the value held twice whose first card comes first:
//   [its second card, its first card]; the second pair the next such value;
// - adding an equal card to cards of one or two values takes the first card
//   of either value the base does not hold yet: the next of its first cards;
// - the walk of the ordered copy takes, for the lowest three consecutive
//   ranks (the Ace ranked after the King), the last card of the first two
//   values and the first card of the third; without them, A, 2, 3 is the
//   last Ace, the first 2 and the first 3;
// - a run is extended by the first card of the value below or above it.
//   Below the lowest three ranks in a row there is no card unless they start
//   at the 2 (an Ace, taken first); above them the run takes the ranks that
//   follow on; A, 2, 3 without a 4 is not extended.
//
// Both counts and values are sixteen fields of four bits in one word. A
// field's top bit says whether it is not zero, for all fields at once, so
// the places of a value are the fields of the values by place that equal it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "newBattle/Poker.h"
#include "newBattle/PokerType.h"

// It holds up to kMostCards cards of values 1..13; read() is false for a
// hand with more cards or another value, and such a hand is classified by
// classifyPokerHandByRules.
class PokerHandReader {
public:
    static constexpr int kMostCards = 15;

    // Reads the cards of `hand` in order, `card(element)` giving each one's
    // HandCard.
    template <class Hand, class Card>
    bool read(const Hand& hand, Card&& card) {
        // Kept in locals, which the compiler keeps in registers while the
        // caller stores what it keeps of each card.
        uint64_t counts = 0, values = 0;
        unsigned colours = 0;  // the bits in which a card's colour differs from the first's
        int n = 0, colour = 0;
        for (const auto& element : hand) {
            const HandCard c = card(element);
            if (n == kMostCards || static_cast<unsigned>(c.value - 1) > 12u) return false;
            counts += kOneCard[c.value];
            values |= static_cast<uint64_t>(c.value) << (4 * n);
            if (n == 0) colour = c.colour;
            colours |= static_cast<unsigned>(c.colour ^ colour);
            ++n;
        }
        counts_ = counts;
        values_ = values;
        n_ = n;
        oneColour_ = colours == 0;
        return true;
    }
    int size() const { return n_; }

    // The type of the cards read (EMPTY for none) and the cards that make it;
    // `colourAt(place)` gives the colour of the card at a place of the hand
    // read (asked only of hands of more than five cards).
    template <class Colours>
    POKER_TYPE classify(PokerTypeCards& found, Colours&& colourAt) const;

private:
    static constexpr uint64_t kFieldOnes = 0x1111111111111111u;
    static constexpr uint64_t kFieldLow = 0x7777777777777777u;
    static constexpr uint64_t kFieldTop = 0x8888888888888888u;
    // Fields of two or more have a bit set above their lowest.
    static constexpr uint64_t kFieldAboveOne = 0xEEEEEEEEEEEEEEEEu;
    // One card of each value, in the counts.
    static constexpr uint64_t kOneCard[14] = {1ull << 0,  1ull << 4,  1ull << 8,  1ull << 12, 1ull << 16,
                                              1ull << 20, 1ull << 24, 1ull << 28, 1ull << 32, 1ull << 36,
                                              1ull << 40, 1ull << 44, 1ull << 48, 1ull << 52};

    // Bit 4i + 3 for each field i of `x` that is not zero. No sum carries
    // into the next field: 7 + 7 fits in four bits.
    static uint64_t nonZeroFields(uint64_t x) { return (((x & kFieldLow) + kFieldLow) | x) & kFieldTop; }
    static int fieldOf(uint64_t bit) { return __builtin_ctzll(bit) >> 2; }
    // The top bit of a value's (or a rank's) field.
    static constexpr uint64_t fieldBit(int field) { return uint64_t{1} << (4 * field + 3); }
    static constexpr uint64_t kAceTwoThree = uint64_t{0x8880};  // the fields of the Ace, the 2 and the 3
    static constexpr int valueOfRank(int rank) { return rank > kPokerKing ? kPokerAce : rank; }

    // The lowest three ranks in a row (rank 0: A, 2, 3 without them) and how
    // far the run goes: below them only an Ace before a run from the 2.
    struct Run {
        int rank = 0;
        int length = 3;
        bool aceBelow = false;
    };

    int count(int value) const { return static_cast<int>(counts_ >> (4 * value)) & 15; }
    // Bit 4p + 3 for each place p holding a card of that value; a place past
    // the cards read holds 0, which is no value.
    uint64_t places(int value) const {
        return ~nonZeroFields(values_ ^ (static_cast<uint64_t>(value) * kFieldOnes)) & kFieldTop;
    }
    int first(int value) const { return fieldOf(places(value)); }
    int last(int value) const { return (63 - __builtin_clzll(places(value))) >> 2; }

    // The first `cards` cards of a value, the latest first.
    void sameValue(int value, int cards, int* at) const {
        uint64_t m = places(value);
        for (int i = cards - 1; i >= 0; --i, m &= m - 1) at[i] = fieldOf(m);
    }
    // [the third card of either pair's value, whichever comes first, then the
    // two pairs]; the third card of a value is its first outside the pairs.
    void fullHouse(int v1, int v2, int* at) const {
        uint64_t m1 = places(v1), m2 = places(v2);
        at[2] = fieldOf(m1);
        at[4] = fieldOf(m2);
        m1 &= m1 - 1;
        m2 &= m2 - 1;
        at[1] = fieldOf(m1);
        at[3] = fieldOf(m2);
        m1 &= m1 - 1;
        m2 &= m2 - 1;
        // One of the values has a third card: the lowest place left of either.
        at[0] = fieldOf(m1 | m2);
    }
    // A run from its low end: the lowest of three ranks in a row takes the
    // last card of the first two ranks and the first of the others; A, 2, 3
    // the last Ace, the first 2 and the first 3.
    void run(const Run& r, int* at) const {
        if (!r.rank) {
            at[0] = last(kPokerAce);
            at[1] = first(2);
            at[2] = first(3);
            return;
        }
        int i = 0;
        if (r.aceBelow) at[i++] = first(kPokerAce);
        at[i++] = last(r.rank);
        at[i++] = last(r.rank + 1);
        for (int rank = r.rank + 2; i < r.length; ++rank) at[i++] = first(valueOfRank(rank));
    }
    // Whether the five cards `cards(at)` puts at `at` share a colour. In a
    // hand of five they are all its cards, so only a longer hand of several
    // colours looks them up.
    template <class Cards, class Colours>
    bool oneColour(Cards&& cards, Colours& colourAt) const {
        if (oneColour_ || n_ == 5) return oneColour_;
        int at[5];
        cards(at);
        const int colour = colourAt(at[0]);
        for (int i = 1; i < 5; ++i)
            if (colourAt(at[i]) != colour) return false;
        return true;
    }

    uint64_t counts_ = 0;  // four bits for each value 1..13: its cards
    uint64_t values_ = 0;  // four bits for each place: the card's value
    int n_ = 0;
    bool oneColour_ = true;
};

template <class Colours>
POKER_TYPE PokerHandReader::classify(PokerTypeCards& found, Colours&& colourAt) const {
    found.size = 0;
    found.all = false;
    if (n_ == 0) return EMPTY;
    const POKER_TYPE flush = n_ > 4 && oneColour_ ? FLUSH : NONE;
    const uint64_t present = nonZeroFields(counts_);
    const uint64_t paired = nonZeroFields(counts_ & kFieldAboveOne);
    // Ranks: the Ace (value 1) above the King. Three values in a row need
    // three cards, four need four: the counts of cards the runs ask for hold.
    const uint64_t ace = present & fieldBit(kPokerAce);
    const uint64_t ranks = (present ^ ace) | (ace ? fieldBit(pokerRank(kPokerAce)) : 0);
    const uint64_t starts = ranks & (ranks >> 4) & (ranks >> 8);
    const bool aceTwoThree = (present & kAceTwoThree) == kAceTwoThree;
    // Most hands hold no pair and no run.
    if (!paired && !starts && !aceTwoThree) {
        if (flush) {
            found.all = true;
            found.size = n_;
        }
        return flush;
    }
    int* at = found.at;

    // Every detector's type is above the ones before it, so the type is the
    // highest that any finds: the highest of the runs', the pairs' and the
    // flush.
    Run r;
    POKER_TYPE runType = NONE;
    if (starts) {
        const uint64_t low = starts & (~starts + 1);
        r.rank = fieldOf(low);
        r.aceBelow = r.rank == 2 && ace;
        const int above = (low & (ranks >> 12)) ? ((low & (ranks >> 16)) ? 2 : 1) : 0;
        r.length = std::min(5, 3 + above + r.aceBelow);
        runType = r.length == 3 ? RUN3 : r.length == 4 ? RUN4 : RUN5;
        if (runType == RUN5) {
            const bool royal = r.rank == 10;
            if (royal) runType = ROYAL_RUN;
            if (oneColour([&](int* at) { run(r, at); }, colourAt)) runType = royal ? ROYAL_FLUSH : STRAIGHT_FLUSH;
        }
    } else if (aceTwoThree) {
        runType = RUN3;
    }

    // The first and the second pair, by the place of their first cards.
    int v1 = 0, v2 = 0;
    POKER_TYPE pairType = NONE;
    if (paired) {
        v1 = fieldOf(paired);
        if (const uint64_t more = paired & (paired - 1)) {
            int first1 = first(v1), first2 = kMostCards;
            for (uint64_t m = more; m; m &= m - 1) {
                const int v = fieldOf(m), place = first(v);
                if (place < first1) {
                    v2 = v1;
                    first2 = first1;
                    v1 = v;
                    first1 = place;
                } else if (place < first2) {
                    v2 = v;
                    first2 = place;
                }
            }
        }
        const int c1 = count(v1), c2 = count(v2);  // no card has value 0
        const bool house = v2 && (c1 >= 3 || c2 >= 3);
        if (c1 >= 5) {
            const bool colour = oneColour([&](int* at) { sameValue(v1, 5, at); }, colourAt);
            pairType = v1 == 7 ? (colour ? FLUSH_FIVE_SEVENS : FIVE_SEVENS) : (colour ? FLUSH_FIVE : FIVE_OF_A_KIND);
        } else if (house) {
            pairType = oneColour([&](int* at) { fullHouse(v1, v2, at); }, colourAt) ? FLUSH_FULL_HOUSE
                       : c1 >= 4                                                    ? FOUR_OF_A_KIND
                                                                                    : FULL_HOUSE;
        } else if (c1 >= 3) {
            pairType = c1 >= 4 ? FOUR_OF_A_KIND : v1 == 7 ? THREE_SEVENS : THREE_OF_A_KIND;
        } else {
            pairType = v2 ? TWO_PAIRS : PAIR;
        }
    }

    const POKER_TYPE type = std::max(std::max(pairType, runType), flush);
    if (type == FLUSH) {
        found.all = true;
        found.size = n_;
    } else if (type == runType) {
        run(r, at);
        found.size = r.rank ? r.length : 3;
    } else if (type == TWO_PAIRS) {
        sameValue(v1, 2, at);
        sameValue(v2, 2, at + 2);
        found.size = 4;
    } else if (type == FULL_HOUSE || type == FLUSH_FULL_HOUSE) {
        fullHouse(v1, v2, at);
        found.size = 5;
    } else {
        found.size = std::min(count(v1), 5);
        sameValue(v1, found.size, at);
    }
    return type;
}
