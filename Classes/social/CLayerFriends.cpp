/*
 * Shows players in list windows and carries out friend requests, deletions, mail and searches from
 * them. A shared base window turns a vector of player records into table rows and opens a profile
 * on touch; the derived windows decide where the records come from and which events they hear.
 * Requests go out through the web and model singletons, and answers come back as events or
 * callbacks, possibly after the window has closed. Windows whose records are not complete yet ask
 * again on a timer. The times of the last refresh and search are kept in the stranger model, so a
 * cool-down outlasts the window that started it.
 */
#include "social/CLayerFriends.h"

#include <algorithm>

#include "base/WindowEntry.h"
#include "model/COtherPlayer.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/FriendsManage.h"
#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "shell/CLayerConfirmationDialog.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "shell/WindowManager.h"
#include "social/CLayerMailReaders.h"
#include "social/CLayerOtherPlayerInfo.h"
#include "social/SocialWindows.h"

namespace {

const engine::Size kRowSize(827, 147);
constexpr int kRowTag = 435;
const char* const kTickKey = "social.tick";

long serverNow() { return DB_User::GetData()->getTime(); }

// A player without a record gets the translated word for unknown, so the alerts built from this
// name can be shown in any case.
std::string nameOf(int id) {
    const CFriend* player = COtherPlayer::Self()->getOtherPlayerByID(id);
    return player ? player->getName() : CLanguage::Self()->getData("未知");
}

// The frames of the friend list and of the popups over it.
void buildFrames(engine::Node* parent, const char* title) {
    parent->addChild(social::nineSlice("jun_tuan_bian_kuang_ti.png", engine::Size(864, 503)));
    parent->addChild(social::nineSlice("jun_tuan_bian_kuang_ti_1.png", engine::Size(838, 489)));
    auto* plate = CommonUtils::loadSprite("ren_wu_biao_ti.png");
    plate->setPosition(0, 250);
    parent->addChild(plate);
    auto* titleSprite = CommonUtils::loadSprite(title);
    titleSprite->setName("title");
    titleSprite->setPosition(0, 250);
    parent->addChild(titleSprite);
}

// Contents hang on this node and not on the window, so their positions count from the screen's
// centre. popIn can then scale the contents about that centre while the shade, added to the window
// itself, keeps its size.
engine::Node* centred(engine::Layer* window) {
    auto* node = engine::Node::create();
    node->setName("content");
    node->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2);
    window->addChild(node);
    return node;
}

// The popups scale in from 0.001 to 1 over 0.15 s.
void popIn(engine::Node* node) {
    // The start is a little above zero, because a scale of exactly zero gives a transform that
    // cannot be inverted.
    node->setScale(0.001f);
    node->runAction(engine::ScaleTo::create(0.15f, 1.f));
}

// The close button of the popups at the panel's top right.
void addCloseButton(engine::Layer* window, engine::Node* parent, int priority) {
    if (auto* close = social::frameButton(
            "jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png", [window] { social::closeWindowOf(window); },
            priority)) {
        close->setName("close");
        close->setPosition(410, 230);
        parent->addChild(close, 5);
    }
}

// The button of a cool-down with its cover picture, shown while it waits.
engine::Node* coverOf(CommonUtils::ButtonNode* button) {
    auto* cover = CommonUtils::loadSprite("tian_jia_hei_tu.png");
    cover->setName("cover");
    cover->setVisible(false);
    button->addChild(cover, 2);
    return cover;
}

}  // namespace

// ---------------------------------------------------------------- PlayerListWindow

bool PlayerListWindow::initWindow(int priority, int controlOffset) {
    // Must run first in a derived init, since the buttons and the table take controlPriority_ from
    // here. The offset differs by window: 1 for the friend list, 100 for the strangers and 200 for
    // the search result.
    engine::Layer::init();
    priority_ = priority;
    controlPriority_ = priority - controlOffset;
    hollin::takeTouches(this, priority);
    return true;
}

