/*
 * Runs the stage list of one map: a strip of stage cells, a panel for the selected stage, and the
 * fight and sweep buttons. The window is built without cells; onEnterTransitionDidFinish restores
 * a saved view, then either leaves for the map list or fills the strip and picks a stage. A tapped
 * cell marks itself and posts two notices, one that clears the other cells and one that makes the
 * window redraw its panel. tab_ and selectedIndex_ decide what is shown, so they have to be set
 * before showCellList or showInfomation runs. Unlock animations hold touches until they end or the
 * window exits.
 */
#include "campaign/BattleSelectView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "campaign/BattleLegionSelectView.h"
#include "campaign/BattleSweepView.h"
#include "data/CBattle.h"
#include "data/CScreenplay.h"
#include "data/GameData.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "newBattle/BattleFrameAnimation.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/BattleBadges.h"
#include "widgets/BattleResultAnimations.h"
#include "widgets/ItemAvatars.h"

using campaign::inArea;
using dialoglayout::fromCentre;

namespace {

const engine::Size kCellSize(BattleSelectCell::kWidth, BattleSelectCell::kHeight);
const engine::Size kStripView(827.f, 282.01f);
constexpr float kStripHeight = 284.f;
// At most three rewards fit the panel, at x 0, 95 and 190.
constexpr int kMaxRewardsShown = 3;
constexpr float kRewardSpacing = 95.f;
// Subtracted from a priority, and a lower number hears a touch first. The tabs thus come ten ahead
// of the window's other buttons and the cells.
constexpr int kTabPriorityOffset = 10;
constexpr int kRewardPriorityOffset = 3;
const char* const kUnlockFrames = "xuan_guan_jie_suo_dong_hua";
// Twenty frames of 0.04 s make an unlock of 0.8 s.
constexpr int kUnlockFrameCount = 20;
constexpr float kUnlockFrameDelay = 0.04f;
constexpr float kUnlockScale = 1.44f;

// The payloads differ: the first notice carries a battle id, the second a cell index and the third
// a battle id again.
const char* const kUnselectNotice = "BattleUnselectPost453";
const char* const kPanelNotice = "_battle_select_panel_update";
const char* const kRunsNotice = "resetEliteRunInfo";

engine::NotificationCenter* notices() { return engine::NotificationCenter::getInstance(); }

void fire(const char* trigger) { NewGameGuideManager::Self()->fireTrigger(trigger); }

// The fallback stands in for a payload that is missing or of another kind. Each caller picks a
// value that leads to the behaviour it wants in that case.
int boxedInt(engine::Ref* object, int fallback) {
    auto* value = engine::as<engine::Integer>(object);
    return value ? value->getValue() : fallback;
}

// The first four values of a list of boxed integers; false when the argument
// is no list or one of them is missing or of another kind.
bool readBoxedInts(engine::Ref* argument, int (&out)[4]) {
    // On failure some of out may already be written, so a caller must drop it when the result is
    // false. Three integers give false; a fifth value is ignored.
    auto* list = engine::as<engine::Array>(argument);
    for (size_t i = 0; i < 4; ++i) {
        auto* value = list && list->count() > i ? engine::as<engine::Integer>(list->objectAtIndex(i)) : nullptr;
        if (!value) return false;
        out[i] = value->getValue();
    }
    return true;
}

// battlesOf returns a reference, so its empty answer needs a list that outlives the call.
const std::vector<int>& noBattles() {
    static const std::vector<int> none;
    return none;
}

// An unknown map and an unknown tab both give the empty list, so callers can loop over the result
// without a check.
const std::vector<int>& battlesOf(int mapId, int tab) {
    const CScreenplay* map = GameData::ScreenplayData()->getElementByID(mapId);
    if (!map) return noBattles();
    if (tab == campaign::BattleSelectTab_Normal) return map->getBattleList();
    if (tab == campaign::BattleSelectTab_Elite) return map->getEliteBattleList();
    return noBattles();
}

engine::Sprite* picture(const std::string& frame, const char* name) {
    engine::Sprite* sprite = CommonUtils::loadSprite(frame);
    sprite->setName(name);
    return sprite;
}

// Also makes the sprite visible, because showInfomation hides it when there is no stage or no
// portrait.
void showFrame(engine::Sprite* sprite, const std::string& frame) {
    sprite->setDisplayFrame(CommonUtils::loadSpriteFrame(frame));
    sprite->setVisible(true);
}

}  // namespace

// ---------------------------------------------------------------- BattleSelectCell

BattleSelectCell* BattleSelectCell::create(engine::Ref* argument, int priority) {
    int v[4] = {};
    if (!readBoxedInts(argument, v)) {
        engine::log("%s: a stage cell without [map, index, tab, entry] is not made", campaign::kLogTag);
        return nullptr;
    }
    return engine::make<BattleSelectCell>(
        [&](BattleSelectCell* cell) { return cell->initWith(v[0], v[1], v[2], v[3], priority); });
}

