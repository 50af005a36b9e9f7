// The desktop host's frame loop: boots the engine on an asset folder and a
// writable folder, then drives Director::tick with frames of the director's
// animation interval, in real time (each frame waits for its moment on the
// monotonic clock) or fast (frames follow each other at once, but keep pace
// with the wall clock while a transfer is in flight, engine::transfersInFlight).
#pragma once

#include <functional>
#include <string>

#include "host/DesktopHost.h"
#include "host/InputScript.h"

namespace host {

struct HostConfig {
    std::string assetDir;
    std::string writableDir;
    // The animation interval until the game sets its own.
    float frameSeconds = 1.f / 60.f;
    // Frames keep pace with the wall clock, so that answers from a server
    // arrive within the run; off, frames follow each other at once.
    bool realTime = true;
    // The answers of the desktop host that bootEngine installs.
    DesktopHostConfig desktopHost;
};

// Points the file system at the assets and the writable folder and sets up the
// director's view (1136 x 640, show-all), and installs the desktop host.
void bootEngine(const HostConfig& config);
// Runs frames until `seconds` of game time passed, the director ended, or
// `done` (asked after every frame with the game time run so far) says the run
// is over. Returns the number of frames run.
long runFrames(const HostConfig& config, double seconds, const std::function<bool(double elapsed)>& done = nullptr);

// Seconds of frame time a scripted run goes on after its script ended: long
// enough for the answer to the last tap to show.
constexpr double kSecondsAfterScript = 2.0;
// A scripted run: frames as runFrames runs them, ending kSecondsAfterScript
// after the script ended (ran to its last command or stopped at one), so the
// run takes as long as the game needs; `seconds` stays the cap. Without
// commands it runs `seconds`. `ran` receives the frame time run.
long runScript(const HostConfig& config, double seconds, const InputScriptPlayer& script, double* ran = nullptr);
// Stops the HTTP client's worker, which posts to the director's queue; the
// game's own reset runs after it and before shutdownEngine.
void stopTransfers();
// Tears the engine's singletons and the host backend down (stopping the
// transfers first if that was not done).
void shutdownEngine();
// Flushes the settings and the protected store and lets both go: the next use
// reads their files again, as after a restart of the app.
void reopenSettings();

}  // namespace host
