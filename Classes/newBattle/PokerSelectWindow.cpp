/*
 * Runs the battle windows in which the player picks hand cards, offered cards, a number or a
 * friend for a strategy and sends the choice. The base window looks up the strategy row and builds
 * the common frame, and each subclass adds its own choice and its confirm. Two windows send the
 * hand cards straight away; two others first request an offer, show it when the answer is posted,
 * send the pick and change the hand by the second answer. Whether a hand card is selected is kept
 * on the battle's own card nodes, which the windows share with the battle layer, so it has to be
 * cleared when a window leaves.
 */
#include "newBattle/PokerSelectWindow.h"

#include <algorithm>

#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "base/WindowEntry.h"
#include "data/CItem.h"
#include "data/CPeople.h"
#include "data/CSkillData.h"
#include "data/GameData.h"
#include "model/COtherPlayer.h"
#include "model/CWeb.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/StrategyManager.h"
#include "newBattle/StrategyReplies.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

using engine::Size;
using engine::Vec2;

namespace {

// The first notification carries the offer text that answers requestOffer, the second the cards
// that answer sendChosen.
constexpr const char* kUseSuccess = "WEBDATA_STRATEGY_USE_SUCCESS";
constexpr const char* kChosenSuccess = "WEB_SelectedPoker_success";
constexpr const char* kFont = "Arial-BoldMT";
constexpr float kCardWidth = 113.f;
constexpr float kCardHeight = 154.f;

// An inset of 0 keeps the sprite's own insets, and a width of 0 keeps the size it was created
// with.
engine::Scale9Sprite* nineSlice(const std::string& frame, const Size& size, float inset) {
    engine::Scale9Sprite* sprite = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    if (inset > 0.f) {
        sprite->setInsetLeft(inset);
        sprite->setInsetTop(inset);
        sprite->setInsetRight(inset);
        sprite->setInsetBottom(inset);
    }
    if (size.width > 0.f) sprite->setPreferredSize(size);
    return sprite;
}

// A label with a black copy offset by (1, -1) behind it.
void shadowedLabel(engine::Node* parent, const std::string& text, float size, const Vec2& at, engine::LabelTTF** label,
                   engine::LabelTTF** shadow) {
    // The shadow is added before the front label, since children of equal order are drawn in the
    // order they were added.
    engine::LabelTTF* back = engine::LabelTTF::create(text, kFont, size);
    back->setColor(engine::Color3B(0, 0, 0));
    back->setPosition(at + Vec2(1.f, -1.f));
    parent->addChild(back);
    engine::LabelTTF* front = engine::LabelTTF::create(text, kFont, size);
    front->setPosition(at);
    parent->addChild(front);
    // Either pointer may be null, for a caller that does not move the labels later.
    if (label) *label = front;
    if (shadow) *shadow = back;
}

CommonUtils::ButtonNode* frameButton(const std::string& normal, const std::string& pressed, std::function<void()> fn,
                                     int priority) {
    CommonUtils::ButtonNode* button = CommonUtils::getButton(engine::Sprite::createWithSpriteFrameName(normal),
                                                             engine::Sprite::createWithSpriteFrameName(pressed), fn);
    // Callers have to check for null before they name or place the button.
    if (!button) return nullptr;
    button->setPriority(priority);
    button->setSwallow(true);
    return button;
}

// Gives -1 for a null argument as well as for one of another type, because the cast yields null in
// both cases.
int strategyIdOf(engine::Ref* argument) {
    auto* id = dynamic_cast<engine::Integer*>(argument);
    return id ? id->getValue() : -1;
}

// Shared by the create functions below. The window is made as its concrete type, so the initWithUI
// that init calls is the subclass's.
template <class Window>
engine::Layer* makeWindow(engine::Ref* argument, int priority) {
    return engine::make<Window>([&](Window* window) { return window->init(argument, priority); });
}

}  // namespace

// ---- PokerSelectWindow ----

std::string PokerSelectWindow::getDescriptionDetail() const {
    // The mask numbers are the kinds that openMask takes, with 0 for no mask.
    return "strategy=" + IntToString(strategyId_) + " mask=" + (maskColour_ ? "1" : maskSprite_ ? "2" : "0");
}

bool PokerSelectWindow::init(engine::Ref* argument, int priority) {
    if (!engine::Layer::init()) return false;
    strategyId_ = strategyIdOf(argument);
    strategy_ = CStrategyData::Self()->getElementByID(strategyId_);
    // The window still opens without a row. countMax() is then 0, so touching a hand card selects
    // nothing.
    if (!strategy_) engine::log("@@ STRAT: No strategy row for %d", strategyId_);
    touchPriority_ = priority;
    controlPriority_ = priority - 1;
    // The id and the row must be set before this call, since the building code reads the name, the
    // tip and the numbers from them.
    initWithUI();
    hollin::takeTouches(this, touchPriority_);
    return true;
}

