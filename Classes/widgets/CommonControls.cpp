/*
 * Provides a text button built on a control button, and rows of star pictures computed from a
 * level. A button click goes from the inner control to onClick, which runs the stored callback
 * unless the layer has recorded a drag. For stars, starTierForLevel turns the level into a count
 * and two picture names, and both row classes pass that result to buildStarRow, differing in
 * starting position, scale and the handling of placeholders.
 */
#include "widgets/CommonControls.h"

#include <cmath>

#include "widgets/CommonUtils.h"

using namespace engine;

namespace CommonControls {

// ---- ButtonNormal ----

ButtonNormal* ButtonNormal::create(const std::string& text, CallFunc* clickCallback, float width, float height,
                                   ButtonStyle style, int priority, float fontSize) {
    return engine::make<ButtonNormal>(&ButtonNormal::init, text, clickCallback, width, height, style, priority,
                                      fontSize);
}

bool ButtonNormal::init(const std::string& text, CallFunc* clickCallback, float width, float height, ButtonStyle style,
                        int priority, float fontSize) {
    Layer::init();
    priority_ = priority;
    bool styled = style == ButtonStyleNormal;

    label_ = LabelTTF::create(text, styled ? kFontName : "", fontSize);
    label_->setColor(restoreColor_);

    if (styled) {
        button_ = ControlButton::create(CommonUtils::loadScale9Sprite(kNormalImage));
        button_->setBackgroundSpriteForState(CommonUtils::loadScale9Sprite(kHighlightedImage),
                                             ControlState::Highlighted);
        button_->setBackgroundSpriteForState(CommonUtils::loadScale9Sprite(kDisabledImage), ControlState::Disabled);
    } else {
        button_ = ControlButton::create();
    }
    // Lower values are served first, so the inner button gets a touch before a layer registered at
    // the given priority.
    button_->setTouchPriority(priority - 1);
    button_->setZoomOnTouchDown(false);
    button_->setPreferredSize(Size(width, height));
    button_->addTargetWithActionForControlEvents(this, &ButtonNormal::onClick, ControlEvent::TouchUpInside);

    label_->setPosition(width / 2, height / 2);
    button_->addChild(label_);
    addChild(button_);
    callback_ = clickCallback;
    return true;
}

void ButtonNormal::onClick(Ref*, ControlEvent) {
    // moved_ changes only in the layer's own touch handlers; while the layer takes no touches it
    // stays false and blocks nothing.
    if (!callback_ || moved_) return;
    // The callback may remove this button, and onExit then clears callback_. The two references
    // keep both the running action and the button alive until execute returns.
    RefPtr<CallFunc> keep(callback_);
    RefPtr<ButtonNormal> self(this);
    keep->execute();
}

void ButtonNormal::onExit() {
    callback_ = nullptr;
    Layer::onExit();
}

bool ButtonNormal::ccTouchBegan(Touch*, Event*) {
    // A drag recorded for the previous touch would otherwise block this click too.
    moved_ = false;
    return true;
}

void ButtonNormal::ccTouchMoved(Touch* touch, Event*) {
    // The distance is measured from where the touch started, and the flag stays set even if the
    // finger comes back.
    Vec2 d = touch->getLocation() - touch->getStartLocation();
    if (std::sqrt(d.x * d.x + d.y * d.y) > kMoveTolerance) moved_ = true;
}

void ButtonNormal::ccTouchEnded(Touch*, Event*) {}

void ButtonNormal::setTouchPriority(int priority) { button_->setTouchPriority(priority); }

void ButtonNormal::setEnable(bool on) {
    button_->setEnabled(on);
    label_->setColor(on ? restoreColor_ : Color3B(0, 0, 0));
}

void ButtonNormal::setColor(const Color3B& color) {
    label_->setColor(color);
    // Stored so that setEnable(true) can bring this colour back after the black of the disabled
    // state.
    restoreColor_ = color;
}

void ButtonNormal::setClickBack(CallFunc* callback) { callback_ = callback; }

// ---- star rows ----

StarTier starTierForLevel(int level) {
    if (level < 0 || level > 30) return {};
    if (level <= 6) return {level, "huo_d_zhu_xing_5.png", "wu_jiang_xin_xing_xing_di.png"};
    // Each further tier of six levels uses the next star picture; its
    // placeholder is the star of the tier below.
    int tier = (level - 1) / 6;  // 1..4
    // Subtracting 1 before dividing keeps a full row in its own tier: level 12 gives tier 1 with 6
    // stars, level 13 gives tier 2 with 1. Level 13 thus uses star picture 3 and placeholder
    // picture 4; level 30 ends at pictures 1 and 2.
    StarTier t;
    t.count = level - tier * 6;
    t.star = "huo_d_zhu_xing_" + std::to_string(5 - tier) + ".png";
    t.placeholder = "huo_d_zhu_xing_" + std::to_string(6 - tier) + ".png";
    return t;
}

namespace {

void buildStarRow(Node* row, const StarTier& tier, float x0, float spacing, float scale, bool placeholders) {
    for (int i = 0; i < kStarSlots; ++i) {
        const std::string* picture = nullptr;
        if (i < tier.count)
            picture = &tier.star;
        else if (placeholders && !tier.placeholder.empty())
            picture = &tier.placeholder;
        // A skipped slot keeps its place, since positions follow the slot index. Levels out of
        // range end here for all six slots, so no empty name is passed to the sprite loader.
        if (!picture) continue;
        Sprite* s = CommonUtils::loadSprite(*picture);
        s->setPosition(x0 + i * spacing, 0);
        s->setScale(scale);
        row->addChild(s);
    }
}

}  // namespace

StarLevelNode* StarLevelNode::create(int level, float spacing, bool placeholders) {
    return engine::make<StarLevelNode>(&StarLevelNode::build, level, spacing, placeholders);
}

void StarLevelNode::build(int level, float spacing, bool placeholders) {
    buildStarRow(this, starTierForLevel(level), 0.f, spacing, 1.f, placeholders);
}

StarLevel* StarLevel::create(int level, float spacing, bool placeholders) {
    return engine::make<StarLevel>(&StarLevel::build, level, spacing, placeholders);
}

void StarLevel::build(int level, float spacing, bool placeholders) {
    StarTier tier = starTierForLevel(level);
    if (level >= 0 && level <= 6) placeholders = false;
    // The width counts the slots that will be drawn: all six with placeholders, otherwise just the
    // stars.
    int n = (placeholders || tier.count > 5) ? kStarSlots : tier.count;
    // Centres n sprites on the origin. At spacing 20, three stars start at -20 and end at 20, and
    // six slots run from -50 to 50.
    float x0 = (1 - n) * spacing / 2;
    buildStarRow(this, tier, x0, spacing, kStarScale, placeholders);
}

}  // namespace CommonControls
