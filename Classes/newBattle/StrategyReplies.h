// The texts of the strategy requests: the "user/Sp" answer, its effect data
// (value changes, replacements), the offer of the offered-card windows, the
// "user/end_wait" replacement answer, the friend-assist answer and the
// refusal code; and the codes of the strategy manager's delayed step.
//
// Every text here is a server reply: a record whose numbers are missing reads
// them as 0; a card string that cannot be read, a card value outside 1..13 or
// a hand position outside the hand is logged with the "@@ STRAT" tag and
// skipped, and the rest of the reply still applies.
#pragma once

#include <string>
#include <vector>

#include "newBattle/Poker.h"

namespace strategy {

// The effect types the strategy manager applies.
bool isReplacement(int effectType);  // 10, 30-33
bool isValueChange(int effectType);  // 17, 35
constexpr int kForcedHandType = 36;
constexpr int kOffer = 34;
constexpr int kFriendAssistItem = 153001;

// "status#cost#item#effect type#effect data", empty fields dropped.
struct UseAnswer {
    int status = 0;
    int cost = 0;
    int itemId = 0;
    int effectType = 0;
    std::string data;
};
UseAnswer parseUseAnswer(const std::string& raw);

// A cost the battle's SP is charged with: 0..100 (compared as unsigned).
bool isChargeableCost(int cost);

// Value changes: "index,value$index,value...". Records with a value outside
// 1..13 or an index outside 0..99 are skipped.
struct ValueChange {
    int index = 0;
    int value = 0;
};
std::vector<ValueChange> parseValueChanges(const std::string& data);

// Replacements: "p,p...^card$card...". Replacement k puts card k at hand
// position k of the list. Positions outside 0..handSize-1, a position named
// twice and cards that cannot be read are skipped; extra positions or cards
// without a partner are dropped.
struct Replacement {
    int position = 0;
    Poker card;
};
std::vector<Replacement> parseReplacements(const std::string& data, size_t handSize);

// The cards offered in a "user/Sp" answer (field 4: card strings joined by
// '$'); offered card k has index k. Unreadable cards are skipped (the others
// keep their position).
std::vector<Poker> parseOffer(const std::string& raw);
// The multiple window shows an offer only from a status-1 answer of effect
// type 34.
bool isMultipleOffer(const std::string& raw);

// The "user/end_wait" answer: records "handIndex#card" joined by '$'.
struct ChosenCard {
    int handIndex = 0;
    Poker card;
};
std::vector<ChosenCard> parseChosenCards(const std::string& payload);

// The friend-assist answer: records joined by '|' (the first "status#cost",
// then the attack script). `hasScript` is false with fewer than two records.
struct FriendAnswer {
    bool hasScript = false;
    int cost = 0;
    // The reply as the battle model reads it: the status, then the attack
    // script without the cost record.
    std::string attackText;
};
FriendAnswer parseFriendAnswer(const std::string& raw);

// The code of a refused "user/Sp" (field 1 of "0#code"), and its text key
// (empty for a code without one).
int refusalCode(const std::string& raw);
std::string refusalTextKey(int code);

// The delayed step's codes: 0 ends the animation's touch lock; 1000000 +
// mask replaces (bit p: hand position p, 0-6); 1700000 + index x 100 +
// value changes a value. Kind = code / 100000.
constexpr int kStepDone = 0;
constexpr int kReplacementKind = 10;
constexpr int kValueChangeKind = 17;
int replacementCode(unsigned mask);
int valueChangeCode(int index, int value);
struct Step {
    int kind = 0;  // 0: the end of an animation; kinds outside 10-35 do nothing else
    unsigned mask = 0;
    int index = 0;
    int value = 0;
};
Step decodeStep(int code);

}  // namespace strategy
