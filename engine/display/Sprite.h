// A sprite: a node showing a rectangle of a texture, tinted by its colour and
// opacity. Its content size is the original (untrimmed) size of the frame it
// shows. Nothing is drawn on screen; between RenderTexture::begin and end a
// visited sprite is drawn into that render texture (see RenderTexture.h).
#pragma once

#include <string>

#include "engine/display/GLProgram.h"
#include "engine/display/SpriteFrame.h"
#include "engine/display/Texture2D.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Protocols.h"

namespace engine {

// One corner of a sprite's quad: position in the sprite's space, colour and
// texture coordinates (0..1, v downwards).
struct QuadCorner {
    Vec2 vertex;
    Color4B color;
    Vec2 uv;
};
struct SpriteQuad {
    QuadCorner bl, br, tl, tr;
};

class Sprite : public NodeRGBA, public BlendProtocol {
public:
    // An empty sprite: no texture, zero size.
    static Sprite* create();
    // The whole picture file (a missing file gives a small placeholder texture
    // and a log line).
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // A null frame gives an empty sprite and a log line.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A missing frame gives the cache's blank frame (named as asked) and a log line.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    const char* getDescriptionClass() const override { return "Sprite"; }
    // frame="<name>" or file="<picture>", plus flip markers.
    std::string getDescriptionDetail() const override;

    // Replaces the texture and keeps the texture rect; the texture's key
    // becomes the file shown in inspection.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // Shows a window of the texture; the content size becomes the rect's size.
    void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    const Vec2& getOffsetPosition() const { return offset_; }

    virtual void setDisplayFrame(SpriteFrame* frame);
    // True when the sprite shows that frame's texture and rectangle.
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame shown now (a new frame when the sprite was set up from a texture).
    SpriteFrame* displayFrame() const;
    // Name of the frame shown ("" when set from a texture or file).
    const std::string& getFrameName() const { return frameName_; }
    // The picture file the sprite was made from ("" otherwise).
    const std::string& getFileName() const { return fileName_; }

    void setFlipX(bool on) { flipX_ = on; }
    bool isFlipX() const { return flipX_; }
    void setFlipY(bool on) { flipY_ = on; }
    bool isFlipY() const { return flipY_; }

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    // The part of the content area the texture rect covers, in the sprite's
    // space: the rect's size centred in the content size, moved by the frame
    // offset (mirrored by the flips). Equal to the content area for untrimmed
    // frames.
    Rect drawnRect() const;
    // The four corners as they would be drawn: positions from drawnRect, the displayed colour and opacity, uv from the texture rect (with
    // flips applied).
    SpriteQuad getQuad() const;

    // The program a custom draw uses: the shader cache's position, texture
    // and colour program unless one is set (null goes back to it).
    void setShaderProgram(GLProgram* program);
    GLProgram* getShaderProgram() const;
    // The server-side capabilities the sprite draws with (see gl::enableServerState).
    void setGLServerState(unsigned state) { glServerState_ = state; }
    unsigned getGLServerState() const { return glServerState_; }

    void draw() override;

protected:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offset_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
    std::string frameName_, fileName_;
    RefPtr<GLProgram> program_;
    unsigned glServerState_ = 0;
};

}  // namespace engine