// The window is passed in all three roles the table asks for and so supplies the rows and handles
// the touches itself. Call this before showRecords, which reloads table_.
void PlayerListWindow::buildTable(const engine::Vec2& position) {
    table_ = social::rowTable(this, this, this, controlPriority_, position);
}

// Copies the pointers, not the records. The window does not free them; they come from
// COtherPlayer. The old rows must not be used after this, so the table is reloaded at once.
void PlayerListWindow::showRecords(const std::vector<CFriend*>& records) {
    records_ = records;
    social::reloadTable(table_);
}

void PlayerListWindow::onEnter() {
    engine::Layer::onEnter();
    // busIds is virtual and is asked on entering, when the object is fully built, so the derived
    // window's list is the one used.
    for (int id : busIds()) EventRegistry::registerListener(id, this);
}

void PlayerListWindow::onExit() {
    // Takes the window out under all its ids in one call, so busIds need not give the same list as
    // on entering.
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
}

// The list windows hear no bus id of their own: a friend request hears its answer directly.
void PlayerListWindow::handleMessage(int, std::string) {}

engine::Size PlayerListWindow::cellSizeForTable(engine::TableView*) { return kRowSize; }

ssize_t PlayerListWindow::numberOfCellsInTableView(engine::TableView*) { return static_cast<ssize_t>(records_.size()); }

engine::TableViewCell* PlayerListWindow::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still holds the row of another player, so it is emptied before the new row
    // goes in. An index outside records_ leaves the cell blank instead of reading past the end.
    cell->removeAllChildren();
    cell->setContentSize(kRowSize);
    if (idx >= 0 && static_cast<size_t>(idx) < records_.size()) {
        engine::Node* row = social::playerRow(records_[static_cast<size_t>(idx)]);
        row->setTag(kRowTag);
        cell->addChild(row);
    }
    return cell;
}

void PlayerListWindow::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    ssize_t idx = cell->getIdx();
    if (idx < 0 || static_cast<size_t>(idx) >= records_.size()) return;
    // The profile's callbacks take no argument. They read the player from selected_, so it must be
    // set before the profile opens.
    selected_ = records_[static_cast<size_t>(idx)]->getID();
    openProfile(selected_);
}

void PlayerListWindow::tableCellHighlight(engine::TableView*, engine::TableViewCell* cell) { cell->setScale(0.98f); }

void PlayerListWindow::tableCellUnhighlight(engine::TableView*, engine::TableViewCell* cell) { cell->setScale(1.f); }

// The argument's order is player id, first action, second action. The last place holds a String
// here, where CLayerFriends puts a callback for deletion.
void PlayerListWindow::openProfile(int playerId) {
    auto* argument = engine::Array::createWithObjects({engine::Integer::create(playerId),
                                                       engine::CallFunc::create(this, &PlayerListWindow::addFriend),
                                                       engine::String::create("")});
    WindowManager::Self()->addWindow(CLayerOtherPlayerInfo::create, argument);
}

void PlayerListWindow::addFriend() {
    // Each request hears its own answer: the player it was sent for is marked
    // and named once the server took it; a refusal marks nothing. The window
    // may be gone by then.
    const int player = selected_;
    // The reference held by the callback keeps the object alive until the answer has been handled,
    // so its members can still be read after the window was closed.
    engine::RefPtr<PlayerListWindow> self(this);
    CWeb::Request()->SendFriend(player, [self, player](bool accepted) {
        if (!accepted) {
            engine::log("@@ SOCIAL: the friend request to %d was refused", player);
            return;
        }
        // The request is recorded and announced even when the window is closed. Recording comes
        // before the reload, so that the rows are rebuilt from the new state.
        CStrangerManage::Self()->addFriendRecord(player);
        WindowManager::Self()->alert(formatText(CLanguage::Self()->getData("已向 %s 发送好友邀请"), nameOf(player)));
        // A window that is off the screen has no list worth rebuilding, so the reload is left out
        // there.
        if (self->isRunning() && self->table_) social::reloadTable(self->table_);
    });
}

// ---------------------------------------------------------------- CLayerFriends

