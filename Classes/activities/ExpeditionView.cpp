/*
 * Builds the expedition window: a row of tab buttons, a table page for the chosen tab, and cells
 * that draw a slot's state and let the player send, cancel or claim. The slots and counts come
 * from CExpeditionConfig; the page turns them into a list and the cells work on copies. Changes
 * travel as the ExpeditionInfoChange notification, on which the page rebuilds its table and the
 * window refreshes its idle count and dots. A running cell counts down by itself and, once the
 * time is up, has the page post that notification outside the cell's own update.
 */
#include "activities/ExpeditionView.h"

#include <utility>

#include "activities/ActivityWidgets.h"
#include "activities/ExpeditionPopups.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CGlobalConfig.h"
#include "data/GameData.h"
#include "hub/CLayerVipPage.h"
#include "model/DB_User.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/ItemAvatars.h"

using activities::fromCentre;

namespace {

// The height of 156 fixes the centre a cell draws around. The panel in refreshItems and the row
// step in cellSizeForTable both take 18 off, giving 138, so change the two together or the panels
// will overlap or drift apart.
const engine::Size kCellSize(835, 156);
// With a row step of 138, a height of 434 shows three whole rows (414) and the edge of a fourth.
const engine::Size kTableSize(834.99f, 434);
// Sent without an argument, so it clears whichever tab buttons are listening, including the one
// that posted it.
constexpr const char* kUnselected = "ExpeditionRadioButton_Unselected";
// Posted here after a start, when a countdown ends and after a list refresh. The page and the
// window listen separately, so neither needs a pointer to the other for this.
constexpr const char* kInfoChange = "ExpeditionInfoChange";

const char* tabPicture(int tab) {
    static const char* const kPictures[] = {"txt_zheng_tao_lin_xian_1h.png", "txt_zheng_tao_lin_jun_4h.png",
                                            "txt_zheng_tao_lin_zhou_8h.png", "txt_zheng_tao_lin_guo_12h.png"};
    // An out-of-range tab falls back to the first picture: with four rows, tab 4 or -1 gives the
    // 1h one. expedition::kRowCount must not exceed the four entries here.
    return tab >= 0 && tab < expedition::kRowCount ? kPictures[tab] : kPictures[0];
}

// The slot look of a nation: its label and its suit; null for another nation.
struct NationLook {
    const char* label;
    const char* suit;
};
// The looks are static, so the returned pointer stays valid after the call. The nation numbers are
// not contiguous: 4, 5 and 6 give null, and the cell then draws neither label nor suit.
const NationLook* nationLook(int nation) {
    static const NationLook kSpade{"ming_jiang_shi_lian_wei_zi.png", "icon_hei_tao_new.png"};
    static const NationLook kHeart{"ming_jiang_shi_lian_shu_zi.png", "icon_hong_tao_new.png"};
    static const NationLook kDiamond{"ming_jiang_shi_lian_wu_zi.png", "icon_fang_pian_new.png"};
    static const NationLook kClub{"ming_jiang_shi_lian_xiong_zi.png", "icon_mei_hua_new.png"};
    switch (nation) {
        case 1: return &kSpade;
        case 2: return &kHeart;
        case 3: return &kDiamond;
        case 7: return &kClub;
        default: return nullptr;
    }
}

// The open levels of the three slots that open with the account level.
std::vector<int> lockedSlotLevels() {
    // A row missing from the unlock table is skipped, so the list can hold fewer than three levels
    // and its positions then no longer match rows 8, 9 and 10.
    std::vector<int> levels;
    for (int row : {8, 9, 10})
        if (const CSystemUnlock* unlock = GameData::SystemUnlockData()->getElementByID(row))
            levels.push_back(unlock->getOpenLevel());
    return levels;
}

// A free function that touches no window state, so it can be called after the window has been
// asked to close.
void fire(const char* trigger) { NewGameGuideManager::Self()->fireTrigger(trigger); }

}  // namespace

// ---------------------------------------------------------------- tab button

