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

long runFrames(const HostConfig& config, double seconds) {
    auto* director = engine::Director::getInstance();
    long frames = 0;
    double elapsed = 0;
    auto start = std::chrono::steady_clock::now();
    while (elapsed + 1e-9 < seconds && !director->isEnded()) {
        director->tick(config.frameSeconds);
        elapsed += config.frameSeconds;
        ++frames;
        if (config.realTime)
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(elapsed)));
    }
    return frames;
}

void stopTransfers() {
    // The HTTP worker posts to the director's queue: it stops first.
    engine::HttpClient::destroyInstance();
}

void shutdownEngine() {
    stopTransfers();
    engine::SimpleAudioEngine::end();
    resetHost();
    engine::Director::destroyInstance();
    engine::NotificationCenter::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::ProtectedStore::destroyInstance();
    engine::AnimationCache::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::ShaderCache::destroyInstance();
    engine::gl::resetRecord();
    engine::FileUtils::destroyInstance();
    engine::AutoreleasePool::instance().drain();
}

}  // namespace host
