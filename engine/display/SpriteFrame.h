// A sprite frame: a rectangle of a texture (possibly stored rotated by 90
// degrees), the offset of its trimmed centre, the untrimmed original size,
// its name, and the frame-list file it came from.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/display/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // A frame of the picture file `file` (through the texture cache) showing `rect`.
    static SpriteFrame* create(const std::string& file, const Rect& rect);

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* t) { texture_ = t; }
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& r) { rect_ = r; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool r) { rotated_ = r; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& o) { offset_ = o; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& s) { originalSize_ = s; }

    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    // The frame-list file the frame was loaded from ("" for frames made in code).
    const std::string& getSourceFile() const { return sourceFile_; }
    void setSourceFile(const std::string& f) { sourceFile_ = f; }
    // True for the stand-in frame given when a named frame does not exist.
    bool isBlank() const { return blank_; }
    void setBlank(bool b) { blank_ = b; }

    SpriteFrame* clone() const;

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_, sourceFile_;
    bool blank_ = false;
};

}  // namespace engine
