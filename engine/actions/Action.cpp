/*
 * Runs timed and instant changes on a Node: each frame step() turns elapsed time into a progress
 * from 0 to 1, and update() applies the state for that progress. startWithTarget() must come
 * first, because it records the node's starting values and resets progress, which also lets one
 * object be run again. Composite actions retain their children and drive them through the same
 * start, update and stop calls, so children of a Sequence, Spawn or Repeat get progress values and
 * never count time themselves. stop() clears target_, and the composites test that pointer after
 * running a child, since a callback may have stopped them meanwhile.
 */
#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {

namespace {
// Limits progress to the range 0 to 1, so a frame that overshoots the end lands exactly on the
// final state.
float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Gives null both for a node without the colour protocol and for a null node, so the fade and tint
// updates need no separate check for a stopped action.
RGBAProtocol* rgbaOf(Node* n) { return dynamic_cast<RGBAProtocol*>(n); }
}  // namespace

// ---------------------------------------------------------------- Action

Action::Action() = default;
Action::~Action() = default;

// Both pointers start out equal, but stop() clears only target_, so getOriginalTarget() still
// names the node after the action has ended.
void Action::startWithTarget(Node* target) { originalTarget_ = target_ = target; }

void Action::stop() { target_ = nullptr; }

// A negative duration becomes 0, and such an action counts as done from the start because 0
// elapsed already reaches 0.
bool ActionInterval::initWithDuration(float d) {
    duration_ = d < 0.f ? 0.f : d;
    elapsed_ = 0.f;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.f;
}

// elapsed_ itself is not clamped: with a duration of 0.5 and two steps of 0.3 it ends at 0.6 while
// update() gets 1. RepeatForever reads that surplus of 0.1 to keep its loops in time. A zero
// duration goes straight to 1, which avoids dividing by zero.
void ActionInterval::step(float dt) {
    elapsed_ += dt;
    update(duration_ > 0.f ? clamp01(elapsed_ / duration_) : 1.f);
}

// Clearing done_ lets the same instant action fire again on every loop of a Repeat.
void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

// Fires once per start whatever t is. done_ is set before execute() so that a callback which leads
// back here cannot fire twice, and no member is touched after the call, when the action may be
// gone.
void ActionInstant::update(float t) {
    if (done_) return;
    done_ = true;
    execute();
}

// ---------------------------------------------------------------- instants

Show* Show::create() { return make<Show>(); }
void Show::execute() {
    if (target_) target_->setVisible(true);
}
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return make<Hide>(); }
void Hide::execute() {
    if (target_) target_->setVisible(false);
}
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return make<ToggleVisibility>(); }
void ToggleVisibility::execute() {
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& p) {
    return make<Place>([&](Place* a) { a->pos_ = p; });
}
void Place::execute() {
    if (target_) target_->setPosition(pos_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return make<RemoveSelf>([&](RemoveSelf* a) { a->cleanup_ = cleanup; });
}
void RemoveSelf::execute() {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return make<CallFunc>([&](CallFunc* a) { a->fn_ = std::move(fn); });
}
void CallFunc::execute() {
    if (fn_) {
        auto fn = fn_;  // the action may be released by its own function
        fn();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return make<CallFuncN>([&](CallFuncN* a) { a->fnN_ = std::move(fn); });
}
// When run by its holder outside any action, target_ is still null and the function receives null.
void CallFuncN::execute() {
    if (fnN_) {
        auto fn = fnN_;
        fn(target_);
    }
}

CallFuncO* CallFuncO::create(std::function<void(Ref*)> fn, Ref* object) {
    return make<CallFuncO>([&](CallFuncO* a) {
        a->fnO_ = std::move(fn);
        a->setObject(object);
    });
}
CallFuncO::~CallFuncO() {
    if (object_) object_->release();
}
// Retains the new object before releasing the old one. If both are the same object and this holds
// the last reference, the opposite order would destroy it before it is stored again.
void CallFuncO::setObject(Ref* object) {
    if (object) object->retain();
    if (object_) object_->release();
    object_ = object;
}
void CallFuncO::executeWithObject(Ref* object) {
    setObject(object);
    execute();
}
// The function may replace the object through setObject() or release this action, and either would
// drop the reference held here. The local copies keep the function and the object alive until the
// call returns.
void CallFuncO::execute() {
    if (fnO_) {
        auto fn = fnO_;
        RefPtr<Ref> keep(object_);
        fn(object_);
    }
}

// ---------------------------------------------------------------- intervals

DelayTime* DelayTime::create(float d) { return make<DelayTime>(&DelayTime::initWithDuration, d); }

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    return make<MoveBy>([&](MoveBy* a) {
        a->initWithDuration(d);
        a->delta_ = delta;
    });
}
// previous_ holds the position this action last wrote, so that update() can tell its own movement
// from that of others.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Stacks with other moves on the same node: apply only this action's change.
    Vec2 current = target_->getPosition();
    // Whatever moved the node since the last update shifts the start point too. With a delta of
    // 10, this action writes x = 5 at t = 0.5; if another move then adds 3, the next update at t =
    // 0.6 sees a difference of 3 and writes 3 + 6 = 9.
    Vec2 diff = current - previous_;
    start_ = start_ + diff;
    Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

MoveTo* MoveTo::create(float d, const Vec2& to) {
    return make<MoveTo>([&](MoveTo* a) {
        a->initWithDuration(d);
        a->end_ = to;
    });
}
// Turns the absolute end point into the relative delta_ that MoveBy::update() works with. This has
// to wait for the start, as the distance depends on where the node is then; end_ stays unchanged
// for clones and later runs.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    return make<ScaleTo>([&](ScaleTo* a) {
        a->initWithDuration(d);
        a->endX_ = sx;
        a->endY_ = sy;
    });
}
// Reads the scale at start and keeps the end values apart from the deltas, so a second run begins
// from whatever scale the node has by then.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    return make<ScaleBy>([&](ScaleBy* a) {
        a->initWithDuration(d);
        a->endX_ = sx;
        a->endY_ = sy;
    });
}
// Here endX_ and endY_ are factors, not final scales. From a scale of 2 with a factor of 1.5 the
// delta is 2 * 1.5 - 2 = 1, so the inherited update() runs from 2 to 3. The factors are not
// overwritten, because clone() and reverse() pass them on.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

