// Skeleton sprites: callbacks per event kind in the order the animation fires
// them, one-shot removal, trigger counts, facing, opacity, and the plain
// animation sprite that shows itself only while an animation runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/NewSKBaseSprite.h"
#include "shell/SkeletonTestSupport.h"
#include "support/CaseNames.h"

namespace {

using engine::RefPtr;
using Calls = std::vector<std::string>;

// The tests register callbacks on a sprite placed in a running scene, start an animation, pump
// frames, and compare the collected labels with the expected order. The label list is shared by
// the recording helpers and emptied by take(), so each expectation sees just what happened since
// the one before. Starting an animation only queues it: the start event, the reset of the trigger
// counts and the visibility change come with the next frame, so a test has to pump before it
// looks. Sprite and cache lifetimes are checked by dropping references and draining before the
// counts are read.
class SKSpriteTest : public sktest::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        scene_ = runScene();
        sprite_ = SKAnimationSprite::create("sktest", "sktest");
        ASSERT_NE(sprite_, nullptr);
        // From here the scene and sprite_ both hold the sprite; the lifetime tests have to give up
        // both.
        scene_->addChild(sprite_.get());
    }
    void TearDown() override {
        // The fixture's reference goes first, so the sprite does not outlive what the base class
        // tears down.
        sprite_ = nullptr;
        SkeletonTest::TearDown();
    }
    // Records every event kind as its name, with the event parameter when it has one.
    void recordAll(bool repeat = true) {
        // NSK_E_Count is one past the last kind and serves as the loop's end.
        for (int e = NSK_E_Start; e < NSK_E_Count; ++e) {
            sprite_->addCallbackX(
                static_cast<NSKEvent>(e),
                [this, e](NewSKBaseSprite* s) {
                    // The parameter has to be read inside the callback, because it is empty again
                    // once the run is over.
                    const std::string& p = s->getTempEventParam();
                    calls_.push_back(std::string(NSK_EVENT_NAMES[e]) + (p.empty() ? "" : ":" + p));
                },
                repeat);
        }
    }
    // Returns the callback's index, which removeCallbackByIndex() needs later.
    unsigned record(NSKEvent event, const std::string& label, bool repeat) {
        return sprite_->addCallbackX(
            event, [this, label](NewSKBaseSprite*) { calls_.push_back(label); }, repeat);
    }
    Calls take() {
        Calls out;
        // Swapping hands the labels over and leaves calls_ empty for the next step.
        out.swap(calls_);
        return out;
    }
    // Plays the animation on track 1 to its end.
    void playThrough(const std::string& name) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // own expectations still run.
        ASSERT_TRUE(sprite_->setAnimationByName(name, false));
        // 1.5 is long enough for the animations played here to reach both complete and end.
        pumpFor(1.5f);
    }
    // The bone stands at 0 in the setup pose and above 0 once the animation has moved it, so its x
    // tells which pose is showing.
    float bodyX() const { return sprite_->getAnimation()->findBone("body")->x; }

    engine::Scene* scene_ = nullptr;
    RefPtr<SKAnimationSprite> sprite_;
    Calls calls_;
};

TEST_F(SKSpriteTest, CallbacksFollowTheAnimationsEvents) {
    recordAll();
    playThrough("animation_3");
    // The undeclared kind "unknown_mark" runs nothing; a key without its own
    // string carries the declared one.
    EXPECT_EQ(take(), (Calls{"start", "gongji:a", "gongji:b", "gongji:swing", "complete", "end"}));
    EXPECT_EQ(sprite_->getTempEventParam(), "");
}

TEST_F(SKSpriteTest, ASkeletonEventNamedLikeATrackEventRunsItsCallbacks) {
    recordAll();
    // The start callback runs twice: first for the track's own start, without a parameter, then
    // for a key in the animation that is named "start" and carries "keyed".
    playThrough("fake_start");
    EXPECT_EQ(take(), (Calls{"start", "start:keyed", "complete", "end"}));
}

