#include "engine/display/SpriteFrameCache.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/display/TextureCache.h"
#include "engine/support/FileUtils.h"

namespace engine {

namespace {
SpriteFrameCache* gInstance = nullptr;

using tinyxml2::XMLElement;

// The value element that follows <key>name</key> in a plist dict, or null.
const XMLElement* dictValue(const XMLElement* dict, const char* name) {
    if (!dict) return nullptr;
    for (const XMLElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const char* text = k->GetText();
        if (text && std::string(text) == name) return k->NextSiblingElement();
    }
    return nullptr;
}

const XMLElement* firstValue(const XMLElement* dict, const char* a, const char* b) {
    const XMLElement* v = dictValue(dict, a);
    return v ? v : dictValue(dict, b);
}

std::string stringValue(const XMLElement* v) {
    return v && v->GetText() && std::string(v->Name()) == "string" ? v->GetText() : "";
}

bool boolValue(const XMLElement* v) { return v && std::string(v->Name()) == "true"; }

// The numbers of a "{{x,y},{w,h}}" or "{x,y}" text; false when the text does
// not hold exactly `count` finite numbers.
bool parseNumbers(const std::string& text, float* out, int count) {
    int found = 0;
    const char* p = text.c_str();
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p || !std::isfinite(v) || found >= count) return false;
        out[found++] = static_cast<float>(v);
        p = end;
    }
    return found == count;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string defaultTextureName(const std::string& plist) {
    size_t dot = plist.rfind('.');
    size_t slash = plist.rfind('/');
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

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return loadList(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return loadList(plist, &textureFile);
}

bool SpriteFrameCache::loadList(const std::string& plist, const std::string* textureFile) {
    if (isLoaded(plist)) return true;
    std::string text = FileUtils::getInstance()->getStringFromFile(plist);
    tinyxml2::XMLDocument doc;
    if (text.empty() || doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        log("SpriteFrameCache: cannot read frame list \"%s\"", plist.c_str());
        return false;
    }
    const XMLElement* root = doc.FirstChildElement("plist");
    const XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
    const XMLElement* frames = dictValue(top, "frames");
    if (!frames || std::string(frames->Name()) != "dict") {
        log("SpriteFrameCache: \"%s\" has no frames", plist.c_str());
        return false;
    }

    std::string texName;
    if (textureFile) {
        texName = *textureFile;
    } else {
        const XMLElement* meta = dictValue(top, "metadata");
        texName = stringValue(dictValue(meta, "realTextureFileName"));
        if (texName.empty()) texName = stringValue(dictValue(meta, "textureFileName"));
        if (texName.empty())
            texName = defaultTextureName(plist);
        else if (texName[0] != '/')
            texName = folderOf(plist) + texName;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texName);

    for (const XMLElement* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const char* nameText = k->GetText();
        const XMLElement* entry = k->NextSiblingElement();
        if (!nameText || !entry || std::string(entry->Name()) != "dict") {
            log("SpriteFrameCache: \"%s\": skipped a broken frame entry", plist.c_str());
            continue;
        }
        std::string name = nameText;
        float r[4];
        if (!parseNumbers(stringValue(firstValue(entry, "frame", "textureRect")), r, 4) || r[2] < 0 || r[3] < 0) {
            log("SpriteFrameCache: \"%s\": frame \"%s\" has no valid rectangle", plist.c_str(), name.c_str());
            continue;
        }
        Rect rect(r[0], r[1], r[2], r[3]);
        bool rotated = boolValue(firstValue(entry, "rotated", "textureRotated"));
        float o[2] = {0, 0};
        std::string offsetText = stringValue(firstValue(entry, "offset", "spriteOffset"));
        if (!offsetText.empty() && !parseNumbers(offsetText, o, 2)) o[0] = o[1] = 0;
        float s[2] = {rect.size.width, rect.size.height};
        std::string sizeText = stringValue(firstValue(entry, "sourceSize", "spriteSourceSize"));
        if (!sizeText.empty() && (!parseNumbers(sizeText, s, 2) || s[0] < 0 || s[1] < 0)) {
            s[0] = rect.size.width;
            s[1] = rect.size.height;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, Vec2(o[0], o[1]), Size(s[0], s[1]));
        frame->setSourceFile(plist);
        addSpriteFrame(frame, name);
    }
    loadedFiles_.insert(plist);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || frames_.count(name)) return;
    frame->setName(name);
    frame->retain();
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it != frames_.end() ? it->second : nullptr;
}

SpriteFrame* SpriteFrameCache::spriteFrameByNameOrBlank(const std::string& name) const {
    if (SpriteFrame* f = spriteFrameByName(name)) return f;
    log("SpriteFrameCache: frame \"%s\" not found, using a blank frame", name.c_str());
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
    loadedFiles_.clear();
}

void SpriteFrameCache::removeFramesIf(const std::function<bool(const SpriteFrame*)>& drop) {
    for (auto it = frames_.begin(); it != frames_.end();) {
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
    auto keep = [&text](const std::string& file) { return !file.empty() && file.find(text) != std::string::npos; };
    removeFramesIf([&keep](const SpriteFrame* f) { return !keep(f->getSourceFile()); });
    for (auto it = loadedFiles_.begin(); it != loadedFiles_.end();)
        it = keep(*it) ? std::next(it) : loadedFiles_.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    removeFramesIf([](const SpriteFrame* f) { return f->getReferenceCount() == 1; });
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
    std::vector<std::string> out;
    for (const auto& kv : frames_) out.push_back(kv.first);
    return out;
}

}  // namespace engine