RotateTo* RotateTo::create(float d, float angle) {
    return make<RotateTo>([&](RotateTo* a) {
        a->initWithDuration(d);
        a->dst_ = angle;
    });
}
// From 350 to 10 the plain difference is -340, which becomes 20, so the node turns forward and
// ends with a rotation of 370 rather than 10. Code that reads the rotation afterwards must accept
// values outside 0 to 360.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.f);
    diff_ = dst_ - start_;
    if (diff_ > 180.f) diff_ -= 360.f;
    if (diff_ < -180.f) diff_ += 360.f;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float d, float delta) {
    return make<RotateBy>([&](RotateBy* a) {
        a->initWithDuration(d);
        a->delta_ = delta;
    });
}
// Uses the rotation as it is, without reducing it modulo 360, so a delta of 720 makes two full
// turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    return make<FadeTo>([&](FadeTo* a) {
        a->initWithDuration(d);
        a->to_ = opacity;
    });
}
// For a node without the colour protocol from_ keeps its old value, which does no harm because
// update() skips such nodes as well.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* p = rgbaOf(target)) from_ = p->getOpacity();
}
void FadeTo::update(float t) {
    if (auto* p = rgbaOf(target_)) {
        // Interpolates in float because to_ may be below from_, and rounds instead of truncating:
        // halfway from 0 to 255 gives 127.5, stored as 128.
        float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
        p->setOpacity(static_cast<uint8_t>(std::lround(v)));
    }
}

FadeIn* FadeIn::create(float d) {
    return make<FadeIn>([&](FadeIn* a) {
        a->initWithDuration(d);
        a->to_ = 255;
    });
}
ActionInterval* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float d) {
    return make<FadeOut>([&](FadeOut* a) {
        a->initWithDuration(d);
        a->to_ = 0;
    });
}
ActionInterval* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    return make<TintTo>([&](TintTo* a) {
        a->initWithDuration(d);
        a->to_ = Color3B(r, g, b);
    });
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* p = rgbaOf(target)) from_ = p->getColor();
}
// Each channel is mixed separately from the colour read at the start, so rounding errors do not
// build up from frame to frame. From 200 to 100 at t = 0.25 a channel becomes 175.
void TintTo::update(float t) {
    if (auto* p = rgbaOf(target_)) {
        auto mix = [t](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
        };
        p->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
    }
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) {
    return make<TintBy>([&](TintBy* a) {
        a->initWithDuration(d);
        a->dr_ = dr;
        a->dg_ = dg;
        a->db_ = db;
    });
}
// The channels are stored as signed 16-bit values so that they can be added to deltas that may be
// negative.
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* p = rgbaOf(target)) {
        fr_ = p->getColor().r;
        fg_ = p->getColor().g;
        fb_ = p->getColor().b;
    }
}
void TintBy::update(float t) {
    if (auto* p = rgbaOf(target_)) {
        auto ch = [t](int16_t from, int16_t d) {
            long v = std::lround(from + d * t);
            // The sum can leave the byte range: 250 plus a delta of 20 is 270 and is held at 255.
            // Without the clamp the cast would wrap it round to 14.
            return static_cast<uint8_t>(std::clamp(v, 0L, 255L));
        };
        p->setColor(Color3B(ch(fr_, dr_), ch(fg_, dg_), ch(fb_, db_)));
    }
}

