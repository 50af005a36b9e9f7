#include "newBattle/CLayerBattleEndRewardShow.h"

CLayerBattleEndRewardShow* CLayerBattleEndRewardShow::create(const std::string& payload, NewBattleLayer* /*layer*/,
                                                             std::function<void()> closed, int margin,
                                                             bool campaign) {
    auto* screen = new CLayerBattleEndRewardShow();
    screen->init();
    screen->payload_ = payload;
    screen->closed_ = std::move(closed);
    screen->margin_ = margin;
    screen->campaign_ = campaign;
    screen->autorelease();
    return screen;
}