ExpeditionRadioButton* ExpeditionRadioButton::create(int tab, int priority, std::function<void(int)> callback) {
    return engine::make<ExpeditionRadioButton>(&ExpeditionRadioButton::init, tab, priority, std::move(callback));
}

// Starts unselected: the arrow, green bar and selected text are hidden. The texts are added at
// order 2 so that they stay above the button and the bar.
bool ExpeditionRadioButton::init(int tab, int priority, std::function<void(int)> callback) {
    engine::Node::init();
    tab_ = tab;
    callback_ = std::move(callback);
    arrow_ = CommonUtils::loadSprite("jun_tuan_jian_tou.png");
    arrow_->setRotation(270);
    arrow_->setPosition(0, -30);
    arrow_->setVisible(false);
    addChild(arrow_);
    if (auto* b = activities::button(
            "button", "bac_blue_heng_03.png", "bac_blue_heng_03.png", [this] { selected(); }, priority))
        addChild(b);
    bar_ = CommonUtils::loadSprite("bac_green_heng_03.png");
    bar_->setVisible(false);
    addChild(bar_);
    plainText_ = CommonUtils::loadSprite(tabPicture(tab));
    addChild(plainText_, 2);
    selectedText_ = CommonUtils::loadSprite(tabPicture(tab));
    selectedText_->setVisible(false);
    addChild(selectedText_, 2);
    return true;
}

void ExpeditionRadioButton::onEnter() {
    engine::Node::onEnter();
    // The handler holds a bare this, so the observer must be removed in onExit before the button
    // can be destroyed.
    engine::NotificationCenter::getInstance()->addObserver(this, kUnselected,
                                                           [this](engine::Ref*) { showSelected(false); });
}

void ExpeditionRadioButton::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Node::onExit();
}

// Changes only the look. It neither tells the other tabs nor runs the callback; selected() does
// both.
void ExpeditionRadioButton::showSelected(bool on) {
    selectedText_->setVisible(on);
    plainText_->setVisible(!on);
    bar_->setVisible(on);
    arrow_->setVisible(on);
}

void ExpeditionRadioButton::selected() {
    // Holds a reference for the whole call, because the notification and the callback run other
    // code that could release this button before the last lines are done.
    engine::RefPtr<ExpeditionRadioButton> keep(this);
    // Clear first, then light up: this button hears its own notification, so in the reverse order
    // it would end up unselected too.
    engine::NotificationCenter::getInstance()->postNotification(kUnselected);
    showSelected(true);
    if (callback_) callback_(tab_);
}

// ---------------------------------------------------------------- cell

ExpeditionViewCell* ExpeditionViewCell::create(int tab, int index, int priority, std::function<void()> finished) {
    return engine::make<ExpeditionViewCell>(&ExpeditionViewCell::init, tab, index, priority, std::move(finished));
}

// Makes only an empty cell with a node at its centre, (417.5, 78). Nothing is visible until
// refreshItems is called.
bool ExpeditionViewCell::init(int tab, int index, int priority, std::function<void()> finished) {
    engine::TableViewCell::init();
    tab_ = tab;
    index_ = index;
    priority_ = priority;
    finished_ = std::move(finished);
    setContentSize(kCellSize);
    inner_ = engine::Node::create();
    inner_->setPosition(kCellSize.width / 2, kCellSize.height / 2);
    addChild(inner_);
    return true;
}

void ExpeditionViewCell::onExit() {
    // Stops the countdown when the cell leaves the scene. refreshItems is where it gets scheduled
    // again.
    unscheduleUpdate();
    updating_ = false;
    engine::TableViewCell::onExit();
}

void ExpeditionViewCell::setButton(const char* name, const std::string& caption, std::function<void()> action) {
    buttonNode_->removeAllChildren();
    // The name also picks the colour: "cancel" gets the red pictures, any other name the green
    // ones. Renaming that button would turn it green.
    const bool red = std::string(name) == "cancel";
    const std::string normal = red ? "button_zheng_fang_hong_09.png" : "button_zheng_fang_lv_09.png";
    const std::string pressed = red ? "button_zheng_fang_hong_09_down.png" : "button_zheng_fang_lv_09_down.png";
    if (auto* b = activities::button(name, normal, pressed, std::move(action), priority_, caption, false))
        buttonNode_->addChild(b);
}

