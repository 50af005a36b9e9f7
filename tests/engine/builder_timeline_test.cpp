// Timelines of a loaded builder file, played by Director ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder_test_support.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

// Frames of 1/8 s keep the frame times exact.
constexpr float kFrame = 0.125f;

// Keeps every reported end in order, so comparing the list checks both which timelines ended and
// how often.
struct Listener : BuilderAnimationDelegate {
    void completedAnimationSequenceNamed(const std::string& name) override { ended.push_back(name); }
    std::vector<std::string> ended;
};

class BuilderTimelineTest : public buildertest::BuilderTest {
protected:
    // Intro is already running when a test body starts, because loading starts it. The root joins
    // the running scene last, as timelines advance only there, and the delegate is in place before
    // the first tick. A failed assertion here keeps the test body from running.
    void SetUp() override {
        BuilderTest::SetUp();
        scene_ = runScene();
        root_ = load("ccbi/timeline");
        ASSERT_NE(root_, nullptr);
        manager_ = BuilderAnimationManager::fromNode(root_);
        ASSERT_NE(manager_, nullptr);
        mover_ = dynamic_cast<NodeRGBA*>(findByName(root_, "mover"));
        ASSERT_NE(mover_, nullptr);
        manager_->setDelegate(&listener_);
        scene_->addChild(root_);
    }

    Scene* scene_ = nullptr;
    // Plain pointers into a tree that the scene owns. A test that takes the root out and still
    // needs it must hold its own reference.
    Node* root_ = nullptr;
    BuilderAnimationManager* manager_ = nullptr;
    NodeRGBA* mover_ = nullptr;
    Listener listener_;
};

TEST_F(BuilderTimelineTest, AutoPlayTimelineStartsOnLoadAndEndsWithTicks) {
    // Time-0 values are applied while loading, before any tick.
    EXPECT_EQ(manager_->getAutoPlaySequenceName(), "Intro");
    EXPECT_EQ(manager_->getRunningSequenceName(), "Intro");
    EXPECT_EQ(mover_->getOpacity(), 0);
    // Intro lasts four frames, or 0.5 s, so two frames reach its middle: 127.5, which becomes 128.
    // The third frame must not report the end, the fourth must.
    pump(2, kFrame);
    EXPECT_EQ(mover_->getOpacity(), 128);  // half of 255, rounded
    pump(1, kFrame);
    EXPECT_TRUE(listener_.ended.empty());
    pump(1, kFrame);
    EXPECT_EQ(mover_->getOpacity(), 255);
    EXPECT_EQ(listener_.ended, std::vector<std::string>{"Intro"});
    EXPECT_EQ(manager_->getRunningSequenceName(), "");
}

TEST_F(BuilderTimelineTest, TimelineDoesNotAdvanceOutsideTheRunningScene) {
    // The scene's reference goes away with the removal. Without this one the root could be freed,
    // and root_, manager_ and mover_ would dangle.
    RefPtr<Node> keep(root_);
    root_->removeFromParentAndCleanup(false);
    // Twice Intro's length, so the timeline would have ended if time outside the scene counted.
    pump(8, kFrame);
    EXPECT_EQ(mover_->getOpacity(), 0);
    EXPECT_TRUE(listener_.ended.empty());
    scene_->addChild(root_);
    pump(4, kFrame);
    EXPECT_EQ(listener_.ended, std::vector<std::string>{"Intro"});
}

struct MoveSample {
    // Counted from the start of the timeline, not from the previous sample.
    int frames;
    Vec2 position;
    bool visible;
    float rotation;
    uint8_t red;
};

