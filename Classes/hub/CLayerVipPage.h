// The VIP and recharge page.
#pragma once

#include "hub/HubWindowLayer.h"

class CLayerVipPage : public HubWindowLayer {
public:
    // Window factory (opened with no argument).
    static CLayerVipPage* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerVipPage"; }
};
