/*
 * Runs the battle hand: it deals cards into slots, sorts them, keeps the selection, breaks and
 * replaces cards, and sends played ones into the battle as projectiles. New cards wait in
 * addingCards_ while they slide in; a timed step then merges them into hand_ and sorts it. Touch
 * notices change selectedCards_, and pokerATKChange then classifies the selection into handCards_
 * and currentType_, refreshes the multipliers and posts the new type. A card's index identifies it
 * in texts and lookups, while its poker position is the slot it is drawn in, and the two can
 * differ after a sort.
 */
#include "newBattle/CPokerManager.h"

#include <algorithm>

#include "base/Numbers.h"
#include "engine/actions/Action.h"
#include "engine/base/Values.h"
#include "engine/display/Animation.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/nodes/Scene.h"
#include "engine/support/NotificationCenter.h"
#include "newBattle/BattleFrameAnimation.h"
#include "newBattle/BattleClock.h"
#include "newBattle/CPoker.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewSKEffectSprite.h"
#include "newBattle/PokerHandReader.h"
#include "base/CAudio.h"
#include "base/StringHelpers.h"
#include "shell/WindowManager.h"

namespace {

constexpr float kFirstDealDelay = 0.5f;
constexpr float kSlotStep = 0.05f;
constexpr float kMoveTime = 0.1f;
constexpr float kSortDelay = 0.7f;
constexpr float kGatherWait = 0.2f;
// Has to outlast the breaking in destroyPorker: 12 shakes of 0.067 s and the 0.335 s wait take
// about 1.14 s, and the broken cards are removed at 1.5 s.
constexpr float kBreakDelay = 1.5f;
constexpr float kShakeStep = 0.067f;
constexpr float kFlyWait = 0.12f;
constexpr float kFrame = 0.04f;
// Close to slot 3, whose x is 3 × 127 + 135 = 516, so the cards gather around that slot before
// they spread out again.
const engine::Vec2 kGatherPoint(514.f, 10.f);
// Slots below 0 are starting places to the left of the hand: slot -3 lies at x = -3 × 127 + 135 =
// -246 and slot -1 at x = 8, while slot 0 is at 135.
const int kStartSlotFirstDeal = -3;
const int kStartSlotRound = -1;
constexpr int kSubLayerFlying = 2;
constexpr int kSubLayerProjectiles = 6;
// The effects of a card played with kind 3: while it rises, and where it lands.
constexpr int kRiseEffect = 20001;
constexpr int kLandingEffect = 20002;
constexpr float kNextFrame = 0.011f;

std::vector<int> indicesOf(const std::string& text) { return hollin::readInts(text, ",", hollin::kIntPieces); }

// The card a list element stands for: the lists hold references, the type
// cards plain pointers.
const CPoker* cardOf(const engine::RefPtr<CPoker>& c) { return c.get(); }
const CPoker* cardOf(const CPoker* c) { return c; }

template <class Cards>
bool contains(const Cards& list, const CPoker* card) {
    return std::any_of(list.begin(), list.end(), [card](const auto& c) { return cardOf(c) == card; });
}

// Erases the card's entries wherever they stand and does nothing when there are none, so callers
// need not check first.
template <class Cards>
void removeFrom(Cards& list, const CPoker* card) {
    list.erase(std::remove_if(list.begin(), list.end(), [card](const auto& c) { return cardOf(c) == card; }),
               list.end());
}

}  // namespace

CPokerManager* CPokerManager::create(engine::Node* cardLayer) {
    return engine::make<CPokerManager>(engine::constructWith(cardLayer));
}

// The observers capture the bare this, so the destructor has to remove them; a later notice would
// otherwise reach a destroyed manager. A notice whose object is not a CPoker arrives as null,
// which both handlers ignore.
CPokerManager::CPokerManager(engine::Node* cardLayer) : cardLayer_(cardLayer) {
    if (cardLayer_) cardLayer_->retain();
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, "PokerTouchInEvent346",
                        [this](engine::Ref* o) { selectedPorker(dynamic_cast<CPoker*>(o)); });
    centre->addObserver(this, "PokerTouchOutEvent236",
                        [this](engine::Ref* o) { unSelectedPorker(dynamic_cast<CPoker*>(o)); });
    NewBattleData::getInstance()->setHand(this);
}

