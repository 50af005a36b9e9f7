/*
 * Lists the daily or the main tasks and turns each record into a panel with rewards, progress and
 * one button. The button claims a finished task through TaskManager, or sends the player off: the
 * task type becomes a target through mainTaskGo() or dailyTaskGo(), and openFeature() checks the
 * account level and opens the window. The board takes both lists from the model and then rebuilds
 * its rows; a notification and two clock observers trigger that rebuild. Panels copy what they
 * need while they are built, so a claim's answer doesn't depend on its panel.
 */
#include "activities/CLayerTask.h"

#include <algorithm>
#include <utility>

#include "activities/ActivityWidgets.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/TimeManager.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "campaign/BattleSelectView.h"
#include "data/CScreenplay.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "generals/CLayerLegion.h"
#include "generals/CLayerQuest.h"
#include "hub/CLayerGoldMint.h"
#include "hub/CLayerVipPage.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "model/PushManager.h"
#include "newBattle/CLayerBattleEndLevelUp.h"
#include "shell/NewGameGuideManager.h"
#include "social/CLayerFriends.h"
#include "social/CLayerReceiveItemWindow.h"
#include "social/SocialWindows.h"
#include "widgets/ItemAvatars.h"

using activities::fromCentre;

namespace {

const engine::Size kCellSize(827, 147);
const engine::Size kRowSize(827, 157);
const engine::Size kTableSize(831, 440);
const engine::Color3B kBrown(154, 69, 15);
constexpr const char* kSingleUpdate = "TaskInfoSingleUpdatePost326";

// A point measured from the top left of the panel, seen from its centre.
engine::Vec2 inPanel(float x, float y) { return engine::Vec2(x - kCellSize.width / 2, kCellSize.height / 2 - y); }
// UIConfig positions are turned the same way as fixed ones: (712, 37.5) becomes (298.5, 36) seen
// from the centre.
engine::Vec2 inPanel(const std::string& key) {
    engine::Point p = UIConfig::Self()->getData(key).position;
    return inPanel(p.x, p.y);
}

int accountLevel() { return DB_User::GetData()->getLevel(); }

// The open level of an unlock row; 0 when the row is missing.
int openLevel(int row) {
    const CSystemUnlock* unlock = GameData::SystemUnlockData()->getElementByID(row);
    return unlock ? unlock->getOpenLevel() : 0;
}

void levelToast(int level) {
    WindowManager::Self()->alert(formatText(activities::text("军团等级达到%d级才能进入"), level));
}

}  // namespace

// The second number of a target is the unlock row whose level openFeature() checks first. Types 4
// and 5 have no target; decorate() hides their button until they can be claimed.
TaskGoTarget mainTaskGo(int type) {
    switch (type) {
        case 1: return {TaskGo::Battle};
        case 2: return {TaskGo::EliteBattle};
        case 3: return {TaskGo::Recruit};
        case 6:
        case 9: return {TaskGo::NewOpenBattle};
        case 7: return {TaskGo::Friends};
        case 8: return {TaskGo::Legion};
        case 10:
        case 11: return {TaskGo::Arena, 6};
        default: return {TaskGo::None};
    }
}

// The numbers are not shared with the main tasks: type 7 opens the friends there and the week
// battle here. Type 2 has no target and no go button.
TaskGoTarget dailyTaskGo(int type) {
    switch (type) {
        case 1: return {TaskGo::VipPage};
        case 3:
        case 6:
        case 11:
        case 12: return {TaskGo::NewOpenBattle};
        case 4: return {TaskGo::NewOpenElite};
        case 5: return {TaskGo::Legion};
        case 7: return {TaskGo::WeekBattle, 1};
        case 8: return {TaskGo::EventPage, 3};
        case 9: return {TaskGo::Challenge, 2};
        case 10: return {TaskGo::GoldMint};
        default: return {TaskGo::None};
    }
}

// One set of window factories for the whole program, made at the first call. An entry left empty
// makes openFeature() log a line instead of opening a window.
TaskGoWindows& TaskGoWindows::get() {
    static TaskGoWindows windows;
    return windows;
}