engine::Layer* CLayerFriends::create(engine::Ref*, int priority) {
    return engine::make<CLayerFriends>(&CLayerFriends::init, priority);
}

// initWindow and buildTable come before updateList, which needs the priority and the table they
// set up.
bool CLayerFriends::init(int priority) {
    initWindow(priority, 1);
    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setScale(1.44f);
    background->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2);
    addChild(background);
    social::addTopBarCounters(this);
    engine::Node* node = centred(this);
    buildFrames(node, "hao_you_lie_biao_zi.png");
    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { social::closeWindowOf(this); },
            controlPriority_, engine::Size(106, 62))) {
        back->setName("back");
        back->setPosition(-500, 270);
        node->addChild(back);
    }
    if (auto* add = social::frameButton(
            "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu.png", [this] { addFriendsButton(); },
            controlPriority_, engine::Size(), "tian_jia_hao_you_zi.png")) {
        add->setName("addFriends");
        add->setPosition(330, -280);
        node->addChild(add);
    }
    buildTable(engine::Vec2(social::kScreenWidth / 2 - 415, social::kScreenHeight / 2 - 240));

    FriendsManage* friends = FriendsManage::Self();
    // An old list is asked for again, but the window does not wait: updateList shows what the
    // model holds at this moment.
    if (serverNow() - friends->getLastUpdateTime() > kListAge) friends->upDataFriends();
    updateList();
    return true;
}

std::vector<int> CLayerFriends::busIds() const { return {GAME_EVENT_FRIEND_REMOVED, GAME_EVENT_DEL_FRIEND_SUCCESS}; }

// A friend whose record is not known is left out. Unlike the stranger list, this one does not ask
// for the missing record or try again.
void CLayerFriends::updateList() {
    std::vector<CFriend*> records;
    for (int id : FriendsManage::Self()->getFriends())
        if (CFriend* player = COtherPlayer::Self()->getOtherPlayerByID(id)) records.push_back(player);
    showRecords(records);
}

// The two events have separate jobs: the server's yes to a deletion brings the alert, and the
// removal of a friend rebuilds the rows.
void CLayerFriends::handleMessage(int id, std::string payload) {
    if (id == GAME_EVENT_DEL_FRIEND_SUCCESS) {
        // The server took the deletion: now it is told.
        int removed = replyLeadingId(payload);
        // erase returns 1 just for an id this window asked to delete and has not yet announced. A
        // second answer for the same id, or one for a deletion started elsewhere, finds nothing
        // and stays silent.
        if (deletions_.erase(removed))
            WindowManager::Self()->alert(CLanguage::Self()->getData("已经删除好友") + nameOf(removed));
    } else if (id == GAME_EVENT_FRIEND_REMOVED) {
        updateList();
    }
}

// Replaces the base version, so a touch on a friend offers mail and deletion instead of a friend
// request. Both callbacks work on selected_.
void CLayerFriends::openProfile(int playerId) {
    auto* argument = engine::Array::createWithObjects({engine::Integer::create(playerId),
                                                       engine::CallFunc::create(this, &CLayerFriends::writeMail),
                                                       engine::CallFunc::create(this, &CLayerFriends::deleteFriend)});
    WindowManager::Self()->addWindow(CLayerOtherPlayerInfo::create, argument);
}

void CLayerFriends::writeMail() {
    WindowManager::Self()->addWindow(CLayerWriteMail::create, engine::Integer::create(selected_));
}

void CLayerFriends::deleteFriend() {
    CAudio::Self()->playEffect("click_normal");
    CLanguage* language = CLanguage::Self();
    // The id is copied into the question and into the confirm action, so both mean the same friend
    // even if selected_ changes while the dialog is open. The reference keeps this window alive
    // for as long as the dialog holds the action.
    int id = selected_;
    engine::RefPtr<CLayerFriends> self(this);
    auto* confirm = engine::CallFunc::create([self, id] { self->confirmDelete(id); });
    auto* argument = engine::Array::createWithObjects(
        {engine::String::create(formatText(language->getData("确定要删除好友 %s 吗？"), nameOf(id))),
         engine::String::create(language->getData("删除好友")), confirm});
    WindowManager::Self()->addWindow(CLayerConfirmationDialog::create, argument);
}

