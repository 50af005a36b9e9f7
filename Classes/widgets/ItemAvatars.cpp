#include "widgets/ItemAvatars.h"

#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "widgets/CommonUtils.h"
#include "widgets/HoverFrame.h"
#include "widgets/ItemPictures.h"

using namespace engine;
namespace pics = itempictures;

namespace {

// The background and the icon, or for a fragment the fragment background and
// the fragment picture; all centred. The parent's content size becomes the
// background picture's size. A missing row shows the background and the
// stand-in icon.
void addPictures(Node* parent, const CItem* item) {
    const bool fragment = item && item->getItemType() == ItemType_Fragment;
    Sprite* background = CommonUtils::loadSprite(fragment ? pics::kFragmentBackground : pics::kBackground);
    // The size comes from the ordinary background even for a fragment, so fragment cards take the
    // same room in a layout as other cards.
    parent->setContentSize(CommonUtils::loadSpriteFrame(pics::kBackground)->getOriginalSize());
    if (fragment) {
        background->setScale(pics::kFragmentBackgroundScale);
        parent->addChild(background);
        parent->addChild(pics::fragmentPicture(*item));
        return;
    }
    parent->addChild(background);
    Sprite* icon = item ? CommonUtils::loadSprite(pics::iconName(*item)) : pics::placeholder();
    // General pictures need their own scale to fit the card; other icons are drawn at their
    // natural size.
    if (item && item->getItemType() == ItemType_General) icon->setScale(pics::kGeneralIconScale);
    parent->addChild(icon);
}

Sprite* frameOf(const CItem* item, int rarity, const char* widget) {
    return item ? pics::frameSprite(*item, item->getItemType(), rarity, widget) : pics::placeholder();
}

}  // namespace

// ---- CItemAvatar ----

CItemAvatar* CItemAvatar::create(int itemID, int count, bool touchEnabled, bool ownedRarity, int touchPriority) {
    return engine::make<CItemAvatar>([&](CItemAvatar* card) {
        return card->init() && card->initWithUI(itemID, count, touchEnabled, ownedRarity, touchPriority);
    });
}

bool CItemAvatar::initWithUI(int itemID, int count, bool touchEnabled, bool ownedRarity, int touchPriority) {
    setTouchMode(TouchMode::OneByOne);
    // Touches are not swallowed, so whatever lies behind the card, such as a scrolling list, can
    // still receive them.
    setSwallowsTouches(false);
    touchOn_ = touchEnabled;
    itemId_ = itemID;
    count_ = count;
    priority_ = touchPriority;
    ownedRarity_ = ownedRarity;
    tooltipParameter_ = 0;
    click_ = nullptr;
    freeze_ = nullptr;
    built_ = true;
    item_ = pics::findItem(itemID, "CItemAvatar");

    addPictures(this, item_);
    const bool general = item_ && item_->getItemType() == ItemType_General;
    int rarity = item_ ? item_->getRarity() : 0;
    // The displayed rarity and the tooltip parameter change together. The parameter 1 makes
    // HoverFrame use the owned general's rarity too, so card and tooltip agree.
    if (general && ownedRarity && Backpack::pSelf()->isHave(itemID)) {
        rarity = GeneralLevel::Self()->getGeneralRarity(itemID);
        tooltipParameter_ = 1;
    }
    frame_ = frameOf(item_, rarity, "CItemAvatar");
    addChild(frame_, 2);

    countLabel_ = pics::label("", kCountFont, 25);
    pics::outline(countLabel_, true);
    // The anchor is on the right edge, so longer numbers grow to the left and stay inside the
    // card.
    countLabel_->setAnchorPoint(Vec2(1, 0.5f));
    countLabel_->setPosition(40, -28);
    addChild(countLabel_, 12);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setItemCount(count);

    // Only generals get a star row. It sits at the lower edge, half the card's height below the
    // origin.
    if (general) {
        starRow_ = Node::create();
        starRow_->setPosition(0, -getContentSize().height / 2);
        addChild(starRow_, 10);
        setStar(rarity);
    }
    return true;
}

// Numbers appear from 2 upwards; for 1, 0 or less the label is emptied.
void CItemAvatar::setItemCount(int n) {
    if (!countLabel_) return;
    if (n > 1) {
        countLabel_->setString(formatNumber(n));
        count_ = n;
    } else {
        countLabel_->setString("");
    }
}

// On a card without a star row, that is one that is not a general, this does nothing.
void CItemAvatar::setStar(int n) {
    if (starRow_) pics::fillStarRow(starRow_, n);
}

