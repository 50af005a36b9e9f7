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

// One frame of `dt` seconds, then the answers of the transfers in flight (the
// HTTP client's and the updater's download, engine::transfersInFlight)
// without further game time (ticks of 0 s) until none is in flight or
// `mayWait()` says the rest may stay out (a reply the server holds back), so
// that what a frame sent is answered before the next frame: a test sees each
// request at the frame that sent it. False when `maxSeconds` of real time
// passed first (generous: a loaded machine running sanitizer builds side by
// side can take seconds to answer a loopback transfer).
bool tickAndAnswer(float dt, const std::function<bool()>& mayWait = nullptr, double maxSeconds = 12.0);

// Ticks until no request of the request layer waits for its resend pause
// (the resends went out); false after `maxSeconds` of real time.
bool pumpUntilResendsSent(double maxSeconds = 5.0, float dt = 1.f / 60.f);

// Polls `ready()` without ticking; false when `maxSeconds` passed first.
bool waitUntil(const std::function<bool()>& ready, double maxSeconds = 5.0);

}  // namespace testsupport
