/*
 * Sets up screen-sized scenes and layers, and keeps a layer's input registrations in step with its
 * settings and its time on stage. The touch and keypad setters store their value first and reach
 * the director's dispatchers only while the layer is running; otherwise onEnter applies what was
 * stored, and onExit takes it back. A separate flag records whether touch registration took place,
 * so unregistering twice does nothing. The colour layer builds on the same setup and keeps its
 * fill in the shared RGBA state.
 */
#include "engine/nodes/Scene.h"

#include <cstdio>

#include "engine/base/Director.h"
#include "engine/touch/TouchDispatcher.h"

namespace engine {

Scene* Scene::create() { return make<Scene>(&Scene::init); }

bool Scene::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() { return make<Layer>(&Layer::init); }

Layer::~Layer() {
    // Without a director there is no dispatcher to leave, so a layer that outlives it skips this
    // step.
    if (Director::hasInstance()) unregisterFromTouchDispatcher();
}

bool Layer::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (touchMode_ == TouchMode::OneByOne)
        d->addTargetedDelegate(this, touchPriority_, swallows_);
    else
        d->addStandardDelegate(this, touchPriority_);
    registered_ = true;
}

void Layer::unregisterFromTouchDispatcher() {
    if (!registered_) return;
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    // Both kinds are removed whatever the mode, because setTouchMode has already stored the new
    // mode when it calls this. The casts pick the overload, as a layer is both kinds of delegate.
    d->removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    d->removeDelegate(static_cast<StandardTouchDelegate*>(this));
    registered_ = false;
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    Node::onEnter();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
}

void Layer::onExit() {
    if (touchEnabled_) unregisterFromTouchDispatcher();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

void Layer::setTouchEnabled(bool on) {
    if (touchEnabled_ == on) return;
    touchEnabled_ = on;
    if (!running_) return;
    if (on)
        registerWithTouchDispatcher();
    else
        unregisterFromTouchDispatcher();
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    if (touchEnabled_ && running_) {
        unregisterFromTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    // A layer not registered now just keeps the number, which its next registration passes on.
    if (touchEnabled_ && running_ && registered_) {
        TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
        if (touchMode_ == TouchMode::OneByOne)
            d->setPriority(priority, static_cast<TargetedTouchDelegate*>(this));
        else
            d->setPriority(priority, static_cast<StandardTouchDelegate*>(this));
    }
}

void Layer::setKeypadEnabled(bool on) {
    if (keypadEnabled_ == on) return;
    keypadEnabled_ = on;
    if (!running_) return;
    KeypadDispatcher* k = Director::getInstance()->getKeypadDispatcher();
    if (on)
        k->addDelegate(this);
    else
        k->removeDelegate(this);
}

LayerRGBA* LayerRGBA::create() { return make<LayerRGBA>(&LayerRGBA::init); }

LayerColor* LayerColor::create() {
    Size s = Director::getInstance()->getWinSize();
    return create(Color4B(0, 0, 0, 0), s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return make<LayerColor>(&LayerColor::initWithColor, color, width, height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Must run before setContentSize below, since it sets the window's size, which the requested
    // one then replaces.
    Layer::init();
    // Written straight into the state, so nothing cascades to children here. Color4B(255, 0, 0,
    // 128) gives colour (255, 0, 0) and opacity 128.
    rgba_.realColor = rgba_.displayedColor = Color3B(color.r, color.g, color.b);
    rgba_.realOpacity = rgba_.displayedOpacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

std::string LayerColor::getDescriptionDetail() const {
    char buf[64];
    // Prints the layer's own values, not those displayed after a parent's tint. Four three-digit
    // channels take 23 characters, well within the buffer.
    std::snprintf(buf, sizeof buf, "color=(%d,%d,%d,%d)", rgba_.realColor.r, rgba_.realColor.g, rgba_.realColor.b,
                  rgba_.realOpacity);
    return buf;
}

}  // namespace engine
