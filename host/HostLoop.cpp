#include "host/HostLoop.h"

#include <chrono>
#include <thread>

#include <memory>

#include "engine/engine.h"
#include "host/HostActivity.h"

namespace host {

void bootEngine(const HostConfig& config) {
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(config.assetDir);
    if (!config.writableDir.empty()) files->setWritablePath(config.writableDir);
    auto* director = engine::Director::getInstance();
    auto* view = director->getOpenGLView();
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::ShowAll);
    director->setAnimationInterval(config.frameSeconds);
    HostActivity::setBackend(std::make_unique<DesktopHost>(config.desktopHost));
}

long runFrames(const HostConfig& config, double seconds, const std::function<bool(double elapsed)>& done) {
    auto* director = engine::Director::getInstance();
    long frames = 0;
    double elapsed = 0;
    using Clock = std::chrono::steady_clock;
    auto toDuration = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    auto start = Clock::now();
    while (elapsed + 1e-9 < seconds && !director->isEnded()) {
        // A frame lasts the director's animation interval, which the game sets
        // at launch.
        const double interval = director->getAnimationInterval();
        const double frame = interval > 0 ? interval : config.frameSeconds;
        const auto frameStart = Clock::now();
        director->tick(static_cast<float>(frame));
        elapsed += frame;
        ++frames;
        if (done && done(elapsed)) break;
        // Fast frames follow each other at once, except while a transfer is
        // in flight after the frame (the HTTP client's, or one of its own as
        // the updater's download): then the frame lasts its time on the wall
        // clock, as in real time, so the reply arrives within as much game
        // time as it would in real time (the request watchdog counts game
        // time) and is taken at the same frame.
        if (config.realTime)
            std::this_thread::sleep_until(start + toDuration(elapsed));
        else if (engine::transfersInFlight() > 0)
            std::this_thread::sleep_until(frameStart + toDuration(frame));
    }
    return frames;
}

long runScript(const HostConfig& config, double seconds, const InputScriptPlayer& script, double* ran) {
    double ended = -1.0;
    double last = 0.0;
    const long frames = runFrames(config, seconds, [&](double elapsed) {
        last = elapsed;
        if (!script.hasCommands() || !script.finished()) return false;
        if (ended < 0) {
            ended = elapsed;
            engine::log("@@ INPUT: the script %s; the run ends %.1f s later", script.failed() ? "stopped" : "is done",
                        kSecondsAfterScript);
        }
        return elapsed - ended + 1e-9 >= kSecondsAfterScript;
    });
    if (ran) *ran = last;
    return frames;
}

void stopTransfers() {
    // The HTTP worker posts to the director's queue: it stops first.
    engine::HttpClient::destroyInstance();
}

void reopenSettings() {
    engine::UserDefault::destroyInstance();
    engine::ProtectedStore::destroyInstance();
}

void shutdownEngine() {
    stopTransfers();
    engine::SimpleAudioEngine::end();
    resetHost();
    engine::Director::destroyInstance();
    engine::NotificationCenter::destroyInstance();
    reopenSettings();
    engine::AnimationCache::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::ShaderCache::destroyInstance();
    engine::gl::resetRecord();
    engine::FileUtils::destroyInstance();
    engine::AutoreleasePool::instance().drain();
}

}  // namespace host