bool BattleSelectCell::initWith(int mapId, int index, int tab, int /*entryCode*/, int priority) {
    ButtonNode::init(kCellSize);
    mapId_ = mapId;
    index_ = index;
    tab_ = tab;
    setPriority(priority);
    setName("stage" + IntToString(index));
    // Is -1 when the map or index is unknown. The cell is still made then, with an empty name and
    // no energy cost.
    battleId_ = BattleSelectView::getBattleIdByIndexAndTab(mapId, index, tab);
    // This points at PVEManager's own record, so flags changed through it stay changed after the
    // cell is gone. It can be null, and each use checks for that.
    record_ = PVEManager::Self()->getBattleEnabledInfo(battleId_);
    const CBattle* row = campaign::battleRow(battleId_);
    if (!row) engine::log("%s: stage %d of map %d has no row", campaign::kLogTag, battleId_, mapId);

    addChild(picture("xuan_guan_xiao_bei_jing.png", "background"), -1);
    lockMask_ = picture("xuan_guan_tou_ming_kuang.png", "lockMask");
    addChild(lockMask_, 1);
    frame_ = picture("xuan_guan_xuan_zhong.png", "selection");
    frame_->setVisible(false);
    addChild(frame_, 1);
    medalNode_ = engine::make<BattleClearAnimate>(&BattleClearAnimate::init);
    medalNode_->setName("medal");
    medalNode_->setPosition(inArea(180, 176.5f, kCellSize));
    addChild(medalNode_, 2);

    campaign::StageFlags flags;
    // The flags are copied here. Without a record they keep their defaults, and isCellLocked
    // decides from those.
    if (record_) flags = {record_->open, record_->isNew, record_->clear, record_->clearToShow, record_->cup};
    locked_ = campaign::isCellLocked(flags);
    lockMask_->setVisible(locked_);
    const std::vector<int>& normal = battlesOf(mapId, campaign::BattleSelectTab_Normal);
    // Elite stages don't count as the end of a map. With normal stages 11, 12 and 13, this is true
    // for 13 on the normal tab.
    const bool lastOfMap = tab == campaign::BattleSelectTab_Normal && !normal.empty() && normal.back() == battleId_;
    // The medal is worked out from the copied flags before the record's own are cleared below, so
    // this cell still gets the status that belongs to them.
    medal_ = campaign::medalStatus(flags, lastOfMap);
    if (lastOfMap && record_ && record_->clearToShow) {
        // The list goes back to the map list instead of showing this clear.
        record_->clearToShow = false;
        record_->cupToShow = false;
    }
    medalNode_->setStatus(medal_);

    nameLabel_ = engine::LabelTTF::create(row ? row->getName() : std::string(), "Arial-BoldMT", 20);
    nameLabel_->setName("name");
    nameLabel_->setColor(engine::Color3B(141, 81, 45));
    nameLabel_->setPosition(UIConfig::Self()->getData("BattleSelectCell_generalName").position);
    addChild(nameLabel_, 100);
    engine::Sprite* plate = picture("xuan_guan_xiao_bei_jing_1.png", "plate");
    plate->setPosition(inArea(122.5f, 140.5f, kCellSize));
    addChild(plate);

    energyBadge_ = BattleEnergyNode::create();
    energyBadge_->setName("energy");
    energyBadge_->setNumber(row ? row->getNeedEn() : 0);
    addChild(energyBadge_, 3);
    if (tab == campaign::BattleSelectTab_Elite) {
        // An elite cell shares the row between energy and runs, at x 101 and 197; a normal cell
        // has its energy badge alone at 143.
        energyBadge_->setPosition(inArea(101, 250, kCellSize));
        runsBadge_ = BattleRunCountNode::create();
        runsBadge_->setName("runs");
        runsBadge_->setPosition(inArea(197, 250, kCellSize));
        addChild(runsBadge_, 3);
        showRunsLeft();
    } else {
        energyBadge_->setPosition(inArea(143, 250, kCellSize));
    }
    return true;
}

void BattleSelectCell::showRunsLeft() {
    // Cells of the normal tab have no runs badge, so a call for one of them does nothing.
    if (!runsBadge_) return;
    const int daily = campaign::dailyEliteRuns();
    runsBadge_->setNumber(campaign::eliteRunsLeft(daily, PVEManager::Self()->getBattleRunCount(battleId_)), daily);
}

void BattleSelectCell::onEnter() {
    ButtonNode::onEnter();
    // Every cell in the strip listens, and the handlers compare the battle id to find out whether
    // the notice concerns them.
    notices()->addObserver(this, kUnselectNotice, [this](engine::Ref* id) { unselected(id); });
    notices()->addObserver(this, kRunsNotice, [this](engine::Ref* id) { resetEliteRunInfo(id); });
}

void BattleSelectCell::onExit() {
    notices()->removeAllObservers(this);
    ButtonNode::onExit();
}

