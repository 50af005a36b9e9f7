// Actions: changes of a node over time (or at once), run by the ActionManager.
//
// Timing rule: an action counts all frame time after it was run; an action of
// duration d run before a frame pump of n frames of dt finishes on the frame
// where n * dt reaches d. Instant actions run on the first frame after they
// were started.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    Action();
    ~Action() override;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances by dt seconds of frame time.
    virtual void step(float dt) {}
    // Applies the state at progress t in [0, 1].
    virtual void update(float t) {}
    // A new action that undoes this one, or none where there is no reverse.
    virtual Action* reverse() const { return nullptr; }
    // A fresh copy (not started), auto-released.
    virtual Action* clone() const = 0;
    // Asks the processor for what the next step reads beyond this object
    // (an inner action), so that a frame over many targets waits less; the
    // action manager calls it a few targets ahead. Changes nothing.
    virtual void prefetch() const {}
    // Asks for the first two cache lines of an object (none for null).
    static void prefetchObject(const void* object) {
        if (!object) return;
        __builtin_prefetch(object, 1);
        __builtin_prefetch(static_cast<const char*>(object) + 64, 1);
    }

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Book-keeping of the ActionManager: the target it runs on and its place
    // among that target's actions.
    bool managerRemoved_ = false;
    bool managerFresh_ = false;
    Node* managerTarget_ = nullptr;
    size_t managerSlot_ = 0;

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* reverse() const override { return nullptr; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0.f;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    bool isDone() const override { return elapsed_ >= duration_; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* reverse() const override { return nullptr; }
    ActionInterval* clone() const override = 0;

protected:
    float elapsed_ = 0.f;
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void step(float dt) override { update(1.f); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionInstant* clone() const override = 0;

protected:
    virtual void execute() = 0;
    bool done_ = false;
};

// ---- instant actions ----

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override { return create(); }
    ActionInstant* reverse() const override;

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override { return create(); }
    ActionInstant* reverse() const override;

protected:
    void execute() override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override { return create(); }

protected:
    void execute() override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& p);
    Place* clone() const override { return create(pos_); }

protected:
    void execute() override;
    Vec2 pos_;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override { return create(cleanup_); }

protected:
    void execute() override;
    bool cleanup_ = true;
};

// Calls a function with no argument.
//
// The member-selector forms (`create(target, &T::method)`) retain the target
// for as long as the call object lives, so a callback held by a dialog or a
// list never reaches a destroyed object; clones retain it too.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    template <class T>
    static CallFunc* create(T* target, void (T::*selector)()) {
        CallFunc* a = create([target, selector] { (target->*selector)(); });
        a->selectorTarget_ = target;
        return a;
    }
    CallFunc* clone() const override { return withTarget(create(fn_)); }
    // Runs the function now, outside any action (used by holders of a callback).
    virtual void execute() override;
    // The object a member-selector form calls (retained); none for plain functions.
    Ref* getSelectorTarget() const { return selectorTarget_.get(); }

protected:
    template <class A>
    A* withTarget(A* copy) const {
        copy->selectorTarget_ = selectorTarget_;
        return copy;
    }
    std::function<void()> fn_;
    RefPtr<Ref> selectorTarget_;
};

// Calls a function with the target node.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    template <class T>
    static CallFuncN* create(T* target, void (T::*selector)(Node*)) {
        CallFuncN* a = create([target, selector](Node* n) { (target->*selector)(n); });
        a->selectorTarget_ = target;
        return a;
    }
    CallFuncN* clone() const override { return withTarget(create(fnN_)); }
    void execute() override;

protected:
    std::function<void(Node*)> fnN_;
};