TEST_F(SKSpriteTest, OneShotCallbacksRunOnceAndRepeatingOnesEveryTime) {
    // Two one-shot callbacks stand next to each other on purpose: removing the first while the
    // list is being run must not skip the second.
    record(NSK_E_End, "once-a", false);
    record(NSK_E_End, "once-b", false);
    record(NSK_E_End, "always", true);
    playThrough("gongji_2");
    EXPECT_EQ(take(), (Calls{"once-a", "once-b", "always"}));
    playThrough("gongji_2");
    EXPECT_EQ(take(), (Calls{"always"}));
}

TEST_F(SKSpriteTest, ARunUsesTheListAsItWasWhenTheEventFired) {
    // Captured by reference because the index is known only after the third registration, while
    // the callback that uses it has to stand second, ahead of its victim.
    unsigned victim = 0;
    record(NSK_E_Complete, "first", true);
    sprite_->addCallbackX(
        NSK_E_Complete,
        [this, &victim](NewSKBaseSprite* s) {
            calls_.push_back("adder");
            s->removeCallbackByIndex(victim);
            record(NSK_E_Complete, "added", true);
        },
        false);
    victim = record(NSK_E_Complete, "removed", true);

    sprite_->eventTrigger(NSK_E_Complete);
    // Removed during the run: still called from the copy; added during the
    // run: not called until the next trigger.
    EXPECT_EQ(take(), (Calls{"first", "adder", "removed"}));
    // The one-shot adder has used itself up and the victim is gone, so the list is now "first" and
    // "added".
    sprite_->eventTrigger(NSK_E_Complete);
    EXPECT_EQ(take(), (Calls{"first", "added"}));
}

TEST_F(SKSpriteTest, RemovingByIndexIgnoresIndexesNotRegistered) {
    const unsigned a = record(NSK_E_Gongji, "a", true);
    const unsigned b = record(NSK_E_Dongzuo, "b", true);
    // The two callbacks belong to different event kinds yet get consecutive indexes, so one
    // counter serves all kinds and an index alone identifies a callback.
    EXPECT_EQ(b, a + 1);
    sprite_->removeCallbackByIndex(b + 100);
    // b + 1 is the next index to be handed out; asking to remove it early must not disturb the two
    // that exist.
    sprite_->removeCallbackByIndex(b + 1);
    sprite_->eventTrigger(NSK_E_Gongji);
    sprite_->eventTrigger(NSK_E_Dongzuo);
    EXPECT_EQ(take(), (Calls{"a", "b"}));

    sprite_->removeCallbackByIndex(a);
    sprite_->removeCallbackByIndex(a);  // already gone
    sprite_->eventTrigger(NSK_E_Gongji);
    sprite_->eventTrigger(NSK_E_Dongzuo);
    EXPECT_EQ(take(), (Calls{"b"}));
    // Indexes are never reused.
    EXPECT_EQ(record(NSK_E_Gongji, "c", true), b + 1);
}

TEST_F(SKSpriteTest, TriggerCountsGrowWithEachKeyAndRestartAtEachStart) {
    std::vector<int> seen;
    // The count is raised before the callbacks run, so the callback for the first key already
    // reads 1.
    sprite_->addCallbackX(
        NSK_E_Gongji, [&seen](NewSKBaseSprite* s) { seen.push_back(s->getEventTriggerCount(NSK_E_Gongji)); }, true);
    playThrough("animation_3");
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // The count stays readable after the animation has ended; the next start is what clears it.
    EXPECT_EQ(sprite_->getEventTriggerCount(NSK_E_Gongji), 3);
    EXPECT_EQ(sprite_->getEventTriggerCount(NSK_E_Dongzuo), 0);

    ASSERT_TRUE(sprite_->setAnimationByName("animation_3", false));
    pump(1);  // starts; the first key lies later
    EXPECT_EQ(sprite_->getEventTriggerCount(NSK_E_Gongji), 0);
}

