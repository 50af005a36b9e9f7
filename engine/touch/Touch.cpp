/*
 * Stores a finger's points in view coordinates and converts them through the Director at each
 * request; the delegate destructors here take dying delegates out of their dispatchers.
 */
#include "engine/touch/Touch.h"

#include "engine/base/Director.h"
#include "engine/touch/KeypadDispatcher.h"
#include "engine/touch/TouchDispatcher.h"

namespace engine {

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(point_); }
Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(previous_); }
Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(start_); }

void Touch::setTouchInfo(int id, const Vec2& viewPoint) {
    id_ = id;
    // The first call has no earlier point, so previous equals the point; after (10, 10) and then
    // (14, 10), previous is (10, 10).
    previous_ = started_ ? point_ : viewPoint;
    point_ = viewPoint;
    if (!started_) {
        start_ = viewPoint;
        started_ = true;
    }
}

TargetedTouchDelegate::~TargetedTouchDelegate() { TouchDispatcher::forget(this); }
StandardTouchDelegate::~StandardTouchDelegate() { TouchDispatcher::forget(this); }
KeypadDelegate::~KeypadDelegate() { KeypadDispatcher::forget(this); }

}  // namespace engine
