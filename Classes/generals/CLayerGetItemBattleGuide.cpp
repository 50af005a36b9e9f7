#include "generals/CLayerGetItemBattleGuide.h"

#include "generals/StandIn.h"

engine::Layer* CLayerGetItemBattleGuide::create(engine::Ref* argument, int priority) {
    auto* item = engine::as<engine::Integer>(argument);
    if (!item) return nullptr;
    return standin::Window::create("CLayerGetItemBattleGuide " + std::to_string(item->getValue()), priority);
}
