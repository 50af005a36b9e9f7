#include "newBattle/PokerType.h"

#include <algorithm>
#include <cstdint>

#include "newBattle/Poker.h"

// The rules as they are stated (classifyPokerHandByRules): the detectors run
// in ascending order of their type; each looks at the whole list and may
// build on what an earlier one found, and the last one that finds cards
// wins. Apart from a flush (all given cards) no type holds more than five
// cards, so every finding fits a small fixed list of positions.
namespace {

struct Found {
    int size = 0;
    int at[5] = {};

    explicit operator bool() const { return size > 0; }
    int front() const { return at[0]; }
    int back() const { return at[size - 1]; }
    bool holds(int pos) const { return std::find(at, at + size, pos) != at + size; }
    void pushBack(int pos) { at[size++] = pos; }
    void pushFront(int pos) {
        std::copy_backward(at, at + size, at + size + 1);
        at[0] = pos;
        ++size;
    }
};

class Classifier {
public:
    // Counts the values first: most hands hold no pair or no run, and the
    // counts tell so before the rules walk the cards.
    Classifier(const HandCard* cards, int count) : cards_(cards), n_(count) {
        for (int pos = 0; pos < n_; ++pos) {
            const int v = value(pos);
            if (v < kPokerAce || v > kPokerKing) {
                oddValues_ = true;
                continue;
            }
            ++counts_[v];
            ranks_ |= 1u << pokerRank(v);
        }
    }

    int value(int pos) const { return cards_[pos].value; }

    // The first pair in list order, skipping cards of value `skip`: for each
    // card p, the first later card q of p's value gives [q, p].
    Found pair(int skip) const {
        Found f;
        if (!oddValues_) {
            bool any = false;
            for (int v = kPokerAce; v <= kPokerKing; ++v) any = any || (v != skip && counts_[v] > 1);
            if (!any) return f;
        }
        for (int p = 0; p < n_; ++p) {
            if (value(p) == skip) continue;
            for (int q = p + 1; q < n_; ++q) {
                if (value(q) != value(p)) continue;
                f.pushBack(q);
                f.pushBack(p);
                return f;
            }
        }
        return f;
    }

    // The lowest run of three on a copy ordered by rank (stable): the walk
    // collects consecutive values, lets an equal card take the place of the
    // one just taken, lets an Ace follow a King only as the third card
    // (Q, K, A), and starts again after any gap. Without such a run, an
    // ordered copy from a 2 up to an Ace gives A, 2, 3 when it holds a 3.
    Found run3(int* order) const {
        const bool threeInARow = (ranks_ & (ranks_ >> 1) & (ranks_ >> 2)) != 0;
        const bool aceTwoThree = counts_[kPokerAce] && counts_[2] && counts_[3];
        if (!oddValues_ && !threeInARow && !aceTwoThree) return Found();
        // Insertion sort by rank: stable, and quick on a hand's few cards.
        for (int i = 0; i < n_; ++i) {
            int j = i;
            while (j > 0 && pokerRank(value(order[j - 1])) > pokerRank(value(i))) {
                order[j] = order[j - 1];
                --j;
            }
            order[j] = i;
        }
        Found f;
        for (int i = 0; i < n_; ++i) {
            const int pos = order[i];
            f.pushBack(pos);
            if (f.size == 3) return f;
            if (i + 1 == n_) break;
            const int current = value(pos), next = value(order[i + 1]);
            if (next == current + 1) continue;
            if (next == current) {
                --f.size;
                continue;
            }
            if (current == kPokerKing && next == kPokerAce && f.size == 2) continue;
            f.size = 0;
        }
        f.size = 0;
        const int lowest = order[0], highest = order[n_ - 1];
        if (value(highest) != kPokerAce || value(lowest) != 2) return f;
        for (int i = 0; i < n_; ++i) {
            const int pos = order[i];
            if (value(pos) != 3) continue;
            f.pushBack(highest);
            f.pushBack(lowest);
            f.pushBack(pos);
            break;
        }
        return f;
    }

    // The first card in list order of that value, -1 when none.
    int firstOfValue(int wanted) const {
        for (int pos = 0; pos < n_; ++pos)
            if (value(pos) == wanted) return pos;
        return -1;
    }

    // A run one card longer: downwards unless it starts with an Ace (and the
    // value below is not its last value), else upwards unless it ends with
    // an Ace (an Ace follows the King). Nothing when neither finds a card.
    Found extendRun(const Found& base) const {
        Found f = base;
        const int first = value(base.front()), last = value(base.back());
        if (first != kPokerAce && first - 1 != last) {
            const int pos = firstOfValue(first - 1);
            if (pos >= 0) {
                f.pushFront(pos);
                return f;
            }
        }
        if (last != kPokerAce) {
            const int pos = firstOfValue(last == kPokerKing ? kPokerAce : last + 1);
            if (pos >= 0) {
                f.pushBack(pos);
                return f;
            }
        }
        return Found();
    }

