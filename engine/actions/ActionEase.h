// Eased actions: run an inner interval action with its progress reshaped.
#pragma once

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

namespace ease {
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// The period is the length of one swing as a fraction of the whole run, so a smaller value gives
// more swings.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
}  // namespace ease

// An interval action that wraps another and takes its duration when created. It goes to the action
// manager in place of the inner action, which it starts, updates and stops itself; the inner one
// must not be added separately.
class ActionEase : public ActionInterval {
public:
    using Curve = std::function<float(float)>;
    // `reverseCurve` is used by reverse(); without one the same curve is kept.
    static ActionEase* create(ActionInterval* inner, Curve curve, Curve reverseCurve = {});
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ActionEase* clone() const override;
    ActionEase* reverse() const override;
    // Lends the pointer without adding a reference, so retain it to keep it beyond this object's
    // life.
    ActionInterval* getInnerAction() const { return inner_; }
    // Lets the manager's look-ahead ask for the inner action's memory before a step needs it.
    void prefetch() const override { prefetchObject(inner_); }

protected:
    // Holds a counted reference, or null, which each method here checks for.
    ActionInterval* inner_ = nullptr;
    // Either may be empty: without `curve_` progress stays linear.
    Curve curve_, reverseCurve_;
};

// The usual eases by name.
ActionEase* EaseIn(ActionInterval* a, float rate);
ActionEase* EaseOut(ActionInterval* a, float rate);
ActionEase* EaseInOut(ActionInterval* a, float rate);
ActionEase* EaseSineIn(ActionInterval* a);
ActionEase* EaseSineOut(ActionInterval* a);
ActionEase* EaseSineInOut(ActionInterval* a);
ActionEase* EaseExponentialIn(ActionInterval* a);
ActionEase* EaseExponentialOut(ActionInterval* a);
ActionEase* EaseExponentialInOut(ActionInterval* a);
ActionEase* EaseBackIn(ActionInterval* a);
ActionEase* EaseBackOut(ActionInterval* a);
ActionEase* EaseBackInOut(ActionInterval* a);
ActionEase* EaseBounceIn(ActionInterval* a);
ActionEase* EaseBounceOut(ActionInterval* a);
ActionEase* EaseBounceInOut(ActionInterval* a);
// The default period of 0.3 fits about three swings into the run.
ActionEase* EaseElasticIn(ActionInterval* a, float period = 0.3f);
ActionEase* EaseElasticOut(ActionInterval* a, float period = 0.3f);
ActionEase* EaseElasticInOut(ActionInterval* a, float period = 0.3f);

}  // namespace engine
