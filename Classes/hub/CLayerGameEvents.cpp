/*
 * Builds the window by passing its argument and priority to createWindow.
 */
#include "hub/CLayerGameEvents.h"

CLayerGameEvents* CLayerGameEvents::create(engine::Ref* argument, int priority) {
    return createWindow<CLayerGameEvents>(argument, priority);
}