Blink* Blink::create(float d, unsigned times) {
    return make<Blink>([&](Blink* a) {
        a->initWithDuration(d);
        a->times_ = times;
    });
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
// Each slice of 1 / times_ begins hidden and is visible in its second half. With 2 blinks a slice
// is 0.5, so t = 0.1 hides the node and t = 0.3 shows it. Zero blinks is treated as one to avoid a
// division by zero. Once the time is up nothing is changed, and stop() settles the final
// visibility.
void Blink::update(float t) {
    if (!target_ || isDone()) return;
    float slice = 1.f / static_cast<float>(times_ ? times_ : 1);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.f);
}
// The visibility must be restored before the base call, which clears target_. A parent such as
// Sequence ends this action with update(1), which can leave the node hidden, so this step is what
// brings it back.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// Cubic Bezier polynomial for one coordinate: gives a at t = 0 and d at t = 1, with b and c as
// control values.
static float bezierAt(float a, float b, float c, float d, float t) {
    return std::pow(1 - t, 3) * a + 3 * t * std::pow(1 - t, 2) * b + 3 * std::pow(t, 2) * (1 - t) * c +
           std::pow(t, 3) * d;
}

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    return make<BezierBy>([&](BezierBy* a) {
        a->initWithDuration(d);
        a->config_ = c;
    });
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previous_ = start_ = target->getPosition();
}
// The curve is evaluated from 0, as all points in config_ are offsets from the start. As in
// MoveBy, movement by others since the last update is added to start_ and so kept.
void BezierBy::update(float t) {
    if (!target_) return;
    float x = bezierAt(0, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t);
    float y = bezierAt(0, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t);
    Vec2 current = target_->getPosition();
    start_ = start_ + (current - previous_);
    Vec2 next = start_ + Vec2(x, y);
    target_->setPosition(next);
    previous_ = next;
}
// The way back begins at the old end, so the control points swap places and every point is taken
// relative to that end. On one axis, controls 1 and 3 with end 4 become controls -1 and -3 with
// end -4.
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -config_.endPosition;
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    return create(duration_, r);
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    return make<BezierTo>([&](BezierTo* a) {
        a->initWithDuration(d);
        a->toConfig_ = c;
    });
}
// Converts the absolute points to offsets from the current position for BezierBy::update().
// toConfig_ keeps the absolute ones, so a restart from another position still ends at the same
// place.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 s = target->getPosition();
    config_.controlPoint1 = toConfig_.controlPoint1 - s;
    config_.controlPoint2 = toConfig_.controlPoint2 - s;
    config_.endPosition = toConfig_.endPosition - s;
}

OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    return make<OrbitCamera>([&](OrbitCamera* a) {
        a->initWithDuration(d);
        a->radius_ = radius;
        a->deltaRadius_ = deltaRadius;
        a->angleZ_ = angleZ;
        a->deltaAngleZ_ = deltaAngleZ;
        a->angleX_ = angleX;
        a->deltaAngleX_ = deltaAngleX;
    });
}
void OrbitCamera::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }
// Places the eye by spherical coordinates around the camera's centre, with the radius given as a
// multiple of the default eye distance. At a z angle of 0 the eye sits straight in front on the z
// axis; at 180 degrees it is at the same distance behind.
void OrbitCamera::update(float t) {
    if (!target_) return;
    float r = (radius_ + deltaRadius_ * t) * Camera::getDefaultEyeDistance();
    float za = degreesToRadians(angleZ_ + deltaAngleZ_ * t);
    float xa = degreesToRadians(angleX_ + deltaAngleX_ * t);
    float i = std::sin(za) * std::cos(xa) * r;
    float j = std::sin(za) * std::sin(xa) * r;
    float k = std::cos(za) * r;
    Camera* cam = target_->getCamera();
    Vec3 c = cam->getCenter();
    cam->setEye(i + c.x, j + c.y, k + c.z);
}

