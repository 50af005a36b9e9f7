// An effect of the battle field (a flash, a projectile, an aura), played from
// a row of the effect table. For now the table holds no rows, so no effect
// can be created: callers get none and go on without it, as they do for an
// effect name the table lacks. The table and the sprite join this class
// later with the same signatures.
#pragma once

#include <string>

#include "engine/nodes/Node.h"

class NewSKEffectSprite : public engine::Node {
public:
    // Auto-released; none when the table has no such effect.
    static NewSKEffectSprite* create(int effectId);
    static NewSKEffectSprite* create(const std::string& effectName);

    const char* getDescriptionClass() const override { return "NewSKEffectSprite"; }
};