    // The first card in list order outside the base with the value of the
    // base's first or last card, put in front of the base.
    Found addEqual(const Found& base) const {
        const int first = value(base.front()), last = value(base.back());
        for (int pos = 0; pos < n_; ++pos) {
            if (base.holds(pos) || (value(pos) != first && value(pos) != last)) continue;
            Found f = base;
            f.pushFront(pos);
            return f;
        }
        return Found();
    }

    bool oneColour(const Found& f) const {
        for (int i = 1; i < f.size; ++i)
            if (cards_[f.at[i]].colour != cards_[f.front()].colour) return false;
        return true;
    }

    bool allOneColour() const {
        for (int pos = 1; pos < n_; ++pos)
            if (cards_[pos].colour != cards_[0].colour) return false;
        return true;
    }

private:
    const HandCard* cards_;
    int n_;
    int counts_[kPokerKing + 1] = {};
    unsigned ranks_ = 0;      // bit r: a card of rank r
    bool oddValues_ = false;  // a value outside 1..13: no shortcut
};

Found when(bool condition, const Found& f) { return condition ? f : Found(); }

}  // namespace

POKER_TYPE classifyPokerHandByRules(const HandCard* cards, size_t count, PokerTypeCards& found) {
    found = PokerTypeCards();
    if (count == 0) return EMPTY;
    const int n = static_cast<int>(count);
    const Classifier c(cards, n);
    // The ordered copy of the run rule; a hand rarely holds more than seven cards.
    int local[16];
    std::vector<int> heap;
    int* order = local;
    if (count > 16) {
        heap.resize(count);
        order = heap.data();
    }

    POKER_TYPE type = NONE;
    Found winner;
    auto keep = [&type, &winner](POKER_TYPE t, const Found& f) {
        if (!f) return;
        type = t;
        winner = f;
    };

    const Found pair = n >= 2 ? c.pair(-1) : Found();
    keep(PAIR, pair);
    const Found run3 = n > 2 ? c.run3(order) : Found();
    keep(RUN3, run3);
    Found twoPairs;
    if (n >= 4 && pair) {
        const Found second = c.pair(c.value(pair.front()));
        if (second) {
            twoPairs = pair;
            twoPairs.pushBack(second.at[0]);
            twoPairs.pushBack(second.at[1]);
        }
    }
    keep(TWO_PAIRS, twoPairs);
    const Found run4 = n > 3 && run3 ? c.extendRun(run3) : Found();
    keep(RUN4, run4);
    const bool flush = n > 4 && c.allOneColour();
    if (flush) type = FLUSH;
    const Found three = n > 2 && pair ? c.addEqual(pair) : Found();
    keep(THREE_OF_A_KIND, three);
    keep(THREE_SEVENS, when(three && c.value(three.front()) == 7, three));
    const Found run5 = n > 4 && run4 ? c.extendRun(run4) : Found();
    keep(RUN5, run5);
    const Found fullHouse = n > 4 && twoPairs ? c.addEqual(twoPairs) : Found();
    keep(FULL_HOUSE, fullHouse);
    const Found four = n > 3 && three ? c.addEqual(three) : Found();
    keep(FOUR_OF_A_KIND, four);
    const Found royalRun = when(run5 && c.value(run5.front()) == 10 && c.value(run5.back()) == kPokerAce, run5);
    keep(ROYAL_RUN, royalRun);
    keep(FLUSH_FULL_HOUSE, when(fullHouse && c.oneColour(fullHouse), fullHouse));
    const Found five = n > 4 && four ? c.addEqual(four) : Found();
    keep(FIVE_OF_A_KIND, five);
    keep(STRAIGHT_FLUSH, when(run5 && c.oneColour(run5), run5));
    keep(FLUSH_FIVE, when(five && c.oneColour(five), five));
    const Found fiveSevens = when(five && c.value(five.front()) == 7, five);
    keep(FIVE_SEVENS, fiveSevens);
    keep(FLUSH_FIVE_SEVENS, when(fiveSevens && c.oneColour(fiveSevens), fiveSevens));
    keep(ROYAL_FLUSH, when(royalRun && c.oneColour(royalRun), royalRun));

    if (type == FLUSH) {
        found.all = true;
        found.size = n;
    } else if (type != NONE) {
        found.size = winner.size;
        std::copy(winner.at, winner.at + winner.size, found.at);
    }
    return type;
}

