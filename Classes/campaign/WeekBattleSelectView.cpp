/*
 * Shows one set of pillage battles and lets the player select, fight or sweep one. A tapped row
 * does not call the window: it posts its index as a notification, and the window moves the
 * highlight, stores the index in the player model and rebuilds the loot. Fight and sweep then work
 * on the selected index, looked up again in the set through getBattleIdByIndexAndTab. The window
 * listens only between onEnter and onExit, and onEnter also restores the stored selection, so a
 * freshly built window has no selected row until then.
 */
#include "campaign/WeekBattleSelectView.h"

#include <algorithm>

#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "campaign/CampaignWindows.h"
#include "campaign/DailyRules.h"
#include "campaign/DailyWidgets.h"
#include "data/CBattle.h"
#include "data/CGlobalConfig.h"
#include "data/CProgressData.h"
#include "data/CScreenplay.h"
#include "data/GameData.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "widgets/BattleResultAnimations.h"
#include "widgets/ItemAvatars.h"

namespace {

// Posted by the rows with their boxed index and observed by the window; it is the only link from a
// row to the window.
constexpr const char* kSelectPost = "BattleSelectPost453";
// Only observed here, so the sender has to use exactly this text for the runs label to follow.
constexpr const char* kSweepCountChange = "SYSTEM_SWEEP_COUNT_CHANGE";
// Finds the row inside a table cell again, both when a cell is reused and when the highlight
// moves.
constexpr int kCellTag = 435;
constexpr float kCancelMove = 5;
constexpr size_t kRewardSlots = 6;
// Two lines of three slots, filled from left to right; the array order is the order in which the
// loot is shown.
const float kRewardSlot[kRewardSlots][2] = {{676, 283}, {785, 283}, {895, 283}, {676, 386}, {785, 386}, {895, 386}};
const engine::Color3B kRunsLeft(14, 235, 8);
const engine::Color3B kNoRuns(255, 18, 0);

using campaign::battleRow;

int dailyRuns() { return campaign::dailyPillageRuns(); }

}  // namespace

// ---------------------------------------------------------------- the cell

WeekBattleSelectCell* WeekBattleSelectCell::create(int mapId, int index, int priority) {
    return engine::make<WeekBattleSelectCell>(&WeekBattleSelectCell::initCell, mapId, index, priority);
}

bool WeekBattleSelectCell::initCell(int mapId, int index, int priority) {
    if (!ButtonNode::init(engine::Size(kWidth, kHeight))) return false;
    mapId_ = mapId;
    priority_ = priority;
    // A row must not keep the touch to itself, so that a drag starting on it can also reach the
    // table and scroll the list.
    setSwallow(false);
    setContentSize(engine::Size(kWidth, kHeight));
    picture_ = CommonUtils::loadSprite("jie_liang_dao_bei_jing_tu_1.png");
    addChild(picture_);
    mask_ = CommonUtils::loadSprite("jie_liang_dao_xuan_zhong.png");
    mask_->setName("selected");
    addChild(mask_);
    medal_ = engine::make<BattleClearAnimate>(&BattleClearAnimate::init);
    addChild(medal_);
    lock_ = CommonUtils::loadSprite("jie_liang_dao_wei_jie_suo.png");
    lock_->setName("locked");
    addChild(lock_);
    // Needs the picture, mask, medal and lock created above. It has to be forced: for index 0 the
    // arguments equal the members' starting values, and an unforced call would return before
    // looking up the battle.
    decorate(index, false, true);
    return true;
}

