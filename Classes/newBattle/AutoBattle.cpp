#include "newBattle/AutoBattle.h"

#include "newBattle/PokerType.h"
#include "widgets/CommonUtils.h"

namespace AutoBattle {

namespace {

// The type of the cards in their order, and the cards that make it.
POKER_TYPE best(const std::vector<Card>& cards, std::vector<Card>* made = nullptr) {
    std::vector<HandCard> values;
    values.reserve(cards.size());
    for (const Card& card : cards) values.push_back(HandCard{card.data.value, card.colour});
    std::vector<int> positions;
    const POKER_TYPE type = classifyPokerHand(values, positions);
    if (made) {
        made->clear();
        for (int position : positions) made->push_back(cards[static_cast<size_t>(position)]);
    }
    return type;
}

bool hasState(const Card& card, PokerState state) { return card.data.state == state; }

// Rule 1: cards the auto battle never plays are left out; when there were
// any, the best hand of the others is played.
bool withoutUnplayable(std::vector<Card>& hand, std::vector<Card>& chosen) {
    std::vector<Card> kept;
    for (const Card& card : hand)
        if (!hasState(card, PokerState_Locked) && !hasState(card, PokerState_Banned)) kept.push_back(card);
    const bool removed = kept.size() != hand.size();
    hand = std::move(kept);
    if (!removed) return false;
    best(hand, &chosen);
    return true;
}

// Rule 2: the pre-selected cards, completed to the best hand of up to five
// cards with the others (every set of the others, smallest first, in
// colexicographic order; a tie keeps the earlier).
bool completePreSelected(std::vector<Card>& hand, std::vector<Card>& chosen) {
    std::vector<Card> rest;
    for (const Card& card : hand) (hasState(card, PokerState_PreSelected) ? chosen : rest).push_back(card);
    if (chosen.empty()) return false;
    hand = std::move(rest);
    const int n = static_cast<int>(chosen.size());
    if (n >= 5) return true;
    std::vector<Card> bestCards = chosen;
    POKER_TYPE bestType = best(chosen);
    const int m = static_cast<int>(hand.size());
    std::vector<std::vector<int>> sets;
    for (int k = 1; k <= 5 - n; ++k) {
        CommonUtils::generateCombination(m, k, sets);
        for (const std::vector<int>& set : sets) {
            std::vector<Card> candidate = chosen;
            // Each set comes from its highest position to its lowest.
            for (int position : set) candidate.push_back(hand[static_cast<size_t>(position - 1)]);
            const POKER_TYPE type = best(candidate);
            if (type > bestType) {
                bestType = type;
                bestCards = std::move(candidate);
            }
        }
    }
    chosen = std::move(bestCards);
    return true;
}

// Rule 3: the first forced card alone.
bool forcedCard(const std::vector<Card>& hand, std::vector<Card>& chosen) {
    for (const Card& card : hand)
        if (hasState(card, PokerState_Forced)) {
            chosen = {card};
            return true;
        }
    return false;
}

}  // namespace

Choice choose(std::vector<Card> hand) {
    Choice out;
    std::vector<Card>& chosen = out.cards;
    if (!withoutUnplayable(hand, chosen) && !completePreSelected(hand, chosen) && !forcedCard(hand, chosen))
        best(hand, &chosen);
    if (chosen.empty()) {
        if (hand.empty()) {
            out.step = Step_Nothing;
            return out;
        }
        chosen.push_back(hand.back());
    }
    out.step = Step_Chosen;
    return out;
}

}  // namespace AutoBattle
