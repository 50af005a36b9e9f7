/*
 * Shared start of the hub's windows: when init fails, neither argument nor priority is stored and
 * no call is recorded.
 */
#include "hub/HubWindowLayer.h"

#include <string>

#include "model/ServiceCalls.h"

bool HubWindowLayer::initWindow(engine::Ref* argument, int priority) {
    if (!init()) return false;
    argument_ = argument;
    windowPriority_ = priority;
    setTouchPriority(priority);
    ServiceCalls::record(std::string(getDescriptionClass()) + "::create " + std::to_string(priority));
    return true;
}
