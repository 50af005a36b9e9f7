// Scroll views: dragging, bounds with and without bounce, the glide after a
// drag, animated offsets, and which touches the view claims.
#include <gtest/gtest.h>

#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Reads the offset back from the view inside each callback, so a test can check the whole path of
// a movement, not only where it ends. This works only if the view stores its new offset before it
// notifies the delegate.
struct OffsetRecorder : ScrollViewDelegate {
    std::vector<Vec2> offsets;
    int zooms = 0;
    void scrollViewDidScroll(ScrollView* v) override { offsets.push_back(v->getContentOffset()); }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};

// A 200 x 200 view whose lower-left corner is at (100, 100) in the scene.
class ScrollViewTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }
    // Both ends of the offset range follow from the sizes: from 200 - content up to 0 on each
    // axis. Content 1000 high gives -800 (its top shows) to 0 (its bottom shows). All views made
    // in one test report to the same recorder_, so tests that look at the recorded offsets clear
    // it first.
    ScrollView* makeView(ScrollViewDirection dir, const Size& content) {
        auto* v = ScrollView::create(Size(200, 200));
        v->setPosition(Vec2(100, 100));
        v->setDirection(dir);
        v->setContentSize(content);
        v->setDelegate(&recorder_);
        scene_->addChild(v);
        return v;
    }
    TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
    // Presses at `from` and moves to from + delta in steps of at most 20 points.
    void drag(const Vec2& from, const Vec2& delta) {
        touches()->touchBegan(0, from);
        // The + 1 keeps the count above zero even for an empty delta. A delta of (0, 100) gives
        // 100 / 20 + 1 = 6 moves of about 16.7 points, and the last one lands on from + delta. The
        // touch stays down afterwards, so the caller has to end it with release().
        int steps = static_cast<int>(delta.length() / 20.f) + 1;
        for (int i = 1; i <= steps; ++i) touches()->touchMoved(0, from + delta * (float(i) / float(steps)));
    }
    void release(const Vec2& at) { touches()->touchEnded(0, at); }

    Scene* scene_ = nullptr;
    OffsetRecorder recorder_;
};

// One row of the drag table. The two expected offsets differ only where a bounce pulls the content
// back after release.
struct DragCase {
    const char* name;
    ScrollViewDirection direction;
    bool bounceable;
    Vec2 startOffset;
    Vec2 delta;
    Vec2 offsetWhileHeld;
    Vec2 offsetAtRest;  // after release and the glide or bounce
};

