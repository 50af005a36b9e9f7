/*
 * Draws nodes in software into a CPU-side RGBA buffer and hands the finished picture to a texture.
 * begin() puts the target on a stack; a node's draw() fetches the top one through getActive() and
 * calls drawSprite or drawOpaqueBox. Both go through drawArea, which maps pixel centres back into
 * the node's space, asks a sampler for a colour and blends it. The texture keeps its earlier
 * content until end() copies the buffer over.
 */
#include "engine/display/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {
// Innermost target last. The pointers own nothing, so the destructor must take a dying target out.
std::vector<RenderTexture*> gActive;
// A count rather than a flag, so pauses can nest; getActive() gives null until the last one is
// gone.
int gPaused = 0;
int gSerial = 0;

uint8_t toByte(float v) {
    // The negated test also sends NaN to 0, which a plain v <= 0 would let through to lround.
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.f));
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    return make<RenderTexture>(&RenderTexture::initWithSize, width, height);
}

// Takes out every entry, as begin() may have pushed this target more than once.
RenderTexture::~RenderTexture() { gActive.erase(std::remove(gActive.begin(), gActive.end(), this), gActive.end()); }

bool RenderTexture::initWithSize(int width, int height) {
    wide_ = std::clamp(width, 1, 4096);
    high_ = std::clamp(height, 1, 4096);
    pixels_.assign(static_cast<size_t>(wide_) * static_cast<size_t>(high_) * 4, 0);
    texture_ =
        Texture2D::createWithData("<render texture " + std::to_string(++gSerial) + ">", nullptr, 0, wide_, high_);
    sprite_ = Sprite::createWithTexture(texture_);
    setContentSize(Size(static_cast<float>(wide_), static_cast<float>(high_)));
    anchorPoint_ = Vec2(0.5f, 0.5f);
    return true;
}

RenderTexture* RenderTexture::getActive() { return gActive.empty() || gPaused > 0 ? nullptr : gActive.back(); }

RenderTexture::DrawingPause::DrawingPause() { ++gPaused; }
RenderTexture::DrawingPause::~DrawingPause() { --gPaused; }

// Searches the whole stack and ignores pauses, so an outer or paused target still counts as
// drawing.
bool RenderTexture::isDrawing() const { return std::find(gActive.begin(), gActive.end(), this) != gActive.end(); }

void RenderTexture::begin() { gActive.push_back(this); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    begin();
}

void RenderTexture::end() {
    // Searching from the back drops the latest begin() of this target, even if others were pushed
    // after it. Without a matching begin() the pixels are still copied.
    auto it = std::find(gActive.rbegin(), gActive.rend(), this);
    if (it != gActive.rend()) gActive.erase(std::next(it).base());
    // The texture's rows run top to bottom.
    std::vector<uint8_t> flipped(pixels_.size());
    size_t row = static_cast<size_t>(wide_) * 4;
    // With high_ = 3, buffer row 0 (the bottom) goes to row 2 and row 2 to row 0.
    for (int y = 0; y < high_; ++y)
        std::copy_n(&pixels_[static_cast<size_t>(y) * row], row, &flipped[static_cast<size_t>(high_ - 1 - y) * row]);
    texture_->setPixels(flipped);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    uint8_t c[4] = {toByte(r), toByte(g), toByte(b), toByte(a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy_n(c, 4, &pixels_[i]);
}

uint8_t RenderTexture::readAlphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= wide_ || y >= high_) return 0;
    return pixels_[(static_cast<size_t>(y) * static_cast<size_t>(wide_) + static_cast<size_t>(x)) * 4 + 3];
}

std::vector<uint8_t> RenderTexture::readPixels(int x, int y, int w, int h) const {
    w = std::clamp(w, 0, 4096);
    h = std::clamp(h, 0, 4096);
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            int px = x + col, py = y + row;
            // Skipped pixels keep the zeros that out was filled with.
            if (px < 0 || py < 0 || px >= wide_ || py >= high_) continue;
            std::copy_n(&pixels_[(static_cast<size_t>(py) * wide_ + px) * 4], 4,
                        &out[(static_cast<size_t>(row) * w + col) * 4]);
        }
    }
    return out;
}

void RenderTexture::blendPixel(int px, int py, const uint8_t src[4]) {
    uint8_t* dst = &pixels_[(static_cast<size_t>(py) * static_cast<size_t>(wide_) + static_cast<size_t>(px)) * 4];
    int a = src[3];
    // Adding 127 before the division rounds to nearest: src 200 over dst 100 at a = 128 gives
    // 38427 / 255 = 150.
    for (int i = 0; i < 3; ++i) dst[i] = static_cast<uint8_t>((src[i] * a + dst[i] * (255 - a) + 127) / 255);
    dst[3] = static_cast<uint8_t>(a + (dst[3] * (255 - a) + 127) / 255);
}

