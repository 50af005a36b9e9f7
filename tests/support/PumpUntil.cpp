/*
 * Waits for results from other threads through one loop, loopUntil, which tests a condition, then
 * the deadline, then runs a step and sleeps 1 ms. The pumping helpers pass a director tick as that
 * step and differ in condition and frame length, while waitUntil passes an empty step.
 */
#include "support/PumpUntil.h"

#include <chrono>
#include <thread>

#include "engine/base/Director.h"
#include "engine/network/HttpClient.h"
#include "engine/network/Transfers.h"
#include "model/NewWeb.h"

namespace testsupport {

namespace {
template <class Step>
bool loopUntil(const std::function<bool()>& cond, double maxSeconds, Step step) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    for (;;) {
        // Tested before the deadline, so a condition that came true during a slow last step still
        // counts, and a bound of 0 s still gets one check.
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
}  // namespace

bool pumpUntil(const std::function<bool()>& done, double maxSeconds, float dt) {
    return loopUntil(done, maxSeconds, [dt] { engine::Director::getInstance()->tick(dt); });
}

bool pumpUntilAnswered(const std::function<bool()>& sent, double maxSeconds) {
    // sent() is needed because the pending count is also zero before anything was sent.
    return pumpUntil([&] { return sent() && NewWeb::getInstance()->pendingCount() == 0; }, maxSeconds);
}

bool tickAndAnswer(float dt, const std::function<bool()>& mayWait, double maxSeconds) {
    engine::Director::getInstance()->tick(dt);
    return pumpUntil([&mayWait] { return engine::transfersInFlight() == 0 || (mayWait && mayWait()); }, maxSeconds,
                     0.f);
}

bool pumpUntilResendsSent(double maxSeconds, float dt) {
    // Without a request layer there is nothing to wait for, so the instance is not asked for.
    return pumpUntil([] { return !NewWeb::hasInstance() || NewWeb::getInstance()->waitingResends() == 0; }, maxSeconds,
                     dt);
}

bool waitUntil(const std::function<bool()>& ready, double maxSeconds) {
    return loopUntil(ready, maxSeconds, [] {});
}

}  // namespace testsupport
