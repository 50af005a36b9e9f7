/*
 * Shows the state of one battle unit: two layered HP bars, an HP number, a countdown, a taunt
 * mark, floating hit numbers and a panel of buffs. A bar is keyed by its location and gets its
 * values either as deltas through changeHP or from NewBattleData through refresh, while shownHp_
 * holds what it currently believes. The bars act on each other by notifications, which settle the
 * chosen target, enforce taunts and open or close the buff panels together. Hit numbers and buff
 * panels sit on a sub-layer of the battle layer instead of under the bar, so the bar has to clear
 * its panel itself.
 */
#include "newBattle/NewBattleUnitStateBar.h"

#include <algorithm>
#include <cmath>

#include "base/DesignCanvas.h"
#include "base/Numbers.h"
#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/TouchLock.h"
#include "data/CBattle.h"
#include "data/CItem.h"
#include "data/CSkillData.h"
#include "data/GameData.h"
#include "engine/actions/Action.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/support/NotificationCenter.h"
#include "engine/touch/TouchDispatcher.h"
#include "newBattle/BattleFrameAnimation.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleUnit.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {

// Seconds that changeHP waits before the death animation when the pending burn equals
// kPoisonKilled.
constexpr float kPoisonDeathDelay = 0.3f;
constexpr float kCountFlashDelay = 0.4f;
// Index of the battle layer's sub-layer that carries both the hit numbers and the buff panels.
constexpr int kNumbersSubLayer = 6;
constexpr int kFlashZ = 20;
// touchSelect posts the clear before the select; a taunting bar answers the select with the taunt
// post.
constexpr const char* kSelectPost = "TargetSelectPost";
constexpr const char* kClearPost = "TargetClearPost";
constexpr const char* kTauntPost = "TargetTauntPost";
constexpr const char* kBuffShowPost = "BuffStateShowPost";
constexpr const char* kBuffHidePost = "BuffStateHidePost";

// Sides 1, 4 and 5 get the player layout. Since init accepts only 1 to 5, sides 2 and 3 get the
// enemy layout.
bool playerStyle(int side) { return side == 1 || side == 4 || side == 5; }

// Only the width follows the percentage. The midpoint's x names the edge that stays put: 0 keeps
// the left edge, 1 the right.
engine::ProgressTimer* makeBar(const std::string& frame, const engine::Vec2& midpoint, bool mirrored) {
    engine::Sprite* picture = CommonUtils::loadSprite(frame);
    picture->setFlipX(mirrored);
    engine::ProgressTimer* bar = engine::ProgressTimer::create(picture);
    bar->setType(engine::ProgressTimerType::Bar);
    bar->setBarChangeRate(engine::Vec2(1.f, 0.f));
    bar->setMidpoint(midpoint);
    return bar;
}

engine::LabelTTF* numberLabel(const std::string& text, engine::TextAlignment alignment, const engine::Vec2& anchor) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, "Arial-BoldMT", 25);
    label->setHorizontalAlignment(alignment);
    label->setAnchorPoint(anchor);
    label->enableStroke(engine::Color3B(0, 0, 0), 1.f);
    label->enableShadow(engine::Size(-1.f, -1.f), 1.f, 0.f);
    return label;
}

std::string text(const std::string& key) { return CLanguage::Self()->getData(key); }

}  // namespace

// Lifts a small remainder to 3 so that a living unit still shows a sliver. 1 of 200 is 0.5% and
// gives 3, 0 of 200 gives 0, and 250 of 200 is cut to 100. A maximum of 0 or less gives 0, which
// also avoids the division.
float NewBattleUnitStateBar::percentOf(int hp, int maxHp) {
    if (maxHp <= 0) return 0.f;
    float percent = static_cast<float>(std::max(hp, 0)) / static_cast<float>(maxHp) * 100.f;
    if (percent > 0.f && percent < 3.f) percent = 3.f;
    return std::min(percent, 100.f);
}

NewBattleUnitStateBar* NewBattleUnitStateBar::create(const BattleUnitStateInfo& state, BattleSKPlayerSprite* figure,
                                                     int troopType) {
    return engine::make<NewBattleUnitStateBar>(&NewBattleUnitStateBar::init, state, figure, troopType);
}

