/*
 * Turns frame lists into named SpriteFrame objects and hands them out by name. Loading picks one
 * texture through TextureCache, parses the text values of each entry into a frame and stores it
 * under the entry's name. frames_ holds raw pointers with one retain per map entry, so code that
 * takes an entry out must also release it. loadedFiles_ is the other shared state: a list named
 * there is not read again until its name is taken out.
 */
#include "engine/display/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/display/FrameListReader.h"
#include "engine/display/TextureCache.h"
#include "engine/support/FileUtils.h"

namespace engine {

namespace {
SpriteFrameCache* gInstance = nullptr;

// The numbers of a "{{x,y},{w,h}}" or "{x,y}" text; false when the text does
// not hold exactly `count` finite numbers.
bool parseNumbers(const char* text, float* out, int count) {
    // Braces, commas and spaces all count as separators, so nesting is not checked:
    // "{{2,3},{10,20}}" gives 2, 3, 10, 20. `out` is filled as numbers are found, so after a
    // failure it may be partly overwritten and callers must reset it.
    int found = 0;
    const char* p = text;
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // end == p means strtod found no number here. Testing `found` before the store keeps a
        // surplus number from being written past `out`.
        if (end == p || !std::isfinite(v) || found >= count) return false;
        out[found++] = static_cast<float>(v);
        p = end;
    }
    return found == count;
}

// The text of a string value, "" for another value or none.
const char* textOf(const FrameList::Value& v) { return v.kind == FrameList::Value::String ? v.text : ""; }

// Keeps the slash so that a file name can be appended directly: "ui/hero.plist" gives "ui/".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string defaultTextureName(const std::string& plist) {
    size_t dot = plist.rfind('.');
    size_t slash = plist.rfind('/');
    // A dot before the last slash belongs to a folder, not to an extension: "ui.v2/hero" becomes
    // "ui.v2/hero.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!gInstance) gInstance = new SpriteFrameCache();
    return gInstance;
}

void SpriteFrameCache::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

// The map holds raw pointers, so the retains must be given back explicitly here.
SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return loadList(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return loadList(plist, &textureFile);
}

bool SpriteFrameCache::loadList(const std::string& plist, const std::string* textureFile) {
    // This runs before `textureFile` is looked at, so loading a known list with another texture
    // leaves its frames as they are.
    if (isLoaded(plist)) return true;
    std::string text = FileUtils::getInstance()->getStringFromFile(plist);
    FrameList list;
    if (text.empty() || !readFrameList(text, list)) {
        log("SpriteFrameCache: cannot read frame list \"%s\"", plist.c_str());
        return false;
    }
    if (!list.hasFrames) {
        log("SpriteFrameCache: \"%s\" has no frames", plist.c_str());
        return false;
    }

    std::string texName;
    if (textureFile) {
        // A texture given by the caller is used as it stands, without the list's folder in front.
        texName = *textureFile;
    } else {
        // realTextureFileName wins over textureFileName. In "ui/hero.plist" the name "hero.png"
        // becomes "ui/hero.png", while a name starting with '/' is kept whole.
        texName = list.realTextureFileName;
        if (texName.empty()) texName = list.textureFileName;
        if (texName.empty())
            texName = defaultTextureName(plist);
        else if (texName[0] != '/')
            texName = folderOf(plist) + texName;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texName);

    for (const FrameList::Entry& entry : list.entries) {
        if (!entry.name || !entry.isDict) {
            log("SpriteFrameCache: \"%s\": skipped a broken frame entry", plist.c_str());
            continue;
        }
        float r[4];
        // The rectangle is the one value a frame cannot do without, so a bad one drops the entry.
        // A zero width or height is accepted.
        if (!parseNumbers(textOf(entry.either(FrameList::Frame, FrameList::TextureRect)), r, 4) || r[2] < 0 ||
            r[3] < 0) {
            log("SpriteFrameCache: \"%s\": frame \"%s\" has no valid rectangle", plist.c_str(), entry.name);
            continue;
        }
        Rect rect(r[0], r[1], r[2], r[3]);
        bool rotated = entry.either(FrameList::Rotated, FrameList::TextureRotated).kind == FrameList::Value::True;
        float o[2] = {0, 0};
        const char* offsetText = textOf(entry.either(FrameList::Offset, FrameList::SpriteOffset));
        // A text such as "{5,x}" stores 5 before parsing fails, so both parts are set back to 0.
        if (*offsetText && !parseNumbers(offsetText, o, 2)) o[0] = o[1] = 0;
        float s[2] = {rect.size.width, rect.size.height};
        const char* sizeText = textOf(entry.either(FrameList::SourceSize, FrameList::SpriteSourceSize));
        // A missing size leaves the rectangle's size from above in place; a bad one may have
        // overwritten part of it, so it is restored.
        if (*sizeText && (!parseNumbers(sizeText, s, 2) || s[0] < 0 || s[1] < 0)) {
            s[0] = rect.size.width;
            s[1] = rect.size.height;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, Vec2(o[0], o[1]), Size(s[0], s[1]));
        frame->setSourceFile(plist);
        addSpriteFrame(frame, entry.name);
    }
    // Reached even when entries were skipped, so a list with some broken frames still counts as
    // loaded.
    loadedFiles_.insert(plist);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // try_emplace leaves an existing entry alone and reports false, so a duplicate is neither
    // renamed nor retained. That keeps exactly one retain for each stored entry.
    if (!frame || !frames_.try_emplace(name, frame).second) return;
    frame->setName(name);
    frame->retain();
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it != frames_.end() ? it->second : nullptr;
}

