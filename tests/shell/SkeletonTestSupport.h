// Shared by the skeleton cache, skeleton sprite and battle figure tests: an
// engine fixture whose search paths also reach the skeleton fixtures in
// tests/data/skshell, and whose skeleton cache starts empty.
#pragma once

#include <string>

#include "base/SkeletonManager.h"
#include "support/EngineFixture.h"

namespace sktest {

// Fixture files, found through the search paths like the game's own.
inline const std::string kTestSkeleton = "Skeleton/sktest.json";
inline const std::string kTestAtlas = "SkeletonAtlas/sktest/skeleton.atlas";
inline const std::string kSecondAtlas = "SkeletonAtlas/sktest2/skeleton.atlas";
inline const std::string kBrokenSkeleton = "Skeleton/broken.json";

class SkeletonTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/skshell/");
    }
    // Drops the pool's references, so that objects the test no longer holds go away.
    static void drain() { engine::AutoreleasePool::instance().drain(); }
    static spine::SkeletonManager* cache() { return spine::SkeletonManager::getInstance(); }
};

}  // namespace sktest
