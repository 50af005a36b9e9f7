// A unit on the battle field (its figure and its state bar, both owned by
// their sub-layers), the kinds of place a unit can be sent to, and the
// screen point of each place.
#pragma once

#include "engine/base/Types.h"
#include "newBattle/BattleRecords.h"

class BattleSKPlayerSprite;
class NewBattleUnitStateBar;

enum BattlePosition : int {
    BP_ENTRY = 0,   // off screen: where the unit walks in from and out to
    BP_STAND = 1,   // the unit's home place
    BP_FRONT = 2,   // in front of the opposite unit of the same row
    BP_CENTRE = 3,  // the centre of the opponent's half
    BP_MIDDLE = 4,  // the show place of the middle slot of the unit's own side
    BP_SHOW = 5,    // where an attacker comes into view
};

// The design point of a place of a location, plus `offset`; other locations
// and kinds give the offset alone.
engine::Vec2 battlePosition(int location, int kind, const engine::Vec2& offset = engine::Vec2());
// The z order of a location on the figures' sub-layer: the bottom row is
// drawn in front; locations outside -3..2 get 0.
int battleLocationZ(int location);

class BattleUnit {
public:
    BattleUnit() = default;
    // Location 9999 is the no-unit value; any other builds the figure at its
    // entry place on sub-layer 3 and the state bar on sub-layer 4.
    explicit BattleUnit(int location);
    virtual ~BattleUnit() = default;
    BattleUnit(const BattleUnit&) = default;
    BattleUnit& operator=(const BattleUnit&) = default;

    virtual int getLocation() const { return location_; }
    virtual void setLocation(int location) { location_ = location; }
    virtual BattleSKPlayerSprite* getCharacter() const { return character_; }
    virtual void setCharacter(BattleSKPlayerSprite* character) { character_ = character; }
    virtual NewBattleUnitStateBar* getStateBar() const { return stateBar_; }
    virtual void setStateBar(NewBattleUnitStateBar* bar) { stateBar_ = bar; }

    // Removes the figure and then the bar from their parents.
    void remove();

private:
    int location_ = BattleUnitLocation_OutsideBattle;
    BattleSKPlayerSprite* character_ = nullptr;
    NewBattleUnitStateBar* stateBar_ = nullptr;
};
