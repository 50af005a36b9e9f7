/*
 * Replaces the platform's wall clock with one that reads the system time or, when fast, the start
 * time plus the summed frame times, with whatever moveDeviceClock has added on top. The state is
 * one global, whose address also identifies the frame update to the scheduler.
 */
#include "host/DeviceClock.h"

#include <atomic>
#include <chrono>

#include "engine/base/Director.h"
#include "engine/base/Platform.h"
#include "engine/base/Scheduler.h"

namespace host {

namespace {

struct DeviceClock {
    double start = 0;
    bool fast = false;
    bool following = false;
    // Written on the main thread, read wherever the game reads the time.
    std::atomic<double> frames{0};
    std::atomic<long> moved{0};
};
DeviceClock gClock;

double systemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void installDeviceClock(bool fast) {
    // An earlier frame update has to go first, so that a repeated install does not leave it
    // running beside the new one.
    removeDeviceClock();
    gClock.start = systemSeconds();
    gClock.fast = fast;
    gClock.frames = 0;
    gClock.moved = 0;
    engine::platform::setWallClock([] {
        // Started at 1000, after 5 s of frames and a move of 60, a fast clock reads 1065.
        const double now = gClock.fast ? gClock.start + gClock.frames.load() : systemSeconds();
        return now + static_cast<double>(gClock.moved.load());
    });
    if (fast) {
        // Before every other update, so that a frame's work reads its own time.
        engine::Director::getInstance()->getScheduler()->scheduleUpdate(
            &gClock, -2000, false, [](float dt) { gClock.frames = gClock.frames.load() + dt; });
        gClock.following = true;
    }
}

void moveDeviceClock(long seconds) { gClock.moved += seconds; }

void removeDeviceClock() {
    if (gClock.following && engine::Director::hasInstance())
        engine::Director::getInstance()->getScheduler()->unscheduleUpdate(&gClock);
    gClock.following = false;
    engine::platform::setWallClock({});
}

}  // namespace host
