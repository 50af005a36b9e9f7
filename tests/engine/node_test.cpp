// Nodes: lifecycle hook order, child order, geometry and colour cascading.
#include <cmath>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace {

using engine::Node;
using engine::Vec2;

// Builds small node trees, mostly under a running scene, drives them with pump or touches, and
// compares the outcome with worked-out values. HookNode writes its label to the vector behind
// g_hooks in each lifecycle hook and then calls the base, so call order can be read as a list of
// strings. NodeTest owns that vector and points g_hooks at it from SetUp until its TearDown ends.
// The hooks use the pointer without a null check, so a HookNode may only enter or exit within that
// span.
std::vector<std::string>* g_hooks = nullptr;

struct HookNode : Node {
    explicit HookNode(std::string n) : label(std::move(n)) {}
    static HookNode* make(const std::string& n) { return engine::make<HookNode>(engine::constructWith(n)); }
    void onEnter() override {
        // Logged before the base call in all four hooks, so whatever the base call sets off in the
        // children is listed after the parent's own entry. The expected orders below rely on this.
        g_hooks->push_back(label + ":enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_hooks->push_back(label + ":entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_hooks->push_back(label + ":exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        g_hooks->push_back(label + ":exit");
        Node::onExit();
    }
    std::string label;
};

class NodeTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_hooks = &hooks;
    }
    void TearDown() override {
        // The base teardown comes first, while g_hooks still points at the vector: a HookNode that
        // exits during it would otherwise push through a null pointer.
        EngineTest::TearDown();
        g_hooks = nullptr;
    }
    std::vector<std::string> hooks;
};

TEST_F(NodeTest, SubtreeAddedToAndRemovedFromRunningScene) {
    auto* scene = runScene();
    auto* parent = HookNode::make("p");
    auto* child = HookNode::make("c");
    auto* grandchild = HookNode::make("g");
    // The subtree is joined from the bottom up before it meets the scene, so a single addChild has
    // to bring in all three levels.
    child->addChild(grandchild);
    parent->addChild(child);
    EXPECT_TRUE(hooks.empty()) << "nothing runs outside a running scene";

    scene->addChild(parent);
    // Enter runs parent first (pre-order); the transition-finished hooks follow
    // once the whole subtree has entered.
    EXPECT_EQ(hooks,
              (std::vector<std::string>{"p:enter", "c:enter", "g:enter", "p:entered", "c:entered", "g:entered"}));
    EXPECT_TRUE(grandchild->isRunning());

    // Drops the enter entries so that the exit order is compared on its own.
    hooks.clear();
    parent->removeFromParent();
    // Exit-started runs over the whole subtree before any exit hook.
    EXPECT_EQ(hooks,
              (std::vector<std::string>{"p:exitStart", "c:exitStart", "g:exitStart", "p:exit", "c:exit", "g:exit"}));
    EXPECT_FALSE(grandchild->isRunning());
    pump(1);
}

TEST_F(NodeTest, SceneReplacementExitsOldBeforeNewEnters) {
    auto* first = engine::Scene::create();
    first->addChild(HookNode::make("old"));
    director()->runWithScene(first);
    hooks.clear();
    auto* second = engine::Scene::create();
    second->addChild(HookNode::make("new"));
    // The swap is complete when replaceScene returns: the hooks and the running scene are checked
    // before any frame is pumped.
    director()->replaceScene(second);
    ASSERT_GE(hooks.size(), 3u);
    // Gives the index of an entry, or the vector's size when it is absent, so a missing "old:exit"
    // makes the comparison below fail.
    auto pos = [&](const std::string& s) { return std::find(hooks.begin(), hooks.end(), s) - hooks.begin(); };
    EXPECT_LT(pos("old:exit"), pos("new:enter"));
    EXPECT_EQ(director()->getRunningScene(), second);
    pump(1);
}

