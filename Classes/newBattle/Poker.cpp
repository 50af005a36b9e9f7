/*
 * Turns card records into text and back. fromHandText splits a hand at '$' and hands each piece to
 * fromText, which checks the numbers before it builds a card.
 */
#include "newBattle/Poker.h"

#include "engine/base/Log.h"
#include "base/StringHelpers.h"

std::string Poker::toText() const {
    return IntToString(troopId) + "," + IntToString(generalId) + "," + IntToString(value) + "," + IntToString(state);
}

bool Poker::fromText(const std::string& text, int index, Poker& out) {
    const std::vector<std::string> fields = split(text, ",");
    if (fields.size() < 4) return false;
    const int value = StringToInt(fields[2]);
    if (value < kPokerAce || value > kPokerKing) return false;
    int state = StringToInt(fields[3]);
    if (state < PokerState_None || state > PokerState_Max) state = PokerState_None;
    // `out` is written here alone, after the refusals above, which is what leaves it unchanged on
    // failure.
    out = Poker(StringToInt(fields[0]), StringToInt(fields[1]), value, index, static_cast<PokerState>(state));
    return true;
}

std::vector<Poker> Poker::fromHandText(const std::string& text, int firstIndex) {
    std::vector<Poker> cards;
    if (text.empty()) return cards;
    const std::vector<std::string> texts = split(text, "$");
    for (size_t i = 0; i < texts.size(); ++i) {
        Poker card;
        // The index counts texts, not cards kept: with firstIndex 0, "5,5,1,0$x$6,5,9,0" gives two
        // cards with the indexes 0 and 2.
        if (fromText(texts[i], firstIndex + static_cast<int>(i), card))
            cards.push_back(card);
        else
            engine::log("@@ POKER: (%d) Skipping card text '%s'.", firstIndex + static_cast<int>(i), texts[i].c_str());
    }
    return cards;
}

bool operator==(const Poker& a, const Poker& b) {
    return a.troopId == b.troopId && a.generalId == b.generalId && a.value == b.value && a.index == b.index &&
           a.state == b.state;
}
