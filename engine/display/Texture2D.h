// A texture: a named picture with a pixel size. Nothing is uploaded anywhere;
// a texture made from raw image data keeps its RGBA8 pixels so that alpha can
// be read back (render textures and sprite hit tests use it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D : public Ref {
public:
    // A texture of the given size without pixels (reads back as opaque).
    static Texture2D* create(const std::string& key, int pixelsWide, int pixelsHigh);
    // A texture holding a copy of `rgba` (4 bytes per pixel, rows top to
    // bottom). When fewer bytes than the size needs are given, the missing
    // pixels are transparent.
    static Texture2D* createWithData(const std::string& key, const uint8_t* rgba, size_t bytes, int pixelsWide,
                                     int pixelsHigh);

    const std::string& getKey() const { return key_; }
    int getPixelsWide() const { return wide_; }
    int getPixelsHigh() const { return high_; }
    Size getContentSize() const { return Size(static_cast<float>(wide_), static_cast<float>(high_)); }

    bool hasPixels() const { return !pixels_.empty(); }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Replaces the pixels; ignored unless `rgba` holds exactly width x height
    // pixels.
    void setPixels(const std::vector<uint8_t>& rgba);
    // Alpha of the pixel at column x, row y (row 0 is the top row). 255 for a
    // texture without pixels; 0 outside the texture.
    uint8_t alphaAt(int x, int y) const;

    // The separate alpha texture that some compressed pictures carry.
    void setAlphaTexture(Texture2D* alpha);
    Texture2D* getAlphaTexture() const { return alpha_; }

    bool hasPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool on) { premultiplied_ = on; }
    // Whether compressed pictures loaded from now on are premultiplied.
    static void setPVRImagesHavePremultipliedAlpha(bool on);
    static bool getPVRImagesHavePremultipliedAlpha();

private:
    std::string key_;
    int wide_ = 0, high_ = 0;
    std::vector<uint8_t> pixels_;
    RefPtr<Texture2D> alpha_;
    bool premultiplied_ = true;
};

}  // namespace engine