int PokerSelectWindow::countMax() const { return strategy_ ? strategy_->getSelectedCountMax() : 0; }
int PokerSelectWindow::effectType() const { return strategy_ ? strategy_->getEffectType() : 0; }

// Builds the parts that all these windows share. The subclasses call it first and then move or add
// to what it made, so the members set here must exist by the time it returns.
void PokerSelectWindow::initWithUI() {
    const Size size = getWindowSize();
    background_ = nineSlice("ren_wu_xin_xi_hua_wen.png", size, 100.f);
    background_->setPosition(Vec2(568.f, 640.f - 320.f));
    addChild(background_);
    content_ = engine::Node::create();
    content_->setName("content");
    // The content node stands at the window's lower left corner, so its children are placed in
    // window coordinates. For a window of 600 x 400 it stands at (268, 120), and the window's
    // middle (300, 200) falls on the screen's (568, 320).
    content_->setPosition(Vec2(568.f - size.width / 2, 320.f - size.height / 2));
    addChild(content_, 1);

    auto* title = engine::Sprite::createWithSpriteFrameName("ren_wu_xin_xi_biao_ti.png");
    title->setPosition(Vec2(size.width / 2, size.height - 2.f));
    content_->addChild(title);
    const auto* item = GameData::ItemData()->getElementByID(strategyId_);
    auto* name = engine::Sprite::createWithSpriteFrameName((item ? item->getItemImageName() : std::string()) +
                                                           "_strategy_name.png");
    name->setPosition(Vec2(size.width / 2, size.height - 2.f));
    content_->addChild(name, 1);

    tipBar_ = nineSlice("bac_ji_ce_tan_chu_01.png", Size(474.f, 32.f), 0.f);
    tipBar_->setPosition(Vec2(size.width / 2, 106.f));
    content_->addChild(tipBar_);
    // Both labels are kept, because a subclass that moves the tip has to move its shadow too.
    shadowedLabel(content_, strategy_ ? strategy_->getTip() : std::string(), 20.f, Vec2(size.width / 2, 107.f),
                  &tipLabel_, &tipShadow_);

    confirmButton_ = frameButton(
        "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu_down.png", [this] { confirm(); }, kConfirmPriority);
    if (confirmButton_) {
        confirmButton_->setName("confirm");
        confirmButton_->setPosition(Vec2(size.width / 2, 52.f));
        confirmButton_->addChild(engine::Sprite::createWithSpriteFrameName("you_xiang_que_ding_zi.png"), 1);
        content_->addChild(confirmButton_, 2);
    }
    closeButton_ = frameButton(
        "guan_bi_an.png", "guan_bi_an_down.png", [this] { close(); }, kConfirmPriority);
    if (closeButton_) {
        closeButton_->setName("close");
        closeButton_->setPosition(Vec2(size.width - 24.f, size.height - 24.f));
        content_->addChild(closeButton_, 2);
    }
    cardContainer_ = engine::Node::create();
    cardContainer_->setName("cards");
    // The row's origin is the middle of the window; centreRow later moves it left by half the row.
    cardContainer_->setPosition(Vec2(size.width / 2, 48.5f + size.height / 2));
    content_->addChild(cardContainer_, 2);
    openMask(1);
}

// Frame and content are siblings, so both are moved by the same amount. The masks and the hand
// slots hang on the layer itself and stay where they are, which keeps the slots over the hand
// cards.
void PokerSelectWindow::raise(float dy) {
    background_->setPosition(background_->getPosition() + Vec2(0.f, dy));
    content_->setPosition(content_->getPosition() + Vec2(0.f, dy));
}

// At most one of the two is set, since openMask drops both before it makes a new one.
engine::Node* PokerSelectWindow::getMask() const {
    if (maskColour_) return maskColour_;
    return maskSprite_;
}

// Replaces the current mask. Kind 1 darkens the whole screen, kind 2 leaves the hand at the bottom
// clear, and another kind just removes the mask.
void PokerSelectWindow::openMask(int kind) {
    if (maskColour_) maskColour_->removeFromParent();
    if (maskSprite_) maskSprite_->removeFromParent();
    maskColour_ = nullptr;
    maskSprite_ = nullptr;
    if (kind == 1) {
        maskColour_ =
            engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), hollin::kDesignWidth, hollin::kDesignHeight);
        maskColour_->setPosition(Vec2(0.f, 0.f));
        addChild(maskColour_, -1);
    } else if (kind == 2) {
        maskSprite_ = nineSlice("ji_ce_tan_chu_meng_ban.png", Size(1136.f, 640.f - 154.f), 0.f);
        maskSprite_->setAnchorPoint(Vec2(0.5f, 0.f));
        // The mask is anchored at its lower edge, y = 164. That is the top of the hand cards,
        // which start at 10 and are 154 high.
        maskSprite_->setPosition(Vec2(568.f, 154.f + 10.f));
        addChild(maskSprite_, -1);
    }
}

