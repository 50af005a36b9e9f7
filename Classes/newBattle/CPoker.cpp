/*
 * Draws battle cards and turns touches on them into selection requests. CPokerView stacks the
 * sprites of one face around the centre of its border; CPoker puts such a face in a touchable
 * layer with nodes for state effects, the trigger effect and the multiplier. A tap or a drag
 * across the hand ends in pokerChangeSelectState(), which posts a notification and leaves the
 * selected flag alone; the flag changes when selected() or unSelected() is called. Cards of a hand
 * find each other as children of the same parent. buildFace() must have run before a state, a ban
 * or a multiplier is shown, since it makes the nodes they use.
 */
#include "newBattle/CPoker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/CItem.h"
#include "data/CPeople.h"
#include "data/GameData.h"
#include "engine/actions/Action.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/labels/LabelBMFont.h"
#include "engine/support/NotificationCenter.h"
#include "engine/touch/TouchDispatcher.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "newBattle/BattleBuffSprite.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/PokerPatternData.h"
#include "base/CAudio.h"
#include "shell/NewGameGuideManager.h"
#include "base/StringHelpers.h"

namespace {

// One below the largest int, so the drag highlight draws above the card's other children, which
// use z 0 to 3.
constexpr int kTopZ = 0x7ffffffe;
constexpr unsigned kBlendOneMinusSourceAlpha = 771;
// The state's number is added to this to get its effect: a state numbered 3 plays effect 130003.
constexpr int kCardEffectBase = 130000;
constexpr int kPatternEffect = 100000;
constexpr float kSlotWidth = 127.f, kFirstSlotX = 135.f, kSlotY = 10.f, kSelectedRise = 30.f;
constexpr float kMoveTime = 0.1f, kFadeTime = 0.2f, kTurnTime = 0.1f, kShowBackTime = 0.5f;

// Looks an id up among the troops first and then among the generals. An id found in neither table
// returns null with `general` set to true, so the flag alone doesn't prove that a row exists.
const CPeople* unitRow(int unitId, bool* general) {
    if (const CPeople* troop = GameData::TroopData()->getElementByID(unitId)) {
        if (general) *general = false;
        return troop;
    }
    if (general) *general = true;
    return GameData::GeneralData()->getElementByID(unitId);
}

void post(const char* name, engine::Ref* object) {
    engine::NotificationCenter::getInstance()->postNotification(name, object);
}

}  // namespace

// ---- CPokerView ----

CPokerView* CPokerView::create(int unitId, int value, bool inBattle, int style) {
    // The four fields are filled before initPoker(), which picks frames and positions by them.
    return engine::make<CPokerView>([&](CPokerView* view) {
        view->unitId_ = unitId;
        view->value_ = value;
        view->inBattle_ = inBattle;
        view->style_ = style;
        if (!view->init()) return false;
        view->initPoker();
        return true;
    });
}

// Creates the sprite on the first call and swaps its frame on later ones, so `z` counts on the
// first call alone. x and y are offsets from the centre of the view, which is why setBorder() has
// to set the content size before anything is placed.
engine::Sprite* CPokerView::place(engine::Sprite*& slot, const std::string& frame, float x, float y, int z) {
    if (!slot) {
        slot = engine::Sprite::createWithSpriteFrameName(frame);
        addChild(slot, z);
    } else {
        slot->setDisplayFrame(engine::SpriteFrameCache::getInstance()->spriteFrameByNameOrBlank(frame));
    }
    const engine::Size size = getContentSize();
    slot->setPosition(engine::Vec2(size.width / 2 + x, size.height / 2 + y));
    return slot;
}

