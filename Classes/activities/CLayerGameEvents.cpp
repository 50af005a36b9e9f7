/*
 * Runs the timed events window as three parts that talk through notifications. A tapped event cell
 * posts its id; the entered event cells move their selection frame and the window loads that
 * event's tasks. A claim goes from the task cell to GameEventsManager, whose answer books the
 * reward and posts a reset; the window then reloads the tasks or, for an event that is over, posts
 * its removal to the column, which selects another one if it can. The selected id is shared by the
 * event cells, and observers live from onEnter() to onExit().
 */
#include "activities/CLayerGameEvents.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "activities/ActivityWidgets.h"
#include "activities/CLayerTask.h"
#include "base/Singleton.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CItem.h"
#include "data/GameData.h"
#include "generals/CLayerGeneralHandbook.h"
#include "generals/CLayerGetNewCardAnimation.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GameEventsManager.h"
#include "model/PushManager.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "social/CLayerReceiveItemWindow.h"
#include "social/SocialWindows.h"
#include "widgets/ItemAvatars.h"

using activities::fromCentre;

namespace {

const engine::Size kEventCellSize(126, 125);
const engine::Size kEventRowSize(126, 132);
const engine::Size kTaskCellSize(597, 158);
const engine::Size kColumnSize(135, 438.01f);
const engine::Size kTaskTableSize(598, 309);
constexpr const char* kCellSelected = "GameEventCellSelected";
// Sent without an object, unlike the other two, which carry the event id as an Integer: it means
// the event the window has open.
constexpr const char* kResetEvent = "ResetGameEvent";
constexpr const char* kRemoveEvent = "RemoveGameEvent";
constexpr int kItemTypeGeneral = 11;

int g_selectedEvent = 0;
hollin::ResetHook gSelection{"GameEventCell selection", hollin::ResetOrder::GameEventSelection,
                             [] { g_selectedEvent = 0; }, [] { return g_selectedEvent != 0; }};

void post(const char* name, int value) {
    engine::NotificationCenter::getInstance()->postNotification(name, engine::Integer::create(value));
}

int intOf(engine::Ref* object) {
    auto* value = dynamic_cast<engine::Integer*>(object);
    return value ? value->getValue() : 0;
}

void fireSelect() { NewGameGuideManager::Self()->fireTrigger("select"); }

// The hour of a period as two digits and ":00".
std::string hourText(const std::string& hour) {
    int h = StringToInt(hour);
    return (h < 10 ? "0" : "") + std::to_string(h) + ":00";
}

// Touch handlers of a cell that scales while pressed and ignores a drag of
// more than 10 points vertically; `tap` runs on a release that is no drag.
void pressable(CommonUtils::ButtonNode* cell, bool& dragged, engine::Vec2& start, std::function<void()> tap) {
    // `dragged` and `start` are captured by reference, so they must live as long as the handlers;
    // both callers pass members of the cell that holds them. A touch outside the node is turned
    // down before either is changed.
    cell->setTouchBegan([&dragged, &start](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
        if (!node->isTouchInNode(touch)) return false;
        dragged = false;
        start = touch->getLocation();
        node->setScale(0.98f);
        return true;
    });
    cell->setTouchMoved([&dragged, &start](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
        // The flag sticks for the rest of the touch: going from y 300 to 311 marks a drag even if
        // the finger comes back, while 310 does not. While the guide is showing no drag is marked,
        // so a slipping finger still counts as a tap.
        if (std::fabs(touch->getLocation().y - start.y) > 10 && !NewGameGuideManager::Self()->isShowingGuide())
            dragged = true;
        node->setScale(node->isTouchInNode(touch) ? 0.98f : 1.0f);
    });
    cell->setTouchEnded([&dragged, tap](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
        node->setScale(1.0f);
        // The flag is read and cleared before tap() runs, so nothing of the cell is used after the
        // action.
        const bool wasDrag = dragged;
        dragged = false;
        if (!wasDrag && node->isTouchInNode(touch)) tap();
    });
    cell->setTouchCancelled([&dragged](CommonUtils::ButtonNode* node, engine::Touch*, engine::Event*) {
        node->setScale(1.0f);
        dragged = false;
    });
}

}  // namespace