// Null while there is no battle layer, so each use has to check the result.
CPokerManager* PokerSelectWindow::hand() {
    return NewBattleLayer::hasInstance() ? NewBattleLayer::getInstance()->getPokerManager() : nullptr;
}

void PokerSelectWindow::toast(const std::string& key) { WindowManager::Self()->alert(CLanguage::Self()->getData(key)); }

// Lets the player choose from the battle's hand while this window is open: the mask is changed to
// the one that leaves the hand visible, and faceless buttons are laid over the cards. handPanel_
// tells onExit that the selection has to be released again.
void PokerSelectWindow::showHandSelectedPanel() {
    openMask(2);
    handList_.clear();
    handPanel_ = true;
    for (int i = 0; i < kSlots; ++i) {
        auto* slot = CommonUtils::ButtonNode::create(Size(kCardWidth, kCardHeight));
        slot->setName("handSlot" + IntToString(i));
        slot->setPriority(kHandSlotPriority);
        slot->setSwallow(true);
        // Window coordinates: the slot lies over hand card i.
        slot->setPosition(Vec2(135.f + i * 127.f + 56.5f, 10.f + 77.f));
        slot->setTouchEnded([this, i](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
            // A finger that slides off the slot before it is lifted selects nothing.
            if (node->isTouchInNode(touch)) touchHandSlot(i);
        });
        addChild(slot, 3);
    }
}

// Applies the strategy's rules to one touched hand card. A position without a card is ignored, ban
// 1 admits generals' own cards alone and ban 2 admits the others alone. Past these checks the card
// is selected, released or left as it is, depending on the count max.
void PokerSelectWindow::touchHandSlot(int position) {
    CPokerManager* cards = hand();
    CPoker* card = cards ? cards->getPokerForLocation(position) : nullptr;
    if (!card) return;
    const int ban = strategy_ ? strategy_->getBanPlayerSelected() : 0;
    if (ban == 1 && !card->isGeneralCard()) {
        toast("只允许选武将牌");
        return;
    }
    if (ban == 2 && card->isGeneralCard()) {
        toast("只允许选部队牌");
        return;
    }
    // With a count max of 1 a new touch replaces the earlier choice, so the player need not
    // release it first. Touching the chosen card again leaves it chosen.
    if (countMax() == 1) {
        handUnSelectedALL();
        card->getPoker()->selected();
        singlePosition_ = position;
        return;
    }
    if (card->getPoker()->isSelected()) {
        card->getPoker()->unSelected();
        removeHand(position);
    } else if (getHadeSelectedCount() < countMax()) {
        card->getPoker()->selected();
        addHand(position);
    }
}

void PokerSelectWindow::handUnSelectedALL() {
    if (CPokerManager* cards = hand()) cards->cancelHighlightAll();
}

// Counts on the card nodes and not in handList_, which stays empty when the count max is 1.
int PokerSelectWindow::getHadeSelectedCount() const {
    CPokerManager* cards = hand();
    if (!cards) return 0;
    int n = 0;
    for (const auto& card : cards->getPorkerList())
        if (card->getPoker() && card->getPoker()->isSelected()) ++n;
    return n;
}

// Gives the hand indexes of the chosen cards in the order they were touched. handList_ holds
// positions, which are translated here: touches on positions 3 and 0, holding the cards with index
// 12 and 7, give "12,7". A position that no longer holds a card is left out.
std::string PokerSelectWindow::getHandSelectedListStr() const {
    CPokerManager* cards = hand();
    if (!cards) return "";
    std::vector<int> positions = handList_;
    // A count max of 1 keeps its one choice apart from the list.
    if (countMax() == 1 && singlePosition_ >= 0) positions = {singlePosition_};
    std::string out;
    for (int position : positions)
        if (CPoker* card = cards->getPokerForLocation(position))
            out += (out.empty() ? "" : ",") + IntToString(card->getIndex());
    return out;
}

// Reads the selection from the cards themselves, so the indexes come in the order of the hand and
// not of the touches, and a single choice needs no separate case.
std::string PokerSelectWindow::selectedHandIndexes() {
    CPokerManager* cards = hand();
    std::string out;
    if (!cards) return out;
    for (const auto& card : cards->getPorkerList())
        if (card->getPoker() && card->getPoker()->isSelected())
            out += (out.empty() ? "" : ",") + IntToString(card->getIndex());
    return out;
}

void PokerSelectWindow::addHand(int position) { handList_.push_back(position); }

void PokerSelectWindow::removeHand(int position) {
    // A position stands in the list once at most, as it is added when its card goes from
    // unselected to selected; one that is not there is ignored.
    auto it = std::find(handList_.begin(), handList_.end(), position);
    if (it != handList_.end()) handList_.erase(it);
}

