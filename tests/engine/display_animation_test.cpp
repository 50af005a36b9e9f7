// Frame animations played by Animate over real frame time, the animation
// cache, and progress timers with their progress actions.
#include <gtest/gtest.h>

#include <cmath>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Ticks of 1/32 s and frames of 1/8 s keep the arithmetic exact.
constexpr float kTick = 1.f / 32.f;

// Loads the sprite frames that the tests ask for by name, and runs a scene, because actions only
// get their ticks on nodes that are part of it.
class AnimationTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Uncompressed/sample_common.plist");
        scene_ = runScene();
    }
    SpriteFrame* frame(const char* name) { return SpriteFrameCache::getInstance()->spriteFrameByName(name); }
    // One loop is 3 frames of 0.125 s, which is 12 ticks of kTick, or 4 ticks per frame. The tick
    // counts in the tests follow from this.
    Animation* threeFrames(unsigned loops) {
        return Animation::create({frame("btn_normal.png"), frame("btn_selected.png"), frame("frame_panel.png")}, 0.125f,
                                 loops);
    }
    // Starts on a frame that threeFrames does not use, so any change made by an animation can be
    // seen.
    Sprite* addSprite() {
        Sprite* s = Sprite::createWithSpriteFrameName("icon_star.png");
        scene_->addChild(s);
        return s;
    }
    Scene* scene_ = nullptr;
};

TEST_F(AnimationTest, FramesChangeAsTimePassesInEveryLoop) {
    Sprite* s = addSprite();
    Animate* animate = Animate::create(threeFrames(2));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.75f);
    s->runAction(animate);
    // The star is still shown at 0 because running the action changes nothing before the first
    // tick. The second loop begins at tick 12, and both end at 24, where the last frame stays
    // instead of wrapping to the first. Tick 40 checks that it remains.
    const std::pair<int, const char*> timeline[] = {
        {0, "icon_star.png"},    {1, "btn_normal.png"},   {3, "btn_normal.png"},   {4, "btn_selected.png"},
        {8, "frame_panel.png"},  {11, "frame_panel.png"}, {12, "btn_normal.png"},  {16, "btn_selected.png"},
        {23, "frame_panel.png"}, {24, "frame_panel.png"}, {40, "frame_panel.png"},
    };
    int ticks = 0;
    for (auto [at, name] : timeline) {
        pump(at - ticks, kTick);
        ticks = at;
        EXPECT_EQ(s->getFrameName(), name) << "after " << at << " ticks";
    }
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
}

TEST_F(AnimationTest, RestoreOriginalFrameAtTheEnd) {
    Sprite* s = addSprite();
    Animation* a = threeFrames(1);
    a->setRestoreOriginalFrame(true);
    s->runAction(Animate::create(a));
    // One tick short of the 12 that the loop takes, so the third frame is still shown. The next
    // tick ends the action and brings the star back, together with its size.
    pump(11, kTick);
    EXPECT_EQ(s->getFrameName(), "frame_panel.png");
    pump(1, kTick);
    EXPECT_TRUE(s->isFrameDisplayed(frame("icon_star.png")));
    EXPECT_EQ(s->getContentSize(), Size(16, 16));
}

TEST_F(AnimationTest, DelayUnitsAndReverse) {
    Sprite* s = addSprite();
    // The numbers are how many delay units each frame lasts. Without the null frame that makes 3 +
    // 1 units of 0.125 s, so 0.5 s, and the first frame holds for 12 ticks.
    Animation* a = Animation::createWithAnimationFrames(
        {AnimationFrame::create(frame("btn_normal.png"), 3), AnimationFrame::create(frame("btn_selected.png"), 1),
         AnimationFrame::create(nullptr, 1)},
        0.125f);
    EXPECT_EQ(a->getFrames().size(), 2u);  // the null frame is skipped
    EXPECT_FLOAT_EQ(a->getDuration(), 0.5f);
    Animate* animate = Animate::create(a);
    s->runAction(animate);
    pump(11, kTick);
    EXPECT_EQ(s->getFrameName(), "btn_normal.png");
    pump(1, kTick);
    EXPECT_EQ(s->getFrameName(), "btn_selected.png");

    Sprite* r = addSprite();
    // In reverse the one-unit frame comes first and lasts 4 ticks, so after 1 tick it is shown and
    // after 5 the three-unit frame has taken over. Each frame keeps its own units.
    r->runAction(animate->reverse());
    pump(1, kTick);
    EXPECT_EQ(r->getFrameName(), "btn_selected.png");
    pump(4, kTick);
    EXPECT_EQ(r->getFrameName(), "btn_normal.png");
}

