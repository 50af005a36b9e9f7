// How the shared widgets are made: nodes are allocated, initialised and
// handed out auto-released (the parent that adds them keeps them); the few
// widget layers that live for the process are singletons (base/Singleton.h).
#pragma once

#include "base/Singleton.h"
#include "engine/engine.h"

namespace widgetcreation {

// Allocates, initialises and auto-releases a node of type T.
template <class T>
T* createNode() {
    T* node = new T();
    node->init();
    node->autorelease();
    return node;
}

// The same with a further building step run on the initialised node.
template <class T, class Build>
T* createNode(Build&& build) {
    T* node = new T();
    node->init();
    build(node);
    node->autorelease();
    return node;
}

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
