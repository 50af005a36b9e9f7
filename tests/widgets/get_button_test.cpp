// Two-image buttons and radio buttons: construction rules, the press /
// drag / release state machine, and selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"

using namespace engine;
using CommonUtils::ButtonNode;
using CommonUtils::kButtonNormalTag;
using CommonUtils::kButtonPressedTag;

namespace {

// The button tests share one way of making a button and one way of reading its look. The callback
// given to getButton captures this fixture and adds to clicks_, so a test can compare the count
// after each touch. Google Test builds a new fixture object for each test, so the count starts at
// 0 and no click carries over.
class GetButtonTest : public widgettest::WidgetTest {
protected:
    // A 50 x 30 button at (200, 200); the touch area is 55 x 35.
    ButtonNode* makeButton() {
        ButtonNode* b = CommonUtils::getButton("button_up.png", "button_down.png", [this] { ++clicks_; });
        b->setPosition(200, 200);
        scene_->addChild(b);
        return b;
    }
    // Gives "broken" when both images or neither are visible, so a comparison with "normal" or
    // "pressed" also proves that exactly one image shows. The children are used unchecked: b must
    // hold a node under each of the two tags.
    static std::string look(ButtonNode* b) {
        bool normal = b->getChildByTag(kButtonNormalTag)->isVisible();
        bool pressed = b->getChildByTag(kButtonPressedTag)->isVisible();
        return normal && !pressed ? "normal" : pressed && !normal ? "pressed" : "broken";
    }
    int clicks_ = 0;
};

TEST_F(GetButtonTest, MissingNodesOrAParentedPressedNodeGiveNone) {
    Node* parented = Node::create();
    scene_->addChild(parented);
    EXPECT_EQ(CommonUtils::getButton(nullptr, Sprite::create(), [] {}), nullptr);
    EXPECT_EQ(CommonUtils::getButton(Sprite::create(), nullptr, [] {}), nullptr);
    // The pressed node must come without a parent because the button adopts it. The normal node
    // may have one, as TakesTheNormalNodesPlaceInItsParent shows.
    EXPECT_EQ(CommonUtils::getButton(Sprite::create(), parented, [] {}), nullptr);
}

TEST_F(GetButtonTest, TouchSizeFallsBackToNormalSizePlusFive) {
    struct Case {
        Size given, expected;
    };
    // One side below 1 discards the whole given size, not just that side: {0, 30} and {30, 0.5}
    // both end as 50 + 5 by 30 + 5. A side of exactly 1 is still accepted.
    const Case cases[] = {
        {Size(80, 60), Size(80, 60)},    //
        {Size(1, 1), Size(1, 1)},        //
        {Size(0, 30), Size(55, 35)},     //
        {Size(30, 0.5f), Size(55, 35)},  //
        {Size(), Size(55, 35)},
    };
    for (const auto& c : cases) {
        ButtonNode* b = CommonUtils::getButton(
            Sprite::create("button_up.png"), Sprite::create("button_down.png"), [] {}, c.given);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getTouchSize(), c.expected) << c.given.width << " x " << c.given.height;
    }
}

TEST_F(GetButtonTest, TakesTheNormalNodesPlaceInItsParent) {
    Node* panel = Node::create();
    scene_->addChild(panel);
    Sprite* normal = Sprite::create("button_up.png");
    normal->setPosition(40, 60);
    // Order 7 and position (40, 60) differ from a new node's defaults, so the checks below can
    // tell values taken over from the normal node from values never set.
    panel->addChild(normal, 7);
    Sprite* pressed = Sprite::create("button_down.png");

    ButtonNode* b = CommonUtils::getButton(normal, pressed, [] {});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getParent(), panel);
    EXPECT_EQ(b->getZOrder(), 7);
    EXPECT_EQ(b->getPosition(), Vec2(40, 60));
    EXPECT_EQ(normal->getParent(), b);
    // The button now stands at (40, 60), so the normal node goes to its origin; keeping the old
    // position as well would shift the image twice.
    EXPECT_EQ(normal->getPosition(), Vec2(0, 0));
    EXPECT_EQ(pressed->getParent(), b);
    // Literal numbers instead of the tag constants, so that changing a constant's value fails
    // here.
    EXPECT_EQ(normal->getTag(), 23319293);
    EXPECT_EQ(pressed->getTag(), 22310920);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    EXPECT_TRUE(touches()->isRegistered(b));  // entered the running scene with its parent
}

