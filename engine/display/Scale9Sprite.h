// A nine-slice sprite: a picture cut by its cap insets into corners that keep
// their size, edges that stretch one way and a centre that stretches both
// ways, shown at a preferred size. The cap insets are the centre rectangle in
// the picture's own coordinates (origin top-left). An empty (zero) rectangle
// means the centre third of the picture. Nothing is drawn on screen; between
// RenderTexture::begin and end it draws its content area as an opaque box.
#pragma once

#include <string>

#include "engine/display/SpriteFrame.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Protocols.h"

namespace engine {

class Scale9Sprite : public NodeRGBA, public BlendProtocol {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    // Missing frames give the cache's blank frame and a log line.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    bool init() override;
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);

    const char* getDescriptionClass() const override { return "Scale9Sprite"; }
    // frame="<name>" or file="<picture>", plus the cap insets.
    std::string getDescriptionDetail() const override;

    // Replaces the picture; the preferred size stays.
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    const std::string& getFrameName() const { return frameName_; }
    const std::string& getFileName() const { return fileName_; }
    // Size of the picture before slicing.
    const Size& getOriginalSize() const { return originalSize_; }

    // The preferred size is the content size; setting one sets the other.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return contentSize_; }
    void setContentSize(const Size& size) override;

    void setCapInsets(const Rect& insets);
    // The insets as given (zero when the centre third is used).
    const Rect& getCapInsets() const { return capInsets_; }
    // The centre rectangle in use (the centre third for zero insets).
    Rect getEffectiveCapInsets() const;
    // Widths of the four borders; setting one keeps the other three.
    float getInsetLeft() const;
    float getInsetTop() const;
    float getInsetRight() const;
    float getInsetBottom() const;
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    void draw() override;

private:
    void setInsets(float left, float top, float right, float bottom);

    RefPtr<SpriteFrame> frame_;
    std::string frameName_, fileName_;
    Size originalSize_;
    Rect capInsets_;
    BlendFunc blend_{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
};

}  // namespace engine
