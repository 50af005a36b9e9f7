#include "generals/CDExchangeLayer.h"

#include <string>

#include "generals/StandIn.h"

engine::Node* CDExchangeLayer::create(int itemId, int slot, int) {
    return standin::emptyNode("CDExchangeLayer " + std::to_string(itemId) + " " + std::to_string(slot));
}
