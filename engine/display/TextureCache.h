// The texture cache: one texture per picture file or raw-data key.
//
// `addImage(file)` resolves the name through FileUtils and keys the texture by
// the resolved path. The pixel size comes from the PNG header when the file is
// a PNG; any other existing file, and a missing file, get the default size
// kDefaultTextureSize x kDefaultTextureSize. A missing file still gives a
// texture (and one log line), so screens with absent pictures keep working.
#pragma once

#include <map>
#include <string>

#include "engine/display/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static constexpr int kDefaultTextureSize = 2;

    static TextureCache* getInstance();
    static void destroyInstance();

    Texture2D* addImage(const std::string& file);
    // Keeps a copy of RGBA8 data under `key`; an existing key is returned as it
    // is (the data is not replaced).
    Texture2D* addImageData(const std::string& key, const uint8_t* rgba, size_t bytes, int pixelsWide, int pixelsHigh);
    // By key, or by file name resolved as addImage would.
    Texture2D* textureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // Re-reads the size of every file texture (after a graphics context loss).
    void reloadAllTextures();
    size_t textureCount() const { return textures_.size(); }

    // One line per texture ("<key>" rc=<references> <w>x<h>) and a total line.
    std::string cachedTextureInfo() const;
    // Writes cachedTextureInfo to the log, line by line.
    void dumpCachedTextureInfo() const;

    // Pixel size from a PNG header; false when the data is not a PNG.
    static bool readPngSize(const std::vector<uint8_t>& data, int& wide, int& high);

private:
    TextureCache() = default;
    ~TextureCache();
    std::map<std::string, Texture2D*> textures_;    // retained
    std::map<std::string, std::string> fileOfKey_;  // file textures: key -> name given
};

}  // namespace engine
