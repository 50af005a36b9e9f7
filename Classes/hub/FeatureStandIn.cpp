/*
 * Creates the placeholder layer, storing the class name before initWindow because initWindow
 * records the layer through getDescriptionClass.
 */
#include "hub/FeatureStandIn.h"

engine::Layer* FeatureStandIn::create(const std::string& className, engine::Ref* argument, int priority) {
    return engine::make<FeatureStandIn>([&](FeatureStandIn* layer) {
        layer->className_ = className;
        if (!layer->initWindow(argument, priority)) return false;
        layer->setName(className);
        return true;
    });
}