struct EventCountCase {
    NSKEvent event;
    const char* animation;
    int expected;
};

// The base fixture is already a GoogleTest test class, so only the parameter interface is added,
// not TestWithParam, which would bring in a second Test base.
class EventCountInAnimationTest : public SKSpriteTest, public ::testing::WithParamInterface<EventCountCase> {};

// Nothing is played here: the answer comes from the keys in the animation's data. That is why
// "fake_start" gives 1 for the start kind, from its key of that name and not from the track
// starting.
TEST_P(EventCountInAnimationTest, CountsKeysOfTheEventsName) {
    const auto& c = GetParam();
    EXPECT_EQ(sprite_->getEventCountInAnimation(c.event, c.animation), c.expected);
}

// An unknown animation and kinds on either side of the valid range, -1 and NSK_E_Count, all give
// 0.
INSTANTIATE_TEST_SUITE_P(Table, EventCountInAnimationTest,
                         ::testing::Values(EventCountCase{NSK_E_Gongji, "animation_3", 3},
                                           EventCountCase{NSK_E_Dongzuo, "gongji_2", 1},
                                           EventCountCase{NSK_E_Start, "fake_start", 1},
                                           EventCountCase{NSK_E_Gongji, "gongji_2", 0},
                                           EventCountCase{NSK_E_Gongji, "no_such_animation", 0},
                                           EventCountCase{static_cast<NSKEvent>(-1), "animation_3", 0},
                                           EventCountCase{static_cast<NSKEvent>(NSK_E_Count), "animation_3", 0}),
                         testsupport::caseNames([](const EventCountCase& c) {
                             // GoogleTest needs a different name for each case; kind number and
                             // animation together differ in every row.
                             return "event" + std::to_string(c.event) + "_in_" + c.animation;
                         }));

TEST_F(SKSpriteTest, DirectionMovesTheCameraEyeOnlyOnAChange) {
    const float e = engine::Camera::getDefaultEyeDistance();
    sprite_->changeDirection(SKDirection_None);  // the current direction: nothing
    // A sprite gets its camera only when the direction really changes.
    EXPECT_FALSE(sprite_->hasCamera());

    sprite_->changeDirection(SKDirection_Mirrored);
    // The repeat must do nothing: if each call flipped the view, the eye would be back at +e.
    sprite_->changeDirection(SKDirection_Mirrored);
    EXPECT_EQ(sprite_->getDirection(), SKDirection_Mirrored);
    EXPECT_TRUE(sprite_->getCamera()->isMirrored());
    EXPECT_FLOAT_EQ(sprite_->getCamera()->getEye().z, -e);

    sprite_->changeDirection(SKDirection_AsDrawn);
    EXPECT_FALSE(sprite_->getCamera()->isMirrored());
    EXPECT_FLOAT_EQ(sprite_->getCamera()->getEye().z, e);

    sprite_->changeDirection(7);  // any value but 2 mirrors
    EXPECT_TRUE(sprite_->getCamera()->isMirrored());
}

TEST_F(SKSpriteTest, OpacityReachesTheProtocolNodesBelowButNotTheirChildren) {
    // The plain node has no opacity of its own, so the walk passes through it to nested. It stops
    // at tinted, which takes the value itself and leaves behindTinted at 255.
    auto* plain = engine::Node::create();
    auto* nested = engine::NodeRGBA::create();
    plain->addChild(nested);
    auto* tinted = engine::NodeRGBA::create();
    auto* behindTinted = engine::NodeRGBA::create();
    tinted->addChild(behindTinted);
    sprite_->addChild(plain);
    sprite_->addChild(tinted);

    sprite_->setOpacity(90);
    EXPECT_EQ(sprite_->getAnimation()->getOpacity(), 90);
    EXPECT_EQ(nested->getOpacity(), 90);
    EXPECT_EQ(tinted->getOpacity(), 90);
    EXPECT_EQ(behindTinted->getOpacity(), 255);
    EXPECT_EQ(sprite_->getOpacity(), 90);  // the first child's

    // The sprite does not take a colour and stays white, and its displayed opacity stays 255
    // although 90 was handed down.
    sprite_->setColor(engine::Color3B::red());
    EXPECT_EQ(sprite_->getColor(), engine::Color3B::white());
    EXPECT_EQ(sprite_->getDisplayedOpacity(), 255);
}

