// A push button: a nine-slice background and a title label per state.
//
// Each state (normal, highlighted, disabled, selected) can have its own
// background, title text and title colour; a state without its own uses the
// normal one. The button's size is its preferred size when one is set;
// otherwise the background fits the title plus the margins.
//
// Touch: a touch that begins inside an enabled, visible button presses it
// (highlighted, TouchDown); moves report TouchDragInside or TouchDragOutside
// and highlight the button only while the finger is inside; the end reports
// TouchUpInside or TouchUpOutside, a cancel TouchCancel. A disabled button
// takes no touch and reports nothing. With zoom on touch down (the default)
// the pressed button grows to kControlButtonZoomScale and shrinks back when
// released, each over kControlButtonZoomDuration seconds.
#pragma once

#include <map>
#include <string>

#include "engine/widgets/Control.h"
#include "engine/widgets/TrackedTouch.h"

namespace engine {

class Scale9Sprite;
class LabelProtocol;

constexpr float kControlButtonZoomScale = 1.1f;
constexpr float kControlButtonZoomDuration = 0.05f;

class ControlButton : public Control {
public:
    // No title, an empty background.
    static ControlButton* create();
    static ControlButton* create(Scale9Sprite* background);
    // `titleLabel` should show text (a LabelProtocol node); any other node is
    // shown as it is, without per-state titles. Either may be null.
    static ControlButton* create(Node* titleLabel, Scale9Sprite* background);
    // A TTF title on an empty background.
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    bool initWithLabelAndBackgroundSprite(Node* titleLabel, Scale9Sprite* background);
    const char* getDescriptionClass() const override { return "ControlButton"; }

    void setTitleForState(const std::string& title, ControlState state);
    std::string getTitleForState(ControlState state) const;
    void setTitleColorForState(const Color3B& color, ControlState state);
    Color3B getTitleColorForState(ControlState state) const;
    void setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state);
    Scale9Sprite* getBackgroundSpriteForState(ControlState state) const;
    // The background shown now.
    Scale9Sprite* getBackgroundSprite() const { return shownBackground_; }
    Node* getTitleLabel() const { return titleLabel_; }
    // The title shown now.
    std::string getCurrentTitle() const;

    // A preferred size of (0, 0) lets the background fit the title again.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setAdjustBackgroundImage(bool on);
    bool doesAdjustBackgroundImage() const { return adjustBackground_; }
    // Space around the title when the background fits it.
    void setMargins(float horizontal, float vertical);
    float getHorizontalMargin() const { return marginH_; }
    float getVerticalMargin() const { return marginV_; }
    // Where the title sits, as a fraction of the button's size.
    void setLabelAnchorPoint(const Vec2& anchor);
    const Vec2& getLabelAnchorPoint() const { return labelAnchor_; }

    void setZoomOnTouchDown(bool on) { zoomOnTouchDown_ = on; }
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }
    bool isPushed() const { return pushed_; }

    void setHighlighted(bool on) override;
    void needsLayout() override;

    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    static constexpr int kZoomActionTag = 0x5a00b;
    static constexpr float kDefaultHorizontalMargin = 12.f;
    static constexpr float kDefaultVerticalMargin = 2.f;

protected:
    // Ends the press without reporting anything.
    void releasePress();

    Node* titleLabel_ = nullptr;          // a child
    LabelProtocol* titleText_ = nullptr;  // the label's text, when it has one
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color3B> titleColors_;
    std::map<ControlState, RefPtr<Scale9Sprite>> backgrounds_;  // children
    Scale9Sprite* shownBackground_ = nullptr;
    Size preferredSize_;
    bool adjustBackground_ = true;
    float marginH_ = kDefaultHorizontalMargin, marginV_ = kDefaultVerticalMargin;
    Vec2 labelAnchor_{0.5f, 0.5f};
    bool zoomOnTouchDown_ = true;
    bool pushed_ = false;
    bool ready_ = false;
    TrackedTouch tracked_;
};

}  // namespace engine