// Starts a possible tap: the start x is kept so that ccTouchMoved can tell a tap from a drag of
// the strip.
bool BattleSelectCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!getEnable() || !isTouchInNode(touch)) return false;
    touchStartX_ = touch->getLocation().x;
    inMove_ = false;
    setScale(0.98f);
    return true;
}

void BattleSelectCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    // Once set, this stays set until the touch ends, so sliding back to the start does not turn a
    // drag into a tap.
    if (std::fabs(touch->getLocation().x - touchStartX_) > kSlideLimit) inMove_ = true;
}

void BattleSelectCell::ccTouchEnded(engine::Touch*, engine::Event*) {
    // select runs the observers of two notices, and inMove_ is written after it, so the cell is
    // held until the end.
    engine::RefPtr<BattleSelectCell> keep(this);
    setScale(1.f);
    if (!inMove_) select();
    inMove_ = false;
}

void BattleSelectCell::ccTouchCancelled(engine::Touch*, engine::Event*) {
    setScale(1.f);
    inMove_ = false;
}

void BattleSelectCell::setSelect(bool on) {
    selected_ = on;
    frame_->setVisible(on);
}

// Marks the cell before it posts. If 11 is selected and 12 is tapped, cell 11 hears 12 and clears
// its frame, while cell 12 hears its own id and stays selected. The second notice then makes the
// window show the new stage.
void BattleSelectCell::select() {
    if (locked_ || selected_) return;
    setSelect(true);
    notices()->postNotification(kUnselectNotice, engine::Integer::create(battleId_));
    notices()->postNotification(kPanelNotice, engine::Integer::create(index_));
}

void BattleSelectCell::unselected(engine::Ref* battleId) {
    // A payload that is no integer falls back to the cell's own id and so leaves the selection as
    // it is.
    if (boxedInt(battleId, battleId_) != battleId_) setSelect(false);
}

void BattleSelectCell::resetEliteRunInfo(engine::Ref* battleId) {
    if (boxedInt(battleId, 0) == battleId_) showRunsLeft();
}

// Plays the medal for a fresh clear: conquered if the record has a cup, otherwise cleared. The
// to-show flags are dropped as it starts, so a cell built later does not treat the clear as new.
void BattleSelectCell::clearAnimate(std::function<void()> done) {
    int status = BattleClearStatus_Cleared;
    if (record_ && record_->cup) {
        record_->cupToShow = false;
        status = BattleClearStatus_Conquered;
    }
    if (record_) record_->clearToShow = false;
    medal_ = status;
    medalNode_->playerAnimate(status, std::move(done));
}

void BattleSelectCell::hidelockedMask() { lockMask_->setVisible(false); }

void BattleSelectCell::unlockedAnimate(std::function<void()> done) {
    // The cell can be tapped from here on, as far as its own state goes; the window's touch hold
    // covers the time of the animation.
    locked_ = false;
    hidelockedMask();
    unlockDone_ = std::move(done);
    // The frames are the cell's child: the cell is there when they end.
    BattleSelectCell* self = this;
    engine::Sprite* frames =
        BattleFrameAnimation::create(kUnlockFrames, kUnlockFrameCount, kUnlockFrameDelay, 1, [self] {
            // The callback is moved out and the member emptied before it runs, so that the
            // callback may start another unlock without its own being overwritten.
            std::function<void()> finish = std::move(self->unlockDone_);
            self->unlockDone_ = nullptr;
            if (finish) finish();
        });
    frames->setScale(kUnlockScale);
    addChild(frames, 5);
}

// ---------------------------------------------------------------- BattleSelectView

engine::Layer* BattleSelectView::create(engine::Ref* argument, int priority) {
    int v[4] = {};
    if (!readBoxedInts(argument, v)) {
        engine::log("%s: the stage list needs [map, tab, index, entry code]; none is opened", campaign::kLogTag);
        return nullptr;
    }
    // Keeps the low eight bits of the entry code: 3 stays 3, 256 becomes 0 and -1 becomes 255.
    const int entryCode = static_cast<unsigned char>(v[3]);
    return engine::make<BattleSelectView>(
        [&](BattleSelectView* view) { return view->initWith(v[0], v[1], v[2], entryCode, priority); });
}

bool BattleSelectView::initWith(int mapId, int tab, int index, int entryCode, int priority) {
    engine::Layer::init();
    mapId_ = mapId;
    if (tab != campaign::BattleSelectTab_Normal && tab != campaign::BattleSelectTab_Elite) {
        engine::log("%s: tab %d of map %d is shown as the normal tab", campaign::kLogTag, tab, mapId);
        // tab_ holds one of the two known tabs from here on, which the tab marks and battlesOf
        // rely on.
        tab = campaign::BattleSelectTab_Normal;
    }
    tab_ = tab;
    initialIndex_ = index;
    selectedIndex_ = index;
    entryCode_ = entryCode;
    // The layer itself listens at priority, while its buttons, strip and cells use one less and so
    // hear a touch before it.
    controlPriority_ = priority - 1;
    priority_ = controlPriority_;
    frameSize_ = engine::Size(864, 520);
    frameCentre_ = engine::Vec2(568, 365);
    setName("BattleSelectView");
    hollin::takeTouches(this, priority);
    return initWithUI();
}