// The player, rival and enemy builder files all bind through here. Members that a file does not
// supply stay null, so their users check them.
bool NewBattleUnitStateBar::onAssignBuilderMember(const std::string& memberName, engine::Node* node) {
    ENGINE_BUILDER_MEMBER(memberName, node, "m_stateNode", engine::Node, stateNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_headSprite", engine::Sprite, headSprite_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_numberNode", engine::Node, numberNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_countSprite", engine::Sprite, countSprite_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_troopSprite", engine::Sprite, troopSprite_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_countNode", engine::Node, countNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_countLabel", engine::LabelBMFont, countLabel_);
    return false;
}

bool NewBattleUnitStateBar::init(const BattleUnitStateInfo& state, BattleSKPlayerSprite* figure, int troopType) {
    if (state.side < 1 || state.side > 5) {
        engine::log("@@ HPCHG: (%d) No state bar for side %d.", state.location, state.side);
        return false;
    }
    if (!engine::NodeRGBA::init()) return false;
    // Lets a fade of the whole bar reach its children.
    setCascadeOpacityEnabled(true);
    // Copied before the build steps, which read the side, location, unit and maximum HP from these
    // members.
    location_ = state.location;
    side_ = state.side;
    figure_ = figure;
    troopType_ = troopType;
    unitId_ = state.unitId;
    shownHp_ = state.hp;
    maxHp_ = state.maxHp;
    shownCountdown_ = state.countdown;
    if (playerStyle(side_))
        buildPlayerStyle(state);
    else
        buildEnemyStyle(state);
    // Forced, because shownHp_ already equals the given HP and an ordinary refresh would see no
    // change and leave the new bars unfilled.
    refresh(true);
    return true;
}

void NewBattleUnitStateBar::buildPlayerStyle(const BattleUnitStateInfo&) {
    // The rival is the player layout mirrored: placed at the right edge of the design canvas, with
    // flipped pictures and bars that shrink toward the right.
    const bool rival = side_ == 5;
    setPosition(rival ? engine::Vec2(hollin::kDesignWidth, 522.f) : engine::Vec2(0.f, 522.f));
    panelPosition_ = rival ? engine::Vec2(996.f, 375.f) : engine::Vec2(140.f, 375.f);
    if (!CommonUtils::loadBuilderFile(rival ? "RivalStateBar" : "PlayerStateBar", this, this) || !stateNode_) {
        engine::log("@@ HPCHG: (%d) The state bar has no builder file; it shows no bars.", location_);
        // Cleared so that a partly loaded file is treated like a missing one; the bars below are
        // then never made.
        stateNode_ = nullptr;
        return;
    }
    const engine::Vec2 midpoint(rival ? 1.f : 0.f, 0.f);
    backBar_ = makeBar("hp_bar_3.png", midpoint, rival);
    frontBar_ = makeBar("hp_bar_2.png", midpoint, rival);
    // The back bar goes in first and so lies under the front bar. It shows only where it is
    // longer, which is how lost HP stays visible for a moment.
    stateNode_->addChild(backBar_);
    stateNode_->addChild(frontBar_);
    // A lord whose legion has no general yet keeps the builder file's head.
    const CItem* item = GameData::ItemData()->getElementByID(unitId_);
    if (headSprite_ && item)
        headSprite_->setDisplayFrame(CommonUtils::loadSpriteFrame(item->getItemImageName() + "_head.png"));
    if (numberNode_) {
        const std::string most = std::to_string(std::max(maxHp_, 0));
        // The slash sits at the centre, with the current HP ending 5 to its left and the maximum
        // starting 5 to its right. Their anchors make extra digits grow away from the slash.
        numberNode_->addChild(numberLabel("/", engine::TextAlignment::Center, engine::Vec2(0.5f, 0.5f)));
        hpLabel_ = numberLabel(most, engine::TextAlignment::Right, engine::Vec2(1.f, 0.5f));
        hpLabel_->setTag(kHpLabelTag);
        hpLabel_->setPosition(engine::Vec2(-5.f, 0.f));
        numberNode_->addChild(hpLabel_);
        engine::LabelTTF* maximum = numberLabel(most, engine::TextAlignment::Left, engine::Vec2(0.f, 0.5f));
        maximum->setPosition(engine::Vec2(5.f, 0.f));
        numberNode_->addChild(maximum);
        // Runs only while countHpLabel is counting.
        counter_ = CommonUtils::UpdateNode::create();
        counter_->setTag(kCounterTag);
        counter_->setUpdate(false);
        numberNode_->addChild(counter_);
    }
}

