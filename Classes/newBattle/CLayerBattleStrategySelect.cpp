/*
 * Fills a row of strategy buttons and takes a tapped one through check, confirmation and use.
 * showAvatarList builds the buttons from the configured ids; a tap calls postSelectedStrategy, the
 * dialog's OK calls useStrategy, and that flips the bar shut again. open_ follows the animations:
 * it changes when one has run out, not when it starts. The SP is read from NewBattleData whenever
 * it is needed and is not kept here.
 */
#include "newBattle/CLayerBattleStrategySelect.h"

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "data/CItem.h"
#include "data/CSkillData.h"
#include "data/GameData.h"
#include "model/CStrategyConfig.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/PokerSelectWindow.h"
#include "newBattle/StrategyManager.h"
#include "newBattle/StrategyReplies.h"
#include "shell/BaseDialog.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"

using engine::Vec2;

namespace {

constexpr float kAnimateTime = 0.12f;
constexpr int kDialogSubLayer = 7;

// Null both for an id that is not in the table and for an item of another type, so callers test
// the result.
const StrategyItem* strategyItem(int itemId) {
    return dynamic_cast<const StrategyItem*>(GameData::ItemData()->getElementByID(itemId));
}

void toast(const std::string& key) { WindowManager::Self()->alert(CLanguage::Self()->getData(key)); }

}  // namespace

CLayerBattleStrategySelect* CLayerBattleStrategySelect::create(engine::Ref* argument, int priority) {
    return engine::make<CLayerBattleStrategySelect>(
        [&](CLayerBattleStrategySelect* bar) { return bar->init(argument, priority); });
}

std::string CLayerBattleStrategySelect::getDescriptionDetail() const {
    return std::string(open_ ? "open" : "closed") + " strategies=" + vectorToString(ids_);
}

bool CLayerBattleStrategySelect::init(engine::Ref*, int priority) {
    engine::Layer::init();
    touchPriority_ = priority;
    // The buttons sit one below the bar's own priority, 99 for a bar at 100. This must be set
    // before initWithUI, which builds the buttons with it.
    controlPriority_ = priority - 1;
    initWithUI();
    return true;
}

void CLayerBattleStrategySelect::initWithUI() {
    bar_ = engine::Node::create();
    bar_->setName("strategyBar");
    bar_->setPosition(Vec2(118.f, 640.f - 385.f));
    bar_->setScaleX(0.f);
    bar_->setVisible(false);
    addChild(bar_);
    background_ = engine::Scale9Sprite::createWithSpriteFrameName("xin_zhan_dou_jiu_1.png");
    background_->setPreferredSize(background_->getOriginalSize());
    background_->setAnchorPoint(Vec2(0.f, 0.5f));
    bar_->addChild(background_);
    showAvatarList();
}

void CLayerBattleStrategySelect::showAvatarList() {
    ids_.clear();
    CStrategyConfig::Self()->getStrategyList(ids_);
    ids_.push_back(CStrategyConfig::Self()->getSpecialStrategy());
    ids_.push_back(strategy::kFriendAssistItem);
    avatars_.clear();
    // An id without a strategy item (no counselor: special strategy 0) gets
    // no button; the others close up.
    int place = 0;
    // place moves on only when a button was made: ids 11, 0 and 153001 with no item for 0 give
    // buttons at x 60 and 175, without a gap.
    for (int id : ids_) {
        const StrategyItem* item = strategyItem(id);
        StrategyItemAvatar* avatar = item ? StrategyItemAvatar::create(id) : nullptr;
        if (!avatar) continue;
        avatar->setCost(item->getStrategyCost());
        // Plain pointers: the button node under bar_ holds the avatar, avatars_ does not.
        avatars_.push_back(avatar);
        auto* node = CommonUtils::ButtonNode::create(avatar->getContentSize());
        node->setName("strategy" + IntToString(id));
        node->setPriority(controlPriority_);
        node->setSwallow(true);
        node->setPosition(Vec2(static_cast<float>(place * kStep + 60), 0.f));
        node->addChild(avatar);
        node->setTouchBegan([](CommonUtils::ButtonNode* n, engine::Touch* touch, engine::Event*) {
            if (!n->isTouchInNode(touch)) return false;
            n->setScale(0.95f);
            return true;
        });
        node->setTouchEnded([this, id](CommonUtils::ButtonNode* n, engine::Touch* touch, engine::Event*) {
            n->setScale(1.f);
            if (!n->isTouchInNode(touch)) return;
            // Keeps the bar alive while the check, the dialog's creation and the guide trigger
            // run.
            engine::RefPtr<CLayerBattleStrategySelect> keep(this);
            postSelectedStrategy(id);
            NewGameGuideManager::Self()->fireTrigger("select");
        });
        node->setTouchCancelled([](CommonUtils::ButtonNode* n, engine::Touch*, engine::Event*) { n->setScale(1.f); });
        bar_->addChild(node, 1);
        ++place;
    }
    const engine::Size size = background_->getPreferredSize();
    background_->setPreferredSize(engine::Size(static_cast<float>(ids_.size() * kStep), size.height));
    spChange();
}