bool BattleSelectView::initWithUI() {
    WindowFrame::initWithUI();
    getTitleImage()->setDisplayFrame(CommonUtils::loadSpriteFrame("xuan_guan_yi_lan_zi.png"));
    if (engine::Node* back = container_->getChildByTag(kTagBack)) back->setName("back");
    // The buttons are the window's own children: they call it by a plain pointer.
    BattleSelectView* self = this;

    engine::Sprite* strip = picture("xuan_guan_chang_bei_jing.png", "strip");
    strip->setPosition(fromCentre(567.5f, 525));
    container_->addChild(strip);
    engine::Sprite* portraitFrame = picture("xuan_guan_tou_xiang_kuang.png", "portraitFrame");
    portraitFrame->setPosition(fromCentre(273, 527));
    container_->addChild(portraitFrame, 2);
    // The portrait and the caption start as empty sprites; showInfomation gives them their
    // pictures once a stage is known.
    boss_ = engine::Sprite::create();
    boss_->setName("boss");
    boss_->setPosition(fromCentre(273, 527));
    container_->addChild(boss_, 1);
    rewardCaption_ = engine::Sprite::create();
    rewardCaption_->setName("rewardCaption");
    rewardCaption_->setPosition(fromCentre(492, 476));
    container_->addChild(rewardCaption_);
    rewardNode_ = engine::Node::create();
    rewardNode_->setName("rewards");
    rewardNode_->setPosition(fromCentre(397.5f, 545.5f));
    container_->addChild(rewardNode_);

    const char* addNormal = "tian_jia_hao_you_an_niu.png";
    const char* addPressed = "tian_jia_hao_you_an_niu_down.png";
    if (auto* once = campaign::button(
            "sweep1", addNormal, addPressed, [self] { self->sweep(); }, controlPriority_, "xuan_guan_yi_ci_zi.png")) {
        once->setPosition(fromCentre(737.5f, 491));
        container_->addChild(once, 3);
    }
    if (auto* ten = campaign::button(
            "sweep10", addNormal, addPressed, [self] { self->sweep10(); }, controlPriority_,
            "xuan_guan_shi_ci_zi.png")) {
        ten->setPosition(fromCentre(737.5f, 564));
        container_->addChild(ten, 3);
        // Exists only if the button was made, so the methods that write the count check it for
        // null.
        sweepTenLabel_ = engine::LabelBMFont::create("10", "num_qian_dao_02_new.fnt");
        sweepTenLabel_->setName("count");
        sweepTenLabel_->setScale(0.85f);
        sweepTenLabel_->setPosition(UIConfig::Self()->getData("BattleSelectView_SweepLabel10").position);
        ten->addChild(sweepTenLabel_, 2);
    }
    if (auto* fight = campaign::button(
            "fight", "xuan_guan_zhan_dou_an.png", "xuan_guan_zhan_dou_an_down.png", [self] { self->fight(); },
            controlPriority_)) {
        fight->setPosition(fromCentre(901.5f, 529));
        container_->addChild(fight, 3);
    }

    struct Tab {
        const char* name;
        std::string picture;
        const char* text;
        const char* mark;
        float y;
        void (BattleSelectView::*open)();
    };
    // The order matters: showTabMark compares the position in this array with tab_, so the normal
    // tab must come first.
    const Tab tabs[] = {
        {"normalTab", "xuan_guan_button_lan.png", "xuan_guan_pu_tong_zi.png", "xuan_guan_button_lv.png", 198,
         &BattleSelectView::showNormalTab},
        {"eliteTab",
         PVEManager::Self()->isUnlockElite(mapId_) ? "xuan_guan_button_zis.png" : "xuan_guan_button_hui.png",
         "xuan_guan_jing_ying_zi.png", "xuan_guan_button_zi.png", 391, &BattleSelectView::showEliteTab},
    };
    for (size_t i = 0; i < 2; ++i) {
        const Tab& t = tabs[i];
        // Copied by value for the lambda, because the array is gone when the button is tapped.
        auto open = t.open;
        CommonUtils::ButtonNode* tab = campaign::button(
            t.name, t.picture, t.picture, [self, open] { (self->*open)(); }, controlPriority_ - kTabPriorityOffset,
            t.text);
        if (!tab) continue;
        // A touch on a tab stops there and does not reach what lies below it.
        tab->setSwallow(true);
        tab->setPosition(fromCentre(1043, t.y));
        engine::Sprite* mark = picture(t.mark, "mark");
        mark->setVisible(false);
        tab->addChild(mark, 0);
        tabMarks_[i] = mark;
        container_->addChild(tab, 20);
    }

    content_ = engine::Node::create();
    content_->setName("cells");
    // The cells go into content_, which the scroll view moves behind a window 827 wide.
    // showCellList sets the full width later, as it depends on the tab.
    scrollView_ = engine::ScrollView::create(kStripView, content_);
    scrollView_->setName("strip");
    scrollView_->setDirection(engine::ScrollViewDirection::Horizontal);
    scrollView_->setDelegate(this);
    scrollView_->setTouchPriority(controlPriority_);
    scrollView_->setPosition(fromCentre(155, 424));
    container_->addChild(scrollView_, 4);

    social::addTopBarCounters(this);
    return true;
}