// Fills the row for an index, and is run again whenever a table cell is reused. Battle id, lock
// and medal are read from the tables and the player's progress here only, so a change in level or
// progress shows after the next forced call, not by itself.
void WeekBattleSelectCell::decorate(int index, bool selected, bool force) {
    if (!force && index == index_ && selected == selected_) return;
    index_ = index;
    setName("battle" + std::to_string(index));
    battleId_ = WeekBattleSelectView::getBattleIdByIndexAndTab(mapId_, index);
    const CBattle* row = battleRow(battleId_);
    // A battle without a table row gets level 0 and, through isCellLocked, counts as unlocked.
    unlockLevel_ = row ? row->getUnlockedLevel() : 0;
    locked_ = WeekBattleSelectView::isCellLocked(battleId_);
    if (row && !row->getIcon().empty()) {
        if (engine::SpriteFrame* frame = CommonUtils::loadSpriteFrame(row->getIcon() + ".png"))
            picture_->setDisplayFrame(frame);
    }
    lock_->setVisible(locked_);
    setIsSelected(selected);
    PVEManager* pve = PVEManager::Self();
    // The cup is tested first because it outranks a plain clear; a battle with both shows the
    // conquered medal. Each medal has its own position, which onEnterTransitionDidFinish repeats
    // for the animations.
    if (pve->isObtainCup(battleId_)) {
        medal_->setStatus(BattleClearStatus_Conquered);
        medal_->setPosition(-148, 0);
    } else if (pve->isBattleClear(battleId_)) {
        medal_->setStatus(BattleClearStatus_Cleared);
        medal_->setPosition(-124, -47.5f);
    } else {
        medal_->setStatus(0);
    }
}

void WeekBattleSelectCell::setIsSelected(bool on) {
    selected_ = on;
    mask_->setVisible(on);
}

// Plays the medal animation of a newly won result once the window has finished coming in. The
// flags belong to the progress model and are cleared here, so the animation does not play again at
// the next opening.
void WeekBattleSelectCell::onEnterTransitionDidFinish() {
    ButtonNode::onEnterTransitionDidFinish();
    BattleEnabledInfo* info = PVEManager::Self()->getBattleEnabledInfo(battleId_);
    if (!info) return;
    if (info->cupToShow) {
        info->cupToShow = false;
        // Cleared along with the cup, otherwise the lesser animation would follow at the next
        // entry and put the medal back to the cleared state.
        info->clearToShow = false;
        medal_->setPosition(-148, 0);
        medal_->playerAnimate(BattleClearStatus_Conquered, nullptr);
    } else if (info->clearToShow) {
        info->clearToShow = false;
        medal_->setPosition(-124, -47.5f);
        medal_->playerAnimate(BattleClearStatus_Cleared, nullptr);
    }
}

// Claims the touch only inside the row, remembers its id and start, and shrinks the row slightly
// as feedback until ccTouchEnded restores the scale.
bool WeekBattleSelectCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isTouchInNode(touch)) return false;
    claimed_.push_back(touch->getID());
    startX_ = touch->getLocation().x;
    inMove_ = false;
    setScale(0.98f);
    return true;
}

void WeekBattleSelectCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    if (std::abs(touch->getLocation().x - startX_) > kCancelMove) inMove_ = true;
}

void WeekBattleSelectCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    claimed_.erase(std::remove(claimed_.begin(), claimed_.end(), touch->getID()), claimed_.end());
    setScale(1.f);
    if (!inMove_) postSelect();
    inMove_ = false;
}

// Handles a tap. The selected row ignores it, and a locked one only names the level it needs, so
// neither posts anything and the window's selection stays as it is.
void WeekBattleSelectCell::postSelect() {
    if (selected_) return;
    if (locked_) {
        WindowManager::Self()->alert(formatText(daily::tr("军团等级达到%d级时解锁"), unlockLevel_));
        return;
    }
    // Marks this row at once; clearing the mark of the former row is left to observeSelect, which
    // receives the index posted next.
    setIsSelected(true);
    engine::NotificationCenter::getInstance()->postNotification(kSelectPost, engine::Integer::create(index_));
}

// ---------------------------------------------------------------- the window

engine::Layer* WeekBattleSelectView::create(engine::Ref* argument, int priority) {
    auto* id = engine::as<engine::Integer>(argument);
    // Without a boxed number there is no set to show, so no window is made and the caller gets
    // null.
    if (!id) return nullptr;
    return engine::make<WeekBattleSelectView>(&WeekBattleSelectView::initView, id->getValue(), priority);
}

// The one place where an index becomes a battle id, shared by rows and window. The -1 flows on
// into battleRow, and callers handle the missing row there instead of checking the index.
int WeekBattleSelectView::getBattleIdByIndexAndTab(int mapId, int index) {
    const WeekScreenplay* set = CWeekScreenplayData::Self()->getElementByID(mapId);
    if (!set || index < 0 || index >= static_cast<int>(set->battleList.size())) return -1;
    return set->battleList[static_cast<size_t>(index)];
}