TEST_F(AnimationTest, NonSpriteTargetsAndEmptyAnimationsOnlyTakeTime) {
    LogCapture log;
    Node* plain = Node::create();
    scene_->addChild(plain);
    plain->runAction(Animate::create(threeFrames(1)));
    Sprite* s = addSprite();
    s->runAction(Animate::create(Animation::create()));
    s->runAction(Animate::create(nullptr));
    // More than the 12 ticks of the longest action, so the plain node must have none left. The
    // empty and null animations must have left the sprite's frame alone.
    pump(20, kTick);
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
    EXPECT_EQ(s->getFrameName(), "icon_star.png");
    EXPECT_TRUE(log.contains("not a sprite"));
}

TEST_F(AnimationTest, CacheKeepsAnimationsByName) {
    auto* cache = AnimationCache::getInstance();
    Animation* first = threeFrames(1);
    cache->addAnimation(first, "burst");
    pump(1);  // the autorelease pool lets go; the cache still holds it
    EXPECT_EQ(cache->animationByName("burst"), first);
    // Adding under a name already in use replaces the entry, so the count stays at 1.
    Animation* second = threeFrames(3);
    cache->addAnimation(second, "burst");
    EXPECT_EQ(cache->animationByName("burst"), second);
    EXPECT_EQ(cache->animationCount(), 1u);
    cache->removeAnimationByName("burst");
    // Removing a name that was never added must do no harm.
    cache->removeAnimationByName("never_added");
    EXPECT_EQ(cache->animationByName("burst"), nullptr);
}

TEST_F(AnimationTest, NumberedFramesPlayInOrderAndMissingOnesAreLeftOut) {
    // The sheet has no pixel data, only a size of 64 by 16, which gives four cells 16 wide. Cell i
    // starts at x = 16 * i, so the x of the texture rectangle tells which frame is shown.
    Texture2D* sheet = TextureCache::getInstance()->addImageData("burst_sheet", nullptr, 0, 64, 16);
    // Frames 0, 1 and 3 exist; 2 does not.
    for (int i : {3, 0, 1})
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(sheet, Rect(16.f * i, 0, 16, 16)),
                                                        "burst_" + std::to_string(i) + ".png");
    LogCapture log;
    Animation* burst = Animation::createWithNumberedFrames("burst", 4, 0.125f);
    EXPECT_EQ(log.count("burst_2.png"), 1u) << log.joined();
    ASSERT_EQ(burst->getFrames().size(), 3u);
    // Three frames of 0.125 s: the missing frame takes no time either.
    EXPECT_FLOAT_EQ(burst->getDuration(), 0.375f);
    EXPECT_FLOAT_EQ(Animation::createWithNumberedFrames("burst", 2)->getDelayPerUnit(), 0.04f);

    // Played once, then removed, as the battle effects are.
    RefPtr<Sprite> s(addSprite());  // outlives its removal
    s->runAction(Sequence::create(Animate::create(burst), RemoveSelf::create()));
    // Ticks 1, 4 and 8 show cells 0, 1 and 3, at x 0, 16 and 48. Frame 3 follows frame 1 directly,
    // with no pause for the gap.
    const std::pair<int, float> timeline[] = {{1, 0.f}, {4, 16.f}, {8, 48.f}};
    int ticks = 0;
    for (auto [at, x] : timeline) {
        pump(at - ticks, kTick);
        ticks = at;
        EXPECT_EQ(s->getTextureRect().origin.x, x) << "after " << at << " ticks";
    }
    EXPECT_NE(s->getParent(), nullptr);
    // Passes tick 12, where the animation ends and RemoveSelf gets its turn.
    pump(5, kTick);
    EXPECT_EQ(s->getParent(), nullptr);
}

// ---------------------------------------------------------------- progress timer

class ProgressTest : public AnimationTest {
protected:
    // The sprite is cut to 100 by 20, so along the width a percentage equals its number of units:
    // 40 percent is 40 wide.
    ProgressTimer* makeBar() {
        Sprite* s = Sprite::createWithSpriteFrameName("btn_normal.png");
        s->setTextureRect(Rect(0, 0, 100, 20));
        ProgressTimer* p = ProgressTimer::create(s);
        p->setType(ProgressTimerType::Bar);
        return p;
    }
};

