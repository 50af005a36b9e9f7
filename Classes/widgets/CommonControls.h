// Reusable controls: the standard labelled push button and the star rows that
// show a rarity or star level from 0 to 30 as up to six stars in five tiers.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/widgets/ControlButton.h"

namespace CommonControls {

// Style 0 is the only style with pictures and a font; other values set none.
enum ButtonStyle {
    ButtonStyleNormal = 0,
};

// A layer holding a control button with a centred TTF label. The click
// callback runs when a touch is lifted inside the button, unless the layer
// itself takes touches and saw the finger travel more than 5 points (it does
// not by default). Leaving the running scene releases the callback; a button
// that enters again needs setClickBack before it reacts.
class ButtonNormal : public engine::Layer {
public:
    static constexpr float kMoveTolerance = 5.f;
    static constexpr const char* kFontName = "GurmukhiMN-Bold";
    static constexpr const char* kNormalImage = "wu_jiang_xin_an_niu_up.png";
    static constexpr const char* kHighlightedImage = "wu_jiang_xin_an_niu_down.png";
    static constexpr const char* kDisabledImage = "wu_jiang_xin_an_niu_hui.png";

    static ButtonNormal* create(const std::string& text, engine::CallFunc* clickCallback, float width, float height,
                                ButtonStyle style, int priority, float fontSize);
    const char* getDescriptionClass() const override { return "ButtonNormal"; }
    void onExit() override;

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Sets the control button's touch priority.
    void setTouchPriority(int priority) override;

    // The label shows the stored colour when enabled, black when disabled.
    void setEnable(bool on);
    void setColor(const engine::Color3B& color);
    void setClickBack(engine::CallFunc* callback);
    void touchMove() {}

    engine::ControlButton* getControlButton() const { return button_; }
    engine::LabelTTF* getLabel() const { return label_; }
    engine::CallFunc* getClickBack() const { return callback_; }
    bool isMoved() const { return moved_; }

private:
    bool init(const std::string& text, engine::CallFunc* clickCallback, float width, float height, ButtonStyle style,
              int priority, float fontSize);
    void onClick(engine::Ref* sender, engine::ControlEvent event);

    int priority_ = 0;
    engine::RefPtr<engine::CallFunc> callback_;
    engine::ControlButton* button_ = nullptr;  // a child
    engine::LabelTTF* label_ = nullptr;        // a child of the button
    engine::Color3B restoreColor_ = engine::Color3B(255, 255, 255);
    bool moved_ = false;
};

// What a star row shows for a level: how many stars, in which picture, and
// the placeholder picture of the empty slots. Levels outside 0..30 show
// nothing (empty names).
struct StarTier {
    int count = 0;
    std::string star;
    std::string placeholder;
};
StarTier starTierForLevel(int level);

constexpr int kStarSlots = 6;

// A row of six slots growing to the right from the node's origin; sprites at
// scale 1; empty slots show the placeholder when asked, in every tier.
class StarLevelNode : public engine::Node {
public:
    static StarLevelNode* create(int level, float spacing, bool placeholders);
    const char* getDescriptionClass() const override { return "StarLevelNode"; }

private:
    void build(int level, float spacing, bool placeholders);
};

// A row centred on the node, sprites at scale 0.85; the first tier (levels
// 0-6) never shows placeholders.
class StarLevel : public engine::Node {
public:
    static constexpr float kStarScale = 0.85f;
    static StarLevel* create(int level, float spacing, bool placeholders);
    const char* getDescriptionClass() const override { return "StarLevel"; }

private:
    void build(int level, float spacing, bool placeholders);
};

}  // namespace CommonControls
