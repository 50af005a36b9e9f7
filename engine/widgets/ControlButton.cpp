/*
 * Draws a button from a title node and one background per state, and turns a tracked touch into
 * control events. Titles, colours and backgrounds sit in maps by state, and a state without an
 * entry uses the Normal one. Changes of content or state end in needsLayout, which applies the
 * current state's look and then works out the size. A press runs from ccTouchBegan to ended or
 * cancelled, with tracked_ and pushed_ marking it and the highlight following the finger;
 * releasePress closes it.
 */
#include "engine/widgets/ControlButton.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/labels/LabelTTF.h"
#include "engine/nodes/Protocols.h"

namespace engine {

ControlButton* ControlButton::create() { return create(nullptr, Scale9Sprite::create()); }

ControlButton* ControlButton::create(Scale9Sprite* background) { return create(nullptr, background); }

ControlButton* ControlButton::create(Node* titleLabel, Scale9Sprite* background) {
    return make<ControlButton>(&ControlButton::initWithLabelAndBackgroundSprite, titleLabel, background);
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return create(LabelTTF::create(title, fontName, fontSize), Scale9Sprite::create());
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* titleLabel, Scale9Sprite* background) {
    Control::init();
    if (titleLabel) {
        titleLabel_ = titleLabel;
        // Stays null for a node without text; such a title is still coloured, measured and placed,
        // but the titles set per state don't reach it.
        titleText_ = dynamic_cast<LabelProtocol*>(titleLabel);
        if (!titleText_) log("ControlButton: the title node %s shows no text", titleLabel->getDescriptionClass());
        titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(titleLabel, 1);
        // The label's own text becomes the Normal title; without this the first layout would set
        // it to an empty string.
        if (titleText_) titles_[ControlState::Normal] = titleText_->getString();
        if (auto* rgba = dynamic_cast<RGBAProtocol*>(titleLabel)) titleColors_[ControlState::Normal] = rgba->getColor();
    }
    if (background) setBackgroundSpriteForState(background, ControlState::Normal);
    // Until this is set needsLayout returns at once, so the setters called above don't lay out a
    // half-built button.
    ready_ = true;
    needsLayout();
    return true;
}

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
    titles_[state] = title;
    needsLayout();
}

std::string ControlButton::getTitleForState(ControlState state) const {
    auto it = titles_.find(state);
    if (it == titles_.end()) it = titles_.find(ControlState::Normal);
    return it == titles_.end() ? std::string() : it->second;
}

