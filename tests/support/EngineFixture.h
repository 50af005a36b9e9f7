// The base fixture of every test that touches the engine: a fresh director,
// a fresh writable folder, the sample assets as resource root, and frame
// pumping with chosen deltas.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"

namespace testsupport {

// Stops the HTTP client, resets the game's singletons (resetGame), then tears
// down every engine singleton and the host backend (a fresh desktop host
// starts on next use) and drains the autorelease pool.
void resetEngine();

// A new empty folder under the system's temp folder, ending in '/'.
std::string makeTempDir(const std::string& tag);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `frames` ticks of `dt` seconds each.
    void pump(int frames, float dt = 1.f / 60.f);
    // Runs ticks of `dt` until `seconds` of frame time passed.
    void pumpFor(float seconds, float dt = 1.f / 60.f);
    engine::Director* director() const { return engine::Director::getInstance(); }
    // A running scene to add nodes to.
    engine::Scene* runScene();

    std::string writableDir_;
};

}  // namespace testsupport
