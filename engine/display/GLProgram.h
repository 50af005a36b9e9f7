// Shader programs and the GL state that custom draws set, kept as records.
//
// Nothing reaches a GPU. A program keeps its sources, hands out a uniform
// location per name (stable for the program's life) and keeps the values its
// uniforms were last given; it counts how often it was used and how often its
// built-in uniforms (the matrices) were set. The shader cache holds the
// built-in programs by key and reloads them after a graphics context loss
// (uniform values are forgotten, as a new context would). The functions in
// `gl` record what a draw would set: the program in use, the blend function,
// the texture bound to each unit, the enabled vertex attributes, and every
// draw call together with the state it ran with.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D;

// Keys of the built-in programs.
namespace shader {
constexpr const char* kPositionTextureColor = "position_texture_color";
constexpr const char* kPositionTextureColorAlphaTest = "position_texture_color_alpha_test";
constexpr const char* kPositionColor = "position_color";
constexpr const char* kPositionTexture = "position_texture";
constexpr const char* kPositionUniformColor = "position_uniform_color";
}  // namespace shader

// Uniforms of the colour shift a node can switch on (hue in degrees,
// saturation and value in percent).
namespace uniform {
constexpr const char* kHueShift = "u_hueShift";
constexpr const char* kSaturationShift = "u_saturationShift";
constexpr const char* kValueShift = "u_valueShift";
}  // namespace uniform

class GLProgram : public Ref {
public:
    static GLProgram* create(const std::string& name, const std::string& vertexSource,
                             const std::string& fragmentSource);
    ~GLProgram() override;
    const std::string& getName() const { return name_; }
    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }

    // Makes this the program in use (recorded in gl).
    void use();
    void setUniformsForBuiltins() { ++builtinUpdates_; }

    // The location of a uniform; the same name always gives the same
    // location. An empty name gives -1.
    int getUniformLocation(const std::string& name);
    // Setting location -1 does nothing, as in GL; a location this program did
    // not hand out is logged and ignored.
    void setUniformLocationWith1i(int location, int v);
    void setUniformLocationWith1f(int location, float v);
    void setUniformLocationWith2f(int location, float v1, float v2);
    void setUniformLocationWith3f(int location, float v1, float v2, float v3);
    void setUniformLocationWith4f(int location, float v1, float v2, float v3, float v4);
    // The values last given to the named uniform; false when it has none.
    bool getUniformValue(const std::string& name, std::vector<float>* out) const;

    // Forgets every uniform value (a reload after a context loss).
    void reset();
    long getUseCount() const { return uses_; }
    long getBuiltinUpdateCount() const { return builtinUpdates_; }

private:
    friend struct MakeAccess;
    GLProgram() = default;
    void setValues(int location, std::vector<float> values);
    std::string name_, vertexSource_, fragmentSource_;
    std::map<std::string, int> locations_;
    std::map<int, std::vector<float>> values_;
    long uses_ = 0;
    long builtinUpdates_ = 0;
};

class ShaderCache {
public:
    static ShaderCache* getInstance();
    static void destroyInstance();

    // The program of that key, or null.
    GLProgram* programForKey(const std::string& key) const;
    // Adds or replaces the program under the key (retained).
    void addProgram(GLProgram* program, const std::string& key);
    // Resets every program, built-in and added (after a context loss).
    void reloadDefaultShaders();
    int getReloadCount() const { return reloads_; }
    size_t programCount() const { return programs_.size(); }

private:
    ShaderCache();
    ~ShaderCache();
    std::map<std::string, GLProgram*> programs_;  // retained
    int reloads_ = 0;
};

namespace gl {

// Vertex attributes, combined as bits.
enum VertexAttribFlag : unsigned {
    kVertexAttribNone = 0,
    kVertexAttribPosition = 1u << 0,
    kVertexAttribColor = 1u << 1,
    kVertexAttribTexCoords = 1u << 2,
};

enum class DrawMode { Points, Lines, LineStrip, Triangles, TriangleStrip, TriangleFan };

constexpr unsigned kTextureUnits = 8;

// One recorded draw with the state it ran with.
struct DrawCall {
    DrawMode mode = DrawMode::Triangles;
    int first = 0;
    int count = 0;
    std::string program;  // name of the program in use, "" for none
    BlendFunc blend;
    std::string textures[kTextureUnits];  // key of the texture bound to each unit, "" for none
    unsigned attribs = kVertexAttribNone;
};

struct Record {
    long stateInvalidations = 0;
    unsigned serverState = 0;
    long primitiveInits = 0;
    GLProgram* program = nullptr;  // not retained; forgotten when the program goes
    BlendFunc blend;
    std::string textures[kTextureUnits];
    unsigned attribs = kVertexAttribNone;
    std::vector<DrawCall> draws;
};

// Forgets the current state (program, server state, blending, textures, attributes), as
// after a context loss.
void invalidateStateCache();
// Readies the drawing of primitives (lines, points); counted.
void initPrimitives();
void useProgram(GLProgram* program);
// The server-side capabilities a node draws with (its GL server state bits).
void enableServerState(unsigned state);
void blendFunc(uint32_t src, uint32_t dst);
// A unit at or past kTextureUnits is logged and ignored; a null texture unbinds.
void bindTexture2DN(unsigned unit, const Texture2D* texture);
inline void bindTexture2D(const Texture2D* texture) { bindTexture2DN(0, texture); }
// Exactly the attributes in `flags` are enabled afterwards.
void enableVertexAttribs(unsigned flags);
// A negative first or count is logged and not recorded.
void drawArrays(DrawMode mode, int first, int count);

const Record& record();
// Forgets every record (tests start from a clean slate).
void resetRecord();

}  // namespace gl

}  // namespace engine
