/*
 * Reshapes the progress of an inner interval action. The `ease` functions are stateless curves
 * over a progress of 0 to 1, and ActionEase stores one as its curve and optionally a second for
 * reversing. Each update passes progress through the curve and hands the result to the inner
 * action, while start and stop are forwarded so both run as one. The named factories at the end
 * only pair curves with an action.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {

namespace ease {
namespace {
constexpr float kPi = 3.14159265358979f;
}
float sineIn(float t) { return -std::cos(t * kPi / 2) + 1; }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
float exponentialIn(float t) { return t == 0 ? 0 : std::pow(2.f, 10 * (t - 1)) - 0.001f; }
float exponentialOut(float t) { return t == 1 ? 1 : (-std::pow(2.f, -10 * t) + 1); }
// The formulas miss the ends slightly, giving about 0.0005 at 0 and 0.9995 at 1, so both ends are
// returned exactly.
float exponentialInOut(float t) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.f, 10 * (t - 1));
    return 0.5f * (-std::pow(2.f, -10 * (t - 1)) + 2);
}
// Dips below 0 before rising, to about -0.1 near t = 0.42, so the inner action briefly moves
// backwards.
float backIn(float t) {
    const float o = 1.70158f;
    return t * t * ((o + 1) * t - o);
}
float backOut(float t) {
    const float o = 1.70158f;
    t -= 1;
    return t * t * ((o + 1) * t + o) + 1;
}
float backInOut(float t) {
    const float o = 1.70158f * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
}
// Four parabolas that meet at 1, where the bounces touch. For t = 0.5 the second applies: t
// becomes about -0.045 and the result is 0.7656.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) { return 1 - bounceOut(1 - t); }
float bounceInOut(float t) {
    if (t < 0.5f) return bounceIn(t * 2) * 0.5f;
    return bounceOut(t * 2 - 1) * 0.5f + 0.5f;
}
// The swing grows as t nears 1. Taking s as a quarter period makes the sine -1 at the end, so the
// curve arrives at 1.
float elasticIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}
float elasticOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    return std::pow(2.f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
float elasticInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    // Must precede the divisions by period below. A zero period becomes 0.45.
    if (period == 0) period = 0.3f * 1.5f;
    float s = period / 4;
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
    return std::pow(2.f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}
float rateIn(float t, float rate) { return std::pow(t, rate); }
float rateOut(float t, float rate) { return std::pow(t, 1 / rate); }
// Two mirrored halves meeting at 0.5: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float rateInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}
}  // namespace ease

ActionEase* ActionEase::create(ActionInterval* inner, Curve curve, Curve reverseCurve) {
    return make<ActionEase>([&](ActionEase* e) {
        e->inner_ = inner;
        // This reference is held until the destructor releases it. A null inner action is accepted
        // and gives a duration of 0.
        if (inner) inner->retain();
        e->curve_ = std::move(curve);
        e->reverseCurve_ = std::move(reverseCurve);
        e->initWithDuration(inner ? inner->getDuration() : 0.f);
    });
}
ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}
void ActionEase::update(float t) {
    // The curve's result is not clamped, so the inner action must cope with values outside 0 to 1,
    // as the back and elastic curves produce. An empty curve passes t through unchanged.
    if (inner_) inner_->update(curve_ ? curve_(t) : t);
}
void ActionEase::stop() {
    // Stops in the opposite order to the start: the inner action first, then the base.
    if (inner_) inner_->stop();
    ActionInterval::stop();
}
// The inner action is cloned too, so the copy shares no running state with this one.
ActionEase* ActionEase::clone() const { return create(inner_ ? inner_->clone() : nullptr, curve_, reverseCurve_); }
ActionEase* ActionEase::reverse() const {
    ActionInterval* r = inner_ ? inner_->reverse() : nullptr;
    // An inner action that returns no reverse is cloned and runs forwards, still under the reverse
    // curve.
    if (!r && inner_) r = inner_->clone();
    // The curves swap places, so reversing twice restores the original pair.
    return create(r, reverseCurve_ ? reverseCurve_ : curve_, curve_);
}

ActionEase* EaseIn(ActionInterval* a, float rate) {
    // The rate is captured by value because the curves run long after this call returns. With rate
    // 2 the curve is t squared and its reverse is the square root of t.
    return ActionEase::create(
        a, [rate](float t) { return ease::rateIn(t, rate); }, [rate](float t) { return ease::rateIn(t, 1 / rate); });
}
ActionEase* EaseOut(ActionInterval* a, float rate) {
    return ActionEase::create(
        a, [rate](float t) { return ease::rateOut(t, rate); }, [rate](float t) { return ease::rateOut(t, 1 / rate); });
}
ActionEase* EaseInOut(ActionInterval* a, float rate) {
    // No reverse curve is needed, since this one is symmetric: f(1 - t) equals 1 - f(t).
    return ActionEase::create(a, [rate](float t) { return ease::rateInOut(t, rate); });
}
ActionEase* EaseSineIn(ActionInterval* a) { return ActionEase::create(a, ease::sineIn, ease::sineOut); }
ActionEase* EaseSineOut(ActionInterval* a) { return ActionEase::create(a, ease::sineOut, ease::sineIn); }
ActionEase* EaseSineInOut(ActionInterval* a) { return ActionEase::create(a, ease::sineInOut); }
ActionEase* EaseExponentialIn(ActionInterval* a) {
    return ActionEase::create(a, ease::exponentialIn, ease::exponentialOut);
}
ActionEase* EaseExponentialOut(ActionInterval* a) {
    return ActionEase::create(a, ease::exponentialOut, ease::exponentialIn);
}
ActionEase* EaseExponentialInOut(ActionInterval* a) { return ActionEase::create(a, ease::exponentialInOut); }
ActionEase* EaseBackIn(ActionInterval* a) { return ActionEase::create(a, ease::backIn, ease::backOut); }
ActionEase* EaseBackOut(ActionInterval* a) { return ActionEase::create(a, ease::backOut, ease::backIn); }
ActionEase* EaseBackInOut(ActionInterval* a) { return ActionEase::create(a, ease::backInOut); }
ActionEase* EaseBounceIn(ActionInterval* a) { return ActionEase::create(a, ease::bounceIn, ease::bounceOut); }
ActionEase* EaseBounceOut(ActionInterval* a) { return ActionEase::create(a, ease::bounceOut, ease::bounceIn); }
ActionEase* EaseBounceInOut(ActionInterval* a) { return ActionEase::create(a, ease::bounceInOut); }
ActionEase* EaseElasticIn(ActionInterval* a, float p) {
    // Both directions keep the same period, and reversing exchanges the swing at the start for one
    // at the end.
    return ActionEase::create(
        a, [p](float t) { return ease::elasticIn(t, p); }, [p](float t) { return ease::elasticOut(t, p); });
}
ActionEase* EaseElasticOut(ActionInterval* a, float p) {
    return ActionEase::create(
        a, [p](float t) { return ease::elasticOut(t, p); }, [p](float t) { return ease::elasticIn(t, p); });
}
ActionEase* EaseElasticInOut(ActionInterval* a, float p) {
    return ActionEase::create(a, [p](float t) { return ease::elasticInOut(t, p); });
}

}  // namespace engine
