// The hand classifier as the game calls it: CPokerManager::generatePokerType
// on lists of battle cards, beside a plain histogram classifier written here
// as the yardstick, on the same lists in the same run.
//
// The cards are dealt as the battle deals them: the local server's deal over
// the units of a three-general legion (each general's own card and his
// troops, so the colours are the units' colours in the sample tables), card
// nodes made from the card texts as the hand makes them. The five-card lists
// are selections of five of a seven-card hand in the order they were picked;
// the seven- and ten-card lists are whole hands in the hand's order (by rank).
//
// Every iteration classifies all lists once with each classifier, the two in
// alternating order, each timed on the thread's CPU clock; the iteration time
// is generatePokerType's. Every result
// is checked: the type and the cards (the same nodes in the same order) that
// the rules give, worked out before timing by classifyPokerHandByRules on the
// cards' values and colours. The yardstick counts values and colours into
// histograms and rates the hand as a plain poker hand (five, four, full house,
// flush, run of five, three, two pairs, pair), with no positions and no
// detectors; its ratings are checked against its own before timing.
// generatePokerType must allocate nothing: the program counts every global
// allocation, and a timed pass that made one fails the run.
// Counters: "hands_per_s" of generatePokerType, "ns_per_card" of both, and
// "vs_yardstick", the ratio of their medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/BattleRoutes.h"
#include "engine/engine.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/PokerType.h"
#include "support/SideBySide.h"

// Every global allocation of the program, counted.
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The replacement pair is malloc and free; the compiler's check of matching
// new and delete does not know that it replaces both.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
#pragma GCC diagnostic pop
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

using CardList = CPokerManager::CardList;

// A battle's worth of lists over a few dozen dealt hands: the game classifies
// the few cards of one hand again and again, so the lists and their cards
// stay in the caches as they do in the game.
constexpr size_t kLists = 256;
constexpr size_t kHands = 64;
constexpr size_t kHandCards = 7;
constexpr int kPasses = 4;

// The battle's deal, card nodes and all, kept for the whole program.
struct Deal {
    std::vector<CardList> hands;  // 10 cards each, ordered as the hand orders them
    std::mt19937 rng{20240611};

    Deal() {
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(HOLLIN_ASSET_DIR);
        files->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/"});
        engine::discardLog();
        devserver::ServerBattle battle;
        battle.units = devserver::legionUnits({{"legions",
                                                "110001,120001,120002,120003$110002,120004,120005,120006$"
                                                "110003,120001,120003,120005"},
                                               {"focusLegion", "0"}});
        battle.rng = 20240611;
        int index = 0;
        hands.resize(kHands);
        for (CardList& hand : hands) {
            std::vector<devserver::ServerCard> dealt;
            for (int i = 0; i < 10; ++i) dealt.push_back(devserver::dealCard(battle));
            std::stable_sort(dealt.begin(), dealt.end(),
                             [](const auto& a, const auto& b) { return pokerRank(a.value) < pokerRank(b.value); });
            for (const auto& card : dealt) hand.push_back(CPoker::create(index++, devserver::cardText(card) + ",0"));
        }
        engine::AutoreleasePool::instance().drain();
    }
};

Deal& deal() {
    static Deal kept;
    return kept;
}

// A list with what the rules make of it: its type, and where its cards
// stand among all lists' expected cards (kept side by side, so that checking
// reads them in order).
struct Classified {
    CardList cards;
    POKER_TYPE type = EMPTY;
    unsigned made = 0, madeCount = 0;
    int rating = 0;  // the yardstick's
};

struct Lists {
    std::vector<Classified> lists;
    std::vector<CPoker*> made;
};

int yardstick(const CardList& cards);

Lists listsOf(size_t size) {
    Deal& d = deal();
    Lists out;
    out.lists.resize(kLists);
    for (size_t i = 0; i < kLists; ++i) {
        const CardList& hand = d.hands[i % d.hands.size()];
        std::vector<CPoker*> cards(hand.begin(), hand.end());
        if (size == 5) {
            // Five of the seven-card hand, in the order they were picked.
            cards.resize(kHandCards);
            std::shuffle(cards.begin(), cards.end(), d.rng);
        }
        cards.resize(size);
        Classified& c = out.lists[i];
        c.cards.assign(cards.begin(), cards.end());
        std::vector<HandCard> values;
        for (CPoker* card : cards) values.push_back(HandCard{card->getValue(), card->getColour()});
        PokerTypeCards found;
        c.type = classifyPokerHandByRules(values.data(), values.size(), found);
        c.made = static_cast<unsigned>(out.made.size());
        if (found.all)
            out.made.insert(out.made.end(), cards.begin(), cards.end());
        else
            for (int k = 0; k < found.size; ++k) out.made.push_back(cards[static_cast<size_t>(found.at[k])]);
        c.madeCount = static_cast<unsigned>(out.made.size()) - c.made;
        c.rating = yardstick(c.cards);
    }
    return out;
}

