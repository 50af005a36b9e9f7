// The counted touch lock that blocks input while requests and scene loads
// run. It sits below the widgets, since the request layer and the models take
// and lift it as well. GL thread only.
#pragma once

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

}  // namespace CommonUtils