std::string eventPeriod(const std::string& format, const std::string& start, const std::string& end) {
    // Resizing to 4 parts fills a short time with empty strings, which keeps the indexes below in
    // range. Part 0, the year, is left out: "y/5/3/8" to "y/5/10/20" passes 5, 3, 08:00, 5, 10 and
    // 20:00 to the format.
    auto s = split(start, "/"), e = split(end, "/");
    s.resize(4);
    e.resize(4);
    return formatText(format, s[1], s[2], hourText(s[3]), e[1], e[2], hourText(e[3]));
}

std::string claimMessage(int result) {
    switch (result) {
        case 0: return "";
        case 1: return "This event has not completed.";
        case 2: return "This event has not begun.";
        case 3: return "Battle data submitted";
        case 4: return "Can't find the battle";
        case 5: return "Battle is over";
        case 6: return "Server Error";
        default: return activities::text("领取导常,未定义错误");
    }
}

// ---------------------------------------------------------------- event cell

int GameEventCell::selectedEvent() { return g_selectedEvent; }

GameEventCell* GameEventCell::create(int eventId, int priority) {
    return engine::make<GameEventCell>(&GameEventCell::init, eventId, priority);
}

bool GameEventCell::init(int eventId, int priority) {
    if (!ButtonNode::init(kEventCellSize)) return false;
    eventId_ = eventId;
    setName("event" + std::to_string(eventId));
    setPriority(priority);
    const GameEventData* row = GameEventsData::Self()->getGameEventsData(eventId);
    std::string icon = row ? row->icon : "0";
    addChild(CommonUtils::loadSprite(icon.empty() || icon == "0" ? "110008_icon.png" : icon));
    addChild(CommonUtils::loadSprite("jing_cai_huo_dong_kuang.png"), 1);
    auto* plate = CommonUtils::loadSprite("jing_cai_huo_dong_bei_jing_2.png");
    plate->setPosition(0, -43);
    addChild(plate, 2);
    auto* name = activities::label(row ? row->name : "", 20, engine::Color3B(255, 135, 38));
    name->setName("name");
    name->setPosition(0, -43);
    addChild(name, 3);
    frame_ = social::nineSlice("ji_ce_pei_zhi_xuan_zhong_1.png",
                               engine::Size(kEventCellSize.width + 12, kEventCellSize.height + 12));
    frame_->setName("selection");
    // A cell built after the selection was posted, such as one scrolled into view, missed the
    // message and takes its state from the shared id.
    frame_->setVisible(g_selectedEvent == eventId);
    addChild(frame_, 4);
    dot_ = CommonUtils::loadSprite("zhu_jie_mian_hong_dian.png");
    dot_->setName("dot");
    dot_->setPosition(45, 45);
    dot_->setVisible(GameEventsManager::Self()->isCanFinishGameEvent(eventId));
    addChild(dot_, 5);
    // The tap does not mark the cell itself. The posted id comes back through the observer set in
    // onEnter(), so the old cell loses its frame by the same message that gives this one its own.
    pressable(this, dragged_, start_, [this] {
        fireSelect();
        post(kCellSelected, eventId_);
    });
    return true;
}

void GameEventCell::onEnter() {
    ButtonNode::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kCellSelected,
                                                           [this](engine::Ref* o) { selected(intOf(o)); });
    scheduleUpdate();
}

void GameEventCell::onExit() {
    unscheduleUpdate();
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    ButtonNode::onExit();
}

void GameEventCell::update(float) { dot_->setVisible(GameEventsManager::Self()->isCanFinishGameEvent(eventId_)); }

void GameEventCell::selected(int eventId) {
    // Each entered cell handles the same message and writes the same id again, which changes
    // nothing; what differs is the frame, shown where the ids match.
    gSelection.touch();
    g_selectedEvent = eventId;
    frame_->setVisible(eventId == eventId_);
}

// ---------------------------------------------------------------- column

