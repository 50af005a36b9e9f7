/*
 * Holds a control's flags and its handler registrations, and leaves touch handling and looks to
 * subclasses. Each flag setter stores its value and calls needsLayout, where a subclass can show
 * the result of getState. Events go out through sendActionsForControlEvents, which matches them by
 * bit against the registrations.
 */
#include "engine/widgets/Control.h"

namespace engine {

Control* Control::create() { return make<Control>(&Control::init); }

bool Control::init() {
    Layer::init();
    // A control is as big as what it shows, not the window.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size());
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    // Mode, swallowing and priority are in place before touch is enabled, so a registration finds
    // them set.
    touchPriority_ = kControlDefaultTouchPriority;
    setTouchEnabled(true);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

std::string Control::getDescriptionDetail() const {
    switch (getState()) {
        case ControlState::Disabled: return "state=disabled";
        case ControlState::Highlighted: return "state=highlighted";
        case ControlState::Selected: return "state=selected";
        default: return "state=normal";
    }
}

void Control::addTargetWithActionForControlEvents(Ref* target, ControlHandler handler, ControlEvent events) {
    if (!handler) return;
    handlers_.push_back({target, std::move(handler), events});
}

void Control::removeTargetWithActionForControlEvents(Ref* target, ControlEvent events) {
    unsigned drop = static_cast<unsigned>(events);
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        if (target && it->target != target) {
            ++it;
            continue;
        }
        // Only the named bits go: a registration for TouchDown and TouchUpInside (1 + 8 = 9) that
        // loses TouchDown stays with 8. It is erased once no bit is left.
        unsigned left = static_cast<unsigned>(it->events) & ~drop;
        if (left == 0) {
            it = handlers_.erase(it);
        } else {
            it->events = static_cast<ControlEvent>(left);
            ++it;
        }
    }
}

void Control::sendActionsForControlEvents(ControlEvent events) {
    // A handler may remove the control or change the registrations.
    RefPtr<Control> keep(this);
    // Events run from the lowest bit up, whatever order the caller combined them in. ValueChanged
    // bounds the loop, so an event with a higher bit would need a new bound.
    for (unsigned bit = 1; bit <= static_cast<unsigned>(ControlEvent::ValueChanged); bit <<= 1) {
        auto e = static_cast<ControlEvent>(bit);
        if (!hasEvent(events, e)) continue;
        // The copy is taken per event: a handler removed by an earlier one still runs for this
        // event, and changes count from the next bit on.
        std::vector<Registration> now = handlers_;
        for (auto& r : now)
            if (hasEvent(r.events, e)) r.handler(this, e);
    }
}

void Control::setEnabled(bool on) {
    enabled_ = on;
    needsLayout();
}

void Control::setSelected(bool on) {
    selected_ = on;
    needsLayout();
}

void Control::setHighlighted(bool on) {
    highlighted_ = on;
    needsLayout();
}

ControlState Control::getState() const {
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    if (selected_) return ControlState::Selected;
    return ControlState::Normal;
}

Vec2 Control::getTouchLocation(Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

bool Control::isTouchInside(Touch* touch) const {
    Vec2 p = getTouchLocation(touch);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

}  // namespace engine