void CLayerBattleStrategySelect::onEnter() {
    engine::Layer::onEnter();
    CAudio::Self()->playEffect("popup_window");
}

void CLayerBattleStrategySelect::toogle() {
    if (open_)
        closeAnimate();
    else
        openAnimate();
}

// open_ stays false for the 0.12 s of the animation, so a toogle in that time starts the opening
// over instead of closing. The bar must be made visible before it grows, or the growth would not
// be seen.
void CLayerBattleStrategySelect::openAnimate() {
    if (open_) return;
    bar_->setVisible(true);
    CAudio::Self()->playEffect("click_02");
    bar_->stopAllActions();
    bar_->runAction(engine::Sequence::create(engine::ScaleTo::create(kAnimateTime, 1.f, 1.f),
                                             engine::CallFunc::create([this] { open(); })));
}

void CLayerBattleStrategySelect::closeAnimate() {
    if (!open_) return;
    CAudio::Self()->playEffect("click_02");
    // Drops a running animation together with its pending callback, so that an older open() cannot
    // fire after this.
    bar_->stopAllActions();
    bar_->runAction(engine::Sequence::create(engine::ScaleTo::create(kAnimateTime, 0.f, 1.f),
                                             engine::CallFunc::create([this] { close(); })));
}

void CLayerBattleStrategySelect::open() { open_ = true; }

// Hides the bar at once; closeAnimate calls it after the shrinking, so the bar stays in view until
// then.
void CLayerBattleStrategySelect::close() {
    open_ = false;
    bar_->setVisible(false);
}

void CLayerBattleStrategySelect::spChange() {
    const int sp = NewBattleData::getInstance()->getCurrentSP();
    for (StrategyItemAvatar* avatar : avatars_) avatar->setSP(sp);
}

void CLayerBattleStrategySelect::postSelectedStrategy(int itemId) {
    NewBattleData* battle = NewBattleData::getInstance();
    if (itemId == strategy::kFriendAssistItem && battle->getFriendAttackFired()) {
        toast("一场战斗只能使用1次");
        return;
    }
    const StrategyItem* item = strategyItem(itemId);
    if (!item) return;
    // A cost equal to the SP passes: with 3 SP a cost of 3 is allowed and 4 is refused. Compared
    // as unsigned, a cost of -1 counts as a huge number and is refused too.
    if (static_cast<unsigned>(item->getStrategyCost()) > static_cast<unsigned>(battle->getCurrentSP())) {
        toast("计策值不足");
        return;
    }
    DialogData* data = DialogData::create();
    data->title = item->getName();
    data->text = item->getItemText();
    data->okLabel = CLanguage::Self()->getData("确定");
    data->cancelLabel = CLanguage::Self()->getData("取消");
    data->style = DialogData::OkAndCancel;
    // The OK function runs after this call has returned, so it owns a reference to the bar.
    engine::RefPtr<CLayerBattleStrategySelect> self(this);
    data->okFunction = [self, itemId] { self->useStrategy(itemId); };
    data->cancelFunction = [] {};
    BaseDialog* dialog = BaseDialog::create(data, kDialogPriority);
    engine::Node* parent = NewBattleLayer::getInstance()->getLayerByIndex(kDialogSubLayer);
    if (parent) parent->addChild(dialog);
}

// The table row's panel type decides: 0 sends the use straight away, 1 to 5 pick a window that is
// opened after the switch with the item id. An id without a row gets -1 and ends in the log line.
void CLayerBattleStrategySelect::useStrategy(int itemId) {
    const CStrategy* row = CStrategyData::Self()->getElementByID(itemId);
    const int panel = row ? row->getPanelType() : -1;
    WindowFactory factory;
    switch (panel) {
        case 0: StrategyManager::Self()->sendUse(itemId, "", 0, true); break;
        case 1: factory = StrategyUseViewFriendSelect::create; break;
        case 2: factory = StrategySelectMini::create; break;
        case 3: factory = StrategyMultiple::create; break;
        case 4: factory = StrategyRadio::create; break;
        case 5: factory = StrategySelectNumber::create; break;
        default: engine::log("@@ STRAT: Strategy %d has no window (panel type %d)", itemId, panel); break;
    }
    if (factory) WindowManager::Self()->addWindow(factory, engine::Integer::create(itemId));
    // Reached in all cases, even when no window was found. It flips the state, so it closes the
    // bar only if open_ is true at this point.
    toogle();
    if (NewBattleLayer::hasInstance())
        if (CPokerManager* hand = NewBattleLayer::getInstance()->getPokerManager()) hand->unSelectedPokerAll();
}