void ControlButton::setTitleColorForState(const Color3B& color, ControlState state) {
    titleColors_[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
    auto it = titleColors_.find(state);
    if (it == titleColors_.end()) it = titleColors_.find(ControlState::Normal);
    return it == titleColors_.end() ? Color3B::white() : it->second;
}

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state) {
    auto it = backgrounds_.find(state);
    if (it != backgrounds_.end()) {
        // Without this return, setting the same sprite again would clean it up and take it out of
        // the tree first.
        if (it->second.get() == sprite) return;
        if (shownBackground_ == it->second.get()) shownBackground_ = nullptr;
        removeChild(it->second.get(), true);
        backgrounds_.erase(it);
    }
    if (sprite) {
        backgrounds_[state] = sprite;
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Hidden until needsLayout decides which background shows.
        sprite->setVisible(false);
        addChild(sprite, 0);
        if (preferredSize_.width > 0.f || preferredSize_.height > 0.f) sprite->setPreferredSize(preferredSize_);
    }
    needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(ControlState state) const {
    auto it = backgrounds_.find(state);
    if (it == backgrounds_.end()) it = backgrounds_.find(ControlState::Normal);
    return it == backgrounds_.end() ? nullptr : it->second.get();
}

std::string ControlButton::getCurrentTitle() const { return titleText_ ? titleText_->getString() : std::string(); }

void ControlButton::setPreferredSize(const Size& size) {
    preferredSize_ = size;
    // One positive side is enough to stop following the title. With (120, 0) and a title of 80 x
    // 20, the backgrounds get 120 x 0 and the button becomes 120 x 20.
    adjustBackground_ = size.width <= 0.f && size.height <= 0.f;
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool on) {
    adjustBackground_ = on;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    marginH_ = horizontal;
    marginV_ = vertical;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& anchor) {
    labelAnchor_ = anchor;
    needsLayout();
}

void ControlButton::needsLayout() {
    if (!ready_) return;
    ControlState state = getState();
    // Text comes before measuring, because the title's box below depends on it; a longer title for
    // one state can therefore resize the button when that state shows.
    if (titleText_) titleText_->setString(getTitleForState(state));
    if (auto* rgba = dynamic_cast<RGBAProtocol*>(titleLabel_)) rgba->setColor(getTitleColorForState(state));

    shownBackground_ = getBackgroundSpriteForState(state);
    for (auto& kv : backgrounds_) kv.second->setVisible(kv.second.get() == shownBackground_);

    Size title;
    if (titleLabel_) {
        Rect box = titleLabel_->boundingBox();
        title = box.size;
    }
    // A title of 60 x 20 with margins 10 and 5 gives a background of 80 x 30.
    Size back = adjustBackground_ ? Size(title.width + 2.f * marginH_, title.height + 2.f * marginV_) : preferredSize_;
    for (auto& kv : backgrounds_) kv.second->setPreferredSize(back);
    // The content size is also the touch area, so it covers the title even where the background is
    // smaller.
    Size size(std::max(back.width, title.width), std::max(back.height, title.height));
    setContentSize(size);
    Vec2 centre(size.width / 2.f, size.height / 2.f);
    for (auto& kv : backgrounds_) kv.second->setPosition(centre);
    // The label anchor is a fraction of the button's size; as the title is anchored at its middle,
    // (0.5, 0.5) centres it.
    if (titleLabel_) titleLabel_->setPosition(Vec2(size.width * labelAnchor_.x, size.height * labelAnchor_.y));
}

void ControlButton::setHighlighted(bool on) {
    // Compared before the base call overwrites highlighted_. An unchanged value still lays out but
    // starts no zoom.
    bool changed = on != highlighted_;
    Control::setHighlighted(on);
    if (!changed || !zoomOnTouchDown_) return;
    // A quick press and release would otherwise leave two zooms pulling the scale to different
    // values.
    stopActionByTag(kZoomActionTag);
    float scale = on ? kControlButtonZoomScale : 1.f;
    if (!running_) {
        // No frames reach a button out of the scene.
        setScale(scale);
        return;
    }
    Action* zoom = ScaleTo::create(kControlButtonZoomDuration, scale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

// Ends a press without sending any event; callers that report one do so afterwards, so their
// handlers see a button already released.
void ControlButton::releasePress() {
    tracked_.clear();
    pushed_ = false;
    if (highlighted_) setHighlighted(false);
}

bool ControlButton::ccTouchBegan(Touch* touch, Event*) {
    // One finger at a time: a second touch is refused, not claimed, and can go on to other
    // delegates.
    if (!touch || tracked_.busy()) return false;
    if (pushed_) releasePress();  // its end never arrived
    if (!enabled_ || !isVisibleInTree() || !isTouchInside(touch)) return false;
    tracked_.track(touch);
    pushed_ = true;
    setHighlighted(true);
    // Nothing of the button is read after this call: a handler may drop the last reference, and
    // the one held inside the call ends with it.
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void ControlButton::ccTouchMoved(Touch* touch, Event*) {
    if (!tracked_.is(touch)) return;
    // A button disabled or selected during the press loses its highlight and sends no drag events,
    // but keeps tracking the touch so that its end still releases the press.
    if (!enabled_ || !pushed_ || selected_) {
        if (highlighted_) setHighlighted(false);
        return;
    }
    if (isTouchInside(touch)) {
        // The checks spare a layout on each move; the highlight changes only when the finger
        // crosses the edge.
        if (!highlighted_) setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::TouchDragInside);
    } else {
        if (highlighted_) setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::TouchDragOutside);
    }
}

void ControlButton::ccTouchEnded(Touch* touch, Event*) {
    if (!tracked_.is(touch)) return;
    RefPtr<ControlButton> keep(this);
    // Tested before releasePress, which can change the scale and the size and with them the area
    // tested.
    bool inside = isTouchInside(touch);
    releasePress();
    // A button disabled while pressed reports nothing.
    if (!enabled_) return;
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void ControlButton::ccTouchCancelled(Touch* touch, Event*) {
    if (!tracked_.is(touch)) return;
    RefPtr<ControlButton> keep(this);
    releasePress();
    if (enabled_) sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void ControlButton::onExit() {
    // The base goes first because setHighlighted reads running_; while that is set, it would start
    // a zoom action instead of setting the scale.
    Control::onExit();
    // Out of the scene now, so the zoom goes back at once.
    if (pushed_) releasePress();
}

}  // namespace engine