void PokerSelectWindow::close() {
    WindowManager* windows = WindowManager::Self();
    auto& stack = windows->getWindowStack(windows->getCurrentScene());
    // Goes back only while this window is on top, since goBack would otherwise act on a window
    // opened above it. The test for an empty stack must come first, because back() needs an
    // element.
    if (!stack.empty() && stack.back()->getWindow() == this) windows->goBack(nullptr);
}

void PokerSelectWindow::onExit() {
    // The observers hold a plain pointer to this window, so they are dropped before it leaves.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // The selection lives on the battle's cards and would outlast the window.
    if (handPanel_) handUnSelectedALL();
    // A strategy with the forced hand type is left out of this step, so its hand keeps its state.
    if (effectType() != strategy::kForcedHandType)
        if (CPokerManager* cards = hand()) cards->selectedStateChaos();
    engine::Layer::onExit();
}

// Wraps a face in a button that reacts on the press, not on the release. A press outside the face
// returns false and is not claimed. The face sits at the button's origin, so x places the pair,
// and the button is returned for the caller to name.
CommonUtils::ButtonNode* PokerSelectWindow::addTouchCell(engine::Node* face, float x, std::function<void()> touched) {
    const Size size = face->getContentSize();
    auto* cell = CommonUtils::ButtonNode::create(size);
    cell->setPriority(kHandSlotPriority);
    cell->setSwallow(true);
    cell->setPosition(Vec2(x, 0.f));
    face->setPosition(Vec2(0.f, 0.f));
    cell->addChild(face);
    cell->setTouchBegan([touched](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
        if (!node->isTouchInNode(touch)) return false;
        touched();
        return true;
    });
    cardContainer_->addChild(cell);
    return cell;
}

void PokerSelectWindow::centreRow(size_t count, float step) {
    // An empty row must stop here, because count - 1 would wrap round to a huge number.
    if (count == 0) return;
    // Cells are laid out from x = 0 to the right, so half the distance from the first to the last
    // is taken off. Three cells at a step of 149 shift by 149; two give 74.5, cut to 74. The shift
    // is relative to where the container stands, so a second call would move the row again.
    const int shift = static_cast<int>(step * static_cast<float>(count - 1) / 2.f);
    cardContainer_->setPosition(cardContainer_->getPosition() - Vec2(static_cast<float>(shift), 0.f));
}

// Sends the use with no cards and no number; the offer comes back later through the kUseSuccess
// notification.
void PokerSelectWindow::requestOffer() { StrategyManager::Self()->sendUse(strategyId_, "", 0, false); }

// Shows the offered cards as a row of touchable faces, replacing an earlier row. offered_ and
// offerViews_ run in parallel: entry k of one belongs to entry k of the other, and confirm relies
// on that to find a face's card.
void PokerSelectWindow::showOffer(const std::vector<Poker>& cards, int style) {
    offered_.clear();
    offerViews_.clear();
    cardContainer_->removeAllChildren();
    for (const Poker& card : cards) {
        CPokerView* face = CPokerView::create(card.troopId, card.value, true, style);
        if (!face) continue;
        // k counts the faces made so far. A card whose face cannot be made enters neither list and
        // leaves no gap in the row.
        const size_t k = offerViews_.size();
        offered_.push_back(card);
        offerViews_.push_back(face);
        const float x = static_cast<float>(k) * (face->getContentSize().width + 36.f);
        auto* cell = addTouchCell(face, x, [this, k] {
            // The touch rules belong to the two windows that show offers, so the base asks which
            // of them it is.
            if (auto* multiple = dynamic_cast<StrategyMultiple*>(this))
                multiple->touchOffered(k);
            else if (auto* radio = dynamic_cast<StrategyRadio*>(this))
                radio->touchOffered(k);
        });
        cell->setName("offer" + IntToString(static_cast<int>(k)));
    }
    centreRow(offerViews_.size(), kCardWidth + 36.f);
}

// Sends the pick and waits for the cards that result. Touches stay blocked from here until
// applyChosenCards resumes them, so the player cannot confirm twice or close the window in
// between.
void PokerSelectWindow::sendChosen(const std::string& indexList, const std::string& changeList) {
    CWeb::Request()->endWait(indexList, changeList);
    CommonUtils::blockTouch();
    engine::NotificationCenter::getInstance()->addObserver(this, kChosenSuccess, [this](engine::Ref* object) {
        auto* text = dynamic_cast<engine::String*>(object);
        applyChosenCards(text ? text->getString() : std::string());
    });
    // The callers have already written the selection into the two lists, so clearing it here loses
    // nothing.
    handUnSelectedALL();
}

