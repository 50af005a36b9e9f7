// Sprites (frames, texture rects, flips, colour, inspection), nine-slice
// sprites, and the render texture's alpha read-back used by sprite hit tests.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Follows a sprite from its frame or texture to what it shows: first the size, rectangle, quad and
// description it reports, then the alpha values left in a render texture after it is visited. The
// sample list is loaded before each test, so frames can be fetched by name. The read-back tests
// share a small texture with a clear and an opaque half, scaled by ten so that a world point maps
// plainly to one texture pixel. Drawing reaches the render texture only between begin and end.
class SpriteTest : public testsupport::EngineTest {
protected:
    // The base class goes first, so that the list is loaded into the engine state it sets up.
    void SetUp() override {
        EngineTest::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Uncompressed/sample_common.plist");
    }
    // Gives null for a name that is not in the list, without a blank frame in its place.
    SpriteFrame* frame(const char* name) { return SpriteFrameCache::getInstance()->spriteFrameByName(name); }
};

TEST_F(SpriteTest, DisplayFrameSwapsTextureRectAndSize) {
    Sprite* s = Sprite::createWithSpriteFrameName("btn_normal.png");
    EXPECT_EQ(s->getContentSize(), Size(32, 16));
    EXPECT_TRUE(s->isFrameDisplayed(frame("btn_normal.png")));
    EXPECT_FALSE(s->isFrameDisplayed(frame("btn_selected.png")));

    s->setDisplayFrame(frame("icon_star.png"));
    EXPECT_TRUE(s->isFrameDisplayed(frame("icon_star.png")));
    EXPECT_TRUE(s->isTextureRectRotated());
    EXPECT_EQ(s->getContentSize(), Size(16, 16));  // the untrimmed size
    EXPECT_EQ(s->getDescriptionDetail(), "frame=\"icon_star.png\"");
    SpriteFrame* shown = s->displayFrame();
    // The frame's rectangle is the trimmed 12 by 14 area in the texture, while the content size
    // above is the full 16 by 16.
    EXPECT_EQ(shown->getRect(), Rect(0, 16, 12, 14));
    EXPECT_EQ(shown->getName(), "icon_star.png");

    // A null frame changes nothing.
    LogCapture log;
    s->setDisplayFrame(nullptr);
    EXPECT_TRUE(s->isFrameDisplayed(frame("icon_star.png")));
    // The sprite keeps its old frame and the null is reported once.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SpriteTest, TextureRectWindowOfAWidePicture) {
    Sprite* s = Sprite::create("Uncompressed/sample_common.png");
    EXPECT_EQ(s->getContentSize(), Size(64, 32));
    EXPECT_EQ(s->getDescriptionDetail(), "file=\"Uncompressed/sample_common.png\"");
    s->setTextureRect(Rect(16, 0, 16, 32));
    EXPECT_EQ(s->getContentSize(), Size(16, 32));
    SpriteQuad q = s->getQuad();
    // The window runs from pixel 16 to pixel 32 of a picture 64 wide, so u goes from 0.25 to 0.5.
    EXPECT_FLOAT_EQ(q.bl.uv.x, 0.25f);
    EXPECT_FLOAT_EQ(q.br.uv.x, 0.5f);
    // Texture rows count from the top, so the top corners have v = 0 and the bottom ones v = 1.
    EXPECT_FLOAT_EQ(q.tl.uv.y, 0.f);
    EXPECT_FLOAT_EQ(q.bl.uv.y, 1.f);
    // Flipping swaps the texture coordinates of left and right. The window and the content size
    // stay as they are.
    s->setFlipX(true);
    q = s->getQuad();
    EXPECT_FLOAT_EQ(q.bl.uv.x, 0.5f);
    EXPECT_FLOAT_EQ(q.br.uv.x, 0.25f);
    EXPECT_EQ(s->getDescriptionDetail(), "file=\"Uncompressed/sample_common.png\" flipX");
}

TEST_F(SpriteTest, ColourOpacityAndGreyLookReachTheQuad) {
    Sprite* s = Sprite::createWithSpriteFrameName("btn_normal.png");
    s->setColor(Color3B(255, 0, 0));
    s->setOpacity(128);
    SpriteQuad q = s->getQuad();
    EXPECT_EQ(q.tr.color, Color4B(255, 0, 0, 128));
    s->setOpacityModifyRGB(true);
    // With this switch on the colour is multiplied by the opacity: 255 * 128 / 255 is 128, while
    // alpha itself stays 128.
    EXPECT_EQ(s->getQuad().bl.color, Color4B(128, 0, 0, 128));

    s->setColorShiftEnabled(true);
    s->setSaturation(-99.9f);
    // A saturation of -99.9 with the shift enabled already counts as grey; the full -100 is not
    // needed.
    EXPECT_TRUE(s->isGreyed());
    // Blend functions are kept as given.
    s->setBlendFunc({blend::SRC_ALPHA, blend::ONE});
    EXPECT_EQ(s->getBlendFunc(), (BlendFunc{blend::SRC_ALPHA, blend::ONE}));
}

