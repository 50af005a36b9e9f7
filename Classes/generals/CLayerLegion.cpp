#include "generals/CLayerLegion.h"

#include "engine/support/NotificationCenter.h"
#include "model/ServiceCalls.h"

CLayerLegion* CLayerLegion::create(engine::Ref* argument, int priority) {
    auto* layer = new CLayerLegion();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->argument_ = argument;
    layer->setTouchPriority(priority);
    layer->autorelease();
    return layer;
}

void CLayerLegion::onLegionSaved() {
    ServiceCalls::record("CLayerLegion::onLegionSaved");
    engine::NotificationCenter::getInstance()->postNotification("SYSTEM_EDIT_BATTLE_ARRAY_SUCCESS");
}
