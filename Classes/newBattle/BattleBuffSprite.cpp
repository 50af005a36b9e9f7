#include "newBattle/BattleBuffSprite.h"

#include "engine/actions/Action.h"

namespace {
constexpr float kRemoveDelay = 0.1f;
}

BattleBuffSprite* BattleBuffSprite::create(int effectId, unsigned blendDst) {
    auto* sprite = new BattleBuffSprite();
    sprite->init();
    sprite->effectId_ = effectId;
    sprite->blendDst_ = blendDst;
    sprite->autorelease();
    return sprite;
}

void BattleBuffSprite::endBuff(bool) {
    if (ending_) return;
    ending_ = true;
    setVisible(false);
    runAction(engine::Sequence::create(engine::DelayTime::create(kRemoveDelay), engine::RemoveSelf::create()));
}
