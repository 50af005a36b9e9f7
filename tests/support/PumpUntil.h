// Waiting for work that another thread finishes (network transfers): frames are
// pumped, or a condition polled, with a 1 ms yield between checks and an upper
// bound in real time, so a fault shows as a failed check rather than a hang.
#pragma once

#include <functional>

namespace testsupport {

// Ticks the director by `dt` until `done()` is true; false when `maxSeconds`
// of real time passed first.
bool pumpUntil(const std::function<bool()>& done, double maxSeconds = 5.0, float dt = 1.f / 60.f);

// Ticks until `sent()` is true and the request layer has no request left
// pending (every reply arrived and was applied).
bool pumpUntilAnswered(const std::function<bool()>& sent, double maxSeconds = 5.0);

// Polls `ready()` without ticking; false when `maxSeconds` passed first.
bool waitUntil(const std::function<bool()>& ready, double maxSeconds = 5.0);

}  // namespace testsupport
