/*
 * Shows one card per row of the general table and tells a tap on a card from a sideways drag. Init
 * builds only the frame and an empty grid; the cards are made when the enter transition has
 * finished, from showItemList. Touch priorities are derived downwards from the window's own,
 * through the grid to the cards, so a change at the top moves them along. A tap runs from the
 * cell's touch handlers to postSelected, which asks the window manager for the detail window.
 * Ownership is read from the backpack once per fill and decides only how a card is drawn.
 */
#include "generals/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "base/DesignCanvas.h"
#include "base/WindowEntry.h"
#include "data/GameData.h"
#include "generals/CLayerTrainSecPage.h"
#include "model/Backpack.h"
#include "model/PushManager.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/BigPortraits.h"

using dialoglayout::fromCentre;

namespace {

// Unscaled size: the touch area hangs on the cell itself, not on the scaled node. With a column
// step of 174, neighbours in a row keep a gap of 37.
const engine::Size kCardArea(137, 317);
const std::string kLongPressKey = "collectionInfoAlert";

}  // namespace

// ---------------------------------------------------------------- window

engine::Layer* collectionView::create(engine::Ref*, int priority) {
    return engine::make<collectionView>(&collectionView::initWith, priority);
}

bool collectionView::initWith(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    PushManager::getInstance()->requestPush(0);
    return initWithUI();
}

bool collectionView::initWithUI() {
    container_ = engine::Node::create();
    container_->setName("container");
    // Half of the 1136 x 640 design size. The positions from fromCentre are relative to this
    // point, so moving the container moves the whole window content together.
    container_->setPosition(568, 320);
    addChild(container_);
    background_ = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background_->setScale(1.44f);
    container_->addChild(background_);

    auto* back = dialoglayout::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png",
        [this] {
            // Going back can release the window and with it this button, whose callback is still
            // running; the extra reference keeps both alive until close returns.
            engine::RefPtr<collectionView> self(this);
            close();
        },
        kBackPriority);
    back->setName("back");
    back->setPosition(fromCentre(69, 49));
    container_->addChild(back, 10);
    for (const char* frame : {"ren_wu_biao_ti.png", "tu_jian_tu_jian_zi.png"}) {
        auto* s = CommonUtils::loadSprite(frame);
        s->setPosition(fromCentre(600, 50));
        container_->addChild(s, 10);
    }

    // Example: a window at -100 gives the grid -300, its scroll view -310, the touch areas of the
    // cards -301 and a detail window opened from a card -400.
    const int gridPriority = priority_ - 200;
    auto* grid = collectionViewGeneralSelected::create(gridPriority);
    grid->setName("grid");
    grid->setPosition(fromCentre(50, 720));
    container_->addChild(grid);
    engine::log("collectionView: grid priority %d, size %.0f x %.0f, at (%.1f, %.1f)", gridPriority,
                collectionViewItemSelected::kViewWidth, collectionViewItemSelected::kViewHeight, grid->getPosition().x,
                grid->getPosition().y);
    return true;
}

void collectionView::close() { WindowManager::Self()->goBack(nullptr); }

void collectionView::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, priority_);
}

// Touch is taken again at each enter, so giving it up here lets the window leave and re-enter the
// scene.
void collectionView::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    setTouchEnabled(false);
    engine::Layer::onExit();
}

// ---------------------------------------------------------------- grid

bool collectionViewItemSelected::initWithUI() {
    // priority_ must be set before this runs, because the scroll view's priority is computed from
    // it; the grid's create does that inside its lambda.
    if (!engine::Layer::init()) return false;
    content_ = engine::Layer::create();
    content_->setName("content");
    scroll_ = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight), content_);
    scroll_->setName("scroll");
    scroll_->setDirection(engine::ScrollViewDirection::Vertical);
    hollin::takeTouches(scroll_, priority_ - 10, false);
    addChild(scroll_);
    return true;
}

// This can run again when the layer re-enters the scene, so showItemList has to start from an
// empty grid and not add to the old one.
void collectionViewItemSelected::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    showItemList();
}

collectionViewGeneralSelected* collectionViewGeneralSelected::create(int touchPriority) {
    return engine::make<collectionViewGeneralSelected>([&](collectionViewGeneralSelected* grid) {
        grid->priority_ = touchPriority;
        return grid->initWithUI();
    });
}

// Row 0 gets the greatest y, since y grows upwards in the content. For 14 cards rows is 2: card 0
// stands at (87, 936), card 7 (row 1, column 1) at (261, 624) and card 13 at (261, 312). The 87 is
// half a column, which centres each card in its column.
engine::Vec2 collectionViewGeneralSelected::cellPosition(size_t index, size_t count) {
    const size_t rows = count / kColumns;
    const size_t row = index / kColumns;
    return engine::Vec2(87.f + kColumnWidth * static_cast<float>(index % kColumns),
                        kRowHeight + kRowHeight * (static_cast<float>(rows) - static_cast<float>(row)));
}

// Adds half a row (156) above the middle of the top row. For 14 cards the height is 936 + 156 =
// 1092; for none it is 156.
engine::Size collectionViewGeneralSelected::contentSizeFor(size_t count) {
    const float top = count == 0 ? 0.f : cellPosition(0, count).y;
    return engine::Size(kViewWidth, top + 156.f);
}