// Redraws the cell from scratch for one slot. It drops the old nodes, derives the state from the
// server data and the clock, then builds either the short locked look or the full one with a
// button that fits the state.
void ExpeditionViewCell::refreshItems(const _expeditionBattleInfo& slot, int tab, int index) {
    // Keeps a copy, since the page replaces its slot list before the table lets go of the old
    // cells, and a cell still reads its slot in update.
    slot_ = slot;
    tab_ = tab;
    index_ = index;
    setName("slot" + std::to_string(index));
    inner_->removeAllChildren();
    // Cancels a countdown left from an earlier fill, so that a cell now showing an idle or
    // finished slot does not go on ticking.
    unscheduleUpdate();
    updating_ = false;
    // These two pointed at children just removed. The locked look returns without making new ones,
    // which is why showRemaining tests both.
    timeLabel_ = nullptr;
    bar_ = nullptr;
    // The clock is read once, so the chosen state and the first remaining time shown are based on
    // the same moment.
    const long now = DB_User::GetData()->getTime();
    state_ = expedition::slotState(slot_, now);

    auto* panel = social::nineSlice("bac_yuan_zheng_kai_qi.png", engine::Size(kCellSize.width, kCellSize.height - 18));
    inner_->addChild(panel);
    if (state_ == expedition::SlotState::Locked) {
        auto* caption = CommonUtils::loadSprite("txt_ji_kai_qi.png");
        // Positions here are measured from the cell's left and top edges and converted to the
        // centred node: x is 430.5 - 417.5 = 13 and y is 78 - 84 = -6.
        caption->setPosition(430.5f - kCellSize.width / 2, kCellSize.height / 2 - 84);
        inner_->addChild(caption);
        auto* level = engine::LabelBMFont::create(std::to_string(slot_.openLevel), "num_jun_tuan_new_new_05.fnt");
        level->setName("openLevel");
        level->setPosition(360 - kCellSize.width / 2, kCellSize.height / 2 - 85.5f);
        inner_->addChild(level);
        return;
    }

    auto* rewards = engine::Node::create();
    rewards->setName("rewards");
    rewards->setPosition(-150, -20);
    inner_->addChild(rewards);
    for (size_t i = 0; i < slot_.rewards.size(); ++i) {
        const auto& r = slot_.rewards[i];
        if (CItemAvatar* card = CItemAvatar::create(r.itemId, r.count, false, false, priority_)) {
            card->setScale(0.78f);
            // Cards sit 84 apart. The index is that of the reward, so one whose card could not be
            // made leaves a gap instead of shifting the rest.
            card->setPosition(static_cast<float>(i) * 84, 0);
            rewards->addChild(card);
        }
    }
    if (const NationLook* look = nationLook(slot_.nation)) {
        auto* nation = CommonUtils::loadSprite(look->label);
        nation->setPosition(-360, 40);
        inner_->addChild(nation);
        auto* suit = CommonUtils::loadSprite(look->suit);
        suit->setName("suit");
        suit->setPosition(-300, 40);
        inner_->addChild(suit);
    }
    nameLabel_ = activities::label(slot_.name, 24, engine::Color3B(255, 234, 198));
    nameLabel_->setName("name");
    nameLabel_->setPosition(-200, 45);
    inner_->addChild(nameLabel_);

    auto* general = engine::Node::create();
    general->setName("general");
    general->setPosition(-360, -25);
    inner_->addChild(general);
    bar_ = engine::ProgressTimer::create(CommonUtils::loadSprite("jin_du_tiao_yuan_zheng.png"));
    bar_->setType(engine::ProgressTimerType::Bar);
    // Anchored at the left edge and changing only in width, the bar fills from left to right.
    bar_->setMidpoint(engine::Vec2(0, 0.5f));
    bar_->setBarChangeRate(engine::Vec2(1, 0));
    bar_->setPosition(120, -10);
    inner_->addChild(bar_);
    timeLabel_ = activities::label(FormatTime(0), 20, engine::Color3B(255, 255, 255));
    timeLabel_->setName("time");
    timeLabel_->setPosition(120, -40);
    inner_->addChild(timeLabel_);
    buttonNode_ = engine::Node::create();
    buttonNode_->setPosition(330, 0);
    inner_->addChild(buttonNode_);

    const char* progressText = "txt_sheng_yu_shi_jian_huang.png";
    // Has no default picture: every case below must set it, as it is loaded after the switch.
    const char* status = nullptr;
    switch (state_) {
        case expedition::SlotState::Running:
            general->addChild(GeneralItemAvatar::create(slot_.generalId));
            status = "txt_yuan_zheng_zhong.png";
            setButton("cancel", "txt_qu_xiao_07.png", [this] { eventGeneralUnselect(); });
            // Draws the first value at once, so the label does not show the zero it was created
            // with until the next frame.
            showRemaining(slot_.endTime - now);
            updating_ = true;
            scheduleUpdate();
            break;
        case expedition::SlotState::Finished: {
            general->addChild(GeneralItemAvatar::create(slot_.generalId));
            status = "txt_wan_cheng.png";
            auto* done = CommonUtils::loadSprite("yuan_zheng_wan_cheng_dong_hua.png");
            done->setName("finished");
            done->setPosition(200, 30);
            inner_->addChild(done);
            setButton("claim", "txt_ling_qu_07.png", [this] { eventGetReward(); });
            bar_->setPercentage(100);
            break;
        }
        // Takes the states not handled above, with the locked one already returned: an empty
        // portrait, an empty bar and the button that opens the chooser.
        default:
            general->addChild(CommonUtils::loadSprite("yuan_zheng_kong_xian_tou_xiang_kuang.png"));
            progressText = "txt_sheng_yu_shi_jian_05.png";
            status = "txt_kong_xian.png";
            setButton("choose", "txt_xuan_ze_wu_jiang_03.png", [this] { eventGeneralSelect(slot_.nation); });
            bar_->setPercentage(0);
            break;
    }
    auto* progress = CommonUtils::loadSprite(progressText);
    progress->setPosition(20, -40);
    inner_->addChild(progress);
    auto* statusSprite = CommonUtils::loadSprite(status);
    statusSprite->setName("status");
    statusSprite->setPosition(200, 30);
    inner_->addChild(statusSprite);
}

