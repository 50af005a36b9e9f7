/*
 * Turns a numbered frame list into a sprite that plays by itself, with its removal and the
 * callback chained behind the animation.
 */
#include "newBattle/BattleFrameAnimation.h"

#include <vector>

#include "engine/actions/Action.h"
#include "engine/display/Animation.h"
#include "engine/display/SpriteFrameCache.h"

namespace BattleFrameAnimation {

engine::Sprite* create(const std::string& name, int frames, float delay, unsigned loops, std::function<void()> done) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist");
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name + "_0.png");
    sprite->setName(name);
    auto* animation = engine::Animation::createWithNumberedFrames(name, frames, delay, loops);
    // The sprite leaves its parent before `done` runs, so `done` must not count on finding it
    // there; an empty `done` adds no step.
    std::vector<engine::FiniteTimeAction*> steps{engine::Animate::create(animation), engine::RemoveSelf::create()};
    if (done) steps.push_back(engine::CallFunc::create(std::move(done)));
    sprite->runAction(engine::Sequence::create(steps));
    return sprite;
}

}  // namespace BattleFrameAnimation