TEST_F(ScrollViewTest, DraggingMovesTheContentAlongTheScrollDirection) {
    const Vec2 top(0, -800);  // vertical content 200 x 1000: its top shows
    // While the finger is down the offset follows it point for point: (-100, -100) dragged by (40,
    // 60) gives (-60, -40), and the bounce row goes from -50 to 50 without damping. Without bounce
    // the sum is cut at the range: -750 - 150 = -900 is held at -800, and -800 - 300 = -1100 stays
    // at -800.
    const DragCase cases[] = {
        {"vertical drag up", ScrollViewDirection::Vertical, true, top, {0, 100}, {0, -700}, {0, -700}},
        {"vertical ignores sideways moves", ScrollViewDirection::Vertical, true, top, {60, 100}, {0, -700}, {0, -700}},
        {"horizontal drag left", ScrollViewDirection::Horizontal, true, {0, 0}, {-100, 30}, {-100, 0}, {-100, 0}},
        {"both directions", ScrollViewDirection::Both, true, {-100, -100}, {40, 60}, {-60, -40}, {-60, -40}},
        {"a move within the threshold does nothing", ScrollViewDirection::Vertical, true, top, {0, 6}, top, top},
        {"bounce: past the top end, then back",
         ScrollViewDirection::Vertical,
         true,
         {0, -50},
         {0, 100},
         {0, 50},
         {0, 0}},
        {"no bounce: held at the top end", ScrollViewDirection::Vertical, false, {0, -50}, {0, 100}, {0, 0}, {0, 0}},
        {"no bounce: held at the bottom end", ScrollViewDirection::Vertical, false, top, {0, -300}, top, top},
        {"no bounce, horizontal: held at the right end",
         ScrollViewDirection::Horizontal,
         false,
         {-750, 0},
         {-150, 0},
         {-800, 0},
         {-800, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The content is longer than the view only on the axes that may scroll, which leaves 800
        // points of travel there.
        Size content = c.direction == ScrollViewDirection::Horizontal ? Size(1000, 200)
                       : c.direction == ScrollViewDirection::Both     ? Size(1000, 1000)
                                                                      : Size(200, 1000);
        ScrollView* v = makeView(c.direction, content);
        v->setBounceable(c.bounceable);
        v->setContentOffset(c.startOffset);
        // Slow steps end the drag without a glide: the last step is small.
        Vec2 from(200, 150);
        drag(from, c.delta);
        touches()->touchMoved(0, from + c.delta);
        EXPECT_EQ(v->getContentOffset(), c.offsetWhileHeld);
        // The expectation uses the length of the whole delta, not of one step, and the comparison
        // is strict: a move of exactly the threshold does not count as moved.
        EXPECT_EQ(v->isTouchMoved(), c.delta.length() > kScrollMoveThreshold);
        // Dragging starts with the press, so this holds for the 6-point row too, where the content
        // never moves.
        EXPECT_TRUE(v->isDragging());
        // Make the last step zero so that no glide follows.
        touches()->touchMoved(0, from + c.delta);
        release(from + c.delta);
        EXPECT_FALSE(v->isDragging());
        // Sixty frames leave time for the bounce to finish. Rows without a bounce must stay where
        // they were released.
        pump(60);
        EXPECT_TRUE(v->getContentOffset().fuzzyEquals(c.offsetAtRest, 0.01f)) << toString(v->getContentOffset());
        // The next row puts its view in the same place, and views do not swallow touches, so a
        // view left behind would take part in the next drag as well.
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, WithoutBounceEveryOffsetStaysWithinBounds) {
    ScrollView* v = makeView(ScrollViewDirection::Vertical, Size(200, 600));
    v->setBounceable(false);
    // With content 600 high the range is -400 to 0. The first drag takes -300 to -140, so the
    // glide has to cover the last 140 points; the second leaves 0 at -160 and has to glide 240
    // more.
    v->setContentOffset(Vec2(0, -300));
    recorder_.offsets.clear();
    // A fling that glides into the top end, then one that glides into the bottom end.
    drag(Vec2(200, 120), Vec2(0, 160));
    release(Vec2(200, 280));
    pump(200);
    // Compared exactly, because a glide that runs into an end must stop on the bound itself, not
    // near it.
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
    drag(Vec2(200, 280), Vec2(0, -160));
    release(Vec2(200, 120));
    pump(200);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -400));
    EXPECT_FALSE(v->isDecelerating());
    // Without a recorded offset the loop below would pass without checking anything.
    ASSERT_FALSE(recorder_.offsets.empty());
    for (const Vec2& o : recorder_.offsets) {
        EXPECT_GE(o.y, -400.f);
        EXPECT_LE(o.y, 0.f);
        EXPECT_EQ(o.x, 0.f);
    }
}

TEST_F(ScrollViewTest, TheGlideAfterAFlingCountsFramesNotTime) {
    // Runs one fling with a fixed frame time and returns how many frames the glide took and where
    // it stopped. The drag ends at -4740, which leaves 4740 points before the end of the content.
    auto fling = [this](float dt) {
        ScrollView* v = makeView(ScrollViewDirection::Vertical, Size(200, 5000));
        v->setContentOffset(Vec2(0, -4800));
        drag(Vec2(200, 120), Vec2(0, 60));  // last step 20 points
        // Released straight after a move that is not zero, with no repeated position in between;
        // that leaves the speed the glide starts from.
        release(Vec2(200, 180));
        Vec2 released = v->getContentOffset();
        EXPECT_TRUE(v->isDecelerating());
        int frames = 0;
        // The cap turns a glide that never ends into a failed check below instead of a test that
        // hangs.
        while (v->isDecelerating() && frames < 1000) {
            director()->tick(dt);
            ++frames;
        }
        Vec2 rest = v->getContentOffset();
        EXPECT_GT(rest.y, released.y + 20.f);  // it glided on in the drag's direction
        // The second fling must meet only its own view under the touch.
        v->removeFromParent();
        return std::make_pair(frames, rest);
    };
    auto slow = fling(1.f / 30.f);
    auto fast = fling(1.f / 120.f);
    // The frame times differ by a factor of four. A glide measured in seconds would need about
    // four times as many frames at 1/120 as at 1/30, so equal counts and equal resting places show
    // that each tick does the same work whatever its dt.
    EXPECT_EQ(slow.first, fast.first);
    EXPECT_TRUE(slow.second.fuzzyEquals(fast.second, 0.01f));
    EXPECT_LT(slow.first, 200);
}

TEST_F(ScrollViewTest, ANewTouchStopsTheGlide) {
    ScrollView* v = makeView(ScrollViewDirection::Vertical, Size(200, 5000));
    v->setContentOffset(Vec2(0, -4800));
    drag(Vec2(200, 120), Vec2(0, 60));
    release(Vec2(200, 180));
    pump(3);
    touches()->touchBegan(0, Vec2(200, 200));
    // Taken after the press, so the 30 frames that follow show whether the glide carries on under
    // the finger.
    Vec2 held = v->getContentOffset();
    pump(30);
    EXPECT_EQ(v->getContentOffset(), held);
    EXPECT_FALSE(v->isDecelerating());
    release(Vec2(200, 200));
}

TEST_F(ScrollViewTest, OnlyTouchesInsideTheViewAreClaimedAndOthersStillSeeThem) {
    struct Behind : TargetedTouchDelegate {
        int began = 0;
        bool ccTouchBegan(Touch*, Event*) override { return ++began, true; }
    } behind;
    ScrollView* v = makeView(ScrollViewDirection::Vertical, Size(200, 1000));
    // Registered to swallow what it claims. The view can therefore claim a touch only if it is
    // asked before this delegate, and the rising count shows that the view let the touch through.
    touches()->addTargetedDelegate(&behind, 100, true);
    // The view covers 100 to 300 on both axes with its edges included: both corners are claimed,
    // while 99 and 301 are one point outside.
    const struct {
        Vec2 at;
        bool claimed;
    } cases[] = {{{100, 100}, true}, {{300, 300}, true}, {{200, 200}, true}, {{99, 200}, false}, {{200, 301}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.at));
        int before = behind.began;
        touches()->touchBegan(0, c.at);
        EXPECT_EQ(v->isDragging(), c.claimed);
        EXPECT_EQ(behind.began, before + 1);  // the view does not swallow
        touches()->touchEnded(0, c.at);
    }
    // A hidden view claims nothing.
    v->setVisible(false);
    touches()->touchBegan(0, Vec2(200, 200));
    EXPECT_FALSE(v->isDragging());
    touches()->touchEnded(0, Vec2(200, 200));
    // The dispatcher was given the address of a local, so it has to be removed before the test
    // returns.
    touches()->removeDelegate(&behind);
}

