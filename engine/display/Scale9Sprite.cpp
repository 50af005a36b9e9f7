/*
 * Keeps a picture frame, its cap insets and a display size, and draws the content area as a plain
 * box of colour. Factories given a picture lead to initWithSpriteFrame, which stores the insets,
 * takes the frame and then sizes the node to the picture. Later frame changes leave insets and
 * size alone. The border getters and setters work from originalSize_, so their results can shift
 * when a frame of another size is set.
 */
#include "engine/display/Scale9Sprite.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/display/RenderTexture.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"

namespace engine {

// As with sprites, a missing picture or frame still makes a (blank) sprite.

Scale9Sprite* Scale9Sprite::create() { return make<Scale9Sprite>(&Scale9Sprite::init); }

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect(), Rect()); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    // The lambda returns nothing, so a false from initWithFile is dropped here.
    return make<Scale9Sprite>([&](Scale9Sprite* s) { s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect(), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect());
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByNameOrBlank(name), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) { return createWithSpriteFrame(frame, Rect()); }

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return make<Scale9Sprite>([&](Scale9Sprite* s) { s->initWithSpriteFrame(frame, capInsets); });
}

bool Scale9Sprite::init() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    init();
    if (!frame) {
        log("Scale9Sprite: created with no frame");
        return false;
    }
    capInsets_ = capInsets;
    // setSpriteFrame fills originalSize_, so it must run before the content size is taken from it.
    setSpriteFrame(frame);
    setContentSize(originalSize_);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    if (!tex) {
        init();
        return false;
    }
    // A rect with no width or no height means the whole picture.
    Rect r = rect.size.width > 0 && rect.size.height > 0 ? rect : Rect(Vec2(), tex->getContentSize());
    bool ok = initWithSpriteFrame(SpriteFrame::create(tex, r), capInsets);
    frameName_.clear();
    // setSpriteFrame cleared fileName_ during the init, so a name stored any earlier would be
    // lost.
    fileName_ = file;
    return ok;
}

std::string Scale9Sprite::getDescriptionDetail() const {
    std::string s;
    if (!frameName_.empty())
        s = "frame=\"" + frameName_ + "\"";
    else if (!fileName_.empty())
        s = "file=\"" + fileName_ + "\"";
    char buf[96];
    std::snprintf(buf, sizeof buf, "insets=(%g,%g,%g,%g)", capInsets_.origin.x, capInsets_.origin.y,
                  capInsets_.size.width, capInsets_.size.height);
    return s.empty() ? buf : s + " " + buf;
}

// A null frame leaves the current picture as it is.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Scale9Sprite: asked to show no frame");
        return;
    }
    frame_ = frame;
    frameName_ = frame->getName();
    fileName_.clear();
    originalSize_ = frame->getOriginalSize();
}

void Scale9Sprite::setPreferredSize(const Size& size) { setContentSize(size); }

void Scale9Sprite::setContentSize(const Size& size) {
    // Negative sides become 0, and drawArea skips an area with a zero side.
    Size s(size.width < 0 ? 0 : size.width, size.height < 0 ? 0 : size.height);
    Node::setContentSize(s);
}

void Scale9Sprite::setCapInsets(const Rect& insets) { capInsets_ = insets; }

Rect Scale9Sprite::getEffectiveCapInsets() const {
    // A 90 x 60 picture with zero insets gives Rect(30, 20, 30, 20). A non-zero origin alone is
    // enough to have the insets used as given.
    if (capInsets_.size.width <= 0 && capInsets_.size.height <= 0 && capInsets_.origin.x == 0 &&
        capInsets_.origin.y == 0) {
        float w = originalSize_.width / 3.f, h = originalSize_.height / 3.f;
        return Rect(w, h, w, h);
    }
    return capInsets_;
}

float Scale9Sprite::getInsetLeft() const { return getEffectiveCapInsets().getMinX(); }
float Scale9Sprite::getInsetTop() const { return getEffectiveCapInsets().getMinY(); }
float Scale9Sprite::getInsetRight() const { return originalSize_.width - getEffectiveCapInsets().getMaxX(); }
float Scale9Sprite::getInsetBottom() const { return originalSize_.height - getEffectiveCapInsets().getMaxY(); }

// Turns border widths back into a centre rectangle: for a picture 90 wide, left 10 and right 20
// give a width of 60, and getInsetRight() reads back 90 - 70 = 20.
void Scale9Sprite::setInsets(float left, float top, float right, float bottom) {
    capInsets_ = Rect(left, top, originalSize_.width - left - right, originalSize_.height - top - bottom);
}

// The other three borders are read before capInsets_ is written. On zero insets this fixes the
// thirds as real values: 90 x 60 with setInsetLeft(10) gives Rect(10, 20, 50, 20).
void Scale9Sprite::setInsetLeft(float v) { setInsets(v, getInsetTop(), getInsetRight(), getInsetBottom()); }
void Scale9Sprite::setInsetTop(float v) { setInsets(getInsetLeft(), v, getInsetRight(), getInsetBottom()); }
void Scale9Sprite::setInsetRight(float v) { setInsets(getInsetLeft(), getInsetTop(), v, getInsetBottom()); }
void Scale9Sprite::setInsetBottom(float v) { setInsets(getInsetLeft(), getInsetTop(), getInsetRight(), v); }

void Scale9Sprite::draw() {
    // With no target, or while drawing is paused, getActive() gives null and nothing happens.
    if (RenderTexture* target = RenderTexture::getActive())
        target->drawOpaqueBox(this, Rect(Vec2(), contentSize_), getDisplayedOpacity());
}

}  // namespace engine