// "10,500#25,3" gives (10, 500) and (25, 3). Entries with fewer than two numbers are skipped,
// further numbers in an entry are ignored, and order and repeated items are kept.
std::vector<std::pair<int, int>> taskLoot(const std::string& loot) {
    std::vector<std::pair<int, int>> out;
    for (const auto& entry : split(loot, "#")) {
        auto n = tasks::numbers(entry, ",");
        if (n.size() < 2) continue;
        out.emplace_back(n[0], n[1]);
    }
    return out;
}

// ---------------------------------------------------------------- panel

TaskCell* TaskCell::create(const BaseTaskInfo* record, bool main, int priority) {
    return engine::make<TaskCell>(&TaskCell::init, record, main, priority);
}

bool TaskCell::init(const BaseTaskInfo* record, bool main, int priority) {
    if (!record || !ButtonNode::init(kCellSize)) return false;
    main_ = main;
    priority_ = priority;
    setPriority(priority);
    setTouchDoBegin([this](bool) { setScale(0.98f); });
    setTouchDoEnd([this](bool) { setScale(1.0f); });
    setTouchDoCancel([this](bool) { setScale(1.0f); });
    // decorate() writes into the labels and the button made by initWithUI(), so the two can't
    // change places. The record is read here and not kept.
    initWithUI();
    decorate(record);
    return true;
}

void TaskCell::initWithUI() {
    auto* frame = CommonUtils::loadSprite("ren_wu_fang_kuang.png");
    addChild(frame, 0);
    UIConfig* layout = UIConfig::Self();
    nameLabel_ = activities::label("", layout->getData("TaskCell_TaskName").fontSize, engine::Color3B(255, 255, 255));
    nameLabel_->setName("name");
    nameLabel_->setAnchorPoint(engine::Vec2(0, 0.5f));
    nameLabel_->setPosition(inPanel("TaskCell_TaskName"));
    addChild(nameLabel_, 2);
    auto* nameBg = CommonUtils::loadSprite("ren_wu_ming_kuang.png");
    nameBg->setPosition(inPanel("TaskCell_NameBG"));
    addChild(nameBg, 1);
    textLabel_ = activities::label("", layout->getData("TaskCell_TaskText").fontSize, engine::Color3B(0, 0, 0));
    textLabel_->setName("text");
    textLabel_->setAnchorPoint(engine::Vec2(0, 0.5f));
    textLabel_->setPosition(inPanel("TaskCell_TaskText"));
    addChild(textLabel_, 2);
    icon_ = engine::Node::create();
    icon_->setName("icon");
    icon_->setPosition(inPanel("TaskCell_IcoNode"));
    addChild(icon_, 2);
    buttonNode_ = engine::Node::create();
    addChild(buttonNode_, 2);
    // A first button is needed now because decorate() sets its visibility; completePanel() or
    // unCompletePanel() replaces it near the end of decorate(), and setButton() carries that
    // visibility over.
    setButton("go", "jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png", "", [this] { postGuide(); });
    progress_ = activities::label("", 27, kBrown);
    progress_->setName("progress");
    progress_->setPosition(inPanel(712, 37.5f));
    buttonNode_->addChild(progress_);
    auto* reward = activities::label(activities::text("奖励:"), 26, kBrown);
    reward->setAnchorPoint(engine::Vec2(0, 0.5f));
    reward->setPosition(inPanel("TaskCell_rewardText"));
    addChild(reward, 2);
    loot_ = engine::Node::create();
    loot_->setName("loot");
    loot_->setPosition(inPanel("TaskCell_lootNode"));
    addChild(loot_, 10);
}