// Fills the bar with the share of time already spent: with a duration of 3600 and 900 remaining it
// shows 100 - 25 = 75. The label never goes below zero, and a duration of zero or less leaves the
// bar alone to avoid dividing by it.
void ExpeditionViewCell::showRemaining(long remaining) {
    const int duration = expedition::durationOf(tab_);
    if (timeLabel_) timeLabel_->setString(FormatTime(remaining < 1 ? 0 : remaining));
    if (bar_ && duration > 0)
        bar_->setPercentage(100.f - static_cast<float>(remaining) / static_cast<float>(duration) * 100.f);
}

void ExpeditionViewCell::update(float) {
    if (!updating_) return;
    // Worked out from the end time and the current clock on every tick instead of summing frame
    // times, so slow or skipped frames add no drift.
    long remaining = slot_.endTime - DB_User::GetData()->getTime();
    showRemaining(remaining);
    if (remaining >= 1) return;
    // The page rebuilds its cells on the change: the cell asks for it to be
    // posted after this frame, not from inside its own update.
    updating_ = false;
    unscheduleUpdate();
    if (finished_) finished_();
}

// Opens the general chooser for this slot. With no idle place left it shows only a notice, and
// without a scene to show on it does nothing.
void ExpeditionViewCell::eventGeneralSelect(int nation) {
    CExpeditionConfig* model = CExpeditionConfig::Self();
    if (model->idleCount() <= 0) {
        social::toast("位置已满");
        return;
    }
    engine::Scene* scene = WindowManager::sceneToShowOn("ExpeditionViewCell");
    if (!scene) return;
    // Copied by value because the cell may be rebuilt while the chooser is open. The callback
    // therefore uses no member of the cell, and finds the model again through Self().
    const int tab = tab_, index = index_;
    auto start = [tab, index](int general) {
        CExpeditionConfig::Self()->startExpedition(
            tab, index, general, [] { engine::NotificationCenter::getInstance()->postNotification(kInfoChange); });
    };
    if (auto* chooser = ExpeditionGeneralSelectView::create(start, priority_ - 100000, nation)) {
        scene->addChild(chooser, hollin::kOverlayZ);
        fire("select");
    }
}