TEST_F(SKSpriteTest, AnimationSpriteIsShownOnlyWhileAnAnimationRuns) {
    EXPECT_FALSE(sprite_->isVisible());
    // Index 3 plays "animation_3", and the entry lands on track 1, so that is the track to ask.
    ASSERT_TRUE(sprite_->setAnimationByIndex(3, false));
    auto* entry = sprite_->getAnimation()->getCurrent(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getAnimationName(), "animation_3");
    EXPECT_FALSE(entry->getLoop());
    // setAnimationByIndex() alone shows nothing; the sprite appears when the start event fires in
    // the next frame.
    EXPECT_FALSE(sprite_->isVisible());  // not started yet

    pump(1);
    EXPECT_TRUE(sprite_->isVisible());
    pumpFor(0.5f);
    EXPECT_GT(bodyX(), 0.f);
    pumpFor(1.f);
    // No flags were set in this test, so hiding and going back to the setup pose are both the
    // default at the end.
    EXPECT_FALSE(sprite_->isVisible());
    EXPECT_FLOAT_EQ(bodyX(), 0.f);  // back in the setup pose
    EXPECT_EQ(sprite_->getAnimation()->getCurrent(1), nullptr);
}

struct EndFlagsCase {
    bool hide;
    bool reset;
};

class EndFlagsTest : public SKSpriteTest, public ::testing::WithParamInterface<EndFlagsCase> {};