TEST_F(SpriteTest, NullInputsGiveEmptySprites) {
    LogCapture log;
    Sprite* a = Sprite::createWithSpriteFrame(nullptr);
    Sprite* b = Sprite::createWithTexture(nullptr);
    Sprite* c = Sprite::create("");
    for (Sprite* s : {a, b, c}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), Size());
        // The result is not used. The call is there because working out texture coordinates
        // without a usable picture must not fail.
        s->getQuad();
    }
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(SpriteTest, NineSliceFollowsPreferredSizeAndInsets) {
    // The rectangle is the stretchable middle of a 30 by 16 picture. What remains gives the edges:
    // right is 30 - 10 - 10 = 10 and bottom is 16 - 4 - 8 = 4.
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("frame_panel.png", Rect(10, 4, 10, 8));
    EXPECT_EQ(s->getOriginalSize(), Size(30, 16));
    EXPECT_EQ(s->getContentSize(), Size(30, 16));
    s->setPreferredSize(Size(300, 80));
    EXPECT_EQ(s->getContentSize(), Size(300, 80));
    EXPECT_EQ(s->getPreferredSize(), Size(300, 80));
    // Content size and preferred size are one value seen through two pairs of calls, so setting
    // either changes both.
    s->setContentSize(Size(120, 40));
    EXPECT_EQ(s->getPreferredSize(), Size(120, 40));

    EXPECT_FLOAT_EQ(s->getInsetLeft(), 10);
    EXPECT_FLOAT_EQ(s->getInsetTop(), 4);
    EXPECT_FLOAT_EQ(s->getInsetRight(), 10);
    EXPECT_FLOAT_EQ(s->getInsetBottom(), 4);
    // Changing one edge resizes the middle and leaves the other edges alone: the new width is 30 -
    // 10 - 5 = 15.
    s->setInsetRight(5);
    EXPECT_EQ(s->getCapInsets(), Rect(10, 4, 15, 8));
    EXPECT_FLOAT_EQ(s->getInsetLeft(), 10);

    // Zero insets use the centre third.
    Scale9Sprite* plain = Scale9Sprite::createWithSpriteFrameName("frame_panel.png");
    // A third of 30 by 16 is 10 by 16/3. The stored insets stay at zero, as the description below
    // shows, and the thirds are worked out on request.
    EXPECT_EQ(plain->getEffectiveCapInsets(), Rect(10, 16.f / 3.f, 10, 16.f / 3.f));
    EXPECT_EQ(plain->getDescriptionDetail(), "frame=\"frame_panel.png\" insets=(0,0,0,0)");
    plain->setOpacity(100);
    EXPECT_EQ(plain->getDisplayedOpacity(), 100);
}

TEST_F(SpriteTest, NineSliceFromMissingPictures) {
    LogCapture log;
    Scale9Sprite* f = Scale9Sprite::createWithSpriteFrameName("no_such_frame.png", Rect(1, 1, 1, 1));
    // The original size is that of the blank frame, and the box can still be stretched to any
    // layout below.
    EXPECT_EQ(f->getOriginalSize(), Size(2, 2));
    f->setPreferredSize(Size(50, 20));
    EXPECT_EQ(f->getContentSize(), Size(50, 20));
    Scale9Sprite* file = Scale9Sprite::create("no_such_file.png");
    EXPECT_EQ(file->getDescriptionDetail(), "file=\"no_such_file.png\" insets=(0,0,0,0)");
    EXPECT_TRUE(log.contains("no_such_frame.png"));
    EXPECT_TRUE(log.contains("no_such_file.png"));
}

// ---------------------------------------------------------------- render texture read-back

// A 4x2 texture whose left two columns are transparent and right two opaque.
Texture2D* halfClearTexture() {
    std::vector<uint8_t> px(4 * 2 * 4, 255);
    // Clears only the alpha byte of the left two columns. For the pixel (1,1) that is byte (1 * 4
    // + 1) * 4 + 3 = 23.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) px[(y * 4 + x) * 4 + 3] = 0;
    return TextureCache::getInstance()->addImageData("half_clear", px.data(), px.size(), 4, 2);
}

class RenderTextureTest : public SpriteTest {
protected:
    // The sprite covers world x 100..140, y 50..70 (scale 10, anchor at the bottom-left).
    Sprite* makeSprite() {
        Sprite* s = Sprite::createWithTexture(halfClearTexture());
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(100, 50);
        s->setScale(10);
        return s;
    }
    // Uses a fresh, cleared render texture for each call, so nothing from an earlier draw can be
    // read by mistake. The point is in world coordinates with y going up.
    uint8_t alphaAfterDrawing(Node* n, int x, int y) {
        RenderTexture* rt = RenderTexture::create(200, 100);
        rt->beginWithClear(0, 0, 0, 0);
        n->visit();
        rt->end();
        return rt->readAlphaAt(x, y);
    }
};