CPokerManager::~CPokerManager() {
    if (engine::NotificationCenter* centre = engine::NotificationCenter::getInstance())
        centre->removeAllObservers(this);
    // The hand is cleared only while it is still this one, so a manager that has since registered
    // itself in the battle data stays registered.
    if (NewBattleData::hasInstance() && NewBattleData::getInstance()->getHand() == this)
        NewBattleData::getInstance()->setHand(nullptr);
    if (cardLayer_) cardLayer_->release();
}

// ---- Dealing ----

void CPokerManager::addCard(CPoker* card, int startSlot, int slot) {
    card->setPokerPosition(startSlot);
    card->moveTo(false);
    card->setPokerPosition(slot);
    addingCards_.push_back(card);
}

// Gives indices 0, 1, 2 and so on in the present order of hand_. After a sort that is the rank
// order, so an index taken before this call may name another card afterwards.
void CPokerManager::renumberHand() {
    int i = 0;
    for (auto& card : hand_) card->setIndex(i++);
}

// Cards are separated by "$" in the text. A piece CPoker::create rejects is skipped and its index
// stays unused; the slot gap closes when the cards slide in. An empty text still runs the deal,
// with no new cards.
void CPokerManager::initPorkerList(const std::string& handText) {
    addingCards_.clear();
    if (!handText.empty()) {
        const std::vector<std::string> texts = split(handText, "$");
        for (size_t i = 0; i < texts.size(); ++i) {
            const int index = static_cast<int>(i);
            if (CPoker* card = CPoker::create(index, texts[i])) addCard(card, kStartSlotFirstDeal, index);
        }
    }
    if (!cardLayer_) return;
    // The reference held by the callback keeps the manager alive until the delayed step has run;
    // the other delayed steps here do the same.
    engine::RefPtr<CPokerManager> self(this);
    cardLayer_->runAction(
        engine::Sequence::create(engine::DelayTime::create(kFirstDealDelay),
                                 engine::CallFunc::create([self] { self->playAddPokerAnimation(); })));
}

void CPokerManager::addPokerList(const std::vector<std::string>& cardTexts, int count) {
    addingCards_.clear();
    // Renumbering first closes gaps left by played cards, so the new indices can follow on: with 4
    // cards in hand they hold 0 to 3 and the new ones start at 4.
    renumberHand();
    const int handSize = static_cast<int>(hand_.size());
    const int n = std::min(count, static_cast<int>(cardTexts.size()));
    for (int k = 0; k < n; ++k)
        if (CPoker* card = CPoker::create(handSize + k, cardTexts[static_cast<size_t>(k)] + ",0"))
            addCard(card, kStartSlotRound, k);
    playAddPokerAnimation();
}

void CPokerManager::playAddPokerAnimation() {
    if (cardLayer_)
        for (auto& card : addingCards_)
            if (!card->getParent()) cardLayer_->addChild(card.get());
    moveCurrentCards();
    CAudio::Self()->playEffect("card_come_2");
}

void CPokerManager::moveCurrentCards() {
    // The old hand moves to the right end to free the left slots for the new cards: with 4 cards
    // it takes slots kSlots - 4 to kSlots - 1, and dispatchAddCards fills up from slot 0.
    moveCardsToRight(kSlots - static_cast<int>(hand_.size()), hand_);
    dispatchAddCards();
}

// Orders the cards by their present slot and hands out consecutive slots from firstSlot, which
// keeps their left-to-right order and closes gaps: slots 0, 2 and 5 with firstSlot 3 become 3, 4
// and 5.
void CPokerManager::moveCardsToRight(int firstSlot, const CardList& cards) {
    std::vector<CPoker*> bySlot;
    for (const auto& card : cards) bySlot.push_back(card.get());
    std::stable_sort(bySlot.begin(), bySlot.end(),
                     [](const CPoker* a, const CPoker* b) { return a->getPokerPosition() < b->getPokerPosition(); });
    for (size_t k = 0; k < bySlot.size(); ++k) {
        CPoker* card = bySlot[k];
        const int slot = firstSlot + static_cast<int>(k);
        card->setPokerPosition(slot);
        card->stopAllActions();
        // The rightmost card starts first: slot 6 has no delay, slot 5 waits 0.05 s and slot 0
        // waits 0.3 s.
        card->runAction(engine::Sequence::create(engine::DelayTime::create((6 - slot) * kSlotStep),
                                                 engine::MoveTo::create(kMoveTime, card->slotPosition()),
                                                 engine::CallFunc::create([card] { card->closePokerBack(); })));
    }
}

