// The device clock of a headless run: in a fast run it follows the frames'
// time, so that the game sees as much time pass as in real time; a move adds
// to either kind; taking it away gives the system clock back.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/engine.h"
#include "host/DeviceClock.h"
#include "support/EngineFixture.h"

namespace {

double systemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class DeviceClockTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        host::removeDeviceClock();
        EngineTest::TearDown();
    }
};

TEST_F(DeviceClockTest, AFastClockFollowsTheFramesAndMovesOn) {
    host::installDeviceClock(true);
    const double start = engine::platform::nowSeconds();
    pumpFor(600.f, 0.5f);
    EXPECT_NEAR(engine::platform::nowSeconds() - start, 600.0, 1.0) << "ten minutes of frames are ten minutes";
    host::moveDeviceClock(3600);
    EXPECT_NEAR(engine::platform::nowSeconds() - start, 4200.0, 1.0);
    EXPECT_GT(engine::platform::nowSeconds(), systemSeconds() + 4000.0) << "well ahead of the system clock";

    host::removeDeviceClock();
    pumpFor(10.f, 0.5f);
    EXPECT_NEAR(engine::platform::nowSeconds(), systemSeconds(), 5.0) << "the system clock again, frames or not";
}

TEST_F(DeviceClockTest, ARealTimeClockIsTheSystemClockMovedOn) {
    host::installDeviceClock(false);
    pumpFor(600.f, 0.5f);
    EXPECT_NEAR(engine::platform::nowSeconds(), systemSeconds(), 5.0) << "frames do not move it";
    host::moveDeviceClock(86400);
    EXPECT_NEAR(engine::platform::nowSeconds() - systemSeconds(), 86400.0, 5.0);
}

}  // namespace
