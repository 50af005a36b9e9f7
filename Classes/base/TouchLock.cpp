/*
 * Touch delivery follows from two pieces of state, a block count and a separate charge switch.
 * Each change to either ends in applyTouchLock, which works out the dispatcher's flag from both
 * again. A TouchHold owns one counted block and remembers the reset generation it was taken in.
 */
#include "base/TouchLock.h"

#include "base/Singleton.h"
#include "engine/base/Director.h"
#include "engine/touch/TouchDispatcher.h"

using engine::Director;

namespace CommonUtils {

namespace {

int gTouchBlocks = 0;
bool gChargeBlocked = false;
// Counts the resets that lifted every block: a hold taken before one lifts nothing.
unsigned gLockGeneration = 0;

// Delivery is on only when neither lock holds.
void applyTouchLock() {
    // Without a director the count and switch still change, but no dispatcher is told.
    if (!Director::hasInstance()) return;
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(gTouchBlocks == 0 && !gChargeBlocked);
}

// The game's reset lifts both locks.
hollin::ResetHook gTouchLockReset{"touch lock", hollin::ResetOrder::TouchLock, [] { resetTouchLock(); },
                                  [] { return gTouchBlocks > 0 || gChargeBlocked; }};

}  // namespace

void blockTouch() {
    gTouchLockReset.touch();
    ++gTouchBlocks;
    applyTouchLock();
}

void resumeTouch() {
    --gTouchBlocks;
    // A surplus resume takes 0 to -1; clamping it back lets the next block count as 1.
    if (gTouchBlocks <= 0) gTouchBlocks = 0;
    applyTouchLock();
}

void blockChargeTouch() {
    gTouchLockReset.touch();
    gChargeBlocked = true;
    applyTouchLock();
}

void resumeChargeTouch() {
    gChargeBlocked = false;
    applyTouchLock();
}

int getTouchBlockCount() { return gTouchBlocks; }
bool isChargeTouchBlocked() { return gChargeBlocked; }

void resetTouchLock() {
    ++gLockGeneration;
    gTouchBlocks = 0;
    gChargeBlocked = false;
    applyTouchLock();
}

std::shared_ptr<TouchHold> TouchHold::take() {
    blockTouch();
    return std::shared_ptr<TouchHold>(new TouchHold(gLockGeneration));
}

TouchHold::~TouchHold() { release(); }

void TouchHold::release() {
    if (!held_) return;
    held_ = false;
    // A hold taken at generation 0 and released after a reset made it 1 skips the resume, leaving
    // newer blocks counted.
    if (generation_ == gLockGeneration) resumeTouch();
}

}  // namespace CommonUtils