// Puts the answered cards into the hand and closes the window. The observer goes first, so a later
// answer is not applied again by this window.
void PokerSelectWindow::applyChosenCards(const std::string& payload) {
    engine::NotificationCenter::getInstance()->removeObserver(this, kChosenSuccess);
    // goBack may release the window, which must live until this method has finished.
    engine::RefPtr<PokerSelectWindow> keep(this);
    CPokerManager* cards = hand();
    for (const strategy::ChosenCard& chosen : strategy::parseChosenCards(payload)) {
        CPoker* card = cards ? cards->getPokerForIndex(chosen.handIndex) : nullptr;
        if (!card) {
            engine::log("@@ STRAT: No hand card with index %d for a chosen card", chosen.handIndex);
            // One unknown index skips that card alone; the others are still changed.
            continue;
        }
        card->pokerChange(chosen.card);
    }
    WindowManager::Self()->goBack(nullptr);
    NewGameGuideManager::Self()->fireTrigger("select");
    // Touches come back last, when the hand is changed and the window is on its way out.
    CommonUtils::resumeTouch();
}

// ---- StrategyUseViewFriendSelect ----

engine::Layer* StrategyUseViewFriendSelect::create(engine::Ref* argument, int priority) {
    return makeWindow<StrategyUseViewFriendSelect>(argument, priority);
}

void StrategyUseViewFriendSelect::initWithUI() {
    friends_ = NewBattleData::getInstance()->getFriendIds();
    PokerSelectWindow::initWithUI();
    const Size size = getWindowSize();
    auto* panel = nineSlice("jiu_gong_ge_jun_shi_zhuan_shu.png", Size(539.f, 267.f), 25.f);
    panel->setPosition(Vec2(size.width / 2, 48.5f + size.height / 2));
    content_->addChild(panel, 1);
    // The answer may come after the window has gone: it holds the window.
    engine::RefPtr<StrategyUseViewFriendSelect> self(this);
    // The cells are built in the answer and not here, because each cell looks up its friend's
    // record when it is created.
    COtherPlayer::Self()->requestPlayerInfo(friends_, [self] { self->buildCells(); });
}

void StrategyUseViewFriendSelect::buildCells() {
    cardContainer_->removeAllChildren();
    cells_ = 0;
    for (int id : friends_) {
        // Ids of 0 or less, and friends without a record, get a notice and no cell. cells_ counts
        // the cells made, so the row has no gaps: two cells stand at 0 and 173.
        FriendGeneralPokerCell* cell =
            id > 0 ? FriendGeneralPokerCell::create(engine::Integer::create(id), kHandSlotPriority) : nullptr;
        if (!cell) {
            toast("好友数据异常");
            continue;
        }
        cell->setPosition(Vec2(static_cast<float>(cells_) * (kCardWidth + 60.f), 0.f));
        cardContainer_->addChild(cell);
        ++cells_;
    }
    centreRow(cells_, kCardWidth + 60.f);
}

void StrategyUseViewFriendSelect::onEnter() {
    PokerSelectWindow::onEnter();
    // The cells do not know this window; a touched cell posts its friend's id, and the window
    // keeps the latest one. Observing starts on entering because onExit removes the observers.
    engine::NotificationCenter::getInstance()->addObserver(this, "FriendGeneralPokerSelect", [this](engine::Ref* o) {
        if (auto* id = dynamic_cast<engine::Integer*>(o)) chosenFriend_ = id->getValue();
    });
}

void StrategyUseViewFriendSelect::confirm() {
    // A negative id means that no cell has been touched yet.
    if (chosenFriend_ < 0) {
        toast("请选择出击好友");
        return;
    }
    CWeb::Request()->friendAttack(strategyId_, NewBattleLayer::getInstance()->getCurrentTarget(), chosenFriend_);
    handUnSelectedALL();
    CommonUtils::blockTouch();
}

// ---- StrategySelectMini ----

engine::Layer* StrategySelectMini::create(engine::Ref* argument, int priority) {
    return makeWindow<StrategySelectMini>(argument, priority);
}

void StrategySelectMini::initWithUI() {
    PokerSelectWindow::initWithUI();
    const Size size = getWindowSize();
    raise(72.f);
    shadowedLabel(content_, strategy_ ? strategy_->getTitle() : std::string(), 24.f,
                  Vec2(size.width / 2, 65.5f + size.height / 2), nullptr, nullptr);
    tipBar_->setPreferredSize(Size(374.f, 47.f));
    tipBar_->setPosition(Vec2(size.width / 2, 144.f));
    // Label and shadow are changed together and keep their offset of (1, -1): 144 for the label,
    // 143 for the shadow.
    for (engine::LabelTTF* label : {tipLabel_, tipShadow_}) label->setFontSize(23.f);
    tipLabel_->setPosition(Vec2(size.width / 2, 144.f));
    tipShadow_->setPosition(Vec2(size.width / 2 + 1.f, 143.f));
    showHandSelectedPanel();
}