TEST_F(GetButtonTest, PressDragAndReleaseFollowTheFinger) {
    ButtonNode* b = makeButton();
    EXPECT_EQ(b->getPriority(), 1);
    struct Step {
        char phase;  // b(egan), m(oved), e(nded)
        float x, y;
        const char* look;
        int clicks;
    };
    // The steps build on each other and clicks is the running total. The area is centred on (200,
    // 200) and reaches 227.5 and 217.5, so the release at (226, 216) counts although the 50 x 30
    // image ends at 225 and 215. The last pair shows that a release over the button does nothing
    // unless the press began on it.
    const Step steps[] = {
        {'b', 200, 200, "pressed", 0},  //
        {'m', 300, 200, "normal", 0},   // dragged out
        {'m', 210, 205, "pressed", 0},  // and back in
        {'m', 400, 400, "normal", 0},   //
        {'e', 400, 400, "normal", 0},   // released outside: no call
        {'b', 201, 199, "pressed", 0},  //
        {'e', 226, 216, "normal", 1},   // released inside (area is 55 x 35)
        {'b', 500, 500, "normal", 1},   // outside: not claimed
        {'e', 200, 200, "normal", 1},
    };
    for (const auto& s : steps) {
        if (s.phase == 'b') began(s.x, s.y);
        if (s.phase == 'm') moved(s.x, s.y);
        if (s.phase == 'e') ended(s.x, s.y);
        EXPECT_EQ(look(b), s.look) << s.phase << " at " << s.x << "," << s.y;
        EXPECT_EQ(clicks_, s.clicks) << s.phase << " at " << s.x << "," << s.y;
    }
}

TEST_F(GetButtonTest, CancelLeavesThePressedLookAndDoesNotCall) {
    // No cancel handler is set: a cancelled press keeps its pressed look until
    // the next touch ends.
    ButtonNode* b = makeButton();
    EXPECT_FALSE(b->getTouchDoCancel());
    began(200, 200);
    cancelled(200, 200);
    EXPECT_EQ(look(b), "pressed");
    EXPECT_EQ(clicks_, 0);
    // This release both restores the normal look and makes the single counted call; the cancelled
    // press before it added none.
    tap(200, 200);
    EXPECT_EQ(look(b), "normal");
    EXPECT_EQ(clicks_, 1);
}

TEST_F(GetButtonTest, FunctionMayCloseTheScreenHoldingTheButton) {
    Node* screen = Node::create();
    scene_->addChild(screen);
    // The callback takes the button out of the scene while the button is still handling its own
    // release, so that handling must survive losing the parent.
    ButtonNode* b =
        CommonUtils::getButton("button_up.png", "button_down.png", [screen] { screen->removeFromParent(); });
    b->setPosition(200, 200);
    screen->addChild(b);
    tap(200, 200);
    pump(2);
    EXPECT_EQ(touches()->targetedCount(), 0u);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

class RadioButtonTest : public widgettest::WidgetTest {};

TEST_F(RadioButtonTest, TapCallsTheFunctionAndSelectShowsSelectedImageAndLabel) {
    int calls = 0;
    Sprite* label = Sprite::create("button_up.png");
    auto* r = CommonUtils::RadioButton::create("radio_normal.png", "radio_selected.png", label, [&] { ++calls; });
    r->setPosition(300, 300);
    scene_->addChild(r);
    EXPECT_EQ(r->getButtonNode()->getTouchSize(), Size(60, 40));

    tap(300, 300);
    EXPECT_EQ(calls, 1);
    // The look is the caller's business: the tap changed nothing.
    EXPECT_TRUE(r->getSelectedSprite()->isVisible());

    // The selected image starts visible, so the first false proves a real change. The normal image
    // stays visible throughout: selecting adds an image and does not swap the two.
    for (bool flag : {false, true, false}) {
        r->select(flag);
        EXPECT_TRUE(r->getNormalSprite()->isVisible());
        EXPECT_EQ(r->getSelectedSprite()->isVisible(), flag);
        EXPECT_EQ(label->isVisible(), flag);
    }

    // A press dragged off before its release must not count, so calls goes from 1 to 2 through the
    // second tap alone. That tap lies just within the edges at 330 and 320.
    began(300, 300);
    ended(400, 400);  // released outside
    tap(329, 319);    // inside the 60 x 40 area
    EXPECT_EQ(calls, 2);

    // The priority has to reach the inner button node, since that is the node registered for
    // touches.
    r->setPriority(-40);
    EXPECT_EQ(touches()->getPriority(r->getButtonNode()), -40);
}

TEST_F(RadioButtonTest, WorksWithoutALabel) {
    // Label and function are both null, so select and the tap must each cope without them. No
    // position is set, which leaves the button at the origin, where tap(0, 0) hits it.
    auto* r = CommonUtils::RadioButton::create("radio_normal.png", "radio_selected.png", nullptr, nullptr);
    scene_->addChild(r);
    r->select(true);
    r->select(false);
    tap(0, 0);  // an empty function is not called
    EXPECT_FALSE(r->getSelectedSprite()->isVisible());
}

}  // namespace