// ---------------------------------------------------------------- composition

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    // Null entries are skipped in both lists, so actions_ and starts_ stay parallel. Each start is
    // the sum of the durations before it: lengths 1, 0 and 2 give starts 0, 1 and 1 and a total of
    // 3. Durations are read here only, so changing a child's duration later would not move the
    // starts after it.
    return make<Sequence>([&](Sequence* s) {
        float total = 0.f;
        for (auto* a : actions) {
            if (!a) continue;
            a->retain();
            s->actions_.push_back(a);
            s->starts_.push_back(total);
            total += a->getDuration();
        }
        s->initWithDuration(total);
    });
}
Sequence::~Sequence() {
    for (auto* a : actions_) a->release();
}
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    next_ = 0;
    started_ = false;
}
// With lengths 1, 0 and 2, an update at 1 second finishes the first action, fires the second and
// starts the third at progress 0, all in one call. The small tolerance keeps rounding in t *
// duration_ from delaying a step by a frame.
void Sequence::update(float t) {
    float now = t * duration_;
    // Finish every action whose end lies at or before `now`, then advance the
    // one in progress. Zero-length actions fire when their start is reached.
    while (next_ < actions_.size()) {
        FiniteTimeAction* a = actions_[next_];
        float start = starts_[next_];
        float end = start + a->getDuration();
        if (now + 1e-6f < start) break;
        // A child is started only when its turn comes, so that it reads the state its predecessors
        // left; a MoveTo started earlier would measure its distance from the wrong position.
        if (!started_) {
            a->startWithTarget(target_);
            started_ = true;
        }
        // At t = 1 every remaining child is finished whatever the rounded times say, so none is
        // left out at the end.
        if (now + 1e-6f >= end || t >= 1.f) {
            a->update(1.f);
            a->stop();
            ++next_;
            started_ = false;
            if (!target_) return;  // stopped from inside a callback
            continue;
        }
        a->update(a->getDuration() > 0.f ? clamp01((now - start) / a->getDuration()) : 1.f);
        break;
    }
}
// Only the child in progress needs stopping: those before it were stopped as they finished, and
// those after it have not been started.
void Sequence::stop() {
    if (started_ && next_ < actions_.size()) actions_[next_]->stop();
    ActionInterval::stop();
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : actions_) copies.push_back(a->clone());
    return create(copies);
}
// Walks the children backwards. One without a reverse, such as Place, is put in as a copy, so it
// still runs but undoes nothing.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        rev.push_back(r ? r : (*it)->clone());
    }
    return create(rev);
}

// Lasts as long as its longest child; an empty list gives a duration of 0.
Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions) {
    return make<Spawn>([&](Spawn* s) {
        float total = 0.f;
        for (auto* a : actions) {
            if (!a) continue;
            a->retain();
            s->actions_.push_back(a);
            total = std::max(total, a->getDuration());
        }
        s->initWithDuration(total);
    });
}
Spawn::~Spawn() {
    for (auto* a : actions_) a->release();
}
// All children start together and so see the same initial state of the node, unlike those of a
// Sequence.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto* a : actions_) a->startWithTarget(target);
}
// Each child's progress is measured against its own duration. With lengths 1 and 2, t = 0.5 means
// 1 second: the first child is finished and stopped, the second gets 0.5. finished_ keeps a
// shorter child from being updated again while the longer ones go on.
void Spawn::update(float t) {
    float now = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        float d = a->getDuration();
        if (now + 1e-6f >= d || t >= 1.f) {
            a->update(1.f);
            a->stop();
            finished_[i] = true;
        } else {
            a->update(d > 0.f ? clamp01(now / d) : 1.f);
        }
        if (!target_) return;
    }
}
// finished_ is empty until the first start, so the size check makes stopping an action that never
// ran leave its children alone.
void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : actions_) copies.push_back(a->clone());
    return create(copies);
}
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto* a : actions_) {
        FiniteTimeAction* r = a->reverse();
        rev.push_back(r ? r : a->clone());
    }
    return create(rev);
}

