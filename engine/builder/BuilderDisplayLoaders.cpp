// Builder loaders of the display nodes and the labels.
#include "engine/base/Log.h"
#include "engine/builder/BuilderClassLoaders.h"
#include "engine/builder/NodeLoaderLibrary.h"
#include "engine/display/ClippingNode.h"
#include "engine/display/DrawNode.h"
#include "engine/display/ProgressTimer.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/labels/LabelBMFont.h"
#include "engine/labels/LabelTTF.h"

namespace engine {

// The getters log a value of the wrong type themselves, so only the empty text needs its own
// report here. A null result has therefore been logged already, and callers just leave the node
// unchanged.
SpriteFrame* builderSpriteFrame(const BuilderProperty& p) {
    std::string name;
    if (!p.getString(name)) return nullptr;
    if (name.empty()) {
        p.reportInvalid("a frame name");
        return nullptr;
    }
    return SpriteFrameCache::getInstance()->spriteFrameByNameOrBlank(name);
}

namespace {

// Both failures are logged before false comes back, so callers return at once without a message of
// their own. On false, out may still have been overwritten with the empty text.
bool nonEmptyName(const BuilderProperty& p, std::string& out) {
    if (!p.getString(out)) return false;
    if (!out.empty()) return true;
    p.reportInvalid("a file name");
    return false;
}

// "blendFunc" of any node with the blend protocol.
bool applyBlend(BlendProtocol* node, const BuilderProperty& p) {
    // The result of the apply functions says whether the name was recognised, not whether the
    // value was good. A malformed blend value still gives true, since the getter has logged it and
    // the reader would otherwise add an "unknown property" line.
    if (p.name() != "blendFunc") return false;
    BlendFunc blend;
    if (p.getBlendFunc(blend)) node->setBlendFunc(blend);
    return true;
}

// The sprite's picture from "frame" or "file"; false for other names.
bool applySpritePicture(Sprite* sprite, const BuilderProperty& p) {
    if (p.name() == "frame") {
        // A frame that could not be read leaves the current picture in place; the name counts as
        // handled either way.
        if (SpriteFrame* frame = builderSpriteFrame(p)) sprite->setDisplayFrame(frame);
        return true;
    }
    if (p.name() == "file") {
        std::string file;
        if (!nonEmptyName(p, file)) return true;
        // Re-initialising resets the anchor; the file's earlier anchor stays.
        Vec2 anchor = sprite->getAnchorPoint();
        // The anchor has to be read before this call and set again after it. With "anchorPoint"
        // style values applied earlier in the file, a plain re-initialisation would lose them.
        sprite->initWithFile(file);
        sprite->setAnchorPoint(anchor);
        return true;
    }
    return false;
}

bool applySpriteProperty(Sprite* sprite, const BuilderProperty& p) {
    const std::string& n = p.name();
    bool b = false;
    // The picture names are tried first; true ends the work here even when the picture's value was
    // rejected.
    if (applySpritePicture(sprite, p)) return true;
    if (n == "flipX") {
        if (p.getBool(b)) sprite->setFlipX(b);
    } else if (n == "flipY") {
        if (p.getBool(b)) sprite->setFlipY(b);
    } else {
        // Names not known here go to the blend handler, whose false tells the caller that this
        // function does not handle the property.
        return applyBlend(sprite, p);
    }
    return true;
}

bool applyScale9Property(Scale9Sprite* s, const BuilderProperty& p) {
    const std::string& n = p.name();
    Size size;
    Rect rect;
    // A sprite without a preferred size yet takes the size of its picture.
    bool sized = s->getPreferredSize().width > 0.f || s->getPreferredSize().height > 0.f;
    // The size test above has to run before the picture changes. With preferredSize [200, 50] read
    // first, a 64x64 frame keeps 200x50; with the frame read first, the size becomes 64x64 and a
    // later preferredSize replaces it. Once a size above 0 is set, further pictures keep it.
    if (n == "frame") {
        if (SpriteFrame* frame = builderSpriteFrame(p)) {
            s->setSpriteFrame(frame);
            if (!sized) s->setPreferredSize(s->getOriginalSize());
        }
    } else if (n == "file") {
        std::string file;
        if (!nonEmptyName(p, file)) return true;
        Vec2 anchor = s->getAnchorPoint();
        Size preferred = s->getPreferredSize();
        // Initialising again would drop what earlier properties set, so the cap insets are passed
        // in, while the anchor and a preferred size already chosen are put back afterwards.
        // Without a chosen size, the one from the initialisation stays.
        s->initWithFile(file, Rect(), s->getCapInsets());
        s->setAnchorPoint(anchor);
        if (sized) s->setPreferredSize(preferred);
    } else if (n == "preferredSize") {
        if (p.getSize(size)) s->setPreferredSize(size);
    } else if (n == "capInsets") {
        if (p.getRect(rect)) s->setCapInsets(rect);
    } else {
        return applyBlend(s, p);
    }
    return true;
}

bool applyProgressProperty(ProgressTimer* timer, const BuilderProperty& p) {
    const std::string& n = p.name();
    float f = 0.f;
    bool b = false;
    Vec2 v;
    if (n == "frame" || n == "file") {
        // The timer shows a sprite of its own, so the picture is applied to a new sprite that then
        // replaces the old one. Both names tested above are ones applySpritePicture handles, which
        // is why its result is not looked at.
        Sprite* sprite = Sprite::create();
        applySpritePicture(sprite, p);
        timer->setSprite(sprite);
    } else if (n == "type") {
        // The starting value only gives getChoice something to write to; it reaches the timer only
        // after a successful read.
        ProgressTimerType type = ProgressTimerType::Radial;
        if (p.getChoice({{"radial", ProgressTimerType::Radial}, {"bar", ProgressTimerType::Bar}}, type))
            timer->setType(type);
    } else if (n == "percentage") {
        if (p.getFloat(f)) timer->setPercentage(f);
    } else if (n == "midpoint") {
        if (p.getVec2(v)) timer->setMidpoint(v);
    } else if (n == "barChangeRate") {
        if (p.getVec2(v)) timer->setBarChangeRate(v);
    } else if (n == "reverseDirection") {
        if (p.getBool(b)) timer->setReverseDirection(b);
    } else {
        return false;
    }
    return true;
}

bool applyClippingProperty(ClippingNode* clip, const BuilderProperty& p) {
    const std::string& n = p.name();
    float f = 0.f;
    bool b = false;
    Rect rect;
    if (n == "alphaThreshold") {
        if (p.getFloat(f)) clip->setAlphaThreshold(f);
    } else if (n == "inverted") {
        if (p.getBool(b)) clip->setInverted(b);
    } else if (n == "stencilFrame") {
        // The stencil sprite is made only once a frame is found, so a bad value keeps the stencil
        // set before. "stencilRect" sets the same stencil, so of the two the property read last is
        // applied last.
        if (SpriteFrame* frame = builderSpriteFrame(p)) clip->setStencil(Sprite::createWithSpriteFrame(frame));
    } else if (n == "stencilRect") {
        // A filled rectangle in the clipping node's space.
        if (!p.getRect(rect)) return true;
        // The corners follow the outline in order, as a polygon needs; swapping two would make the
        // sides cross. For [10, 20, 100, 50] they are (10, 20), (110, 20), (110, 70) and (10, 70).
        const Vec2 corners[4] = {Vec2(rect.getMinX(), rect.getMinY()), Vec2(rect.getMaxX(), rect.getMinY()),
                                 Vec2(rect.getMaxX(), rect.getMaxY()), Vec2(rect.getMinX(), rect.getMaxY())};
        DrawNode* stencil = DrawNode::create();
        // Filled opaque white with a border of width 0, so the drawn shape is exactly the
        // rectangle.
        stencil->drawPolygon(corners, 4, Color4F(1, 1, 1, 1), 0.f, Color4F(0, 0, 0, 0));
        clip->setStencil(stencil);
    } else {
        return false;
    }
    return true;
}

// Shared by both label classes. The element type is spelled out so that getChoice can deduce its
// enum from it, and at namespace scope the array behind the list lives as long as the list itself.
const std::initializer_list<std::pair<const char*, TextAlignment>> kHorizontalAlignments = {
    {"left", TextAlignment::Left}, {"center", TextAlignment::Center}, {"right", TextAlignment::Right}};

bool applyLabelTTFProperty(LabelTTF* label, const BuilderProperty& p) {
    const std::string& n = p.name();
    std::string text;
    float f = 0.f;
    Size size;
    if (n == "text") {
        if (p.getString(text)) label->setString(text);
    } else if (n == "font") {
        if (p.getString(text)) label->setFontName(text);
    } else if (n == "fontSize") {
        // A value that is not a number has been logged by getFloat, so it leaves here; the report
        // below is for numbers that are out of range. A size of 0 is refused and the label keeps
        // the size it had.
        if (!p.getFloat(f)) return true;
        if (f > 0.f)
            label->setFontSize(f);
        else
            p.reportInvalid("a size above 0");
    } else if (n == "dimensions") {
        if (p.getSize(size)) label->setDimensions(size);
    } else if (n == "horizontalAlignment") {
        TextAlignment a = TextAlignment::Center;
        if (p.getChoice(kHorizontalAlignments, a)) label->setHorizontalAlignment(a);
    } else if (n == "verticalAlignment") {
        VerticalTextAlignment a = VerticalTextAlignment::Top;
        if (p.getChoice({{"top", VerticalTextAlignment::Top},
                         {"center", VerticalTextAlignment::Center},
                         {"bottom", VerticalTextAlignment::Bottom}},
                        a))
            label->setVerticalAlignment(a);
    } else {
        return applyBlend(label, p);
    }
    return true;
}

bool applyLabelBMFontProperty(LabelBMFont* label, const BuilderProperty& p) {
    const std::string& n = p.name();
    std::string text;
    float f = 0.f;
    if (n == "text") {
        if (p.getString(text)) label->setString(text);
    } else if (n == "fntFile") {
        if (nonEmptyName(p, text)) label->setFntFile(text);
    } else if (n == "width") {
        // The same two-step check as for a font size, except that 0 is a valid width and only
        // negative numbers are reported.
        if (!p.getFloat(f)) return true;
        if (f >= 0.f)
            label->setWidth(f);
        else
            p.reportInvalid("a width of 0 or more");
    } else if (n == "alignment") {
        TextAlignment a = TextAlignment::Left;
        if (p.getChoice(kHorizontalAlignments, a)) label->setAlignment(a);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void registerDisplayLoaders(NodeLoaderLibrary& library) {
    library.registerClass<Sprite>("Sprite", "NodeRGBA", applySpriteProperty);
    library.registerClass<Scale9Sprite>("Scale9Sprite", "NodeRGBA", applyScale9Property);
    // A progress timer is created around a sprite, so this class needs its own factory. The empty
    // sprite lets properties such as "percentage" be applied before, or without, a "frame" or
    // "file".
    library.registerClass<ProgressTimer>(
        "ProgressTimer", "NodeRGBA", [] { return ProgressTimer::create(Sprite::create()); }, applyProgressProperty);
    library.registerClass<ClippingNode>("ClippingNode", "Node", applyClippingProperty);
    library.registerClass<DrawNode>("DrawNode", "Node",
                                    [](DrawNode* node, const BuilderProperty& p) { return applyBlend(node, p); });
}

void registerLabelLoaders(NodeLoaderLibrary& library) {
    library.registerClass<LabelTTF>("LabelTTF", "NodeRGBA", applyLabelTTFProperty);
    library.registerClass<LabelBMFont>("LabelBMFont", "NodeRGBA", applyLabelBMFontProperty);
}

}  // namespace engine