int BattleSelectView::getBattleIdByIndexAndTab(int mapId, int index, int tab) {
    if (!GameData::ScreenplayData()->getElementByID(mapId)) return -1;
    const std::vector<int>& list = battlesOf(mapId, tab);
    if (index < 0 || index >= static_cast<int>(list.size())) return -1;
    return list[static_cast<size_t>(index)];
}

bool BattleSelectView::isBattlePointEnough(int battleId, int count) {
    const CBattle* row = campaign::battleRow(battleId);
    // Widened before the product, so a large cost times count can't overflow an int. A cost of 6
    // for 10 runs needs 60; a missing row needs 0.
    const long long need = static_cast<long long>(row ? row->getNeedEn() : 0) * count;
    return DB_User::GetData()->getEnergy() >= need;
}

const std::vector<int>& BattleSelectView::tabList() const { return battlesOf(mapId_, tab_); }

// Collects one open flag per stage in strip order and leaves the choice to campaign::autoLocation.
// It reads tab_, so the tab must be set first.
int BattleSelectView::getAutoLocation() const {
    std::vector<bool> open;
    for (int id : tabList()) open.push_back(PVEManager::Self()->isBattleOpen(id));
    return campaign::autoLocation(open);
}

void BattleSelectView::resetContentOffset(int index) {
    // The offset depends on the number of stages in the open tab, and the strip jumps there
    // without scrolling.
    scrollView_->setContentOffset(engine::Vec2(campaign::stripOffset(index, static_cast<int>(tabList().size())), 0.f),
                                  false);
}

void BattleSelectView::showCellList() {
    // content_ owns the cells and cells_ holds plain pointers to them, so both are emptied
    // together.
    content_->removeAllChildren();
    cells_.clear();
    const int n = static_cast<int>(tabList().size());
    for (int i = 0; i < n; ++i) {
        auto* argument =
            engine::Array::createWithObjects({engine::Integer::create(mapId_), engine::Integer::create(i),
                                              engine::Integer::create(tab_), engine::Integer::create(entryCode_)});
        BattleSelectCell* cell = BattleSelectCell::create(argument, controlPriority_);
        if (!cell) continue;
        // A cell is placed by its centre, so cell 0 is half a width in and cell 2 two and a half.
        cell->setPosition(BattleSelectCell::kWidth * static_cast<float>(i) + BattleSelectCell::kWidth / 2,
                          kStripHeight / 2);
        content_->addChild(cell);
        // Cells are added in strip order; selectCell and playNewBattle take a stage's index as its
        // position in cells_.
        cells_.push_back(cell);
    }
    scrollView_->setContentSize(engine::Size(BattleSelectCell::kWidth * static_cast<float>(n), kStripHeight));
    // Draws the panel from selectedIndex_ as it stands, so a caller that changes tab sets the
    // index before it calls showCellList.
    showInfomation();
}

void BattleSelectView::showInfomation() {
    // The old rewards go first, so the early return below leaves an empty panel and not those of
    // the stage before.
    rewardNode_->removeAllChildren();
    const int battle = getSelectedBattle();
    if (sweepTenLabel_) {
        const int runsLeft =
            campaign::eliteRunsLeft(campaign::dailyEliteRuns(), PVEManager::Self()->getBattleRunCount(battle));
        // On the elite tab the button shows the runs left today, on the normal tab a fixed 10.
        sweepTenLabel_->setString(tab_ == campaign::BattleSelectTab_Elite ? IntToString(runsLeft) : "10");
    }
    // Ids of 0 and below mean that no stage is selected; a lookup is not tried for them.
    const CBattle* row = battle > 0 ? campaign::battleRow(battle) : nullptr;
    if (!row) {
        // No stage to show: an empty list, or an index past it.
        boss_->setVisible(false);
        rewardCaption_->setVisible(false);
        return;
    }
    const CEnemy* enemy = GameData::EnemyData()->getElementByID(row->getBossEnemyID());
    if (enemy) {
        showFrame(boss_, enemy->getAvatarName() + "_battle.png");
    } else {
        engine::log("%s: stage %d names no boss enemy row (%d); no portrait", campaign::kLogTag, battle,
                    row->getBossEnemyID());
        boss_->setVisible(false);
    }
    const bool cleared = PVEManager::Self()->isBattleClear(battle);
    showFrame(rewardCaption_, cleared ? "xuan_guan_ke_huo_zi.png" : "ming_jiang_shi_lian_tong_guan_ke_de.png");
    // The same flag picks the caption and the list, so they agree: a cleared stage shows
    // getLevel0, a stage not yet cleared getLevelFinish.
    const std::vector<_CReward> rewards = cleared ? row->getLevel0() : row->getLevelFinish();
    // Five rewards show the first three; two show both.
    const int shown = std::min(kMaxRewardsShown, static_cast<int>(rewards.size()));
    for (int k = 0; k < shown; ++k) {
        const _CReward& reward = rewards[static_cast<size_t>(k)];
        CItemAvatar* avatar =
            CItemAvatar::create(reward.itemId, reward.count, true, false, getTouchPriority() - kRewardPriorityOffset);
        if (!avatar) continue;
        avatar->setName("reward" + IntToString(k));
        // Placed by k, so a reward without an avatar leaves its gap.
        avatar->setPosition(kRewardSpacing * static_cast<float>(k), 0);
        rewardNode_->addChild(avatar);
    }
}

