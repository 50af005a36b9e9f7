// A progress timer: shows part of a sprite by percentage, as a bar or as a
// radial sweep. Nothing is drawn; the shown part is computed for inspection.
//
// Bar: on each axis whose change rate is r (0..1), the shown span has length
// L = 1 - r * (1 - p) of the sprite (p = percentage / 100) and starts at
// midpoint * (1 - L). Midpoint (0, y) with rate (1, 0) fills left to right,
// midpoint (1, y) right to left; rate (0, 1) fills vertically. Reverse
// direction mirrors the midpoint. Radial: a sweep of p x 360 degrees around the
// midpoint, clockwise from twelve o'clock (anticlockwise when reversed).
#pragma once

#include <string>

#include "engine/actions/Action.h"
#include "engine/display/Sprite.h"
#include "engine/nodes/Node.h"

namespace engine {

enum class ProgressTimerType { Radial, Bar };

class ProgressTimer : public NodeRGBA {
public:
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    const char* getDescriptionClass() const override { return "ProgressTimer"; }
    // "bar 40%" or "radial 40%" and the sprite's frame or file.
    std::string getDescriptionDetail() const override;

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }
    void setType(ProgressTimerType type) { type_ = type; }
    ProgressTimerType getType() const { return type_; }
    // Clamped to 0..100; a value that is not a number counts as 0.
    void setPercentage(float percent);
    float getPercentage() const { return percentage_; }
    // Both clamped to 0..1 per axis.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool on) { reverse_ = on; }
    bool isReverseDirection() const { return reverse_; }

    // Bar: the shown part of the sprite in the timer's space.
    Rect getBarVisibleRect() const;
    // Radial: the swept angle in degrees (negative when reversed).
    float getRadialSweepDegrees() const;

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

private:
    RefPtr<Sprite> sprite_;
    ProgressTimerType type_ = ProgressTimerType::Radial;
    float percentage_ = 0.f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.f, 1.f};
    bool reverse_ = false;
};

// Changes a progress timer's percentage from its current value to `percent`.
// Other targets are left alone.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override { return create(duration_, to_); }

protected:
    float from_ = 0.f, to_ = 0.f;
    ProgressTimer* timer_ = nullptr;
};

class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    void startWithTarget(Node* target) override;
    ProgressFromTo* clone() const override { return create(duration_, start_, to_); }
    ProgressFromTo* reverse() const override { return create(duration_, to_, start_); }

private:
    float start_ = 0.f;
};

}  // namespace engine
