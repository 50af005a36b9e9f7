// Touch areas: the hit rectangle, which handler answers each phase, the enable
// switch during a touch, and live priority changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"

using namespace engine;
using CommonUtils::ButtonNode;

namespace {

// The empty subclass gives these tests a suite of their own, while scene_, touches() and the touch
// helpers come from the shared fixture.
class ButtonNodeTest : public widgettest::WidgetTest {};

struct HitCase {
    // Streamed into the failing expectation, since the table runs in one loop and the line number
    // alone would not name the case.
    const char* what;
    float x, y;  // scene point
    bool inside;
};

// The area is 40 x 20 centred at (100, 100) inside a parent at (50, 30)
// scaled by 2, so in the scene the rectangle spans x 210..290, y 210..250.
// The node's own anchor, scale and rotation must not matter.
TEST_F(ButtonNodeTest, HitRectangleIsCentredStrictAndInParentSpace) {
    Node* parent = Node::create();
    parent->setPosition(50, 30);
    // A scene point maps into the parent as (p - position) / 2, so (250, 230) becomes (100, 100),
    // the node's centre, and x 210 becomes 80, which is the centre minus half the width.
    parent->setScale(2);
    scene_->addChild(parent);
    ButtonNode* b = ButtonNode::create(Size(40, 20));
    b->setPosition(100, 100);
    // This anchor, the scale and the rotation would shift the edges if the hit test used the
    // node's own transform. Anchor (0, 0), for instance, would start the area at x 100 in the
    // parent instead of 80.
    b->setAnchorPoint(Vec2(0, 0));
    b->setScale(3);
    b->setRotation(45);
    parent->addChild(b);

    // Edge points map exactly onto half the size and must miss, so the comparison has to be
    // strict. The inside points are 0.2 off in the scene, which is 0.1 in the parent: 210.2
    // becomes 80.1. The last row catches a missing conversion, because (100, 100) is (25, 35) in
    // the parent.
    const HitCase cases[] = {
        {"centre", 250, 230, true},
        {"just inside the left edge", 210.2f, 230, true},
        {"on the left edge", 210, 230, false},
        {"on the right edge", 290, 230, false},
        {"just inside the right edge", 289.8f, 230, true},
        {"on the bottom edge", 250, 210, false},
        {"just inside the bottom edge", 250, 210.2f, true},
        {"on the top edge", 250, 250, false},
        {"just inside the top edge", 250, 249.8f, true},
        {"corner", 210, 210, false},
        {"outside", 400, 400, false},
        {"the node's position taken as a scene point", 100, 100, false},
    };
    // The object returned by touchAt lives until the end of this full expression, so the raw
    // pointer may be used for this call but not kept.
    for (const auto& c : cases) EXPECT_EQ(b->isTouchInNode(touchAt(c.x, c.y).get()), c.inside) << c.what;

    // The dispatcher asks the same rule: an edge touch is not claimed.
    std::vector<bool> begins;
    // The handler refers to a local vector, so no touch may begin on b once this test body has
    // returned.
    b->setTouchDoBegin([&](bool in) { begins.push_back(in); });
    tap(210, 230);
    tap(250, 230);
    // One entry rather than two shows that a touch starting outside does not reach doBegin at all,
    // instead of reaching it with false.
    EXPECT_EQ(begins, std::vector<bool>({true}));
}

TEST_F(ButtonNodeTest, WithoutParentNothingIsInside) {
    // No parent owns the node here, so the RefPtr is what keeps it alive.
    RefPtr<ButtonNode> b(ButtonNode::create(Size(40, 20)));
    // The point (0, 0) would be the middle of an unplaced node's area if a missing parent were
    // treated as an identity transform, so this tells the two behaviours apart.
    EXPECT_FALSE(b->isTouchInNode(touchAt(0, 0).get()));
}

TEST_F(ButtonNodeTest, DefaultsAndRegistrationFollowTheScene) {
    ButtonNode* b = ButtonNode::create(Size(10, 10));
    EXPECT_TRUE(b->getEnable());
    EXPECT_FALSE(b->getSwallow());
    EXPECT_EQ(b->getPriority(), 1);
    // The getters hand back the stored handlers, and an unset one reads as false.
    EXPECT_FALSE(b->getTouchBegan());
    EXPECT_FALSE(b->getTouchDoEnd());
    EXPECT_FALSE(touches()->isRegistered(b));
    // Holds the node through removeFromParent, so the last expectation does not ask about a node
    // that has been freed.
    RefPtr<ButtonNode> keep(b);
    scene_->addChild(b);
    EXPECT_TRUE(touches()->isRegistered(b));
    b->removeFromParent();
    EXPECT_FALSE(touches()->isRegistered(b));
}

// Records every handler call of a node.
struct Recorder {
    // Handler name and flag in order of arrival, so one comparison covers which handlers ran, with
    // what answer and in what sequence.
    std::vector<std::string> calls;
    // The lambdas capture this recorder's address. It must stay where it is, uncopied, and outlive
    // the last touch sent to the node.
    void attachDo(ButtonNode* b) {
        b->setTouchDoBegin([this](bool in) { calls.push_back(std::string("doBegin ") + (in ? "in" : "out")); });
        b->setTouchDoMove([this](bool in) { calls.push_back(std::string("doMove ") + (in ? "in" : "out")); });
        b->setTouchDoEnd([this](bool in) { calls.push_back(std::string("doEnd ") + (in ? "in" : "out")); });
        b->setTouchDoCancel([this](bool in) { calls.push_back(std::string("doCancel ") + (in ? "in" : "out")); });
    }
};

TEST_F(ButtonNodeTest, DoHandlersGetWhetherTheTouchIsInside) {
    ButtonNode* b = ButtonNode::create(Size(40, 40));
    b->setPosition(100, 100);
    scene_->addChild(b);
    Recorder r;
    r.attachDo(b);
    began(100, 100);
    // The area spans x 80..120, so 200 is outside. A claimed touch keeps being reported after it
    // leaves, with the flag worked out anew for each phase.
    moved(200, 100);
    moved(110, 100);
    ended(300, 300);
    began(100, 100, 1);
    cancelled(105, 105, 1);
    EXPECT_EQ(r.calls, std::vector<std::string>(
                           {"doBegin in", "doMove out", "doMove in", "doEnd out", "doBegin in", "doCancel in"}));
}

TEST_F(ButtonNodeTest, FullHandlersTakePrecedenceOverDoHandlers) {
    ButtonNode* b = ButtonNode::create(Size(40, 40));
    b->setPosition(100, 100);
    scene_->addChild(b);
    Recorder r;
    r.attachDo(b);
    // A full handler receives the node itself. The odd entry "moved?" would show up in the
    // comparison if a different pointer were passed.
    b->setTouchMoved([&](ButtonNode* n, Touch*, Event*) { r.calls.push_back(n == b ? "moved" : "moved?"); });
    b->setTouchEnded([&](ButtonNode*, Touch*, Event*) { r.calls.push_back("ended"); });
    // No full began handler is set, so the hit test still decides this phase and doBegin is told
    // the result.
    began(100, 100);
    moved(101, 100);
    ended(101, 100);
    // The cancel has no full handler, so its do-handler answers.
    began(100, 100);
    cancelled(100, 100);
    EXPECT_EQ(r.calls, std::vector<std::string>({"doBegin in", "moved", "ended", "doBegin in", "doCancel in"}));
}

TEST_F(ButtonNodeTest, BeganHandlerDecidesWithoutHitTest) {
    ButtonNode* b = ButtonNode::create(Size(40, 40));
    b->setPosition(100, 100);
    scene_->addChild(b);
    Recorder r;
    r.attachDo(b);
    bool answer = true;
    // Reads answer by reference, so the same handler claims the first touch and declines the
    // second.
    b->setTouchBegan([&](ButtonNode*, Touch*, Event*) {
        r.calls.push_back("began");
        return answer;
    });
    // Far outside, claimed because the handler says so; doBegin is not run.
    began(500, 500);
    ended(500, 500);
    // Inside, declined because the handler says so: nothing follows.
    answer = false;
    began(100, 100);
    // A declined touch must leave no trace. An end that slipped through would add "doEnd in",
    // because (100, 100) is the centre.
    ended(100, 100);
    EXPECT_EQ(r.calls, std::vector<std::string>({"began", "doEnd out", "began"}));
}

TEST_F(ButtonNodeTest, DisabledNodeDeclinesAndDropsHeldTouches) {
    ButtonNode* b = ButtonNode::create(Size(40, 40));
    b->setPosition(100, 100);
    scene_->addChild(b);
    Recorder r;
    r.attachDo(b);
    b->setEnable(false);
    tap(100, 100);
    EXPECT_TRUE(r.calls.empty());

    b->setEnable(true);
    began(100, 100);
    b->setEnable(false);
    // The move falls between the two switches, so the test accepts a node that drops the touch at
    // the switch as well as one that drops it at the next phase. What matters is that enabling
    // again does not revive it.
    moved(100, 100);
    b->setEnable(true);  // enabled again before the end: the touch stays dropped
    ended(100, 100);
    EXPECT_EQ(r.calls, std::vector<std::string>({"doBegin in"}));
}

TEST_F(ButtonNodeTest, PriorityChangesLiveRegistrationAndSwallowWaitsForNextEntry) {
    ButtonNode* front = ButtonNode::create(Size(40, 40));
    ButtonNode* back = ButtonNode::create(Size(40, 40));
    // Both nodes share one place and the default priority, so the order seen below comes from
    // setPriority and not from where they lie.
    for (ButtonNode* b : {front, back}) {
        b->setPosition(100, 100);
        scene_->addChild(b);
    }
    std::vector<std::string> order;
    front->setTouchDoBegin([&](bool) { order.push_back("front"); });
    back->setTouchDoBegin([&](bool) { order.push_back("back"); });

    // Lower numbers are asked first: -5 goes before the default 1, although back entered the scene
    // second.
    back->setPriority(-5);
    EXPECT_EQ(touches()->getPriority(back), -5);
    tap(100, 100);
    EXPECT_EQ(order, std::vector<std::string>({"back", "front"}));

    // Swallowing is read when the node registers, i.e. on entering the scene.
    back->setSwallow(true);
    order.clear();
    tap(100, 100);
    EXPECT_EQ(order, std::vector<std::string>({"back", "front"}));
    // Keeps the node alive while it is out of the scene, so that the same object can enter again.
    RefPtr<ButtonNode> keep(back);
    back->removeFromParent();
    scene_->addChild(back);
    // The priority is stored in the node and is used again on the new registration.
    EXPECT_EQ(touches()->getPriority(back), -5);
    order.clear();
    tap(100, 100);
    // back is asked first, claims the touch and now swallows it, so front is not asked.
    EXPECT_EQ(order, std::vector<std::string>({"back"}));
}

TEST_F(ButtonNodeTest, HandlerMayRemoveTheNodeAndReplaceItself) {
    ButtonNode* b = ButtonNode::create(Size(40, 40));
    b->setPosition(100, 100);
    scene_->addChild(b);
    int ends = 0;
    // Clearing the handler from inside its own call would destroy the running closure, and the
    // removal may drop the last reference to the node. A node passing this test has to run a copy
    // of the handler and stay alive until the call returns.
    b->setTouchDoEnd([&, b](bool) {
        ++ends;
        b->setTouchDoEnd(nullptr);
        b->removeFromParent();
    });
    tap(100, 100);
    pump(1);
    EXPECT_EQ(ends, 1);
    // The removed node must not linger in the dispatcher's list, even though it left in the middle
    // of its own touch.
    EXPECT_EQ(touches()->targetedCount(), 0u);
}

}  // namespace
