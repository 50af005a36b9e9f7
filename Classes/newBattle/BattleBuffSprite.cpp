/*
 * Plays a card effect in up to three phases, start, loop and end, each a child sprite named by a
 * record from "PokerEffect.xml". create begins the start phase, whose end callback begins the
 * loop; the loop runs until endBuff, which leads to the end phase and then to the sprite's own
 * removal. A phase without an effect is skipped, so the chain goes on. ending_ keeps a late start
 * callback from beginning a loop after endBuff.
 */
#include "newBattle/BattleBuffSprite.h"

#include "base/TableRows.h"
#include "newBattle/BattleClock.h"
#include "newBattle/NewSKEffectSprite.h"

namespace {
hollin::Singleton<BattleBuffEffectMap> gCardEffects{"BattleBuffEffectMap", hollin::ResetOrder::BattleBuffEffectMap};

// A finished phase is removed after this delay, not inside its own callback.
constexpr float kNextFrame = 0.011f;
}  // namespace

BattleBuffEffectMap* BattleBuffEffectMap::getInstance() { return gCardEffects.get(); }
void BattleBuffEffectMap::destroyInstance() { gCardEffects.drop(); }

BattleBuffEffectMap::BattleBuffEffectMap() {
    tables::forEachRow(
        "PokerEffect.xml",
        [this](const tables::Row& row) {
            if (!row.has("id")) return;
            // The current values serve as defaults, so a second row with the same id changes only
            // the attributes it has.
            BattleBuffEffectRecord& record = records_[tables::readInt(row, "id")];
            record.start = tables::readInt(row, "start_effect", record.start);
            record.loop = tables::readInt(row, "loop_effect", record.loop);
            record.end = tables::readInt(row, "end_effect", record.end);
        },
        tables::Parser::Rxml);
}

// An unknown id gets the shared empty record, never null, and create then judges it by its start
// value like any other.
const BattleBuffEffectRecord& BattleBuffEffectMap::getBuff(int id) const {
    auto found = records_.find(id);
    return found == records_.end() ? empty_ : found->second;
}

BattleBuffSprite* BattleBuffSprite::create(int effectId, unsigned blendDst) {
    const BattleBuffEffectRecord& record = BattleBuffEffectMap::getInstance()->getBuff(effectId);
    if (record.start == BattleBuffEffectRecord::kNotCreatable) return nullptr;
    return engine::make<BattleBuffSprite>(engine::constructWith(effectId, blendDst, record),
                                          [](BattleBuffSprite* sprite) {
                                              // start adds child nodes, so it runs only once init
                                              // has succeeded.
                                              if (!sprite->init()) return false;
                                              sprite->start();
                                              return true;
                                          });
}

std::string BattleBuffSprite::getDescriptionDetail() const {
    return "effect=" + std::to_string(effectId_) + (ending_ ? " ending" : "");
}

// Null means there is nothing to play, either because the id is 0 or because no effect could be
// made. Callers then move on to the next step.
NewSKEffectSprite* BattleBuffSprite::phase(int effectId, bool loop) {
    if (effectId == 0) return nullptr;
    NewSKEffectSprite* effect = NewSKEffectSprite::createPlacedEffect(effectId);
    if (!effect) return nullptr;
    spine::SkeletonRefAnimation* animation = effect->getAnimation();
    engine::BlendFunc blend = animation->getBlendFunc();
    // Only the destination factor is replaced; the effect keeps its own source factor.
    blend.dst = blendDst_;
    animation->setBlendFunc(blend);
    animation->setAnimation(1, effect->getEffectData().effectName, loop);
    return effect;
}

void BattleBuffSprite::start() {
    NewSKEffectSprite* effect = phase(record_.start, false);
    if (!effect) {
        startLoop();
        return;
    }
    // The callbacks reach their card effect through the phase's parent, so
    // that no phase holds the node that holds it.
    effect->addCallbackX(
        NSK_E_End,
        [](NewSKBaseSprite* phase) {
            // The reference keeps the card effect alive until the callback is done. It is null
            // when the phase no longer has such a parent.
            engine::RefPtr<BattleBuffSprite> owner(dynamic_cast<BattleBuffSprite*>(phase->getParent()));
            // A card effect that is ending already does not start its loop.
            if (owner && !owner->ending_) owner->startLoop();
            battleRemoveSoon(phase, kNextFrame);
        },
        false);
    addChild(effect);
}

void BattleBuffSprite::startLoop() {
    // Keeps at most one loop under the tag, by which endBuff finds it.
    removeChildByTag(kLoopTag);
    NewSKEffectSprite* effect = phase(record_.loop, true);
    if (!effect) return;
    effect->setTag(kLoopTag);
    addChild(effect);
}

// Only the first call counts, and the flag passed in is ignored.
void BattleBuffSprite::endBuff(bool) {
    if (ending_) return;
    ending_ = true;
    auto* loop = dynamic_cast<NewSKEffectSprite*>(getChildByTag(kLoopTag));
    // No loop is there while the start phase still plays or when the record has none; the end
    // phase then begins at once.
    if (!loop) {
        runEnd();
        return;
    }
    // Waits for the loop's current pass to complete, so the animation is not cut off midway.
    loop->addCallbackX(
        NSK_E_Complete,
        [](NewSKBaseSprite* phase) {
            engine::RefPtr<BattleBuffSprite> owner(dynamic_cast<BattleBuffSprite*>(phase->getParent()));
            if (owner) owner->runEnd();
            battleRemoveSoon(phase, kNextFrame);
        },
        false);
}

void BattleBuffSprite::runEnd() {
    NewSKEffectSprite* effect = phase(record_.end, false);
    if (!effect) {
        removeSelfSoon();
        return;
    }
    effect->addCallbackX(
        NSK_E_End,
        [](NewSKBaseSprite* phase) {
            // Hidden at once, because the phase itself goes only with its owner, after
            // kRemoveDelay.
            phase->setVisible(false);
            if (auto* owner = dynamic_cast<BattleBuffSprite*>(phase->getParent())) owner->removeSelfSoon();
        },
        false);
    addChild(effect);
}

void BattleBuffSprite::removeSelfSoon() { battleRemoveSoon(this, kRemoveDelay); }