void NewBattleUnitStateBar::buildEnemyStyle(const BattleUnitStateInfo& state) {
    setPosition(engine::Vec2(0.f, 140.f) + battlePosition(location_, BP_STAND));
    // Where the buff panel will stand on the numbers sub-layer, chosen by the enemy's location.
    panelPosition_ = location_ == 0   ? engine::Vec2(688.f, 456.f)
                     : location_ == 2 ? engine::Vec2(688.f, 238.f)
                     : location_ == 1 ? engine::Vec2(933.f, 362.f)
                                      : engine::Vec2(480.f, 320.f);
    if (figure_) {
        figure_->setScaleX(figure_->getScaleFix().x);
        figure_->setScaleY(figure_->getScaleFix().y);
    }
    // The touch area that chooses this enemy as the target.
    touchButton_ = CommonUtils::ButtonNode::create(engine::Size(160.f, 140.f));
    touchButton_->setPosition(engine::Vec2(0.f, -80.f));
    touchButton_->setSwallow(true);
    touchButton_->setPriority(kSelectButtonPriority);
    // The choice falls on release and only if it ended inside, so sliding off the area cancels it.
    touchButton_->setTouchDoEnd([this](bool inside) {
        if (inside) touchSelect();
    });
    addChild(touchButton_);
    if (!CommonUtils::loadBuilderFile("EnemyStateBar", this, this) || !stateNode_) {
        engine::log("@@ HPCHG: (%d) The state bar has no builder file; it shows no bars.", location_);
        stateNode_ = nullptr;
        return;
    }
    backBar_ = makeBar("zhan_dou_xue_hong_kuang.png", engine::Vec2(1.f, 0.f), false);
    frontBar_ = makeBar("zhan_dou_xue_lan_kuang.png", engine::Vec2(1.f, 0.f), false);
    stateNode_->addChild(backBar_);
    stateNode_->addChild(frontBar_);
    const CEnemy* enemy = GameData::EnemyData()->getElementByID(state.unitId);
    // A unit without an enemy row gets the picture for troop type 0 and does not taunt.
    if (troopSprite_)
        troopSprite_->setDisplayFrame(
            CommonUtils::loadSpriteFrame("troop_type_" + std::to_string(enemy ? enemy->getTroopType() : 0) + ".png"));
    if (enemy && enemy->isTaunt()) showTaunt();
}

void NewBattleUnitStateBar::showTaunt() {
    // Set before the picture checks, so the targeting rule holds even when there is no count
    // sprite to mark.
    taunts_ = true;
    if (!countSprite_) return;
    countSprite_->setDisplayFrame(CommonUtils::loadSpriteFrame("zhan_dou_chao_feng_dun.png"));
    engine::Node* parent = countSprite_->getParent();
    if (!parent) return;
    // The glow and the arrow are siblings of the count sprite with its position, scale and z
    // order; being added later, they cover it. The glow loops in 10/15 s, and the arrow, at 90
    // degrees per 0.8 s, turns once in 3.2 s.
    engine::Sprite* glow = BattleFrameAnimation::create("liug", 10, 1.f / 15.f, BattleFrameAnimation::kForever);
    glow->setPosition(countSprite_->getPosition());
    glow->setScale(countSprite_->getScale());
    parent->addChild(glow, countSprite_->getZOrder());
    engine::Sprite* arrow = CommonUtils::loadSprite("zhan_dou_chao_feng_jian_tou.png");
    arrow->setPosition(countSprite_->getPosition());
    arrow->setScale(countSprite_->getScale());
    arrow->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.8f, 90.f)));
    parent->addChild(arrow, countSprite_->getZOrder());
}

std::string NewBattleUnitStateBar::getDescriptionDetail() const {
    return "location=" + std::to_string(location_) + " hp=" + std::to_string(shownHp_) + "/" + std::to_string(maxHp_) +
           " countdown=" + std::to_string(shownCountdown_) + (open_ ? "" : " closed") + (taunts_ ? " taunts" : "");
}

