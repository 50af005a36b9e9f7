/*
 * Builds the battle HUD from its builder file and keeps its controls in step with the battle
 * layer. After create has checked the mode and type, init binds the builder nodes, adds the SP bar
 * and wraps the button sprites; a node the builder file lacks stays null, so later code checks
 * before it uses one. Taps pass through one shared lock before they reach the battle layer. The
 * attack button's look follows the "PokerATKChange" notification, observed between onEnter and
 * onExit. Arena mode shares this build but ends with its buttons disabled and has no strategy bar.
 */
#include "newBattle/NewBattleUI.h"

#include <algorithm>
#include <utility>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "data/CProgressData.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/builder/BuilderAnimationManager.h"
#include "engine/support/NotificationCenter.h"
#include "model/DB_User.h"
#include "newBattle/BattleFrameAnimation.h"
#include "newBattle/CLayerBattleStrategySelect.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr int kModePVE = NewBattleLayer::kModePVE;
constexpr int kModeArena = NewBattleLayer::kModeArenaReplay;
// Key of the SystemUnlockData row whose open level clickAuto compares with the user's level.
constexpr int kAutoBattleUnlock = 5;
constexpr int kStrategyBarZ = 2;
constexpr int kStrategyBarPriority = -129;
constexpr float kStrategyBarX = -117.f;
// Used both to start the timeline and to recognise its end in the completion callback, so the two
// must stay the same name.
constexpr const char* kStrategyLine = "StrategyLine";
constexpr const char* kFlareFrames = "paixingchufa";
constexpr int kFlareFrameCount = 15;

// Accepts null, so init can pass builder members without checking whether the file supplied them.
void showNode(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

}  // namespace

NewBattleUI* NewBattleUI::create(int battleMode, int battleType) {
    if (battleMode != kModePVE && battleMode != kModeArena) {
        engine::log("@@ LOGIC: No battle HUD for mode %d.", battleMode);
        return nullptr;
    }
    // The type range matters in PVE only; an arena HUD is made with any battle type.
    if (battleMode == kModePVE && (battleType < 1 || battleType > 5)) {
        engine::log("@@ LOGIC: No battle HUD for battle type %d.", battleType);
        return nullptr;
    }
    // A lambda is needed because init is an overloaded name here: the header also brings in
    // engine::Layer::init, so a plain member pointer would be ambiguous.
    return engine::make<NewBattleUI>([&](NewBattleUI* ui) { return ui->init(battleMode, battleType); });
}