// Locked means below the unlock level; a player exactly at that level may enter.
bool WeekBattleSelectView::isCellLocked(int battleId) {
    const CBattle* row = battleRow(battleId);
    return row && DB_User::GetData()->getLevel() < row->getUnlockedLevel();
}

// Compares the player's energy with the cost of count runs: 3 runs at 6 energy need 18. An unknown
// battle costs 0.
bool WeekBattleSelectView::isBattlePointEnough(int battleId, int count) {
    const CBattle* row = battleRow(battleId);
    return DB_User::GetData()->getEnergy() >= count * (row ? row->getNeedEn() : 0);
}

int WeekBattleSelectView::runsLeft() { return dailyRuns() - DB_User::GetData()->getPillageBattleCount(); }

bool WeekBattleSelectView::initView(int mapId, int priority) {
    if (!engine::Layer::init()) return false;
    mapId_ = mapId;
    priority_ = priority;
    // Shared by the buttons, the table and, as priority_ - 1, the rows. The window itself accepts
    // every touch, so its controls need a priority apart from its own.
    controlPriority_ = priority - 1;
    setName("WeekBattleSelectView");
    daily::claimTouches(this, priority);
    const engine::Size screen = engine::Director::getInstance()->getWinSize();
    content_ = engine::Node::create();
    content_->setPosition(screen.width / 2, screen.height / 2);
    addChild(content_);

    daily::sprite(content_, "jun_tuan_bian_bei_jing.png", 568, 320)->setScale(1.44f);
    daily::sprite(content_, "jie_liang_dao_bei_jing.png", 567, 359.5f);
    daily::sprite(content_, "ren_wu_biao_ti.png", 562, 99, 10);
    daily::sprite(content_, "jie_liang_dao_zi.png", 568.5f, 99, 10);

    auto* pane = dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 30, engine::Size(360, 246));
    pane->setPosition(daily::at(781, 333));
    content_->addChild(pane);
    const float corners[4][2] = {{655.5f, 270.5f}, {906.5f, 270.5f}, {655.5f, 395.5f}, {906.5f, 395.5f}};
    // One corner picture serves all four corners: entries 1 and 3, at x 906.5, are mirrored
    // sideways, and entries 0 and 1, at y 270.5, are mirrored vertically.
    const bool flipX[4] = {false, true, false, true}, flipY[4] = {true, true, false, false};
    for (int i = 0; i < 4; ++i) {
        auto* ornament = daily::sprite(content_, "icon_vip_06.png", corners[i][0], corners[i][1]);
        ornament->setScale(0.82f);
        ornament->setFlipX(flipX[i]);
        ornament->setFlipY(flipY[i]);
    }
    auto* bar = dialoglayout::panel("bac_tan_chu_kuang_001.png", 10, engine::Size(271, 44));
    bar->setPosition(daily::at(781.5f, 173));
    content_->addChild(bar);
    auto* caption = daily::label(daily::tr("通关掉落"), "Arial-BoldMT", 24);
    caption->setPosition(daily::at(777, 171.5f));
    content_->addChild(caption);
    rewards_ = engine::Node::create();
    rewards_->setName("rewards");
    content_->addChild(rewards_);

    daily::sprite(content_, "bac_shang_dian_04.png", 779.5f, 483);
    auto* runsCaption = daily::label(daily::tr("今日剩余次数"), "Arial-BoldMT", 23, engine::Color3B(244, 215, 171));
    runsCaption->setPosition(daily::at(742, 484));
    content_->addChild(runsCaption);
    runs_ = daily::label("", "Arial-BoldMT", 26);
    runs_->setName("runs");
    runs_->setPosition(daily::at(851, 483.5f));
    content_->addChild(runs_);
    total_ = daily::label("/" + std::to_string(dailyRuns()), "Arial-BoldMT", 26);
    total_->setName("total");
    total_->setPosition(daily::at(872.5f, 483.5f));
    content_->addChild(total_);
    // Fills the empty runs label and sets its colour, so both labels must exist by now. The
    // handler ignores its payload, which makes null fine here.
    sweepCountChange(nullptr);

    sweepButton_ = daily::button(
        "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu_down.png", [this] { sweep(); }, controlPriority_,
        "sweep");
    sweepButton_->setSwallow(true);
    sweepButton_->setPosition(daily::at(695.5f, 541));
    sweepButton_->addChild(CommonUtils::loadSprite("jie_liang_dao_sao_dang_zi.png"));
    content_->addChild(sweepButton_);
    auto* fightButton = daily::button(
        "tian_jia_shan_chu_an_niu.png", "tian_jia_shan_chu_an_niu_down.png", [this] { fight(); }, controlPriority_,
        "fight");
    fightButton->setSwallow(true);
    fightButton->setPosition(daily::at(870.5f, 541));
    fightButton->addChild(CommonUtils::loadSprite("jie_liang_dao_kai_zhan_zi.png"));
    content_->addChild(fightButton);

    auto* listBack = engine::LayerColor::create(engine::Color4B(63, 53, 46, 255), 410, 455);
    listBack->setPosition(daily::at(166, 598));
    content_->addChild(listBack);
    table_ = engine::TableView::create(this, engine::Size(396, 444));
    table_->setName("battles");
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setTouchPriority(controlPriority_);
    table_->setPosition(daily::at(173, 591));
    content_->addChild(table_);
    // Reads mapId_ and priority_ through the data source methods, so both must be set before this.
    // selected_ is still -1, hence no row is built as selected.
    table_->reloadData();
    // Added after the table so that the frame is drawn over the edges of the list.
    auto* frame = dialoglayout::panel("jie_liang_dao_kuang.png", 20, engine::Size(424, 469));
    frame->setPosition(daily::at(371, 367.5f));
    content_->addChild(frame);

    auto* back = daily::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [] { WindowManager::Self()->goBack(nullptr); },
        controlPriority_, "back");
    back->setPosition(daily::at(74.03f, 47.23f));
    content_->addChild(back);
    return true;
}

