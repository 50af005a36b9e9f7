/*
 * Shows the campaign maps as a sideways table and turns a tap on an open map into its stage list.
 * The table asks the view for cells, and tableCellAtIndex reuses them and has decorate fill in
 * picture, title and lock. A tapped cell posts its row index as a notice, which observeSelect
 * turns into a map id and a starting stage. The window itself receives the table's touches and
 * passes them on. Row numbers are positions in the sorted id list from mapIds, so code that goes
 * from row to map must use that order.
 */
#include "campaign/BattleMapSelectView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "campaign/BattleSelectView.h"
#include "campaign/CampaignRules.h"
#include "data/CScreenplay.h"
#include "data/GameData.h"
#include "model/PVEManager.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/ItemPictures.h"

using dialoglayout::fromCentre;

namespace {

// The notice carries the row index, not the map id. postSelect sends it and observeSelect turns it
// back into a map.
const char* const kSelectNotice = "BattleMapSelectPost453";
// The map cell is 185 by 465 inside a table cell of 175 by 450. As it is centred there, it reaches
// 5 past each side and 7.5 past top and bottom.
const engine::Size kCellArea(BattleMapSelectCell::kWidth, BattleMapSelectCell::kHeight);
const engine::Size kTableSize(campaign::kMapTableWidth, BattleMapSelectView::kCellHeight);

engine::Scale9Sprite* cellBackground(bool locked) {
    engine::Scale9Sprite* background =
        CommonUtils::loadScale9Sprite(locked ? "xuan_ju_ben_bei_jing_2.png" : "xuan_ju_ben_bei_jing_1.png");
    background->setPreferredSize(kCellArea);
    return background;
}

// Sorting gives the rows a fixed order whatever order the data hands the ids out in. The list is
// built anew on each call, so nothing has to be refreshed when the data changes.
std::vector<int> mapIds() {
    std::vector<int> ids;
    GameData::ScreenplayData()->getAllScreenplay(ids);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// ---------------------------------------------------------------- BattleMapSelectCell

BattleMapSelectCell* BattleMapSelectCell::create(int priority) {
    return engine::make<BattleMapSelectCell>(
        [priority](BattleMapSelectCell* cell) { return cell->initWith(priority); });
}

bool BattleMapSelectCell::initWith(int priority) {
    ButtonNode::init(kCellArea);
    setPriority(priority);
    // Both sprites start empty and stay for the life of the cell; decorate gives them new frames
    // when the cell is reused for another row.
    picture_ = engine::Sprite::create();
    picture_->setName("map");
    addChild(picture_);
    title_ = engine::Sprite::create();
    title_->setName("title");
    addChild(title_, 1);
    return true;
}

void BattleMapSelectCell::decorate(int index) {
    const int mapId = BattleMapSelectView::getBattleMapIdByIndex(index);
    const CScreenplay* row = GameData::ScreenplayData()->getElementByID(mapId);
    // The pictures are loaded only when the row changes. index_ starts at -1, so the first call
    // for row 0 loads them too.
    if (index != index_) {
        index_ = index;
        mapId_ = mapId;
        setName("map" + IntToString(mapId));
        if (row) {
            picture_->setDisplayFrame(CommonUtils::loadSpriteFrame(row->getEnemyPicID() + "_campaign.png"));
            title_->setDisplayFrame(CommonUtils::loadSpriteFrame(row->getEnemyTitle() + "_campaign_title.png"));
            title_->setPosition(UIConfig::Self()->getData("BattleMapSelectCell_name").position);
        } else {
            engine::log("%s: map row %d of the list is missing", campaign::kLogTag, index);
        }
    }
    // The lock is read on each call, even for the same row, because a map can open while its cell
    // stays in the table.
    locked_ = BattleMapSelectView::isCellLocked(mapId);
    // The open and closed looks use different background pictures, so the old one is taken out
    // before its pointer is replaced.
    if (background_) background_->removeFromParent();
    background_ = cellBackground(locked_);
    background_->setName("background");
    addChild(background_, -1);
    // A closed map shows a grey picture and no title.
    itempictures::setGrey(picture_, locked_);
    title_->setVisible(!locked_);
}

void BattleMapSelectCell::onExit() {
    // Leaving stops the title's action before it can call unlocked, so a touch hold still taken by
    // the unlock is given back here.
    holds_.giveAll();
    ButtonNode::onExit();
}

bool BattleMapSelectCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    // A touch that is refused here brings no later phases, so touchStartX_ belongs to the touch
    // being followed.
    if (!getEnable() || !isTouchInNode(touch)) return false;
    touchStartX_ = touch->getLocation().x;
    inMove_ = false;
    setScale(0.98f);
    return true;
}

void BattleMapSelectCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    // While a guide is showing, movement is not counted, so a finger that drifts still selects the
    // map.
    if (NewGameGuideManager::Self()->isShowingGuide()) return;
    // From a start at 100, 105 still counts as a tap and 106 as a slide. Moving back does not undo
    // it: inMove_ stays set until the touch ends.
    if (std::fabs(touch->getLocation().x - touchStartX_) > kSlideLimit) inMove_ = true;
}

