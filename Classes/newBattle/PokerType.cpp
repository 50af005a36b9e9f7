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
// cards are read it counts each value and notes where its first five cards
// and its last card stand; each detector's finding then follows from a few
// lookups, so the type is decided without walking the list again, and only
// the winner's cards are put together. What the detectors find, in these
// terms:
// - the first pair is the value held twice whose first card comes first:
//   [its second card, its first card]; the second pair the next such value;
// - adding an equal card to cards of one or two values takes the first card
//   of either value the base does not hold yet: the next of its first cards;
// - the walk of the ordered copy takes, for the lowest three consecutive
//   ranks (the Ace ranked after the King), the last card of the first two
//   values and the first card of the third; without them, A, 2, 3 is the
//   last Ace, the first 2 and the first 3;
// - a run is extended by the first card of the value below or above it.

// Positions past `size` are never read, so they are left unset.
struct PokerHandReader::Cards {
    int size = 0;
    int at[5];

    explicit operator bool() const { return size > 0; }
    int front() const { return at[0]; }
    int back() const { return at[size - 1]; }
    void pushBack(int pos) { at[size++] = pos; }
    void pushFront(int pos) {
        for (int i = size; i > 0; --i) at[i] = at[i - 1];
        at[0] = pos;
        ++size;
    }
};

inline bool PokerHandReader::oneColour(const Cards& f) const {
    for (int i = 1; i < f.size; ++i)
        if (colour_[f.at[i]] != colour_[f.front()]) return false;
    return true;
}

inline PokerHandReader::Cards PokerHandReader::sameValue(int v, int cards) const {
    Cards f;
    for (int i = cards - 1; i >= 0; --i) f.pushBack(at_[v][i]);
    return f;
}

inline PokerHandReader::Cards PokerHandReader::fullHouseOf(int v1, int v2) const {
    const int third1 = count(v1) >= 3 ? at_[v1][2] : n_, third2 = count(v2) >= 3 ? at_[v2][2] : n_;
    Cards f;
    f.pushBack(std::min(third1, third2));
    f.pushBack(at_[v1][1]);
    f.pushBack(at_[v1][0]);
    f.pushBack(at_[v2][1]);
    f.pushBack(at_[v2][0]);
    return f;
}

inline PokerHandReader::Cards PokerHandReader::run3() const {
    // Ranks: the Ace (value 1) above the King.
    const unsigned ranks = (values_ & ~(1u << kPokerAce)) | ((values_ >> kPokerAce & 1u) << pokerRank(kPokerAce));
    const unsigned starts = ranks & (ranks >> 1) & (ranks >> 2);
    Cards f;
    if (starts) {
        // The lowest rank is a 2 at least, so only the third card can be an Ace.
        const int r = __builtin_ctz(starts);
        f.pushBack(last_[r]);
        f.pushBack(last_[r + 1]);
        f.pushBack(at_[r + 2 > kPokerKing ? kPokerAce : r + 2][0]);
    } else if (count(kPokerAce) && count(2) && count(3)) {
        f.pushBack(last_[kPokerAce]);
        f.pushBack(at_[2][0]);
        f.pushBack(at_[3][0]);
    }
    return f;
}

inline PokerHandReader::Cards PokerHandReader::extendRun(const Cards& base) const {
    Cards f = base;
    const int first = value(base.front()), last = value(base.back());
    if (first != kPokerAce && first - 1 != last && count(first - 1)) {
        f.pushFront(at_[first - 1][0]);
        return f;
    }
    if (last != kPokerAce) {
        const int above = last == kPokerKing ? kPokerAce : last + 1;
        if (count(above)) {
            f.pushBack(at_[above][0]);
            return f;
        }
    }
    return Cards();
}

POKER_TYPE PokerHandReader::classify(PokerTypeCards& found) const {
    found.size = 0;
    found.all = false;
    if (n_ == 0) return EMPTY;
    // The first and the second pair, by the place of their first cards.
    int v1 = 0, v2 = 0;
    for (unsigned m = pairs_; m; m &= m - 1) {
        const int v = __builtin_ctz(m);
        if (!v1 || at_[v][0] < at_[v1][0]) {
            v2 = v1;
            v1 = v;
        } else if (!v2 || at_[v][0] < at_[v2][0]) {
            v2 = v;
        }
    }
    const int c1 = v1 ? count(v1) : 0;
    const bool fullHouse = v2 && (c1 >= 3 || count(v2) >= 3);

    const Cards run = n_ > 2 ? run3() : Cards();
    const Cards run4 = run && n_ > 3 ? extendRun(run) : Cards();
    const Cards run5 = run4 && n_ > 4 ? extendRun(run4) : Cards();

    // Every detector's type is above the ones before it: the last that finds
    // cards is the highest.
    POKER_TYPE type = NONE;
    if (v1) type = PAIR;
    if (run) type = RUN3;
    if (v2) type = TWO_PAIRS;
    if (run4) type = RUN4;
    if (n_ > 4 && oneColour_) type = FLUSH;
    if (c1 >= 3) type = v1 == 7 ? THREE_SEVENS : THREE_OF_A_KIND;
    if (run5) type = RUN5;
    Cards house;
    if (fullHouse) {
        house = fullHouseOf(v1, v2);
        type = FULL_HOUSE;
    }
    if (c1 >= 4) type = FOUR_OF_A_KIND;
    const bool royal = run5 && value(run5.front()) == 10 && value(run5.back()) == kPokerAce;
    if (royal) type = ROYAL_RUN;
    if (fullHouse && oneColour(house)) type = FLUSH_FULL_HOUSE;
    const Cards five = c1 >= 5 ? sameValue(v1, 5) : Cards();
    if (five) type = FIVE_OF_A_KIND;
    if (run5 && oneColour(run5)) type = STRAIGHT_FLUSH;
    if (five && oneColour(five)) type = FLUSH_FIVE;
    if (five && v1 == 7) type = oneColour(five) ? FLUSH_FIVE_SEVENS : FIVE_SEVENS;
    if (royal && oneColour(run5)) type = ROYAL_FLUSH;

    Cards winner;
    switch (type) {
        case NONE: return NONE;
        case FLUSH:
            found.all = true;
            found.size = n_;
            return FLUSH;
        case PAIR: winner = sameValue(v1, 2); break;
        case RUN3: winner = run; break;
        case TWO_PAIRS:
            winner = sameValue(v1, 2);
            winner.pushBack(at_[v2][1]);
            winner.pushBack(at_[v2][0]);
            break;
        case RUN4: winner = run4; break;
        case THREE_OF_A_KIND:
        case THREE_SEVENS: winner = sameValue(v1, 3); break;
        case FULL_HOUSE:
        case FLUSH_FULL_HOUSE: winner = house; break;
        case FOUR_OF_A_KIND: winner = sameValue(v1, 4); break;
        case FIVE_OF_A_KIND:
        case FLUSH_FIVE:
        case FIVE_SEVENS:
        case FLUSH_FIVE_SEVENS: winner = five; break;
        default: winner = run5; break;  // the runs of five
    }
    found.size = winner.size;
    for (int i = 0; i < winner.size; ++i) found.at[i] = winner.at[i];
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
    return hand.classify(found);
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