void CLayerFriends::confirmDelete(int id) {
    // The id is noted before the request goes out, so that the answer finds it in deletions_
    // however soon it comes.
    deletions_.insert(id);
    CWeb::Request()->deleteFriend(id);
    // This event tells of the player's decision and does not wait for the server. The alert about
    // the finished deletion waits for handleMessage.
    Notification(GAME_EVENT_FRIEND_DELETED_ON_SCREEN, "");
}

void CLayerFriends::addFriendsButton() {
    FriendsManage* friends = FriendsManage::Self();
    if (friends->getFriendsCount() >= friends->getMaxFriendsCount())
        social::toast("当前好友数量已达上限，不能添加好友");
    WindowManager::Self()->addWindow(CLayerStranger::create);
}

// ---------------------------------------------------------------- CLayerStranger

engine::Layer* CLayerStranger::create(engine::Ref*, int priority) {
    return engine::make<CLayerStranger>(&CLayerStranger::init, priority);
}

// Opens with the strangers already known while they are younger than kCoolDown, and asks for new
// ones otherwise. In the second case the table stays empty until GAME_EVENT_STRANGER_LIST_CHANGED
// arrives.
bool CLayerStranger::init(int priority) {
    initWindow(priority, 100);
    addChild(social::shade());
    engine::Node* node = centred(this);
    buildFrames(node, "hao_you_lie_biao_zi.png");
    addCloseButton(this, node, controlPriority_);
    refresh_ = social::frameButton(
        "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu.png", [this] { refreshButton(); }, controlPriority_,
        engine::Size(), "hao_you_shua_xin_zi.png");
    if (refresh_) {
        refresh_->setName("refresh");
        refresh_->setPosition(-200, -280);
        node->addChild(refresh_);
        refreshCover_ = coverOf(refresh_);
    }
    if (auto* search = social::frameButton(
            "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu.png", [this] { searchButton(); }, controlPriority_,
            engine::Size(), "hao_you_cha_zhao_zi.png")) {
        search->setName("search");
        search->setPosition(200, -280);
        node->addChild(search);
    }
    buildTable(engine::Vec2(social::kScreenWidth / 2 - 415, social::kScreenHeight / 2 - 240));
    popIn(node);

    CStrangerManage* strangers = CStrangerManage::Self();
    if (serverNow() - strangers->getStrangeListUpdateTime() < static_cast<long>(kCoolDown)) {
        // The time stamp is left alone here, so opening the window again does not lengthen the
        // wait that is already running.
        updateList();
    } else {
        strangers->refresh();
        strangers->setStrangeListUpdateTime(serverNow());
    }
    // The button starts locked in both cases, and tick unlocks it when the stamp is old enough.
    startCoolDown();
    return true;
}

std::vector<int> CLayerStranger::busIds() const { return {GAME_EVENT_STRANGER_LIST_CHANGED}; }

void CLayerStranger::onEnter() {
    PlayerListWindow::onEnter();
    // The tick runs once a second while the window is entered, and onExit takes it off under the
    // same key because the lambda points to this window.
    scheduleKeyed(
        kTickKey, [this](float dt) { tick(dt); }, 1.f);
}

void CLayerStranger::onExit() {
    unscheduleKeyed(kTickKey);
    PlayerListWindow::onExit();
}

// The flag guards the action, while the button and its cover show the state. Either node may be
// missing when its button could not be made.
void CLayerStranger::startCoolDown() {
    refreshAllowed_ = false;
    if (refresh_) refresh_->setEnable(false);
    if (refreshCover_) refreshCover_->setVisible(true);
}