// The two flags work independently, so all four combinations are run: hide without reset, for
// example, leaves an invisible sprite in its last pose.
TEST_P(EndFlagsTest, EndHidesAndResetsAsTheFlagsSay) {
    const auto& c = GetParam();
    sprite_->setNeedHideAfterEnd(c.hide);
    sprite_->setNeedResetAfterEnd(c.reset);
    ASSERT_TRUE(sprite_->setAnimationByName("animation_3", false));
    pumpFor(1.5f);
    EXPECT_EQ(sprite_->isVisible(), !c.hide);
    if (c.reset) {
        EXPECT_FLOAT_EQ(bodyX(), 0.f);
    } else {
        EXPECT_GT(bodyX(), 0.f);  // the last pose stays
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EndFlagsTest,
                         ::testing::Values(EndFlagsCase{true, true}, EndFlagsCase{true, false},
                                           EndFlagsCase{false, true}, EndFlagsCase{false, false}),
                         testsupport::caseNames([](const EndFlagsCase& c) {
                             return std::string(c.hide ? "hide" : "show") + (c.reset ? "_reset" : "_keepPose");
                         }));

TEST_F(SKSpriteTest, AMissingAnimationLeavesTheCurrentOneRunning) {
    // The animation loops so that it is still on the track when the failing calls are made.
    ASSERT_TRUE(sprite_->setAnimationByIndex(1, true));
    pump(2);
    // The lookup has to fail before the track is touched; otherwise the running animation would be
    // lost for a name that does not exist.
    EXPECT_FALSE(sprite_->setAnimationByName("no_such_animation", false));
    EXPECT_FALSE(sprite_->setAnimationByIndex(9, false));
    ASSERT_NE(sprite_->getAnimation()->getCurrent(1), nullptr);
    EXPECT_EQ(sprite_->getAnimation()->getCurrent(1)->getAnimationName(), "animation_1");
    EXPECT_TRUE(sprite_->isVisible());
}

TEST_F(SKSpriteTest, CreationNeedsBothNamesAndABuildableSkeleton) {
    // Each row spoils one input: an empty atlas name, an empty skeleton name, a skeleton that
    // cannot be built, an atlas that does not exist. None leaves a half-built sprite.
    EXPECT_EQ(SKAnimationSprite::create("sktest", ""), nullptr);
    EXPECT_EQ(SKAnimationSprite::create("", "sktest"), nullptr);
    EXPECT_EQ(SKAnimationSprite::create("broken", "sktest"), nullptr);
    EXPECT_EQ(SKAnimationSprite::create("sktest", "no_such_atlas"), nullptr);

    // The short names are expanded to paths: the skeleton name becomes a file name, the atlas name
    // a folder with a fixed file name in it.
    EXPECT_EQ(sprite_->getDataPath(), "Skeleton/sktest.json");
    EXPECT_EQ(sprite_->getAtlasPath(), "SkeletonAtlas/sktest/skeleton.atlas");
    EXPECT_EQ(sprite_->getID(), 0);
    EXPECT_EQ(sprite_->getAnimation()->getParent(), sprite_.get());
}

TEST_F(SKSpriteTest, PureAnimationIsAnotherUnattachedNodeOfTheSameData) {
    // The node has no parent to keep it alive, so the test holds it itself.
    RefPtr<spine::SkeletonRefAnimation> pure(sprite_->generatePureAnimation());
    ASSERT_NE(pure, nullptr);
    EXPECT_EQ(pure->getParent(), nullptr);
    EXPECT_EQ(pure->getSkeletonData(), sprite_->getAnimation()->getSkeletonData());
    // The count is 2 because the sprite's own animation node and the new one each count on the
    // shared data.
    EXPECT_EQ(cache()->findData(sktest::kTestSkeleton, sktest::kTestAtlas)->refCount, 2);
}

TEST_F(SKSpriteTest, ASpriteGivesItsCacheReferenceBackWhenDestroyed) {
    sprite_->removeFromParent();
    sprite_ = nullptr;
    // Releases that are still pending are carried out here; before that the count could still be
    // 1.
    drain();
    // The entry is still found with a count of 0, because an unused entry stays cached until a
    // purge.
    EXPECT_EQ(cache()->findData(sktest::kTestSkeleton, sktest::kTestAtlas)->refCount, 0);
}

TEST_F(SKSpriteTest, ACallbackMayReleaseTheSpritesLastReference) {
    // This callback drops the last reference in the middle of a run. "after" comes behind it in
    // the list and must still be called, so the sprite has to stay alive until the run is over.
    sprite_->addCallbackX(
        NSK_E_End, [](NewSKBaseSprite* s) { s->removeFromParent(); }, false);
    record(NSK_E_End, "after", true);
    ASSERT_TRUE(sprite_->setAnimationByName("gongji_2", false));
    // Pending references are cleared first, so that the removal inside the callback really is the
    // last release.
    drain();
    sprite_ = nullptr;  // the scene holds the only reference now
    pumpFor(1.f);
    EXPECT_EQ(take(), (Calls{"after"}));
    // A count of 0 shows that the sprite was destroyed after the run, not merely taken out of the
    // scene.
    EXPECT_EQ(cache()->findData(sktest::kTestSkeleton, sktest::kTestAtlas)->refCount, 0);
}

TEST_F(SKSpriteTest, AHeldAnimationNodeOutlivesItsSpriteSafely) {
    // This reference keeps the animation node alive after the sprite that listens to it is gone.
    RefPtr<spine::SkeletonRefAnimation> held(sprite_->getAnimation());
    recordAll();
    ASSERT_TRUE(sprite_->setAnimationByName("animation_3", false));
    sprite_->removeFromParent();
    sprite_ = nullptr;
    drain();
    // The node is in no scene any more, so it is advanced by hand. The two steps add up to 1.5,
    // enough to pass every event of "animation_3".
    held->update(0.5f);  // no callback into the freed sprite
    held->update(1.f);
    EXPECT_TRUE(take().empty());
}

}  // namespace
