// The log's sinks: a discarded log drops lines until a sink is set again, and
// a capture sees every line while it lives, also inside a discarded stretch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { seen_.push_back(line); });
    }
    void TearDown() override { engine::setLogSink({}); }
    std::vector<std::string> seen_;
};

TEST_F(LogTest, DiscardedLinesReachNoSinkUntilOneIsSetAgain) {
    engine::log("before %d", 1);
    engine::discardLog();
    EXPECT_FALSE(engine::logEnabled());
    engine::log("dropped %s", "formatted");
    engine::logLine("dropped plain");
    engine::setLogSink([this](const std::string& line) { seen_.push_back(line); });
    EXPECT_TRUE(engine::logEnabled());
    engine::log("after %d", 2);
    EXPECT_EQ(seen_, (std::vector<std::string>{"before 1", "after 2"}));
}

TEST_F(LogTest, ACaptureSeesLinesOfADiscardedLogAndLeavesItDiscarded) {
    engine::discardLog();
    {
        engine::LogCapture capture;
        EXPECT_TRUE(engine::logEnabled());
        engine::log("caught %d", 3);
        EXPECT_TRUE(capture.contains("caught 3"));
    }
    EXPECT_FALSE(engine::logEnabled()) << "the capture restores what it found";
    engine::log("dropped");
    EXPECT_TRUE(seen_.empty());
}

}  // namespace