// Sets the frames directly, without the notices a tap would post, so the panel is not redrawn.
// Callers run showInfomation themselves.
void BattleSelectView::selectCell(int index) {
    if (index < 0 || index >= static_cast<int>(cells_.size())) return;
    selectedIndex_ = index;
    for (BattleSelectCell* cell : cells_) cell->setSelect(cell->getCellIndex() == index);
}

void BattleSelectView::onEnter() {
    WindowFrame::onEnter();
    // Looked up on entry and kept, because onExit needs it to tell whether the window is one the
    // main scene keeps.
    owner_ = campaign::windowOf(this);
    notices()->addObserver(this, kPanelNotice, [this](engine::Ref* index) { observeSelect(index); });
    notices()->addObserver(this, kRunsNotice, [this](engine::Ref* id) { eliteCountChange(id); });
}

// The order is fixed: saved values replace the arguments first, then the check for a new map may
// end the visit, and only after that are cells built. A stage that has just opened takes
// precedence over the usual starting place.
void BattleSelectView::onEnterTransitionDidFinish() {
    WindowFrame::onEnterTransitionDidFinish();
    fire("popupView");
    fire("popupView");
    if (auto* saved = engine::as<engine::Array>(WindowManager::Self()->getSaveData(UILAYER_BATTLE_SELECT))) {
        // Read back in the order onExit writes: tab, index, entry code. A value of the wrong kind
        // leaves the member as it was.
        if (saved->count() >= 3) {
            tab_ = boxedInt(saved->objectAtIndex(0), tab_) == campaign::BattleSelectTab_Elite
                       ? campaign::BattleSelectTab_Elite
                       : campaign::BattleSelectTab_Normal;
            initialIndex_ = boxedInt(saved->objectAtIndex(1), initialIndex_);
            entryCode_ = boxedInt(saved->objectAtIndex(2), entryCode_);
        }
    }
    PVEManager* pve = PVEManager::Self();
    if (entryCode_ == campaign::kEntryFromMapList && pve->getNewBattleMap() != 0) {
        // The last clear opened another map: the map list shows it. The
        // window goes once the rebuild of the windows is over.
        const int newMap = pve->getNewBattleMap();
        WindowManager::Self()->removeData(UILAYER_BATTLE_SELECT);
        // Together with the removal above, this keeps onExit from saving a view for a window that
        // is about to close.
        leaving_ = true;
        // Reset at once, with the id kept in newMap, so the unlock is handed to the map list a
        // single time.
        pve->setNewBattleMap(0);
        // The action runs on a later frame; the captured reference keeps the window there for the
        // isTopWindow test.
        engine::RefPtr<BattleSelectView> self(this);
        runAction(engine::Sequence::create(engine::DelayTime::create(0), engine::CallFunc::create([self, newMap] {
                                               // A pair of true and the map id, the form that
                                               // BattleMapSelectView::upDateNode reads.
                                               auto* argument = engine::Array::createWithObjects(
                                                   {engine::Bool::create(true), engine::Integer::create(newMap)});
                                               if (campaign::isTopWindow(self.get()))
                                                   WindowManager::Self()->goBack(argument);
                                           })));
        return;
    }
    showCellList();
    // When a new stage is found, its animation picks the cell and scrolls the strip, so the block
    // below would only disturb it.
    if (!checkNewBattle()) {
        // An item source or the task board names a stage, and that index is used. Other entries
        // start where getAutoLocation points.
        const bool named = entryCode_ == campaign::kEntryFromItemSource || entryCode_ == campaign::kEntryFromTaskBoard;
        const int index =
            campaign::clampIndex(named ? initialIndex_ : getAutoLocation(), static_cast<int>(cells_.size()));
        selectedIndex_ = index;
        // A negative index means the strip has no cell to select.
        if (index >= 0) {
            resetContentOffset(index);
            selectCell(index);
        }
        // showCellList drew the panel for the earlier index, so it is drawn again for the one now
        // chosen.
        showInfomation();
    }
    showTabMark();
}