TEST_F(NodeTest, AStoppedSceneExitsAndTheDirectorRunsTheNextOne) {
    auto* first = engine::Scene::create();
    auto* old = HookNode::make("old");
    first->addChild(old);
    director()->runWithScene(first);
    hooks.clear();
    // Stopping takes the scene out through its exit hooks at once but does not end the director,
    // which is why runWithScene can be used again below.
    director()->stopScene();
    EXPECT_EQ(hooks, (std::vector<std::string>{"old:exitStart", "old:exit"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->isEnded());

    auto* second = engine::Scene::create();
    second->addChild(HookNode::make("new"));
    director()->runWithScene(second);
    EXPECT_EQ(director()->getRunningScene(), second);
    EXPECT_NE(std::find(hooks.begin(), hooks.end(), "new:enter"), hooks.end());
    pump(1);
}

TEST_F(NodeTest, ChildrenOrderedByZThenArrival) {
    auto* root = Node::create();
    auto make = [&](const char* name, int z) {
        auto* n = Node::create();
        n->setName(name);
        root->addChild(n, z);
        return n;
    };
    make("a", 1);
    make("b", -1);
    auto* c = make("c", 1);
    make("d", 0);
    auto names = [&] {
        std::string s;
        for (auto* n : root->getChildren()) s += n->getName();
        return s;
    };
    // The children's order is read only after a visit, here and again after reorderChild. By z it
    // is b (-1), d (0), then a and c, which share z 1 and keep the order they were added in.
    root->visit();
    EXPECT_EQ(names(), "bdac");
    // With z -5, c moves ahead of b (-1), d (0) and a (1), which gives "cbda".
    root->reorderChild(c, -5);
    root->visit();
    EXPECT_EQ(names(), "cbda");
}

TEST_F(NodeTest, TagsNamesAndRemoval) {
    auto* root = Node::create();
    auto* a = Node::create();
    // The arguments after the child are its z order, 0, and its tag, 7.
    root->addChild(a, 0, 7);
    auto* deep = Node::create();
    deep->setName("deep");
    deep->setTag(9);
    a->addChild(deep);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByTag(9), nullptr) << "child lookup is one level";
    EXPECT_EQ(engine::findByTag(root, 9), deep);
    EXPECT_EQ(engine::findByName(root, "deep"), deep);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    // The autorelease pool still holds a because no frame has ended, so it can be read after its
    // parent has let go of it.
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(NodeTest, CleanupOnRemovalStopsActionsAndSchedules) {
    auto* scene = runScene();
    auto* keep = Node::create();
    auto* drop = Node::create();
    scene->addChild(keep);
    scene->addChild(drop);
    int ticks = 0;
    for (Node* n : {keep, drop}) {
        n->runAction(engine::MoveBy::create(1.f, Vec2(100, 0)));
        n->scheduleKeyed("count", [&ticks](float) { ++ticks; });
    }
    // Gives the test its own reference to keep, so the node outlives its removal whatever the
    // scene and the pool do. The release below pairs with it.
    keep->retain();
    // Without cleanup the node leaves the tree with its action and timer still registered; with
    // cleanup, as for drop, both are gone as soon as the call returns.
    keep->removeFromParentAndCleanup(false);
    drop->removeFromParentAndCleanup(true);
    EXPECT_EQ(drop->numberOfRunningActions(), 0u);
    EXPECT_FALSE(drop->isScheduledKeyed("count"));
    EXPECT_EQ(keep->numberOfRunningActions(), 1u);
    EXPECT_TRUE(keep->isScheduledKeyed("count"));
    // keep still has its timer, so it is cleaned up by hand before the last reference goes and
    // before frames run. The zero ticks afterwards show that neither node's timer fired.
    keep->cleanup();
    keep->release();
    pump(2);
    EXPECT_EQ(ticks, 0);
}

TEST_F(NodeTest, TransformsAndConversions) {
    auto* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.f);
    auto* child = Node::create();
    child->setContentSize(engine::Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    // The child's box in the parent: centred on (10,10).
    engine::Rect box = child->boundingBox();
    // The anchor is half of 40 by 20, so the box starts at (10 - 20, 10 - 10) = (-10, 0). The
    // parent's scale does not enter into it.
    EXPECT_FLOAT_EQ(box.origin.x, -10.f);
    EXPECT_FLOAT_EQ(box.origin.y, 0.f);
    EXPECT_FLOAT_EQ(box.size.width, 40.f);

    Vec2 world = child->convertToWorldSpace(Vec2(0, 0));
    // The child's corner lies at (-10, 0) in the parent; scaled by 2 and moved by (100, 50) it
    // comes to (80, 50).
    EXPECT_FLOAT_EQ(world.x, 100.f + 2.f * (10.f - 20.f));
    EXPECT_FLOAT_EQ(world.y, 50.f + 2.f * (10.f - 10.f));
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0.f, 1e-4);
    EXPECT_NEAR(back.y, 0.f, 1e-4);
    // The AR variant measures from the anchor point, which sits at the child's position: 100 + 2 *
    // 10 = 120.
    EXPECT_NEAR(child->convertToWorldSpaceAR(Vec2()).x, 120.f, 1e-4);

    // Rotation is clockwise in degrees: +90 turns +x into -y.
    auto* turned = Node::create();
    turned->setRotation(90.f);
    Vec2 p = turned->convertToWorldSpace(Vec2(10, 0));
    EXPECT_NEAR(p.x, 0.f, 1e-4);
    EXPECT_NEAR(p.y, -10.f, 1e-4);
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    auto* parent = engine::NodeRGBA::create();
    auto* child = engine::NodeRGBA::create();
    auto* plain = Node::create();
    auto* under = engine::NodeRGBA::create();
    parent->addChild(child);
    parent->addChild(plain);
    plain->addChild(under);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    // A node's own opacity stays as it was set; the cascade only changes the displayed value, here
    // 255 * 128 / 255 = 128.
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(under->getDisplayedOpacity(), 255) << "a plain node stops the cascade";

    child->setOpacity(128);
    // Own and inherited opacity multiply: 128 * 128 / 255 is 64.25, kept as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);

    parent->setCascadeColorEnabled(true);
    parent->setColor(engine::Color3B(255, 0, 128));
    // The child's own colour was never set, and the parent's channels come through unchanged.
    EXPECT_EQ(child->getDisplayedColor().r, 255);
    EXPECT_EQ(child->getDisplayedColor().g, 0);
    EXPECT_EQ(child->getDisplayedColor().b, 128);
}

TEST_F(NodeTest, GreyLookAndCamera) {
    auto* n = Node::create();
    EXPECT_FALSE(n->isGreyed());
    n->setSaturation(-99.9f);
    EXPECT_FALSE(n->isGreyed()) << "the shift only shows when enabled";
    n->setColorShiftEnabled(true);
    EXPECT_TRUE(n->isGreyed());

    EXPECT_FALSE(n->getCamera()->isMirrored());
    // Puts the eye at its default distance but on the negative z side, so the node is seen from
    // behind.
    n->getCamera()->setEye(0, 0, -engine::Camera::getDefaultEyeDistance());
    EXPECT_TRUE(n->getCamera()->isMirrored());
}

TEST_F(NodeTest, TreeDumpShowsEveryNode) {
    auto* scene = runScene();
    auto* layer = engine::LayerColor::create(engine::Color4B(10, 20, 30, 200), 100, 50);
    layer->setName("bg");
    layer->setTag(3);
    scene->addChild(layer);
    auto* hidden = Node::create();
    hidden->setVisible(false);
    layer->addChild(hidden);
    std::string dump = engine::dumpTree(scene);
    EXPECT_NE(dump.find("Scene"), std::string::npos);
    // Each level is indented by two spaces, and the opacity of 200 comes from the alpha of the
    // layer's colour. The hidden node's line further down, four spaces in, has no tag or name
    // because none was set.
    EXPECT_NE(dump.find("  LayerColor tag=3 name=\"bg\" pos=(0,0) size=(100,50) visible=1 opacity=200"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("    Node pos=(0,0) size=(0,0) visible=0"), std::string::npos) << dump;
}

TEST_F(NodeTest, AutoreleasedObjectsLiveUntilTheFrameEnds) {
    long before = engine::Ref::liveObjectCount();
    engine::Integer::create(5);
    auto* kept = engine::String::create("kept");
    engine::RefPtr<engine::String> holder(kept);
    // Both objects are alive, though only the string has an owner besides the pool. The frame's
    // end frees the integer, leaving one, and clearing holder frees the string.
    EXPECT_EQ(engine::Ref::liveObjectCount(), before + 2);
    pump(1);
    EXPECT_EQ(engine::Ref::liveObjectCount(), before + 1);
    EXPECT_EQ(holder->getString(), "kept");
    holder = nullptr;
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
}

}  // namespace

namespace {
// Records where each touch it sees lies in a node's space.
struct NodeSpaceRecorder : engine::TargetedTouchDelegate {
    explicit NodeSpaceRecorder(Node* n) : node(n) {}
    bool ccTouchBegan(engine::Touch* touch, engine::Event*) override {
        local.push_back(node->convertTouchToNodeSpace(touch));
        localAR.push_back(node->convertTouchToNodeSpaceAR(touch));
        // Claims the touch, so that its later moves are delivered to this delegate too.
        return true;
    }
    // Each event adds one entry to both vectors, so the same index in local and localAR means the
    // same touch point.
    void ccTouchMoved(engine::Touch* touch, engine::Event*) override {
        local.push_back(node->convertTouchToNodeSpace(touch));
        localAR.push_back(node->convertTouchToNodeSpaceAR(touch));
    }
    // Borrowed, not retained: the node has to outlive the recorder's registration.
    Node* node;
    std::vector<Vec2> local, localAR;
};
}  // namespace

TEST_F(NodeTest, TouchesTakenIntoNodeSpace) {
    engine::Scene* scene = runScene();
    auto* parent = Node::create();
    parent->setPosition(300, 200);
    parent->setScale(2.f);
    scene->addChild(parent);
    auto* child = Node::create();
    child->setContentSize(engine::Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    NodeSpaceRecorder recorder(child);
    auto* touches = director()->getTouchDispatcher();
    touches->addTargetedDelegate(&recorder, 0, true);
    // Scene point (300, 200) is the parent's origin: child point (-10 + 20, -10 + 10) = (10, 0).
    touches->touchBegan(0, Vec2(300, 200));
    // In the parent this is (40 / 2, 60 / 2) = (20, 30). Less the child's position that is (10,
    // 20) from the anchor, and with the anchor offset (20, 10) added, (30, 30) from the corner.
    touches->touchMoved(0, Vec2(340, 260));
    touches->touchEnded(0, Vec2(340, 260));
    // The recorder lives on the stack, so the dispatcher must let go of it before the test
    // returns.
    touches->removeDelegate(&recorder);

    const struct {
        Vec2 local, localAR;
    } expected[] = {
        {Vec2(10, 0), Vec2(-10, -10)},
        {Vec2(30, 30), Vec2(10, 20)},
    };
    ASSERT_EQ(recorder.local.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(recorder.local[i].fuzzyEquals(expected[i].local, 1e-3f)) << engine::toString(recorder.local[i]);
        EXPECT_TRUE(recorder.localAR[i].fuzzyEquals(expected[i].localAR, 1e-3f))
            << engine::toString(recorder.localAR[i]);
    }
    // A null touch is accepted and gives the zero vector.
    EXPECT_EQ(child->convertTouchToNodeSpace(nullptr), Vec2());
}

TEST_F(NodeTest, PausedSubtreeStopsWhileALaterDialogRuns) {
    engine::Scene* scene = runScene();
    auto* battle = Node::create();
    auto* figure = Node::create();
    battle->addChild(figure);
    scene->addChild(battle);
    int battleTicks = 0;
    battle->scheduleKeyed("clock", [&](float) { ++battleTicks; });
    figure->runAction(engine::MoveBy::create(1.f, Vec2(100, 0)));
    pump(3, 0.1f);
    ASSERT_EQ(battleTicks, 3);
    float x = figure->getPositionX();

    // The skip question: the battle stops, the dialog opens with its own action.
    scene->pauseSchedulerAndActionsInTree();
    auto* dialog = Node::create();
    dialog->setScale(0.001f);
    scene->addChild(dialog);
    dialog->runAction(engine::ScaleTo::create(0.15f, 1.f));
    // Half a second in all, well past the dialog's 0.15 s action. The pause reached only the nodes
    // in the tree when it was called, so the dialog, added later, runs under a paused scene.
    pump(5, 0.1f);
    EXPECT_EQ(battleTicks, 3);
    // Compared exactly, since a paused action must not move the figure at all.
    EXPECT_EQ(figure->getPositionX(), x);
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.f);

    dialog->removeFromParent();
    scene->resumeSchedulerAndActionsInTree();
    pump(2, 0.1f);
    // Three ticks from before the pause and two after it; the five paused frames are not made up
    // for.
    EXPECT_EQ(battleTicks, 5);
    EXPECT_GT(figure->getPositionX(), x);
}
