#include "newBattle/CLayerBattleEndGameOver.h"

CLayerBattleEndGameOver* CLayerBattleEndGameOver::create(std::function<void()> closed, int /*kind*/,
                                                         engine::Ref* /*argument*/) {
    auto* layer = new CLayerBattleEndGameOver();
    layer->init();
    layer->closed_ = std::move(closed);
    layer->setTouchMode(engine::TouchMode::OneByOne);
    layer->setTouchPriority(kPriority);
    layer->setTouchEnabled(true);
    layer->autorelease();
    return layer;
}

void CLayerBattleEndGameOver::close() {
    engine::RefPtr<CLayerBattleEndGameOver> self(this);
    auto closed = std::move(closed_);
    removeFromParent();
    if (closed) closed();
}
