/*
 * Turns a percentage into the visible part of a sprite, and animates that percentage over time.
 * The setters clamp what they store, so the geometry methods compute from values already in range.
 * Colour and opacity set on the timer are passed on to its sprite. The actions note a starting
 * percentage when they start, then feed interpolated values to setPercentage.
 */
#include "engine/display/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {
// NaN needs its own test: it compares false with both bounds, so std::clamp would return it
// unchanged.
float clampTo(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return make<ProgressTimer>(&ProgressTimer::initWithSprite, sprite);
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    setSprite(sprite);
    return true;
}

std::string ProgressTimer::getDescriptionDetail() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s %g%%", type_ == ProgressTimerType::Bar ? "bar" : "radial", percentage_);
    std::string s = buf;
    if (sprite_ && !sprite_->getDescriptionDetail().empty()) s += " " + sprite_->getDescriptionDetail();
    return s;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The size is copied here, and the bar rectangle is computed from it; with no sprite it
    // becomes zero.
    setContentSize(sprite ? sprite->getContentSize() : Size());
    if (sprite) {
        sprite->setColor(getColor());
        sprite->setOpacity(getOpacity());
    }
}

void ProgressTimer::setPercentage(float percent) { percentage_ = clampTo(percent, 0.f, 100.f); }

void ProgressTimer::setMidpoint(const Vec2& m) { midpoint_ = Vec2(clampTo(m.x, 0.f, 1.f), clampTo(m.y, 0.f, 1.f)); }

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    barChangeRate_ = Vec2(clampTo(r.x, 0.f, 1.f), clampTo(r.y, 0.f, 1.f));
}

// With width 200, 25 percent and rate 1, w is 50; at rate 0.5 it is 200 * (12.5 + 50) / 100 = 125.
// Rate 0 keeps the full length at any percentage.
Rect ProgressTimer::getBarVisibleRect() const {
    Vec2 mid = reverse_ ? Vec2(1.f - midpoint_.x, 1.f - midpoint_.y) : midpoint_;
    // Lengths in percent of the sprite, so whole percentages give whole sizes.
    float w = contentSize_.width * (barChangeRate_.x * percentage_ + (1.f - barChangeRate_.x) * 100.f) / 100.f;
    float h = contentSize_.height * (barChangeRate_.y * percentage_ + (1.f - barChangeRate_.y) * 100.f) / 100.f;
    // The midpoint shares out the hidden length: with 150 hidden, midpoint 0 starts at 0 and
    // midpoint 1 at 150.
    return Rect(mid.x * (contentSize_.width - w), mid.y * (contentSize_.height - h), w, h);
}

float ProgressTimer::getRadialSweepDegrees() const {
    float sweep = percentage_ / 100.f * 360.f;
    return reverse_ ? -sweep : sweep;
}

void ProgressTimer::setColor(const Color3B& color) {
    NodeRGBA::setColor(color);
    if (sprite_) sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    NodeRGBA::setOpacity(opacity);
    if (sprite_) sprite_->setOpacity(opacity);
}

// ---------------------------------------------------------------- actions

ProgressTo* ProgressTo::create(float duration, float percent) {
    return make<ProgressTo>([&](ProgressTo* a) {
        a->initWithDuration(duration);
        a->to_ = clampTo(percent, 0.f, 100.f);
    });
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Null for any other kind of node, which turns update() into a no-op.
    timer_ = dynamic_cast<ProgressTimer*>(target);
    from_ = timer_ ? timer_->getPercentage() : 0.f;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.5 gives 50. A t past 1 may overshoot, but setPercentage clamps the
    // result.
    if (timer_) timer_->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    return make<ProgressFromTo>([&](ProgressFromTo* a) {
        a->initWithDuration(duration);
        a->start_ = clampTo(fromPercent, 0.f, 100.f);
        a->to_ = clampTo(toPercent, 0.f, 100.f);
    });
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Must follow the base call, which sets from_ to the timer's current percentage.
    from_ = start_;
}

}  // namespace engine