// Calls a function with an object that can be replaced before it runs; the
// object is retained while held.
class CallFuncO : public CallFunc {
public:
    static CallFuncO* create(std::function<void(Ref*)> fn, Ref* object);
    template <class T>
    static CallFuncO* create(T* target, void (T::*selector)(Ref*), Ref* object) {
        CallFuncO* a = create([target, selector](Ref* o) { (target->*selector)(o); }, object);
        a->selectorTarget_ = target;
        return a;
    }
    ~CallFuncO() override;
    CallFuncO* clone() const override { return withTarget(create(fnO_, object_)); }
    void execute() override;
    // Replaces the object, then runs the function with it.
    void executeWithObject(Ref* object);
    Ref* getObject() const { return object_; }
    void setObject(Ref* object);

protected:
    std::function<void(Ref*)> fnO_;
    Ref* object_ = nullptr;
};

// ---- interval actions ----

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* clone() const override { return create(duration_); }
    DelayTime* reverse() const override { return create(duration_); }
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override { return create(duration_, delta_); }
    MoveBy* reverse() const override { return create(duration_, -delta_); }

protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, const Vec2& to);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override { return create(duration_, end_); }

protected:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s) { return create(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override { return create(duration_, endX_, endY_); }

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s) { return create(d, s, s); }
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override { return create(duration_, endX_, endY_); }
    ScaleBy* reverse() const override { return create(duration_, 1.f / endX_, 1.f / endY_); }
};

// Turns to an angle by the shorter way round: the start angle is taken modulo
// 360 and a difference beyond 180 degrees is folded once, so a target of 720
// from 0 turns one full circle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override { return create(duration_, dst_); }

protected:
    float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override { return create(duration_, delta_); }
    RotateBy* reverse() const override { return create(duration_, -delta_); }

protected:
    float delta_ = 0, start_ = 0;
};

// Fades change the opacity of nodes with the colour protocol and leave other
// nodes alone.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override { return create(duration_, to_); }

protected:
    uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override { return create(duration_); }
    ActionInterval* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override { return create(duration_); }
    ActionInterval* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override { return create(duration_, to_.r, to_.g, to_.b); }

protected:
    Color3B from_, to_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float d, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override { return create(duration_, dr_, dg_, db_); }
    TintBy* reverse() const override { return create(duration_, -dr_, -dg_, -db_); }

protected:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    int16_t fr_ = 0, fg_ = 0, fb_ = 0;
};

// Toggles visibility `times` times over the duration; restores the original
// visibility when stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float d, unsigned times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override { return create(duration_, times_); }

protected:
    unsigned times_ = 1;
    bool originalVisible_ = true;
};

struct BezierConfig {
    Vec2 controlPoint1, controlPoint2, endPosition;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override { return create(duration_, config_); }
    BezierBy* reverse() const override;

protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override { return create(duration_, toConfig_); }

protected:
    BezierConfig toConfig_;
};

// Orbits the target's camera on a sphere: radius, z angle and x angle, each
// with a start and a delta. The eye's z sign shows whether the node faces away.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                               float deltaAngleX);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    OrbitCamera* clone() const override {
        return create(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
    }

protected:
    float radius_ = 0, deltaRadius_ = 0, angleZ_ = 0, deltaAngleZ_ = 0, angleX_ = 0, deltaAngleX_ = 0;
};

// ---- composition ----

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    const std::vector<FiniteTimeAction*>& actions() const { return actions_; }

protected:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<float> starts_;
    size_t next_ = 0;       // first action not finished
    bool started_ = false;  // actions_[next_] has been started
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

protected:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    bool isDone() const override { return total_ >= times_; }
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return inner_; }
    void prefetch() const override { prefetchObject(inner_); }

protected:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1;
    unsigned total_ = 0;  // completed loops
};

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return inner_; }
    void prefetch() const override { prefetchObject(inner_); }

protected:
    ActionInterval* inner_ = nullptr;
};

// Runs an action on another node than the one the action was run on.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    TargetedAction* clone() const override;
    Node* getForcedTarget() const { return forced_; }

protected:
    Node* forced_ = nullptr;
    FiniteTimeAction* action_ = nullptr;
};

// Plays an action at a different speed (not itself finite).
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    Speed* clone() const override;
    void prefetch() const override { prefetchObject(inner_); }
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }

protected:
    ActionInterval* inner_ = nullptr;
    float speed_ = 1.f;
};

}  // namespace engine
