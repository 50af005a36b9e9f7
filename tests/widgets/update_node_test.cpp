// Per-frame updater nodes and the long-press button, driven by pumped frames.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "WidgetFixture.h"

using namespace engine;
using CommonUtils::LongPressButton;
using CommonUtils::UpdateNode;

namespace {

// Pumps frames by hand and checks when per-frame callbacks fire. An update node's callback needs
// the node to be in the scene and its updating flag to be on, and the pause covers its actions as
// well. The long-press cases feed touches between pumps, and record() logs the (count, finished)
// pairs that the button hands its handler, so one vector shows the steps and the closing report.
class UpdateNodeTest : public widgettest::WidgetTest {};

TEST_F(UpdateNodeTest, RunsOnlyWhileInTheSceneAndUpdating) {
    std::vector<float> frames;
    // The reference keeps the node alive while it has no parent, before addChild and after
    // removeFromParent.
    RefPtr<UpdateNode> n(UpdateNode::create());
    EXPECT_TRUE(n->isUpdating());
    n->setUpdateFunction([&](float dt) { frames.push_back(dt); });
    pump(2);
    EXPECT_TRUE(frames.empty());  // not in the scene yet

    scene_->addChild(n.get());
    pump(3, 0.25f);
    EXPECT_EQ(frames, std::vector<float>({0.25f, 0.25f, 0.25f}));

    n->setUpdate(false);
    pump(3);
    EXPECT_EQ(frames.size(), 3u);
    n->setUpdate(false);  // unchanged: nothing happens
    n->setUpdate(true);
    pump(1, 0.5f);
    EXPECT_EQ(frames.back(), 0.5f);
    EXPECT_EQ(frames.size(), 4u);

    n->removeFromParent();
    pump(2);
    EXPECT_EQ(frames.size(), 4u);
}

TEST_F(UpdateNodeTest, EnteringPausedStaysPausedAndPausesActionsToo) {
    int calls = 0;
    UpdateNode* n = UpdateNode::create();
    n->setUpdate(false);
    n->setUpdateFunction([&](float) { ++calls; });
    // Ten frames of 0.1 s cover the action's whole second, so x still at 0 shows that the action
    // was paused too.
    n->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    scene_->addChild(n);
    pump(10, 0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(n->getPositionX(), 0.f);
    n->setUpdate(true);
    pump(10, 0.1f);
    EXPECT_EQ(calls, 10);
    EXPECT_GT(n->getPositionX(), 0.f);
}

TEST_F(UpdateNodeTest, FunctionCanBeReplacedOrCleared) {
    int a = 0, b = 0;
    UpdateNode* n = UpdateNode::create();
    n->setUpdateFunction([&](float) { ++a; });
    scene_->addChild(n);
    pump(1);
    n->setUpdateFunction([&](float) { ++b; });
    EXPECT_TRUE(n->getUpdateFunction());
    pump(1);
    n->setUpdateFunction(nullptr);
    pump(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

class LongPressTest : public widgettest::WidgetTest {
protected:
    // Steps first after 0.5 s, then every 0.2 s; frames of 0.1 s.
    LongPressButton* makeButton(std::function<bool(int, bool)> h) {
        // The repeat interval is passed before the first delay.
        LongPressButton* b = LongPressButton::create(Size(40, 40), std::move(h), 0.2f, 0.5f);
        b->setPosition(100, 100);
        scene_->addChild(b);
        return b;
    }
    std::vector<std::pair<int, bool>> calls_;
    // With stopAt 2, count 1 answers true and count 2 answers false; 0 means never stop.
    std::function<bool(int, bool)> record(int stopAt = 0) {
        return [this, stopAt](int count, bool finished) {
            calls_.emplace_back(count, finished);
            return stopAt == 0 || count < stopAt;
        };
    }
};

using Calls = std::vector<std::pair<int, bool>>;

TEST_F(LongPressTest, RepeatsWhileHeldAndReportsTheEnd) {
    LongPressButton* b = makeButton(record());
    began(100, 100);
    pump(4, 0.1f);  // 0.4 s: not yet
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(b->hasLongPressFired());
    pump(1, 0.1f);  // 0.5 s: first step
    EXPECT_EQ(calls_, Calls({{1, false}}));
    pump(4, 0.1f);  // 0.7 s and 0.9 s
    EXPECT_EQ(calls_, Calls({{1, false}, {2, false}, {3, false}}));
    EXPECT_TRUE(b->hasLongPressFired());
    // The closing report repeats the last count, 3, with finished set.
    ended(300, 300);  // released outside after firing: still reported
    pump(10, 0.1f);
    EXPECT_EQ(calls_, Calls({{1, false}, {2, false}, {3, false}, {3, true}}));
}

TEST_F(LongPressTest, ShortPressIsATapOnlyWhenReleasedInside) {
    makeButton(record());
    began(100, 100);
    pump(2, 0.1f);
    ended(100, 100);
    began(100, 100);
    pump(2, 0.1f);
    ended(300, 300);
    pump(10, 0.1f);
    // Both presses last 0.2 s, short of the first step, so the count is 0; the one released
    // outside adds nothing.
    EXPECT_EQ(calls_, Calls({{0, true}}));
}

TEST_F(LongPressTest, HandlerAnsweringFalseStopsEverySchedule) {
    LongPressButton* b = makeButton(record(2));
    int other = 0;
    b->scheduleKeyed(
        "other", [&](float) { ++other; }, 0.1f);
    began(100, 100);
    pump(20, 0.1f);
    // Two seconds would have room for eight steps; the false answer at count 2 ends them, along
    // with the unrelated "other" schedule.
    EXPECT_EQ(calls_, Calls({{1, false}, {2, false}}));
    EXPECT_EQ(b->getRepeatCount(), 2);
    EXPECT_FALSE(b->isScheduledKeyed("other"));
    ended(100, 100);
    EXPECT_EQ(calls_.back(), std::make_pair(2, true));
}

TEST_F(LongPressTest, LeavingTheSceneOrCancelStopsTheRepeat) {
    LongPressButton* b = makeButton(record());
    began(100, 100);
    pump(5, 0.1f);
    cancelled(100, 100);
    pump(10, 0.1f);
    EXPECT_EQ(calls_, Calls({{1, false}, {1, true}}));

    calls_.clear();
    // Removal drops the scene's reference, so this one keeps the button alive for the later
    // frames.
    RefPtr<LongPressButton> keep(b);
    began(100, 100);
    b->removeFromParent();
    pump(10, 0.1f);
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