void TaskCell::decorate(const BaseTaskInfo* record) {
    taskId_ = record->taskId;
    type_ = record->type;
    setName("task" + std::to_string(taskId_));
    TaskManager* model = TaskManager::getInstance();
    std::string icon;
    if (main_) {
        const MainTaskData* row = TaskData::getInstance()->getMainTaskData(taskId_);
        if (row) {
            name_ = row->name;
            textLabel_->setString(row->text);
            icon = row->icon;
            lootText_ = row->loot;
            info_ = row->info;
        }
        int target = model->getTaskProgressMax(taskId_);
        progress_->setString(formatText("%d/%d", std::min(model->getTaskProgressCurrent(taskId_), target), target));
        // These types have no go button, so the progress moves from y 35.5 above the button to
        // 73.5, the middle of the 147 high panel.
        const bool noButton = type_ == 4 || type_ == 5;
        button_->setVisible(!noButton);
        progress_->setPosition(inPanel(712, noButton ? 73.5f : 35.5f));
    } else {
        const DailyTaskData* row = TaskData::getInstance()->getDailyTaskData(taskId_);
        int target = row ? row->target : 1;
        if (row) {
            name_ = row->name;
            textLabel_->setString(row->text);
            icon = row->icon;
            lootText_ = row->loot;
        }
        // With `main` false the record has to be a DailyTaskInfo; static_cast doesn't check it.
        const auto* daily = static_cast<const DailyTaskInfo*>(record);
        // Type 2 waits for a time rather than a count: it shows the waiting text and has no
        // visible button until completePanel() brings one.
        if (type_ == 2)
            progress_->setString(activities::text("时间未到"));
        else
            progress_->setString(formatText("%d/%d", std::min(daily->progress, target), target));
        button_->setVisible(type_ != 2);
    }
    nameLabel_->setString(name_);
    icon_->removeAllChildren();
    auto loot = taskLoot(lootText_);
    // An empty icon name and "0" both mean no picture; the first reward's avatar then stands in.
    // With neither, the place stays empty.
    if (!icon.empty() && icon != "0") {
        icon_->addChild(CommonUtils::loadSprite(icon));
    } else if (!loot.empty()) {
        if (BaseItemAvatar* avatar = BaseItemAvatar::create(loot.front().first)) {
            avatar->setName("icon" + std::to_string(loot.front().first));
            icon_->addChild(avatar);
        }
    }
    // Comes after the visibility was decided above: completePanel() forces the button on for a
    // claimable task, unCompletePanel() leaves a hidden one hidden.
    if (isCommplete())
        completePanel();
    else
        unCompletePanel();
    showRewardList(lootText_);
}

// Asked from the model at each call, not stored, so postSelect() sees a state that changed after
// the panel was drawn.
bool TaskCell::isCommplete() const { return TaskManager::getInstance()->taskCanFinish(taskId_); }

void TaskCell::setButton(const char* name, const std::string& normal, const std::string& pressed,
                         const std::string& caption, std::function<void()> action) {
    // The old button's visibility is read before it is removed; the very first button is shown.
    const bool shown = !button_ || button_->isVisible();
    if (button_) button_->removeFromParent();
    button_ = activities::button(name, normal, pressed, std::move(action), priority_ - 1, caption);
    button_->setPosition(inPanel("TaskCell_GuideButton"));
    button_->setVisible(shown);
    buttonNode_->addChild(button_);
}

void TaskCell::completePanel() {
    // Overwrites the counter and puts it back above the button, undoing the middle place that
    // types 4 and 5 got in decorate().
    progress_->setString(activities::text("已完成"));
    progress_->setPosition(inPanel(712, 35.5f));
    setButton("claim", "ren_wu_lv_an.png", "ren_wu_lv_an_down.png", "ren_wu_ke_ling_qu_zi.png",
              [this] { postSelect(); });
    button_->setVisible(true);
}

void TaskCell::unCompletePanel() {
    setButton("go", "jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an_down.png", "ren_wu_qian_wang_zi.png",
              [this] { postGuide(); });
}

void TaskCell::showRewardList(const std::string& loot) {
    loot_->removeAllChildren();
    float x = 10;
    for (const auto& [item, count] : taskLoot(loot)) {
        if (BaseItemAvatar* avatar = BaseItemAvatar::create(item)) {
            float width = avatar->getContentSize().width;
            if (width > 0) avatar->setScale(25 / width);
            avatar->setPosition(x, 0);
            loot_->addChild(avatar);
        }
        auto* label = activities::label(formatText("X %d", count), 25, kBrown);
        label->setName("count");
        label->setAnchorPoint(engine::Vec2(0, 0.5f));
        label->setPosition(x + 25, 0);
        loot_->addChild(label);
        // The next reward starts after avatar, count and a gap of 20: from x 10 with a count 40
        // wide, it stands at 10 + 25 + 40 + 20 = 95.
        x += 25 + label->getContentSize().width + 20;
    }
}

