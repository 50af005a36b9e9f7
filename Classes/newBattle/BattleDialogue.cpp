#include "newBattle/BattleDialogue.h"

#include "newBattle/NewBattleLayer.h"

void BattleDialogue::init(int /*battleId*/) {}

void BattleDialogue::trigger(int /*wave*/, std::function<void()> done) {
    if (done) done();
}

CBossLayer* CBossLayer::create(int /*bossUnitId*/, engine::Node* /*battleLayer*/, std::function<void()> done) {
    auto* layer = new CBossLayer();
    layer->init();
    layer->done_ = std::move(done);
    layer->autorelease();
    return layer;
}

void CBossLayer::onEnter() {
    engine::Node::onEnter();
    engine::RefPtr<CBossLayer> self(this);
    NewBattleLayer::getInstance()->delayCallback(0.011f, [self] {
        auto done = std::move(self->done_);
        self->removeFromParent();
        if (done) done();
    });
}