void NewBattleUnitStateBar::onEnter() {
    engine::NodeRGBA::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, kClearPost, [this](engine::Ref* object) { observeClear(object); });
    center->addObserver(this, kSelectPost, [this](engine::Ref* object) { observeSelect(object); });
    center->addObserver(this, kTauntPost, [this](engine::Ref* object) { observeTaunt(object); });
    // All bars on stage observe these two posts, so a press on one unit's icon opens the panels of
    // all open bars and its release closes them.
    center->addObserver(this, kBuffShowPost, [this](engine::Ref*) { showBuffState(); });
    center->addObserver(this, kBuffHidePost, [this](engine::Ref*) { hideBuffState(); });
}

void NewBattleUnitStateBar::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(
        static_cast<engine::TargetedTouchDelegate*>(this));
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // The panel is a child of the battle layer's sub-layer, not of this bar, so it would stay on
    // screen if it were not removed here.
    if (buffPanel_) {
        buffPanel_->removeFromParent();
        buffPanel_ = nullptr;
    }
    pressedIcon_ = nullptr;
    engine::NodeRGBA::onExit();
}

void NewBattleUnitStateBar::showHpNumber(int number) {
    // Counting stops first, or its next tick would overwrite the number set here.
    if (counter_) counter_->setUpdate(false);
    if (hpLabel_) hpLabel_->setString(std::to_string(std::max(number, 0)));
}

void NewBattleUnitStateBar::countHpLabel(float duration, bool upwards) {
    if (!hpLabel_) return;
    // Without time to count, the final number is shown at once; this also keeps the division by
    // duration below from meeting 0.
    if (!counter_ || duration <= 0.f) {
        showHpNumber(shownHp_);
        return;
    }
    // Counting starts from the number on the label, so a change that interrupts another goes on
    // from what the player sees.
    countedHp_ = static_cast<float>(std::max(0, hollin::toInteger<int>(hpLabel_->getString())));
    counter_->setUpdateFunction([this, duration, upwards](float dt) {
        const float target = static_cast<float>(shownHp_);
        // The step is a share of what is left, rounded up so that it never stalls below 1 while
        // time passes. With 100 on the label, a target of 40, a duration of 0.9 s and a frame of
        // 0.02 s, it is 1.33 rounded up to 2, so 98 is shown next.
        const float step = std::ceil(dt * std::fabs(target - countedHp_) / duration);
        // The min or max stops exactly on the target, which lets the equality test below end the
        // count. If the label is already beyond the target for this direction, it jumps there in
        // one tick.
        countedHp_ = upwards ? std::min(target, countedHp_ + step) : std::max(target, countedHp_ - step);
        hpLabel_->setString(std::to_string(static_cast<int>(countedHp_)));
        if (countedHp_ == target) counter_->setUpdate(false);
    });
    counter_->setUpdate(true);
}

void NewBattleUnitStateBar::dieWithReport() {
    if (figure_) figure_->action(0, BAT_DEAD, 0, 1, true);
}