void TaskCell::postSelect() {
    if (!isCommplete()) return;
    // Copies for the callback, which captures no `this`: the update posted by the model makes the
    // board rebuild its rows and may free this panel.
    const std::string name = name_, loot = lootText_;
    TaskManager::getInstance()->finishTask(taskId_, [name, loot](int, TaskErrorType result) {
        // The model posted its update before this: the panel may be gone.
        if (result != TaskError_Claimed) return;
        bool newItem = false;
        const int now = static_cast<int>(DB_User::GetData()->getTime());
        for (const auto& [item, count] : taskLoot(loot)) {
            _ItemInfo info;
            info.itemId = item;
            info.count = count;
            info.time = now;
            Backpack::pSelf()->add_Item(item, info, "");
            // Ids 10, 20 and 30 are booked too but are not new items; one of any other id is
            // enough for the single call after the loop.
            if (item != 10 && item != 20 && item != 30) newItem = true;
        }
        if (newItem) DB_User::GetData()->getNewItemSuccess(0);
        auto* list = engine::Array::createWithObjects(
            {engine::String::create(formatText(activities::text("完成：%s"), name)), engine::String::create(loot)});
        // A claim that raised the level shows the level-up window once the
        // popup is confirmed.
        if (DB_User::GetData()->isLevelUP())
            list->addObject(engine::CallFunc::create([] {
                // The scene is looked up when this callback runs, not when the list is made, and
                // without one no level-up window is created.
                if (engine::Scene* scene = WindowManager::sceneToShowOn("CLayerTask"))
                    if (auto* levelUp = CLayerBattleEndLevelUp::create()) scene->addChild(levelUp, hollin::kOverlayZ);
            }));
        WindowManager::Self()->addWindow(CLayerReceiveItemWindow::create, list);
    });
}

void TaskCell::gotoBattle(const BattleEnabledInfo* battle, bool elite) {
    // A null battle ends here without a word, which NewOpenElite and the daily tasks rely on; the
    // callers that want a message show it first.
    if (!battle) return;
    if (!battle->open) {
        social::toast("该关卡尚未卡开启");
        return;
    }
    auto* list = engine::Array::createWithObjects(
        {engine::Integer::create(battle->mapId), engine::Integer::create(elite ? 1 : 0),
         engine::Integer::create(battle->index), engine::Integer::create(4), engine::Bool::create(true)});
    WindowManager::Self()->pushWindow(BattleSelectView::create, list);
}

