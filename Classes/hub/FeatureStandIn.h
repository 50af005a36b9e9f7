// The window of a feature whose screen is still to come: an empty layer that
// carries the screen's class name and keeps the argument it was opened with,
// so that the hub's buttons lead somewhere until the screen is built.
#pragma once

#include <string>

#include "hub/HubWindowLayer.h"

class FeatureStandIn : public HubWindowLayer {
public:
    static engine::Layer* create(const std::string& className, engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return className_.c_str(); }

private:
    std::string className_;
};