void CItemAvatar::setClickDelegate(CallFunc* action) { click_ = action; }
void CItemAvatar::changeFreezeStatus(CallFuncO* action) { freeze_ = action; }

void CItemAvatar::unTouch() {
    touchOn_ = false;
    built_ = false;
}

void CItemAvatar::onEnter() {
    // Touch handling as it stands now holds until the card leaves again.
    Layer::setTouchPriority(priority_);
    Layer::setTouchEnabled(touchOn_);
    Layer::onEnter();
}

void CItemAvatar::onExit() {
    // A card taken away under the finger would leave its tooltip up and the
    // freeze on: both end with it.
    if (holding_) releaseTouch();
    // This has to follow releaseTouch, which still needs the freeze action to send its closing
    // true. A card that is put back on screen must be given both actions again.
    click_ = nullptr;
    freeze_ = nullptr;
    Layer::onExit();
}

// Returning false declines the touch, so no end or cancel follows and nothing has to be undone.
bool CItemAvatar::ccTouchBegan(Touch* touch, Event*) {
    if (!frame_ || !frame_->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) return false;
    // The freeze action may remove the card from its parent. This reference keeps the object alive
    // until the function returns.
    RefPtr<CItemAvatar> keep(this);
    holding_ = true;
    if (freeze_) {
        // A second reference to the action itself, because the action may cause the member to be
        // replaced or cleared while it is running.
        RefPtr<CallFuncO> freeze(freeze_);
        freeze->executeWithObject(Bool::create(false));
    }
    // The tooltip needs world space, while the card's position is relative to its parent. Without
    // a parent the position is taken as it is.
    Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    // Half the frame's height as drawn, with both scales applied: a frame 100 high at scale 0.7 on
    // a card at scale 1 gives 35.
    float offset = frame_->getContentSize().height * getScale() * 0.5f * frame_->getScaleY();
    HoverFrame::getInstence()->open(itemId_, true, world, offset, tooltipParameter_);
    return true;
}

// The flag is cleared first, so if the freeze action takes the card off the screen, onExit does
// not release a second time.
void CItemAvatar::releaseTouch() {
    holding_ = false;
    HoverFrame::getInstence()->close();
    if (freeze_) {
        RefPtr<CallFuncO> freeze(freeze_);
        freeze->executeWithObject(Bool::create(true));
    }
}

void CItemAvatar::ccTouchEnded(Touch* touch, Event*) {
    RefPtr<CItemAvatar> keep(this);
    // Tooltip and freeze end before the click action, which may switch to another screen. The
    // click is tested afterwards because the freeze action can remove the card, and onExit then
    // clears it.
    releaseTouch();
    if (click_ && frame_ && frame_->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) {
        RefPtr<CallFunc> click(click_);
        click->execute();
    }
}

// A cancelled touch releases the hold but never counts as a click.
void CItemAvatar::ccTouchCancelled(Touch*, Event*) {
    RefPtr<CItemAvatar> keep(this);
    releaseTouch();
}

// The spot grows for 0.16 seconds, then grows further while fading for another 0.16, and removes
// itself, so the caller has nothing to clean up.
void CItemAvatar::showSpot() {
    Sprite* spot = CommonUtils::loadSprite("wu_jiang_chu_guang.png");
    spot->setScale(0.15f);
    addChild(spot, 100);
    spot->runAction(Sequence::create(ScaleTo::create(0.16f, 0.35f),
                                     Spawn::create(ScaleTo::create(0.16f, 0.6f), FadeOut::create(0.16f)),
                                     RemoveSelf::create()));
}

// The glow lies behind the card and turns once every 5 seconds without end. It is not removed
// here, and each call adds another.
void CItemAvatar::showCard() {
    Sprite* flash = CommonUtils::loadSprite("wu_jiang_flash.png");
    flash->setScale(0.32f);
    flash->setColor(Color3B(255, 255, 0));
    addChild(flash, -1);
    flash->runAction(RepeatForever::create(RotateBy::create(5.f, 360.f)));
}

// The mark stays hidden for 0.12 seconds, shrinks from 1.45 to 0.75, settles at 1 and then remains
// on the card.
void CItemAvatar::showNew() {
    Sprite* mark = CommonUtils::loadSprite("xing_12.png");
    mark->setPosition(-25, 30);
    mark->setScale(1.45f);
    mark->setVisible(false);
    addChild(mark, 1000);
    mark->runAction(Sequence::create(DelayTime::create(0.12f), Show::create(), ScaleTo::create(0.12f, 0.75f),
                                     ScaleTo::create(0.12f, 1.f)));
}

void CItemAvatar::showGeneralFragImage() {
    if (item_) addChild(pics::fragmentPicture(*item_));
}