TEST_F(ProgressTest, BarShowsTheFilledPart) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percent;
        bool reverse;
        Rect shown;
    };
    // The midpoint is the point the bar grows from, and a rate of 0 keeps that axis at full
    // extent. At 40 percent from the right the part starts at 100 - 40 = 60, and reversing a
    // left-to-right bar gives the same. At 50 percent from the centre both axes halve, so 50 by 10
    // starts at (25, 5).
    const Case cases[] = {
        {"left to right", {0, 0}, {1, 0}, 40, false, Rect(0, 0, 40, 20)},
        {"right to left", {1, 0}, {1, 0}, 40, false, Rect(60, 0, 40, 20)},
        {"reversed left to right", {0, 0}, {1, 0}, 40, true, Rect(60, 0, 40, 20)},
        {"bottom to top", {0, 0}, {0, 1}, 25, false, Rect(0, 0, 100, 5)},
        {"from the centre", {0.5f, 0.5f}, {1, 1}, 50, false, Rect(25, 5, 50, 10)},
        {"empty", {0, 0}, {1, 0}, 0, false, Rect(0, 0, 0, 20)},
        {"full", {0, 0}, {1, 0}, 100, false, Rect(0, 0, 100, 20)},
    };
    for (const Case& c : cases) {
        // A new bar for each case, so no setting carries over from the one before.
        ProgressTimer* p = makeBar();
        p->setMidpoint(c.midpoint);
        p->setBarChangeRate(c.rate);
        p->setPercentage(c.percent);
        p->setReverseDirection(c.reverse);
        EXPECT_EQ(p->getBarVisibleRect(), c.shown) << c.what;
    }
}

TEST_F(ProgressTest, ValuesAreClamped) {
    ProgressTimer* p = makeBar();
    EXPECT_EQ(p->getContentSize(), Size(100, 20));
    // NaN needs care of its own: every ordered comparison with it is false, so simple limit checks
    // can let it through. It has to come out as 0.
    const std::pair<float, float> percents[] = {{150, 100}, {-5, 0}, {NAN, 0}, {33.5f, 33.5f}};
    for (auto [in, out] : percents) {
        p->setPercentage(in);
        EXPECT_FLOAT_EQ(p->getPercentage(), out) << in;
    }
    p->setMidpoint(Vec2(-1, 2));
    EXPECT_EQ(p->getMidpoint(), Vec2(0, 1));
    p->setBarChangeRate(Vec2(NAN, 5));
    EXPECT_EQ(p->getBarChangeRate(), Vec2(0, 1));

    p->setType(ProgressTimerType::Radial);
    p->setPercentage(25);
    // A quarter of the 360 degrees. Reversing changes only the sign of the sweep, not the
    // percentage.
    EXPECT_FLOAT_EQ(p->getRadialSweepDegrees(), 90);
    p->setReverseDirection(true);
    EXPECT_FLOAT_EQ(p->getRadialSweepDegrees(), -90);
    EXPECT_EQ(p->getDescriptionDetail(), "radial 25% frame=\"btn_normal.png\"");
    p->setOpacity(100);
    EXPECT_EQ(p->getSprite()->getOpacity(), 100);
}

TEST_F(ProgressTest, ProgressActionsMoveThePercentageOverTime) {
    ProgressTimer* p = makeBar();
    scene_->addChild(p);
    p->setPercentage(20);
    // Starts from the percentage the timer has at that moment, 20, so halfway to 80 it stands at
    // 50.
    p->runAction(ProgressTo::create(1.f, 80));
    pump(2, 0.25f);
    EXPECT_FLOAT_EQ(p->getPercentage(), 50);
    pump(2, 0.25f);
    EXPECT_FLOAT_EQ(p->getPercentage(), 80);

    // The reference keeps the action alive after it has finished, because reverse() is called on
    // it some frames later.
    RefPtr<ProgressFromTo> down = ProgressFromTo::create(1.f, 100, 0);
    p->runAction(down);
    pump(1, 0.25f);
    EXPECT_FLOAT_EQ(p->getPercentage(), 75);
    pump(3, 0.25f);
    // The reversed action runs from 0 to 100, so a quarter of its time gives 25 where the forward
    // one gave 75.
    p->runAction(down->reverse());
    pump(1, 0.25f);
    EXPECT_FLOAT_EQ(p->getPercentage(), 25);

    // On something that is not a progress timer the action only takes its time.
    Sprite* s = addSprite();
    s->runAction(ProgressTo::create(0.5f, 10));
    pump(3, 0.25f);
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
}

}  // namespace
