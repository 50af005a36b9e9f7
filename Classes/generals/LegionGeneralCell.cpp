/*
 * Builds the tall general cards, the window frame they share and the horizontal table that carries
 * them. A cell starts with an empty container; setUnlocked(false) or setGeneral fills it and wipes
 * what was drawn before, so setMark has to come earlier and setSelected later. A touch shows the
 * pressed look at once, stops counting as a tap after a sideways drag, and on release runs the
 * cell's callback or opens the training page. The table layer forwards its touches to the
 * TableView by hand.
 */
#include "generals/LegionGeneralCell.h"

#include <cmath>
#include <string>

#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/WindowEntry.h"
#include "data/GameData.h"
#include "generals/CLayerTrainSecPage.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/BigPortraits.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr float kPressedScale = 0.98f;
constexpr float kCardY = 323.f;
constexpr float kButtonY = 43.f;
const engine::Color3B kCaption(68, 51, 51);
const engine::Color3B kValue(157, 0, 8);
const engine::Vec2 kLeftMiddle(0.f, 0.5f);
const engine::Vec2 kBottomLeft(0.f, 0.f);

engine::Sprite* picture(engine::Node* parent, const std::string& frame, float x, float y, int z) {
    auto* s = CommonUtils::loadSprite(frame);
    s->setPosition(x, y);
    parent->addChild(s, z);
    return s;
}

// With a box the text is centred in a fixed area, so 7 and 120 share the same middle; without one
// the label takes the size of its text and the anchor decides which side stays put.
engine::LabelTTF* text(engine::Node* parent, const std::string& value, float size, const engine::Color3B& colour,
                       float x, float y, const engine::Vec2& anchor, const engine::Size& box = engine::Size()) {
    auto* l = box.width > 0 ? engine::LabelTTF::create(value, "FZDaHei-B02S", size, box, engine::TextAlignment::Center,
                                                       engine::VerticalTextAlignment::Center)
                            : engine::LabelTTF::create(value, "FZDaHei-B02S", size);
    l->setColor(colour);
    l->setAnchorPoint(anchor);
    l->setPosition(x, y);
    parent->addChild(l, 3);
    return l;
}

}  // namespace

engine::Node* buildLegionWindow(engine::Layer* window, int priority) {
    hollin::takeTouches(window, priority);
    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    background->setScale(1.44f);
    // Depth -2 keeps the picture behind the container, which is added at the default depth 0.
    window->addChild(background, -2);
    auto* container = engine::Node::create();
    container->setName("container");
    container->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    window->addChild(container);
    return container;
}

CommonUtils::ButtonNode* legionButton(const std::string& normal, const std::string& pressed, std::function<void()> fn,
                                      int priority, const engine::Size& size) {
    CommonUtils::ButtonNode* b =
        CommonUtils::getButton(CommonUtils::loadSprite(normal), CommonUtils::loadSprite(pressed), std::move(fn), size);
    // A null button is handed back to the caller as it is.
    if (b) b->setPriority(priority);
    return b;
}

// ---------------------------------------------------------------- cell

LegionGeneralCell* LegionGeneralCell::create(int index, int priority, engine::CallFuncO* callback, int kind) {
    return engine::make<LegionGeneralCell>(&LegionGeneralCell::initWith, index, priority, callback, kind);
}

bool LegionGeneralCell::initWith(int index, int priority, engine::CallFuncO* callback, int kind) {
    if (!engine::Layer::init()) return false;
    index_ = index;
    kind_ = kind;
    callback_ = callback;
    setContentSize(engine::Size(kWidth, kHeight));
    hollin::takeTouches(this, priority - 1, false);
    container_ = engine::Node::create();
    container_->setName("container");
    addChild(container_);
    return true;
}

void LegionGeneralCell::showBackground(const std::string& frame, const std::string& name) {
    container_->removeAllChildren();
    // These raw pointers name children that were just removed. Clearing them matters because
    // settle and inside test for null before they use a node.
    card_ = nullptr;
    cardFrame_ = nullptr;
    buttonPressed_ = nullptr;
    background_ = CommonUtils::loadSprite(frame);
    background_->setName(name);
    background_->setAnchorPoint(kBottomLeft);
    background_->setPosition(0, 1.5f);
    container_->addChild(background_, 1);
}

void LegionGeneralCell::setUnlocked(bool unlocked) {
    // Only false has an effect; true leaves the cell as it is, waiting for setGeneral.
    if (unlocked) return;
    showBackground("jun_tuan_bian_ru_wu_jiang.png", "empty");
    generalId_ = 0;
    showsGeneral_ = false;
}