// Asks twice, one question inside the other's callback, and calls stopExpedition only from the
// inner one. Tab and index are copied so that the answers do not depend on this cell still
// existing.
void ExpeditionViewCell::eventGeneralUnselect() {
    const int tab = tab_, index = index_;
    activities::ask("取消远征", "取消远征将无法获取任何奖励,是否确定取消", [tab, index] {
        activities::ask("确认取消远征", "你决定取消远征,请再次确认",
                        [tab, index] { CExpeditionConfig::Self()->stopExpedition(tab, index); });
    });
}

void ExpeditionViewCell::eventGetReward() { CExpeditionConfig::Self()->getReward(tab_, index_); }

// ---------------------------------------------------------------- page

ExpeditionViewTableViewPage* ExpeditionViewTableViewPage::create(int tab, int priority) {
    return engine::make<ExpeditionViewTableViewPage>(&ExpeditionViewTableViewPage::init, tab, priority);
}

bool ExpeditionViewTableViewPage::init(int tab, int priority) {
    engine::Node::init();
    tab_ = tab;
    priority_ = priority;
    setName("page");
    // Must come before the table is made and loaded, since the table asks this page for its row
    // count and cells, and both read slots_.
    buildList();
    table_ = engine::TableView::create(this, kTableSize);
    table_->setName("table");
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setTouchPriority(priority);
    // Moves the table down by its own height, so the page's origin lies at the table's top edge.
    table_->setPosition(0, -kTableSize.height);
    addChild(table_);
    table_->reloadData();
    return true;
}

// Takes a fresh snapshot of the tab's slots from the model, combined with the account level and
// the unlock levels. The table does not show it until reloadData.
void ExpeditionViewTableViewPage::buildList() {
    slots_ = expedition::pageSlots(CExpeditionConfig::Self()->getExpeditionItemPage(tab_),
                                   DB_User::GetData()->getLevel(), lockedSlotLevels());
}

void ExpeditionViewTableViewPage::onEnter() {
    engine::Node::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kInfoChange,
                                                           [this](engine::Ref*) { expeditionInfoChange(); });
}

void ExpeditionViewTableViewPage::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // Drops a posting still waiting from a finished countdown, so a page that has been switched
    // away does not trigger it later.
    unscheduleKeyed("finished");
    engine::Node::onExit();
}

// The list is rebuilt before the reload, because the reload reads slots_ for both the count and
// the cells.
void ExpeditionViewTableViewPage::expeditionInfoChange() {
    buildList();
    table_->reloadData();
}

engine::Size ExpeditionViewTableViewPage::cellSizeForTable(engine::TableView*) {
    return engine::Size(kCellSize.width, kCellSize.height - 18);
}

ssize_t ExpeditionViewTableViewPage::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(slots_.size());
}

engine::TableViewCell* ExpeditionViewTableViewPage::tableCellAtIndex(engine::TableView*, ssize_t idx) {
    // Answers a bad index with an empty cell, not null, so the table still has something to place.
    if (idx < 0 || static_cast<size_t>(idx) >= slots_.size()) return engine::TableViewCell::create();
    // A slot that has run out asks for the change after this frame; the page
    // outlives its cells, and a change already asked for is not asked twice.
    auto finished = [this] {
        scheduleOnceKeyed(
            "finished", [](float) { engine::NotificationCenter::getInstance()->postNotification(kInfoChange); }, 0);
    };
    ExpeditionViewCell* cell = ExpeditionViewCell::create(tab_, static_cast<int>(idx), priority_, finished);
    cell->refreshItems(slots_[static_cast<size_t>(idx)], tab_, static_cast<int>(idx));
    return cell;
}

