// The auto battle's choice of cards for a turn. It works on plain copies of
// the hand (each card's data and its colour, read on the main thread), so
// that it can run on a worker thread: it reads nothing else and touches no
// engine object.
#pragma once

#include <vector>

#include "newBattle/Poker.h"

namespace AutoBattle {

// What the layer's step becomes once the choice is taken over.
enum Step : int {
    Step_Start = 0,     // the next tick starts a choice
    Step_Busy = 1,      // a choice or a selection is under way
    Step_Chosen = 2,    // the next tick selects the chosen cards
    Step_Selected = 3,  // the next tick presses attack
    Step_Nothing = 4,   // nothing to play: the next tick switches auto battle off
};

struct Card {
    Poker data;
    int colour = 0;
};

struct Choice {
    std::vector<Card> cards;  // in the order the rules put them
    Step step = Step_Nothing;
};

// The four rules in their order (unplayable cards left out, pre-selected
// cards completed, a forced card, the best hand), on `hand` in hand order.
Choice choose(std::vector<Card> hand);

}  // namespace AutoBattle