void CLayerStranger::tick(float) {
    // This comes before the early return below, because records can still be missing after the
    // cool-down has ended.
    if (waitingForRecords_) updateList();
    if (refreshAllowed_) return;
    // The wait is measured on the server's clock against the stored stamp, not by adding up ticks,
    // so time spent with the window closed counts too.
    if (serverNow() - CStrangerManage::Self()->getStrangeListUpdateTime() < static_cast<long>(kCoolDown)) return;
    refreshAllowed_ = true;
    if (refresh_) refresh_->setEnable(true);
    if (refreshCover_) refreshCover_->setVisible(false);
}

void CLayerStranger::refreshButton() {
    if (!refreshAllowed_) return;
    CStrangerManage::Self()->refresh();
    // Without the new stamp the next tick would still see the old one and unlock the button at
    // once.
    CStrangerManage::Self()->setStrangeListUpdateTime(serverNow());
    startCoolDown();
}

void CLayerStranger::searchButton() { WindowManager::Self()->addWindow(CLayerInvite::create); }

// When records are missing, the rows on display stay as they are and tick calls this again each
// second. The table changes once the whole set is there, so a half-filled list is never shown.
void CLayerStranger::updateList() {
    std::vector<CFriend*> records;
    waitingForRecords_ =
        !COtherPlayer::Self()->requestPlayerInfo(CStrangerManage::Self()->getStrangers(), records, false);
    if (waitingForRecords_) return;
    showRecords(records);
}

void CLayerStranger::handleMessage(int id, std::string) {
    if (id == GAME_EVENT_STRANGER_LIST_CHANGED) updateList();
}

// ---------------------------------------------------------------- CLayerInvite

engine::Layer* CLayerInvite::create(engine::Ref*, int priority) {
    return engine::make<CLayerInvite>(&CLayerInvite::init, priority);
}

bool CLayerInvite::init(int priority) {
    engine::Layer::init();
    controlPriority_ = priority - 100;
    hollin::takeTouches(this, priority);
    addChild(social::shade());
    engine::Node* node = centred(this);
    node->addChild(social::nineSlice("jun_tuan_san_jie_bei.png", engine::Size(613, 363)));
    addCloseButton(this, node, controlPriority_);
    const char* labels[] = {"hao_you_cha_zhao_id_zi.png", "hao_you_cha_zhao_ming_id_zi.png"};
    // The modes double as indexes into labels and tabArrows_, so ById must stay 0 and ByName 1.
    for (int mode = ById; mode <= ByName; ++mode) {
        auto* tab = social::frameButton(
            "tian_jia_ming_chen_an_niu.png", "tian_jia_ming_chen_an_niu.png",
            [this, mode] { setMode(static_cast<Mode>(mode)); }, controlPriority_, engine::Size(), labels[mode]);
        if (!tab) continue;
        tab->setName(mode == ById ? "byId" : "byName");
        tab->setPosition(mode == ById ? -120.f : 120.f, 110);
        node->addChild(tab);
        // Arrow and highlight share one node, so setMode switches the marking of a tab with a
        // single visibility call. At order -1 they lie behind the tab's face.
        auto* marks = engine::Node::create();
        auto* arrow = CommonUtils::loadSprite("jun_tuan_jian_tou.png");
        arrow->setPosition(0, -40);
        marks->addChild(arrow);
        marks->addChild(CommonUtils::loadSprite("tian_jia_hao_you_an_niu.png"), -1);
        tab->addChild(marks, -1);
        tabArrows_[mode] = marks;
    }
    editBox_ = engine::EditBox::create(engine::Size(469, 89),
                                       social::nineSlice("zhu_xin_jie_ming_liao_bei_5.png", engine::Size(469, 89)));
    editBox_->setName("editBox");
    editBox_->setFont("Arial", 32);
    editBox_->setMaxLength(20);
    editBox_->setReturnType(engine::KeyboardReturnType::Done);
    editBox_->setInputMode(engine::EditBoxInputMode::Any);
    editBox_->setTouchPriority(controlPriority_);
    editBox_->setDelegate(this);
    editBox_->setPosition(0, 0);
    node->addChild(editBox_);
    search_ = social::frameButton(
        "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu.png", [this] { searchButton(); }, controlPriority_,
        engine::Size(), "hao_you_cha_zhao_zi.png");
    if (search_) {
        search_->setName("search");
        search_->setPosition(0, -120);
        node->addChild(search_);
        searchCover_ = coverOf(search_);
    }
    popIn(node);
    // Needs the tabs and the edit box, because it sets the marks and clears the input.
    setMode(ById);
    // Checks the cool-down at once, so a search button that is free again need not wait for the
    // first timed tick.
    tick(0);
    return true;
}