TEST_F(BuilderTimelineTest, NamedTimelineRunsThroughItsKeyframesAndReportsItsEndOnce) {
    int callbacks = 0;
    std::string callbackName;
    manager_->setSequenceCompletedCallback([&](const std::string& name) {
        ++callbacks;
        callbackName = name;
    });
    ASSERT_TRUE(manager_->runAnimationsForSequenceNamed("Move"));
    EXPECT_EQ(manager_->getRunningSequenceName(), "Move");
    // Intro was stopped: its end is never reported and its opacity returns
    // to the file's value.
    EXPECT_EQ(mover_->getOpacity(), 200);

    // Keyframes given out of order are sorted; visibility switches without
    // blending; rotation holds its first key (90 at 0.5 s) before it.
    const MoveSample samples[] = {
        {0, {0, 0}, false, 90, 0},        {2, {25, 12.5f}, false, 90, 50}, {3, {37.5f, 18.75f}, true, 90, 75},
        {6, {75, 37.5f}, true, 135, 150}, {8, {100, 50}, true, 180, 200},
    };
    int done = 0;
    for (const MoveSample& s : samples) {
        // Only the difference to the last sample is played. Move takes 8 frames, or 1 s: at frame
        // 2 a quarter of the way to (100, 50) is (25, 12.5), and at frame 6, 0.75 s, the rotation
        // is midway between 90 at 0.5 s and 180 at 1 s, so 135.
        pump(s.frames - done, kFrame);
        done = s.frames;
        SCOPED_TRACE("after " + std::to_string(s.frames) + " frames");
        EXPECT_TRUE(mover_->getPosition().fuzzyEquals(s.position, 1e-4f)) << toString(mover_->getPosition());
        EXPECT_EQ(mover_->isVisible(), s.visible);
        EXPECT_FLOAT_EQ(mover_->getRotation(), s.rotation);
        EXPECT_EQ(mover_->getColor().r, s.red);
        // The end may be reported in frame 8 itself, but not in any sampled frame before it.
        if (s.frames < 8) {
            EXPECT_EQ(callbacks, 0);
        }
    }
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(callbackName, "Move");
    EXPECT_EQ(listener_.ended, std::vector<std::string>{"Move"});
    EXPECT_EQ(manager_->getRunningSequenceName(), "");

    // The end values stay and nothing more is reported.
    pump(10, kFrame);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(mover_->getPosition(), Vec2(100, 50));
    EXPECT_EQ(mover_->getColor(), Color3B(200, 100, 50));
}

