// The soft-edged sprite's nine quads: positions, texture coordinates and
// colours for given insets, rotated atlas frames, the inset ignore rules and
// colour changes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "WidgetFixture.h"
#include "widgets/MaskSprite.h"

using namespace engine;
using CommonUtils::MaskSprite;
using CommonUtils::MaskVertex;

namespace {

// The expected 4 x 4 grid: column positions and row positions, and the
// texture coordinate of each grid point.
struct Grid {
    std::array<float, 4> xs, ys;
    std::function<Vec2(int col, int row)> uv;
};

class MaskSpriteTest : public widgettest::WidgetTest {
protected:
    // Checks all 36 vertices: quads row by row from the top, left to right;
    // vertices upper-left, lower-left, upper-right, lower-right; border points
    // transparent black, inner points `inner`.
    void expectGrid(const MaskSprite* s, const Grid& g, const Color4B& inner) {
        const int corner[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // (col, row) offsets
        for (int q = 0; q < 9; ++q) {
            for (int v = 0; v < 4; ++v) {
                int col = q % 3 + corner[v][0], row = q / 3 + corner[v][1];
                const MaskVertex& mv = s->getQuads()[q][v];
                std::string where = "quad " + std::to_string(q) + " vertex " + std::to_string(v);
                EXPECT_FLOAT_EQ(mv.x, g.xs[col]) << where;
                EXPECT_FLOAT_EQ(mv.y, g.ys[row]) << where;
                Vec2 uv = g.uv(col, row);
                EXPECT_NEAR(mv.u, uv.x, 1e-6) << where;
                EXPECT_NEAR(mv.v, uv.y, 1e-6) << where;
                bool isInner = col >= 1 && col <= 2 && row >= 1 && row <= 2;
                Color4B want = isInner ? inner : Color4B(0, 0, 0, 0);
                EXPECT_EQ(Color4B(mv.r, mv.g, mv.b, mv.a), want) << where;
            }
        }
    }
};

TEST_F(MaskSpriteTest, FiftyPointInsetsOnATwoHundredPointPicture) {
    MaskSprite* s = MaskSprite::create("mask_200.png", {50, 50, 50, 50});
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->getIndent(i), 50.f);
    const float t[4] = {0.f, 0.25f, 0.75f, 1.f};
    Grid g{{0, 50, 150, 200}, {200, 150, 50, 0}, [&](int c, int r) { return Vec2(t[c], t[r]); }};
    expectGrid(s, g, Color4B(255, 255, 255, 255));
    // The centre quad spans (50, 50) to (150, 150) at full colour.
    const auto& centre = s->getQuads()[4];
    EXPECT_EQ(Vec2(centre[0].x, centre[0].y), Vec2(50, 150));
    EXPECT_EQ(Vec2(centre[3].x, centre[3].y), Vec2(150, 50));
}

TEST_F(MaskSpriteTest, UnequalInsetsMoveEachGridLineOnItsOwn) {
    MaskSprite* s = MaskSprite::create("mask_200.png", {10, 20, 30, 40});  // left, right, top, bottom
    ASSERT_NE(s, nullptr);
    const float u[4] = {0.f, 0.05f, 0.9f, 1.f};
    const float v[4] = {0.f, 0.15f, 0.8f, 1.f};
    Grid g{{0, 10, 180, 200}, {200, 170, 40, 0}, [&](int c, int r) { return Vec2(u[c], v[r]); }};
    expectGrid(s, g, Color4B(255, 255, 255, 255));
}

TEST_F(MaskSpriteTest, RotatedAtlasFrameSwapsWhichInsetsMoveUAndV) {
    MaskSprite* s = MaskSprite::create("mask_200.png", {});
    ASSERT_NE(s, nullptr);
    // A 100 x 200 picture stored turned in a 256 x 256 atlas at (10, 10).
    s->setDisplayFrame(SpriteFrameCache::getInstance()->spriteFrameByName("mask_rotated.png"));
    ASSERT_TRUE(s->isTextureRectRotated());
    s->initIndent({10, 20, 30, 40});
    const float k = 1.f / 256;
    // Horizontal insets move v from the corners' v; vertical insets move u.
    const float colV[4] = {10 * k, 20 * k, 90 * k, 110 * k};
    const float rowU[4] = {210 * k, 180 * k, 50 * k, 10 * k};
    Grid g{{0, 10, 80, 100}, {200, 170, 40, 0}, [&](int c, int r) { return Vec2(rowU[r], colV[c]); }};
    expectGrid(s, g, Color4B(255, 255, 255, 255));
}

TEST_F(MaskSpriteTest, IgnoredInsetsChangeNeitherTheValueNorTheQuads) {
    MaskSprite* s = MaskSprite::create("mask_200.png", {50, 50, 50, 50});
    ASSERT_NE(s, nullptr);
    const auto original = s->getQuads();
    // A new frame recomputes the nine quads from the new sprite quad.
    s->setDisplayFrame(SpriteFrameCache::getInstance()->spriteFrameByName("mask_rotated.png"));
    EXPECT_NE(std::memcmp(&s->getQuads(), &original, sizeof original), 0);
    const auto before = s->getQuads();
    struct Case {
        float value;
        int index;
    };
    const Case ignored[] = {{0.5f, 0}, {0.f, 1}, {-3.f, 2}, {50.05f, 0}, {49.95f, 3}, {60.f, 4}, {60.f, -1}};
    for (const auto& c : ignored) {
        s->setIndent(c.value, c.index);
        EXPECT_EQ(s->getIndent(0), 50.f);
        EXPECT_EQ(s->getIndent(3), 50.f);
        EXPECT_EQ(std::memcmp(&s->getQuads(), &before, sizeof before), 0) << c.value << " at " << c.index;
    }
    EXPECT_EQ(s->getIndent(7), 0.f);
    EXPECT_EQ(s->getIndent(-1), 0.f);

    s->setIndent(50.2f, 0);  // a change of 0.1 or more counts
    EXPECT_FLOAT_EQ(s->getIndent(0), 50.2f);
    EXPECT_NE(std::memcmp(&s->getQuads(), &before, sizeof before), 0);
}

TEST_F(MaskSpriteTest, InitIndentStartsFromZero) {
    MaskSprite* s = MaskSprite::create("mask_200.png", {50, 50, 50, 50});
    ASSERT_NE(s, nullptr);
    s->initIndent({20, 0.5f});  // missing values count as 0, which is ignored
    EXPECT_EQ(s->getIndent(0), 20.f);
    EXPECT_EQ(s->getIndent(1), 0.f);
    EXPECT_EQ(s->getIndent(2), 0.f);
    EXPECT_EQ(s->getIndent(3), 0.f);
    EXPECT_FLOAT_EQ(s->getQuads()[0][2].x, 20.f);  // top-left quad's upper-right corner
}

TEST_F(MaskSpriteTest, NewColourReachesTheInnerPointsAtOnce) {
    MaskSprite* s = MaskSprite::create("mask_200.png", {50, 50, 50, 50});
    ASSERT_NE(s, nullptr);
    s->setOpacity(128);
    s->setColor(Color3B(255, 0, 0));
    const float t[4] = {0.f, 0.25f, 0.75f, 1.f};
    Grid g{{0, 50, 150, 200}, {200, 150, 50, 0}, [&](int c, int r) { return Vec2(t[c], t[r]); }};
    expectGrid(s, g, Color4B(255, 0, 0, 128));
}

TEST_F(MaskSpriteTest, UnloadablePictureGivesNone) {
    for (const char* file : {"", "no_such_picture.png"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(MaskSprite::create(file, {50, 50, 50, 50}), nullptr);
    }
}

// Drawing on the recorded GL state: the node's server state, the sprite's
// program with its built-in uniforms, its blending, both texture units, the
// three attributes and nine four-vertex strips.
TEST_F(MaskSpriteTest, DrawIssuesNineStripsOnBothTextureUnits) {
    MaskSprite* s = MaskSprite::create("mask_200.png", {50, 50, 50, 50});
    ASSERT_NE(s, nullptr);
    const uint8_t pixel[4] = {0, 0, 0, 255};
    Texture2D* alpha = TextureCache::getInstance()->addImageData("mask_alpha", pixel, 4, 1, 1);
    s->getTexture()->setAlphaTexture(alpha);
    s->setGLServerState(3);
    s->setBlendFunc(BlendFunc{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA});
    GLProgram* program = s->getShaderProgram();
    ASSERT_NE(program, nullptr);
    const long uses = program->getUseCount(), builtins = program->getBuiltinUpdateCount();
    gl::resetRecord();

    s->draw();
    const gl::Record& r = gl::record();
    EXPECT_EQ(r.serverState, 3u);
    EXPECT_EQ(r.program, program);
    EXPECT_EQ(program->getUseCount(), uses + 1);
    EXPECT_EQ(program->getBuiltinUpdateCount(), builtins + 1);
    ASSERT_EQ(r.draws.size(), 9u);
    for (const gl::DrawCall& d : r.draws) {
        EXPECT_EQ(d.mode, gl::DrawMode::TriangleStrip);
        EXPECT_EQ(d.first, 0);
        EXPECT_EQ(d.count, 4);
        EXPECT_EQ(d.program, program->getName());
        EXPECT_EQ(d.blend.src, blend::SRC_ALPHA);
        EXPECT_EQ(d.blend.dst, blend::ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(d.textures[0], s->getTexture()->getKey());
        EXPECT_EQ(d.textures[1], "mask_alpha");
        EXPECT_EQ(d.attribs, gl::kVertexAttribPosition | gl::kVertexAttribColor | gl::kVertexAttribTexCoords);
    }
    // Without the colour shift the shift uniforms are left alone.
    std::vector<float> value;
    EXPECT_FALSE(program->getUniformValue(uniform::kSaturationShift, &value));
}

TEST_F(MaskSpriteTest, DrawHandsTheColourShiftToTheShader) {
    MaskSprite* s = MaskSprite::create("mask_200.png", {50, 50, 50, 50});
    ASSERT_NE(s, nullptr);
    s->setHue(30.f);
    s->setSaturation(-99.9f);
    s->setValue(12.5f);
    s->setColorShiftEnabled(true);
    s->draw();
    GLProgram* program = s->getShaderProgram();
    struct Case {
        const char* uniform;
        float expected;
    };
    for (const Case& c :
         {Case{uniform::kHueShift, 30.f}, Case{uniform::kSaturationShift, -99.9f}, Case{uniform::kValueShift, 12.5f}}) {
        SCOPED_TRACE(c.uniform);
        std::vector<float> value;
        ASSERT_TRUE(program->getUniformValue(c.uniform, &value));
        ASSERT_EQ(value.size(), 1u);
        EXPECT_FLOAT_EQ(value[0], c.expected);
    }
}

}  // namespace
