// Clipping nodes (stencil lifecycle, settings) and drawing nodes (recorded shapes).
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Checks the nodes that shape or describe what is drawn: clipping nodes with their stencil, nodes
// that record simple shapes, and the text dump of a scene tree. A stencil is tied to its clipping
// node without being a child, so entering, leaving, transforms and visits have to be passed on to
// it separately. Drawing nodes only collect shapes in a list until they are cleared, which lets
// the tests read them back without a picture.
class ClippingTest : public testsupport::EngineTest {};

TEST_F(ClippingTest, StencilEntersAndLeavesWithTheClippingNode) {
    Scene* scene = runScene();
    Sprite* stencil = Sprite::create("mask.png");
    ClippingNode* clip = ClippingNode::create(stencil);
    // A new clipping node is not in a running scene yet, so neither it nor its stencil runs.
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    EXPECT_EQ(clip->getChildrenCount(), 0u);  // the stencil is not a child

    // A replaced stencil leaves; the new one enters at once.
    Sprite* next = Sprite::create("mask2.png");
    clip->setStencil(next);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_TRUE(next->isRunning());
    // The old stencil also loses its link to the clipping node, so it can be used elsewhere.
    EXPECT_EQ(stencil->getParent(), nullptr);

    // Its transform follows the clipping node.
    clip->setPosition(100, 40);
    // With the anchor at the corner, the stencil's own size plays no part in where its origin
    // lands.
    next->setAnchorPoint(Vec2(0, 0));
    EXPECT_EQ(next->convertToWorldSpace(Vec2(0, 0)), Vec2(100, 40));

    clip->removeFromParent();
    // Leaving reaches the stencil too, although it is not among the children.
    EXPECT_FALSE(next->isRunning());
}

TEST_F(ClippingTest, StencilIsVisitedButNotDrawnWhileChildrenAre) {
    Sprite* stencil = Sprite::create("mask.png");
    stencil->setAnchorPoint(Vec2(0, 0));
    stencil->setScale(10);  // world 0..20
    ClippingNode* clip = ClippingNode::create(stencil);
    Sprite* child = Sprite::create("content.png");
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(50, 0);
    child->setScale(10);  // world 50..70
    clip->addChild(child);

    RenderTexture* rt = RenderTexture::create(100, 100);
    rt->beginWithClear(0, 0, 0, 0);
    // The counter is a running total shared by all nodes, so only the difference over this visit
    // means anything.
    long before = Node::drawCallCount();
    clip->visit();
    rt->end();
    EXPECT_EQ(Node::drawCallCount() - before, 3);  // clipping node, stencil and child
    // This point is inside the stencil's square, and nothing of the stencil reaches the pixels.
    EXPECT_EQ(rt->readAlphaAt(10, 10), 0);
    // The child shows here although the stencil covers only 0 to 20. The read-back takes the
    // child's own pixels and does not cut them by the mask.
    EXPECT_EQ(rt->readAlphaAt(60, 10), 255);
}

TEST_F(ClippingTest, SettingsAndDescription) {
    ClippingNode* clip = ClippingNode::create();
    EXPECT_EQ(clip->getDescriptionDetail(), "stencil=none threshold=1");
    clip->setStencil(Sprite::create("mask.png"));
    clip->setInverted(true);
    // Pairs of value set and value kept. The threshold is held within 0 to 1, so -1 becomes 0 and
    // 2 becomes 1, and a value that is not a number becomes 1, which is also the default.
    const std::pair<float, float> thresholds[] = {{0.05f, 0.05f}, {-1, 0}, {2, 1}, {NAN, 1}};
    for (auto [in, out] : thresholds) {
        clip->setAlphaThreshold(in);
        EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), out) << in;
    }
    clip->setAlphaThreshold(0.5f);
    // The stencil's own description is nested in the brackets, and the word for an inverted mask
    // is added only when it is set.
    EXPECT_EQ(clip->getDescriptionDetail(), "stencil=Sprite(file=\"mask.png\") threshold=0.5 inverted");
    clip->setStencil(nullptr);
    EXPECT_EQ(clip->getStencil(), nullptr);
}

TEST(DrawNodeTest, ShapesAreRecordedUntilCleared) {
    LogCapture log;
    auto* d = DrawNode::create();
    // There is no engine fixture here, so the test holds a reference of its own until the release
    // at the end.
    d->retain();
    const Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    d->drawPolygon(square, 4, Color4F(1, 0, 0, 0.5f), 2, Color4F(0, 0, 0, 1));
    // Two points make no polygon. This call and the next, with null points, are refused with a log
    // line each and add no shape.
    d->drawPolygon(square, 2, Color4F(), 0, Color4F());
    d->drawPolygon(nullptr, 4, Color4F(), 0, Color4F());
    d->drawDot(Vec2(5, 5), 3, Color4F(0, 1, 0, 1));
    d->drawSegment(Vec2(0, 0), Vec2(10, 10), 1, Color4F(0, 0, 1, 1));
    d->setBlendFunc({blend::DST_COLOR, blend::ONE});

    // The accepted polygon, the dot and the segment, in the order they were drawn.
    ASSERT_EQ(d->getShapes().size(), 3u);
    const DrawShape& poly = d->getShapes()[0];
    EXPECT_EQ(poly.kind, DrawShape::Kind::Polygon);
    EXPECT_EQ(poly.points.size(), 4u);
    EXPECT_EQ(poly.points[2], Vec2(10, 10));
    EXPECT_EQ(poly.fill, Color4F(1, 0, 0, 0.5f));
    // For a polygon the radius field holds the border width.
    EXPECT_FLOAT_EQ(poly.radius, 2);
    EXPECT_EQ(d->getShapes()[1].kind, DrawShape::Kind::Dot);
    // A segment stores its two ends as points, so index 1 is where it stops.
    EXPECT_EQ(d->getShapes()[2].points[1], Vec2(10, 10));
    EXPECT_EQ(d->getBlendFunc(), (BlendFunc{blend::DST_COLOR, blend::ONE}));
    EXPECT_EQ(log.count("polygon with"), 2u);
    EXPECT_EQ(d->getDescriptionDetail(), "3 shapes");
    d->clear();
    EXPECT_TRUE(d->getShapes().empty());
    d->release();
}

}  // namespace

namespace {

class DumpTest : public testsupport::EngineTest {};

TEST_F(DumpTest, DisplayNodesShowTheirFrameOrTextInTheTree) {
    Scene* scene = runScene();
    // The blank frame for this missing name is what gives the size of (2,2) in the dump.
    Sprite* s = Sprite::createWithSpriteFrameName("missing_icon.png");
    s->setTag(7);
    scene->addChild(s);
    // A child is indented two spaces more than its parent. Two characters at font size 20 give the
    // width of 40.
    s->addChild(LabelTTF::create("确定", "Arial", 20));
    scene->addChild(LabelBMFont::create("99", "FNT/num_zhu_ye_bai_01.fnt"));
    std::string dump = dumpTree(scene);
    // The tag is printed only for a node that has one. The line breaks are part of the text
    // compared, so the label must follow its parent directly.
    EXPECT_NE(dump.find("  Sprite tag=7 pos=(0,0) size=(2,2) visible=1 opacity=255 [frame=\"missing_icon.png\"]\n"
                        "    LabelTTF pos=(0,0) size=(40,24) visible=1 opacity=255 [\"确定\"]\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("LabelBMFont pos=(0,0) size=(24,24) visible=1 opacity=255 [\"99\" "
                        "font=\"FNT/num_zhu_ye_bai_01.fnt\"]"),
              std::string::npos)
        << dump;
}

}  // namespace