void NewBattleUnitStateBar::changeHP(int delta, bool animate) {
    // Read for the log only; the new HP is worked out from shownHp_ and the delta.
    const int synced = NewBattleData::getInstance()->getState(location_).hp;
    engine::log("@@ HPCHG: (%d) HPBAR thinks its current HP is: %d\n", location_, shownHp_);
    engine::log("@@ HPCHG: (%d) Change to the HP: %d\n", location_, delta);
    engine::log("@@ HPCHG: (%d) Last synced current HP is: %d\n", location_, synced);
    // Added in 64 bits so that a huge delta cannot overflow, then held between 0 and the maximum.
    // At 50 of 100, a delta of -80 gives 0 and +80 gives 100.
    const long long next = static_cast<long long>(shownHp_) + delta;
    shownHp_ = static_cast<int>(std::min<long long>(std::max(maxHp_, 0), std::max<long long>(0, next)));
    engine::log("@@ HPCHG: (%d) HPBAR thinks its new HP is: %d\n", location_, shownHp_);
    // Without a builder file the HP is still tracked, but no death animation is started and
    // nothing is drawn.
    if (!hasBuilderFile()) return;
    if (shownHp_ < 1) {
        engine::log("=> HPCHG: (%d) Playing Replacement Death animation with no delay.\n", location_);
        engine::log("@@ DEBUG: Pending Burn Dmg = %d", pendingBurn_);
        if (pendingBurn_ == kPoisonKilled && figure_) {
            // The callback owns a reference to the figure, so the figure outlives the delay even
            // if the battle lets go of it.
            engine::RefPtr<BattleSKPlayerSprite> figure(figure_);
            NewBattleLayer::getInstance()->delayCallback(kPoisonDeathDelay,
                                                         [figure] { figure->action(0, BAT_DEAD, 0, 1, true); });
        } else {
            dieWithReport();
        }
    }
    const float percent = percentOf(shownHp_, maxHp_);
    // An earlier animation would keep writing its own percentages over the ones set below.
    frontBar_->stopAllActions();
    backBar_->stopAllActions();
    if (!animate) {
        frontBar_->setPercentage(percent);
        backBar_->setPercentage(percent);
        showHpNumber(shownHp_);
        return;
    }
    float duration = 0.f;
    if (delta < 1) {
        const float current = backBar_->getPercentage();
        // On damage the front bar drops at once and the back bar follows at 1.5 s for a full bar.
        // A fall from 80 to 30 takes 0.75 s.
        duration = std::fabs(percent - current) / 100.f * 1.5f;
        frontBar_->setPercentage(percent);
        backBar_->runAction(engine::ProgressFromTo::create(duration, current, percent));
    } else {
        const float current = frontBar_->getPercentage();
        // On healing both bars rise together at 0.5 s for a full bar, so 30 to 80 takes 0.25 s.
        // The back bar is first set to the front one's value, which ends any trail left by earlier
        // damage.
        duration = std::fabs(percent - current) / 100.f * 0.5f;
        backBar_->setPercentage(current);
        backBar_->runAction(engine::ProgressFromTo::create(duration, current, percent));
        frontBar_->runAction(engine::ProgressFromTo::create(duration, current, percent));
    }
    // Given the bars' duration so that the number moves along with them. A delta of 0 takes the
    // damage path.
    countHpLabel(duration, delta >= 1);
}

void NewBattleUnitStateBar::refresh(bool force) {
    const BattleUnitStateInfo& state = NewBattleData::getInstance()->getState(location_);
    // If the state returned belongs to another location, the shown HP is kept and the countdown
    // below is left alone.
    const int hp = state.location == location_ ? state.hp : shownHp_;
    engine::log("@@ HPCHG: (%d) Force Refreshing HPBar: %d -> %d\n", location_, shownHp_, hp);
    const bool changed = shownHp_ != hp;
    if (hasBuilderFile() && (force || changed)) {
        const float percent = percentOf(hp, maxHp_);
        frontBar_->setPercentage(percent);
        backBar_->setPercentage(percent);
        // Plays only on the step from alive to 0, so refreshing a unit already shown as dead does
        // not repeat the animation.
        if (hp < 1 && shownHp_ > 0) {
            engine::log("=> HPCHG: (%d) Forcing Death animation immediately.\n", location_);
            dieWithReport();
        }
    }
    // The need for a change is decided here, so changeCountDown is called with force and does not
    // test it again.
    if (countLabel_ && state.location == location_ && (force || shownCountdown_ != state.countdown))
        changeCountDown(state.countdown, false, true);
    if (force || changed) showHpNumber(hp);
    // Written last, because the checks above compare the new HP with the old one.
    shownHp_ = hp;
}

