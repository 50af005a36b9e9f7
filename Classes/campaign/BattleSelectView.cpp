#include "campaign/BattleSelectView.h"

#include <algorithm>
#include <string>

#include "model/ServiceCalls.h"

engine::Layer* BattleSelectView::create(engine::Ref* argument, int priority) {
    auto* array = engine::as<engine::Array>(argument);
    if (!array || array->count() < 4) return nullptr;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        auto* value = engine::as<engine::Integer>(array->objectAtIndex(i));
        if (!value) return nullptr;
        values[i] = value->getValue();
    }
    return engine::make<BattleSelectView>([&](BattleSelectView* view) {
        std::copy(values, values + 4, view->values_);
        if (!view->init()) return false;
        view->setTouchMode(engine::TouchMode::OneByOne);
        view->setTouchPriority(priority);
        view->setSwallowsTouches(true);
        view->setTouchEnabled(true);
        ServiceCalls::record("BattleSelectView " + std::to_string(view->values_[0]) + "," +
                             std::to_string(view->values_[1]) + "," + std::to_string(view->values_[2]) + "," +
                             std::to_string(view->values_[3]));
        return true;
    });
}
