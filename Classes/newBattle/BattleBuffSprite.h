// A card effect: starts when a card state (or the hand pattern) begins and
// ends when it is lifted. For now it shows nothing: its phases, read from
// "PokerEffect.xml", join it later with the same signatures. Ending it hides
// the node and detaches it 0.1 s later, as an effect without an end phase does.
#pragma once

#include "engine/nodes/Node.h"

class BattleBuffSprite : public engine::Node {
public:
    // Auto-released and already started.
    static BattleBuffSprite* create(int effectId, unsigned blendDst);

    const char* getDescriptionClass() const override { return "BattleBuffSprite"; }
    int getEffectId() const { return effectId_; }
    void endBuff(bool animated);
    bool isEnding() const { return ending_; }

private:
    BattleBuffSprite() = default;

    int effectId_ = 0;
    unsigned blendDst_ = 0;
    bool ending_ = false;
};