void CPokerView::initPoker() {
    // isGeneral_ must be known first: setBorder() and setAvatar() both choose by it.
    unit_ = unitRow(unitId_, &isGeneral_);
    const bool owned = Backpack::pSelf()->isHave(unitId_);
    // Units the player doesn't own get rank 0. The call also sets the size that the place() calls
    // below measure from.
    setBorder(owned ? GeneralLevel::Self()->getGeneralOfficialPos(unitId_) : 0);
    const CItem* item = GameData::ItemData()->getElementByID(unitId_);
    setAvatar((item ? item->getItemImageName() : std::string()) + "_battle.png");
    // With value 0 the colour and value sprites are not created here, so showPokerValue() and
    // hidePokerValue() test them for null.
    if (value_ != 0) {
        setPokerColor(unit_ ? unit_->getPorkerColor() : 0);
        setPokerValue(value_);
    }
    const std::string markFrame =
        inBattle_ && style_ == 0 ? "xin_zhan_dou_xuan_zhong_kuan.png" : "jie_dao_sha_ren_xuan_zhong.png";
    // The selection mark and the card back share z 10 and start hidden; selected() and
    // showPokerBG() turn them on.
    place(mark_, markFrame, 0, inBattle_ ? 0.f : -5.f, 10)->setVisible(false);
    place(back_, "zhan_dou_card_back.png", 0, 0, 10)->setVisible(false);
    place(troopType_, "troop_type_" + IntToString(unit_ ? unit_->getTroopType() : 0) + ".png", -40, -55, 9);
    troopType_->setScale(0.4f);
    troopType_->setVisible(inBattle_);
}

// The rank matters just for a general outside battle, where it is part of the frame name: rank 3
// gives "jie_dao_sha_ren_kuang_3.png". In battle a general has one fixed border, and troops use
// the same one in both places.
void CPokerView::setBorder(int officialRank) {
    std::string frame;
    if (inBattle_)
        frame = isGeneral_ ? "zhan_dou_kja_kuang.png" : "zhan_dou_kja_kuang_1.png";
    else
        frame = isGeneral_ ? "jie_dao_sha_ren_kuang_" + IntToString(officialRank) + ".png" : "zhan_dou_kja_kuang_1.png";
    if (!border_) {
        border_ = engine::Sprite::createWithSpriteFrameName(frame);
        addChild(border_);
    } else {
        border_->setDisplayFrame(engine::SpriteFrameCache::getInstance()->spriteFrameByNameOrBlank(frame));
    }
    // The face is as large as its border; everything else stands around its centre.
    setContentSize(border_->getContentSize());
    const engine::Size size = getContentSize();
    border_->setPosition(engine::Vec2(size.width / 2, size.height / 2));
}

void CPokerView::setAvatar(const std::string& frameName) {
    place(avatar_, frameName, 0, isGeneral_ && !inBattle_ ? -3.f : 0.f, 0);
}

void CPokerView::setPokerColor(int colour) { place(colour_, "zhan_dou_" + IntToString(colour) + ".png", 45, 40, 1); }

// Colours 21 and 22 take the red digit images; other colours, and a missing unit (colour 0), take
// the black ones. The digit sprite is created here if the view began with value 0.
void CPokerView::setPokerValue(int value) {
    value_ = value;
    const int colour = unit_ ? unit_->getPorkerColor() : 0;
    const bool red = colour == 21 || colour == 22;
    place(valueImage_,
          std::string(red ? "xin_zhan_dou_ka_hong_" : "xin_zhan_dou_ka_hei_") + IntToString(value) + ".png", 36, 75, 1);
}

void CPokerView::selected() {
    selected_ = true;
    if (mark_) mark_->setVisible(true);
}

void CPokerView::unSelected() {
    selected_ = false;
    if (mark_) mark_->setVisible(false);
}

void CPokerView::showPokerBG() {
    if (back_) back_->setVisible(true);
}

void CPokerView::hidePokerBG() {
    if (back_) back_->setVisible(false);
}

void CPokerView::showPokerValue() {
    if (valueImage_) valueImage_->setVisible(true);
    if (colour_) colour_->setVisible(true);
}

void CPokerView::hidePokerValue() {
    if (valueImage_) valueImage_->setVisible(false);
    if (colour_) colour_->setVisible(false);
}

