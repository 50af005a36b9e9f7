/*
 * Draws one equipment slot of a general and lets the player inspect and select it. The required
 * piece comes from the general's record or, in a preview, from the general's equipment list;
 * refreshStatus turns the record and the backpack into a state, which decides whether a mark and
 * grey copies cover the coloured picture. A press opens the shared HoverFrame, and lifting the
 * finger inside the frame reports the slot index and selects the slot. Slots clear each other's
 * highlight through a notification they observe while on screen.
 */
#include "widgets/GeneralRequirementEquip.h"

#include "base/Fail.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/GeneralInfoManager.h"
#include "base/CLanguage.h"
#include "shell/NewSKBaseSprite.h"
#include "widgets/CommonUtils.h"
#include "widgets/HoverFrame.h"
#include "widgets/ItemPictures.h"

using namespace engine;
namespace pics = itempictures;

namespace {

// The picture of a frame name; the stand-in picture for "" (an item the
// tables lack, already logged).
SpriteFrame* frameOrPlaceholder(const std::string& name) {
    if (name.empty()) return SpriteFrame::create(CommonUtils::getWhiteTexture(), Rect(0, 0, 2, 2));
    return CommonUtils::loadSpriteFrame(name);
}

}  // namespace

// An equipped slot has no mark picture and gets "", so callers must not load a frame for that
// state.
const char* GeneralRequirementEquip::markFor(int state) {
    switch (state) {
        case State_Missing: return "wu_jiang_xin_wu_zhuang_bei_zi.png";
        case State_Owned: return "wu_jiang_xin_ke_zhuang_bei_zi.png";
        case State_Forgeable: return "wu_jiang_xin_ke_he_cheng_zi.png";
        default: return "";
    }
}

GeneralRequirementEquip* GeneralRequirementEquip::create(const int& generalID, const int& slotIndex,
                                                         std::function<void(int)> onSelect, bool preview) {
    return engine::make<GeneralRequirementEquip>([&](GeneralRequirementEquip* slot) {
        return slot->init() && slot->initWith(generalID, slotIndex, std::move(onSelect), preview);
    });
}

// The observer registered in onEnter captures a bare this, so it must not outlive the slot.
GeneralRequirementEquip::~GeneralRequirementEquip() { NotificationCenter::getInstance()->removeAllObservers(this); }

// The order matters: addGreyCopies reads the frames of icon_ and frame_, and refreshStatus uses
// mark_ and both grey copies, so all of these must exist before it runs. The z orders stack the
// coloured pair (39, 40) below the grey pair (49, 50), then the mark (100) and the highlight
// (200).
bool GeneralRequirementEquip::initWith(int generalID, int slotIndex, std::function<void(int)> onSelect, bool preview) {
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(false);
    generalId_ = generalID;
    slotIndex_ = slotIndex;
    preview_ = preview;
    onSelect_ = std::move(onSelect);
    mark_ = Sprite::create();
    addChild(mark_, 100);
    itemId_ = requiredItem();
    icon_ = Sprite::createWithSpriteFrame(frameOrPlaceholder(iconName()));
    addChild(icon_, 39);
    frame_ = Sprite::createWithSpriteFrame(frameOrPlaceholder(frameName()));
    addChild(frame_, 40);
    addGreyCopies();
    refreshStatus();
    highlight_ = CommonUtils::loadSprite(kHighlightFrame);
    highlight_->setVisible(false);
    addChild(highlight_, 200);
    return true;
}

// A slot index outside the list, or in a preview a general that is not found, is logged and gives
// item id 0.
int GeneralRequirementEquip::requiredItem() const {
    if (preview_) {
        const CGeneral* general = GameData::GeneralData()->getElementByID(generalId_);
        std::vector<int> list = general ? general->getEquipList(kPreviewPost) : std::vector<int>();
        if (slotIndex_ >= 0 && static_cast<size_t>(slotIndex_) < list.size()) return list[slotIndex_];
    } else {
        const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId_);
        if (slotIndex_ >= 0 && static_cast<size_t>(slotIndex_) < record.requirements.size())
            return record.requirements[slotIndex_].itemId;
    }
    log("@@ SPRIT - GeneralRequirementEquip: general %d has no piece in slot %d", generalId_, slotIndex_);
    return 0;
}

