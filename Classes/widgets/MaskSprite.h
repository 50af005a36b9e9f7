// A sprite whose border fades out. Four insets (left, right, top, bottom, in
// points) cut the picture into a three-by-three grid; the inner rectangle
// keeps the sprite's colour and each border band fades linearly to fully
// transparent at the picture's outer edge. The grid is kept as nine quads of
// four vertices (position, colour, texture coordinates), stored row by row
// from the top, left to right, each quad's vertices upper-left, lower-left,
// upper-right, lower-right. Drawing issues them as nine triangle strips on
// the engine's recorded GL state (nothing reaches a GPU).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace CommonUtils {

// One vertex as the renderer reads it: 24 bytes, position at byte 0, colour
// at byte 12, texture coordinates at byte 16.
struct MaskVertex {
    float x = 0, y = 0, z = 0;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(MaskVertex) == 24, "a mask vertex is 24 bytes");

using MaskQuad = std::array<MaskVertex, 4>;

class MaskSprite : public engine::Sprite {
public:
    enum Inset { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    // The picture file with the four insets; none when the file cannot be loaded.
    static MaskSprite* create(const std::string& file, const std::vector<float>& indents);
    const char* getDescriptionClass() const override { return "MaskSprite"; }

    // The node's GL state, the sprite's program and blend function, the
    // texture on unit 0 and its alpha texture on unit 1, the three vertex
    // attributes, the colour-shift uniforms when the shift is on, then one
    // four-vertex triangle strip per quad.
    void draw() override;

    // Each of these changes the sprite's own quad, so the nine quads follow.
    void setColor(const engine::Color3B& color) override;
    void setTexture(engine::Texture2D* texture) override;
    void setTextureRect(const engine::Rect& rect, bool rotated, const engine::Size& untrimmedSize) override;
    using engine::Sprite::setTextureRect;
    void setDisplayFrame(engine::SpriteFrame* frame) override;

    // Resets the insets to zero, then sets values[0..3] (missing values count as 0).
    void initIndent(const std::vector<float>& values);
    // Ignored for a value below 1, an index outside 0..3, or a change below
    // 0.1; otherwise stores the inset and recomputes the quads.
    void setIndent(float value, int index);
    float getIndent(int index) const;
    // Recomputes the nine quads from the sprite's own quad and the texture's
    // pixel size.
    void updateIndent();

    const std::array<MaskQuad, 9>& getQuads() const { return quads_; }

private:
    std::array<float, 4> indents_{};
    std::array<MaskQuad, 9> quads_{};
};

}  // namespace CommonUtils