GameEventTableView* GameEventTableView::create(int priority) {
    return engine::make<GameEventTableView>(&GameEventTableView::init, priority);
}

bool GameEventTableView::init(int priority) {
    engine::Layer::init();
    setName("column");
    controlPriority_ = priority - 1;
    // A copy taken once: the column loses events through removeGameEvent() but gains none while it
    // is open. It must be filled before reloadData(), which asks this object for the number of
    // rows.
    events_ = GameEventsManager::Self()->getGameEvents();
    table_ = engine::TableView::create(this, kColumnSize);
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setTouchPriority(controlPriority_);
    table_->setPosition(-kColumnSize.width / 2, -kColumnSize.height / 2);
    addChild(table_, 100, 1001);
    table_->reloadData();
    return true;
}

void GameEventTableView::onEnter() {
    engine::Layer::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kRemoveEvent,
                                                           [this](engine::Ref* o) { removeGameEvent(intOf(o)); });
}

void GameEventTableView::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

void GameEventTableView::removeGameEvent(int eventId) {
    auto it = std::find(events_.begin(), events_.end(), eventId);
    if (it == events_.end()) return;
    const int at = static_cast<int>(it - events_.begin());
    events_.erase(it);
    table_->reloadData();
    // The place was taken before the erase and the size after it: removing index 2 of 5 events
    // asks with 2 and 4. A negative answer posts nothing. The post follows the reload so that
    // newly built cells can hear it.
    const int next = gameevents::selectionAfterRemoval(at, static_cast<int>(events_.size()));
    if (next >= 0) post(kCellSelected, events_[static_cast<size_t>(next)]);
}

engine::Size GameEventTableView::cellSizeForTable(engine::TableView*) { return kEventRowSize; }

ssize_t GameEventTableView::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(events_.size());
}

engine::TableViewCell* GameEventTableView::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* row = table->dequeueCell();
    // An event cell is tied to one event when it is made and has no way to take another, so a
    // reused row is emptied and gets a new cell.
    if (row)
        row->removeAllChildren();
    else
        row = engine::TableViewCell::create();
    if (idx < 0 || static_cast<size_t>(idx) >= events_.size()) return row;
    if (GameEventCell* cell = GameEventCell::create(events_[static_cast<size_t>(idx)], controlPriority_)) {
        cell->setPosition(kEventRowSize.width / 2, kEventRowSize.height / 2);
        row->addChild(cell, 0, 1000);
    }
    return row;
}

// ---------------------------------------------------------------- task cell

GameEventTaskCell* GameEventTaskCell::create(int taskId, int priority) {
    return engine::make<GameEventTaskCell>(&GameEventTaskCell::init, taskId, priority);
}

bool GameEventTaskCell::init(int taskId, int priority) {
    if (!ButtonNode::init(kTaskCellSize)) return false;
    priority_ = priority;
    setPriority(priority);
    initWithUI();
    pressable(this, dragged_, start_, [this] {
        fireSelect();
        if (GameEventsManager::Self()->finishedTask(taskId_)) social::toast("该任务已完成");
    });
    stateChange(taskId, -1);
    return true;
}