// The classifier the game calls works from counts (PokerHandReader): as the
// cards are read it counts each value and notes each card's value by its
// place. The type follows from the counts alone (and, for the pairs, from
// where the first card of each value held twice stands); then only the
// winner's cards are looked up. What the detectors find, in these terms:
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
namespace {

constexpr uint64_t kFieldOnes = 0x1111111111111111u;
constexpr uint64_t kFieldLow = 0x7777777777777777u;
constexpr uint64_t kFieldTop = 0x8888888888888888u;
// Fields of two or more have a bit set above their lowest.
constexpr uint64_t kFieldAboveOne = 0xEEEEEEEEEEEEEEEEu;

// Bit 4i + 3 for each field i of `x` that is not zero. No sum carries into
// the next field: 7 + 7 fits in four bits.
inline uint64_t nonZeroFields(uint64_t x) { return (((x & kFieldLow) + kFieldLow) | x) & kFieldTop; }

inline int fieldOf(uint64_t bit) { return __builtin_ctzll(bit) >> 2; }

// The top bit of a value's (or a rank's) field.
constexpr uint64_t fieldBit(int field) { return uint64_t{1} << (4 * field + 3); }

constexpr uint64_t kAceTwoThree = fieldBit(kPokerAce) | fieldBit(2) | fieldBit(3);

constexpr int valueOfRank(int rank) { return rank > kPokerKing ? kPokerAce : rank; }

}  // namespace

// A place past the cards read holds 0, which is no value.
inline uint64_t PokerHandReader::places(int v) const {
    return ~nonZeroFields(values_ ^ (static_cast<uint64_t>(v) * kFieldOnes)) & kFieldTop;
}

inline int PokerHandReader::first(int v) const { return fieldOf(places(v)); }

inline int PokerHandReader::last(int v) const { return (63 - __builtin_clzll(places(v))) >> 2; }

inline void PokerHandReader::sameValue(int v, int cards, int* at) const {
    uint64_t m = places(v);
    for (int i = cards - 1; i >= 0; --i, m &= m - 1) at[i] = fieldOf(m);
}

inline void PokerHandReader::fullHouse(int v1, int v2, int* at) const {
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

inline void PokerHandReader::run(const Run& r, int* at) const {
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

// Every set of cards checked here is five cards: in a hand of five they are
// all its cards, so only a longer hand of several colours looks them up.
template <class Cards>
inline bool PokerHandReader::oneColour(Cards&& cards, const HandColours& colours) const {
    if (oneColour_ || n_ == 5) return oneColour_;
    int at[5];
    cards(at);
    const int colour = colours(at[0]);
    for (int i = 1; i < 5; ++i)
        if (colours(at[i]) != colour) return false;
    return true;
}

POKER_TYPE PokerHandReader::classify(PokerTypeCards& found, const HandColours& colours) const {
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
            if (oneColour([&](int* at) { run(r, at); }, colours)) runType = royal ? ROYAL_FLUSH : STRAIGHT_FLUSH;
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
            const bool colour = oneColour([&](int* at) { sameValue(v1, 5, at); }, colours);
            pairType = v1 == 7 ? (colour ? FLUSH_FIVE_SEVENS : FIVE_SEVENS) : (colour ? FLUSH_FIVE : FIVE_OF_A_KIND);
        } else if (house) {
            pairType = oneColour([&](int* at) { fullHouse(v1, v2, at); }, colours) ? FLUSH_FULL_HOUSE
                       : c1 >= 4                                                   ? FOUR_OF_A_KIND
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

POKER_TYPE classifyPokerHand(const HandCard* cards, size_t count, PokerTypeCards& found) {
    struct Span {
        const HandCard* first;
        const HandCard* last;
        const HandCard* begin() const { return first; }
        const HandCard* end() const { return last; }
    };
    PokerHandReader hand;
    if (!hand.read(Span{cards, cards + count}, [](const HandCard& card) { return card; }))
        return classifyPokerHandByRules(cards, count, found);
    const HandColours colours{cards,
                              [](const void* all, int pos) { return static_cast<const HandCard*>(all)[pos].colour; }};
    return hand.classify(found, colours);
}

POKER_TYPE classifyPokerHand(const HandCard* cards, size_t count, std::vector<int>& result) {
    PokerTypeCards found;
    const POKER_TYPE type = classifyPokerHand(cards, count, found);
    result.clear();
    if (found.all) {
        result.resize(static_cast<size_t>(found.size));
        for (int pos = 0; pos < found.size; ++pos) result[static_cast<size_t>(pos)] = pos;
    } else {
        result.assign(found.at, found.at + found.size);
    }
    return type;
}