// Negative counts are shown as 0. Without force, nothing happens unless there is a label and the
// number differs from the shown one.
void NewBattleUnitStateBar::changeCountDown(int count, bool flash, bool force) {
    const int c = std::max(count, 0);
    if (!force && !(countLabel_ && c != shownCountdown_)) return;
    shownCountdown_ = c;
    if (countLabel_) {
        // Counts of 10 and more are drawn at 0.8 to make room for the second digit.
        countLabel_->setScale(count < 10 ? 1.f : 0.8f);
        const std::string shown = std::to_string(c);
        if (flash) {
            // The label is held by reference and the text by value, so the delayed write does not
            // depend on this bar still existing. At 0.4 s the sparkle below is fully visible, from
            // 0.16 s to 0.52 s, and the number changes under it.
            engine::RefPtr<engine::LabelBMFont> label(countLabel_);
            NewBattleLayer::getInstance()->delayCallback(kCountFlashDelay, [label, shown] { label->setString(shown); });
        } else {
            countLabel_->setString(shown);
        }
    }
    if (flash && countNode_) {
        engine::Sprite* sparkle = CommonUtils::loadSprite("wu_jiang_flash.png");
        sparkle->setScale(0.2f);
        sparkle->setOpacity(0);
        sparkle->runAction(engine::RotateTo::create(2.5f, 180.f));
        // Runs beside the rotation and removes the sparkle after 0.68 s. The 2.5 s turn is
        // therefore cut off at about 49 degrees.
        sparkle->runAction(engine::Sequence::create(engine::FadeIn::create(0.16f), engine::DelayTime::create(0.36f),
                                                    engine::FadeOut::create(0.16f), engine::RemoveSelf::create()));
        countNode_->addChild(sparkle, kFlashZ);
    }
    CAudio::Self()->playEffect("count_dow");
}

// Positive values are damage and negative ones healing; the sign picks the font and only the size
// of the number is printed. The restraint mark is never added to healing.
void NewBattleUnitStateBar::showHitNumber(int value, int restraint) {
    engine::Node* numbers = NewBattleLayer::getInstance()->getLayerByIndex(kNumbersSubLayer);
    if (!numbers || !figure_) return;
    engine::Node* container = engine::Node::create();
    container->setName("hitNumber");
    container->setPosition(figure_->getPosition() + engine::Vec2(0.f, figure_->getContentSize().height + 20.f));
    container->setScale(0.8f);
    // Location -1 anchors the number at its left end, the others at their right end, so long
    // numbers grow in opposite directions.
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
        // A right-anchored number reaches left by its scaled width, so the mark moves by the same
        // amount. With an unscaled width of 50 at location 2, the number spans 50 to 130 and the
        // mark stands at 0. In all three layouts it ends up 50 left of the number's left edge.
        const float shift = location_ == -1 ? 0.f : 1.6f * label->getContentSize().width;
        mark->setPosition(engine::Vec2(markX - shift, 0.f));
        container->addChild(mark);
    }
    numbers->addChild(container);
    // Rises and grows for 0.4 s, shrinks and fades for 0.1 s, then removes itself, so nobody has
    // to keep track of the container.
    container->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveBy::create(0.4f, engine::Vec2(0.f, 67.f)),
                              engine::ScaleBy::create(0.4f, 1.1f)),
        engine::Spawn::create(engine::ScaleBy::create(0.1f, 0.8f), engine::FadeOut::create(0.1f)),
        engine::RemoveSelf::create()));
}

void NewBattleUnitStateBar::openBar() {
    setVisible(true);
    if (touchButton_) touchButton_->setEnable(true);
    open_ = true;
}

// Undoes whatever could outlast the hidden bar: the arrow, a shrunken icon, and the panel, which
// is not a child and so is not hidden along with it. Clearing open_ keeps showBuffState from
// filling the panel again.
void NewBattleUnitStateBar::closeBar() {
    setVisible(false);
    if (touchButton_) touchButton_->setEnable(false);
    removeSelect();
    open_ = false;
    recoverBuffIcon();
    if (buffPanel_) {
        buffPanel_->setVisible(false);
        buffPanel_->removeAllChildren();
    }
}

void NewBattleUnitStateBar::addSelect() {
    // Repeated selection keeps the one arrow already there.
    if (selectArrow_ || !hasBuilderFile()) return;
    selectArrow_ = CommonUtils::loadSprite("zhan_dou_jian_tou.png");
    selectArrow_->setPosition(engine::Vec2(0.f, 70.f));
    // The two moves cancel out, 15 down and 15 up, so the arrow does not drift however long it
    // loops.
    selectArrow_->runAction(
        engine::RepeatForever::create(engine::Sequence::create(engine::MoveBy::create(0.5f, engine::Vec2(0.f, -15.f)),
                                                               engine::MoveBy::create(0.2f, engine::Vec2(0.f, 15.f)))));
    addChild(selectArrow_);
}

void NewBattleUnitStateBar::removeSelect() {
    if (!selectArrow_) return;
    selectArrow_->removeFromParent();
    // Must be cleared, since addSelect takes a set pointer to mean that an arrow is showing.
    selectArrow_ = nullptr;
}