// Makes the child nodes once, without task data; stateChange() fills them and may do so again for
// another task when the row is reused.
void GameEventTaskCell::initWithUI() {
    addChild(CommonUtils::loadSprite("bac_yun_ying_huo_dong_done.png"));
    auto* plate = CommonUtils::loadSprite("ren_wu_ming_kuang.png");
    plate->setPosition(-150, 45);
    addChild(plate, 1);
    text_ = activities::label("", 26, engine::Color3B(255, 255, 255));
    text_->setName("text");
    text_->setPosition(-150, 45);
    addChild(text_, 2);
    UIConfig* layout = UIConfig::Self();
    auto* caption = activities::label(activities::text("奖励："), 26, engine::Color3B(118, 48, 3));
    caption->setPosition(layout->getData("GameEventTaskCell_rewardText").position);
    addChild(caption, 2);
    rewards_ = engine::Node::create();
    rewards_->setName("rewards");
    rewards_->setPosition(layout->getData("GameEventTaskCell_lootNode").position);
    addChild(rewards_, 2);
    // Turns a point measured from the cell's top left corner, y downwards, into one seen from its
    // centre: (484.5, 99) becomes (186, -20).
    auto inCell = [](float x, float y) {
        return engine::Vec2(x - kTaskCellSize.width / 2, kTaskCellSize.height / 2 - y);
    };
    // Both states start with the same picture; stateChange() exchanges them when the task can be
    // claimed. A tap before that still reaches postSelect(), which answers with a toast.
    button_ = activities::button(
        "claim", "jun_tuan_hui_an.png", "jun_tuan_hui_an.png",
        [this] {
            postSelect();
            fireSelect();
        },
        priority_ - 1, "you_xiang_ling_qu_zi.png");
    button_->setPosition(inCell(484.5f, 99));
    addChild(button_, 3);
    progress_ = activities::label("", 27, engine::Color3B(118, 48, 3));
    progress_->setName("progress");
    progress_->setPosition(inCell(483, 44.66f));
    addChild(progress_, 3);
    mark_ = CommonUtils::loadSprite("txt_yi_huo_de_02.png");
    mark_->setName("obtained");
    mark_->setPosition(inCell(481.5f, 79));
    addChild(mark_, 3);
}

void GameEventTaskCell::onEnter() {
    ButtonNode::onEnter();
    if (position_ < 0 || position_ > 4) return;
    // The first five rows of a freshly selected event slide in one by one.
    const engine::Vec2 at = getPosition();
    // The cell starts two widths to the right, waits 0.04 s times its row index, moves in 0.08 s
    // to half a width from its target and then jumps onto it. Row 3 with its target at x 298.5
    // waits 0.12 s at 1492.5 and runs to 597. The target is read from getPosition(), so the cell
    // must be placed before it enters.
    setPosition(at.x + kTaskCellSize.width * 2, at.y);
    runAction(
        engine::Sequence::create({engine::DelayTime::create(0.04f * static_cast<float>(position_)),
                                  engine::MoveTo::create(0.08f, engine::Vec2(at.x + kTaskCellSize.width * 0.5f, at.y)),
                                  engine::CallFunc::create([this, at] { setPosition(at); })}));
}

void GameEventTaskCell::onExit() {
    closer_ = nullptr;
    ButtonNode::onExit();
}

void GameEventTaskCell::showRewardList(const std::string& loot) {
    rewards_->removeAllChildren();
    float x = 0;
    for (const auto& [item, count] : taskLoot(loot)) {
        if (CItemAvatar* avatar = CItemAvatar::create(item, count, false, false, priority_ - 1)) {
            float width = avatar->getContentSize().width;
            // Scales the avatar to 68 points wide (a width of 136 gives 0.5); the check avoids a
            // division by zero.
            if (width > 0) avatar->setScale(68 / width);
            avatar->setPosition(x, 0);
            rewards_->addChild(avatar);
        }
        x += 92;
    }
}

// Binds the cell to a task, both at creation and when its row is reused, so each branch has to set
// the visibility of mark, button and progress: the values may be left from another task.
// `position` is the row's index while rows slide in, else -1, and takes effect at the next
// onEnter().
void GameEventTaskCell::stateChange(int taskId, int position) {
    taskId_ = taskId;
    position_ = position;
    setName("task" + std::to_string(taskId));
    GameEventsManager* model = GameEventsManager::Self();
    const GameEventsTaskData* row = GameEventsData::Self()->getGameEventsTaskData(taskId);
    showRewardList(row ? row->loot : "");
    text_->setString(row ? row->text : "");
    if (model->finishedTask(taskId)) {
        mark_->setVisible(true);
        button_->setVisible(false);
        progress_->setVisible(false);
        return;
    }
    const bool bright = model->taskCanFinish(taskId);
    auto* normal = dynamic_cast<engine::Sprite*>(button_->getChildByTag(CommonUtils::kButtonNormalTag));
    auto* pressed = dynamic_cast<engine::Sprite*>(button_->getChildByTag(CommonUtils::kButtonPressedTag));
    if (normal)
        normal->setDisplayFrame(
            CommonUtils::loadSpriteFrame(bright ? "jun_tuan_geng_xing_an.png" : "jun_tuan_hui_an.png"));
    if (pressed)
        pressed->setDisplayFrame(
            CommonUtils::loadSpriteFrame(bright ? "jun_tuan_geng_xing_an_down.png" : "jun_tuan_hui_an.png"));
    const int target = model->getTaskProgressMax(taskId);
    // Progress past the goal is cut to it: 7 of 5 reads "5/5".
    progress_->setString(formatText("%d/%d", std::min(model->getTaskProgressCurrent(taskId), target), target));
    mark_->setVisible(false);
    button_->setVisible(true);
    progress_->setVisible(true);
}

