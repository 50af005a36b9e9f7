/*
 * Makes frames, each a texture with a rectangle and trim data; the shorter create calls and
 * clone() all go through the full create.
 */
#include "engine/display/SpriteFrame.h"

#include "engine/display/TextureCache.h"

namespace engine {

// An upright, untrimmed frame: no offset, and the original size is the rect's own.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return make<SpriteFrame>([&](SpriteFrame* f) {
        f->texture_ = texture;
        f->rect_ = rect;
        f->rotated_ = rotated;
        f->offset_ = offset;
        f->originalSize_ = originalSize;
    });
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    SpriteFrame* f = create(TextureCache::getInstance()->addImage(file), rect);
    f->name_ = file;
    return f;
}

// The copy shares the texture; only the frame's own fields are duplicated.
SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* f = create(texture_, rect_, rotated_, offset_, originalSize_);
    f->name_ = name_;
    f->sourceFile_ = sourceFile_;
    f->blank_ = blank_;
    return f;
}

}  // namespace engine