std::string GeneralRequirementEquip::iconName() const {
    const CItem* item = pics::findItem(itemId_, "GeneralRequirementEquip");
    return item ? pics::iconName(*item) : "";
}

std::string GeneralRequirementEquip::frameName() const {
    const CItem* item = GameData::ItemData()->getElementByID(itemId_);
    if (!item || !pics::checkRarity(item->getRarity(), itemId_, "GeneralRequirementEquip")) return "";
    return pics::plainFrameName(item->getRarity());
}

// The copies lie exactly over the coloured sprites, so showing or hiding them switches the slot
// between grey and colour without touching the originals.
void GeneralRequirementEquip::addGreyCopies() {
    greyIcon_ = Sprite::createWithSpriteFrame(icon_->displayFrame());
    pics::setGrey(greyIcon_, true);
    addChild(greyIcon_, 49);
    greyFrame_ = Sprite::createWithSpriteFrame(frame_->displayFrame());
    pics::setGrey(greyFrame_, true);
    addChild(greyFrame_, 50);
}

// Works out the state again, the first match winning: fitted, then owned, then forgeable. A piece
// with count 2 is therefore Owned even when it could also be forged. Only itemId_, the state and
// the covering sprites change here; the pictures themselves are exchanged by itemChange.
void GeneralRequirementEquip::refreshStatus() {
    if (preview_) {
        itemId_ = requiredItem();
        state_ = State_Equipped;
    } else {
        const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId_);
        RequirementEquipInfo need;
        if (slotIndex_ >= 0 && static_cast<size_t>(slotIndex_) < record.requirements.size())
            need = record.requirements[slotIndex_];
        itemId_ = need.itemId;
        if (need.fitted) {
            state_ = State_Equipped;
        } else if (need.count > 0) {
            state_ = State_Owned;
        } else if (need.exchangeable) {
            // Forgeable now when every material of the recipe is held.
            const CItem* item = GameData::ItemData()->getElementByID(itemId_);
            const ExchangeData* recipe =
                item ? GameData::ExchangeData()->getElementByID(item->getExchangeID()) : nullptr;
            // Starts from Forgeable and lets the first material that is short turn it back: 2 held
            // of 3 needed gives Missing. A recipe with an empty material list stays Forgeable.
            state_ = recipe ? State_Forgeable : State_Missing;
            if (recipe) {
                for (const _CReward& material : recipe->materials) {
                    if (Backpack::pSelf()->getItemCount(material.itemId) < material.count) {
                        state_ = State_Missing;
                        break;
                    }
                }
            } else {
                log("@@ SPRIT - GeneralRequirementEquip: item %d has no recipe", itemId_);
            }
        } else {
            state_ = State_Missing;
        }
    }
    const bool marked = state_ != State_Equipped;
    // The frame is loaded only for a marked state, because markFor has no picture name for
    // State_Equipped.
    if (marked) mark_->setDisplayFrame(CommonUtils::loadSpriteFrame(markFor(state_)));
    mark_->setVisible(marked);
    greyIcon_->setVisible(marked);
    greyFrame_->setVisible(marked);
}

void GeneralRequirementEquip::itemChange(const int& itemID) {
    itemId_ = itemID;
    icon_->setDisplayFrame(frameOrPlaceholder(iconName()));
    frame_->setDisplayFrame(frameOrPlaceholder(frameName()));
    // The grey copies took their frames when they were made and do not follow the new ones, so
    // they are rebuilt. New sprites start visible, hence the saved flag; one is enough, as both
    // copies are always shown or hidden together. The state is left as it was.
    const bool greyShown = greyIcon_->isVisible();
    greyIcon_->removeFromParent();
    greyFrame_->removeFromParent();
    addGreyCopies();
    greyIcon_->setVisible(greyShown);
    greyFrame_->setVisible(greyShown);
}

void GeneralRequirementEquip::onEnter() {
    Layer::onEnter();
    // Paired with the removal in onExit, so a slot that enters again is not registered twice.
    NotificationCenter::getInstance()->addObserver(this, kUnselectNotification,
                                                   [this](Ref* object) { unSelected(object); });
}