// Puts the middle of the top row at 468 in the view whatever the count. For 14 cards the offset is
// 468 - 936 = -468, so the content's upper edge lies at 1092 - 468 = 624, just under the view
// height of 630.
engine::Vec2 collectionViewGeneralSelected::contentOffsetFor(size_t count) {
    const float top = count == 0 ? 0.f : cellPosition(0, count).y;
    return engine::Vec2(0, 468.f - top);
}

void collectionViewGeneralSelected::showItemList() {
    // Dropping the old cells and ids together makes a repeated fill safe.
    content_->removeAllChildren();
    ids_.clear();
    for (const auto& entry : GameData::GeneralData()->getAllElement()) ids_.push_back(entry.first);
    std::vector<int> owned;
    Backpack::pSelf()->getGeneralList(owned, 0, 0, 0);
    engine::log("collectionView: %zu generals in the table, %zu owned", ids_.size(), owned.size());
    for (size_t i = 0; i < ids_.size(); ++i) {
        const bool has = std::find(owned.begin(), owned.end(), ids_[i]) != owned.end();
        auto* cell = collectionViewGeneralCell::create(ids_[i], priority_, has);
        // A failed cell leaves a gap: positions follow the index in ids_, so the other cards keep
        // their places.
        if (!cell) continue;
        cell->setPosition(cellPosition(i, ids_.size()));
        content_->addChild(cell);
    }
    // Size and offset are taken from the same count as cellPosition, the number of ids; using the
    // number of created cells would shift the rows against the view.
    scroll_->setContentSize(contentSizeFor(ids_.size()));
    scroll_->setContentOffset(contentOffsetFor(ids_.size()), false);
}

// ---------------------------------------------------------------- cells

bool collectionViewCell::initWith(int id, int touchPriority) {
    if (!engine::Node::init()) return false;
    id_ = id;
    scaled_ = engine::Node::create();
    scaled_->setName("scaled");
    // Only the card goes below this node, so its scale leaves the selection frame and the touch
    // area alone.
    addChild(scaled_);
    selection_ = CommonUtils::loadSprite("bac_general_choesn.png");
    selection_->setName("selection");
    selection_->setPosition(2, 0);
    selection_->setVisible(false);
    addChild(selection_, 1);

    touchArea_ = CommonUtils::ButtonNode::create(kCardArea);
    touchArea_->setName("touchArea");
    touchArea_->setPriority(touchPriority - 1);
    touchArea_->setTouchBegan([this](CommonUtils::ButtonNode* area, engine::Touch* touch, engine::Event*) {
        // Refusing a touch outside the card leaves it to others and starts no timer.
        if (!area->isTouchInNode(touch)) return false;
        longPressFired_ = false;
        // The key lets a drag or the end of the touch cancel this one timer; if neither comes
        // within 0.3 s, the subclass's infoAlert is called.
        scheduleOnceKeyed(
            kLongPressKey, [this](float) { infoAlert(kLongPressDelay); }, kLongPressDelay);
        return true;
    });
    touchArea_->setTouchMoved([this](CommonUtils::ButtonNode*, engine::Touch* touch, engine::Event*) {
        // Only the horizontal distance from the starting point counts: from x 100 to 109 is still
        // a tap, to 111 it is not. Once set, moved_ holds until the touch ends, even if the finger
        // comes back.
        if (std::fabs(touch->getLocationInView().x - touch->getStartLocationInView().x) > kMoveTolerance) {
            unscheduleKeyed(kLongPressKey);
            moved_ = true;
            closeInfo();
        }
    });
    touchArea_->setTouchEnded([this](CommonUtils::ButtonNode* area, engine::Touch* touch, engine::Event*) {
        // postSelected opens a window, and members are still used after it, so the cell must
        // outlive the call.
        engine::RefPtr<collectionViewCell> self(this);
        if (!longPressFired_ && area->isTouchInNode(touch) && !moved_) {
            engine::log("collectionView: card %d tapped", id_);
            postSelected();
            NewGameGuideManager::Self()->fireTrigger("select");
        }
        unscheduleKeyed(kLongPressKey);
        closeInfo();
        longPressFired_ = false;
        moved_ = false;
    });
    addChild(touchArea_);
    return true;
}

void collectionViewCell::setSelected(bool on) { selection_->setVisible(on); }

collectionViewGeneralCell* collectionViewGeneralCell::create(int generalId, int touchPriority, bool owned) {
    return engine::make<collectionViewGeneralCell>(&collectionViewGeneralCell::initWithGeneral, generalId,
                                                   touchPriority, owned);
}

bool collectionViewGeneralCell::initWithGeneral(int generalId, int touchPriority, bool owned) {
    // The base init must come first, since it creates scaled_, to which the card is added.
    if (!initWith(generalId, touchPriority)) return false;
    priority_ = touchPriority;
    owned_ = owned;
    scaled_->setScale(kCardScale);
    card_ = LegionCard::create(generalId, 0, nullptr, !owned, true);
    // Without a card the cell still succeeds and keeps its touch area; it just shows no picture.
    if (card_) {
        card_->setName("card");
        scaled_->addChild(card_);
    }
    return true;
}

void collectionViewGeneralCell::postSelected() {
    auto* args = engine::Array::createWithObjects(
        {engine::Integer::create(id_), engine::Integer::create(priority_ - 100), engine::Bool::create(true)});
    WindowManager::Self()->addWindow(CLayerTrainSecPage::create, args);
}

void collectionViewGeneralCell::closeInfo() {
    // The hover window is never opened from this view; nothing to close.
}
