#include "campaign/BattleSelectView.h"

#include <string>

#include "model/ServiceCalls.h"

engine::Layer* BattleSelectView::create(engine::Ref* argument, int priority) {
    auto* array = engine::as<engine::Array>(argument);
    if (!array || array->count() < 4) return nullptr;
    auto* view = new BattleSelectView();
    for (int i = 0; i < 4; ++i) {
        auto* value = engine::as<engine::Integer>(array->objectAtIndex(i));
        if (!value) {
            delete view;
            return nullptr;
        }
        view->values_[i] = value->getValue();
    }
    view->init();
    view->autorelease();
    view->setTouchMode(engine::TouchMode::OneByOne);
    view->setTouchPriority(priority);
    view->setSwallowsTouches(true);
    view->setTouchEnabled(true);
    ServiceCalls::record("BattleSelectView " + std::to_string(view->values_[0]) + "," +
                         std::to_string(view->values_[1]) + "," + std::to_string(view->values_[2]) + "," +
                         std::to_string(view->values_[3]));
    return view;
}