void CPokerManager::dispatchAddCards() {
    moveCardsToRight(0, addingCards_);
    if (!cardLayer_) return;
    engine::RefPtr<CPokerManager> self(this);
    cardLayer_->runAction(engine::Sequence::create(engine::DelayTime::create(kSortDelay),
                                                   engine::CallFunc::create([self] { self->sortAllCardToHand(); })));
}

// Splicing moves the new cards over and leaves addingCards_ empty. The list sort is stable, so
// among equal ranks older cards stay ahead of new ones. Slots are renewed here but indices are
// not; those keep their numbers until the next renumberHand.
void CPokerManager::sortAllCardToHand() {
    hand_.splice(hand_.end(), addingCards_);
    hand_.sort([](const engine::RefPtr<CPoker>& a, const engine::RefPtr<CPoker>& b) {
        return pokerRank(a->getValue()) < pokerRank(b->getValue());
    });
    int slot = 0;
    for (auto& card : hand_) {
        CPoker* c = card.get();
        c->setPokerPosition(slot++);
        c->stopAllActions();
        c->runAction(engine::Sequence::create(
            engine::DelayTime::create(kGatherWait), engine::MoveTo::create(kMoveTime, kGatherPoint),
            engine::CallFunc::create([c] { c->openPokerBack(); }), engine::DelayTime::create(kGatherWait),
            engine::MoveTo::create(kMoveTime, c->slotPosition()),
            engine::CallFunc::create([c] { c->closePokerBack(); })));
    }
    CAudio::Self()->playEffect("card_come_2");
}

void CPokerManager::destroyPoker(std::vector<Poker>& cards) {
    brokenIndices_.clear();
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        if (getPokerForIndex(i)) brokenIndices_.push_back(i);
        destroyPorker(i);
    }
    pendingCards_ = cards;
    engine::RefPtr<CPokerManager> self(this);
    engine::Scene* scene = WindowManager::sceneToShowOn("CPokerManager");
    auto later = engine::Sequence::create(engine::DelayTime::create(kBreakDelay),
                                          engine::CallFunc::create([self] { self->delayAddPokerList(); }));
    if (scene)
        scene->runAction(later);
    else
        delayAddPokerList();
}

// Plays the breaking only; the card stays in the lists until delayAddPokerList removes it. The
// sideways steps add up to 0 in both groups, so the card ends where it stood.
void CPokerManager::destroyPorker(int index) {
    CPoker* card = getPokerForIndex(index);
    if (!card) return;
    std::vector<engine::FiniteTimeAction*> shake;
    for (float dx : {-1.f, 1.f, -2.f, 2.f}) shake.push_back(engine::MoveBy::create(kShakeStep, engine::Vec2(dx, 0)));
    shake.push_back(engine::CallFunc::create([card] {
        engine::Sprite* burst = BattleFrameAnimation::create("card_posui", 13, kShakeStep, 1);
        burst->setPosition(card->getPoker()->getPosition() +
                           engine::Vec2(card->getContentSize().width / 2, card->getContentSize().height / 2));
        card->addChild(burst, 10);
    }));
    for (float dx : {-4.f, 5.f, -6.f, 7.f, -8.f, 9.f, -10.f, 7.f})
        shake.push_back(engine::MoveBy::create(kShakeStep, engine::Vec2(dx, 0)));
    // Hides the face and not the whole card, because the burst is a child of the card and would
    // vanish with it. The card itself is hidden after the wait.
    shake.push_back(engine::CallFunc::create([card] { card->getPoker()->setVisible(false); }));
    shake.push_back(engine::DelayTime::create(0.335f));
    shake.push_back(engine::Hide::create());
    card->stopAllActions();
    card->runAction(engine::Sequence::create(shake));
}