// The loader offers named nodes here while init runs loadBuilderFile. The quoted names must match
// the builder file; a node that is absent or renamed leaves its member null.
bool NewBattleUI::onAssignBuilderMember(const std::string& memberName, engine::Node* node) {
    ENGINE_BUILDER_MEMBER(memberName, node, "m_deckNode", engine::Node, deckNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_strategyNode", engine::Node, strategyNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_strategyButton", engine::Sprite, strategySprite_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_strategyBarNode", engine::Node, strategyBarNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_strategyLabel", engine::LabelBMFont, strategyLabel_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_attackButton", engine::Sprite, attackSprite_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_pokerNode", engine::Node, pokerNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_scoreNode", engine::Node, scoreNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_scoreLabel", engine::LabelBMFont, scoreLabel_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_countNode", engine::Node, countNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_countLabel", engine::LabelBMFont, countLabel_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_autoButton", engine::Sprite, autoSprite_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_exitButton", engine::Sprite, exitSprite_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_flareNode", engine::Node, flareNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_waveNode", engine::Node, waveNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_waveLabel", engine::LabelBMFont, waveLabel_);
    return false;
}

bool NewBattleUI::init(int battleMode, int battleType) {
    if (!engine::Layer::init()) return false;
    battleMode_ = battleMode;
    battleType_ = battleType;
    // -1 lies outside the 0 to 100 range that setSP stores, so the first setSP takes effect even
    // when the value is 0.
    shownSP_ = -1;
    engine::Node* root = CommonUtils::loadBuilderFile("BattleUI", this, this);
    if (!root) engine::log("@@ LOGIC: The battle HUD has no builder file; it shows no controls.");
    timelines_ = root ? engine::BuilderAnimationManager::fromNode(root) : nullptr;
    if (root) {
        // Checked after loading, when the members have been bound. A missing one is only logged,
        // and the HUD goes on without that control. The strategy, score, count and wave nodes are
        // not in this list, so their absence is not reported.
        const std::pair<const char*, bool> members[] = {{"m_deckNode", deckNode_.get() != nullptr},
                                                        {"m_pokerNode", pokerNode_.get() != nullptr},
                                                        {"m_attackButton", attackSprite_.get() != nullptr},
                                                        {"m_strategyButton", strategySprite_.get() != nullptr},
                                                        {"m_autoButton", autoSprite_.get() != nullptr},
                                                        {"m_exitButton", exitSprite_.get() != nullptr},
                                                        {"m_strategyBarNode", strategyBarNode_.get() != nullptr},
                                                        {"m_flareNode", flareNode_.get() != nullptr},
                                                        {"m_strategyLabel", strategyLabel_.get() != nullptr},
                                                        {"m_scoreLabel", scoreLabel_.get() != nullptr},
                                                        {"m_countLabel", countLabel_.get() != nullptr},
                                                        {"m_waveLabel", waveLabel_.get() != nullptr}};
        for (const auto& [name, present] : members)
            if (!present) engine::log("@@ LOGIC: The battle HUD's builder file lacks %s.", name);
    }

    // In the arena strategyBar_ stays null, which is why setSP and clickStrategy test it.
    if (battleMode_ != kModeArena) {
        strategyBar_ = CLayerBattleStrategySelect::create(nullptr, kStrategyBarPriority);
        strategyBar_->setPositionX(kStrategyBarX);
        addChild(strategyBar_, kStrategyBarZ);
    }

    // The SP bar fills from the bottom up.
    engine::ProgressTimer* bar = engine::ProgressTimer::create(CommonUtils::loadSprite("zhan_dou_ji_ce_tiao_1.png"));
    bar->setType(engine::ProgressTimerType::Bar);
    // A midpoint y of 0 pins the lower edge, and the change rate lets only the height follow the
    // percentage: 40 shows the lowest 40% of the picture.
    bar->setMidpoint(engine::Vec2(0.f, 0.f));
    bar->setBarChangeRate(engine::Vec2(0.f, 1.f));
    bar->setPercentage(0.f);
    // The bar is held by a reference of its own, so setSP keeps working even when there is no
    // strategy bar node to show it on.
    spBar_ = bar;
    if (strategyBarNode_) strategyBarNode_->addChild(bar);
    spUpdater_ = CommonUtils::UpdateNode::create();
    // Idle until setSP asks for an animation, because the function below would otherwise run
    // toward a target nobody has set.
    spUpdater_->setUpdate(false);
    spUpdater_->setUpdateFunction([this](float dt) {
        spElapsed_ += dt;
        // The last tick writes the target itself, so neither a long frame nor the truncation below
        // can leave the bar short of it or past it.
        if (spElapsed_ >= kSPAnimation) {
            spUpdater_->setUpdate(false);
            showSPPercent(spTarget_);
            return;
        }
        // Linear from spFrom_ to spTarget_, cut to a whole percent. From 20 to 80, half way
        // through at 0.15 s, it shows about 50.
        showSPPercent(
            static_cast<int>(spFrom_ + spElapsed_ * (static_cast<float>(spTarget_) - spFrom_) / kSPAnimation));
    });
    addChild(spUpdater_);

    // Done after the builder file is loaded, since makeButton returns null for a sprite that was
    // not bound.
    attack_ = makeButton(attackSprite_.get(), "zhan_dou_chu_zhan_an.png", engine::Vec2(0.f, 20.f),
                         &NewBattleUI::clickAttack, kButtonPriority);
    strategy_ = makeButton(strategySprite_.get(), "zhan_dou_ji_ce_an.png", engine::Vec2(0.f, 20.f),
                           &NewBattleUI::clickStrategy, kButtonPriority);
    auto_ = makeButton(autoSprite_.get(), "zhan_dou_zi_dong_an_down.png", engine::Vec2(), &NewBattleUI::clickAuto,
                       kAutoPriority);
    exit_ = makeButton(exitSprite_.get(), "zhan_dou_tui_chu_an_down.png", engine::Vec2(), &NewBattleUI::clickExit,
                       kExitPriority);

    // A replay takes no input, so the five nodes and the auto button are hidden and the buttons
    // disabled. Attack, strategy and exit stay visible but do not respond. The return also skips
    // the strategy timeline below.
    if (battleMode_ == kModeArena) {
        for (engine::Node* node :
             {deckNode_.get(), scoreNode_.get(), countNode_.get(), flareNode_.get(), waveNode_.get()})
            showNode(node, false);
        // Falls back to the bare sprite when no button was made around it, so the picture is
        // hidden either way.
        showNode(auto_ ? static_cast<engine::Node*>(auto_.get()) : autoSprite_.get(), false);
        for (CommonUtils::ButtonNode* button : {attack_.get(), strategy_.get(), auto_.get(), exit_.get()})
            if (button) button->setEnable(false);
        return true;
    }
    // Type 2 keeps both the score and the count, type 4 shows neither, and types 1, 3 and 5 show
    // the count alone.
    if (battleType_ == 4) {
        showNode(scoreNode_.get(), false);
        showNode(countNode_.get(), false);
    } else if (battleType_ != 2) {
        showNode(scoreNode_.get(), false);
    }
    if (timelines_) {
        // Completion starts the same sequence again through strategyLight, so it loops. The
        // callback is set before the first run so that this run's end is caught too.
        timelines_->setSequenceCompletedCallback([this](const std::string& name) {
            if (name == kStrategyLine) strategyLight();
        });
        timelines_->runAnimationsForSequenceNamed(kStrategyLine);
    }
    return true;
}

// Turns a bound sprite into a button with its own pressed picture and touch priority. The handler
// is wrapped in guarded, so all buttons made here share one click lock.
CommonUtils::ButtonNode* NewBattleUI::makeButton(engine::Sprite* normal, const std::string& pressed,
                                                 const engine::Vec2& at, void (NewBattleUI::*handler)(), int priority) {
    if (!normal) return nullptr;
    engine::Sprite* pressedSprite = CommonUtils::loadSprite(pressed);
    pressedSprite->setPosition(at);
    CommonUtils::ButtonNode* button =
        CommonUtils::getButton(normal, pressedSprite, [this, handler] { guarded(handler); });
    if (!button) return nullptr;
    button->setSwallow(true);
    button->setPriority(priority);
    return button;
}

void NewBattleUI::onEnter() {
    engine::Layer::onEnter();
    // The callback holds a bare pointer to this HUD, so it must be removed in onExit; otherwise a
    // later post could call into a destroyed object.
    engine::NotificationCenter::getInstance()->addObserver(this, "PokerATKChange",
                                                           [this](engine::Ref* object) { observePokerSelect(object); });
}

void NewBattleUI::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

std::string NewBattleUI::getDescriptionDetail() const {
    return "sp=" + std::to_string(shownSP_) + " wave=" + getWaveText() + " score=" + getScoreText() +
           " count=" + getCountText() + (isExitButtonShown() ? "" : " exit-hidden") +
           (isAutoButtonShown() ? "" : " auto-hidden");
}

engine::Node* NewBattleUI::getPokerNode() const {
    return pokerNode_ ? pokerNode_.get() : const_cast<NewBattleUI*>(this);
}

// ---- SP ----

int NewBattleUI::getShownPercentage() const { return spBar_ ? static_cast<int>(spBar_->getPercentage()) : 0; }

// Sets the bar and its label together so that picture and number agree at every step of an
// animation.
void NewBattleUI::showSPPercent(int percent) {
    if (spBar_) spBar_->setPercentage(static_cast<float>(percent));
    if (strategyLabel_) strategyLabel_->setString(std::to_string(percent) + "%");
}

void NewBattleUI::setSP(int sp, bool animated) {
    if (!spBar_) return;
    const int value = std::clamp(sp, 0, 100);
    // A repeated value neither restarts the animation nor notifies the strategy bar; an animation
    // already heading for it runs on.
    if (value == shownSP_) return;
    shownSP_ = value;
    // Called after shownSP_ is stored, so getSP already returns the new value during this call.
    if (strategyBar_) strategyBar_->spChange();
    if (!animated) {
        // Stops an animation still under way, whose next tick would overwrite the value set here.
        spUpdater_->setUpdate(false);
        showSPPercent(value);
        return;
    }
    // Starts from the percentage now on screen rather than the last target, so a change in
    // mid-animation goes on without a jump.
    spFrom_ = static_cast<float>(static_cast<int>(spBar_->getPercentage()));
    spTarget_ = value;
    spElapsed_ = 0.f;
    spUpdater_->setUpdate(true);
}

// ---- The attack button ----

void NewBattleUI::observePokerSelect(engine::Ref* object) {
    // A null object or one of another type counts as hand type 0.
    auto* number = dynamic_cast<engine::Integer*>(object);
    const int handType = number ? number->getValue() : 0;
    const CPokerManager* hand =
        NewBattleLayer::hasInstance() ? NewBattleLayer::getInstance()->getPokerManager() : nullptr;
    // Selection alone decides whether the button can be pressed; the hand type only picks the
    // picture and the flare. With two cards selected and hand type 0, the button is enabled with
    // the "huang" picture and no flare.
    const bool selected = hand && hand->getSelectedCount() > 0;
    std::string picture = "zhan_dou_chu_zhan_an_hui.png";
    if (selected) {
        picture = handType < 1 ? "zhan_dou_chu_zhan_an_huang.png" : "zhan_dou_chu_zhan_an.png";
        changeFlare(handType < 1 ? BattleButtonFlare_None : BattleButtonFlare_On);
    } else {
        changeFlare(BattleButtonFlare_None);
    }
    if (attack_) attack_->setEnable(selected);
    if (attackSprite_) attackSprite_->setDisplayFrame(CommonUtils::loadSpriteFrame(picture));
}

void NewBattleUI::changeFlare(BattleButtonFlareState state) {
    if (!flareNode_) return;
    // The flare is made on the first call and reused afterwards. If the builder file already put a
    // child on this node, none is made and flare_ stays null, hence the checks below. Its 15
    // frames at 1/15 s make a loop of one second.
    if (flareNode_->getChildrenCount() == 0) {
        flare_ =
            BattleFrameAnimation::create(kFlareFrames, kFlareFrameCount, 1.f / 15.f, BattleFrameAnimation::kForever);
        flareNode_->addChild(flare_);
    }
    if (state == BattleButtonFlare_On) {
        flareNode_->setVisible(true);
        if (flare_) {
            flare_->setHue(kFlareHue);
            flare_->setColorShiftEnabled(true);
        }
        return;
    }
    if (flare_) flare_->setColorShiftEnabled(false);
    flareNode_->setVisible(false);
}

void NewBattleUI::strategyLight() {
    if (timelines_) timelines_->runAnimationsForSequenceNamed(kStrategyLine);
}

// ---- Buttons ----

void NewBattleUI::guarded(void (NewBattleUI::*action)()) {
    // A click that arrives while another handler is still running is dropped, not queued.
    if (clickLock_) return;
    clickLock_ = true;
    // Keeps the HUD alive if the action releases it, for instance by leaving the battle, because
    // clickLock_ is still written afterwards.
    engine::RefPtr<NewBattleUI> self(this);
    (this->*action)();
    clickLock_ = false;
}

void NewBattleUI::clickAttack() {
    CAudio::Self()->playEffect("click_01");
    NewBattleLayer::getInstance()->clickAttack();
}

void NewBattleUI::clickStrategy() {
    if (strategyBar_) strategyBar_->toogle();
    NewGameGuideManager::Self()->fireTrigger("select");
}

void NewBattleUI::clickExit() { NewBattleLayer::getInstance()->exitBattle(); }

void NewBattleUI::clickAuto() {
    NewBattleLayer* layer = NewBattleLayer::getInstance();
    const CSystemUnlock* unlock = GameData::SystemUnlockData()->getElementByID(kAutoBattleUnlock);
    // Without an unlock row the required level is 0.
    const int level = unlock ? unlock->getOpenLevel() : 0;
    // Below the required level the flag is forced off and the user is told the level. With a
    // required level of 10, level 9 is refused and level 10 may toggle.
    if (DB_User::GetData()->getLevel() < level) {
        layer->setAutoAttackFlag(false);
        CLanguage* texts = CLanguage::Self();
        WindowManager::Self()->alert(texts->getData("需要军团等级达到") + std::to_string(level) +
                                     texts->getData(",才能使用自动战斗!"));
        return;
    }
    // Flips only the layer's flag; the button's picture is set separately by showAutoState.
    layer->setAutoAttackFlag(!layer->getAutoAttackFlag());
}

// The two pictures are the button's tagged children, and exactly one of them is meant to show, so
// both are switched in opposite directions.
void NewBattleUI::showAutoState(bool on) {
    if (!auto_) return;
    if (engine::Node* normal = auto_->getChildByTag(CommonUtils::kButtonNormalTag)) normal->setVisible(!on);
    if (engine::Node* pressed = auto_->getChildByTag(CommonUtils::kButtonPressedTag)) pressed->setVisible(on);
}

// Hiding also disables, so an unseen button takes no taps. In the arena it can be shown again but
// stays disabled.
void NewBattleUI::setExitButtonShown(bool shown) {
    if (exit_) {
        exit_->setVisible(shown);
        exit_->setEnable(shown && battleMode_ != kModeArena);
    }
}

bool NewBattleUI::isExitButtonShown() const { return exit_ && exit_->isVisible(); }

void NewBattleUI::setAutoButtonShown(bool shown) {
    if (auto_) {
        auto_->setVisible(shown);
        auto_->setEnable(shown && battleMode_ != kModeArena);
    }
}

bool NewBattleUI::isAutoButtonShown() const { return auto_ && auto_->isVisible(); }

// ---- Labels ----

void NewBattleUI::setScoreText(const std::string& text) {
    if (scoreLabel_) scoreLabel_->setString(text);
}

void NewBattleUI::setCountText(const std::string& text) {
    if (countLabel_) countLabel_->setString(text);
}

void NewBattleUI::setWaveText(const std::string& text) {
    if (waveLabel_) waveLabel_->setString(text);
}

// These getters return an empty string when the builder file has no such label.
std::string NewBattleUI::getScoreText() const { return scoreLabel_ ? scoreLabel_->getString() : std::string(); }
std::string NewBattleUI::getCountText() const { return countLabel_ ? countLabel_->getString() : std::string(); }
std::string NewBattleUI::getWaveText() const { return waveLabel_ ? waveLabel_->getString() : std::string(); }
