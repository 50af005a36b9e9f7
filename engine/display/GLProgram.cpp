/*
 * Models the drawing side of a GL context in memory: the calls in `gl` change one shared record,
 * and a draw copies the record's current state into a list that can be inspected later. A program
 * enters that record through use() and takes itself out when destroyed, because the record holds a
 * bare pointer. Uniform values stay inside the program, under locations it numbers itself. The
 * shader cache is built on first request, fills itself with the built-in programs and holds a
 * reference to each program in it.
 */
#include "engine/display/GLProgram.h"

#include "engine/base/Log.h"
#include "engine/display/Texture2D.h"

namespace engine {

namespace {
gl::Record gRecord;
ShaderCache* gCache = nullptr;

// The built-in programs: a key and what it draws with.
struct BuiltIn {
    const char* key;
    const char* vertex;
    const char* fragment;
};
const BuiltIn kBuiltIns[] = {
    {shader::kPositionTextureColor, "position texcoord colour", "texture x colour"},
    {shader::kPositionTextureColorAlphaTest, "position texcoord colour", "texture x colour, alpha test"},
    {shader::kPositionColor, "position colour", "colour"},
    {shader::kPositionTexture, "position texcoord", "texture"},
    {shader::kPositionUniformColor, "position", "uniform colour"},
};
}  // namespace

// ---------------------------------------------------------------- GLProgram

GLProgram* GLProgram::create(const std::string& name, const std::string& vertexSource,
                             const std::string& fragmentSource) {
    return make<GLProgram>([&](GLProgram* p) {
        p->name_ = name;
        p->vertexSource_ = vertexSource;
        p->fragmentSource_ = fragmentSource;
    });
}

GLProgram::~GLProgram() {
    // The record does not retain its program, so without this a later drawArrays would read the
    // name through a dangling pointer. Draws already recorded hold a copy of the name.
    if (gRecord.program == this) gRecord.program = nullptr;
}

void GLProgram::use() {
    ++uses_;
    gl::useProgram(this);
}

int GLProgram::getUniformLocation(const std::string& name) {
    if (name.empty()) return -1;
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    // Read before the insertion, so the first name gets 0 and the third gets 2. Names are not
    // erased from locations_, which keeps the numbers unique and lets setValues check a location
    // by range alone.
    int location = static_cast<int>(locations_.size());
    locations_[name] = location;
    return location;
}

void GLProgram::setValues(int location, std::vector<float> values) {
    if (location == -1) return;
    if (location < 0 || location >= static_cast<int>(locations_.size())) {
        log("gl: program %s has no uniform location %d", name_.c_str(), location);
        return;
    }
    // Replaces the whole vector: one value set after three leaves one, not three.
    values_[location] = std::move(values);
}

// Integers share the float storage, so 3 reads back through getUniformValue as 3.0.
void GLProgram::setUniformLocationWith1i(int location, int v) { setValues(location, {static_cast<float>(v)}); }
void GLProgram::setUniformLocationWith1f(int location, float v) { setValues(location, {v}); }
void GLProgram::setUniformLocationWith2f(int location, float v1, float v2) { setValues(location, {v1, v2}); }
void GLProgram::setUniformLocationWith3f(int location, float v1, float v2, float v3) {
    setValues(location, {v1, v2, v3});
}
void GLProgram::setUniformLocationWith4f(int location, float v1, float v2, float v3, float v4) {
    setValues(location, {v1, v2, v3, v4});
}

// A name can have a location and still no value, before its first set or after reset(); that also
// gives false, with `out` untouched.
bool GLProgram::getUniformValue(const std::string& name, std::vector<float>* out) const {
    auto loc = locations_.find(name);
    if (loc == locations_.end()) return false;
    auto value = values_.find(loc->second);
    if (value == values_.end()) return false;
    if (out) *out = value->second;
    return true;
}

// Locations survive, so one that a caller has kept still names the same uniform.
void GLProgram::reset() { values_.clear(); }

// ---------------------------------------------------------------- ShaderCache

ShaderCache* ShaderCache::getInstance() {
    if (!gCache) gCache = new ShaderCache();
    return gCache;
}

// A later getInstance() builds a new cache with the built-ins alone; added programs and the reload
// count are gone.
void ShaderCache::destroyInstance() {
    delete gCache;
    gCache = nullptr;
}

ShaderCache::ShaderCache() {
    // Adds to this object directly: gCache is still null while the constructor runs, so going
    // through getInstance() here would recurse.
    for (const BuiltIn& b : kBuiltIns) addProgram(GLProgram::create(b.key, b.vertex, b.fragment), b.key);
}

ShaderCache::~ShaderCache() {
    for (auto& kv : programs_) kv.second->release();
}

// The pointer is borrowed; a caller that keeps it past a replacement or destroyInstance() must
// retain it.
GLProgram* ShaderCache::programForKey(const std::string& key) const {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second;
}

void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
    if (!program) {
        log("gl: no program to add under %s", key.c_str());
        return;
    }
    // Retained before the old entry is released, so adding the same program under its own key
    // again cannot destroy it in between.
    program->retain();
    auto it = programs_.find(key);
    if (it != programs_.end()) {
        it->second->release();
        it->second = program;
    } else {
        programs_[key] = program;
    }
}

void ShaderCache::reloadDefaultShaders() {
    ++reloads_;
    for (auto& kv : programs_) kv.second->reset();
}

// ---------------------------------------------------------------- gl

namespace gl {

// The recorded draws and the primitive count are history rather than context state, so they are
// kept.
void invalidateStateCache() {
    ++gRecord.stateInvalidations;
    gRecord.program = nullptr;
    gRecord.serverState = 0;
    gRecord.blend = BlendFunc();
    for (auto& t : gRecord.textures) t.clear();
    gRecord.attribs = kVertexAttribNone;
}

void initPrimitives() { ++gRecord.primitiveInits; }

void useProgram(GLProgram* program) { gRecord.program = program; }

void enableServerState(unsigned state) { gRecord.serverState = state; }

void blendFunc(uint32_t src, uint32_t dst) {
    gRecord.blend.src = src;
    gRecord.blend.dst = dst;
}

void bindTexture2DN(unsigned unit, const Texture2D* texture) {
    if (unit >= kTextureUnits) {
        log("gl: texture unit %u out of range", unit);
        return;
    }
    // Stores the key rather than the pointer, so the record does not depend on the texture's
    // lifetime.
    gRecord.textures[unit] = texture ? texture->getKey() : std::string();
}

void enableVertexAttribs(unsigned flags) { gRecord.attribs = flags; }

void drawArrays(DrawMode mode, int first, int count) {
    // A count of 0 passes and is recorded as a draw.
    if (first < 0 || count < 0) {
        log("gl: draw of %d vertices from %d ignored", count, first);
        return;
    }
    DrawCall call;
    call.mode = mode;
    call.first = first;
    call.count = count;
    call.program = gRecord.program ? gRecord.program->getName() : std::string();
    call.blend = gRecord.blend;
    for (unsigned i = 0; i < kTextureUnits; ++i) call.textures[i] = gRecord.textures[i];
    call.attribs = gRecord.attribs;
    gRecord.draws.push_back(std::move(call));
}

const Record& record() { return gRecord; }

void resetRecord() { gRecord = Record(); }

}  // namespace gl

}  // namespace engine
