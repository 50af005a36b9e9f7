// The one touch a widget follows from began to ended.
#pragma once

#include "engine/base/Ref.h"
#include "engine/touch/Touch.h"

namespace engine {

class TrackedTouch {
public:
    // True while the followed touch is still down. The dispatcher holds every
    // live touch; a touch that only this holder keeps has finished without its
    // end reaching the widget (dispatch was switched off meanwhile), so the
    // widget is free again.
    bool busy() const { return touch_ && touch_->getReferenceCount() > 1; }
    bool is(const Touch* touch) const { return touch_ && touch_.get() == touch; }
    void track(Touch* touch) { touch_ = touch; }
    void clear() { touch_ = nullptr; }

private:
    RefPtr<Touch> touch_;
};

}  // namespace engine