void StrategySelectMini::confirm() {
    // The forced hand type needs the full number of cards, the other effects at least one. With a
    // count max of 3 and two cards selected, the first kind shows a notice that asks for 3, while
    // the second is sent.
    if (effectType() == strategy::kForcedHandType && getHadeSelectedCount() < countMax()) {
        WindowManager::Self()->alert(formatText(CLanguage::Self()->getData("请选择%d张牌"), {countMax()}));
    } else if (getHadeSelectedCount() >= 1) {
        StrategyManager::Self()->sendUse(strategyId_, getHandSelectedListStr(), 0, true);
    } else {
        toast("请选择至少一张手牌");
    }
}

// ---- StrategyMultiple ----

engine::Layer* StrategyMultiple::create(engine::Ref* argument, int priority) {
    return makeWindow<StrategyMultiple>(argument, priority);
}

void StrategyMultiple::initWithUI() {
    PokerSelectWindow::initWithUI();
    raise(78.f);
    // Observing starts before the request is made, so the answer cannot be missed.
    engine::NotificationCenter::getInstance()->addObserver(this, kUseSuccess, [this](engine::Ref* object) {
        // One answer is enough: with the observers gone, the success of a later strategy is not
        // taken for an offer. A text that is not an offer of this kind leaves the row empty.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        auto* text = dynamic_cast<engine::String*>(object);
        if (!text || !strategy::isMultipleOffer(text->getString())) return;
        showOffer(strategy::parseOffer(text->getString()), 0);
    });
    requestOffer();
}

void StrategyMultiple::touchOffered(size_t k) {
    if (k >= offerViews_.size()) return;
    CPokerView* face = offerViews_[k];
    // This test comes before the single choice, so here a second touch releases a card even when
    // the count max is 1.
    if (face->isSelected()) {
        face->unSelected();
        return;
    }
    if (countMax() == 1) {
        for (CPokerView* other : offerViews_) other->unSelected();
        face->selected();
        return;
    }
    const auto chosen =
        std::count_if(offerViews_.begin(), offerViews_.end(), [](CPokerView* v) { return v->isSelected(); });
    // At the limit a further touch changes nothing until a card is released.
    if (chosen < countMax()) face->selected();
}

void StrategyMultiple::confirm() {
    std::string changes;
    // The cards are listed in the order of the offer, by their index in the offer and not by their
    // place in the row, which differs when a face was left out.
    for (size_t k = 0; k < offerViews_.size(); ++k)
        if (offerViews_[k]->isSelected()) changes += (changes.empty() ? "" : ",") + IntToString(offered_[k].index);
    if (changes.empty()) {
        toast("请选择至少一张手牌");
        return;
    }
    // This window opens no hand panel, so no touch fills the hand list that is sent along.
    sendChosen(getHandSelectedListStr(), changes);
}

// ---- StrategyRadio ----

engine::Layer* StrategyRadio::create(engine::Ref* argument, int priority) {
    return makeWindow<StrategyRadio>(argument, priority);
}

void StrategyRadio::initWithUI() {
    PokerSelectWindow::initWithUI();
    const Size size = getWindowSize();
    raise(78.f);
    auto* panel = nineSlice("jiu_gong_ge_jun_shi_zhuan_shu.png", Size(539.f, 204.f), 25.f);
    panel->setPosition(Vec2(size.width / 2, 50.f + size.height / 2));
    content_->addChild(panel, 1);
    // The hand panel below opens without waiting for this answer, so the player may pick the hand
    // card before the offer appears.
    engine::NotificationCenter::getInstance()->addObserver(this, kUseSuccess, [this](engine::Ref* object) {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        auto* text = dynamic_cast<engine::String*>(object);
        // An offer index from before the answer would not belong to the new row.
        chosenOffer_ = -1;
        showOffer(text ? strategy::parseOffer(text->getString()) : std::vector<Poker>(), 1);
    });
    requestOffer();
    showHandSelectedPanel();
}

// Exactly one offered card is selected after a valid touch, and touching it again keeps it. Its
// index is stored at once, so confirm need not search the faces.
void StrategyRadio::touchOffered(size_t k) {
    if (k >= offerViews_.size()) return;
    for (CPokerView* other : offerViews_) other->unSelected();
    offerViews_[k]->selected();
    chosenOffer_ = offered_[k].index;
}

void StrategyRadio::confirm() {
    // touchHandSlot sets singlePosition_ only when the count max is 1, so this window depends on a
    // strategy with that count.
    if (singlePosition_ < 0) {
        toast("请选择手牌");
        return;
    }
    if (chosenOffer_ < 0) {
        toast("请选择扑克");
        return;
    }
    sendChosen(selectedHandIndexes(), IntToString(chosenOffer_));
}

// ---- StrategySelectNumber ----

engine::Layer* StrategySelectNumber::create(engine::Ref* argument, int priority) {
    return makeWindow<StrategySelectNumber>(argument, priority);
}

