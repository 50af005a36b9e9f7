// Touches and the delegate interfaces of the touch dispatcher.
#pragma once

#include <set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// One finger. Locations are in scene coordinates (design units, y up); the
// "in view" forms are in view coordinates (design units, y down).
class Touch : public Ref {
public:
    explicit Touch(int id = 0) : id_(id) {}
    int getID() const { return id_; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }
    Vec2 getLocationInView() const { return point_; }
    Vec2 getPreviousLocationInView() const { return previous_; }
    Vec2 getStartLocationInView() const { return start_; }
    // View coordinates; the first call also sets the start point.
    void setTouchInfo(int id, const Vec2& viewPoint);

private:
    int id_;
    Vec2 point_, previous_, start_;
    bool started_ = false;
};

// Passed with every touch call; carries nothing.
class Event {};

// Receives one touch at a time. A delegate that claims a touch in began gets
// its moved, ended and cancelled calls.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate();
    virtual bool ccTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void ccTouchMoved(Touch* touch, Event* event) {}
    virtual void ccTouchEnded(Touch* touch, Event* event) {}
    virtual void ccTouchCancelled(Touch* touch, Event* event) {}
};

using TouchSet = std::vector<Touch*>;

// Receives every touch of a phase together, after the targeted delegates.
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate();
    virtual void ccTouchesBegan(const TouchSet& touches, Event* event) {}
    virtual void ccTouchesMoved(const TouchSet& touches, Event* event) {}
    virtual void ccTouchesEnded(const TouchSet& touches, Event* event) {}
    virtual void ccTouchesCancelled(const TouchSet& touches, Event* event) {}
};

}  // namespace engine
