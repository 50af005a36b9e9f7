#include "widgets/MaskSprite.h"

#include <cmath>

#include "widgets/CommonUtils.h"

using namespace engine;

namespace CommonUtils {

MaskSprite* MaskSprite::create(const std::string& file, const std::vector<float>& indents) {
    // The texture cache gives a missing file a placeholder; the sprite is only
    // made of a picture that exists.
    Texture2D* texture = loadPictureFile(file);
    if (!texture) return nullptr;
    return engine::make<MaskSprite>([&](MaskSprite* sprite) {
        if (!sprite->initWithTexture(texture, Rect(Vec2(), texture->getContentSize()), false)) return false;
        sprite->fileName_ = file;
        sprite->initIndent(indents);
        return true;
    });
}

void MaskSprite::draw() {
    gl::enableServerState(getGLServerState());
    GLProgram* program = getShaderProgram();
    if (program) {
        program->use();
        program->setUniformsForBuiltins();
    }
    gl::blendFunc(blend_.src, blend_.dst);
    gl::bindTexture2DN(0, texture_.get());
    gl::bindTexture2DN(1, texture_ ? texture_->getAlphaTexture() : nullptr);
    gl::enableVertexAttribs(gl::kVertexAttribPosition | gl::kVertexAttribColor | gl::kVertexAttribTexCoords);
    if (isColorShiftEnabled() && program) {
        program->setUniformLocationWith1f(program->getUniformLocation(uniform::kHueShift), getHue());
        program->setUniformLocationWith1f(program->getUniformLocation(uniform::kSaturationShift), getSaturation());
        program->setUniformLocationWith1f(program->getUniformLocation(uniform::kValueShift), getValue());
    }
    // The vertices of quad i are quads_[i] (24 bytes each: position at 0,
    // colour at 12, texture coordinates at 16); the record keeps the calls.
    for (size_t i = 0; i < quads_.size(); ++i) gl::drawArrays(gl::DrawMode::TriangleStrip, 0, 4);
}

void MaskSprite::setColor(const Color3B& color) {
    Sprite::setColor(color);
    updateIndent();
}

void MaskSprite::setTexture(Texture2D* texture) {
    Sprite::setTexture(texture);
    updateIndent();
}

void MaskSprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    Sprite::setTextureRect(rect, rotated, untrimmedSize);
    updateIndent();
}

void MaskSprite::setDisplayFrame(SpriteFrame* frame) {
    Sprite::setDisplayFrame(frame);
    updateIndent();
}

void MaskSprite::initIndent(const std::vector<float>& values) {
    indents_.fill(0.f);
    for (int i = 0; i < 4; ++i) setIndent(i < static_cast<int>(values.size()) ? values[i] : 0.f, i);
}

void MaskSprite::setIndent(float value, int index) {
    if (value < 1.f || index < 0 || index > 3) return;
    if (std::fabs(value - indents_[index]) < 0.1f) return;
    indents_[index] = value;
    updateIndent();
}

float MaskSprite::getIndent(int index) const { return index >= 0 && index <= 3 ? indents_[index] : 0.f; }

namespace {

// Moves from `from` by `step` towards `to`.
float towards(float from, float to, float step) { return to < from ? from - step : from + step; }

}  // namespace

void MaskSprite::updateIndent() {
    SpriteQuad q = getQuad();
    float W = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 0.f;
    float H = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 0.f;
    float left = indents_[Left], right = indents_[Right], top = indents_[Top], bottom = indents_[Bottom];

    // Grid lines: columns from the left edge, rows from the top edge.
    float xs[4] = {q.tl.vertex.x, q.tl.vertex.x + left, q.tr.vertex.x - right, q.tr.vertex.x};
    float ys[4] = {q.tl.vertex.y, q.tl.vertex.y - top, q.bl.vertex.y + bottom, q.bl.vertex.y};

    // Texture coordinates per column and per row. Unrotated, columns move u
    // and rows move v; a frame stored rotated in its atlas swaps the two.
    float colCoord[4], rowCoord[4];
    float hStep = W > 0 ? 1.f / (rectRotated_ ? H : W) : 0.f;
    float vStep = H > 0 ? 1.f / (rectRotated_ ? W : H) : 0.f;
    float c0 = rectRotated_ ? q.tl.uv.y : q.tl.uv.x;
    float c3 = rectRotated_ ? q.tr.uv.y : q.tr.uv.x;
    float r0 = rectRotated_ ? q.tl.uv.x : q.tl.uv.y;
    float r3 = rectRotated_ ? q.bl.uv.x : q.bl.uv.y;
    colCoord[0] = c0;
    colCoord[1] = towards(c0, c3, left * hStep);
    colCoord[2] = towards(c3, c0, right * hStep);
    colCoord[3] = c3;
    rowCoord[0] = r0;
    rowCoord[1] = towards(r0, r3, top * vStep);
    rowCoord[2] = towards(r3, r0, bottom * vStep);
    rowCoord[3] = r3;

    auto vertexAt = [&](int col, int row) {
        MaskVertex v;
        v.x = xs[col];
        v.y = ys[row];
        v.z = 0.f;
        if (rectRotated_) {
            v.u = rowCoord[row];
            v.v = colCoord[col];
        } else {
            v.u = colCoord[col];
            v.v = rowCoord[row];
        }
        // Border points are transparent; inner points take the nearest corner's colour.
        bool inner = col >= 1 && col <= 2 && row >= 1 && row <= 2;
        if (inner) {
            const QuadCorner& corner = row == 1 ? (col == 1 ? q.tl : q.tr) : (col == 1 ? q.bl : q.br);
            v.r = corner.color.r;
            v.g = corner.color.g;
            v.b = corner.color.b;
            v.a = corner.color.a;
        }
        return v;
    };

    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            quads_[row * 3 + col] = {vertexAt(col, row), vertexAt(col, row + 1), vertexAt(col + 1, row),
                                     vertexAt(col + 1, row + 1)};
}

}  // namespace CommonUtils
