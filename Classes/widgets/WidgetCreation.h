// How the shared widgets are made: nodes are allocated, initialised and
// handed out auto-released (the parent that adds them keeps them); the few
// widget layers that live for the process are made once on first use.
#pragma once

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

// A layer made and initialised on first use and kept for the process;
// destroy takes it off the screen and drops it (the test reset).
template <class T>
class LayerSingleton {
public:
    static T* instance() {
        if (!instance_) {
            instance_ = new T();
            instance_->init();
        }
        return instance_;
    }
    static void destroy() {
        if (!instance_) return;
        instance_->removeFromParent();
        instance_->release();
        instance_ = nullptr;
    }

private:
    static inline T* instance_ = nullptr;
};

}  // namespace widgetcreation
