// The animation node: listener order as frames are pumped, queueing and
// replacing animations, and bone poses at chosen times.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "support/CaseNames.h"

namespace {

using engine::SkeletonAnimation;
using engine::TrackEntry;

const std::string kDataDir = std::string(HOLLIN_TEST_DATA_DIR) + "/skeleton/";

// Records every listener call of a node as a short text.
struct Recorder {
    std::vector<std::string> calls;
    void attach(SkeletonAnimation* node) {
        node->setStartListener([this](TrackEntry* e) { calls.push_back("start " + e->getAnimationName()); });
        node->setEndListener([this](TrackEntry* e) { calls.push_back("end " + e->getAnimationName()); });
        node->setCompleteListener([this](TrackEntry* e, int loops) {
            calls.push_back("complete " + e->getAnimationName() + " " + std::to_string(loops));
        });
        node->setEventListener([this](TrackEntry* e, const engine::EventKey& k) {
            calls.push_back("event " + k.name + (k.stringValue.empty() ? "" : ":" + k.stringValue));
        });
    }
    std::vector<std::string> take() {
        auto out = calls;
        calls.clear();
        return out;
    }
};

class SkeletonAnimationTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        atlas_ = engine::Atlas::createFromFile(kDataDir + "fighter.atlas");
        data_ = engine::SkeletonData::createFromFile(kDataDir + "fighter.json", atlas_);
        ASSERT_NE(data_, nullptr);
        node_ = SkeletonAnimation::createWithData(data_, atlas_);
        ASSERT_NE(node_, nullptr);
        rec_.attach(node_);
    }
    void TearDown() override {
        node_ = nullptr;
        data_ = nullptr;
        atlas_ = nullptr;
        EngineTest::TearDown();
    }
    // Calls the node's update directly with each delta and returns what fired.
    std::vector<std::string> play(const std::vector<float>& deltas) {
        for (float dt : deltas) node_->update(dt);
        return rec_.take();
    }

    engine::RefPtr<engine::Atlas> atlas_;
    engine::RefPtr<engine::SkeletonData> data_;
    engine::RefPtr<SkeletonAnimation> node_;
    Recorder rec_;
};

using Calls = std::vector<std::string>;

struct TimingCase {
    const char* label;
    const char* animation;
    bool loop;
    std::vector<float> deltas;
    Calls expected;
};