// ---- The yardstick: a plain histogram classifier ----

enum Rating { High, OnePair, TwoPairs, Three, Run, Flush, Full, Four, Five };

int yardstick(const CardList& cards) {
    unsigned char counts[kPokerKing + 1] = {};
    unsigned ranks = 0;
    int pairs = 0, threes = 0, most = 0;  // values held twice and three times or more, the largest count
    const int colour = cards.empty() ? 0 : cards.front()->getColour();
    bool oneColour = true;
    for (const auto& card : cards) {
        const int v = card->getValue();
        const int held = ++counts[v];
        pairs += held == 2;
        threes += held == 3;
        most = std::max(most, held);
        ranks |= 1u << (v == kPokerAce ? 14 : v);
        oneColour &= card->getColour() == colour;
    }
    if (ranks & (1u << 14)) ranks |= 2u;  // the Ace below the 2 as well
    const bool run = (ranks & (ranks >> 1) & (ranks >> 2) & (ranks >> 3) & (ranks >> 4)) != 0;
    if (most >= 5) return Five;
    if (most == 4) return Four;
    if (threes && pairs > 1) return Full;
    if (oneColour && cards.size() >= 5) return Flush;
    if (run) return Run;
    if (threes) return Three;
    if (pairs > 1) return TwoPairs;
    return pairs ? OnePair : High;
}

void BM_HandTypes(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const Lists expected = listsOf(size);
    const std::vector<Classified>& lists = expected.lists;
    CPokerManager::TypeCards result;  // the caller's storage, as the hand keeps its own
    result.reserve(size);             // as a hand's storage has, once it has held a flush
    std::string wrong;
    // Each timed call classifies every list kPasses times: one pass takes a
    // few microseconds, the clock's own cost would show.
    auto classify = [&] {
        const long allocations = gAllocations.load(std::memory_order_relaxed);
        for (int pass = 0; pass < kPasses; ++pass)
            for (const Classified& c : lists) {
                POKER_TYPE type = EMPTY;
                CPokerManager::generatePokerType(c.cards, result, type);
                const CPoker* const* made = expected.made.data() + c.made;
                if (type != c.type || result.size() != c.madeCount || !std::equal(result.begin(), result.end(), made)) {
                    wrong = "generatePokerType gave type " + std::to_string(type) + " where the rules give " +
                            std::to_string(c.type);
                    return false;
                }
            }
        const long made = gAllocations.load(std::memory_order_relaxed) - allocations;
        if (made != 0) {
            wrong = "generatePokerType allocated " + std::to_string(made) + " times";
            return false;
        }
        return true;
    };
    auto rate = [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const Classified& c : lists) {
                if (yardstick(c.cards) != c.rating) {
                    wrong = "the yardstick changed its mind";
                    return false;
                }
            }
        return true;
    };
    double mine = 0, base = 0;
    if (!benchsupport::alternate(
            state, classify, rate, [&] { return wrong; }, mine, base, benchsupport::Clock::ThreadCpu))
        return;
    // The deal must reach several types, or the lists test little.
    std::array<int, ROYAL_FLUSH + 2> seen{};
    for (const Classified& c : lists) ++seen[static_cast<size_t>(c.type) + 1];
    if (std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }) < 4) {
        state.SkipWithError("the deal gave fewer than four types");
        return;
    }
    const double hands = static_cast<double>(lists.size() * kPasses);
    const double cards = hands * static_cast<double>(size);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lists.size() * kPasses));
    state.counters["hands_per_s"] = hands / mine;
    state.counters["ns_per_card"] = mine / cards * 1e9;
    state.counters["yardstick_ns_per_card"] = base / cards * 1e9;
    state.counters["vs_yardstick"] = mine / base;
}
BENCHMARK(BM_HandTypes)->Arg(5)->Arg(7)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
