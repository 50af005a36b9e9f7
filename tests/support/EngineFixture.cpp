/*
 * Gives a test an engine in a known state. SetUp and TearDown both call resetEngine, so a case
 * starts fresh even after one that used the engine without this fixture. Resetting also puts back
 * the real clocks and a fixed random seed, which keeps runs repeatable.
 */
#include "support/EngineFixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "host/HostActivity.h"
#include "host/HostLoop.h"
#include "model/RequestKeys.h"
#include "support/GameReset.h"

namespace testsupport {

void resetEngine() {
    host::stopTransfers();
    // The game's singletons use the director (schedules, the running scene,
    // the touch dispatcher): they go while it exists.
    resetGame();
    host::shutdownEngine();
    engine::FileUtils::setInterruptWritesForTesting(false);
    engine::platform::setWallClock({});
    engine::platform::setMonotonicClock({});
    engine::platform::clearLocalUtcOffset();
    engine::platform::seedRandom(12345);
    RequestKeys::forget();
}

std::string makeTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    // The process id keeps parallel runs apart and the counter the calls within one. A folder left
    // by an earlier process with the same id is removed first.
    auto dir = std::filesystem::temp_directory_path() /
               ("hollin-test-" + std::to_string(::getpid()) + "-" + tag + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

void EngineTest::SetUp() {
    resetEngine();
    writableDir_ = makeTempDir("w");
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    files->setWritablePath(writableDir_);
    director();
}

void EngineTest::TearDown() {
    resetEngine();
    std::error_code ec;
    std::filesystem::remove_all(writableDir_, ec);
}

void EngineTest::pump(int frames, float dt) {
    for (int i = 0; i < frames; ++i) director()->tick(dt);
}

void EngineTest::pumpFor(float seconds, float dt) {
    double done = 0;
    // The tolerance keeps a rounding shortfall from costing an extra tick: 1 s at 0.25 s is four
    // ticks. dt must be positive, or the loop does not end.
    while (done + 1e-6 < seconds) {
        director()->tick(dt);
        done += dt;
    }
}

engine::Scene* EngineTest::runScene() {
    auto* scene = engine::Scene::create();
    director()->runWithScene(scene);
    return scene;
}

}  // namespace testsupport