// An unknown set gives an empty list rather than an error.
ssize_t WeekBattleSelectView::numberOfCellsInTableView(engine::TableView*) {
    const WeekScreenplay* set = CWeekScreenplayData::Self()->getElementByID(mapId_);
    return set ? static_cast<ssize_t>(set->battleList.size()) : 0;
}

// Reuses a cell when the table has one to spare and builds a row only otherwise. Either way the
// row is then decorated for the asked index, since a reused one still shows the battle it had
// before.
engine::TableViewCell* WeekBattleSelectView::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    const int index = static_cast<int>(idx);
    if (!cell) {
        cell = engine::TableViewCell::create();
        auto* row = WeekBattleSelectCell::create(mapId_, index, priority_ - 1);
        row->setTag(kCellTag);
        // Centres the row in its 160 high table cell; at a height of 157 this leaves a gap of 3
        // between neighbours.
        row->setPosition(WeekBattleSelectCell::kWidth / 2, 80);
        cell->addChild(row);
    }
    // Forced, because a row reused for the same index would otherwise keep an outdated lock or
    // medal.
    if (auto* row = dynamic_cast<WeekBattleSelectCell*>(cell->getChildByTag(kCellTag)))
        row->decorate(index, index == selected_, true);
    return cell;
}

// Subscribes and then restores the stored selection. On the first entry selected_ is -1, so this
// also builds the loot; on a return with the same index decorateSelect stops early and the loot
// stays.
void WeekBattleSelectView::onEnter() {
    engine::Layer::onEnter();
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, kSelectPost, [this](engine::Ref* index) { observeSelect(index); });
    centre->addObserver(this, kSweepCountChange, [this](engine::Ref* payload) { sweepCountChange(payload); });
    observeSelect(engine::Integer::create(DB_User::GetData()->getWeekBattleSelectedIndex()));
}