// ---- CPoker ----

int CPoker::colourOf(const Poker& data) {
    // A general card takes its colour from the general's row, another card from its troop's row;
    // without a row the colour is 0.
    const CPeople* row = data.isGeneralCard()
                             ? static_cast<const CPeople*>(GameData::GeneralData()->getElementByID(data.generalId))
                             : static_cast<const CPeople*>(GameData::TroopData()->getElementByID(data.troopId));
    return row ? row->getPorkerColor() : 0;
}

CPoker* CPoker::create(int index, const Poker& data) {
    return engine::make<CPoker>(&CPoker::initWithData, index, data);
}

// Returns null when the text holds no card, so the result has to be checked before use.
CPoker* CPoker::create(int index, const std::string& cardText) {
    Poker data;
    if (!Poker::fromText(cardText, index, data)) {
        engine::log("@@ POKER: (%d) No card of the text '%s'.", index, cardText.c_str());
        return nullptr;
    }
    return create(index, data);
}

bool CPoker::initWithData(int index, const Poker& data) {
    if (!engine::Layer::init()) return false;
    data_ = data;
    setIndex(index);
    colour_ = colourOf(data_);
    const PokerState state = data_.state;
    // The state is set aside and applied again after buildFace(). setPokerState() ignores a state
    // equal to the current one, so without this reset the card would start without its effect, and
    // the effect also needs the node that buildFace() makes.
    data_.state = PokerState_None;
    buildFace();
    if (state != PokerState_None) setPokerState(state, -1);
    // A card created while a type ban is in force has to take it over at once. A hand that is not
    // a CPokerManager is passed over.
    if (const auto* manager = dynamic_cast<CPokerManager*>(NewBattleData::getInstance()->getHand()))
        if (manager->getTypeBan() != 0) updateTypeBanState(manager->getTypeBan());
    return true;
}

// Throws away the card's children and builds them anew, so a pointer to the earlier face,
// highlight or effect nodes must not be used after a call. The three nodes sit at the centre, so
// that what is added to them is placed relative to it.
void CPoker::buildFace() {
    removeAllChildren();
    face_ = CPokerView::create(data_.troopId, data_.value, true, 0);
    addChild(face_);
    setContentSize(face_->getContentSize());
    const engine::Size size = getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    effectNode_ = engine::Node::create();
    effectNode_->setPosition(centre);
    addChild(effectNode_, 1);
    topNode_ = engine::Node::create();
    topNode_->setPosition(centre);
    addChild(topNode_, 2);
    multiplyNode_ = engine::Node::create();
    multiplyNode_->setPosition(centre);
    addChild(multiplyNode_, 3);
    highlight_ = engine::Sprite::createWithSpriteFrameName("xin_zhan_dou_xuan_zhong_kuan.png");
    highlight_->setPosition(centre);
    highlight_->setVisible(false);
    addChild(highlight_, kTopZ);
    // The trigger effect went with the old topNode_. If the flag stayed set, triggerPokerPattern()
    // would return early and the new face could not show it.
    patternShown_ = false;
    // The selection outlives a rebuild, so the new face needs its mark set again.
    if (selected_) face_->selected();
}

// Replaces the data and the colour but draws nothing: the face and the state effect stay as they
// are.
void CPoker::setPokerData(const Poker& data) {
    data_ = data;
    colour_ = colourOf(data_);
}

// Touch registration and the update that times long touches last from here to onExit(), which
// takes both back.
void CPoker::onEnter() {
    engine::Layer::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    scheduleUpdate();
}

void CPoker::onExit() {
    unscheduleUpdate();
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(
        static_cast<engine::TargetedTouchDelegate*>(this));
    engine::Layer::onExit();
}

// ---- Touch ----

