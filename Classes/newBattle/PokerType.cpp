#include "newBattle/PokerType.h"

#include <algorithm>
#include <cstdint>

#include "newBattle/Poker.h"
#include "newBattle/PokerHandReader.h"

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
    return hand.classify(found, [cards](int pos) { return cards[pos].colour; });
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