void BattleSelectView::onExit() {
    notices()->removeAllObservers(this);
    // Only a window the main scene keeps (taken down for a battle, built
    // again after it) saves its view; one that was closed leaves none behind.
    if (!leaving_ && campaign::isKeptWindow(owner_)) {
        auto* state =
            engine::Array::createWithObjects({engine::Integer::create(tab_), engine::Integer::create(initialIndex_),
                                              engine::Integer::create(entryCode_)});
        WindowManager::Self()->setSaveData(UILAYER_BATTLE_SELECT, state);
    }
    // An unlock cut short by the exit can't reach its own give, so whatever is still held goes
    // back here.
    holds_.giveAll();
    WindowFrame::onExit();
    fire("closeView");
    fire("closeView");
}

void BattleSelectView::windowGoBack() {
    engine::RefPtr<BattleSelectView> self(this);
    // goBack leads to onExit, which reads this flag, so it has to be set before. The saved view is
    // removed too, or a later opening would restore it.
    leaving_ = true;
    WindowManager::Self()->removeData(UILAYER_BATTLE_SELECT);
    WindowManager::Self()->goBack(nullptr);
    fire("select");
}

bool BattleSelectView::checkNewBattle() {
    bool any = false;
    for (BattleSelectCell* cell : cells_) {
        BattleEnabledInfo* record = PVEManager::Self()->getBattleEnabledInfo(cell->getBattleId());
        if (!record || !record->isNew) continue;
        // Cleared as the animation starts, so the unlock plays once and is not repeated when the
        // tab is opened again.
        record->isNew = false;
        any = true;
        // Each new stage takes its own hold. playNewBattle must not rebuild cells_, as this loop
        // is still walking through it.
        playNewBattle(cell->getCellIndex());
    }
    return any;
}

// Plays the unlock of cell i after the clear of the cell before it. For i = 3, cell 2 is selected
// and shown, the strip moves to 3, the medal of 2 plays, then 3 unlocks and becomes the selected
// stage. The first cell has none before it and unlocks straight away.
void BattleSelectView::playNewBattle(int i) {
    // The animations run on the window's own cells, so the window is there
    // whenever they call back; a window that goes first stops them and gives
    // the touch lock back as it leaves.
    holds_.take();
    BattleSelectView* self = this;
    BattleSelectCell* opened = cells_[static_cast<size_t>(i)];
    // Runs last on both paths, and its give matches the take above. It holds i by value, since it
    // is called long after this method returns.
    auto openedShown = [self, i] {
        self->selectCell(i);
        self->showInfomation();
        self->holds_.give();
    };
    if (i == 0) {
        opened->unlockedAnimate(openedShown);
        return;
    }
    BattleSelectCell* cleared = cells_[static_cast<size_t>(i - 1)];
    // Set before showInfomation, which reads it; selectCell sets it again along with the frames.
    selectedIndex_ = i - 1;
    showInfomation();
    resetContentOffset(i);
    selectCell(i - 1);
    // The second animation starts from the callback of the first, so the two play one after the
    // other.
    cleared->clearAnimate([opened, openedShown] { opened->unlockedAnimate(openedShown); });
}

// The marks stand in tab order, so the position is compared with tab_ directly. A tab whose button
// was not made has no mark.
void BattleSelectView::showTabMark() {
    for (int t = 0; t < 2; ++t)
        if (tabMarks_[t]) tabMarks_[t]->setVisible(t == tab_);
}

void BattleSelectView::showNormalTab() {
    // A tap on the open tab ends here and does not rebuild the strip.
    if (tab_ == campaign::BattleSelectTab_Normal) return;
    tab_ = campaign::BattleSelectTab_Normal;
    showTabMark();
    fire("select");
    // The index belongs to the old tab until now, and showCellList draws the panel from it.
    selectedIndex_ = 0;
    showCellList();
}

void BattleSelectView::showEliteTab() {
    // Checked before the tab changes, so a locked elite tab leaves the present list in place.
    if (!PVEManager::Self()->isUnlockElite(mapId_)) {
        campaign::toast("精英关卡未解锁");
        return;
    }
    if (tab_ == campaign::BattleSelectTab_Elite) return;
    tab_ = campaign::BattleSelectTab_Elite;
    showTabMark();
    fire("select");
    // Comes after the change of tab_, since getAutoLocation goes through the stages of the open
    // tab.
    const int index = getAutoLocation();
    selectedIndex_ = index;
    showCellList();
    if (checkNewBattle()) return;
    // Brings the index into the range of the cells that were made; a negative result means there
    // are none.
    const int shown = campaign::clampIndex(index, static_cast<int>(cells_.size()));
    if (shown < 0) return;
    resetContentOffset(shown);
    selectCell(shown);
    showInfomation();
}