void WeekBattleSelectView::onExit() {
    // The handlers capture this, so they must be gone before the window can be destroyed.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

void WeekBattleSelectView::keyBackClicked() { WindowManager::Self()->goBack(nullptr); }

// Moves the highlight and then passes the index on. Going from 2 to 4, row 2 loses its mask and
// row 4 gains it. Only live cells are touched; a row scrolled in later gets its state from
// tableCellAtIndex.
void WeekBattleSelectView::observeSelect(engine::Ref* boxed) {
    const int index = daily::boxedInt(boxed, -1);
    for (engine::TableViewCell* cell : table_->getLiveCells()) {
        auto* row = dynamic_cast<WeekBattleSelectCell*>(cell->getChildByTag(kCellTag));
        if (row && (row->getCellIndex() == selected_ || row->getCellIndex() == index))
            row->setIsSelected(row->getCellIndex() == index);
    }
    // Must come after the loop, which needs the old selected_ to find the row to clear.
    decorateSelect(index);
}

void WeekBattleSelectView::decorateSelect(int index) {
    if (index == selected_) return;
    selected_ = index;
    DB_User::GetData()->setWeekBattleSelectedIndex(index);
    // Emptied before the lookup, so an index without a battle shows no loot instead of the
    // previous battle's.
    rewards_->removeAllChildren();
    const CBattle* row = battleRow(selectedBattle());
    if (!row) return;
    const std::vector<_CReward> loot = row->getLevel0();
    for (size_t k = 0; k < loot.size() && k < kRewardSlots; ++k) {
        auto* avatar = CItemAvatar::create(loot[k].itemId, loot[k].count, true, true, -1073741822);
        // A reward without an avatar leaves its slot empty; the following ones keep their places
        // because k still counts on.
        if (!avatar) continue;
        avatar->setName("reward" + std::to_string(k));
        avatar->setPosition(daily::at(kRewardSlot[k][0], kRewardSlot[k][1]));
        rewards_->addChild(avatar);
    }
}

int WeekBattleSelectView::selectedBattle() const { return getBattleIdByIndexAndTab(mapId_, selected_); }

// The guide trigger fires on every press, even if the fight is then refused. The energy, cost and
// runs left are read at the press, so the decision does not depend on what the labels show.
void WeekBattleSelectView::fight() {
    NewGameGuideManager::Self()->fireTrigger("select");
    const int b = selectedBattle();
    const CBattle* row = battleRow(b);
    if (!row) return;
    switch (daily::pillageFight(DB_User::GetData()->getEnergy(), row->getNeedEn(), runsLeft())) {
        case daily::PillageFight::NoEnergy: daily::toast("体力不足"); break;
        case daily::PillageFight::NoRuns: daily::toast("次数已用尽"); break;
        case daily::PillageFight::Fight:
            // Choosing the legion comes next; that window receives only the boxed battle id.
            WindowManager::Self()->pushWindow(daily::legionChoice(), engine::Integer::create(b));
            break;
    }
}

// Asks the campaign rules about a single run and acts on the answer. fired_ drops a call that
// arrives while another is still being handled.
void WeekBattleSelectView::sweep() {
    if (fired_) return;
    fired_ = true;
    const int b = selectedBattle();
    const campaign::SweepDecision decision = campaign::decideSweep(1, campaign::sweepFacts(b, false));
    switch (decision.step) {
        case campaign::SweepStep::LevelTooLow:
            WindowManager::Self()->alert(formatText(daily::tr("军团等级达到%d级时解锁扫荡功能"), decision.value));
            break;
        case campaign::SweepStep::NoMedal: daily::toast("需快速通关获得勋章后,才能开启关卡扫荡"); break;
        case campaign::SweepStep::NoRunsLeft: daily::toast("次数已用尽"); break;
        case campaign::SweepStep::BuyEnergy: WindowManager::Self()->buyEnergy(); break;
        case campaign::SweepStep::Sweep:
            // The sweep window takes its argument as a pair in this order: the battle id, then the
            // number of runs, here 1.
            WindowManager::Self()->addWindow(
                daily::sweepWindow(),
                engine::Array::createWithObjects({engine::Integer::create(b), engine::Integer::create(1)}));
            break;
        default: break;
    }
    // Releases the guard. Each case therefore leaves with break; a return inside the switch would
    // block every later sweep of this window.
    fired_ = false;
}

// Reads both numbers afresh from the model and configuration instead of the payload. Zero or fewer
// runs left turn the number red.
void WeekBattleSelectView::sweepCountChange(engine::Ref*) {
    const int left = runsLeft();
    runs_->setString(std::to_string(left));
    runs_->setColor(left > 0 ? kRunsLeft : kNoRuns);
    total_->setString("/" + std::to_string(dailyRuns()));
}