void BattleMapSelectCell::ccTouchEnded(engine::Touch*, engine::Event*) {
    // postSelect opens another window from inside this call, and the members are still used after
    // it, so the cell is kept alive to the end.
    engine::RefPtr<BattleMapSelectCell> keep(this);
    setScale(1.f);
    if (!inMove_ && !locked_) postSelect();
    inMove_ = false;
}

// A cancelled touch puts the size back but selects nothing.
void BattleMapSelectCell::ccTouchCancelled(engine::Touch*, engine::Event*) {
    setScale(1.f);
    inMove_ = false;
}

void BattleMapSelectCell::postSelect() {
    engine::NotificationCenter::getInstance()->postNotification(kSelectNotice, engine::Integer::create(index_));
}

// Lays a closed background and a grey copy of the picture over the cell and fades both out, which
// uncovers the look below. The title waits 0.96 s for that and then fades in for 0.6 s, so the
// touch hold taken here is given back after 1.56 s.
void BattleMapSelectCell::playUnlockedAnimate() {
    holds_.take();
    engine::Scale9Sprite* cover = cellBackground(true);
    cover->setName("unlockCover");
    addChild(cover, 2);
    cover->runAction(engine::Sequence::create(engine::FadeOut::create(kUnlockFade), engine::RemoveSelf::create()));
    engine::Sprite* grey = CommonUtils::loadSprite(picture_->getFrameName());
    grey->setName("unlockGrey");
    itempictures::setGrey(grey, true);
    // One layer above the cover, which would otherwise hide the grey picture. Each of the two
    // removes itself after its fade.
    addChild(grey, 3);
    grey->runAction(engine::Sequence::create(engine::FadeOut::create(kUnlockFade), engine::RemoveSelf::create()));
    title_->setVisible(true);
    // The title is made visible but fully clear first, so that FadeIn has something to bring up.
    title_->setOpacity(0);
    BattleMapSelectCell* self = this;  // an action of the cell's own title
    title_->runAction(engine::Sequence::create(engine::DelayTime::create(kUnlockFade),
                                               engine::FadeIn::create(kTitleFade),
                                               engine::CallFunc::create([self] { self->unlocked(); })));
}

// Gives back the one hold that playUnlockedAnimate took; the two have to stay paired.
void BattleMapSelectCell::unlocked() { holds_.give(); }

// ---------------------------------------------------------------- BattleMapSelectView

engine::Layer* BattleMapSelectView::create(engine::Ref*, int priority) {
    return engine::make<BattleMapSelectView>(
        [priority](BattleMapSelectView* view) { return view->initWith(priority); });
}