void BattleSelectView::observeSelect(engine::Ref* index) {
    // A payload of the wrong kind becomes -1 and fails the range test. The tapped cell has set its
    // own frame already, so only the panel is redrawn.
    const int i = boxedInt(index, -1);
    if (i < 0 || i >= static_cast<int>(cells_.size())) return;
    selectedIndex_ = i;
    showInfomation();
}

void BattleSelectView::eliteCountChange(engine::Ref* battleId) {
    if (tab_ != campaign::BattleSelectTab_Elite || !sweepTenLabel_) return;
    const int battle = getSelectedBattle();
    // Only the selected stage's count is on the button. The badges on the cells follow the same
    // notice through their own observers.
    if (boxedInt(battleId, 0) != battle) return;
    sweepTenLabel_->setString(IntToString(
        campaign::eliteRunsLeft(campaign::dailyEliteRuns(), PVEManager::Self()->getBattleRunCount(battle))));
}

void BattleSelectView::fight() {
    const int battle = getSelectedBattle();
    PVEManager* pve = PVEManager::Self();
    const CBattle* row = campaign::battleRow(battle);
    // The facts are gathered here and judged by campaign::decideFight, so the order in which
    // conditions are tested is found there. A missing row costs no energy.
    campaign::FightFacts facts;
    facts.open = pve->isBattleOpen(battle);
    facts.elite = tab_ == campaign::BattleSelectTab_Elite;
    facts.dailyElite = campaign::dailyEliteRuns();
    facts.runsToday = pve->getBattleRunCount(battle);
    facts.energy = DB_User::GetData()->getEnergy();
    facts.needEnergy = row ? row->getNeedEn() : 0;
    switch (campaign::decideFight(facts)) {
        case campaign::FightStep::StageClosed: campaign::toast("关卡未开启"); return;
        case campaign::FightStep::BuyEliteRuns: WindowManager::Self()->buyEliteBattle(battle); return;
        case campaign::FightStep::BuyEnergy: WindowManager::Self()->buyEnergy(); return;
        case campaign::FightStep::ChooseLegion:
            fire("select");
            // The legion window takes the bare boxed id, not a list.
            WindowManager::Self()->pushWindow(BattleLegionSelectView::create, engine::Integer::create(battle));
            return;
    }
}

void BattleSelectView::sweep() { sweepButton(1); }

void BattleSelectView::sweep10() { sweepButton(10); }

// The meaning of decision.value depends on the step: it is the level to reach for LevelTooLow and
// the VIP level for VipTooLow. The other steps don't read it.
void BattleSelectView::showSweepRefusal(const campaign::SweepDecision& decision) {
    switch (decision.step) {
        case campaign::SweepStep::LevelTooLow:
            WindowManager::Self()->alert(
                formatText(CLanguage::Self()->getData("军团等级达到%d级时解锁扫荡功能"), decision.value));
            return;
        case campaign::SweepStep::NoMedal: campaign::toast("需快速通关获得勋章后,才能开启关卡扫荡"); return;
        case campaign::SweepStep::BuyEliteRuns: WindowManager::Self()->buyEliteBattle(getSelectedBattle()); return;
        case campaign::SweepStep::VipTooLow: checkVipLevel(decision.value); return;
        case campaign::SweepStep::NoRunsLeft: campaign::toast("次数已用尽"); return;
        case campaign::SweepStep::BuyEnergy: WindowManager::Self()->buyEnergy(); return;
        // Here for completeness of the switch; sweepButton doesn't call this method when the sweep
        // may go ahead.
        case campaign::SweepStep::Sweep: return;
    }
}

void BattleSelectView::checkVipLevel(int level) { campaign::askForVip(level); }

void BattleSelectView::sweepButton(int count) {
    // Stops a second tap from adding another window while addWindow is still running.
    if (fired_) return;
    const int battle = getSelectedBattle();
    const campaign::SweepDecision decision =
        campaign::decideSweep(count, campaign::sweepFacts(battle, tab_ == campaign::BattleSelectTab_Elite));
    if (decision.step != campaign::SweepStep::Sweep) {
        showSweepRefusal(decision);
        return;
    }
    fired_ = true;
    // The sweep window gets the battle first and the count, 1 or 10, second.
    auto* argument =
        engine::Array::createWithObjects({engine::Integer::create(battle), engine::Integer::create(count)});
    engine::Layer* window = WindowManager::Self()->addWindow(BattleSweepView::create, argument);
    // Released as soon as addWindow returns, whether or not a window came of it, so the buttons
    // work again afterwards.
    fired_ = false;
    // The sweep window holds the touch lock until its answer is shown.
    if (auto* sweepWindow = dynamic_cast<BattleSweepView*>(window)) sweepWindow->holdTouch();
}
