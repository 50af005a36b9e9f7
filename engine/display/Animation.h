// Frame animations: an Animation is a list of frames, each shown for a number
// of delay units; the AnimationCache keeps animations by name; Animate is the
// action that plays one on a Sprite as frame time passes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/display/SpriteFrame.h"

namespace engine {

class Sprite;

class AnimationFrame : public Ref {
public:
    // A null frame gives null.
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    float getDelayUnits() const { return delayUnits_; }

private:
    RefPtr<SpriteFrame> frame_;
    float delayUnits_ = 1.f;
};

class Animation : public Ref {
public:
    static Animation* create();
    // Each frame lasts one unit of `delayPerUnit` seconds; null frames are skipped.
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    static Animation* createWithAnimationFrames(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                                                unsigned loops = 1);
    // The frames "<name>_0.png" to "<name>_<count - 1>.png" of the sprite-frame
    // cache in that order, each lasting `delayPerUnit` seconds. Missing frames
    // are left out with one log line each.
    static Animation* createWithNumberedFrames(const std::string& name, int count, float delayPerUnit = 0.04f,
                                               unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    // The frame of a whole picture file.
    void addSpriteFrameWithFileName(const std::string& file);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);
    const std::vector<AnimationFrame*>& getFrames() const { return frames_; }

    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds > 0.f ? seconds : 0.f; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    // Loops of one play (at least 1).
    void setLoops(unsigned loops) { loops_ = loops ? loops : 1; }
    unsigned getLoops() const { return loops_; }
    // Whether the sprite gets its first frame back when the animation ends.
    void setRestoreOriginalFrame(bool on) { restoreOriginalFrame_ = on; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    float getTotalDelayUnits() const;
    // Seconds of one loop.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }

    Animation* clone() const;

private:
    std::vector<AnimationFrame*> frames_;  // retained
    float delayPerUnit_ = 0.f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();
    // Replaces an animation of the same name.
    void addAnimation(Animation* animation, const std::string& name);
    Animation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);
    size_t animationCount() const { return animations_.size(); }

private:
    AnimationCache() = default;
    ~AnimationCache();
    std::map<std::string, Animation*> animations_;  // retained
};

// Plays an animation on the target sprite: frame i shows once the elapsed
// time reaches the delay units of the frames before it, in every loop; the
// last frame shows when the action ends. With restoreOriginalFrame the
// sprite's frame from before the start comes back when the action stops.
// On a target that is not a Sprite it only takes its time (and logs once).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;
    Animate* reverse() const override;
    Animation* getAnimation() const { return animation_; }
    // Index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return current_; }

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    std::vector<float> splits_;  // start of each frame in 0..1 of one loop
    Sprite* sprite_ = nullptr;
    int current_ = -1;
    unsigned executedLoops_ = 0;
};

}  // namespace engine