TEST_F(ScrollViewTest, AnimatedOffsetsMoveOverTheirDurationAndReportEachStep) {
    ScrollView* v = makeView(ScrollViewDirection::Horizontal, Size(1000, 200));
    recorder_.offsets.clear();
    // 0.12 s at 0.02 s a frame makes six frames: three to look at the middle, three to arrive
    // exactly. The recorder then holds six offsets, one per frame with the last included.
    v->setContentOffsetInDuration(Vec2(-400, 0), 0.12f);
    EXPECT_TRUE(v->isAnimatingOffset());
    pump(3, 0.02f);
    float mid = v->getContentOffset().x;
    EXPECT_LT(mid, 0.f);
    EXPECT_GT(mid, -400.f);
    pump(3, 0.02f);
    EXPECT_EQ(v->getContentOffset(), Vec2(-400, 0));
    EXPECT_FALSE(v->isAnimatingOffset());
    EXPECT_EQ(recorder_.offsets.size(), 6u);

    // The default animated move; stopping leaves the content where it is.
    v->setContentOffset(Vec2(0, 0), true);
    // This covers 0.1 s of the default move from -400 to 0. The checks below need that move to
    // last longer, since the stopped offset has to lie strictly between both ends.
    pump(2, 0.05f);
    v->stopAnimatedContentOffset();
    Vec2 stopped = v->getContentOffset();
    pump(10);
    EXPECT_EQ(v->getContentOffset(), stopped);
    EXPECT_GT(stopped.x, -400.f);
    EXPECT_LT(stopped.x, 0.f);
}

TEST_F(ScrollViewTest, ShortContentRestsAtTheTopLeftOfTheView) {
    ScrollView* v = makeView(ScrollViewDirection::Both, Size(100, 100));
    drag(Vec2(200, 200), Vec2(-50, -50));
    touches()->touchMoved(0, Vec2(150, 150));
    release(Vec2(150, 150));
    pump(60);
    // On the vertical axis the content rests at 200 - 100 = 100, which puts its top at the view's
    // top edge; on the horizontal axis it rests at 0, the left edge. The minimum is 100 on both
    // axes, so for content smaller than the view it is not the resting place in x.
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 100));
    EXPECT_EQ(v->getMinContainerOffset(), Vec2(100, 100));
}

TEST_F(ScrollViewTest, ZoomIsClampedAndReported) {
    ScrollView* v = makeView(ScrollViewDirection::Both, Size(400, 400));
    v->setMinScale(0.5f);
    v->setMaxScale(2.f);
    // 3 is cut to the maximum of 2. The content then measures 800, so the minimum offset is 200 -
    // 800 = -600.
    v->setZoomScale(3.f);
    EXPECT_EQ(v->getZoomScale(), 2.f);
    EXPECT_EQ(v->getMinContainerOffset(), Vec2(-600, -600));
    // Setting the scale it already has must not be reported, so the count stays at one.
    v->setZoomScale(2.f);
    EXPECT_EQ(recorder_.zooms, 1);
}

}  // namespace
