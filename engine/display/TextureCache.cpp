/*
 * Keeps one retained Texture2D for each key, made from a picture file or from raw pixel data. For
 * files only the size is taken from the contents; the pixels are not decoded. textures_ owns a
 * reference to each texture, and fileOfKey_ records just the file-based ones, so removals must
 * keep the two maps in step. Returned pointers are not retained for the caller.
 */
#include "engine/display/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/support/FileUtils.h"

namespace engine {

namespace {
TextureCache* gInstance = nullptr;

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test must come first, or the unsigned subtraction would wrap for a short name.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

uint32_t bigEndian32(const uint8_t* p) {
    // Each byte is widened before shifting, so a high first byte does not run into the sign bit of
    // int. Bytes 0, 0, 1, 0 give 256.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool isPvr(const std::string& file) { return endsWith(file, ".pvr") || endsWith(file, ".pvr.ccz"); }
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!gInstance) gInstance = new TextureCache();
    return gInstance;
}

void TextureCache::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

bool TextureCache::readPngSize(const std::vector<uint8_t>& data, int& wide, int& high) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Width and height end at byte 24: 8 signature bytes, 4 of chunk length, 4 of chunk type, then
    // 4 for each dimension.
    if (data.size() < 24) return false;
    for (int i = 0; i < 8; ++i)
        if (data[i] != kSignature[i]) return false;
    if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return false;
    uint32_t w = bigEndian32(&data[16]), h = bigEndian32(&data[20]);
    // The format caps dimensions at 2^31 - 1; anything larger is a broken file.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    wide = static_cast<int>(w);
    high = static_cast<int>(h);
    return true;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) {
        log("TextureCache: empty picture name");
        return nullptr;
    }
    auto* files = FileUtils::getInstance();
    // Two names that resolve to the same path share one texture; fileOfKey_ then keeps the first
    // name used.
    std::string key = files->fullPathForFilename(file);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;

    int wide = kDefaultTextureSize, high = kDefaultTextureSize;
    bool ok = false;
    std::vector<uint8_t> data = files->getFileData(key, &ok);
    if (!ok) {
        log("TextureCache: picture \"%s\" not found", file.c_str());
    } else {
        // The result can be ignored because readPngSize writes the sizes only on success, so other
        // formats keep the default.
        readPngSize(data, wide, high);
    }
    Texture2D* tex = Texture2D::create(key, wide, high);
    // The flag is read once, at creation, so changing it later does not affect textures already
    // cached.
    if (isPvr(file)) tex->setPremultipliedAlpha(Texture2D::getPVRImagesHavePremultipliedAlpha());
    tex->retain();
    textures_[key] = tex;
    fileOfKey_[key] = file;
    return tex;
}

Texture2D* TextureCache::addImageData(const std::string& key, const uint8_t* rgba, size_t bytes, int pixelsWide,
                                      int pixelsHigh) {
    // A known key returns before the size check, so the size arguments matter only for a new key.
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > 16384 || pixelsHigh > 16384) {
        log("TextureCache: refused image data \"%s\" of %dx%d", key.c_str(), pixelsWide, pixelsHigh);
        return nullptr;
    }
    Texture2D* tex = Texture2D::createWithData(key, rgba, bytes, pixelsWide, pixelsHigh);
    tex->retain();
    // No fileOfKey_ entry is made, which is why reloadAllTextures passes over raw-data textures.
    textures_[key] = tex;
    return tex;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    // The exact key is tried first because raw-data keys are not paths; only then is the text
    // resolved as a file name.
    if (it != textures_.end()) return it->second;
    it = textures_.find(FileUtils::getInstance()->fullPathForFilename(key));
    return it != textures_.end() ? it->second : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            // The key is read through the iterator, so this has to happen before the entry is
            // erased.
            fileOfKey_.erase(it->first);
            it->second->release();
            textures_.erase(it);
            return;
        }
    }
}

// An unknown key passes null on, which matches no stored texture, so nothing is removed.
void TextureCache::removeTextureForKey(const std::string& key) { removeTexture(textureForKey(key)); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means that only the retain made when the texture was added is left.
        if (it->second->getReferenceCount() == 1) {
            fileOfKey_.erase(it->first);
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& kv : textures_) kv.second->release();
    textures_.clear();
    fileOfKey_.clear();
}

void TextureCache::reloadAllTextures() {
    // Nothing lives on a GPU; re-reading the files checks that they are still there.
    for (auto& kv : fileOfKey_) {
        if (!FileUtils::getInstance()->isFileExist(kv.first))
            log("TextureCache: picture \"%s\" not found on reload", kv.second.c_str());
    }
}

std::string TextureCache::cachedTextureInfo() const {
    std::string out;
    for (const auto& kv : textures_) {
        out += "\"" + kv.first + "\" rc=" + std::to_string(kv.second->getReferenceCount()) + " " +
               std::to_string(kv.second->getPixelsWide()) + "x" + std::to_string(kv.second->getPixelsHigh()) + "\n";
    }
    out += "TextureCache: " + std::to_string(textures_.size()) + " textures\n";
    return out;
}

void TextureCache::dumpCachedTextureInfo() const {
    std::string info = cachedTextureInfo();
    size_t start = 0;
    while (start < info.size()) {
        // cachedTextureInfo ends each line with a newline, the total included, so find succeeds
        // and the loop stops exactly at the end of the text.
        size_t end = info.find('\n', start);
        logLine(info.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace engine