// ---------------------------------------------------------------- window

engine::Layer* ExpeditionView::create(engine::Ref*, int priority) {
    return engine::make<ExpeditionView>(&ExpeditionView::init, priority);
}

bool ExpeditionView::init(int priority) {
    engine::Layer::init();
    // Controls get a number 10 below the layer's own: opened at -100, the layer takes touches at
    // -100, the tabs and pages at -110 and the refresh button at -120.
    priority_ = priority - 10;
    controlPriority_ = priority - 10;
    hollin::takeTouches(this, priority);
    return initWithUI();
}

bool ExpeditionView::initWithUI() {
    // Size and centre are set before the base call that builds the frame. container_ and
    // titleHolder_ are used only after that call has succeeded.
    frameSize_ = engine::Size(864, 520);
    frameCentre_ = engine::Vec2(568, 365);
    if (!WindowFrame::initWithUI()) return false;
    titleHolder_->setVisible(false);

    pages_ = engine::Node::create();
    pages_->setName("pages");
    pages_->setPosition(fromCentre(152, 558 - 434));
    container_->addChild(pages_, 20);
    auto* header = CommonUtils::loadSprite("bac_yuan_zheng_05.png");
    header->setPosition(fromCentre(565.5f, 586));
    container_->addChild(header, 20);

    // One entry per tab, in tab order, for the buttons and their dots. Raising
    // expedition::kRowCount needs more entries in both arrays and room in dots_.
    const float tabX[] = {243, 419, 596, 773};
    const float dotX[] = {318, 494, 671, 848};
    ExpeditionRadioButton* first = nullptr;
    for (int tab = 0; tab < expedition::kRowCount; ++tab) {
        auto* radio = ExpeditionRadioButton::create(tab, controlPriority_, [this](int t) {
            switchToPage(t);
            fire("select");
        });
        radio->setName("tab" + std::to_string(tab));
        radio->setPosition(fromCentre(tabX[tab], 80));
        container_->addChild(radio, 100);
        if (tab == 0) first = radio;
        dots_[tab] = CommonUtils::loadSprite("zhu_jie_mian_hong_dian.png");
        dots_[tab]->setName("dot" + std::to_string(tab));
        dots_[tab]->setPosition(fromCentre(dotX[tab], 55));
        container_->addChild(dots_[tab], 101);
    }
    // Lights the first tab directly instead of through selected(), which would also run the
    // callback and fire the "select" guide trigger as if the player had tapped.
    first->showSelected(true);
    switchToPage(0);
    // Needs the dots made in the loop above, as it uses them without a null test.
    setHighlightStatus();

    if (auto* refresh = activities::button(
            "refresh", "red_but_07.png", "red_but_07_down.png", [this] { postReset(); }, controlPriority_ - 10)) {
        refresh->setPosition(fromCentre(927, 104));
        container_->addChild(refresh, hollin::kOverlayZ);
        auto* caption = CommonUtils::loadSprite("txt_shua_xin.png");
        caption->setPosition(-15, 0);
        refresh->addChild(caption, 1);
        resetLabel_ = engine::LabelBMFont::create(std::to_string(CExpeditionConfig::Self()->getcurFreeResetCount()),
                                                  "da_num_jun_tuan_new_new.fnt");
        resetLabel_->setName("freeResets");
        resetLabel_->setScale(0.6f);
        resetLabel_->setPosition(UIConfig::Self()->getData("ExpeditionView_resetFnt").position);
        refresh->addChild(resetLabel_, 2);
    }
    auto* canSend = CommonUtils::loadSprite("txt_hai_ke_pai_qian.png");
    canSend->setPosition(fromCentre(589, 588));
    container_->addChild(canSend, 20);
    if (auto* dispatch = activities::button(
            "dispatch", "but_zeng_jia_pai_qian.png", "but_zeng_jia_pai_qian_down.png",
            [this] {
                addGeneral();
                fire("select");
            },
            controlPriority_, "txt_zeng_jia_pai_qian_shang_xian.png")) {
        dispatch->setPosition(fromCentre(303.5f, 587));
        container_->addChild(dispatch, 20);
    }
    idleLabel_ = engine::LabelBMFont::create(std::to_string(CExpeditionConfig::Self()->idleCount()),
                                             "num_jun_tuan_new_new_05.fnt");
    idleLabel_->setName("idleCount");
    idleLabel_->setPosition(UIConfig::Self()->getData("ExpeditionView_GeneralCountFnt").position);
    container_->addChild(idleLabel_, 20);
    return true;
}

