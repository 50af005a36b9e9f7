// The timed events screen, where the first-purchase reward is claimed (a
// stand-in until the events screen is built).
#pragma once

#include "hub/HubWindowLayer.h"

class CLayerGameEvents : public HubWindowLayer {
public:
    // Window factory (the argument is ignored).
    static CLayerGameEvents* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerGameEvents"; }
};