bool CPoker::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    // boundingBox() is in the parent's coordinates, so the touch is converted to that space;
    // touchStart_ keeps the unconverted location, against which ccTouchMoved() measures the drag.
    const engine::Vec2 local = getParent() ? getParent()->convertTouchToNodeSpace(touch) : touch->getLocation();
    const bool inside = boundingBox().containsPoint(local);
    longTouchFired_ = false;
    touchTime_ = 0.f;
    touching_ = inside;
    touchStart_ = touch->getLocation();
    return inside;
}

// Times a held finger while the user setting asks for it. The long touch fires at most once per
// touch, because longTouchFired_ is cleared in ccTouchBegan(). A card highlighted by a drag, or in
// the forced state, doesn't fire it.
void CPoker::update(float dt) {
    if (!touching_ || longTouchFired_ || !DB_User::GetData()->getNeedFireCardLongTouch()) return;
    touchTime_ += dt;
    if (touchTime_ > kLongTouchSeconds && !highlighted_ && data_.state != PokerState_Forced) {
        longTouchFired_ = true;
        post("PokerLongTouchInEvent304", engine::Integer::create(data_.index));
    }
}

void CPoker::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    // Once the long touch has fired, the same finger can't start a drag.
    if (longTouchFired_) return;
    const engine::Vec2 now = touch->getLocation();
    // Movement up to kDragDistance on both axes still counts as a tap. After the drag has begun,
    // highlighted_ keeps this test from stopping it, so moving back towards the start goes on
    // updating the other cards.
    if (std::fabs(now.x - touchStart_.x) <= kDragDistance && std::fabs(now.y - touchStart_.y) <= kDragDistance &&
        !highlighted_)
        return;
    triggerSelectState(true);
    // Updated with each move, so the last position of the finger decides the order in which
    // fireSelect() handles the cards.
    dragLeft_ = now.x < touchStart_.x;
    const float halfWidth = getContentSize().width / 2;
    for (CPoker* other : handCards()) {
        if (other == this) continue;
        const engine::Vec2 centre = other->getParent()->convertToWorldSpace(
            other->getPosition() + engine::Vec2(other->getContentSize().width / 2, other->getContentSize().height / 2));
        const bool rightOfStart = centre.x > touchStart_.x;
        // A card right of the start is covered once the finger passes its left edge, a card left
        // of it once the finger passes its right edge. With the start at x 200, a centre at 330
        // and a half width of 60, the card lights up beyond x 270 and goes dark again when the
        // finger returns. The half width is this card's, taken for the whole hand.
        other->triggerSelectState(rightOfStart ? centre.x - halfWidth < now.x : now.x < centre.x + halfWidth);
    }
}

void CPoker::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    touching_ = false;
    // A drag is settled first, then a fired long touch, which doesn't change the selection. What
    // remains is a tap, and it counts if the finger lifts inside the card.
    if (highlighted_) {
        fireSelect();
        return;
    }
    if (longTouchFired_) {
        if (DB_User::GetData()->getNeedFireCardLongTouch())
            post("PokerLongTouchOutEvent378", engine::Integer::create(data_.index));
        return;
    }
    const engine::Vec2 local = getParent() ? getParent()->convertTouchToNodeSpace(touch) : touch->getLocation();
    if (boundingBox().containsPoint(local)) pokerChangeSelectState();
}

// Collects the cards under the same parent, this one included, in child order; a card without a
// parent gets an empty list.
std::vector<CPoker*> CPoker::handCards() const {
    std::vector<CPoker*> cards;
    if (!getParent()) return cards;
    for (engine::Node* child : getParent()->getChildren())
        if (auto* card = dynamic_cast<CPoker*>(child)) cards.push_back(card);
    return cards;
}

// ---- Selection ----

void CPoker::selected() {
    // slotPosition() reads this flag too, but the card doesn't rise until moveTo() is called.
    selected_ = true;
    face_->selected();
    NewGameGuideManager::Self()->fireTrigger("selectedPoker");
}

void CPoker::unSelected() {
    selected_ = false;
    face_->unSelected();
}

// Hands over the card itself, whereas the long-touch events carry just its index.
void CPoker::postSelected() { post("PokerTouchInEvent346", this); }

