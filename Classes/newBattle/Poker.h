// A card of the battle hand as plain data: the unit it shows, the general it
// belongs to, its value (1 is the Ace, ranked above the King), its number in
// the hand and its state. The card node CPoker is its view; the hand
// evaluator and the auto battle work on these records alone.
//
// Card text: troop id, general id, value and state joined by ','; the index is
// not part of the text, the hand gives it. A hand text is card texts joined by
// '$'. Cards that arrive during a battle carry only the first three numbers;
// ",0" is appended before they are read.
#pragma once

#include <string>
#include <vector>

// A card's state, 0 to 40. Every state but 0 is drawn on the card as the card
// effect 130000 + state.
enum PokerState : int {
    PokerState_None = 0,
    PokerState_Locked = 1,       // cannot be selected or unselected by touch
    PokerState_PreSelected = 3,  // selected at the start of each turn; not by touch
    PokerState_Forced = 5,       // raises no long-touch notice; the auto battle plays it
    PokerState_Banned = 8,       // banned by the current type ban; not by touch
    PokerState_Max = 40,
};

// Card values and their rank: the Ace (1) ranks above the King (13).
constexpr int kPokerAce = 1;
constexpr int kPokerKing = 13;
constexpr int pokerRank(int value) { return value == kPokerAce ? kPokerKing + 1 : value; }

struct Poker {
    int troopId = 0;
    int generalId = 0;
    int value = 0;
    int index = 0;
    PokerState state = PokerState_None;

    Poker() = default;
    Poker(int troopId, int generalId, int value, int index, PokerState state = PokerState_None)
        : troopId(troopId), generalId(generalId), value(value), index(index), state(state) {}

    // A general's own card: the unit shown is the general.
    bool isGeneralCard() const { return troopId == generalId; }
    // "troopId,generalId,value,state".
    std::string toText() const;

    // Reads a card text of four numbers. Card texts are outside input: a text
    // with fewer numbers or a value outside 1..13 is refused (false, `out`
    // unchanged); a state outside 0..40 reads as 0, since no card can show it.
    static bool fromText(const std::string& text, int index, Poker& out);
    // The cards of a hand text, card i getting index `firstIndex` + i; a card
    // that cannot be read is logged and left out, the others keep their index.
    static std::vector<Poker> fromHandText(const std::string& text, int firstIndex = 0);
};

bool operator==(const Poker& a, const Poker& b);