void TaskCell::openFeature(TaskGoTarget target) {
    // Row 0 means no level is needed. With an open level of 15, account level 12 gets the message
    // with 15 and level 15 passes.
    if (target.unlockRow != 0 && accountLevel() < openLevel(target.unlockRow)) {
        levelToast(openLevel(target.unlockRow));
        return;
    }
    WindowManager* windows = WindowManager::Self();
    TaskGoWindows& elsewhere = TaskGoWindows::get();
    // `replace` swaps the current window for the new one, otherwise it is pushed on top; an empty
    // factory is logged and nothing opens.
    auto open = [](const WindowFactory& factory, const char* what, bool replace, engine::Ref* argument = nullptr) {
        if (!factory) {
            engine::log("@@ TASK : the %s window is not built; the go button does nothing", what);
            return;
        }
        if (replace)
            WindowManager::Self()->replaceWindow(factory, argument);
        else
            WindowManager::Self()->pushWindow(factory, argument);
    };
    PVEManager* pve = PVEManager::Self();
    switch (target.go) {
        case TaskGo::Battle:
        case TaskGo::EliteBattle: {
            // info_ holds the battle's id as text. decorate() sets it for main tasks, and no daily
            // type leads to these two targets.
            BattleEnabledInfo* battle = pve->getBattleEnabledInfo(StringToInt(info_));
            if (!battle) {
                windows->alert(formatText(activities::text("未找到副本：%s"), info_));
                return;
            }
            gotoBattle(battle, target.go == TaskGo::EliteBattle);
            return;
        }
        case TaskGo::NewOpenBattle: {
            BattleEnabledInfo* battle = pve->getNewOpenBattle();
            if (!battle && main_) windows->alert(formatText(activities::text("未找到副本：%s"), info_));
            gotoBattle(battle, false);
            return;
        }
        case TaskGo::NewOpenElite: gotoBattle(pve->getNewOpenEliteBattle(), true); return;
        case TaskGo::Recruit: windows->pushWindow(CLayerQuest::create); return;
        case TaskGo::Friends: windows->pushWindow(CLayerFriends::create); return;
        case TaskGo::Legion: windows->pushWindow(CLayerLegion::create); return;
        case TaskGo::VipPage: windows->addWindow(CLayerVipPage::create); return;
        case TaskGo::GoldMint: windows->addWindow(CLayerGoldMint::create); return;
        case TaskGo::Arena:
            // The arena is added as a window, which `open` can't do, so `open` is called with an
            // empty factory just for its log line.
            if (elsewhere.arenaPage)
                windows->addWindow(elsewhere.arenaPage);
            else
                open(nullptr, "arena", false);
            return;
        case TaskGo::WeekBattle: {
            // Days count from 1 and the index from 0, so day 1 reads entry 0. With no entry for
            // the day the window gets id 0.
            const WeekScreenplay* set =
                CWeekScreenplayData::Self()->getElementByIndex(DB_User::GetData()->getDay() - 1);
            open(elsewhere.weekBattle, "pillage", false, engine::Integer::create(set ? set->id : 0));
            return;
        }
        case TaskGo::EventPage: open(elsewhere.eventPage, "weekly event", true); return;
        case TaskGo::Challenge: open(elsewhere.challengePage, "challenge", true); return;
        case TaskGo::None: return;
    }
}

void TaskCell::postGuide() { openFeature(main_ ? mainTaskGo(type_) : dailyTaskGo(type_)); }

// ---------------------------------------------------------------- board

engine::Layer* CLayerTask::create(engine::Ref* argument, int priority) {
    return engine::make<CLayerTask>(&CLayerTask::init, argument, priority);
}

bool CLayerTask::init(engine::Ref* argument, int priority) {
    engine::Layer::init();
    PushManager::getInstance()->requestPush(0);
    priority_ = priority;
    controlPriority_ = priority - 1;
    auto* tab = dynamic_cast<engine::Integer*>(argument);
    // An Integer of 1 opens the main tasks; null, another type or another value opens the daily
    // ones.
    tab_ = tab && tab->getValue() == 1 ? 1 : 0;
    // The lists and the tab have to be set before reloadData() further down asks for rows.
    fillLists();
    hollin::takeTouches(this, priority);

    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setScale(1.44f);
    background->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    addChild(background);
    // The container stands at the canvas centre, which is what fromCentre() measures from: (69,
    // 49) for the close button becomes (-499, 271).
    container_ = engine::Node::create();
    container_->setName("container");
    container_->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    addChild(container_);
    auto* outer = social::nineSlice("jun_tuan_bian_kuang_ti_1.png", engine::Size(857.98f, 492.99f));
    outer->setPosition(fromCentre(567.5f, 356));
    container_->addChild(outer);
    auto* inner = social::nineSlice("jun_tuan_bian_kuang_ti.png", engine::Size(868.98f, 503.99f));
    inner->setPosition(fromCentre(567.5f, 356));
    container_->addChild(inner);
    auto* header = CommonUtils::loadSprite("ren_wu_biao_ti.png");
    header->setPosition(fromCentre(562, 111));
    container_->addChild(header);
    title_ = CommonUtils::loadSprite(tab_ == 1 ? "txt_cheng_jiu.png" : "ren_wu_mei_ri_ren_wu_zi.png");
    title_->setName("title");
    title_->setPosition(fromCentre(562, 111));
    container_->addChild(title_, 10);
    if (auto* close = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { this->close(); }, controlPriority_,
            engine::Size(106, 62))) {
        close->setName("close");
        close->setPosition(fromCentre(69, 49));
        container_->addChild(close, 20);
    }
    table_ = engine::TableView::create(this, kTableSize);
    table_->setName("table");
    table_->setDelegate(this);
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setTouchPriority(controlPriority_);
    engine::Vec2 corner = fromCentre(154, 583);
    table_->setPosition(corner);
    container_->addChild(table_, 100);
    table_->reloadData();
    social::addTopBarCounters(this);
    return true;
}

