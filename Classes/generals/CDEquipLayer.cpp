#include "generals/CDEquipLayer.h"

#include <string>

#include "generals/StandIn.h"

engine::Node* CDEquipLayer::create(int generalId, int slot, int, engine::Ref*) {
    return standin::emptyNode("CDEquipLayer " + std::to_string(generalId) + " " + std::to_string(slot));
}