void StrategySelectNumber::initWithUI() {
    PokerSelectWindow::initWithUI();
    const Size size = getWindowSize();
    tipBar_->setPosition(Vec2(size.width / 2, 109.f));
    tipLabel_->setPosition(Vec2(size.width / 2, 110.f));
    tipShadow_->setPosition(Vec2(size.width / 2 + 1.f, 109.f));
    auto* panel = nineSlice("jiu_gong_ge_jun_shi_zhuan_shu.png", Size(539.f, 149.f), 25.f);
    panel->setPosition(Vec2(size.width / 2, 47.5f + size.height / 2));
    content_->addChild(panel, 1);
    // The strategy's value lists the numbers to choose from, separated by commas; each becomes a
    // cell whose place j is what its touch reports.
    const std::vector<std::string> numbers = split(strategy_ ? strategy_->getValue() : std::string(), ",");
    for (size_t j = 0; j < numbers.size(); ++j) {
        SelectNumberCell* cell = SelectNumberCell::create(numbers[j]);
        cells_.push_back(cell);
        const float x = static_cast<float>(j) * (cell->getContentSize().width + 36.f);
        addTouchCell(cell, x, [this, j] { touchNumber(j); })->setName("number" + IntToString(static_cast<int>(j)));
    }
    centreRow(numbers.size(), kCardWidth + 36.f);
    // A single number leaves nothing to choose, so it is selected in advance and the player picks
    // cards alone.
    if (numbers.size() == 1) touchNumber(0);
    showHandSelectedPanel();
    // Raising after the hand panel is open does no harm to it, as the slots are not part of the
    // content.
    raise(50.f);
}

void StrategySelectNumber::touchNumber(size_t j) {
    if (j >= cells_.size()) return;
    for (SelectNumberCell* cell : cells_) cell->unSelected();
    cells_[j]->selected();
    chosenNumber_ = cells_[j]->getNumber();
}

void StrategySelectNumber::confirm() {
    if (getHadeSelectedCount() == 0) {
        toast("请选择至少一张手牌");
        return;
    }
    // 0 stands for no choice, so the numbers a strategy offers have to differ from 0.
    if (chosenNumber_ == 0) {
        toast("请选择一个数字");
        return;
    }
    // Taken before the selection is cleared below, since it is read from the selected cards.
    const std::string list = selectedHandIndexes();
    StrategyManager::Self()->sendUse(strategyId_, list, chosenNumber_, true);
    handUnSelectedALL();
}

// ---- FriendGeneralPokerCell ----

FriendGeneralPokerCell* FriendGeneralPokerCell::create(engine::Ref* argument, int priority) {
    return engine::make<FriendGeneralPokerCell>(&FriendGeneralPokerCell::initCell, argument, priority);
}

