/*
 * Creates textures as a key, a size and optional RGBA8 pixels, and reads alpha back from them. An
 * empty pixels_ means the content is unknown, which is different from pixels that are all
 * transparent.
 */
#include "engine/display/Texture2D.h"

#include <algorithm>

namespace engine {

namespace {
bool gPvrPremultiplied = false;
}

Texture2D* Texture2D::create(const std::string& key, int pixelsWide, int pixelsHigh) {
    return make<Texture2D>([&](Texture2D* t) {
        t->key_ = key;
        t->wide_ = std::max(0, pixelsWide);
        t->high_ = std::max(0, pixelsHigh);
    });
}

Texture2D* Texture2D::createWithData(const std::string& key, const uint8_t* rgba, size_t bytes, int pixelsWide,
                                     int pixelsHigh) {
    auto* t = create(key, pixelsWide, pixelsHigh);
    size_t need = static_cast<size_t>(t->wide_) * static_cast<size_t>(t->high_) * 4;
    // Zero filling comes first, so a null or short `rgba` leaves the rest transparent; a 2x2
    // texture needs 16 bytes.
    t->pixels_.assign(need, 0);
    if (rgba) std::copy(rgba, rgba + std::min(need, bytes), t->pixels_.begin());
    return t;
}

void Texture2D::setPixels(const std::vector<uint8_t>& rgba) {
    if (rgba.size() == static_cast<size_t>(wide_) * static_cast<size_t>(high_) * 4) pixels_ = rgba;
}

uint8_t Texture2D::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= wide_ || y >= high_) return 0;
    if (pixels_.empty()) return 255;
    // Alpha is the fourth byte of a pixel: in a texture 2 wide, x=1, y=1 reads byte (1*2+1)*4+3 =
    // 15.
    return pixels_[(static_cast<size_t>(y) * static_cast<size_t>(wide_) + static_cast<size_t>(x)) * 4 + 3];
}

void Texture2D::setAlphaTexture(Texture2D* alpha) { alpha_ = alpha != this ? alpha : nullptr; }

void Texture2D::setPVRImagesHavePremultipliedAlpha(bool on) { gPvrPremultiplied = on; }
bool Texture2D::getPVRImagesHavePremultipliedAlpha() { return gPvrPremultiplied; }

}  // namespace engine