void CPoker::postUnSelected() { post("PokerTouchOutEvent236", this); }

// Asks for the opposite of the current selection. A locked card, such as one in the middle of
// moveTo(), and a locked, preselected or banned state ignore the request.
void CPoker::pokerChangeSelectState() {
    if (locked_) return;
    if (data_.state == PokerState_Locked || data_.state == PokerState_PreSelected || data_.state == PokerState_Banned)
        return;
    if (selected_)
        postUnSelected();
    else
        postSelected();
}

void CPoker::triggerSelectState(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    highlight_->setVisible(highlighted);
}

void CPoker::applySelect() {
    if (!highlighted_) return;
    // The highlight goes first and in any case, so a card that may not be toggled doesn't stay lit
    // after the drag.
    triggerSelectState(false);
    pokerChangeSelectState();
}

void CPoker::fireSelect() {
    std::vector<CPoker*> cards = handCards();
    const bool leftwards = dragLeft_;
    // Cards are handled in the direction of the drag: positions 1, 2, 3 are asked as 3, 2, 1 when
    // it ran to the left. The order matters if the hand fills up on the way. Cards without a
    // highlight are in the list too, and applySelect() skips them.
    std::stable_sort(cards.begin(), cards.end(), [leftwards](const CPoker* a, const CPoker* b) {
        return leftwards ? a->pokerPosition_ > b->pokerPosition_ : a->pokerPosition_ < b->pokerPosition_;
    });
    // A card that reaches the hand's limit or leaves the hand meanwhile is
    // still held by this list.
    std::vector<engine::RefPtr<CPoker>> held(cards.begin(), cards.end());
    for (CPoker* card : cards) card->applySelect();
}

// ---- Place and turn ----

engine::Vec2 CPoker::slotPosition() const {
    // Slot 0 lies at x 135 and slot 2 at 2 * 127 + 135 = 389; y is 10, or 40 for a selected card.
    return engine::Vec2(pokerPosition_ * kSlotWidth + kFirstSlotX, kSlotY + (selected_ ? kSelectedRise : 0.f));
}

void CPoker::moveTo(bool animated) {
    CAudio::Self()->playEffect("card_move");
    if (!animated) {
        setPosition(slotPosition());
        return;
    }
    // Taps and drags can't toggle the card until the sequence ends and unlocks it.
    // stopAllActions() drops an earlier move together with its unlock, so the lock lasts until the
    // newer move is done.
    lock();
    stopAllActions();
    runAction(engine::Sequence::create(engine::MoveTo::create(kMoveTime, slotPosition()),
                                       engine::CallFunc::create([this] { unLock(); })));
}

void CPoker::deletePoker() {
    // The card stays a child of its parent for the 0.2 seconds of the fade.
    runAction(engine::Sequence::create(engine::FadeOut::create(kFadeTime), engine::RemoveSelf::create()));
}

void CPoker::openPokerBack() {
    face_->showPokerBG();
    face_->hidePokerValue();
}

void CPoker::closePokerBack() {
    face_->hidePokerBG();
    face_->showPokerValue();
}

void CPoker::pokerChange(const Poker& data) {
    // Takes units and value from the new data but keeps the card's own index and state. The data
    // change at once, while the old face is replaced 0.2 seconds later.
    data_ = Poker(data.troopId, data.generalId, data.value, data_.index, data_.state);
    colour_ = colourOf(data_);
    CAudio::Self()->playEffect("card_come_2");
    // Edge-on, its back, face up again with the new unit's back shown; then
    // after a pause edge-on once more and its new face.
    runAction(engine::Sequence::create(
        engine::ScaleTo::create(kTurnTime, 0.f, 1.f), engine::CallFunc::create([this] { openPokerBack(); }),
        engine::ScaleTo::create(kTurnTime, 1.f, 1.f), engine::CallFunc::create([this] {
            // The new view starts with its back hidden and its value showing, so the back has to
            // be opened again right after the rebuild. The turn itself goes on, because the
            // actions run on the card and not on the children removed here.
            buildFace();
            openPokerBack();
        }),
        engine::DelayTime::create(kShowBackTime), engine::ScaleTo::create(kTurnTime, 0.f, 1.f),
        engine::CallFunc::create([this] { closePokerBack(); }), engine::ScaleTo::create(kTurnTime, 1.f, 1.f)));
}