void CLayerInvite::onEnter() {
    engine::Layer::onEnter();
    // Answers to both kinds of search are heard whatever the mode, because the player may change
    // the tab while one is under way.
    for (int id : {GAME_EVENT_OTHER_PLAYER_ARRIVED, GAME_EVENT_SEARCH_FRIEND_SUCCESS, GAME_EVENT_SEARCH_FRIEND_REFUSED,
                   GAME_EVENT_PLAYER_INFO_REFUSED})
        EventRegistry::registerListener(id, this);
    scheduleKeyed(
        kTickKey, [this](float dt) { tick(dt); }, 1.f);
}

void CLayerInvite::onExit() {
    unscheduleKeyed(kTickKey);
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
}

// The box and typed_ are emptied together, so a text typed as an id is not taken for a name after
// the tab changes.
void CLayerInvite::setMode(Mode mode) {
    mode_ = mode;
    for (int m = ById; m <= ByName; ++m)
        if (tabArrows_[m]) tabArrows_[m]->setVisible(m == mode);
    editBox_->setPlaceHolder(CLanguage::Self()->getData(mode == ById ? "请输入好友ID" : "请输入好友名称"));
    editBox_->setText("");
    typed_.clear();
}

void CLayerInvite::editBoxEditingDidEnd(engine::EditBox* box) { typed_ = box->getText(); }

// The flag, the button and the cover change together here, so what the player sees agrees with
// what searchButton allows.
void CLayerInvite::allowSearch(bool on) {
    searchAllowed_ = on;
    if (search_) search_->setEnable(on);
    if (searchCover_) searchCover_->setVisible(!on);
}

// Input that fails a check returns before the time stamp and the lock, so a typing mistake costs
// no waiting time. A search that goes out stamps its own kind and locks the button for both.
void CLayerInvite::searchButton() {
    if (!searchAllowed_) return;
    CStrangerManage* strangers = CStrangerManage::Self();
    if (mode_ == ByName) {
        // size counts bytes: a single ASCII letter is refused, while a single Chinese character,
        // three bytes in UTF-8, passes.
        if (typed_.size() <= 1) return social::toast("搜索关键词过短");
        // Set before the request is sent, so that an answer is recognised as this window's own
        // however soon it comes.
        nameSearchPending_ = true;
        CWeb::Request()->searchFriend(typed_);
        strangers->setSearchByNameTime(serverNow());
    } else {
        if (typed_.empty()) return social::toast("搜索输入不能为空");
        // An id is a positive whole number: any other text names no player,
        // and asking for it would only cost the player the cool-down.
        int id = 0;
        if (!hollin::wholeInteger(typed_, id) || id <= 0) return social::toast("未搜索到该玩家");
        // Zero stands for no search under way, which is a second reason why an id of 0 must not
        // get this far.
        searchedId_ = id;
        COtherPlayer::Self()->requestPlayerInfo(searchedId_, true);
        strangers->setSearchTime(serverNow());
    }
    allowSearch(false);
}

void CLayerInvite::tick(float) {
    if (searchAllowed_) return;
    // Both kinds of search start the cool-down.
    CStrangerManage* strangers = CStrangerManage::Self();
    // The later of the two searches counts: with an id search at 100 and a name search at 130, the
    // wait runs from 130.
    long last = std::max(strangers->getSearchTime(), strangers->getSearchByNameTime());
    if (serverNow() - last >= static_cast<long>(PlayerListWindow::kCoolDown)) allowSearch(true);
}

