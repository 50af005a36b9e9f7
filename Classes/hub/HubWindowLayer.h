// The common part of the hub's windows: a layer built by a window factory
// that keeps the argument it was opened with and its touch priority.
#pragma once

#include "engine/nodes/Scene.h"

class HubWindowLayer : public engine::Layer {
public:
    engine::Ref* getArgument() const { return argument_.get(); }
    // The touch priority the factory was given.
    int getWindowPriority() const { return windowPriority_; }

protected:
    bool initWindow(engine::Ref* argument, int priority);

    // Allocates, initialises and autoreleases a window of type T.
    template <class T>
    static T* createWindow(engine::Ref* argument, int priority) {
        return engine::make<T>(&T::initWindow, argument, priority);
    }

private:
    engine::RefPtr<engine::Ref> argument_;
    int windowPriority_ = 0;
};