void CPoker::changePokerValue(int value) {
    // The value is stored in the card as well as the view, since buildFace() and the trigger check
    // read it from data_.
    data_.value = value;
    face_->setPokerValue(value);
}

// ---- States and bans ----

void CPoker::setPokerState(PokerState state, int) {
    // Setting the current state again does nothing, so its effect isn't restarted or doubled. The
    // second argument is not used.
    if (state == data_.state || state > PokerState_Max) return;
    // Must come before the new state is stored, because removePokerState() acts only on the state
    // the card has now.
    removePokerState(data_.state);
    data_.state = state;
    if (state == PokerState_None) return;
    if (BattleBuffSprite* effect = BattleBuffSprite::create(kCardEffectBase + state, kBlendOneMinusSourceAlpha)) {
        effect->setTag(state);
        effectNode_->addChild(effect);
    }
}

void CPoker::removePokerState(PokerState state) {
    if (data_.state != state) return;
    // Loops over a copy of the child list, so an effect that leaves the node while ending can't
    // upset the iteration.
    for (engine::Node* child :
         std::vector<engine::Node*>(effectNode_->getChildren().begin(), effectNode_->getChildren().end())) {
        if (auto* effect = dynamic_cast<BattleBuffSprite*>(child)) {
            effect->setTag(-1);
            effect->endBuff(true);
        }
    }
}

// One number bans a nation, a troop type or a property: ban 3 hits a unit for which any of the
// three is 3. Ban 0 lifts the ban.
void CPoker::updateTypeBanState(int ban) {
    if (ban == typeBan_) return;
    typeBan_ = ban;
    if (ban == 0) {
        setPokerState(PokerState_None, -1);
        return;
    }
    bool general = false;
    const CPeople* unit = data_.isGeneralCard()
                              ? static_cast<const CPeople*>(GameData::GeneralData()->getElementByID(data_.generalId))
                              : unitRow(data_.troopId, &general);
    // A unit that is neither troop nor general keeps property 0, which can't match, as ban 0 has
    // returned above.
    int property = 0;
    if (auto* troop = dynamic_cast<const CTroop*>(unit)) property = troop->getProperty();
    if (auto* g = dynamic_cast<const CGeneral*>(unit)) property = g->getProperty();
    if (unit && (ban == unit->getNation() || ban == unit->getTroopType() || ban == property)) {
        setPokerState(PokerState_Banned, -1);
    } else {
        // typeBan_ stays set just on a card the ban hits. On the others it goes back to 0, so the
        // same ban is tested again at the next call.
        typeBan_ = 0;
        setPokerState(PokerState_None, -1);
    }
}

// ---- General trigger and multiplier ----

bool CPoker::checkPokerPatternTrigger() {
    auto* manager = dynamic_cast<CPokerManager*>(NewBattleData::getInstance()->getHand());
    const bool onScreen = NewBattleLayer::hasInstance() && NewBattleLayer::getInstance()->isRunning();
    const CGeneral* general = GameData::GeneralData()->getElementByID(data_.generalId);
    bool counts = false;
    // Counts for a selected general card of the hand, on a running battle layer, when the cards
    // chosen form at least a pair. Otherwise the effect is cancelled below, so calling this again
    // after a change keeps the display in step.
    if (isGeneralCard() && selected_ && onScreen && general && manager && manager->getCurrentPokerType() >= PAIR &&
        manager->isHandCard(this)) {
        const int rank = GeneralInfoManager::Self()->getGeneralInfoByID(data_.generalId).officialPos;
        // One fitting pattern is enough. Kind 2 looks for the card's value and kind 1 for the
        // current poker type; another kind looks for -1. With minimum rank 2, kind 2 and values 7
        // and 8, a general of rank 3 on a card of value 8 counts, while one of rank 1 is skipped.
        for (const auto& [minimumRank, pattern] : general->getPokerTriggerPatterns()) {
            if (rank < minimumRank) continue;
            const int wanted = pattern.kind == 2   ? data_.value
                               : pattern.kind == 1 ? manager->getCurrentPokerType()
                                                   : -1;
            if (std::find(pattern.values.begin(), pattern.values.end(), wanted) != pattern.values.end()) {
                counts = true;
                break;
            }
        }
    }
    if (counts)
        triggerPokerPattern();
    else
        cancelPokerPattern();
    return counts;
}

