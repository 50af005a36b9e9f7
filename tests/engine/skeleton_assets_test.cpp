// The sample skeleton shipped in assets/ loads cleanly under the names the
// game uses and plays as the desktop host shows it.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace {

// Loads the shipped atlas and skeleton from their files, then plays the result in a running scene.
// The log is checked right after loading, so a single complaint from either loader fails the test.
// The node then carries idle and attack in turn on track 1, while two listeners collect what
// playback reports as frames are pumped.
class SkeletonAssetsTest : public testsupport::EngineTest {};

TEST_F(SkeletonAssetsTest, CommonSkeletonLoadsWithoutComplaintAndPlays) {
    engine::LogCapture capture;
    engine::Atlas* atlas = engine::Atlas::createFromFile("SkeletonAtlas/common/skeleton.atlas");
    ASSERT_NE(atlas, nullptr);
    engine::SkeletonData* data = engine::SkeletonData::createFromFile("Skeleton/common.json", atlas);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(capture.lines().empty()) << capture.joined();

    for (const char* name : {"idle", "attack", "die", "xiaoshi"}) EXPECT_NE(data->findAnimation(name), nullptr) << name;
    EXPECT_EQ(data->countEventKeys("attack", "hit"), 2);
    EXPECT_EQ(data->countEventKeys("attack", "finish"), 1);

    auto* node = engine::SkeletonAnimation::createWithData(data, atlas);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->findBone("action"), nullptr);
    EXPECT_NE(node->findBone("shouji"), nullptr);
    EXPECT_GT(node->getSkeletonBounds().size.height, 100.f);

    engine::Scene* scene = runScene();
    scene->addChild(node);
    node->setAnimation(1, "idle", true);
    pump(1);
    EXPECT_NE(engine::dumpTree(scene).find("SkeletonAnimation"), std::string::npos);
    EXPECT_NE(engine::dumpTree(scene).find("track1=idle(loop)"), std::string::npos);

    std::vector<std::string> hits;
    bool ended = false;
    node->setEventListener([&](engine::TrackEntry*, const engine::EventKey& k) {
        if (k.name == "hit") hits.push_back(k.stringValue);
    });
    // The flag is assigned, not accumulated, so it tells of the last entry to end: an end reported
    // for idle leaves it false, one for attack makes it true.
    node->setEndListener([&](engine::TrackEntry* e) { ended = e->getAnimationName() == "attack"; });
    node->setAnimation(1, "attack", false);
    // One second in steps of a thirtieth has to outlast attack. As it does not loop, its track is
    // empty afterwards.
    pumpFor(1.f, 1.f / 30.f);
    EXPECT_EQ(hits, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(ended);
    EXPECT_EQ(node->getCurrent(1), nullptr);
}

}  // namespace