void CPokerManager::delayAddPokerList() {
    addingCards_.clear();
    // The cards that broke leave the hand, whatever their place in it.
    for (int index : brokenIndices_) {
        CPoker* card = getPokerForIndex(index);
        if (!card) continue;
        // Holds the card while the lists drop their references, so that removeFromParent is still
        // called on a live object.
        engine::RefPtr<CPoker> keep(card);
        removeForCurPoker(card);
        card->removeFromParent();
    }
    brokenIndices_.clear();
    // Must follow the removal loop, since brokenIndices_ holds the old numbers and renumbering
    // earlier would make them point at other cards.
    renumberHand();
    const int handSize = static_cast<int>(hand_.size());
    for (size_t i = 0; i < pendingCards_.size(); ++i) {
        Poker data = pendingCards_[i];
        data.state = PokerState_None;
        if (CPoker* card = CPoker::create(handSize + static_cast<int>(i), data))
            addCard(card, kStartSlotRound, static_cast<int>(i));
    }
    pendingCards_.clear();
    playAddPokerAnimation();
    CAudio::Self()->playEffect("card_break");
}

// Takes cards from the front of the hand, which is the lowest rank once sorted, and stops early
// when the hand runs out.
void CPokerManager::clearPorker(int count) {
    for (int i = 0; i < count && !hand_.empty(); ++i) {
        engine::RefPtr<CPoker> card = hand_.front();
        removeForCurPoker(card.get());
        card->removeFromParent();
    }
    renumberHand();
}

// ---- Selection ----

void CPokerManager::selectedPorker(CPoker* card) {
    if (!card || static_cast<int>(selectedCards_.size()) >= kMaxSelected || contains(selectedCards_, card)) return;
    card->selected();
    selectedCards_.push_back(card);
    card->runAction(engine::MoveTo::create(kMoveTime, card->slotPosition()));
    pokerATKChange();
}

void CPokerManager::unSelectedPorker(CPoker* card) {
    if (!card) return;
    card->unSelected();
    card->runAction(engine::MoveTo::create(kMoveTime, card->slotPosition()));
    removeFrom(selectedCards_, card);
    pokerATKChange();
}

// Call this after a change to selectedCards_: handCards_, currentType_ and the multipliers are
// derived from that list and stay stale otherwise. The classification comes first because the
// display and the notice both use its result.
void CPokerManager::pokerATKChange() {
    generatePokerType(selectedCards_, handCards_, currentType_);
    displayPokerTypeState(0.f);
    engine::NotificationCenter::getInstance()->postNotification("PokerATKChange",
                                                                engine::Integer::create(currentType_));
}

void CPokerManager::displayPokerTypeState(float extra) {
    // The bonus needs a selection of at least one card whose colours all equal the first card's.
    // It looks at the whole selection, including cards that do not count towards the type.
    bool colourBonus = !selectedCards_.empty();
    for (const auto& card : selectedCards_)
        if (card->getColour() != selectedCards_.front()->getColour()) colourBonus = false;
    for (const auto& card : CardList(selectedCards_)) card->checkPokerPatternTrigger();
    for (const auto& card : hand_) {
        if (contains(handCards_, card.get()))
            card->decoratePokerMultiply(currentType_, colourBonus, extra);
        else
            card->decoratePokerMultiply(NONE, false, 0.f);
    }
}

void CPokerManager::unSelectedPokerAll() {
    // Walks a copy, because the notice may lead to unSelectedPorker, which erases from
    // selectedCards_ during the loop.
    for (const auto& card : CardList(selectedCards_)) {
        card->unSelected();
        card->postUnSelected();
    }
}

void CPokerManager::selectedStateChaos() {
    for (const auto& card : CardList(hand_))
        if (!card->isSelected() && card->getPokerData().state == PokerState_PreSelected) card->postSelected();
}

// Takes the selected cards out of the hand for good. The remaining cards keep their indices, gaps
// included, until the next renumberHand. The closing pokerATKChange classifies the now empty
// selection.
void CPokerManager::clearSelected() {
    for (const auto& card : CardList(selectedCards_)) {
        removeFrom(hand_, card.get());
        removeFrom(handCards_, card.get());
        removeFrom(uselessCards_, card.get());
        card->deletePoker();
    }
    selectedCards_.clear();
    pokerATKChange();
}

// Clears the mark on the faces alone; selectedCards_ and the cards' own selected state stay as
// they are.
void CPokerManager::cancelHighlightAll() {
    for (const auto& card : hand_) card->getPoker()->unSelected();
}

// Appends directly to the list, without marking or moving the card and without a notice;
// currentType_ keeps its value until the next pokerATKChange. Indices not in the hand are skipped.
void CPokerManager::addSelectPoker(const std::string& indices) {
    for (int index : indicesOf(indices))
        for (const auto& card : hand_)
            if (card->getIndex() == index) selectedCards_.push_back(card);
}

