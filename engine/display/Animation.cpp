/*
 * Builds timed lists of sprite frames, keeps them by name and plays them on a sprite. An animation
 * holds a reference to each of its frames, and clones share those frame objects. The playing
 * action works out at creation how long it lasts and where in a loop each frame starts, so the
 * animation's frames, delays and loops should be complete by then. Each update turns the action's
 * progress into a loop and a place in that loop, and hands the sprite a frame when the index
 * changes or a new loop begins.
 */
#include "engine/display/Animation.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"

namespace engine {

// ---------------------------------------------------------------- AnimationFrame

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    if (!frame) return nullptr;
    return make<AnimationFrame>([&](AnimationFrame* f) {
        f->frame_ = frame;
        // A negative, infinite or NaN delay becomes 0, which keeps the sum of units usable as a
        // divisor and the frame starts in ascending order.
        f->delayUnits_ = std::isfinite(delayUnits) && delayUnits > 0.f ? delayUnits : 0.f;
    });
}

// ---------------------------------------------------------------- Animation

Animation* Animation::create() { return create({}, 0.f, 1); }

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    return make<Animation>([&](Animation* a) {
        for (SpriteFrame* f : frames) a->addSpriteFrame(f);
        a->setDelayPerUnit(delayPerUnit);
        a->setLoops(loops);
    });
}

Animation* Animation::createWithAnimationFrames(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                                                unsigned loops) {
    Animation* a = create({}, delayPerUnit, loops);
    for (AnimationFrame* f : frames) {
        if (!f) continue;
        // The list holds plain pointers, so every entry needs its own reference, which the
        // destructor gives back.
        f->retain();
        a->frames_.push_back(f);
    }
    return a;
}

// A missing frame leaves no gap in time: with count 3 and "_1" missing, the result has two frames
// and lasts two units. A count of 0 or less gives an animation without frames.
Animation* Animation::createWithNumberedFrames(const std::string& name, int count, float delayPerUnit, unsigned loops) {
    Animation* a = create({}, delayPerUnit, loops);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int i = 0; i < count; ++i) {
        std::string frameName = name + "_" + std::to_string(i) + ".png";
        if (SpriteFrame* f = cache->spriteFrameByName(frameName))
            a->addSpriteFrame(f);
        else
            log("animation: frame %s of %s is missing", frameName.c_str(), name.c_str());
    }
    return a;
}

Animation::~Animation() {
    for (AnimationFrame* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* f = AnimationFrame::create(frame, 1.f);
    if (!f) return;
    f->retain();
    frames_.push_back(f);
}

void Animation::addSpriteFrameWithFileName(const std::string& file) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    if (!tex) return;
    SpriteFrame* frame = SpriteFrame::create(tex, Rect(Vec2(), tex->getContentSize()));
    frame->setName(file);
    addSpriteFrame(frame);
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    if (texture) addSpriteFrame(SpriteFrame::create(texture, rect));
}

float Animation::getTotalDelayUnits() const {
    float total = 0.f;
    for (AnimationFrame* f : frames_) total += f->getDelayUnits();
    return total;
}

// The copy has its own list and settings but shares the frame objects, so adding a frame to one
// leaves the other as it was.
Animation* Animation::clone() const {
    Animation* a = createWithAnimationFrames(frames_, delayPerUnit_, loops_);
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

// ---------------------------------------------------------------- AnimationCache

namespace {
AnimationCache* gCache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    if (!gCache) gCache = new AnimationCache();
    return gCache;
}

void AnimationCache::destroyInstance() {
    delete gCache;
    gCache = nullptr;
}

AnimationCache::~AnimationCache() {
    for (auto& kv : animations_) kv.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released: adding an animation again under its own name
    // could otherwise destroy it on the way.
    animation->retain();
    removeAnimationByName(name);
    animations_[name] = animation;
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = animations_.find(name);
    return it != animations_.end() ? it->second : nullptr;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    it->second->release();
    animations_.erase(it);
}

// ---------------------------------------------------------------- Animate

Animate* Animate::create(Animation* animation) {
    return make<Animate>([&](Animate* a) {
        a->animation_ = animation ? animation : Animation::create();
        Animation* anim = a->animation_;
        a->initWithDuration(anim->getDuration() * static_cast<float>(anim->getLoops()));
        float total = anim->getTotalDelayUnits(), acc = 0.f;
        for (AnimationFrame* f : anim->getFrames()) {
            // A frame starts at the share of units before it: units 1, 2, 1 give the starts 0,
            // 0.25 and 0.75. When no frame has a delay, every start is 0.
            a->splits_.push_back(total > 0.f ? acc / total : 0.f);
            acc += f->getDelayUnits();
        }
    });
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) log("Animate: the target is not a sprite; no frames are shown");
    original_ = nullptr;
    // Taken before the first update puts a frame of the animation on the sprite; stop() gives it
    // back.
    if (sprite_ && animation_->getRestoreOriginalFrame()) original_ = sprite_->displayFrame();
    current_ = -1;
    executedLoops_ = 0;
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty()) return;
    unsigned loops = animation_->getLoops();
    int index;
    if (t >= 1.f) {
        // Scaling t = 1 would land on the start of a loop past the last one and show the first
        // frame, so the end is handled apart.
        index = static_cast<int>(frames.size()) - 1;
    } else {
        float scaled = t * static_cast<float>(loops);
        unsigned loop = static_cast<unsigned>(scaled);
        if (loop > executedLoops_) {
            executedLoops_ = loop;
            current_ = -1;  // a new loop starts from its first frame
        }
        float within = scaled - static_cast<float>(loop);
        index = 0;
        // The last start reached wins, so a frame without a delay gives way to the one after it.
        // The small tolerance keeps rounding from holding back a frame that is just due.
        for (size_t i = 0; i < splits_.size(); ++i)
            if (splits_[i] <= within + 1e-5f) index = static_cast<int>(i);
    }
    if (index != current_) {
        current_ = index;
        sprite_->setDisplayFrame(frames[static_cast<size_t>(index)]->getSpriteFrame());
    }
}

void Animate::stop() {
    if (sprite_ && original_) sprite_->setDisplayFrame(original_);
    // With the sprite forgotten, a later update or a second stop leaves its frame alone.
    sprite_ = nullptr;
    ActionInterval::stop();
}

// The new action plays a copy of the animation, so settings changed on one do not reach the other.
Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> frames(animation_->getFrames().rbegin(), animation_->getFrames().rend());
    Animation* a = Animation::createWithAnimationFrames(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(a);
}

}  // namespace engine
