// The recorded GL state of custom draws: programs and their uniforms, the
// shader cache's reload after a context loss, and draw calls with the state
// they ran with.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Makes GL calls through the engine's wrapper and then reads the record that the wrapper keeps, so
// what is compared is state and not a picture. A custom sprite sets program, uniforms, blending
// and textures in its draw(), and each draw call is stored together with the state in force at
// that moment. Tests therefore build a scene, reset the record, pump a frame and inspect the list
// of draws. The record adds up over frames until it is reset.
class GLTest : public testsupport::EngineTest {};

// A sprite that draws itself the way a soft-edged picture does: its own
// program with colour-shift uniforms, the texture and its alpha texture on
// two units, one triangle strip per quad.
class StripSprite : public Sprite {
public:
    // The member function has the same name as the engine's template, so the call inside must be
    // qualified. The lambda does the set-up, and its false return reports a failed initialisation.
    static StripSprite* make(Texture2D* texture, int quads) {
        return engine::make<StripSprite>([&](StripSprite* s) {
            if (!s->initWithTexture(texture, Rect(Vec2(), texture->getContentSize()), false)) return false;
            s->quads_ = quads;
            return true;
        });
    }
    // All state is set before the loop, because a recorded draw call carries the state it finds.
    // Anything set after drawArrays() would show up only in later draws.
    void draw() override {
        GLProgram* program = getShaderProgram();
        gl::enableServerState(getGLServerState());
        program->use();
        program->setUniformsForBuiltins();
        // With the shift off the uniform is not written at all, so the program keeps the values of
        // the last draw that had it on.
        if (isColorShiftEnabled())
            program->setUniformLocationWith3f(program->getUniformLocation("u_hsv"), getHue(), getSaturation(),
                                              getValue());
        gl::blendFunc(getBlendFunc().src, getBlendFunc().dst);
        gl::bindTexture2DN(0, getTexture());
        gl::bindTexture2DN(1, getTexture()->getAlphaTexture());
        gl::enableVertexAttribs(gl::kVertexAttribPosition | gl::kVertexAttribColor | gl::kVertexAttribTexCoords);
        // Each quad is a strip of its own with four vertices, so quad 2 starts at vertex 8.
        for (int i = 0; i < quads_; ++i) gl::drawArrays(gl::DrawMode::TriangleStrip, i * 4, 4);
    }

private:
    int quads_ = 0;
};

TEST_F(GLTest, CustomDrawRecordsItsStateAndUniforms) {
    Scene* scene = runScene();
    // There are no pixel data, since just the names of the textures are compared later.
    Texture2D* picture = TextureCache::getInstance()->addImageData("boss", nullptr, 0, 4, 4);
    picture->setAlphaTexture(Texture2D::create("boss_alpha", 4, 4));
    GLProgram* program = GLProgram::create("soft_edge", "vertex", "fragment");
    ShaderCache::getInstance()->addProgram(program, "soft_edge");

    StripSprite* plain = StripSprite::make(picture, 1);
    // Nine quads here and one in the plain sprite give the ten draw calls expected below.
    StripSprite* soft = StripSprite::make(picture, 9);
    soft->setShaderProgram(program);
    soft->setGLServerState(1);
    soft->setBlendFunc(BlendFunc{blend::SRC_ALPHA, blend::ONE});
    soft->setColorShiftEnabled(true);
    soft->setHue(-46.f);
    soft->setSaturation(-99.9f);
    // The plain sprite is added first and so draws first, which makes it draws[0].
    scene->addChild(plain);
    scene->addChild(soft);
    EXPECT_EQ(plain->getShaderProgram(), ShaderCache::getInstance()->programForKey(shader::kPositionTextureColor));

    // Drops what was recorded during set-up, so that the counts below belong to the pumped frame.
    gl::resetRecord();
    pump(1);
    const std::vector<gl::DrawCall>& draws = gl::record().draws;
    ASSERT_EQ(draws.size(), 10u);
    EXPECT_EQ(draws[0].program, shader::kPositionTextureColor);
    for (size_t i = 1; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].program, "soft_edge");
        EXPECT_EQ(draws[i].mode, gl::DrawMode::TriangleStrip);
        // The last of the nine, i = 9, starts at vertex 32.
        EXPECT_EQ(draws[i].first, static_cast<int>(i - 1) * 4);
        EXPECT_EQ(draws[i].count, 4);
        EXPECT_EQ(draws[i].blend, (BlendFunc{blend::SRC_ALPHA, blend::ONE}));
        EXPECT_EQ(draws[i].textures[0], "boss");
        EXPECT_EQ(draws[i].textures[1], "boss_alpha");
        // Position, colour and texture coordinates are three separate bits, together 7.
        EXPECT_EQ(draws[i].attribs, 7u);
    }
    EXPECT_EQ(gl::record().serverState, 1u);
    // The program is made current once per draw() and not once per quad, so nine strips cost a
    // single use and a single update of the built-in uniforms.
    EXPECT_EQ(program->getUseCount(), 1);
    EXPECT_EQ(program->getBuiltinUpdateCount(), 1);
    std::vector<float> hsv;
    ASSERT_TRUE(program->getUniformValue("u_hsv", &hsv));
    // The third number is the colour shift's value, which was never set and stays 0.
    EXPECT_EQ(hsv, (std::vector<float>{-46.f, -99.9f, 0.f}));

    // The shift switched off leaves the uniform as it was; the next frame draws again.
    soft->setColorShiftEnabled(false);
    soft->setHue(10.f);
    pump(1);
    // The record was not reset, so the second frame's ten draws come on top of the first ten.
    EXPECT_EQ(gl::record().draws.size(), 20u);
    ASSERT_TRUE(program->getUniformValue("u_hsv", &hsv));
    EXPECT_FLOAT_EQ(hsv[0], -46.f);

    // A context loss: the state cache forgets everything, the programs their uniforms.
    gl::invalidateStateCache();
    ShaderCache::getInstance()->reloadDefaultShaders();
    gl::initPrimitives();
    EXPECT_EQ(gl::record().program, nullptr);
    EXPECT_EQ(gl::record().textures[0], "");
    EXPECT_EQ(gl::record().attribs, 0u);
    EXPECT_EQ(gl::record().stateInvalidations, 1);
    EXPECT_EQ(gl::record().primitiveInits, 1);
    EXPECT_EQ(ShaderCache::getInstance()->getReloadCount(), 1);
    // A null output pointer is allowed when the question is just whether the uniform has a value.
    EXPECT_FALSE(program->getUniformValue("u_hsv", nullptr));
    EXPECT_EQ(ShaderCache::getInstance()->programForKey("soft_edge"), program) << "added programs survive a reload";
}