// Lists indices in the order of selection, in the form addSelectPoker reads: choosing card 4 and
// then card 1 gives "4,1", and no selection gives an empty text.
std::string CPokerManager::getSelectedParam() const {
    std::string out;
    for (const auto& card : selectedCards_) out += (out.empty() ? "" : ",") + IntToString(card->getIndex());
    return out;
}

// ---- Queries ----

CPoker* CPokerManager::getPokerForIndex(int index) const {
    for (const auto& card : hand_)
        if (card->getIndex() == index) return card.get();
    return nullptr;
}

CPoker* CPokerManager::getPokerForLocation(int slot) const {
    for (const auto& card : hand_)
        if (card->getPokerPosition() == slot) return card.get();
    return nullptr;
}

// Clears the card from all five lists but leaves it in the layer and does not reclassify.
// handCards_ holds plain pointers, so a card has to leave it before its last reference goes.
// Callers that use the card afterwards need a reference of their own.
void CPokerManager::removeForCurPoker(CPoker* card) {
    removeFrom(hand_, card);
    removeFrom(selectedCards_, card);
    removeFrom(handCards_, card);
    removeFrom(uselessCards_, card);
    removeFrom(addingCards_, card);
}

void CPokerManager::appendPoker(CPoker* card) { hand_.emplace_back(card); }

bool CPokerManager::isHandCard(const CPoker* card) const { return contains(handCards_, card); }

// ---- Server marks and bans ----

void CPokerManager::generateUselessList(std::vector<Poker>& cards) {
    uselessCards_.clear();
    for (const auto& card : selectedCards_) {
        const bool counted = std::any_of(cards.begin(), cards.end(), [&card](const Poker& p) {
            return p.troopId == card->getTroopID() && p.value == card->getValue();
        });
        if (!counted) uselessCards_.push_back(card);
    }
}

void CPokerManager::removeUseless() {
    // The cards are hidden, not removed: they remain in the hand and the selection until
    // clearSelected takes them out.
    for (const auto& card : uselessCards_) card->setVisible(false);
    uselessCards_.clear();
}

// One ban holds at a time. Going from ban 2 to ban 5 first sends 0 to the cards through
// cancelTypeBan and then 5; repeating the current ban does nothing.
void CPokerManager::triggerTypeBan(int ban) {
    if (ban == typeBan_) return;
    cancelTypeBan(typeBan_);
    typeBan_ = ban;
    for (const auto& card : hand_) card->updateTypeBanState(ban);
}

void CPokerManager::cancelTypeBan(int ban) {
    // A request to lift a ban that has already been replaced is ignored, so it cannot remove the
    // newer one.
    if (ban != typeBan_) return;
    typeBan_ = 0;
    for (const auto& card : hand_) card->updateTypeBanState(0);
}

// ---- Playing a card into the battle ----

void CPokerManager::sendPokerToBattle(float delay, const engine::Vec2& point, int kind, int troopId, int value,
                                      std::function<void()> done) {
    for (const auto& card : selectedCards_) {
        if (card->getIsServed() || card->getTroopID() != troopId || (value != 0 && card->getValue() != value)) continue;
        sendPokerToBattle(delay, point, kind, card.get(), std::move(done));
        return;
    }
}

void CPokerManager::sendPokerToBattle(float delay, const engine::Vec2& point, int kind, CPoker* card,
                                      std::function<void()> done) {
    if (!card) return;
    const int id = sendCounter_++;
    sendCallbacks_[id] = std::move(done);
    const SendPack pack{card, id, point, kind};
    // Set before the delay, not after it, so that another call in the meantime picks a different
    // card.
    card->setIsServed(true);
    if (delay <= NewBattleLayer::kImmediate) {
        startSendPokerToBattle(pack);
        return;
    }
    engine::RefPtr<CPokerManager> self(this);
    // The delay is an action of the card itself, so stopAllActions on the card before it ends
    // cancels the play.
    card->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create([self, pack] {
                                                 self->startSendPokerToBattle(pack);
                                             })));
}