// ---- The choice of the target ----

void NewBattleUnitStateBar::touchSelect() {
    CommonUtils::blockTouch();
    NewGameGuideManager::Self()->fireTrigger("selectedEnemy");
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // The clear resets the taunt block left by an earlier touch, and must come before the select
    // that may set it anew.
    center->postNotification(kClearPost);
    center->postNotification(kSelectPost, engine::Integer::create(location_));
    // Relies on both posts having reached all bars by now. If location 0 is touched while location
    // 2 taunts, bar 2 has answered with the taunt post, bar 0 is blocked, and the user gets the
    // alert instead of a target signal for 0.
    if (tauntBlocked_) {
        WindowManager::Self()->alert(text("请先攻击嘲讽目标"));
    } else {
        NewBattleLayer::getInstance()->handleSignal(BS_TARGET, {engine::Integer::create(location_)});
    }
    CommonUtils::resumeTouch();
}

void NewBattleUnitStateBar::observeClear(engine::Ref*) {
    tauntBlocked_ = false;
    removeSelect();
}

void NewBattleUnitStateBar::observeSelect(engine::Ref* object) {
    auto* chosen = dynamic_cast<engine::Integer*>(object);
    if (!isVisible() || !chosen) return;
    // A taunting bar claims the arrow whichever enemy was chosen, and warns the others through the
    // taunt post.
    if (taunts_) {
        engine::NotificationCenter::getInstance()->postNotification(kTauntPost);
        // The test of tauntBlocked_ below makes the result independent of the order in which bars
        // are notified. A chosen bar told of the taunt first adds no arrow, and one told
        // afterwards takes its arrow off in observeTaunt.
        addSelect();
    } else if (chosen->getValue() != location_ || tauntBlocked_) {
        removeSelect();
    } else {
        addSelect();
    }
}

void NewBattleUnitStateBar::observeTaunt(engine::Ref*) {
    if (!isVisible()) return;
    // The taunting unit names itself as the target, so touching another enemy still sends the
    // signal for the taunting one.
    if (taunts_) {
        NewBattleLayer::getInstance()->handleSignal(BS_TARGET, {engine::Integer::create(location_)});
    } else {
        tauntBlocked_ = true;
        removeSelect();
    }
}

// ---- The buff panel ----

bool NewBattleUnitStateBar::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isVisible() || !hasBuilderFile()) return false;
    // The count icon wins when both are hit.
    engine::Sprite* hit = nullptr;
    for (engine::Sprite* icon : {headSprite_, countSprite_}) {
        if (!icon || !icon->getParent() || !icon->isVisible()) continue;
        // The bounding box is in the parent's coordinates, so the touch is converted to the
        // parent's space, not the icon's. The loop does not stop at a hit, which lets the later
        // icon replace the earlier one.
        if (icon->boundingBox().containsPoint(icon->getParent()->convertTouchToNodeSpace(touch))) hit = icon;
    }
    if (!hit) return false;
    // Restores an icon that is still pressed before the new scale is stored; otherwise the
    // shrunken size could be kept as the normal one.
    recoverBuffIcon();
    pressedIcon_ = hit;
    pressedScale_ = hit->getScale();
    hit->setScale(pressedScale_ * 0.9f);
    engine::NotificationCenter::getInstance()->postNotification(kBuffShowPost);
    return true;
}

void NewBattleUnitStateBar::ccTouchEnded(engine::Touch*, engine::Event*) {
    // The icon's size is restored through this post as well, since hideBuffState calls
    // recoverBuffIcon.
    engine::NotificationCenter::getInstance()->postNotification(kBuffHidePost);
}

void NewBattleUnitStateBar::ccTouchCancelled(engine::Touch*, engine::Event*) {
    engine::NotificationCenter::getInstance()->postNotification(kBuffHidePost);
}

// Clearing the pointer makes a second call harmless: it finds no icon and changes no scale.
void NewBattleUnitStateBar::recoverBuffIcon() {
    if (pressedIcon_) pressedIcon_->setScale(pressedScale_);
    pressedIcon_ = nullptr;
    pressedScale_ = 1.f;
}