// Touches are enabled only now, so a slot does not react while its screen is still moving in.
void GeneralRequirementEquip::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    Layer::setTouchPriority(priority_);
    Layer::setTouchEnabled(true);
}

void GeneralRequirementEquip::onExit() {
    NotificationCenter::getInstance()->removeObserver(this, kUnselectNotification);
    // Taken away under the finger: the tooltip goes with it.
    if (holding_) {
        holding_ = false;
        HoverFrame::getInstence()->close();
    }
    Layer::onExit();
    // The next registration waits for the next enter transition to finish.
    Layer::setTouchEnabled(false);
}

bool GeneralRequirementEquip::inFrame(Touch* touch) const {
    return frame_->boundingBox().containsPoint(convertTouchToNodeSpace(touch));
}

bool GeneralRequirementEquip::ccTouchBegan(Touch* touch, Event*) {
    if (!inFrame(touch)) return false;
    holding_ = true;
    // getPosition is in the parent's space, so the parent has to do the conversion to world space.
    Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    // Half the frame's displayed height plus a gap of 5: a frame 100 high on a slot scaled by 0.8,
    // with its own scale at 1, gives 45.
    float offset = 5 + frame_->getContentSize().height * getScale() * 0.5f * frame_->getScaleY();
    HoverFrame::getInstence()->open(itemId_, true, world, offset, generalId_);
    return true;
}

void GeneralRequirementEquip::ccTouchEnded(Touch* touch, Event*) {
    // The callback may take this slot off the screen and drop its last reference; keep holds it
    // until selected() has finished.
    RefPtr<GeneralRequirementEquip> keep(this);
    holding_ = false;
    HoverFrame::getInstence()->close();
    // Lifting the finger outside the frame closes the tooltip but selects nothing, so the player
    // can look at a piece and slide away.
    if (onSelect_ && inFrame(touch)) {
        // Calling a local copy keeps the function alive even if onSelect_ is replaced while it
        // runs.
        std::function<void(int)> select = onSelect_;
        select(slotIndex_);
        selected();
    }
}

// A cancelled touch closes the tooltip without selecting, unlike ccTouchEnded.
void GeneralRequirementEquip::ccTouchCancelled(Touch*, Event*) {
    holding_ = false;
    HoverFrame::getInstence()->close();
}

void GeneralRequirementEquip::selected() {
    // This slot observes the notification too and clears itself along with the others, so its own
    // highlight must be set after the post, not before.
    NotificationCenter::getInstance()->postNotification(kUnselectNotification);
    highlight_->setVisible(true);
    selected_ = true;
}

void GeneralRequirementEquip::unSelected(Ref*) {
    highlight_->setVisible(false);
    selected_ = false;
}

// Hides the highlight while the animation plays but leaves selected_ alone, so the callback can
// restore it from the selection as it stands at the end. A sprite that cannot be created restores
// it at once.
void GeneralRequirementEquip::playRefreshAnimate() {
    if (!getParent())
        return HOLLIN_FAIL("SPRIT", "GeneralRequirementEquip: an equip animation of a slot off the screen");
    highlight_->setVisible(false);
    const std::string language = CLanguage::Self()->getCurrentLanguage();
    SKAnimationSprite* sprite = SKAnimationSprite::create("wu_jiang_fang_kuai_1", "SKAnimationAtlas_" + language);
    if (!sprite) {
        log("@@ SPRIT - GeneralRequirementEquip: no equip animation to play");
        highlight_->setVisible(selected_);
        return;
    }
    sprite->setAnimationByIndex(0, false);
    // The sprite becomes a sibling of the slot, so the slot's own position can be used without
    // conversion.
    sprite->setPosition(getPosition());
    getParent()->addChild(sprite, 100);
    // The slot may go before the animation ends: the callback keeps it.
    RefPtr<GeneralRequirementEquip> self(this);
    sprite->addCallbackX(
        NSK_E_End,
        [self](NewSKBaseSprite* s) {
            self->highlight_->setVisible(self->selected_);
            // Removal is left to an action, so the sprite is not taken away inside its own
            // callback.
            s->runAction(RemoveSelf::create());
        },
        false);
}
