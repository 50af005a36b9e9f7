#include "host/HostLoop.h"

#include "engine/engine.h"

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
}

long runFrames(const HostConfig& config, double seconds) {
    auto* director = engine::Director::getInstance();
    long frames = 0;
    double elapsed = 0;
    while (elapsed + 1e-9 < seconds && !director->isEnded()) {
        director->tick(config.frameSeconds);
        elapsed += config.frameSeconds;
        ++frames;
    }
    return frames;
}

void shutdownEngine() {
    engine::Director::destroyInstance();
    engine::NotificationCenter::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::ProtectedStore::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
}

}  // namespace host