// The duration is fixed here as the child's duration times the count, and update() relies on that
// to turn progress into loops.
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return make<Repeat>([&](Repeat* r) {
        r->inner_ = action;
        if (action) action->retain();
        r->times_ = times;
        r->initWithDuration(action ? action->getDuration() * static_cast<float>(times) : 0.f);
    });
}
Repeat::~Repeat() {
    if (inner_) inner_->release();
}
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}
void Repeat::update(float t) {
    if (!inner_ || total_ >= times_) return;
    float d = inner_->getDuration();
    // Loops completed by time t; zero-length inner actions complete all loops at once.
    unsigned target = d > 0.f ? static_cast<unsigned>(std::floor(t * duration_ / d + 1e-6f)) : times_;
    // Makes sure the last loop completes even if rounding left the count one short; isDone()
    // depends on this count and not on the elapsed time.
    if (t >= 1.f) target = times_;
    if (target > times_) target = times_;
    while (total_ < target) {
        inner_->update(1.f);
        // The child must be stopped before it is started again. A Blink, for example, would
        // otherwise record its own hidden state as the visibility to restore.
        inner_->stop();
        ++total_;
        if (!target_) return;
        if (total_ < times_) inner_->startWithTarget(target_);
    }
    if (total_ < times_ && d > 0.f) {
        float local = t * duration_ - static_cast<float>(total_) * d;
        inner_->update(clamp01(local / d));
    }
}
// After the last loop the child is already stopped and not restarted, so it is stopped here only
// while loops remain.
void Repeat::stop() {
    if (inner_ && total_ < times_) inner_->stop();
    ActionInterval::stop();
}
Repeat* Repeat::clone() const { return create(inner_ ? inner_->clone() : nullptr, times_); }
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_ ? inner_->reverse() : nullptr;
    return create(r ? r : (inner_ ? inner_->clone() : nullptr), times_);
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return make<RepeatForever>([&](RepeatForever* r) {
        r->inner_ = action;
        if (action) action->retain();
    });
}
RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}
void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}
// Passes frame time to the child's step(), so the child keeps its own elapsed time. Without a
// child nothing happens, yet the action still never reports itself done and has to be stopped from
// outside.
void RepeatForever::step(float dt) {
    if (!inner_) return;
    inner_->step(dt);
    if (!target_) return;
    if (inner_->isDone()) {
        // Must be read before the restart, which resets the elapsed time to 0. A 1 second child
        // that reached 1.25 begins its next loop at 0.25. If a long frame spans several loops,
        // only the remainder is played: 2.5 seconds over gives 0.5.
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        if (!target_) return;
        inner_->startWithTarget(target_);
        // A zero-length inner action runs once per frame; otherwise carry the overshoot.
        if (inner_->getDuration() > 0.f && over > 0.f) inner_->step(std::fmod(over, inner_->getDuration()));
    }
}
void RepeatForever::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}
RepeatForever* RepeatForever::clone() const { return create(inner_ ? inner_->clone() : nullptr); }
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_ ? inner_->reverse() : nullptr;
    return create(r ? r : (inner_ ? inner_->clone() : nullptr));
}

// Retains the other node as well as the action, so that node outlives its removal from the scene
// for as long as this object exists.
TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return make<TargetedAction>([&](TargetedAction* t) {
        t->forced_ = target;
        if (target) target->retain();
        t->action_ = action;
        if (action) action->retain();
        t->initWithDuration(action ? action->getDuration() : 0.f);
    });
}
TargetedAction::~TargetedAction() {
    if (forced_) forced_->release();
    if (action_) action_->release();
}
// This object keeps the node it was run on as its own target, while the child works on forced_. If
// either the node or the child is missing, the action just lets its duration pass.
void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (action_ && forced_) action_->startWithTarget(forced_);
}
void TargetedAction::update(float t) {
    if (action_ && forced_) action_->update(t);
}
void TargetedAction::stop() {
    if (action_ && forced_) action_->stop();
    ActionInterval::stop();
}
TargetedAction* TargetedAction::clone() const { return create(forced_, action_ ? action_->clone() : nullptr); }

// Has no duration of its own: the child counts the scaled time and decides when the action is
// done.
Speed* Speed::create(ActionInterval* action, float speed) {
    return make<Speed>([&](Speed* s) {
        s->inner_ = action;
        if (action) action->retain();
        s->speed_ = speed;
    });
}
Speed::~Speed() {
    if (inner_) inner_->release();
}
void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}
// At a speed of 2 a frame of 0.1 seconds advances the child by 0.2. A changed speed applies from
// the next step on, without a jump, because time already counted stays in the child.
void Speed::step(float dt) {
    if (inner_) inner_->step(dt * speed_);
}
void Speed::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}
// Without a child it is done at once, so an empty action does not stay running.
bool Speed::isDone() const { return !inner_ || inner_->isDone(); }
Speed* Speed::clone() const { return create(inner_ ? inner_->clone() : nullptr, speed_); }

}  // namespace engine