class ListenerOrderTest : public SkeletonAnimationTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ListenerOrderTest, FiresInTimeOrder) {
    const auto& c = GetParam();
    ASSERT_NE(node_->setAnimation(1, c.animation, c.loop), nullptr);
    EXPECT_EQ(play(c.deltas), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Timing, ListenerOrderTest,
    ::testing::Values(
        // Keys at 0.25, 0.5 and on the end (1.0): each fires in the frame that reaches it.
        TimingCase{
            "frame_by_frame",
            "strike",
            false,
            {0.f, 0.25f, 0.125f, 0.125f, 0.25f, 0.25f, 0.25f},
            {"start strike", "event hit:spark", "event hit:big", "event mark", "complete strike 1", "end strike"}},
        // One delta that jumps over both hits, then one past the end.
        TimingCase{
            "jump_over_two_keys",
            "strike",
            false,
            {0.6f, 0.6f},
            {"start strike", "event hit:spark", "event hit:big", "event mark", "complete strike 1", "end strike"}},
        // Frames of 1/60 s do not add up to the key times exactly; each key still fires once.
        TimingCase{
            "sixtieths",
            "strike",
            false,
            std::vector<float>(61, 1.f / 60.f),
            {"start strike", "event hit:spark", "event hit:big", "event mark", "complete strike 1", "end strike"}},
        TimingCase{
            "tenths",
            "strike",
            false,
            std::vector<float>(10, 0.1f),
            {"start strike", "event hit:spark", "event hit:big", "event mark", "complete strike 1", "end strike"}},
        // A looping animation: "tock" sits on the loop end and fires before "complete",
        // "tick" at time 0 of the next loop after it.
        TimingCase{"loop_boundary",
                   "pulse",
                   true,
                   {0.3f, 0.3f, 0.3f},
                   {"start pulse", "event tick", "event tock", "complete pulse 1", "event tick"}},
        TimingCase{"loop_jump_two_loops",
                   "pulse",
                   true,
                   {0.1f, 1.0f},
                   {"start pulse", "event tick", "event tock", "complete pulse 1", "event tick", "event tock",
                    "complete pulse 2", "event tick"}},
        // Played once, a looping animation fires nothing after its loop end until the next is reached.
        TimingCase{"loop_exact_end",
                   "pulse",
                   true,
                   {0.5f},
                   {"start pulse", "event tick", "event tock", "complete pulse 1", "event tick"}},
        // An animation without keys completes and ends at its start.
        TimingCase{"no_length", "still", false, {0.1f}, {"start still", "complete still 1", "end still"}},
        TimingCase{"no_length_looping", "still", true, {0.1f, 0.1f}, {"start still", "complete still 1"}}),
    testsupport::caseNames(&TimingCase::label));

TEST_F(SkeletonAnimationTest, EntryListenersRunBeforeTheNodesAndSeeLoopCounts) {
    TrackEntry* entry = node_->setAnimation(0, "pulse", true);
    ASSERT_NE(entry, nullptr);
    std::vector<int> loops;
    entry->setStartListener([this](TrackEntry*) { rec_.calls.push_back("entry start"); });
    entry->setCompleteListener([&](TrackEntry*, int n) { loops.push_back(n); });
    entry->setEventListener(
        [this](TrackEntry*, const engine::EventKey& k) { rec_.calls.push_back("entry event " + k.name); });
    EXPECT_EQ(play({0.25f}), (Calls{"entry start", "start pulse", "entry event tick", "event tick"}));
    play({0.5f, 0.5f, 0.5f});
    EXPECT_EQ(loops, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(entry->getLoopCount(), 3);
    EXPECT_FLOAT_EQ(entry->getAnimationTime(), 0.25f);
}

TEST_F(SkeletonAnimationTest, ScheduledInTheRunningSceneAndDrivenByTicks) {
    engine::Scene* scene = runScene();
    scene->addChild(node_);
    node_->setAnimation(1, "strike", false);
    pump(1, 0.25f);
    EXPECT_EQ(rec_.take(), (Calls{"start strike", "event hit:spark"}));
    pump(3, 0.25f);
    EXPECT_EQ(rec_.take(), (Calls{"event hit:big", "event mark", "complete strike 1", "end strike"}));
    EXPECT_EQ(node_->getCurrent(1), nullptr);
    // Out of the scene the node no longer advances by itself.
    node_->setAnimation(1, "strike", false);
    node_->removeFromParent();
    pump(4, 0.25f);
    EXPECT_TRUE(rec_.take().empty());
}

TEST_F(SkeletonAnimationTest, MissingAnimationFailsAndLeavesTheTrackAlone) {
    TrackEntry* running = node_->setAnimation(1, "pulse", true);
    play({0.1f});
    engine::LogCapture capture;
    EXPECT_EQ(node_->setAnimation(1, "gone", false), nullptr);
    EXPECT_EQ(node_->addAnimation(1, "gone", false), nullptr);
    EXPECT_TRUE(capture.contains("fighter.json has no animation \"gone\""));
    EXPECT_EQ(node_->getCurrent(1), running);
    EXPECT_EQ(node_->findAnimation("gone"), nullptr);
    EXPECT_NE(node_->findAnimation("pulse"), nullptr);
    EXPECT_TRUE(play({0.f}).empty());
    // Tracks out of range are refused the same way.
    EXPECT_EQ(node_->setAnimation(-1, "pulse", true), nullptr);
    EXPECT_EQ(node_->setAnimation(SkeletonAnimation::kMaxTracks, "pulse", true), nullptr);
    EXPECT_EQ(node_->getCurrent(-3), nullptr);
}

TEST_F(SkeletonAnimationTest, ReplacingEndsTheStartedEntryAtOnce) {
    node_->setAnimation(1, "pulse", true);
    play({0.1f});
    node_->setAnimation(1, "strike", false);
    // The replaced entry ends inside setAnimation; the new one starts with the next update.
    EXPECT_EQ(rec_.take(), (Calls{"end pulse"}));
    EXPECT_EQ(play({0.f}), (Calls{"start strike"}));
    // An entry replaced before it started is dropped without any call.
    node_->setAnimation(2, "pulse", true);
    node_->setAnimation(2, "strike", false);
    EXPECT_TRUE(rec_.take().empty());
    EXPECT_EQ(play({0.f}), (Calls{"start strike"}));
}

TEST_F(SkeletonAnimationTest, ClearingEndsStartedEntriesInTrackOrder) {
    node_->setAnimation(3, "pulse", true);
    node_->setAnimation(1, "strike", false);
    play({0.f});
    node_->setAnimation(0, "wave", false);  // not started yet
    node_->clearTracks();
    EXPECT_EQ(rec_.take(), (Calls{"end strike", "end pulse"}));
    EXPECT_EQ(node_->getCurrent(1), nullptr);
    EXPECT_EQ(node_->getCurrent(3), nullptr);
    node_->clearTrack(7);  // an empty track
    EXPECT_TRUE(play({1.f}).empty());
}

TEST_F(SkeletonAnimationTest, QueuedEntryFollowsANonLoopingOne) {
    node_->setAnimation(0, "strike", false);
    TrackEntry* queued = node_->addAnimation(0, "pulse", true);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(node_->getCurrent(0)->getNext(), queued);
    EXPECT_EQ(play({0.9f}), (Calls{"start strike", "event hit:spark", "event hit:big"}));
    // At 1.0 the strike completes, then hands over; the rest of the frame plays on the pulse.
    EXPECT_EQ(play({0.2f}), (Calls{"event mark", "complete strike 1", "end strike", "start pulse", "event tick"}));
    EXPECT_EQ(node_->getCurrent(0), queued);
    EXPECT_NEAR(queued->getTime(), 0.1f, 1e-5f);
}

TEST_F(SkeletonAnimationTest, QueuedEntryWithDelayAndAfterALoop) {
    // After a looping entry the queued one waits for the next loop end.
    node_->setAnimation(0, "pulse", true);
    play({0.7f});
    node_->addAnimation(0, "strike", false);
    EXPECT_EQ(play({0.2f}), (Calls{}));
    EXPECT_EQ(play({0.2f}), (Calls{"event tock", "complete pulse 2", "end pulse", "start strike"}));

    // With a delay, the queued entry takes over after that much of the one ahead.
    node_->setAnimation(1, "wave", false);
    node_->addAnimation(1, "strike", false, 0.5f);
    play({0.4f});
    EXPECT_EQ(node_->getCurrent(1)->getAnimationName(), "wave");
    EXPECT_EQ(play({0.2f}), (Calls{"end wave", "start strike"}));

    // On an empty track the delay postpones the start.
    node_->clearTracks();
    rec_.take();
    TrackEntry* late = node_->addAnimation(4, "pulse", false, 0.3f);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(play({0.2f}), (Calls{}));
    EXPECT_FALSE(late->isStarted());
    EXPECT_EQ(play({0.2f}), (Calls{"start pulse", "event tick"}));
    EXPECT_NEAR(late->getTime(), 0.1f, 1e-5f);
}

TEST_F(SkeletonAnimationTest, ListenersMayChangeTheTrack) {
    // Replacing from an event stops the rest of the old entry's keys.
    node_->setEventListener([this](TrackEntry* e, const engine::EventKey& k) {
        rec_.calls.push_back("event " + k.name);
        if (k.name == "hit" && e->getAnimationName() == "strike") node_->setAnimation(1, "pulse", true);
    });
    node_->setAnimation(1, "strike", false);
    EXPECT_EQ(play({0.6f}), (Calls{"start strike", "event hit", "end strike"}));
    EXPECT_EQ(play({0.1f}), (Calls{"start pulse", "event tick"}));

    // Queueing from "complete" hands over without an end of the track.
    node_->clearTracks();
    node_->setEventListener(nullptr);
    node_->setCompleteListener([this](TrackEntry* e, int) {
        rec_.calls.push_back("complete " + e->getAnimationName());
        if (e->getAnimationName() == "strike") node_->addAnimation(2, "wave", false);
    });
    node_->setAnimation(2, "strike", false);
    play({0.f});
    rec_.take();
    EXPECT_EQ(play({1.0f}), (Calls{"complete strike", "end strike", "start wave"}));
    EXPECT_EQ(node_->getCurrent(2)->getAnimationName(), "wave");
}

TEST_F(SkeletonAnimationTest, ListenerRemovingTheLastReferenceIsSafe) {
    engine::Scene* scene = runScene();
    SkeletonAnimation* raw = node_.get();
    scene->addChild(raw);
    node_ = nullptr;  // the scene holds the only reference now
    rec_.attach(raw);
    raw->setEventListener([raw](TrackEntry*, const engine::EventKey&) { raw->removeFromParent(); });
    raw->setAnimation(1, "strike", false);
    pump(1, 0.6f);
    EXPECT_EQ(rec_.take(), (Calls{"start strike"}));
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(SkeletonAnimationTest, TimeScalesSlowPlayback) {
    node_->setTimeScale(0.5f);
    TrackEntry* e = node_->setAnimation(0, "strike", false);
    EXPECT_EQ(play({0.4f}), (Calls{"start strike"}));
    EXPECT_EQ(play({0.2f}), (Calls{"event hit:spark"}));
    e->setTimeScale(4.f);  // now twice real time
    EXPECT_EQ(play({0.15f}), (Calls{"event hit:big"}));
    EXPECT_NEAR(e->getTime(), 0.6f, 1e-5f);
}

TEST_F(SkeletonAnimationTest, MixesAreRecordedOnEntries) {
    node_->setDefaultMix(0.1f);
    node_->setMix("pulse", "strike", 0.25f);
    EXPECT_FLOAT_EQ(node_->setAnimation(0, "pulse", true)->getMixDuration(), 0.f);
    EXPECT_FLOAT_EQ(node_->setAnimation(0, "strike", false)->getMixDuration(), 0.25f);
    EXPECT_FLOAT_EQ(node_->addAnimation(0, "wave", false)->getMixDuration(), 0.1f);
    EXPECT_FLOAT_EQ(node_->getMix("wave", "pulse"), 0.1f);
}

TEST_F(SkeletonAnimationTest, OddDeltasAndTinyLoopsStayBounded) {
    engine::SkeletonData* tiny = engine::SkeletonData::createFromJson(
        R"({"events":{"e":{}},"animations":{"blink":{"events":[{"time":0.001,"name":"e"}]}}})", nullptr, "tiny.json");
    ASSERT_NE(tiny, nullptr);
    auto* node = SkeletonAnimation::createWithData(tiny);
    int completes = 0, lastLoop = 0;
    node->setCompleteListener([&](TrackEntry*, int n) {
        ++completes;
        lastLoop = n;
    });
    TrackEntry* e = node->setAnimation(0, "blink", true);
    node->update(-1.f);
    node->update(std::nanf(""));
    EXPECT_FLOAT_EQ(e->getTime(), 0.f);
    EXPECT_EQ(completes, 0);
    engine::LogCapture capture;
    node->update(100.f);  // 100000 loops in one frame
    EXPECT_TRUE(capture.contains("tiny.json: blink skipped"));
    EXPECT_LE(completes, 1001);
    EXPECT_EQ(lastLoop, 100000);
}

struct BoneCase {
    float time;
    float handX, handY;
    float armRotation;
};

TEST_F(SkeletonAnimationTest, BoneWorldPositionsFollowTheKeys) {
    // hand = body (tx, 50) + (20, 10) + 40 * (cos a, sin a), with the arm's angle a
    // rising to 90 at 0.5 s and back to 0 at 1.0 s, and tx rising to 10 over 1.0 s.
    const float r = 40.f * std::sqrt(0.5f);
    const BoneCase cases[] = {
        {0.f, 60.f, 60.f, 0.f},
        {0.25f, 22.5f + r, 60.f + r, 45.f},
        {0.5f, 25.f, 100.f, 90.f},
        {0.75f, 27.5f + r, 60.f + r, 45.f},
    };
    for (const auto& c : cases) {
        node_->setAnimation(0, "strike", false);
        node_->update(0.f);
        if (c.time > 0.f) node_->update(c.time);
        const engine::Bone* hand = node_->findBone("hand");
        ASSERT_NE(hand, nullptr);
        EXPECT_NEAR(hand->worldX, c.handX, 1e-3f) << "t=" << c.time;
        EXPECT_NEAR(hand->worldY, c.handY, 1e-3f) << "t=" << c.time;
        EXPECT_NEAR(node_->findBone("arm")->getWorldRotation(), c.armRotation, 1e-3f) << "t=" << c.time;
        EXPECT_NEAR(node_->findBone("arm")->rotation, c.armRotation, 1e-3f) << "t=" << c.time;
    }
    EXPECT_EQ(node_->findBone("tail"), nullptr);
}

TEST_F(SkeletonAnimationTest, PoseHoldsAfterTheEndUntilSetupPose) {
    node_->setAnimation(0, "strike", false);
    node_->update(0.f);
    node_->update(2.f);  // ends: the last key's pose stays
    EXPECT_EQ(node_->getCurrent(0), nullptr);
    EXPECT_NEAR(node_->findBone("body")->worldX, 10.f, 1e-4f);
    node_->setToSetupPose();
    EXPECT_NEAR(node_->findBone("body")->worldX, 0.f, 1e-4f);
    EXPECT_NEAR(node_->findBone("hand")->worldX, 60.f, 1e-4f);
}

TEST_F(SkeletonAnimationTest, BonesArePosedAtTheEventsTime) {
    std::vector<engine::Vec2> atHits;
    node_->setEventListener([&](TrackEntry*, const engine::EventKey& k) {
        engine::Vec2 p;
        if (k.name == "hit" && node_->getBonePosition("hand", &p)) atHits.push_back(p);
    });
    node_->setAnimation(0, "strike", false);
    node_->update(0.9f);  // both hits inside one frame
    ASSERT_EQ(atHits.size(), 2u);
    const float r = 40.f * std::sqrt(0.5f);
    EXPECT_TRUE(atHits[0].fuzzyEquals(engine::Vec2(22.5f + r, 60.f + r), 1e-3f));
    EXPECT_TRUE(atHits[1].fuzzyEquals(engine::Vec2(25.f, 100.f), 1e-3f));
}

TEST_F(SkeletonAnimationTest, BonePositionInTheParentFollowsTheNodesTransform) {
    node_->setPosition(100.f, 200.f);
    node_->setScale(2.f);
    engine::Vec2 p;
    ASSERT_TRUE(node_->getBonePositionInParent("arm", &p));
    EXPECT_TRUE(p.fuzzyEquals(engine::Vec2(140.f, 320.f), 1e-3f)) << engine::toString(p);
    EXPECT_FALSE(node_->getBonePositionInParent("tail", &p));
}

TEST_F(SkeletonAnimationTest, BoundsCoverTheAttachments) {
    // Torso 40x60 centred on the body bone (0, 50); the arm picture 40x10 centred 20 along the arm.
    engine::Rect b = node_->getSkeletonBounds();
    EXPECT_NEAR(b.getMinX(), -20.f, 1e-3f);
    EXPECT_NEAR(b.getMinY(), 20.f, 1e-3f);
    EXPECT_NEAR(b.getMaxX(), 60.f, 1e-3f);
    EXPECT_NEAR(b.getMaxY(), 80.f, 1e-3f);
    // At 0.5 s the body has moved 5 right and the arm points straight up from
    // (25, 60): its picture spans y 60..100 and x 20..30.
    node_->setAnimation(0, "strike", false);
    node_->update(0.5f);
    b = node_->getSkeletonBounds();
    EXPECT_NEAR(b.getMaxY(), 100.f, 1e-3f);
    EXPECT_NEAR(b.getMaxX(), 30.f, 1e-3f);
    EXPECT_NEAR(b.getMinX(), -15.f, 1e-3f);
}

TEST_F(SkeletonAnimationTest, DumpShowsTheAnimationOfEachTrack) {
    EXPECT_EQ(node_->getDescriptionDetail(), "skeleton=" + kDataDir + "fighter.json tracks=none");
    node_->setAnimation(1, "pulse", true);
    node_->setAnimation(3, "strike", false);
    EXPECT_EQ(node_->getDescriptionDetail(), "skeleton=" + kDataDir + "fighter.json track1=pulse(loop) track3=strike");
    EXPECT_NE(engine::describeNode(node_).find("SkeletonAnimation"), std::string::npos);
}

TEST_F(SkeletonAnimationTest, NodesShareDataButNotPoses) {
    auto* other = SkeletonAnimation::createWithData(data_, atlas_);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getSkeletonData(), node_->getSkeletonData());
    EXPECT_EQ(other->countEventKeys("strike", "hit"), 2);
    {
        engine::LogCapture capture;
        EXPECT_EQ(SkeletonAnimation::createWithData(nullptr), nullptr);
        EXPECT_TRUE(capture.contains("animation node without skeleton data"));
    }
    // Poses are per node.
    other->setAnimation(0, "strike", false);
    other->update(0.5f);
    EXPECT_NEAR(node_->findBone("hand")->worldX, 60.f, 1e-4f);
}

TEST_F(SkeletonAnimationTest, NodeImplementsOpacityAndBlending) {
    engine::RGBAProtocol* rgba = node_.get();
    rgba->setOpacity(100);
    EXPECT_EQ(rgba->getOpacity(), 100);
    engine::BlendProtocol* blend = node_.get();
    blend->setBlendFunc({engine::blend::SRC_ALPHA, engine::blend::ONE});
    EXPECT_EQ(node_->getBlendFunc().dst, engine::blend::ONE);
}

}  // namespace
