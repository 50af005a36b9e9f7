// The campaign's stage-selection window. For now only its factory: the
// window keeps the argument it was opened with and shows nothing else.
#pragma once

#include "engine/engine.h"

class BattleSelectView : public engine::Layer {
public:
    // The argument: [0] chapter id, [1] list kind (0 normal, 1 elite),
    // [2] index of the battle in that list, [3] opening mode (1 and 4 select
    // that battle and scroll it into view), [4] a boolean the window does not
    // read. Anything but an array of at least four integers fails.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "BattleSelectView"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    int getChapter() const { return values_[0]; }
    int getListKind() const { return values_[1]; }
    int getIndex() const { return values_[2]; }
    int getMode() const { return values_[3]; }

private:
    int values_[4] = {};
};