TEST_F(BuilderTimelineTest, RunningAnotherTimelineStopsTheCurrentOne) {
    ASSERT_TRUE(manager_->runAnimationsForSequenceNamed("Move"));
    pump(4, kFrame);
    ASSERT_TRUE(manager_->runAnimationsForSequenceNamed("Other"));
    EXPECT_EQ(manager_->getRunningSequenceName(), "Other");
    // What only Move animates is back at the file's values.
    EXPECT_EQ(mover_->getPosition(), Vec2(5, 5));
    EXPECT_TRUE(mover_->isVisible());
    EXPECT_EQ(mover_->getRotation(), 0.f);
    EXPECT_EQ(mover_->getColor(), Color3B::white());
    pump(2, kFrame);
    // After two of Other's four frames, 2.5 is midway between 1 and the final 4. The two axes end
    // at different values, so each must be animated on its own.
    EXPECT_FLOAT_EQ(mover_->getScaleY(), 2.5f);
    pump(2, kFrame);
    EXPECT_FLOAT_EQ(mover_->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(mover_->getScaleY(), 4.f);
    // Neither Intro nor Move is listed: a timeline that is stopped early does not report an end.
    EXPECT_EQ(listener_.ended, std::vector<std::string>{"Other"});
    pump(8, kFrame);
    EXPECT_EQ(mover_->getPosition(), Vec2(5, 5));  // Move never resumes
}

TEST_F(BuilderTimelineTest, UnknownTimelineNameChangesNothing) {
    LogCapture logs;
    // The name must be checked before the current timeline is stopped. Otherwise Intro would be
    // lost here instead of ending after its four frames.
    EXPECT_FALSE(manager_->runAnimationsForSequenceNamed("Nope"));
    EXPECT_TRUE(logs.contains("no timeline named 'Nope'"));
    EXPECT_EQ(manager_->getRunningSequenceName(), "Intro");
    pump(4, kFrame);
    EXPECT_EQ(listener_.ended, std::vector<std::string>{"Intro"});
}

// A timeline that reruns itself from its end callback repeats for as long as
// the root lives, one run per duration (a zero-length one once per frame).
struct RepeatCase {
    const char* timeline;
    int frames;
    int expectedEnds;
};

class BuilderTimelineRepeatTest : public BuilderTimelineTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(BuilderTimelineRepeatTest, RerunFromTheEndCallbackRepeats) {
    const RepeatCase& c = GetParam();
    int ends = 0;
    manager_->setSequenceCompletedCallback([&](const std::string& name) {
        if (name != c.timeline) return;
        ++ends;
        // Starts the next run from inside the report of the last one. The manager must therefore
        // have finished with the old run before it calls back, or it would wipe out the new one;
        // the last check of the test looks for this.
        manager_->runAnimationsForSequenceNamed(c.timeline);
    });
    ASSERT_TRUE(manager_->runAnimationsForSequenceNamed(c.timeline));
    pump(c.frames, kFrame);
    EXPECT_EQ(ends, c.expectedEnds);
    EXPECT_EQ(manager_->getRunningSequenceName(), c.timeline);
}

// Move takes 8 frames, so 20 frames give 2 ends and half a run. Other takes 4, so 12 frames give
// 3. Flash has no length and ends once in each of 5 frames, so a rerun must wait for the next
// frame instead of ending again in the same one.
INSTANTIATE_TEST_SUITE_P(Cases, BuilderTimelineRepeatTest,
                         ::testing::Values(RepeatCase{"Move", 20, 2}, RepeatCase{"Other", 12, 3},
                                           RepeatCase{"Flash", 5, 5}),
                         testsupport::caseNames(&RepeatCase::timeline));

TEST_F(BuilderTimelineTest, EndCallbackMayDropTheWholeTree) {
    manager_->setDelegate(nullptr);
    bool called = false;
    manager_->setSequenceCompletedCallback([&](const std::string&) {
        called = true;
        // Drops the tree, and the manager with it, while the manager is still making its report.
        // After this call it must not rely on the root or on itself being alive.
        root_->removeFromParent();
    });
    ASSERT_TRUE(manager_->runAnimationsForSequenceNamed("Other"));
    // Other ends after 4 frames; the 2 extra frames would show anything still ticking for the
    // dropped tree.
    pump(6, kFrame);
    EXPECT_TRUE(called);
    EXPECT_TRUE(scene_->getChildren().empty());
}

TEST_F(BuilderTimelineTest, AnimatedNodeTakenOutOfTheTreeStaysSafe) {
    ASSERT_TRUE(manager_->runAnimationsForSequenceNamed("Move"));
    pump(2, kFrame);
    // The game may take a member out of the layout (to re-parent it, or drop it).
    mover_->removeFromParent();
    // The removal may have freed the node, so the pointer is cleared. The timeline still has to
    // pass its 8 frames and report its end without it.
    mover_ = nullptr;
    pump(8, kFrame);
    EXPECT_EQ(listener_.ended, std::vector<std::string>{"Move"});
}

// Values between keyframes for each easing.
struct EaseCase {
    BuilderAnimationManager::Easing easing;
    float time;
    float expected;
};

TEST(BuilderTimelineValues, EasingsShapeTheStretchAfterTheirKeyframe) {
    using E = BuilderAnimationManager::Easing;
    const EaseCase cases[] = {
        {E::Linear, 0.5f, 50.f},      {E::Instant, 0.9f, 0.f},      {E::EaseIn, 0.5f, 25.f}, {E::EaseOut, 0.25f, 50.f},
        {E::EaseInOut, 0.25f, 12.5f}, {E::EaseInOut, 0.75f, 87.5f}, {E::EaseIn, -1.f, 0.f},  {E::EaseIn, 2.f, 100.f},
    };
    for (const EaseCase& c : cases) {
        // Key a stays at time 0 with value 0, and b is 100 at time 1. The easing is set on a
        // alone, since the earlier key shapes the stretch. With rate 2, EaseIn at 0.5 gives 0.5
        // squared, so 25; EaseOut at 0.25 gives the square root, so 50; EaseInOut at 0.25 gives
        // half of 0.5 squared, so 12.5. Times before a or after b give the value of the nearer
        // key.
        BuilderAnimationManager::Keyframe a, b;
        a.easing = c.easing;
        a.rate = 2.f;
        b.time = 1.f;
        b.value[0] = 100.f;
        float v[3];
        BuilderAnimationManager::valueAt({a, b}, BuilderAnimationManager::Property::Rotation, c.time, v);
        EXPECT_NEAR(v[0], c.expected, 1e-3f) << "easing " << static_cast<int>(c.easing) << " at " << c.time;
    }
}

}  // namespace
