/*
 * Holds a window on a texture and works out where it lands in the node's content area. The inits
 * set the texture and then call setTextureRect, which also sets the content size; a frame adds a
 * trim offset and its untrimmed size. drawnRect combines these, and both getQuad and
 * RenderTexture::drawSprite start from it. frameName_ and fileName_ record the source for the
 * description, and setting a frame or a texture replaces one with the other.
 */
#include "engine/display/Sprite.h"

#include "engine/base/Log.h"
#include "engine/display/RenderTexture.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"

namespace engine {

// A sprite whose picture or frame is missing is still made, blank (its init
// logs and says false): callers place what they asked for and the screen
// shows nothing there. So these inits cannot fail the factory.

Sprite* Sprite::create() { return make<Sprite>(&Sprite::init); }

Sprite* Sprite::create(const std::string& file) {
    return make<Sprite>([&](Sprite* s) { s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return make<Sprite>([&](Sprite* s) {
        s->initWithTexture(TextureCache::getInstance()->addImage(file), rect, false);
        // initWithTexture doesn't touch the names, so the file is recorded here.
        s->fileName_ = file;
    });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Rect rect = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    return make<Sprite>(&Sprite::initWithTexture, texture, rect, false);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return make<Sprite>(&Sprite::initWithTexture, texture, rect, rotated);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return make<Sprite>([&](Sprite* s) { s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return make<Sprite>([&](Sprite* s) { s->initWithSpriteFrameName(name); });
}

bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    texture_ = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    initWithTexture(tex, tex ? Rect(Vec2(), tex->getContentSize()) : Rect(), false);
    fileName_ = file;
    return tex != nullptr;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // Sets up an empty sprite first, so a null frame still leaves a centred anchor and zero size.
    initWithTexture(nullptr, Rect(), false);
    if (!frame) {
        log("Sprite: created with no frame");
        return false;
    }
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByNameOrBlank(name));
}

std::string Sprite::getDescriptionDetail() const {
    std::string s;
    if (!frameName_.empty())
        s = "frame=\"" + frameName_ + "\"";
    else if (!fileName_.empty())
        s = "file=\"" + fileName_ + "\"";
    if (flipX_) s += s.empty() ? "flipX" : " flipX";
    if (flipY_) s += s.empty() ? "flipY" : " flipY";
    return s;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    frameName_.clear();
    fileName_ = texture ? texture->getKey() : "";
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: asked to show no frame");
        return;
    }
    // Texture and offset are stored before the virtual setTextureRect, so an override sees the new
    // frame's values.
    texture_ = frame->getTexture();
    offset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    frameName_ = frame->getName();
    fileName_.clear();
}

// Offset, untrimmed size and name are not compared, so two frames cut from the same place both
// count as shown.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_;
}

SpriteFrame* Sprite::displayFrame() const {
    // Makes a new frame on each call, so compare with isFrameDisplayed rather than by pointer. The
    // content size serves as the untrimmed size.
    SpriteFrame* f = SpriteFrame::create(texture_, rect_, rectRotated_, offset_, contentSize_);
    f->setName(frameName_);
    return f;
}

Rect Sprite::drawnRect() const {
    float ox = flipX_ ? -offset_.x : offset_.x;
    float oy = flipY_ ? -offset_.y : offset_.y;
    const Size& r = rect_.size;
    // A 60 x 40 rect in a 100 x 80 content area with offset (5, -3) starts at (20 + 5, 20 - 3) =
    // (25, 17); with flipX it starts at (15, 17).
    return Rect((contentSize_.width - r.width) / 2.f + ox, (contentSize_.height - r.height) / 2.f + oy, r.width,
                r.height);
}

SpriteQuad Sprite::getQuad() const {
    SpriteQuad q;
    Rect area = drawnRect();
    q.bl.vertex = Vec2(area.getMinX(), area.getMinY());
    q.br.vertex = Vec2(area.getMaxX(), area.getMinY());
    q.tl.vertex = Vec2(area.getMinX(), area.getMaxY());
    q.tr.vertex = Vec2(area.getMaxX(), area.getMaxY());
    uint8_t a = rgba_.displayedOpacity;
    Color3B c = rgba_.displayedColor;
    // Premultiplies the colour, which suits the default blend with ONE for the source: red 200 at
    // alpha 128 becomes 100.
    if (rgba_.opacityModifyRGB)
        c = Color3B(static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                    static_cast<uint8_t>(c.b * a / 255));
    for (QuadCorner* corner : {&q.bl, &q.br, &q.tl, &q.tr}) corner->color = Color4B(c, a);

    float tw = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 0.f;
    float th = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 0.f;
    float left = 0, right = 0, top = 0, bottom = 0;
    // Without a texture, or with one that has no size, the uv stay 0 and nothing is divided by
    // zero.
    if (tw > 0 && th > 0) {
        // rect_ keeps the upright size; a turned frame is stored with its sides swapped, so 30 x 8
        // takes up 8 across and 30 down.
        float rw = rectRotated_ ? rect_.size.height : rect_.size.width;
        float rh = rectRotated_ ? rect_.size.width : rect_.size.height;
        left = rect_.origin.x / tw;
        right = (rect_.origin.x + rw) / tw;
        top = rect_.origin.y / th;
        bottom = (rect_.origin.y + rh) / th;
    }
    if (flipX_) std::swap(left, right);
    if (flipY_) std::swap(top, bottom);
    if (rectRotated_) {
        // Stored turned a quarter clockwise: the picture's left edge is the rect's top.
        q.bl.uv = Vec2(left, top);
        // Going right in the picture goes down in the texture, and going up goes right, so this
        // corner is the stored bottom-left.
        q.br.uv = Vec2(left, bottom);
        q.tl.uv = Vec2(right, top);
        q.tr.uv = Vec2(right, bottom);
    } else {
        q.bl.uv = Vec2(left, bottom);
        q.br.uv = Vec2(right, bottom);
        q.tl.uv = Vec2(left, top);
        q.tr.uv = Vec2(right, top);
    }
    return q;
}

void Sprite::setShaderProgram(GLProgram* program) { program_ = program; }

GLProgram* Sprite::getShaderProgram() const {
    // The default is looked up on each call and not stored, so program_ stays null until one is
    // set.
    return program_ ? program_.get() : ShaderCache::getInstance()->programForKey(shader::kPositionTextureColor);
}

void Sprite::draw() {
    if (RenderTexture* target = RenderTexture::getActive()) target->drawSprite(this);
}

}  // namespace engine
