// The gold mint window.
#pragma once

#include "hub/HubWindowLayer.h"

class CLayerGoldMint : public HubWindowLayer {
public:
    // Window factory (the argument is ignored).
    static CLayerGoldMint* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerGoldMint"; }
};