TEST_F(RenderTextureTest, AlphaFollowsTheTexturePixelsUnderThePoint) {
    struct Case {
        const char* what;
        bool flipX;
        uint8_t opacity;
        int x, y;
        uint8_t alpha;
    };
    const Case cases[] = {
        {"transparent half", false, 255, 105, 55, 0},
        {"opaque half", false, 255, 135, 65, 255},
        {"just inside the right edge", false, 255, 139, 69, 255},
        {"right of the sprite", false, 255, 141, 60, 0},
        {"below the sprite", false, 255, 135, 49, 0},
        {"flipped: the left is now opaque", true, 255, 105, 55, 255},
        {"flipped: the right is now clear", true, 255, 135, 55, 0},
        {"half opacity halves the alpha", false, 128, 130, 60, 128},
    };
    // World x 135 is (135 - 100) / 10 = 3.5 in the texture, so column 3, which is opaque. Flipped,
    // the same point reads column 0 and gives 0. At x 141 the sprite has ended at 140, and the
    // cleared background shows.
    for (const Case& c : cases) {
        Sprite* s = makeSprite();
        s->setFlipX(c.flipX);
        s->setOpacity(c.opacity);
        EXPECT_EQ(alphaAfterDrawing(s, c.x, c.y), c.alpha) << c.what;
    }
}

TEST_F(RenderTextureTest, ParentTransformAndVisibilityCount) {
    Node* parent = Node::create();
    // Moves the sprite to world x 0 to 40, so the point 135 that was opaque before now misses it.
    parent->setPosition(-100, 0);
    Sprite* s = makeSprite();
    parent->addChild(s);
    EXPECT_EQ(alphaAfterDrawing(parent, 35, 55), 255);  // world x 35 is the opaque half now
    EXPECT_EQ(alphaAfterDrawing(parent, 135, 55), 0);

    s->setVisible(false);
    EXPECT_EQ(alphaAfterDrawing(parent, 35, 55), 0);
    s->setVisible(true);
    parent->setVisible(false);
    // The sprite itself is visible again, but a hidden parent stops the visit before it gets
    // there.
    EXPECT_EQ(alphaAfterDrawing(parent, 35, 55), 0);
}

TEST_F(RenderTextureTest, OnlyVisitsBetweenBeginAndEndDraw) {
    RenderTexture* rt = RenderTexture::create(200, 100);
    Sprite* s = makeSprite();
    s->visit();  // nothing active: not drawn
    rt->begin();
    EXPECT_TRUE(rt->isDrawing());
    rt->end();
    // The sprite was visited before begin(), and that visit is not caught up on later.
    EXPECT_EQ(rt->readAlphaAt(135, 60), 0);

    rt->begin();
    s->visit();
    rt->end();
    EXPECT_EQ(rt->readAlphaAt(135, 60), 255);
    // The result texture holds the same pixels (its rows run top to bottom).
    EXPECT_EQ(rt->getSprite()->getTexture()->alphaAt(135, 100 - 1 - 60), 255);
    // The pixel comes back as four bytes, here opaque white.
    EXPECT_EQ(rt->readPixels(135, 60, 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
    // Clearing works outside begin and end as well.
    rt->clear(0, 0, 0, 0);
    EXPECT_EQ(rt->readAlphaAt(135, 60), 0);
    // Points outside the 200 by 100 area read as transparent. The last valid column is 199, so 200
    // is already outside.
    EXPECT_EQ(rt->readAlphaAt(-1, 0), 0);
    EXPECT_EQ(rt->readAlphaAt(200, 0), 0);
}

TEST_F(RenderTextureTest, RotatedFrameSamplesTheTurnedRectangle) {
    // A 2x4 texture whose top row pair is opaque: stored turned a quarter
    // clockwise, the picture (4 wide, 2 high) has its left half opaque.
    std::vector<uint8_t> px(2 * 4 * 4, 255);
    // Makes rows 2 and 3, the lower half of the stored texture, transparent.
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 2; ++x) px[(y * 2 + x) * 4 + 3] = 0;
    Texture2D* tex = TextureCache::getInstance()->addImageData("turned", px.data(), px.size(), 2, 4);
    // The rectangle gives the size of the upright picture, 4 by 2, although it takes up 2 by 4
    // pixels in the texture.
    Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 4, 2), true, Vec2(), Size(4, 2)));
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(10);
    // World x 5 is picture column 0, stored in the opaque top row. At x 35 it is column 3, stored
    // in the clear bottom row.
    EXPECT_EQ(alphaAfterDrawing(s, 5, 10), 255);
    EXPECT_EQ(alphaAfterDrawing(s, 35, 10), 0);
}

TEST_F(RenderTextureTest, NineSliceDrawsItsBox) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("frame_panel.png");
    s->setAnchorPoint(Vec2(0, 0));
    s->setPreferredSize(Size(50, 20));
    // Just inside the corner of the 50 by 20 box, so the whole preferred size is filled and not
    // only the picture's own 30 by 16.
    EXPECT_EQ(alphaAfterDrawing(s, 49, 19), 255);
    EXPECT_EQ(alphaAfterDrawing(s, 51, 10), 0);
}

}  // namespace
