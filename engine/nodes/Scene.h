// Scenes and layers. A scene is the root of what the director runs; a layer
// is a full-screen node that can receive touches and keypad keys.
#pragma once

#include "engine/nodes/Node.h"
#include "engine/touch/KeypadDispatcher.h"
#include "engine/touch/Touch.h"

namespace engine {

// Sized to the design area, anchored at its centre, positioned by its corner.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* getDescriptionClass() const override { return "Scene"; }
};

enum class TouchMode { AllAtOnce, OneByOne };

// Registers with the touch dispatcher while it runs and touch is enabled:
// one-by-one mode as a swallowing targeted delegate at its touch priority,
// all-at-once mode as a standard delegate. The default handlers claim nothing.
class Layer : public Node, public TargetedTouchDelegate, public StandardTouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    ~Layer() override;
    bool init() override;
    const char* getDescriptionClass() const override { return "Layer"; }

    void onEnter() override;
    void onExit() override;

    virtual void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    virtual void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool on) { swallows_ = on; }
    bool isSwallowsTouches() const { return swallows_; }
    // How the layer registers; override to register differently.
    virtual void registerWithTouchDispatcher();
    void unregisterFromTouchDispatcher();

    virtual void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return keypadEnabled_; }

protected:
    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallows_ = true;
    bool keypadEnabled_ = false;
    bool registered_ = false;
};

class LayerRGBA : public Layer, public RGBAProtocol {
public:
    static LayerRGBA* create();
    const char* getDescriptionClass() const override { return "LayerRGBA"; }
    ENGINE_RGBA_PROTOCOL_IMPL(rgba_)

protected:
    RGBAState rgba_;
};

// A layer filled with one colour (nothing is drawn; colour, opacity and
// blending are kept for inspection).
class LayerColor : public LayerRGBA {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    const char* getDescriptionClass() const override { return "LayerColor"; }
    std::string getDescriptionDetail() const override;
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

protected:
    BlendFunc blend_{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
};

}  // namespace engine
