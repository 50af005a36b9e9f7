#include "newBattle/NewBattleUnitStateBar.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/display/Sprite.h"
#include "engine/support/NotificationCenter.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleUnit.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "base/CAudio.h"
#include "shell/NewGameGuideManager.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr int kArrowTag = 0x5e1ec7;
constexpr float kPoisonDeathDelay = 0.3f;
constexpr float kCountFlashDelay = 0.4f;

bool playerStyle(int side) { return side == 1 || side == 4 || side == 5; }

engine::ProgressTimer* makeBar(const std::string& frame, const engine::Vec2& midpoint) {
    engine::ProgressTimer* bar = engine::ProgressTimer::create(CommonUtils::loadSprite(frame));
    bar->setType(engine::ProgressTimerType::Bar);
    bar->setBarChangeRate(engine::Vec2(1.f, 0.f));
    bar->setMidpoint(midpoint);
    return bar;
}

}  // namespace

float NewBattleUnitStateBar::percentOf(int hp, int maxHp) {
    if (maxHp <= 0) return 0.f;
    float percent = static_cast<float>(std::max(hp, 0)) / static_cast<float>(maxHp) * 100.f;
    if (percent > 0.f && percent < 3.f) percent = 3.f;
    return std::min(percent, 100.f);
}

NewBattleUnitStateBar* NewBattleUnitStateBar::create(const BattleUnitStateInfo& state, BattleSKPlayerSprite* figure,
                                                     int troopType) {
    auto* bar = new NewBattleUnitStateBar();
    if (!bar->init(state, figure, troopType)) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool NewBattleUnitStateBar::init(const BattleUnitStateInfo& state, BattleSKPlayerSprite* figure, int troopType) {
    if (state.side < 1 || state.side > 5) {
        engine::log("@@ HPCHG: (%d) No state bar for side %d.", state.location, state.side);
        return false;
    }
    if (!engine::NodeRGBA::init()) return false;
    location_ = state.location;
    side_ = state.side;
    figure_ = figure;
    troopType_ = troopType;
    shownHp_ = state.hp;
    maxHp_ = state.maxHp;
    shownCountdown_ = state.countdown;
    stateNode_ = engine::Node::create();
    addChild(stateNode_);
    if (playerStyle(side_)) {
        const bool rival = side_ == 5;
        const engine::Vec2 midpoint(rival ? 1.f : 0.f, 0.f);
        backBar_ = makeBar("hp_bar_3.png", midpoint);
        frontBar_ = makeBar("hp_bar_2.png", midpoint);
        hpLabel_ = engine::LabelTTF::create(std::to_string(maxHp_), "Arial-BoldMT", 25);
        hpLabel_->setTag(kHpLabelTag);
        stateNode_->addChild(backBar_);
        stateNode_->addChild(frontBar_);
        stateNode_->addChild(hpLabel_);
        setPosition(rival ? engine::Vec2(1136.f, 522.f) : engine::Vec2(0.f, 522.f));
    } else {
        backBar_ = makeBar("zhan_dou_xue_hong_kuang.png", engine::Vec2(1.f, 0.f));
        frontBar_ = makeBar("zhan_dou_xue_lan_kuang.png", engine::Vec2(1.f, 0.f));
        stateNode_->addChild(backBar_);
        stateNode_->addChild(frontBar_);
        stateNode_->addChild(CommonUtils::loadSprite("troop_type_" + std::to_string(troopType) + ".png"));
        countLabel_ = engine::LabelTTF::create(std::to_string(std::max(shownCountdown_, 0)), "Arial-BoldMT", 25);
        countLabel_->setPosition(engine::Vec2(-60.f, 0.f));
        stateNode_->addChild(countLabel_);
        setPosition(engine::Vec2(0.f, 140.f) + battlePosition(location_, BP_STAND));
        if (figure_) {
            figure_->setScaleX(figure_->getScaleFix().x);
            figure_->setScaleY(figure_->getScaleFix().y);
        }
    }
    refresh(true);
    return true;
}

std::string NewBattleUnitStateBar::getDescriptionDetail() const {
    return "location=" + std::to_string(location_) + " hp=" + std::to_string(shownHp_) + "/" +
           std::to_string(maxHp_) + " countdown=" + std::to_string(shownCountdown_) + (open_ ? "" : " closed");
}

void NewBattleUnitStateBar::showHpNumber(int number) {
    if (hpLabel_) hpLabel_->setString(std::to_string(std::max(number, 0)));
}

void NewBattleUnitStateBar::dieWithReport() {
    if (figure_) figure_->action(0, BAT_DEAD, 0, 1, true);
}

void NewBattleUnitStateBar::changeHP(int delta, bool animate) {
    const int synced = NewBattleData::getInstance()->getState(location_).hp;
    engine::log("@@ HPCHG: (%d) HPBAR thinks its current HP is: %d\n", location_, shownHp_);
    engine::log("@@ HPCHG: (%d) Change to the HP: %d\n", location_, delta);
    engine::log("@@ HPCHG: (%d) Last synced current HP is: %d\n", location_, synced);
    const long long next = static_cast<long long>(shownHp_) + delta;
    shownHp_ = static_cast<int>(std::min<long long>(std::max(maxHp_, 0), std::max<long long>(0, next)));
    engine::log("@@ HPCHG: (%d) HPBAR thinks its new HP is: %d\n", location_, shownHp_);
    if (shownHp_ < 1) {
        engine::log("=> HPCHG: (%d) Playing Replacement Death animation with no delay.\n", location_);
        engine::log("@@ DEBUG: Pending Burn Dmg = %d", pendingBurn_);
        if (pendingBurn_ == kPoisonKilled && figure_) {
            engine::RefPtr<BattleSKPlayerSprite> figure(figure_);
            NewBattleLayer::getInstance()->delayCallback(kPoisonDeathDelay,
                                                         [figure] { figure->action(0, BAT_DEAD, 0, 1, true); });
        } else {
            dieWithReport();
        }
    }
    const float percent = percentOf(shownHp_, maxHp_);
    frontBar_->stopAllActions();
    backBar_->stopAllActions();
    if (!animate) {
        frontBar_->setPercentage(percent);
        backBar_->setPercentage(percent);
        showHpNumber(shownHp_);
        return;
    }
    if (delta < 1) {
        const float current = backBar_->getPercentage();
        frontBar_->setPercentage(percent);
        backBar_->runAction(engine::ProgressFromTo::create(std::fabs(percent - current) / 100.f * 1.5f, current, percent));
    } else {
        const float current = frontBar_->getPercentage();
        const float duration = std::fabs(percent - current) / 100.f * 0.5f;
        backBar_->setPercentage(current);
        backBar_->runAction(engine::ProgressFromTo::create(duration, current, percent));
        frontBar_->runAction(engine::ProgressFromTo::create(duration, current, percent));
    }
    showHpNumber(shownHp_);
}

void NewBattleUnitStateBar::refresh(bool force) {
    const BattleUnitStateInfo& state = NewBattleData::getInstance()->getState(location_);
    const int hp = state.location == location_ ? state.hp : shownHp_;
    engine::log("@@ HPCHG: (%d) Force Refreshing HPBar: %d -> %d\n", location_, shownHp_, hp);
    const bool changed = shownHp_ != hp;
    if (force || changed) {
        const float percent = percentOf(hp, maxHp_);
        frontBar_->setPercentage(percent);
        backBar_->setPercentage(percent);
        if (hp < 1 && shownHp_ > 0) {
            engine::log("=> HPCHG: (%d) Forcing Death animation immediately.\n", location_);
            dieWithReport();
        }
        showHpNumber(hp);
    }
    if (countLabel_ && state.location == location_ && (force || shownCountdown_ != state.countdown))
        changeCountDown(state.countdown, false, true);
    shownHp_ = hp;
}

void NewBattleUnitStateBar::changeCountDown(int count, bool flash, bool force) {
    const int c = std::max(count, 0);
    if (!force && !(countLabel_ && c != shownCountdown_)) return;
    shownCountdown_ = c;
    if (!countLabel_) return;
    countLabel_->setScale(count < 10 ? 1.f : 0.8f);
    const std::string text = std::to_string(c);
    if (flash) {
        engine::RefPtr<engine::LabelTTF> label(countLabel_);
        NewBattleLayer::getInstance()->delayCallback(kCountFlashDelay, [label, text] { label->setString(text); });
    } else {
        countLabel_->setString(text);
    }
    CAudio::Self()->playEffect("count_dow");
}

void NewBattleUnitStateBar::showHitNumber(int value, int restraint) {
    engine::Node* numbers = NewBattleLayer::getInstance()->getLayerByIndex(6);
    if (!numbers || !figure_) return;
    engine::Node* container = engine::Node::create();
    container->setName("hitNumber");
    container->setPosition(figure_->getPosition() + engine::Vec2(0.f, figure_->getContentSize().height + 20.f));
    container->setScale(0.8f);
    const float markX = location_ == -1 ? -90.f : location_ == 1 ? 60.f : 80.f;
    const float labelX = location_ == -1 ? -40.f : location_ == 1 ? 110.f : 130.f;
    engine::LabelBMFont* label = engine::LabelBMFont::create(
        std::to_string(std::abs(value)), value < 0 ? "Number_Hp_Increase.fnt" : "new_num_damage_01.fnt");
    label->setAnchorPoint(location_ == -1 ? engine::Vec2(0.f, 0.5f) : engine::Vec2(1.f, 0.5f));
    label->setPosition(engine::Vec2(labelX, 0.f));
    label->setScale(1.6f);
    container->addChild(label);
    if (value >= 0 && restraint != 0) {
        engine::Sprite* mark = CommonUtils::loadSprite("jian_xue_ke_zi.png");
        mark->setScale(1.92f);
        const float shift = location_ == -1 ? 0.f : 1.6f * label->getContentSize().width;
        mark->setPosition(engine::Vec2(markX - shift, 0.f));
        container->addChild(mark);
    }
    numbers->addChild(container);
    container->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(0.4f, engine::Vec2(0.f, 67.f)), engine::ScaleBy::create(0.4f, 1.1f)),
        engine::Spawn::create(engine::ScaleBy::create(0.1f, 0.8f), engine::FadeOut::create(0.1f)),
        engine::RemoveSelf::create()));
}

void NewBattleUnitStateBar::openBar() {
    setVisible(true);
    open_ = true;
}

void NewBattleUnitStateBar::closeBar() {
    setVisible(false);
    removeSelect();
    open_ = false;
}

void NewBattleUnitStateBar::addSelect() {
    if (selectArrow_) return;
    selectArrow_ = CommonUtils::loadSprite("zhan_dou_jian_tou.png");
    selectArrow_->setTag(kArrowTag);
    selectArrow_->setPosition(engine::Vec2(0.f, 70.f));
    selectArrow_->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(0.5f, engine::Vec2(0.f, -15.f)), engine::MoveBy::create(0.2f, engine::Vec2(0.f, 15.f)))));
    addChild(selectArrow_);
}

void NewBattleUnitStateBar::removeSelect() {
    if (!selectArrow_) return;
    selectArrow_->removeFromParent();
    selectArrow_ = nullptr;
}

void NewBattleUnitStateBar::touchSelect() {
    NewGameGuideManager::Self()->fireTrigger("selectedEnemy");
    NewBattleLayer::getInstance()->handleSignal(BS_TARGET, {engine::Integer::create(location_)});
}
