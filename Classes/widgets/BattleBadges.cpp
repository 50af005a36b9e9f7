/*
 * Builds two kinds of number badge and a toggle button with a caption. The badges get their
 * background, icon and number from buildBadge, and only then run initWithUI, which may restyle
 * those parts. The toggle wires three touch handlers that share moved_ and selected_: a touch
 * inside shows the pressed picture, a sideways slide cancels it, and a release inside flips the
 * selection and reports it.
 */
#include "widgets/BattleBadges.h"

#include <algorithm>

#include "shell/NewGameGuideManager.h"
#include "base/StringHelpers.h"
#include "widgets/ItemPictures.h"

using namespace engine;

namespace {

// The three parts of a badge: an empty background, the icon and the number
// label "Arial-BoldMT" 22 in yellow at (-14, 0).
void buildBadge(Node* badge, const char* icon, const char* text, Sprite*& background, Sprite*& iconSprite,
                LabelTTF*& number) {
    background = Sprite::create();
    badge->addChild(background, 1);
    iconSprite = CommonUtils::loadSprite(icon);
    badge->addChild(iconSprite, 1);
    number = itempictures::label(text, "Arial-BoldMT", 22, Size(), TextAlignment::Center, Color3B(252, 226, 50));
    number->setPosition(-14, 0);
    badge->addChild(number, 2);
}

}  // namespace

// ---- BattleEnergyNode ----

BattleEnergyNode* BattleEnergyNode::create() { return engine::make<BattleEnergyNode>(&BattleEnergyNode::init); }

bool BattleEnergyNode::init() {
    Node::init();
    buildBadge(this, "xuan_guan_bao_zi.png", "0", background_, icon_, number_);
    initWithUI();
    return true;
}

// Negative values are shown as 0, so -5 reads "0".
void BattleEnergyNode::setNumber(int n) { number_->setString(IntToString(std::max(n, 0))); }

BattleEnergyNodeBig* BattleEnergyNodeBig::create() {
    return engine::make<BattleEnergyNodeBig>(&BattleEnergyNodeBig::init);
}

void BattleEnergyNodeBig::initWithUI() {
    background_->setDisplayFrame(CommonUtils::loadSpriteFrame("xuan_guan_xiao_bei_1.png"));
    // The background starts as an empty sprite, so the frame has to be set before its width is
    // measured. Both parts are then placed from its left edge: a frame 100 wide puts the icon at
    // -41 and the number at 6.5.
    const float half = background_->getContentSize().width / 2;
    icon_->setPosition(9 - half, 0);
    number_->setPosition(56.5f - half, 0);
}

// ---- BattleRunCountNode ----

BattleRunCountNode* BattleRunCountNode::create() { return engine::make<BattleRunCountNode>(&BattleRunCountNode::init); }

bool BattleRunCountNode::init() {
    Node::init();
    buildBadge(this, "xuan_guan_dao_zi.png", "n/n", background_, icon_, number_);
    initWithUI();
    return true;
}

void BattleRunCountNode::setNumber(int remaining, int total) {
    number_->setString(IntToString(remaining) + "/" + IntToString(total));
}

// ---- RadioButtonNode ----

RadioButtonNode* RadioButtonNode::create(const char* normal, const char* pressed, const char* selectedMark,
                                         const char* caption, std::function<void(bool)> onChange) {
    return engine::make<RadioButtonNode>(&RadioButtonNode::initWith, normal, pressed, selectedMark, caption,
                                         std::move(onChange));
}

void RadioButtonNode::showPressed(bool pressed) {
    normal_->setVisible(!pressed);
    pressed_->setVisible(pressed);
}

bool RadioButtonNode::initWith(const char* normal, const char* pressed, const char* selectedMark, const char* caption,
                               std::function<void(bool)> onChange) {
    pressed_ = CommonUtils::loadSprite(pressed ? pressed : "");
    normal_ = CommonUtils::loadSprite(normal ? normal : "");
    mark_ = CommonUtils::loadSprite(selectedMark ? selectedMark : "");
    // The touch area is the size of the normal picture, so that picture must be loaded before this
    // call.
    ButtonNode::init(normal_->getContentSize());
    pressed_->setVisible(false);
    mark_->setVisible(false);
    addChild(pressed_);
    addChild(normal_);
    addChild(mark_);

    setTouchBegan([this](ButtonNode*, Touch* touch, Event*) {
        moved_ = false;
        const bool inside = isTouchInNode(touch);
        if (inside) showPressed(true);
        return inside;
    });
    setTouchMoved([this](ButtonNode*, Touch* touch, Event*) {
        // Only horizontal distance from the starting point counts. Once it passes the limit,
        // moved_ stays set until the touch ends, so sliding back does not restore the tap.
        if (std::abs(touch->getLocationInView().x - touch->getStartLocationInView().x) > kSlideLimit) {
            moved_ = true;
            showPressed(false);
        }
    });
    setTouchEnded([this, onChange](ButtonNode*, Touch* touch, Event*) {
        // The pressed picture goes whether or not the touch counts as a tap.
        showPressed(false);
        if (isTouchInNode(touch) && !moved_) {
            // The state and the mark change before onChange runs, so the callback sees the new
            // selection and may call setSelect to override it.
            selected_ = !selected_;
            mark_->setVisible(selected_);
            if (onChange) onChange(selected_);
            NewGameGuideManager::Self()->fireTrigger("select");
        }
        moved_ = false;
    });

    // A null caption adds no label; otherwise the text is anchored at its left edge and grows to
    // the right from 35.
    if (caption) {
        LabelTTF* label = itempictures::label(caption, "Arial-BoldMT", 32, Size(), TextAlignment::Left);
        label->enableShadow(Size(-1, -1), 1, 1);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(35, 0);
        addChild(label);
    }
    return true;
}

// Sets the state from code without calling onChange or firing the guide trigger, unlike a tap.
void RadioButtonNode::setSelect(bool selected) {
    selected_ = selected;
    mark_->setVisible(selected);
}