void LegionGeneralCell::setSelected() {
    // Before any bottom picture exists, the middle falls back to 158 / 2 = 79. Depth 100 puts the
    // mark above the card's own parts, which go no higher than 3.
    float width = background_ ? background_->getContentSize().width : kWidth;
    picture(container_, "jun_tuan_xuan_zhe_zhong.png", width / 2, kCardY, 100)->setName("selected");
}

void LegionGeneralCell::setMark() { marked_ = true; }

void LegionGeneralCell::setGeneral(int generalId, bool) {
    showBackground("jun_tuan_bian_shu_kuang.png", "background");
    generalId_ = generalId;
    const float middle = background_->getContentSize().width / 2;

    card_ = LegionCard::create(generalId, 0, nullptr, false, false);
    card_->setName("card");
    card_->setPosition(middle, kCardY);
    container_->addChild(card_, 2);
    // This invisible frame is the card's touch area. It is a sibling of card_, so it keeps its 137
    // by 317 box while the card shrinks under the finger, and press and release are tested against
    // the same area.
    auto* frame = CommonUtils::loadScale9Sprite("jun_tuan_kuang_yin.png");
    frame->setPreferredSize(engine::Size(137, 317));
    frame->setOpacity(0);
    frame->setName("cardFrame");
    frame->setPosition(middle, kCardY);
    container_->addChild(frame, 0);
    cardFrame_ = frame;

    const CGeneral* row = GameData::GeneralData()->getElementByID(generalId);
    // An unknown general still gets a full card with an empty name and no colour picture, since
    // level and power are looked up by id elsewhere.
    if (!row) engine::log("@@ LEGION: general %d is not in the general table", generalId);
    auto* plate = picture(container_, "jun_tuan_ming_zi_kuang.png", 94, 160, 3);
    plate->setName("plate");
    auto* name = engine::LabelTTF::create(row ? row->getName() : std::string(), "Arial", 18, engine::Size(170, 30),
                                          engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
    name->setName("name");
    name->setColor(engine::Color3B(255, 255, 255));
    name->enableShadow(engine::Size(-1, -1), 1.f, 1.f);
    name->setPosition(94, 27);
    plate->addChild(name);
    if (row) {
        auto* colour = CommonUtils::loadSprite("color_type_" + std::to_string(row->getProperty()) + ".png");
        colour->setScale(0.85f);
        colour->setPosition(20, 27);
        plate->addChild(colour);
    }

    text(container_, CLanguage::Self()->getData("等级:"), 22, kCaption, 20, 119.5f, kLeftMiddle);
    // Level and power are read once here; the cell does not refresh them itself, so a change shows
    // after the next setGeneral.
    text(container_, std::to_string(GeneralLevel::Self()->getGeneralLevel(generalId)), 24, kValue, 142, 119.5f,
         engine::Vec2(0.5f, 0.5f), engine::Size(100, 30))
        ->setName("level");
    text(container_, CLanguage::Self()->getData("战力:"), 22, kCaption, 20, 86.5f, kLeftMiddle);
    text(container_, std::to_string(GeneralInfoManager::Self()->getGeneralInfoByID(generalId).getFighting()), 24,
         kValue, 142, 86.5f, engine::Vec2(0.5f, 0.5f), engine::Size(100, 30))
        ->setName("power");

    // A marked general uses the same grey picture for both states, so a press looks like nothing,
    // yet the button still runs the callback.
    const char* normal = marked_ ? "jun_tuan_hui_an.png" : "jun_tuan_geng_xing_an.png";
    const char* pressed = marked_ ? "jun_tuan_hui_an.png" : "jun_tuan_geng_xing_an_down.png";
    picture(container_, normal, middle, kButtonY, 2)->setName("button");
    // Lies over the normal picture at the same depth, on top because it is added later. Even while
    // hidden its box is the button's hit area, as inside ignores visibility.
    buttonPressed_ = picture(container_, pressed, middle, kButtonY, 2);
    buttonPressed_->setName("buttonPressed");
    buttonPressed_->setVisible(false);
    picture(container_, "jun_tuan_geng_huan_zi.png", middle, kButtonY, 3)->setName("buttonCaption");
    showsGeneral_ = true;
}

// callback_ is set only in initWith, so a cell that has left the scene must be created anew to
// report taps.
void LegionGeneralCell::onExit() {
    engine::Layer::onExit();
    // The callback may hold what made the cell; it goes with the cell's place in the scene.
    callback_ = nullptr;
}

bool LegionGeneralCell::inside(engine::Node* node, engine::Touch* touch) {
    if (!node || !node->getParent()) return false;
    // boundingBox is in the parent's coordinates, so the touch is converted to the parent's space
    // rather than the node's own. The conversion also takes in the table's scroll offset and the
    // cell's scale.
    return node->boundingBox().containsPoint(node->getParent()->convertTouchToNodeSpace(touch));
}

bool LegionGeneralCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    moved_ = false;
    touchStart_ = touch->getLocation();
    if (!showsGeneral_ && inside(background_, touch)) setScale(kPressedScale);
    if (showsGeneral_ && inside(cardFrame_, touch)) card_->setScale(kPressedScale);
    if (buttonPressed_ && inside(buttonPressed_, touch)) buttonPressed_->setVisible(true);
    // Claims the touch even when it hits no picture, so the later events still arrive;
    // ccTouchEnded tests the areas again.
    return true;
}

void LegionGeneralCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    // moved_ stays set until the next touch: a drag from x 100 to 112 and back is no tap, while a
    // move of exactly 10 still is. Vertical travel is ignored, and during a guide step no drag is
    // recorded.
    if (std::fabs(touch->getLocation().x - touchStart_.x) > kMoveSlop && !NewGameGuideManager::Self()->isShowingGuide())
        moved_ = true;
}

void LegionGeneralCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    // The callback may close the window that holds this cell.
    engine::RefPtr<LegionGeneralCell> self(this);
    if (!moved_) {
        // An empty position acts as one large button. A filled one is split: the card opens the
        // training page, the change button runs the callback.
        if (!showsGeneral_) {
            if (inside(background_, touch)) {
                runCallback();
                NewGameGuideManager::Self()->fireTrigger("select");
            }
        } else if (inside(cardFrame_, touch)) {
            auto* argument = engine::Array::create();
            argument->addObject(engine::Integer::create(generalId_));
            // A cell created at priority -200 takes touches at -201 and passes -301 to the page.
            argument->addObject(engine::Integer::create(getTouchPriority() - 100));
            WindowManager::Self()->addWindow(CLayerTrainSecPage::create, argument);
            NewGameGuideManager::Self()->fireTrigger("select");
        } else if (inside(buttonPressed_, touch)) {
            runCallback();
            NewGameGuideManager::Self()->fireTrigger("select");
        }
    }
    // Runs after drags too, so the pressed look never outlasts the touch.
    settle();
}

void LegionGeneralCell::ccTouchCancelled(engine::Touch*, engine::Event*) { settle(); }

void LegionGeneralCell::runCallback() {
    // The local reference keeps the callback alive while it runs, because closing the window can
    // reach onExit, which clears callback_.
    engine::RefPtr<engine::CallFuncO> callback = callback_;
    if (callback) callback->executeWithObject(engine::Integer::create(index_));
}

void LegionGeneralCell::settle() {
    setScale(1.f);
    if (card_) card_->setScale(1.f);
    if (buttonPressed_) buttonPressed_->setVisible(false);
}

// ---------------------------------------------------------------- table

bool LegionCardTable::initTable(float width, int handlerPriority) {
    if (!engine::Layer::init()) return false;
    handlerPriority_ = handlerPriority;
    table_ = engine::TableView::create(this, engine::Size(width, kCellHeight));
    table_->setName("table");
    table_->setDirection(engine::ScrollViewDirection::Horizontal);
    table_->setDelegate(this);
    // The layer forwards touches itself; with the table's own handling on as well, it could scroll
    // during a guide step.
    table_->setTouchEnabled(false);
    addChild(table_);
    setTouchMode(engine::TouchMode::OneByOne);
    setSwallowsTouches(false);
    return true;
}

void LegionCardTable::startTouches() {
    // Reloading asks the subclass for its cells, so its data must be ready and initTable must have
    // run.
    table_->reloadData();
    setTouchPriority(handlerPriority_);
    setTouchEnabled(true);
}

void LegionCardTable::onExit() {
    // Touches stay off after this, so a table that enters a scene again needs another
    // startTouches.
    setTouchEnabled(false);
    engine::Layer::onExit();
}

engine::TableViewCell* LegionCardTable::wrap(LegionGeneralCell* content) {
    engine::TableViewCell* cell = table_->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still holds its previous card, which would otherwise show behind the new one.
    // Null content gives an empty cell.
    cell->removeAllChildren();
    if (content) cell->addChild(content);
    return cell;
}

bool LegionCardTable::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    table_->ccTouchBegan(touch, event);
    // The table's own answer is ignored: the layer keeps the touch so that the table also gets its
    // end or cancel.
    return true;
}

void LegionCardTable::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    // Holding drags back keeps the cards in place during a guide step, under the same condition by
    // which a cell records no drag.
    if (!NewGameGuideManager::Self()->isShowingGuide()) table_->ccTouchMoved(touch, event);
}

void LegionCardTable::ccTouchEnded(engine::Touch* touch, engine::Event* event) { table_->ccTouchEnded(touch, event); }

void LegionCardTable::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    table_->ccTouchCancelled(touch, event);
}
