// The hand-type table "t_pokerSkill.xml": per hand type the effect level
// (1 to 3), the multiplier shown on the hand's cards, the multiplier shown
// instead when all selected cards share one colour, and the animation played
// for the type. Built on first use and kept for the process.
#pragma once

#include <map>
#include <string>

#include "base/Singleton.h"
#include "newBattle/PokerType.h"

class PokerPatternData {
public:
    struct PokerPatternInfo {
        int level = 0;
        float multiply = 0.f;
        float multiplyColor = 0.f;
        std::string animation;
    };

    // Reads the file on the first call: every child element of the root with
    // an "id" gives the entry of that type (a repeated id keeps its first
    // entry; missing attributes read 0 or ""); a file that does not parse
    // gives an empty table.
    static PokerPatternData* getInstance();
    // Deletes the table; the next getInstance reads the file again.
    static void reset();

    // For a type that the file does not hold: -1.0, -1.0, -1 and "".
    float getMultiply(POKER_TYPE type) const;
    float getMultiplyColor(POKER_TYPE type) const;
    int getLevel(POKER_TYPE type) const;
    std::string getAnimation(POKER_TYPE type) const;
    void readXmlData();

private:
    friend class hollin::Singleton<PokerPatternData>;
    PokerPatternData() = default;
    const PokerPatternInfo* find(POKER_TYPE type) const;

    std::map<int, PokerPatternInfo> patterns_;
};