template <class Sampler>
void RenderTexture::drawArea(const Node* node, const Rect& localRect, Sampler&& sample) {
    if (localRect.size.width <= 0.f || localRect.size.height <= 0.f) return;
    AffineTransform toWorld = node->nodeToWorldTransform();
    // Going from pixel to node, not the other way, leaves no gaps when the node is scaled up or
    // turned.
    AffineTransform toLocal = toWorld.invert();
    Rect box = toWorld.apply(localRect);
    int x0 = std::max(0, static_cast<int>(std::floor(box.getMinX())));
    int y0 = std::max(0, static_cast<int>(std::floor(box.getMinY())));
    int x1 = std::min(wide_ - 1, static_cast<int>(std::ceil(box.getMaxX())));
    int y1 = std::min(high_ - 1, static_cast<int>(std::ceil(box.getMaxY())));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            Vec2 l = toLocal.apply(Vec2(px + 0.5f, py + 0.5f));
            // Low edges are inside and high ones outside, so areas sharing an edge don't both
            // claim a pixel centre on it.
            if (l.x < localRect.getMinX() || l.x >= localRect.getMaxX() || l.y < localRect.getMinY() ||
                l.y >= localRect.getMaxY())
                continue;
            // u to the right, v downwards, both 0..1 across the area.
            float u = (l.x - localRect.getMinX()) / localRect.size.width;
            float v = (localRect.getMaxY() - l.y) / localRect.size.height;
            uint8_t src[4];
            sample(u, v, src);
            if (src[3] != 0) blendPixel(px, py, src);
        }
    }
}

void RenderTexture::drawSprite(const Sprite* sprite) {
    if (!sprite) return;
    Texture2D* tex = sprite->getTexture();
    const Rect& rect = sprite->getTextureRect();
    bool rotated = sprite->isTextureRectRotated();
    bool flipX = sprite->isFlipX(), flipY = sprite->isFlipY();
    Color3B tint = sprite->getDisplayedColor();
    int opacity = sprite->getDisplayedOpacity();
    drawArea(sprite, sprite->drawnRect(), [&](float u, float v, uint8_t out[4]) {
        if (flipX) u = 1.f - u;
        if (flipY) v = 1.f - v;
        uint8_t texel[4] = {255, 255, 255, 255};
        if (tex && tex->hasPixels()) {
            // A quarter-turned frame is stored turned clockwise: the picture's
            // top-left corner sits at the stored rectangle's top-right.
            float tx = rotated ? rect.origin.x + (1.f - v) * rect.size.height : rect.origin.x + u * rect.size.width;
            // For a turned 30 x 8 rect at (10, 20), the picture's top-left (u = 0, v = 0) gives tx
            // = 10 + 8 = 18 and ty = 20.
            float ty = rotated ? rect.origin.y + u * rect.size.width : rect.origin.y + v * rect.size.height;
            // A flip turns u = 0 into 1, one past the last texel when the rect reaches the
            // texture's edge; the clamp keeps the index valid.
            int ix = std::clamp(static_cast<int>(std::floor(tx)), 0, tex->getPixelsWide() - 1);
            int iy = std::clamp(static_cast<int>(std::floor(ty)), 0, tex->getPixelsHigh() - 1);
            std::copy_n(&tex->getPixels()[(static_cast<size_t>(iy) * tex->getPixelsWide() + ix) * 4], 4, texel);
        }
        out[0] = static_cast<uint8_t>(texel[0] * tint.r / 255);
        out[1] = static_cast<uint8_t>(texel[1] * tint.g / 255);
        out[2] = static_cast<uint8_t>(texel[2] * tint.b / 255);
        out[3] = static_cast<uint8_t>(texel[3] * opacity / 255);
    });
}

void RenderTexture::drawOpaqueBox(const Node* node, const Rect& localRect, uint8_t opacity) {
    if (!node) return;
    Color3B tint = Color3B::white();
    // Nodes without a colour of their own draw a white box.
    if (auto* rgba = dynamic_cast<const RGBAProtocol*>(node)) tint = rgba->getDisplayedColor();
    drawArea(node, localRect, [&](float, float, uint8_t out[4]) {
        out[0] = tint.r;
        out[1] = tint.g;
        out[2] = tint.b;
        out[3] = opacity;
    });
}

}  // namespace engine
