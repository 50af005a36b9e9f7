// Builder-file and sprite loading, XML documents, UTF-8 splitting and
// combination enumeration.
#include "widgets/CommonUtils.h"

#include "base/Singleton.h"

using namespace engine;

namespace CommonUtils {

// ---- builder files ----

Node* loadBuilderFile(const std::string& name, Node* parent, Ref* owner) {
    RefPtr<BuilderReader> reader(BuilderReader::create());
    Node* root = reader->readNodeGraphFromFile("ccbi/" + name, owner, Director::getInstance()->getWinSize());
    // Without a parent the root is returned unattached, and placing it is up to the caller.
    if (root && parent) parent->addChild(root);
    return root;
}

// ---- sprites ----

const char* const kWhiteTextureKey = "CommonUtils/white-2x2";

Texture2D* getWhiteTexture() {
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* t = cache->textureForKey(kWhiteTextureKey)) return t;
    // Four pixels of four bytes each, all 255, which is opaque white. Later calls find the texture
    // under its key and skip this step.
    uint8_t pixels[16];
    std::fill(std::begin(pixels), std::end(pixels), 0xFF);
    return cache->addImageData(kWhiteTextureKey, pixels, sizeof pixels, 2, 2);
}

namespace {

// The named frame, or a frame of the whole picture file of that name.
SpriteFrame* findFrame(const std::string& name) {
    // Cached frames win over files, so a frame with the same name as a picture file hides that
    // file.
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(name)) return f;
    if (name.empty() || !FileUtils::getInstance()->isFileExist(name)) return nullptr;
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    if (!texture) return nullptr;
    // The rectangle spans the whole texture, so a loose picture can be used just like a frame from
    // a sheet.
    return SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize()));
}

}  // namespace

SpriteFrame* loadSpriteFrame(const std::string& name) {
    if (SpriteFrame* f = findFrame(name)) return f;
    log("@@ SPRIT - missing sprite frame: %s", name.c_str());
    TextureCache::getInstance()->dumpCachedTextureInfo();
    // Callers such as loadSprite use the result without a null check, so a missing picture has to
    // yield a real frame.
    return SpriteFrame::create(getWhiteTexture(), Rect(0, 0, 2, 2));
}

Sprite* loadSprite(const std::string& name) { return Sprite::createWithSpriteFrame(loadSpriteFrame(name)); }

Scale9Sprite* loadScale9Sprite(const std::string& name) {
    return Scale9Sprite::createWithSpriteFrame(loadSpriteFrame(name));
}

Texture2D* loadTexture(const std::string& name) {
    // For a frame packed in a sheet this is the texture of the whole sheet; the frame's rectangle
    // is not passed on.
    if (SpriteFrame* f = findFrame(name)) return f->getTexture();
    log("@@ SPRIT - missing texture of frame: %s", name.c_str());
    TextureCache::getInstance()->dumpCachedTextureInfo();
    return nullptr;
}

Texture2D* loadPictureFile(const std::string& file) {
    // Unlike findFrame, this looks only at files and never at the sprite frame cache.
    if (file.empty() || !FileUtils::getInstance()->isFileExist(file)) {
        log("@@ SPRIT - cannot read picture %s", file.c_str());
        return nullptr;
    }
    return TextureCache::getInstance()->addImage(file);
}

Sprite* createRawSprite(const std::string& file) {
    Texture2D* texture = loadPictureFile(file);
    if (!texture) return nullptr;
    getWhiteTexture();
    return Sprite::createWithTexture(texture);
}

Scale9Sprite* createRawScale9Sprite(const std::string& file) {
    Texture2D* texture = loadPictureFile(file);
    if (!texture) return nullptr;
    getWhiteTexture();
    return Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize())));
}

// ---- files ----

std::unique_ptr<tinyxml2::XMLDocument> getXML(const std::string& baseName) {
    std::string file = baseName + ".xml";
    bool ok = false;
    std::vector<uint8_t> data = FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok) {
        log("@@ DEBUG - cannot read %s", file.c_str());
        return nullptr;
    }
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    // The bytes carry no terminating zero, so the length is passed along. The parser copies them,
    // which lets the document outlive data. An empty file counts as a parse error and gives null.
    if (doc->Parse(reinterpret_cast<const char*>(data.data()), data.size()) != tinyxml2::XML_SUCCESS) {
        log("@@ DEBUG - cannot parse %s: %s", file.c_str(), doc->ErrorStr());
        return nullptr;
    }
    return doc;
}

// ---- text ----

void str_to_char_utf8(const char* text, std::vector<std::string>& out, bool prefix) {
    if (!text) return;
    std::u16string units = utf8ToUtf16(text);
    for (size_t i = 0; i < units.size(); ++i) {
        // For a text of the two characters 体力 the plain form appends 体 and 力, the prefix form 体
        // and 体力.
        if (prefix)
            out.push_back(utf16ToUtf8(units.substr(0, i + 1)));
        else
            out.push_back(utf16ToUtf8(units.substr(i, 1)));
    }
}

// ---- combinations ----

void generateCombination(int m, int k, std::vector<std::vector<int>>& out) {
    out.clear();
    if (k < 1 || k > m) return;
    if (k == m) {
        // The stepping below needs k < m (it would run past m and never end);
        // the one subset is the whole range.
        std::vector<int> all;
        for (int v = m; v >= 1; --v) all.push_back(v);
        out.push_back(all);
        return;
    }
    // Lexicographic combinations with two sentinels, c[1..k+2].
    std::vector<int> c(k + 3, 0);
    for (int j = 1; j <= k; ++j) c[j] = j;
    // The sentinel m + 1 stands above the largest element, so an element equal to m counts as
    // unable to rise. The 0 after it can never equal a successor, which ends the carry search at k
    // + 1.
    c[k + 1] = m + 1;
    c[k + 2] = 0;
    int j = k;
    for (;;) {
        std::vector<int> subset;
        subset.reserve(k);
        for (int i = k; i >= 1; --i) subset.push_back(c[i]);
        out.push_back(std::move(subset));
        // While j is above 0, element j still equals j and has room to rise, so it can be raised
        // without a search. For m 4 and k 2 this turns (2, 1) into (3, 1) and then (3, 2).
        if (j > 0) {
            c[j] = j + 1;
            --j;
            continue;
        }
        // The smallest element moves alone as long as it stays below the second one.
        if (c[1] + 1 < c[2]) {
            ++c[1];
            continue;
        }
        int i = 2;
        for (;;) {
            // Every element below the one about to rise returns to its lowest value, which keeps
            // the order lexicographic: after (3, 2) comes (4, 1).
            c[i - 1] = i - 1;
            if (c[i] + 1 == c[i + 1]) {
                ++i;
                continue;
            }
            break;
        }
        // Passing k means no element can rise, as after (4, 3) for m 4 and k 2, so the list is
        // complete.
        if (i > k) return;
        ++c[i];
        // The elements below i were just reset to their own indexes, so the quick raising step can
        // start again from i - 1.
        j = i - 1;
    }
}

}  // namespace CommonUtils