void GameEventTaskCell::postSelect() {
    GameEventsManager* model = GameEventsManager::Self();
    if (!model->taskCanFinish(taskId_)) {
        social::toast("活动未开启");
        return;
    }
    // Blocked after the check above, because the early return has no matching resumeTouch(); from
    // here on the answer gives it back.
    CommonUtils::blockTouch();
    const GameEventsTaskData* row = GameEventsData::Self()->getGameEventsTaskData(taskId_);
    // Copied now: by the time the answer comes, the row may have been bound to another task and
    // taskId_ may differ. `self` keeps the cell alive until then.
    const std::string text = row ? row->text : "", loot = row ? row->loot : "";
    engine::RefPtr<GameEventTaskCell> self(this);
    model->finishTask(taskId_, [self, text, loot](int, GameEventTaskErrorType result, const std::string& payload) {
        // Every outcome gives the touch back, whatever the answer held.
        CommonUtils::resumeTouch();
        if (result != GameEventTask_Claimed) {
            WindowManager::Self()->alert(claimMessage(result));
            // After a refused claim the event info is reset through the manager, and the panel is
            // told to reload only if that reports success.
            GameEventsManager::Self()->resetGameEventInfo([](bool ok) {
                if (ok) engine::NotificationCenter::getInstance()->postNotification(kResetEvent);
            });
            return;
        }
        bool newItem = false;
        int general = 0;
        // The entries booked come from the server's payload, while the plain reward window below
        // lists the row's `loot`. An entry's general id goes before its item type, and with
        // several generals the last one is revealed.
        for (const auto& entry : gameevents::parseReward(payload)) {
            _ItemInfo info;
            info.itemId = entry.itemId;
            info.count = entry.count;
            info.time = entry.time;
            Backpack::pSelf()->add_Item(entry.itemId, info, "");
            // Ids 10, 20 and 30 are booked like the rest but don't count as a new item.
            if (entry.itemId != 10 && entry.itemId != 20 && entry.itemId != 30) newItem = true;
            const CItem* item = GameData::ItemData()->getElementByID(entry.itemId);
            if (entry.generalId != 0)
                general = entry.generalId;
            else if (item && item->getItemType() == kItemTypeGeneral)
                general = entry.itemId;
        }
        if (newItem) DB_User::GetData()->getNewItemSuccess(0);
        const std::string title = formatText(activities::text("完成：%s"), text);
        engine::Scene* scene = WindowManager::sceneToShowOn("GameEventTaskCell");
        if (general != 0 && scene) {
            self->general_ = general;
            // Two callbacks work together here. The reveal gets `done`, through which
            // callShowFinish() stores the closer it is handed; the cover's callback runs that
            // closer through afterGetNewGeneral() and then shows the reward window. The cover's
            // callback holds `self`, so the cell outlives a row that the reset below may drop.
            auto* done = engine::CallFuncO::create(self.get(), &GameEventTaskCell::callShowFinish, nullptr);
            if (auto* reveal = CLayerGetNewCardAnimation::create(
                    CLayerGetNewCardAnimation::paramAdapter(general, 1, 0, 0, done), self->priority_ - 100))
                scene->addChild(reveal, hollin::kOverlayZ);
            if (auto* cover = CLayerCoverHandbook::create(
                    self->priority_ - 100, engine::CallFunc::create([self, title, general] {
                        self->afterGetNewGeneral();
                        // A general from an event task is shown under the task's title.
                        auto* list = engine::Array::createWithObjects(
                            {engine::String::create(title), engine::String::create(std::to_string(general) + ",1")});
                        WindowManager::Self()->addWindow(CLayerReceiveItemWindow::create, list);
                    }))) {
                cover->setName("cover");
                scene->addChild(cover, hollin::kOverlayZ);
            }
        } else {
            auto* list =
                engine::Array::createWithObjects({engine::String::create(title), engine::String::create(loot)});
            WindowManager::Self()->addWindow(CLayerReceiveItemWindow::create, list);
        }
        // Posted on both paths after the reward is booked and the windows are added, since the
        // reload it causes may rebind or remove this very cell.
        engine::NotificationCenter::getInstance()->postNotification(kResetEvent);
    });
}