// Lets the card rise and vanish while a projectile flies to the target. For kinds 1 and 2 the glow
// comes first and the card is gone after 0.24 s; for kind 3 it rises at once and is gone after
// 0.12 s.
void CPokerManager::startSendPokerToBattle(const SendPack& pack) {
    CPoker* card = pack.card.get();
    const bool arena = NewBattleLayer::hasInstance() &&
                       NewBattleLayer::getInstance()->getBattleMode() == NewBattleLayer::kModeArenaReplay;
    const engine::Vec2 centre(card->getContentSize().width / 2, card->getContentSize().height / 2);
    if (pack.kind == 1 || pack.kind == 2) {
        const char* glowFrame = arena ? (pack.kind == 1 ? "PVP_zhan_dou_ka_bei_1.png" : "PVP_zhan_dou_ka_bei_2.png")
                                      : (pack.kind == 1 ? "xin_zhan_dou_wu_jiang_ka_tou_ming.png"
                                                        : "xin_zhan_dou_wu_jiang_ka_tou_ming_1.png");
        engine::Sprite* glow = engine::Sprite::createWithSpriteFrameName(glowFrame);
        glow->setPosition(centre);
        glow->setOpacity(25);
        card->addChild(glow, 20);
        glow->runAction(
            engine::Sequence::create(engine::FadeTo::create(kFlyWait, 204), engine::FadeTo::create(kFlyWait, 255)));
        card->runAction(engine::Sequence::create(engine::DelayTime::create(kFlyWait),
                                                 engine::MoveBy::create(kFlyWait, engine::Vec2(0, 20)),
                                                 engine::Hide::create()));
    } else {
        // The card's own effect plays on it while it rises.
        if (NewSKEffectSprite* rise = NewSKEffectSprite::createPlacedEffect(kRiseEffect)) {
            rise->setPosition(rise->getPosition() + centre);
            rise->addCallbackX(
                NSK_E_End, [](NewSKBaseSprite* fx) { battleRemoveSoon(fx, kNextFrame); }, false);
            card->addChild(rise, 20);
        }
        card->runAction(
            engine::Sequence::create(engine::MoveBy::create(kFlyWait, engine::Vec2(0, 20)), engine::Hide::create()));
    }

    // The projectile flies from the card to the point on a curve.
    const std::string name = pack.kind == 1 ? "xiaoq" : pack.kind == 2 ? "xiaoq_2" : "xiaoq_3";
    const int frames = pack.kind == 1 ? 10 : 15;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist");
    engine::Sprite* projectile = engine::Sprite::createWithSpriteFrameName(name + "_0.png");
    projectile->runAction(engine::RepeatForever::create(
        engine::Animate::create(engine::Animation::createWithNumberedFrames(name, frames, kFrame))));
    // Taken before the rise has begun, so the flight starts from the card's resting place. The
    // world position is set unconverted in the projectile layer, so the two coordinate spaces have
    // to agree.
    const engine::Vec2 from = card->convertToWorldSpace(centre);
    projectile->setPosition(from);
    projectile->setVisible(false);
    const float scale = pack.kind == 1 ? 0.5f : 1.f;
    projectile->setScale(scale);
    engine::Node* layer = NewBattleLayer::getInstance()->getLayerByIndex(kSubLayerProjectiles);
    if (layer) layer->addChild(projectile);
    const float height = pack.kind == 1 ? from.y + 50 : pack.kind == 2 ? 700.f : 900.f;
    // Both control points share one height, above the start and above the target, which makes an
    // arch. For kind 1 it is 50 above the card; kinds 2 and 3 use the fixed heights 700 and 900.
    const engine::BezierConfig curve{engine::Vec2(from.x, height), engine::Vec2(pack.point.x, height), pack.point};
    const float flight = pack.kind == 1 ? 0.2f : 0.4f;
    engine::RefPtr<CPokerManager> self(this);
    const int id = pack.id, kind = pack.kind;
    const engine::Vec2 point = pack.point;
    // Kind 1 hits after 0.12 + 0.1 + 0.2 = 0.42 s, kind 2 after 0.62 s and kind 3, which skips the
    // first wait, after 0.5 s. The projectile shrinks to half its scale on the way and is removed
    // 0.1 s after the hit.
    projectile->runAction(engine::Sequence::create(
        engine::DelayTime::create(pack.kind == 3 ? 0.f : kFlyWait), engine::Show::create(),
        engine::DelayTime::create(0.1f),
        engine::Spawn::create(engine::BezierTo::create(flight, curve), engine::ScaleTo::create(flight, scale / 2)),
        engine::CallFunc::create([self, id, kind, point] {
            self->sendPokerToBattleCallback(id);
            if (kind == 2 || kind == 3) self->sendPokerGroundHitCallback(kind, point);
        }),
        engine::DelayTime::create(0.1f), engine::RemoveSelf::create()));
}