void CLayerTask::fillLists() {
    // Taken afresh before each reload, since the rows are built from the records these lists hold.
    main_ = TaskManager::getInstance()->getMainTask();
    daily_ = TaskManager::getInstance()->getDailyTask();
}

void CLayerTask::onEnter() {
    engine::Layer::onEnter();
    container_->setScale(0.2f);
    engine::NotificationCenter::getInstance()->addObserver(this, kSingleUpdate,
                                                           [this](engine::Ref*) { resetTaskListView(); });
    TimeManager* clock = TimeManager::getInstance();
    int i = 0;
    // Rebuilds the list when the clock reaches 18:00:00 and 12:00:00, so rows that wait for a time
    // are checked again. The ids are kept because onExit() needs them to remove the observers.
    for (int hour : {18, 12})
        clockObservers_[i++] = clock->addObserver([this](TimeFormat) { resetTaskListView(); },
                                                  TimeFormat{-1, -1, -1, hour, 0, 0}, TimeObserverType_Pattern, false);
    NewGameGuideManager::Self()->fireTrigger("popupView");
}

void CLayerTask::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    hollin::popIn(container_);
}

void CLayerTask::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (TimeManager* clock = TimeManager::peekInstance())
        for (unsigned id : clockObservers_) clock->removeObserver(id);
    clockObservers_[0] = clockObservers_[1] = 0;
    NewGameGuideManager::Self()->fireTrigger("closeView");
    engine::Layer::onExit();
}

void CLayerTask::upDateNode(engine::Ref*) {
    PushManager::getInstance()->requestPush(0);
    changeSelectedTab(tab_);
}

void CLayerTask::resetTaskListView() {
    fillLists();
    // A scroll still running would move the list away from the offset set below.
    table_->stopAllActions();
    table_->reloadData();
    // The list shows its top again.
    float top = table_->getViewSize().height - table_->getContentSize().height;
    // The content height is read after the reload that changes it. Ten rows make 1570, so 440 -
    // 1570 = -1130 shows the first row; two rows make 314 and give 126, which is then held within
    // the table's own limits.
    top = std::min(std::max(top, table_->getMinContainerOffset().y), table_->getMaxContainerOffset().y);
    table_->setContentOffset(engine::Vec2(0, top), false);
}

void CLayerTask::changeSelectedTab(int tab) {
    tab_ = tab;
    resetTaskListView();
}

void CLayerTask::close() {
    // Keeps the board alive until the shrinking is over, since the window is closed by the last
    // step, 0.16 s later.
    engine::RefPtr<CLayerTask> self(this);
    container_->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.16f, 0.5f),
                                  engine::CallFunc::create([self] { social::closeWindowOf(self.get()); })}));
}

engine::Size CLayerTask::cellSizeForTable(engine::TableView*) { return kRowSize; }

ssize_t CLayerTask::numberOfCellsInTableView(engine::TableView*) { return static_cast<ssize_t>(shownTasks().size()); }

engine::TableViewCell* CLayerTask::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* row = table->dequeueCell();
    // A panel is built for one record, so a reused row is emptied and gets a new one.
    if (row)
        row->removeAllChildren();
    else
        row = engine::TableViewCell::create();
    const auto& list = shownTasks();
    if (idx < 0 || static_cast<size_t>(idx) >= list.size()) return row;
    if (TaskCell* cell = TaskCell::create(list[static_cast<size_t>(idx)], tab_ == 1, controlPriority_)) {
        // Half of the 827 x 147 panel; the row is 157 high, so the 10 points left over lie above
        // the panel.
        cell->setPosition(413.5f, 73.5f);
        row->addChild(cell, 0, 1000);
    }
    return row;
}