void NewBattleUnitStateBar::showBuffState() {
    if (!open_) return;
    // The panel node is made at the first showing and kept. Its contents are rebuilt each time, so
    // they match the buffs at the moment of the press.
    if (!buffPanel_) {
        engine::Node* parent = NewBattleLayer::getInstance()->getLayerByIndex(kNumbersSubLayer);
        if (!parent) return;
        buffPanel_ = engine::Node::create();
        buffPanel_->setName("buffPanel");
        buffPanel_->setPosition(panelPosition_);
        parent->addChild(buffPanel_);
    }
    buffPanel_->removeAllChildren();
    std::vector<engine::Node*> items;
    engine::Size itemSize;
    const BattleUnitStateInfo& state = NewBattleData::getInstance()->getState(location_);
    for (const BattleBuffInfo& buff : state.buffs) {
        const BufferData* row = BufferConfig::Self()->getElementByID(buff.buffId);
        if (!row) break;
        engine::Sprite* item = CommonUtils::loadSprite(std::to_string(row->buffTipsType) + "_buff_type.png");
        itemSize = item->getContentSize();
        const engine::Vec2 middle(itemSize.width / 2, itemSize.height / 2);
        engine::Sprite* icon = CommonUtils::loadSprite(std::to_string(row->bufftype) + "_buff_icon.png");
        icon->setPosition(middle + engine::Vec2(-28.f, -2.f));
        item->addChild(icon);
        std::string number, unit;
        const std::string mark(1, '\x10');
        // Types 1 and 2 show the remaining turns with a unit, 3 and 5 show the number followed by
        // the mark alone, and 4 shows a text without a number. Any other type leaves just the
        // pictures.
        switch (row->turntype) {
            case 1:
                number = std::to_string(buff.turns);
                unit = mark + text("回");
                break;
            case 2:
                number = std::to_string(buff.turns);
                unit = mark + text("张");
                break;
            case 3:
            case 5:
                number = std::to_string(buff.turns);
                unit = mark;
                break;
            case 4: unit = text("存在") + mark; break;
            default: break;
        }
        if (!number.empty()) {
            engine::LabelTTF* count = engine::LabelTTF::create(number, "Arial-BoldMT", 26);
            count->setColor(engine::Color3B(252, 208, 35));
            count->setPosition(middle + engine::Vec2(14.f, 0.f));
            item->addChild(count);
        }
        if (!unit.empty()) {
            engine::LabelTTF* label = engine::LabelTTF::create(unit, "Arial-BoldMT", 25);
            label->setAnchorPoint(engine::Vec2(1.f, 0.5f));
            label->setPosition(middle + engine::Vec2(45.f, 0.f));
            item->addChild(label);
        }
        items.push_back(item);
    }
    // A unit without buffs shows no background either; its panel stays empty.
    if (items.empty()) return;
    // Two items to a row, rounded up: 5 items need 3 rows.
    const int rows = static_cast<int>((items.size() + 1) / 2);
    engine::Scale9Sprite* back = CommonUtils::loadScale9Sprite("wu_jiang_xin_zhong_bei_1.png");
    back->setPreferredSize(
        engine::Size(2 * itemSize.width + 55.f, static_cast<float>(rows) * (itemSize.height + 10.f)));
    buffPanel_->addChild(back);
    for (size_t i = 0; i < items.size(); ++i) {
        // Even indexes go left and odd ones right, with the rows centred on the panel and the
        // first on top. The layout takes one item size for all. With items of 90 by 40, three of
        // them land at (-50, 25), (50, 25) and (-50, -25).
        const float x = (itemSize.width + 10.f) / 2 * (i % 2 == 0 ? -1.f : 1.f);
        const float y = ((static_cast<float>(rows) - 1.f) / 2.f - static_cast<float>(i / 2)) * (itemSize.height + 10.f);
        items[i]->setPosition(engine::Vec2(x, y));
        buffPanel_->addChild(items[i]);
    }
    // Needed because a kept panel was made invisible by the last hideBuffState or closeBar.
    buffPanel_->setVisible(true);
}

// The icon is restored before the panel check, since a press can shrink it even when no panel was
// made.
void NewBattleUnitStateBar::hideBuffState() {
    recoverBuffIcon();
    if (!buffPanel_) return;
    buffPanel_->setVisible(false);
    buffPanel_->removeAllChildren();
}