void CPokerManager::sendPokerToBattleCallback(int id) {
    auto it = sendCallbacks_.find(id);
    // An unknown id or an empty function is passed over, so a card may be sent without a callback.
    if (it != sendCallbacks_.end() && it->second) it->second();
}

// Shows the landing 50 above the target: a frame animation for kind 2, a placed effect for kind 3.
// That effect comes with a position of its own, which is kept as an offset to the point.
void CPokerManager::sendPokerGroundHitCallback(int kind, const engine::Vec2& point) {
    engine::Node* layer = NewBattleLayer::getInstance()->getLayerByIndex(kSubLayerFlying);
    if (!layer) return;
    if (kind == 2) {
        engine::Sprite* landing = BattleFrameAnimation::create("landing_2", 10, kFrame, 1);
        landing->setPosition(point + engine::Vec2(0, 50));
        layer->addChild(landing);
        return;
    }
    NewSKEffectSprite* landing = NewSKEffectSprite::createPlacedEffect(kLandingEffect);
    if (!landing) return;
    landing->setPosition(landing->getPosition() + point + engine::Vec2(0, 50));
    landing->addCallbackX(
        NSK_E_End, [](NewSKBaseSprite* fx) { battleRemoveSoon(fx, kNextFrame); }, false);
    layer->addChild(landing);
}

// ---- Classification ----

namespace {

// Puts `size` cards into the result, `card(i)` giving the i-th.
template <class Card>
[[gnu::always_inline]] inline void putTypeCards(CPokerManager::TypeCards& result, size_t size, Card&& card) {
    result.resize(size);
    for (size_t i = 0; i < size; ++i) result[i] = card(i);
}

[[gnu::always_inline]] inline void putTypeCards(CPokerManager::TypeCards& result, const PokerTypeCards& found,
                                                CPoker* const* cards) {
    const size_t size = static_cast<size_t>(found.size);
    // With all set, the first size cards are taken in order; otherwise at holds their positions,
    // so size 2 with at = {0, 2} yields cards 0 and 2. Size 0 empties the result of the previous
    // type.
    if (found.all)
        putTypeCards(result, size, [cards](size_t i) { return cards[i]; });
    else
        putTypeCards(result, size, [cards, &found](size_t i) { return cards[found.at[i]]; });
}

// A hand the reader does not hold (more cards, a value no card is dealt
// with), classified from a copy.
[[gnu::noinline]] POKER_TYPE classifyCopy(const CPokerManager::CardList& cards, CPokerManager::TypeCards& result) {
    std::vector<HandCard> values;
    std::vector<CPoker*> copied;
    for (const auto& card : cards) {
        values.push_back(HandCard{card->getValue(), card->getColour()});
        copied.push_back(card.get());
    }
    PokerTypeCards found;
    const POKER_TYPE type = classifyPokerHand(values.data(), values.size(), found);
    putTypeCards(result, found, copied.data());
    return type;
}

}  // namespace

void CPokerManager::generatePokerType(const CardList& cards, TypeCards& result, POKER_TYPE& type) {
    // The cards are counted as the list is walked.
    PokerHandReader reader;
    CPoker* order[PokerHandReader::kMostCards];
    size_t n = 0;
    // The size test must come first: the callback writes to order without a bounds check, and the
    // array has room for kMostCards. If the reader refuses a card midway, classifyCopy starts
    // again from the whole list.
    if (cards.size() > static_cast<size_t>(PokerHandReader::kMostCards) ||
        !reader.read(cards, [&order, &n](const engine::RefPtr<CPoker>& card) {
            CPoker* c = card.get();
            order[n++] = c;
            return HandCard{c->getValue(), c->getColour()};
        })) {
        type = classifyCopy(cards, result);
        return;
    }
    PokerTypeCards found;
    type = reader.classify(found, [&order](int pos) { return order[pos]->getColour(); });
    // The result holds plain pointers to cards owned by the list, so it is valid only as long as
    // those cards live.
    putTypeCards(result, found, order);
}