void GameEventTaskCell::callShowFinish(engine::Ref* closer) {
    // The reveal gives back the touch lock it holds itself.
    closer_ = engine::as<engine::CallFunc>(closer);
}

void GameEventTaskCell::afterGetNewGeneral() {
    // The closer is taken out of the member before it runs, so a second call, or one made while it
    // runs, finds null.
    engine::RefPtr<engine::CallFunc> closer = std::move(closer_);
    closer_ = nullptr;
    if (closer) closer->execute();
}

// ---------------------------------------------------------------- window

CLayerGameEvents* CLayerGameEvents::create(engine::Ref*, int priority) {
    PushManager::getInstance()->requestPush(0);
    return engine::make<CLayerGameEvents>(&CLayerGameEvents::init, priority);
}

bool CLayerGameEvents::init(int priority) {
    engine::Layer::init();
    // Each level of controls goes one lower. With -100 given, the window takes touches at -100,
    // the task table and its cells use -101, and the claim buttons and the column -102.
    priority_ = priority - 1;
    hollin::takeTouches(this, priority);
    return initWithUI();
}

bool CLayerGameEvents::initWithUI() {
    // Size and picture are set before the base method builds the frame; titleImage_ and container_
    // are used after it has succeeded.
    frameSize_ = engine::Size(874, 533);
    frameImage_ = "ji_ce_bei_jing.png";
    if (!WindowFrame::initWithUI()) return false;
    titleImage_->setDisplayFrame(CommonUtils::loadSpriteFrame("txt_jing_cai_huo_dong.png"));

    auto* left = social::nineSlice("ren_wu_xin_xi_hua_wen.png", engine::Size(157, 466));
    left->setPosition(-340, -30);
    container_->addChild(left, 20);
    column_ = GameEventTableView::create(priority_);
    column_->setPosition(-340, -30);
    container_->addChild(column_, 21);
    auto* right = social::nineSlice("ren_wu_xin_xi_hua_wen.png", engine::Size(624, 466));
    right->setPosition(70, -30);
    container_->addChild(right, 20);
    auto* panel = social::nineSlice("jing_cai_huo_dong_bei_jing_3.png", engine::Size(500, 124));
    panel->setPosition(70, 130);
    container_->addChild(panel, 21);
    date_ = engine::Node::create();
    date_->setName("date");
    date_->setPosition(70, 170);
    container_->addChild(date_, 22);
    description_ = engine::Node::create();
    description_->setName("description");
    description_->setPosition(70, 140);
    container_->addChild(description_, 22);
    table_ = engine::TableView::create(this, kTaskTableSize);
    table_->setName("tasks");
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setTouchPriority(priority_);
    table_->setPosition(70 - kTaskTableSize.width / 2, -250);
    container_->addChild(table_, 22);
    return true;
}

void CLayerGameEvents::onEnter() {
    WindowFrame::onEnter();
    // The observers have to be in place before onEnterTransitionDidFinish() posts the first
    // selection, or the right side would stay empty.
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, kCellSelected, [this](engine::Ref* o) { loadTaskPanel(intOf(o)); });
    centre->addObserver(this, kResetEvent, [this](engine::Ref*) { resetGameEvent(); });
    NewGameGuideManager::Self()->fireTrigger("popupView");
}

