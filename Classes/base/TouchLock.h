// The counted touch lock that blocks input while requests and scene loads
// run. It sits below the widgets, since the request layer and the models take
// and lift it as well. GL thread only.
#pragma once

#include <memory>

namespace CommonUtils {

// The counted touch lock: each block adds one and turns touch delivery off;
// delivery comes back when every block is resumed. The count never goes
// below 0.
void blockTouch();
void resumeTouch();
// The payment lock, a switch of its own: resuming it lifts only this switch,
// so delivery stays off while counted blocks are outstanding (and the other
// way round).
void blockChargeTouch();
void resumeChargeTouch();
int getTouchBlockCount();
bool isChargeTouchBlocked();
// Lifts both locks (the full game reset).
void resetTouchLock();

// One counted block, owned by the flow that took it: a flow whose request may
// be resent holds it across the resends and lets it go once, when its outcome
// is final. Releasing it again, or letting the last copy go, does nothing
// more; a hold taken before the game's reset (which lifted every block) lifts
// nothing afterwards, so it can never lift another flow's block.
class TouchHold {
public:
    // Blocks touches and returns the hold; copies share it.
    static std::shared_ptr<TouchHold> take();
    ~TouchHold();
    TouchHold(const TouchHold&) = delete;
    TouchHold& operator=(const TouchHold&) = delete;

    void release();
    bool isHeld() const { return held_; }

private:
    explicit TouchHold(unsigned generation) : generation_(generation) {}
    unsigned generation_;
    bool held_ = true;
};

}  // namespace CommonUtils
