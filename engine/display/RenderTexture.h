// A render texture: an off-screen RGBA8 picture that nodes can be drawn into.
//
// Drawing rule (deterministic, nothing touches a GPU): while a render texture
// is between begin() and end(), every visible Sprite that is visited is drawn
// into it. Pixel (px, py) of the render texture is the world point
// (px + 0.5, py + 0.5); row 0 is the bottom row. A pixel is covered by a sprite
// when its world point, taken into the sprite's space, lies inside the
// sprite's drawnRect() (so position, anchor, scale, rotation and parents all
// count). A covered pixel takes the colour of the sprite's texture at that
// point (texture rect, quarter-turned frames and flips honoured) multiplied by
// the displayed colour; its alpha is the texel's alpha (255 for textures
// without pixels) times the displayed opacity / 255. Pixels are combined
// source-over: out = src * a + dst * (1 - a), alpha out = a + dstA * (1 - a).
// Nine-slice sprites draw their content area as an opaque box the same way.
// The render texture's own position does not matter. Nested begin/end pairs
// draw into the innermost one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/display/Sprite.h"
#include "engine/display/Texture2D.h"
#include "engine/nodes/Node.h"

namespace engine {

class RenderTexture : public Node {
public:
    // Sizes are clamped to 1..4096 pixels.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;
    bool initWithSize(int width, int height);
    const char* getDescriptionClass() const override { return "RenderTexture"; }

    void begin();
    // Clears to the colour (components 0..1), then begins.
    void beginWithClear(float r, float g, float b, float a);
    // Stops drawing and copies the pixels into the result texture.
    void end();
    void clear(float r, float g, float b, float a);
    bool isDrawing() const;

    // The sprite showing the result texture (updated at every end()).
    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_; }
    int getPixelsWide() const { return wide_; }
    int getPixelsHigh() const { return high_; }

    // Alpha 0..255 of pixel (x, y) as drawn so far; 0 outside the picture.
    uint8_t readAlphaAt(int x, int y) const;
    // RGBA bytes of a rectangle of pixels, bottom row first; pixels outside the
    // picture read as 0.
    std::vector<uint8_t> readPixels(int x, int y, int w, int h) const;

    // The innermost render texture being drawn into, or null.
    static RenderTexture* getActive();
    // Called by nodes as they are visited.
    void drawSprite(const Sprite* sprite);
    void drawOpaqueBox(const Node* node, const Rect& localRect, uint8_t opacity);

private:
    void blendPixel(int px, int py, const uint8_t src[4]);
    template <class Sampler>
    void drawArea(const Node* node, const Rect& localRect, Sampler&& sample);

    int wide_ = 0, high_ = 0;
    std::vector<uint8_t> pixels_;  // bottom row first
    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
};

}  // namespace engine