int BattleMapSelectView::getBattleMapIdByIndex(int index) {
    // With ids 4, 2 and 9, index 0 gives 2, index 2 gives 9, and -1 or 3 gives -1.
    if (index < 0) return -1;
    const std::vector<int> ids = mapIds();
    return index < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(index)] : -1;
}

bool BattleMapSelectView::isCellLocked(int mapId) { return !PVEManager::Self()->isBattleMapOpen(mapId); }

bool BattleMapSelectView::initWith(int priority) {
    engine::Layer::init();
    priority_ = priority;
    // Lower numbers hear a touch first. With a window at -10, the mask and the map cells are at
    // -11 and the back button at -12.
    controlPriority_ = priority - 1;
    setName("BattleMapSelectView");
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(priority);
    setSwallowsTouches(true);

    content_ = campaign::addBackdrop(this);
    engine::Scale9Sprite* inner =
        dialoglayout::centredPanel("jun_tuan_bian_kuang_ti_1.png", 2.5f, 5, engine::Size(857.98f, 492.99f));
    inner->setName("border");
    inner->setPosition(fromCentre(567.5f, 356));
    content_->addChild(inner);
    engine::Scale9Sprite* frame =
        dialoglayout::centredPanel("jun_tuan_bian_kuang_ti.png", 2.5f, 5, engine::Size(864, 503));
    frame->setName("frame");
    frame->setPosition(fromCentre(568, 356.5f));
    content_->addChild(frame, 1);

    // The mask first, so that it hears a touch before the cells do.
    CommonUtils::ButtonNode* mask = CommonUtils::ButtonNode::create(kTableSize);
    mask->setName("mask");
    mask->setPriority(controlPriority_);
    mask->setSwallow(true);
    // The test is turned round: the mask claims and swallows a touch outside the table's area and
    // lets one inside pass. A map cell that sticks out of the visible strip therefore can't be
    // tapped there.
    mask->setTouchBegan([](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
        return !node->isTouchInNode(touch);
    });
    mask->setPosition(fromCentre(566.5f, 366));
    content_->addChild(mask);

    table_ = engine::TableView::create(this, kTableSize);
    table_->setName("maps");
    table_->setDirection(engine::ScrollViewDirection::Horizontal);
    table_->setTouchEnabled(false);  // the window hands it its touches
    table_->setPosition(fromCentre(153, 591));
    content_->addChild(table_, 2);
    // The cells are laid out before the offset is set, as the offset refers to the content that
    // this call measures.
    table_->reloadData();
    const int count = static_cast<int>(mapIds().size());
    table_->setContentOffset(engine::Vec2(campaign::mapListOffset(PVEManager::Self()->getFocusBattleMapID(), count), 0),
                             false);

    BattleMapSelectView* self = this;  // the button is the window's own child
    // Above the mask, which takes every touch outside the list.
    if (auto* back = campaign::button(
            "back", "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png",
            [self] {
                engine::RefPtr<BattleMapSelectView> keep(self);
                if (campaign::isTopWindow(self)) WindowManager::Self()->goBack(nullptr);
                NewGameGuideManager::Self()->fireTrigger("select");
            },
            controlPriority_ - 1)) {
        back->setPosition(fromCentre(74.03f, 47.23f));
        content_->addChild(back, 3);
    }
    engine::Sprite* plate = CommonUtils::loadSprite("ren_wu_biao_ti.png");
    plate->setName("titlePlate");
    plate->setPosition(fromCentre(562, 111));
    content_->addChild(plate, 3);
    engine::Sprite* title = CommonUtils::loadSprite("xuan_ju_ben_zi.png");
    title->setName("title");
    title->setPosition(fromCentre(562, 111));
    content_->addChild(title, 3);
    social::addTopBarCounters(this);
    return true;
}

void BattleMapSelectView::onEnter() {
    engine::Layer::onEnter();
    setTouchEnabled(true);
    engine::NotificationCenter::getInstance()->addObserver(this, kSelectNotice,
                                                           [this](engine::Ref* index) { observeSelect(index); });
}