// ---- CGrayItemAvatar ----

CGrayItemAvatar* CGrayItemAvatar::create(int itemID, int count, bool touchEnabled, int touchPriority) {
    return engine::make<CGrayItemAvatar>([&](CGrayItemAvatar* card) {
        return card->init() && card->initWithUI(itemID, count, touchEnabled, touchPriority);
    });
}

// Only background and icon are turned grey; the frame keeps its rarity colour. The count label
// starts empty whatever count is passed.
bool CGrayItemAvatar::initWithUI(int itemID, int, bool touchEnabled, int touchPriority) {
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(false);
    touchOn_ = touchEnabled;
    itemId_ = itemID;
    priority_ = touchPriority;
    count_ = 0;
    item_ = pics::findItem(itemID, "CGrayItemAvatar");
    Sprite* background = CommonUtils::loadSprite(pics::kBackground);
    pics::setGrey(background, true);
    addChild(background);
    Sprite* icon = item_ ? CommonUtils::loadSprite(pics::iconName(*item_)) : pics::placeholder();
    pics::setGrey(icon, true);
    addChild(icon);
    frame_ = item_ && pics::checkRarity(item_->getRarity(), itemID, "CGrayItemAvatar")
                 ? CommonUtils::loadSprite(pics::plainFrameName(item_->getRarity()))
                 : pics::placeholder();
    addChild(frame_, 2);
    greyCountLabel_ = LabelBMFont::create("", "Item_Number0.fnt");
    greyCountLabel_->setAnchorPoint(Vec2(1, 0.5f));
    greyCountLabel_->setPosition(41, -23);
    addChild(greyCountLabel_, 3);
    return true;
}

// ---- BaseItemAvatar ----

BaseItemAvatar* BaseItemAvatar::create(int itemID) {
    return engine::make<BaseItemAvatar>(
        [&](BaseItemAvatar* icon) { return icon->init() && icon->initWithItem(itemID); });
}

bool BaseItemAvatar::initWithItem(int itemID) {
    itemId_ = itemID;
    item_ = pics::findItem(itemID, getDescriptionClass());
    addPictures(this, item_);
    mark_ = CommonUtils::loadSprite(pics::kMark);
    const float width = mark_->getContentSize().width;
    // The mark is brought to a fixed width whatever the picture's size. A width of zero is left
    // alone to avoid dividing by it.
    if (width > 0) mark_->setScale(pics::kMarkWidth / width);
    mark_->setVisible(false);
    addChild(mark_);
    frame_ = item_ ? makeFrame(*item_) : pics::placeholder();
    // The frame's order of 2 puts it above the mark, which in turn covers the icon because it was
    // added later.
    addChild(frame_, 2);
    return true;
}

Sprite* BaseItemAvatar::makeFrame(const CItem& item) {
    return pics::frameSprite(item, item.getItemType(), item.getRarity(), getDescriptionClass());
}

// Valid only after initWithItem, which creates the mark hidden.
void BaseItemAvatar::setMark(bool shown) { mark_->setVisible(shown); }

void BaseItemAvatar::showGeneralFragImage() {
    if (item_) addChild(pics::fragmentPicture(*item_));
}

// ---- GeneralItemAvatar ----

GeneralItemAvatar* GeneralItemAvatar::create(int itemID) {
    return engine::make<GeneralItemAvatar>(
        [&](GeneralItemAvatar* icon) { return icon->init() && icon->initWithItem(itemID); });
}

// A general's frame shows its official post instead of its rarity: post 3 loads
// "wu_jiang_tu_biao_kuang_3.png". A general not owned uses post 0, and other item types fall back
// to the base frame.
Sprite* GeneralItemAvatar::makeFrame(const CItem& item) {
    if (item.getItemType() != ItemType_General) return BaseItemAvatar::makeFrame(item);
    const int id = item.getID();
    const int post = Backpack::pSelf()->isHave(id) ? GeneralLevel::Self()->getGeneralOfficialPos(id) : 0;
    Sprite* frame = CommonUtils::loadSprite("wu_jiang_tu_biao_kuang_" + IntToString(post) + ".png");
    frame->setPosition(0, 3.5f);
    return frame;
}