TEST_F(GLTest, BadLocationsUnitsAndCountsChangeNothing) {
    GLProgram* program = GLProgram::create("p", "", "");
    int a = program->getUniformLocation("a");
    // A location is given out when a name is first asked for, counting upwards.
    EXPECT_EQ(program->getUniformLocation("b"), a + 1);
    EXPECT_EQ(program->getUniformLocation("a"), a) << "a name keeps its location";
    // An empty name gets -1, the location that the setters ignore without a word.
    EXPECT_EQ(program->getUniformLocation(""), -1);

    LogCapture log;
    program->setUniformLocationWith1f(-1, 3.f);  // silently nothing, as in GL
    EXPECT_TRUE(log.lines().empty());
    // Only a and a + 1 have been given out, so this location belongs to no uniform. Unlike -1 it
    // is logged.
    program->setUniformLocationWith4f(a + 7, 1, 2, 3, 4);
    program->setUniformLocationWith1i(-5, 2);
    // Units count from 0, so the number of units is itself the first one out of range.
    gl::bindTexture2DN(gl::kTextureUnits, nullptr);
    gl::drawArrays(gl::DrawMode::Triangles, 0, -3);
    gl::drawArrays(gl::DrawMode::Triangles, -1, 3);
    // One line for each of the five bad calls since the capture began. The -1 call adds none.
    EXPECT_EQ(log.lines().size(), 5u) << log.joined();
    // Asking for a location gives a uniform no value; that takes a valid set call.
    EXPECT_FALSE(program->getUniformValue("a", nullptr));
    EXPECT_FALSE(program->getUniformValue("b", nullptr));
    EXPECT_TRUE(gl::record().draws.empty());

    program->setUniformLocationWith2f(a, 0.5f, 0.25f);
    std::vector<float> v;
    ASSERT_TRUE(program->getUniformValue("a", &v));
    EXPECT_EQ(v, (std::vector<float>{0.5f, 0.25f}));

    // A program that goes while in use is no longer the current one.
    {
        RefPtr<GLProgram> temporary(GLProgram::create("temporary", "", ""));
        temporary->use();
        EXPECT_EQ(gl::record().program, temporary.get());
        // The pump releases the pool's reference, which leaves the RefPtr as the last owner. The
        // program is then destroyed at the closing brace, and the record must not go on pointing
        // at it.
        pump(1);
    }
    EXPECT_EQ(gl::record().program, nullptr);
}

}  // namespace