void BattleMapSelectView::onExit() {
    setTouchEnabled(false);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

bool BattleMapSelectView::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    // The table's answer is remembered, and the later phases go to it only if it took the touch.
    // The window claims the touch either way, so nothing below gets it.
    tableTouch_ = table_->ccTouchBegan(touch, event);
    return true;
}

void BattleMapSelectView::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (tableTouch_) table_->ccTouchMoved(touch, event);
}

void BattleMapSelectView::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (tableTouch_) table_->ccTouchEnded(touch, event);
    tableTouch_ = false;
}

void BattleMapSelectView::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    if (tableTouch_) table_->ccTouchCancelled(touch, event);
    tableTouch_ = false;
}

engine::Size BattleMapSelectView::cellSizeForTable(engine::TableView*) { return engine::Size(kCellWidth, kCellHeight); }

ssize_t BattleMapSelectView::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(mapIds().size());
}

engine::TableViewCell* BattleMapSelectView::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    cell->setContentSize(engine::Size(kCellWidth, kCellHeight));
    // A reused table cell already carries its map cell under the tag, so a new one is made only
    // for a fresh table cell. decorate then runs in both cases.
    auto* map = dynamic_cast<BattleMapSelectCell*>(cell->getChildByTag(kCellTag));
    if (!map) {
        map = BattleMapSelectCell::create(controlPriority_);
        map->setPosition(kCellWidth / 2, kCellHeight / 2);
        cell->addChild(map, 0, kCellTag);
    }
    map->decorate(static_cast<int>(idx));
    return cell;
}

// Gives null for a row that has no cell in the table at the moment, so callers must check.
BattleMapSelectCell* BattleMapSelectView::getCell(int index) const {
    engine::TableViewCell* cell = table_->cellAtIndex(index);
    return cell ? dynamic_cast<BattleMapSelectCell*>(cell->getChildByTag(kCellTag)) : nullptr;
}

void BattleMapSelectView::observeSelect(engine::Ref* index) {
    auto* boxed = engine::as<engine::Integer>(index);
    if (!boxed) return;
    const int mapId = getBattleMapIdByIndex(boxed->getValue());
    const CScreenplay* row = GameData::ScreenplayData()->getElementByID(mapId);
    if (!row) return;
    const int first = PVEManager::Self()->getBattleMapFirstUnfinishedBattleId(mapId);
    const std::vector<int>& battles = row->getBattleList();
    // The stage list wants a position, not an id: with stages 11, 12, 13 and 12 the first
    // unfinished, stage is 1. An id that is not in the list starts at 0.
    const auto at = std::find(battles.begin(), battles.end(), first);
    const int stage = at == battles.end() ? 0 : static_cast<int>(at - battles.begin());
    // The order is the one BattleSelectView::create reads: map, tab, index, entry code.
    auto* argument = engine::Array::createWithObjects({engine::Integer::create(mapId), engine::Integer::create(0),
                                                       engine::Integer::create(stage), engine::Integer::create(0)});
    WindowManager::Self()->pushWindow(BattleSelectView::create, argument);
}

void BattleMapSelectView::upDateNode(engine::Ref* argument) {
    auto* list = engine::as<engine::Array>(argument);
    if (!list || list->count() < 2) return;
    auto* opened = engine::as<engine::Bool>(list->objectAtIndex(0));
    auto* mapId = engine::as<engine::Integer>(list->objectAtIndex(1));
    // A first value of false, or values of the wrong kind, means there is no unlock to play.
    if (!opened || !mapId || !opened->getValue()) return;
    // Takes map id n as row n - 1, so map 3 is row 2. This relies on the ids running from 1
    // without gaps.
    if (BattleMapSelectCell* cell = getCell(mapId->getValue() - 1))
        cell->playUnlockedAnimate();
    else
        engine::log("%s: map %d is not in view; its unlock is not shown", campaign::kLogTag, mapId->getValue());
}