bool GeneralItemAvatar::initWithItem(int itemID) {
    BaseItemAvatar::initWithItem(itemID);
    // Every general card has a display record: the player's, or one built
    // from the unit row for a general not owned.
    if (!item_ || item_->getItemType() != ItemType_General || !GameData::GeneralData()->getElementByID(itemID))
        return true;
    // The row was checked above, before the record is requested, because a record for a general
    // not owned is built from it.
    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(itemID);
    Sprite* badge = CommonUtils::loadSprite("bac_general_level.png");
    badge->setPosition(-24, -15.5f);
    addChild(badge);
    levelLabel_ = pics::label(IntToString(record.level), "Arial-BoldMT", 20);
    levelLabel_->setPosition(-24, -15.5f);
    // Added after the badge at the same place, so the number is drawn on top of it.
    addChild(levelLabel_);
    starRow_ = Node::create();
    starRow_->setPosition(0, -getContentSize().height / 2);
    addChild(starRow_, 10);
    setStar(pics::starCount(record.rarity, itemID, "GeneralItemAvatar"));
    return true;
}

void GeneralItemAvatar::setStar(int n) {
    if (starRow_) pics::fillStarRow(starRow_, n);
}

// ---- PokerSkillItemAvatar, StrategyItemAvatar ----

namespace {
const Color3B kCostColour(120, 207, 202);
const Color3B kCostShortColour(255, 28, 28);
}  // namespace

PokerSkillItemAvatar* PokerSkillItemAvatar::create(int itemID) {
    return engine::make<PokerSkillItemAvatar>(
        [&](PokerSkillItemAvatar* icon) { return icon->init() && icon->init(itemID); });
}

// The cost strip is added with the default order and so lies over the icon but under the frame. It
// reads 20 until setCost is called.
bool PokerSkillItemAvatar::init(int itemID) {
    initWithItem(itemID);
    Node* bar = Node::create();
    bar->setPosition(0, -30);
    addChild(bar);
    bar->addChild(CommonUtils::loadSprite("bac_xiao_hao.png"));
    LabelTTF* caption = pics::label(CLanguage::Self()->getData("消耗:"), kCostFont, 15);
    caption->setPosition(UIConfig::Self()->getData("PokerSkillItemAvatar_text").position);
    bar->addChild(caption);
    costLabel_ = pics::label("20", kCostFont, 15, Size(), TextAlignment::Center, kCostColour);
    costLabel_->setPosition(20, 0);
    bar->addChild(costLabel_);
    return true;
}

void PokerSkillItemAvatar::setCost(int cost) { costLabel_->setString(IntToString(cost)); }

StrategyItemAvatar* StrategyItemAvatar::create(int itemID) {
    return engine::make<StrategyItemAvatar>(
        [&](StrategyItemAvatar* icon) { return icon->init() && icon->init(itemID); });
}

bool StrategyItemAvatar::init(int itemID) { return PokerSkillItemAvatar::init(itemID); }

// The cost is kept as a number as well, since setSP compares against it.
void StrategyItemAvatar::setCost(int cost) {
    PokerSkillItemAvatar::setCost(cost);
    cost_ = cost;
}

// Having exactly the cost is enough: at a cost of 30, 29 points turn the number red and 30 do not.
// The colour is decided only here, so call it again after setCost.
void StrategyItemAvatar::setSP(int points) { costLabel_->setColor(points < cost_ ? kCostShortColour : kCostColour); }

// ---- EquipAvatar, UserAvatar ----

EquipAvatar* EquipAvatar::create(const int& itemID) {
    return engine::make<EquipAvatar>([&](EquipAvatar* icon) {
        const CItem* item = pics::findItem(itemID, "EquipAvatar");
        icon->addChild(item ? CommonUtils::loadSprite(pics::iconName(*item)) : pics::placeholder());
        icon->addChild(item && pics::checkRarity(item->getRarity(), itemID, "EquipAvatar")
                           ? CommonUtils::loadSprite(pics::plainFrameName(item->getRarity()))
                           : pics::placeholder());
    });
}

// The level is the caller's and is not looked up. Badge and number have orders 3 and 4, which
// keeps both above the portrait's frame.
UserAvatar* UserAvatar::create(int itemID, int level) {
    return engine::make<UserAvatar>([&](UserAvatar* portrait) {
        const CItem* item = pics::findItem(itemID, "UserAvatar");
        Sprite* icon = item ? CommonUtils::loadSprite(pics::iconName(*item)) : pics::placeholder();
        icon->setScale(pics::kGeneralIconScale);
        portrait->addChild(icon);
        portrait->addChild(CommonUtils::loadSprite("tou_xiang_kuang_ti_02.png"));
        Sprite* badge = CommonUtils::loadSprite("group_info_inputBg.png");
        badge->setPosition(-25, -25);
        portrait->addChild(badge, 3);
        LabelTTF* levelLabel = pics::label(IntToString(level), "FZDaHei-B02S", 19);
        levelLabel->setPosition(-25, -25);
        portrait->addChild(levelLabel, 4);
    });
}
