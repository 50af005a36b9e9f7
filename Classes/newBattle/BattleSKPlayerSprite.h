// The skeleton figure of a battle unit. For now a unit id is turned into its
// skeleton files by a resolver (until the unit tables exist every id gets the
// common skeleton); the battle logic joins this class later with the same
// signatures.
#pragma once

#include <functional>
#include <string>

#include "newBattle/BattleRecords.h"
#include "shell/NewSKBaseSprite.h"

class BattleSKPlayerSprite : public NewSKBaseSprite {
public:
    // The attack states that doRandomAction picks from; state n plays
    // "gongji_" followed by n - 10000.
    static constexpr int kFirstAttackState = 10001;
    static constexpr int kLastAttackState = 10006;

    // Fills the skeleton and atlas files of a unit id; false when the unit has none.
    using SkeletonResolver = std::function<bool(int unitID, std::string& dataPath, std::string& atlasPath)>;
    // Replaces the resolver; an empty function restores the default (every
    // unit id gets the common skeleton).
    static void setSkeletonResolver(SkeletonResolver resolver);

    // Auto-released; null when the unit's skeleton cannot be built.
    static BattleSKPlayerSprite* create(int unitID, BattleUnitLocation location);

    const char* getDescriptionClass() const override { return "BattleSKPlayerSprite"; }
    bool generateAnimationDataAndAtlasPath() override;

    // The animation a state plays ("" for a state without one).
    static std::string animationNameForState(int state);

    // Plays once on track 1 a random attack state that the skeleton has an
    // animation for, and remembers it. False, with nothing played, when the
    // skeleton has none of them.
    bool doRandomAction();

    virtual int getCurrentState() const { return currentState_; }
    virtual int getUnitId() const { return unitId_; }
    virtual BattleUnitLocation getLocation() const { return location_; }

protected:
    BattleSKPlayerSprite(int unitID, BattleUnitLocation location);

    int unitId_;
    BattleUnitLocation location_;
    int currentState_ = 0;
};