// Builds a friend's card with the name above and the level and troop type below. It fails when the
// argument is no id, the friend has no record or the face cannot be made; create then gives no
// cell, which buildCells expects.
bool FriendGeneralPokerCell::initCell(engine::Ref* argument, int priority) {
    if (!engine::Layer::init()) return false;
    touchPriority_ = priority;
    controlPriority_ = priority - 1;
    auto* id = dynamic_cast<engine::Integer*>(argument);
    friendId_ = id ? id->getValue() : -1;
    const CFriend* record = friendId_ > 0 ? COtherPlayer::Self()->getOtherPlayerByID(friendId_) : nullptr;
    if (!record) return false;
    face_ = CPokerView::create(record->getGeneralID(), 0, false, 0);
    if (!face_) return false;
    face_->setBorder(record->getPos());
    face_->setAnchorPoint(Vec2(0.5f, 0.5f));
    face_->setPosition(Vec2(0.f, 2.f));
    addChild(face_);
    // The touch area is taken from the card's size. The strips at 102 above and below the middle
    // lie past its half height of 77 and do not enlarge it.
    setContentSize(face_->getContentSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    auto* strip = engine::Sprite::createWithSpriteFrameName("bac_jie_dao_sha_ren_01.png");
    strip->setPosition(Vec2(0.f, 25.f + 77.f));
    addChild(strip, 1);
    engine::LabelTTF* shadow = engine::LabelTTF::create(record->getName(), kFont, 18.f);
    shadow->setColor(engine::Color3B(0, 0, 0));
    shadow->setPosition(Vec2(0.f, 25.f + 77.f - 1.f));
    addChild(shadow, 2);
    engine::LabelTTF* name = engine::LabelTTF::create(record->getName(), kFont, 18.f);
    name->setPosition(Vec2(0.f, 25.f + 77.f));
    addChild(name, 2);
    auto* lower = engine::Sprite::createWithSpriteFrameName("bac_jie_dao_sha_ren_01.png");
    lower->setPosition(Vec2(0.f, -(77.f + 25.f)));
    addChild(lower, 1);
    auto* lv = engine::Sprite::createWithSpriteFrameName("txt_lv.png");
    lv->setPosition(Vec2(8.f, -(77.f + 24.5f)));
    lv->setScale(0.95f);
    addChild(lv, 2);
    auto* level = engine::LabelBMFont::create(IntToString(record->getLevel()), "num_txt_pvp_white.fnt");
    // Anchored at its left edge, so a longer number grows to the right, away from the level sign.
    level->setAnchorPoint(Vec2(0.f, 0.5f));
    level->setPosition(Vec2(23.f, -(77.f + 29.f)));
    addChild(level, 2);
    const CGeneral* general = GameData::GeneralData()->getElementByID(record->getGeneralID());
    auto* troop = engine::Sprite::createWithSpriteFrameName(
        "troop_type_" + IntToString(general ? static_cast<int>(general->getTroopType()) : 0) + ".png");
    troop->setScale(0.5f);
    troop->setPosition(Vec2(-31.f, -(77.f + 25.f)));
    addChild(troop, 2);
    hollin::takeTouches(this, touchPriority_);
    return true;
}

void FriendGeneralPokerCell::onEnter() {
    engine::Layer::onEnter();
    // Each cell listens, so one notification clears the highlight of the whole row.
    engine::NotificationCenter::getInstance()->addObserver(this, "FriendGeneralPokerUnSelect",
                                                           [this](engine::Ref* o) { unSelected(o); });
}

void FriendGeneralPokerCell::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

bool FriendGeneralPokerCell::inside(engine::Touch* touch) const {
    if (!getParent()) return false;
    // The bounding box is in the parent's coordinates, so the touch is converted to the parent's
    // space and not to the cell's own.
    return boundingBox().containsPoint(getParent()->convertToNodeSpace(touch->getLocation()));
}

bool FriendGeneralPokerCell::ccTouchBegan(engine::Touch* touch, engine::Event*) { return inside(touch); }

void FriendGeneralPokerCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!inside(touch)) return;
    // The notifications run other objects' code, which could remove this cell before the method is
    // done.
    engine::RefPtr<FriendGeneralPokerCell> keep(this);
    // The order matters: this clears every cell, this one included, so it has to come before the
    // cell's own highlight. The window hears of the friend last.
    engine::NotificationCenter::getInstance()->postNotification("FriendGeneralPokerUnSelect");
    selected();
    engine::NotificationCenter::getInstance()->postNotification("FriendGeneralPokerSelect",
                                                                engine::Integer::create(friendId_));
}

void FriendGeneralPokerCell::selected() { face_->selected(); }
void FriendGeneralPokerCell::unSelected(engine::Ref*) { face_->unSelected(); }
bool FriendGeneralPokerCell::isSelected() const { return face_->isSelected(); }

// ---- SelectNumberCell ----

SelectNumberCell* SelectNumberCell::create(const std::string& number) {
    return engine::make<SelectNumberCell>([&](SelectNumberCell* cell) {
        if (!cell->init()) return false;
        // Must be set before getNumber is asked below, which reads it.
        cell->number_ = number;
        auto* frame = engine::Sprite::createWithSpriteFrameName("ji_ci_bei_jing_xiao_kuang.png");
        cell->addChild(frame);
        cell->setContentSize(frame->getContentSize());
        const int n = cell->getNumber();
        // The sign picks the picture set, and the digit is named without it: 3 uses
        // "ji_ci_fu_hao_lan_jia_3.png" and -2 uses "ji_ci_fu_hao_lan_jian_2.png".
        const std::string base = n >= 0 ? "ji_ci_fu_hao_lan_jia" : "ji_ci_fu_hao_lan_jian";
        auto* digit = engine::Sprite::createWithSpriteFrameName(base + "_" + IntToString(n >= 0 ? n : -n) + ".png");
        digit->setAnchorPoint(Vec2(0.f, 0.5f));
        cell->addChild(digit, 1);
        auto* sign = engine::Sprite::createWithSpriteFrameName(base + ".png");
        // The sign ends at the cell's origin, where the digit begins, so the two stand side by
        // side without measuring either.
        sign->setAnchorPoint(Vec2(1.f, 0.5f));
        cell->addChild(sign, 1);
        cell->highlight_ = engine::Sprite::createWithSpriteFrameName("ji_ce_xuan_zhong.png");
        cell->highlight_->setVisible(false);
        cell->addChild(cell->highlight_.get(), 10);
        return true;
    });
}

std::string SelectNumberCell::getDescriptionDetail() const {
    return "number=" + number_ + (isSelected() ? " selected" : "");
}

// The highlight's visibility is itself the selected state; no separate flag has to be kept in step
// with it.
void SelectNumberCell::selected() { highlight_->setVisible(true); }
void SelectNumberCell::unSelected() { highlight_->setVisible(false); }
bool SelectNumberCell::isSelected() const { return highlight_->isVisible(); }
int SelectNumberCell::getNumber() const { return StringToInt(number_); }