// The events may belong to requests from elsewhere, so each case first checks whether this window
// is waiting: searchedId_ for a search by id, nameSearchPending_ for one by name. The mark is
// cleared before acting, so a repeated event does nothing.
void CLayerInvite::handleMessage(int id, std::string payload) {
    switch (id) {
        case GAME_EVENT_OTHER_PLAYER_ARRIVED:
            // Records arrive for every screen: only the searched player's opens the result.
            if (searchedId_ == 0 || !COtherPlayer::Self()->getOtherPlayerByID(searchedId_)) return;
            searchedId_ = 0;
            WindowManager::Self()->replaceWindow(CLayerInviteSearchResult::create,
                                                 engine::String::create("2%" + typed_));
            return;
        case GAME_EVENT_SEARCH_FRIEND_SUCCESS: {
            if (!nameSearchPending_) return;
            nameSearchPending_ = false;
            // The server can accept a search and still find nobody; an empty payload is answered
            // like a refusal.
            if (payload.empty()) return social::toast("未搜索到该玩家");
            std::vector<CFriend*> records;
            // The vector filled here is dropped. The result window gets the ids in its argument
            // and collects the records itself, waiting for those still on their way.
            COtherPlayer::Self()->requestPlayerInfo(parseIdList(payload), records, true);
            WindowManager::Self()->replaceWindow(CLayerInviteSearchResult::create,
                                                 engine::String::create("1%" + payload));
            return;
        }
        case GAME_EVENT_SEARCH_FRIEND_REFUSED:
            if (!nameSearchPending_) return;
            nameSearchPending_ = false;
            return social::toast("未搜索到该玩家");
        case GAME_EVENT_PLAYER_INFO_REFUSED:
            if (searchedId_ == 0) return;
            searchedId_ = 0;
            return social::toast("未搜索到该玩家");
        default: return;
    }
}

// ---------------------------------------------------------------- CLayerInviteSearchResult

engine::Layer* CLayerInviteSearchResult::create(engine::Ref* argument, int priority) {
    auto* text = engine::as<engine::String>(argument);
    if (!text) {
        engine::log("@@ SOCIAL: the search result was opened without its text");
        return nullptr;
    }
    return engine::make<CLayerInviteSearchResult>(&CLayerInviteSearchResult::init, text->getString(), priority);
}

bool CLayerInviteSearchResult::init(const std::string& argument, int priority) {
    initWindow(priority, 200);
    // The argument is the mode, a "%" and the ids: "2%15" gives mode_ 2 and the id text "15".
    // Searches by name send 1 and searches by id send 2. Without a second part the id list is
    // built from an empty text.
    std::vector<std::string> parts = split(argument, "%");
    mode_ = StringToInt(parts[0]);
    ids_ = parseIdList(parts.size() > 1 ? parts[1] : "");
    addChild(social::shade());
    engine::Node* node = centred(this);
    buildFrames(node, "hao_you_cha_zhao_jie_zi.png");
    addCloseButton(this, node, controlPriority_);
    buildTable(engine::Vec2(social::kScreenWidth / 2 - 415, social::kScreenHeight / 2 - 240));
    popIn(node);
    // Comes after buildTable, because records that are already complete are put into the table
    // right here.
    updateList();
    return true;
}

void CLayerInviteSearchResult::onEnter() {
    PlayerListWindow::onEnter();
    // Looks again every half second while records are missing; once the list is shown, the timer
    // still runs but does nothing.
    scheduleKeyed(
        kTickKey,
        [this](float) {
            if (waitingForRecords_) updateList();
        },
        0.5f);
}

void CLayerInviteSearchResult::onExit() {
    // The timer's lambda uses this window, so it is stopped before the base class takes the window
    // out of the events.
    unscheduleKeyed(kTickKey);
    PlayerListWindow::onExit();
}

// Shows the result as a whole or not at all: as long as one record is missing the table stays
// empty and the timer tries again with the same ids_.
void CLayerInviteSearchResult::updateList() {
    std::vector<CFriend*> records;
    waitingForRecords_ = !COtherPlayer::Self()->requestPlayerInfo(ids_, records, false);
    if (waitingForRecords_) return;
    showRecords(records);
}
