// The base of interactive controls (buttons, edit boxes): a state (normal,
// highlighted, disabled, selected), an enabled flag, and handlers registered
// per control event.
//
// A control registers as a swallowing targeted touch delegate at its touch
// priority (kControlDefaultTouchPriority unless changed) while it runs.
#pragma once

#include <functional>
#include <vector>

#include "engine/nodes/Scene.h"

namespace engine {

constexpr int kControlDefaultTouchPriority = 1;

// States combine as bits; a control in no other state is Normal.
enum class ControlState : unsigned {
    Normal = 1 << 0,
    Highlighted = 1 << 1,
    Disabled = 1 << 2,
    Selected = 1 << 3,
};

// Events combine as bits in a registration.
enum class ControlEvent : unsigned {
    TouchDown = 1 << 0,         // a touch began inside
    TouchDragInside = 1 << 1,   // the pressing touch moved inside
    TouchDragOutside = 1 << 2,  // the pressing touch moved outside
    TouchUpInside = 1 << 3,     // the pressing touch ended inside
    TouchUpOutside = 1 << 4,    // the pressing touch ended outside
    TouchCancel = 1 << 5,       // the pressing touch was cancelled
    ValueChanged = 1 << 6,      // the control's value changed
};
inline ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool hasEvent(ControlEvent set, ControlEvent e) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(e)) != 0;
}

using ControlHandler = std::function<void(Ref* sender, ControlEvent event)>;

class Control : public LayerRGBA {
public:
    static Control* create();
    bool init() override;
    const char* getDescriptionClass() const override { return "Control"; }
    std::string getDescriptionDetail() const override;

    // The handler runs for each of `events`. `target` names the registration
    // for removal; it is not retained.
    void addTargetWithActionForControlEvents(Ref* target, ControlHandler handler, ControlEvent events);
    template <class T>
    void addTargetWithActionForControlEvents(T* target, void (T::*selector)(Ref*, ControlEvent), ControlEvent events) {
        addTargetWithActionForControlEvents(
            target, [target, selector](Ref* sender, ControlEvent e) { (target->*selector)(sender, e); }, events);
    }
    // Removes the target's handlers for `events` (every handler of every
    // target when target is null).
    void removeTargetWithActionForControlEvents(Ref* target, ControlEvent events);
    // Runs the handlers registered for each event in `events`, in the order they were added.
    virtual void sendActionsForControlEvents(ControlEvent events);

    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    virtual void setSelected(bool on);
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    // The one state that shows: disabled, else highlighted, else selected, else normal.
    ControlState getState() const;

    // True when the touch lies inside the control's rectangle (its own space, so scale and parents count).
    virtual bool isTouchInside(Touch* touch) const;
    // The touch in the control's own space.
    Vec2 getTouchLocation(Touch* touch) const;
    // True when the control and all its ancestors are visible.
    bool hasVisibleParents() const { return isVisibleInTree(); }

    // Re-lays the control out after a change of state or content.
    virtual void needsLayout() {}

protected:
    struct Registration {
        Ref* target;
        ControlHandler handler;
        ControlEvent events;
    };
    std::vector<Registration> handlers_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace engine
