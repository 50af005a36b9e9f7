// The item-source popup: where an item drops. Not built yet: it notes that it
// was opened for an item and shows an empty window with a close button.
#pragma once

#include "engine/engine.h"

class CLayerGetItemBattleGuide {
public:
    // The argument must be an integer object holding the item id.
    static engine::Layer* create(engine::Ref* argument, int priority);
};
