// The equip-slot panel of the detail window's left column. Not built yet: it
// notes that it was opened and shows an empty node.
#pragma once

#include "engine/engine.h"

class CDEquipLayer {
public:
    // The callback argument is ignored.
    static engine::Node* create(int generalId, int slot, int touchPriority, engine::Ref* callback);
};
