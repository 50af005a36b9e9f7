// The counted touch lock and the payment lock.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetFixture.h"

namespace {

class TouchLockTest : public widgettest::WidgetTest {
protected:
    bool delivering() const { return touches()->isDispatchEvents(); }
};

TEST_F(TouchLockTest, CountedBlocksNeedMatchingResumesAndNeverGoBelowZero) {
    struct Step {
        void (*op)();
        int count;
        bool on;
    };
    const Step steps[] = {
        {CommonUtils::blockTouch, 1, false},   //
        {CommonUtils::blockTouch, 2, false},   //
        {CommonUtils::resumeTouch, 1, false},  // one block still held
        {CommonUtils::resumeTouch, 0, true},   //
        {CommonUtils::resumeTouch, 0, true},   // unmatched: stays at 0
        {CommonUtils::blockTouch, 1, false},   // one block after an unmatched resume still locks
        {CommonUtils::resumeTouch, 0, true},
    };
    int i = 0;
    for (const auto& s : steps) {
        s.op();
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), s.count) << "step " << i;
        EXPECT_EQ(delivering(), s.on) << "step " << i;
        ++i;
    }
}

TEST_F(TouchLockTest, ChargeLockIsIndependentOfTheCount) {
    // Resuming the payment lock while a request holds the counted lock keeps
    // touches off, and the other way round.
    CommonUtils::blockTouch();
    CommonUtils::blockChargeTouch();
    CommonUtils::resumeChargeTouch();
    EXPECT_FALSE(delivering());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1);
    CommonUtils::resumeTouch();
    EXPECT_TRUE(delivering());

    CommonUtils::blockChargeTouch();
    CommonUtils::blockTouch();
    CommonUtils::resumeTouch();
    EXPECT_FALSE(delivering());
    EXPECT_TRUE(CommonUtils::isChargeTouchBlocked());
    CommonUtils::resumeChargeTouch();
    EXPECT_TRUE(delivering());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// A hold lifts its own block once, however often it is released or dropped,
// so a flow that releases on a failure and again on its resend's answer
// cannot lift another flow's block; a hold taken before the reset lifts
// nothing after it.
TEST_F(TouchLockTest, AHoldLiftsItsOwnBlockOnceAndNoneAfterAReset) {
    CommonUtils::blockTouch();  // another flow's
    auto hold = CommonUtils::TouchHold::take();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 2);
    hold->release();
    hold->release();
    EXPECT_FALSE(hold->isHeld());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the other flow's block stays";
    hold.reset();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1);

    hold = CommonUtils::TouchHold::take();
    auto copy = hold;
    hold.reset();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 2) << "a copy still holds it";
    copy.reset();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the last copy let go";

    hold = CommonUtils::TouchHold::take();
    CommonUtils::resetTouchLock();
    CommonUtils::blockTouch();  // a flow after the reset
    hold->release();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the old hold lifts nothing";
    EXPECT_FALSE(delivering());
    CommonUtils::resumeTouch();
    EXPECT_TRUE(delivering());
}

TEST_F(TouchLockTest, LockedTouchesReachNoButtonAndResetLiftsEverything) {
    int taps = 0;
    auto* b = CommonUtils::ButtonNode::create(engine::Size(40, 40));
    b->setPosition(100, 100);
    b->setTouchDoEnd([&](bool in) { taps += in; });
    scene_->addChild(b);
    CommonUtils::blockTouch();
    CommonUtils::blockTouch();
    CommonUtils::blockChargeTouch();
    tap(100, 100);
    EXPECT_EQ(taps, 0);
    CommonUtils::resetTouchLock();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    tap(100, 100);
    EXPECT_EQ(taps, 1);
}

}  // namespace