void CPoker::triggerPokerPattern() {
    // Repeated checks with the same result must not stack a second effect on the first.
    if (patternShown_ || topNode_->getChildByTag(kTriggerTag)) return;
    patternShown_ = true;
    if (BattleBuffSprite* effect = BattleBuffSprite::create(kPatternEffect, kBlendOneMinusSourceAlpha)) {
        effect->setTag(kTriggerTag);
        topNode_->addChild(effect);
    }
}

void CPoker::cancelPokerPattern() {
    patternShown_ = false;
    if (auto* effect = dynamic_cast<BattleBuffSprite*>(topNode_->getChildByTag(kTriggerTag))) {
        // Without its tag an effect that is still ending is no longer found by
        // triggerPokerPattern(), so a new one can start at once.
        effect->setTag(-1);
        effect->endBuff(true);
    }
}

void CPoker::decoratePokerMultiply(POKER_TYPE type, bool colourBonus, float extra) {
    // The old multiplier is cleared before the type is checked, so a type below a pair simply
    // removes the display.
    multiplyNode_->removeAllChildren();
    if (type < PAIR || type > ROYAL_FLUSH) return;
    const PokerPatternData* patterns = PokerPatternData::getInstance();
    static const char* const frames[] = {"xin_zhan_dou_chu_pai_gong.png", "xin_zhan_dou_chu_pai_lan_gong.png",
                                         "xin_zhan_dou_chu_pai_huang_gong.png"};
    static const char* const fonts[] = {"num_zhan_dou_ti_shi_xiao.fnt", "num_zhan_dou_ti_shi_zhong.fnt",
                                        "num_zhan_dou_ti_shi_da.fnt"};
    const int level = patterns->getLevel(type);
    // The level indexes the three frames and fonts, so it has to lie between 1 and 3.
    if (level < 1 || level > 3) return;
    const float multiply = patterns->getMultiply(type), multiplyColor = patterns->getMultiplyColor(type);
    // The colour multiplier replaces the plain one, and `extra` is added to either. With 2.0
    // plain, 2.5 for colour and 0.3 extra, the label reads "*2.8" with the colour bonus and "*2.3"
    // without.
    const float shown =
        (colourBonus && std::fabs(multiplyColor - multiply) >= 0.01f ? multiplyColor : multiply) + extra;
    char text[32];
    std::snprintf(text, sizeof text, "*%.1f", shown);
    engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName(frames[level - 1]);
    frame->setPosition(engine::Vec2(25, -15));
    multiplyNode_->addChild(frame);
    engine::LabelBMFont* label = engine::LabelBMFont::create(text, fonts[level - 1]);
    // Anchored at its left edge, so a longer number grows to the right and keeps its distance from
    // the frame.
    label->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    label->setPosition(engine::Vec2(55, -17));
    multiplyNode_->addChild(label);
}

// Reads the text back from the label on display; it is empty when decoratePokerMultiply() has left
// nothing there.
std::string CPoker::getMultiplyText() const {
    for (engine::Node* child : multiplyNode_->getChildren())
        if (auto* label = dynamic_cast<engine::LabelBMFont*>(child)) return label->getString();
    return std::string();
}