SpriteFrame* SpriteFrameCache::spriteFrameByNameOrBlank(const std::string& name) const {
    if (SpriteFrame* f = spriteFrameByName(name)) return f;
    log("SpriteFrameCache: frame \"%s\" not found, using a blank frame", name.c_str());
    // The zero bytes are fully transparent RGBA pixels. While the texture cache has the key, each
    // miss shares that one texture, but the frame is new each time and is not stored in frames_,
    // so a real frame can still be added under the name.
    static const uint8_t kClear[kBlankFrameSize * kBlankFrameSize * 4] = {};
    Texture2D* tex = TextureCache::getInstance()->addImageData("<blank frame>", kClear, sizeof kClear, kBlankFrameSize,
                                                               kBlankFrameSize);
    SpriteFrame* f = SpriteFrame::create(tex, Rect(0, 0, kBlankFrameSize, kBlankFrameSize));
    f->setName(name);
    f->setBlank(true);
    return f;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    it->second->release();
    frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : frames_) kv.second->release();
    frames_.clear();
    // Forgetting the file names as well lets the same lists be loaded again.
    loadedFiles_.clear();
}

void SpriteFrameCache::removeFramesIf(const std::function<bool(const SpriteFrame*)>& drop) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // The test runs while the cache still holds its reference, so `drop` sees a live frame
        // whose count includes the cache. erase returns the next entry, which keeps the loop
        // valid.
        if (drop(it->second)) {
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    removeFramesIf([&plist](const SpriteFrame* f) { return f->getSourceFile() == plist; });
    loadedFiles_.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesExceptFilesContaining(const std::string& text) {
    // The empty check matters when `text` is empty too, since find would then match any name. With
    // "ui/", the list "ui/hero.plist" stays and "map/tiles.plist" goes.
    auto keep = [&text](const std::string& file) { return !file.empty() && file.find(text) != std::string::npos; };
    removeFramesIf([&keep](const SpriteFrame* f) { return !keep(f->getSourceFile()); });
    for (auto it = loadedFiles_.begin(); it != loadedFiles_.end();)
        it = keep(*it) ? std::next(it) : loadedFiles_.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A count of 1 is the retain made in addSpriteFrame.
    removeFramesIf([](const SpriteFrame* f) { return f->getReferenceCount() == 1; });
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
    std::vector<std::string> out;
    // Names come out in the map's sorted order, as copies, so a caller may remove frames while
    // walking the result.
    for (const auto& kv : frames_) out.push_back(kv.first);
    return out;
}

}  // namespace engine
