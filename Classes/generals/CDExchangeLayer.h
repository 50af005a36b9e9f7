// The forge panel of the detail window's left column. Not built yet: it
// notes that it was opened and shows an empty node.
#pragma once

#include "engine/engine.h"

class CDExchangeLayer {
public:
    // The slot is not used by the panel.
    static engine::Node* create(int itemId, int slot, int touchPriority);
};
