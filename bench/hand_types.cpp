// Hand classification on random five-card hands dealt from a 52-card mixed
// deck (13 values in 4 colours), beside a trivial pass over the same cards.
// The classification's outcome is checked: every result holds the cards its
// type needs, and the deal produces the common types.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "newBattle/PokerType.h"

namespace {

constexpr size_t kHandSize = 5;
constexpr size_t kHands = 1 << 14;

using Hand = std::array<HandCard, kHandSize>;

const std::vector<Hand>& hands() {
    static const std::vector<Hand> dealt = [] {
        std::vector<HandCard> deck;
        for (int colour = 21; colour <= 24; ++colour)
            for (int value = 1; value <= 13; ++value) deck.push_back(HandCard{value, colour});
        std::mt19937 rng(20240611);
        std::vector<Hand> out(kHands);
        for (Hand& hand : out) {
            std::shuffle(deck.begin(), deck.end(), rng);
            std::copy(deck.begin(), deck.begin() + kHandSize, hand.begin());
        }
        return out;
    }();
    return dealt;
}

// The cards the result of a type holds among five given cards.
size_t cardsOf(POKER_TYPE type) {
    switch (type) {
        case NONE: return 0;
        case PAIR: return 2;
        case RUN3:
        case THREE_OF_A_KIND:
        case THREE_SEVENS: return 3;
        case TWO_PAIRS:
        case RUN4:
        case FOUR_OF_A_KIND: return 4;
        default: return 5;
    }
}

void BM_ClassifyHands(benchmark::State& state) {
    const std::vector<Hand>& dealt = hands();
    std::vector<int> result;
    std::array<size_t, ROYAL_FLUSH + 2> seen{};  // by type + 1
    size_t wrong = 0;
    for (auto _ : state) {
        for (const Hand& hand : dealt) {
            const POKER_TYPE type = classifyPokerHand(hand.data(), hand.size(), result);
            if (result.size() != cardsOf(type)) ++wrong;
            ++seen[static_cast<size_t>(type) + 1];
            benchmark::DoNotOptimize(result.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dealt.size()));
    // A mixed deck of distinct cards deals pairs, two pairs, runs and three
    // of a kind among 16384 hands; five of a kind cannot come.
    auto count = [&seen](POKER_TYPE type) { return seen[static_cast<size_t>(type) + 1]; };
    if (wrong || !count(PAIR) || !count(TWO_PAIRS) || !count(RUN3) || !count(THREE_OF_A_KIND) || count(FIVE_OF_A_KIND))
        state.SkipWithError("classification gave results that do not fit their types");
}
BENCHMARK(BM_ClassifyHands);

// The baseline: one pass over the same cards that reads every value and colour.
void BM_TrivialPassOverTheHands(benchmark::State& state) {
    const std::vector<Hand>& dealt = hands();
    for (auto _ : state) {
        int sum = 0;
        for (const Hand& hand : dealt)
            for (const HandCard& card : hand) sum += card.value ^ card.colour;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dealt.size()));
}
BENCHMARK(BM_TrivialPassOverTheHands);

}  // namespace