void CLayerGameEvents::onEnterTransitionDidFinish() {
    WindowFrame::onEnterTransitionDidFinish();
    // Each opening starts with the first event, whatever id the cells still share from an earlier
    // window. With no events nothing is posted and event_ stays 0.
    const auto& events = column_->shownEvents();
    if (!events.empty()) post(kCellSelected, events.front());
    container_->setScale(1.0f);
    hollin::popIn(container_);
}

void CLayerGameEvents::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    unscheduleKeyed("closeAnimate");
    NewGameGuideManager::Self()->fireTrigger("closeView");
    WindowFrame::onExit();
}

void CLayerGameEvents::loadTaskPanel(int eventId) {
    // Set before the reload, because tableCellAtIndex() reads the flag while it makes the rows.
    // The slowest of the five sliding rows needs 4 x 0.04 + 0.08 = 0.24 s; at 0.5 s the flag goes
    // off, so rows scrolled in later appear without sliding.
    animateRows_ = true;
    tasks_ = GameEventsManager::Self()->getGameEventTask(eventId);
    event_ = eventId;
    table_->reloadData();
    taskPanelUpDate(eventId);
    scheduleOnceKeyed(
        "closeAnimate", [this](float) { animateRows_ = false; }, 0.5f);
}

void CLayerGameEvents::taskPanelUpDate(int eventId) {
    date_->removeAllChildren();
    description_->removeAllChildren();
    const GameEventData* row = GameEventsData::Self()->getGameEventsData(eventId);
    if (!row) return;
    std::string text = row->text;
    // The text holds line breaks as a backslash and an n, two characters; each pair becomes one
    // real newline and the search goes on behind it.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    auto* description = engine::LabelTTF::create(text, activities::kFont, 25, engine::Size(480, 55),
                                                 engine::TextAlignment::Center, engine::VerticalTextAlignment::Top);
    description->setName("text");
    description->setColor(engine::Color3B(255, 216, 0));
    description->setAnchorPoint(engine::Vec2(0.5f, 1));
    description_->addChild(description);
    auto* period =
        activities::label(eventPeriod(activities::text("%s月%s日%s--%s月%s日%s"), row->startTime, row->endTime), 26,
                          engine::Color3B(255, 255, 255));
    period->setName("text");
    date_->addChild(period);
}

void CLayerGameEvents::resetGameEvent() {
    GameEventsManager* model = GameEventsManager::Self();
    // An event that is over is not reloaded. The column removes it and, if another can be
    // selected, posts that one, which brings loadTaskPanel() for the new event.
    if (model->overTime(event_)) {
        post(kRemoveEvent, event_);
        return;
    }
    tasks_ = model->getGameEventTask(event_);
    if (!tasks_.empty()) table_->reloadData();
}

engine::Size CLayerGameEvents::cellSizeForTable(engine::TableView*) { return kTaskCellSize; }

ssize_t CLayerGameEvents::numberOfCellsInTableView(engine::TableView*) { return static_cast<ssize_t>(tasks_.size()); }

engine::TableViewCell* CLayerGameEvents::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* row = table->dequeueCell();
    if (!row) row = engine::TableViewCell::create();
    if (idx < 0 || static_cast<size_t>(idx) >= tasks_.size()) return row;
    const int task = tasks_[static_cast<size_t>(idx)];
    const int position = animateRows_ ? static_cast<int>(idx) : -1;
    // Unlike the column, a reused row keeps its cell, found by tag 1000, and binds it to the new
    // task.
    if (auto* cell = dynamic_cast<GameEventTaskCell*>(row->getChildByTag(1000))) {
        cell->stateChange(task, position);
        return row;
    }
    if (GameEventTaskCell* cell = GameEventTaskCell::create(task, priority_)) {
        // create() left the position at -1; the real one is given before addChild(), because
        // onEnter() decides by it whether to slide.
        cell->stateChange(task, position);
        cell->setPosition(kTaskCellSize.width / 2, kTaskCellSize.height / 2);
        row->addChild(cell, 0, 1000);
    }
    return row;
}