void ExpeditionView::onEnter() {
    WindowFrame::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kInfoChange, [this](engine::Ref*) { infoChange(); });
    fire("popupView");
}

// Undoes onEnter in reverse: it stops listening and reports the close to the guide before the base
// class leaves the scene.
void ExpeditionView::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    fire("closeView");
    WindowFrame::onExit();
}

// Closes the window first, then reports the step to the guide. No member is touched after goBack,
// which may release the window.
void ExpeditionView::windowGoBack() {
    WindowManager::Self()->goBack(nullptr);
    fire("select");
}

// Only one page exists at a time. Removing the old one ends its listening and its cells'
// countdowns, and the new one reads the model afresh, so changes made while another tab was open
// are not missed.
void ExpeditionView::switchToPage(int tab) {
    pages_->removeAllChildren();
    tab_ = tab;
    page_ = ExpeditionViewTableViewPage::create(tab, controlPriority_);
    pages_->addChild(page_);
}

// Updates only what lies outside the page: the idle count and the dots. The page hears the same
// notification itself, and the free reset count is left to refreshDone.
void ExpeditionView::infoChange() {
    if (idleLabel_) idleLabel_->setString(std::to_string(CExpeditionConfig::Self()->idleCount()));
    setHighlightStatus();
}

void ExpeditionView::setHighlightStatus() {
    for (int tab = 0; tab < expedition::kRowCount; ++tab) dots_[tab]->setVisible(CExpeditionConfig::Self()->check(tab));
}

void ExpeditionView::addGeneral() { WindowManager::Self()->addWindow(ExpeditionDispatch::create); }

// Runs after a list reset, free or paid. The notification redraws the page, count and dots; the
// reset label is not part of that, so it is set here.
void ExpeditionView::refreshDone() {
    engine::NotificationCenter::getInstance()->postNotification(kInfoChange);
    if (resetLabel_) resetLabel_->setString(std::to_string(CExpeditionConfig::Self()->getcurFreeResetCount()));
}

// Refreshes the current tab's list, for free when refreshChoice allows it for the remaining count,
// otherwise after the player agrees to the price.
void ExpeditionView::postReset() {
    CExpeditionConfig* model = CExpeditionConfig::Self();
    // The reset may finish after the player has closed the window. This reference, held by the
    // callback, keeps the members refreshDone uses alive until then.
    engine::RefPtr<ExpeditionView> self(this);
    auto done = [self] { self->refreshDone(); };
    // Fixed now, so switching tabs before the answer does not redirect the refresh to another
    // list.
    const int tab = tab_;
    if (expedition::refreshChoice(model->getcurFreeResetCount()) == expedition::Refresh::Free) {
        model->resetPage(tab, 0, done);
        return;
    }
    const int price = StringToInt(CGlobalConfig::Self()->getData("expeditionRefreshPrice"));
    std::string question = activities::text("是否花费%d元宝刷新当前远征列表?");
    activities::ask("购买次数", formatText(question, price), [tab, price, done] {
        // The balance is read when the player agrees, not when the question opens, so ingots
        // gained or spent in between count. If they fall short, a second question leads to the VIP
        // page and no reset is sent.
        if (expedition::paidRefreshChoice(DB_User::GetData()->getRMB(), price) == expedition::PaidRefresh::Recharge) {
            activities::ask("充值元宝", "元宝不足,是否充值？",
                            [] { WindowManager::Self()->addWindow(CLayerVipPage::create); });
            return;
        }
        CExpeditionConfig::Self()->resetPage(tab, 1, done);
    });
}
