// The few widget layers that live for the process are singletons
// (base/Singleton.h); the other widgets are made by their `create`, through
// engine::make, and kept by the parent that adds them.
#pragma once

#include "base/Singleton.h"
#include "engine/engine.h"

namespace widgetcreation {

// The singleton hooks of a widget layer kept for the process: initialised
// when made, taken off the screen and released when dropped.
template <class T>
hollin::SingletonHooks<T> overlayHooks() {
    return {[](T& layer) { layer.init(); },
            [](T* layer) {
                layer->removeFromParent();
                layer->release();
            }};
}

}  // namespace widgetcreation
