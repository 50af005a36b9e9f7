/*
 * Edits the defence or attack team of the arena by placing generals and poker skills from two
 * lists into slots. Cells and slots change the team held by PVPManager, not the view;
 * notifications carrying a position then make the editor redraw that slot and the cells refresh
 * their check marks. The shared base builds the screen, selects which team is current and keeps
 * its text from entry, so that going back can undo the edits. Confirming sends the team to the
 * server first; the defence editor then closes, while the attack editor goes on to the battle.
 */
#include "arena/PVPFormationView.h"

#include <algorithm>
#include <cmath>

#include "arena/ArenaDecisions.h"
#include "arena/ArenaWindows.h"
#include "base/CLanguage.h"
#include "base/Fail.h"
#include "base/TextFormat.h"
#include "base/WindowEntry.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/NewWeb.h"
#include "model/PVPManager.h"
#include "model/PVPReplay.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/FloatingWindows.h"
#include "widgets/ItemAvatars.h"

namespace {

// These names join the team, the cells and the editor. The first two are expected to carry the
// changed position as an Integer.
constexpr const char* kGeneralChange = "PVPFormationGeneralEmptyChange";
constexpr const char* kSkillChange = "PVPFormationPokerSkillEmptyChange";
constexpr const char* kCostChange = "COSTCHANGE";
constexpr const char* kPowerUpdate = "PVPNotificationBattlePowerUpdate";
constexpr const char* kBattleCountChange = "ChangeBattleCount";
constexpr int kPokerSkillType = 21;
// Marks the avatar inside a slot, so that it can be replaced without disturbing the slot's other
// children.
constexpr int kAvatarTag = 71;
constexpr float kCellWidth = 100.f;
constexpr float kCellHeight = 100.f;
// Slot centres from the left screen edge, indexed by position; there must be at least
// PvPTeam::kPositions of them.
const float kPositionX[] = {321, 425, 529, 633, 733};

// Turns a point measured from the top left, y downwards, into one measured from the screen centre,
// y upwards. Half the width and half the height give (0, 0).
engine::Vec2 fromTopLeft(float x, float y) {
    return engine::Vec2(x - social::kScreenWidth / 2, social::kScreenHeight / 2 - y);
}

// Asked anew on each use, so no cell holds a team pointer past a change of focus. Gives null when
// there is no formation, and callers have to allow for that.
PvPTeam* focusedTeam() {
    PVPFormation* formation = PVPManager::Self()->getPVPFormation();
    return formation ? formation->getCurTeam() : nullptr;
}

// Gives -1 for a missing or foreign object, which the slot handlers reject as out of range.
int indexOf(engine::Ref* object) {
    auto* value = engine::as<engine::Integer>(object);
    return value ? value->getValue() : -1;
}

void fire(const char* trigger) { NewGameGuideManager::Self()->fireTrigger(trigger); }

}  // namespace

// ---------------------------------------------------------------- cells

bool PVPFormationCell::initCell(int id, int priority, engine::Node* avatar, const char* observed) {
    // Common set-up of both cell kinds. The id, the avatar and the notification to follow come
    // from the derived class, as does the resetSelected called at the end.
    if (!engine::Node::init()) return false;
    id_ = id;
    priority_ = priority;
    observed_ = observed;
    setName("item" + std::to_string(id));
    setContentSize(engine::Size(kCellWidth, kCellHeight));
    // The lists place cells by their centres.
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    content_ = engine::Node::create();
    content_->setScale(1.1489f);
    content_->setPosition(kCellWidth / 2, kCellHeight / 2);
    addChild(content_);
    // A cell without an avatar is still made and can be picked.
    if (avatar) content_->addChild(avatar);
    // Hangs on the cell itself, not on content_, so the content's magnification leaves it at its
    // own size.
    check_ = CommonUtils::loadSprite("bac_general_choesn.png");
    check_->setName("check");
    check_->setPosition(kCellWidth / 2, kCellHeight / 2);
    check_->setVisible(false);
    addChild(check_, 2);
    // Comes last because it needs both id_ and check_; a cell made for a member already in the
    // team starts out checked.
    resetSelected();
    return true;
}

void PVPFormationCell::onEnter() {
    engine::Node::onEnter();
    // The false leaves the touch unswallowed, so the scroll view behind can still drag the list
    // when the finger lands on a cell.
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, priority_, false);
    // Keeps the mark right when the team is changed from elsewhere, such as by tapping a slot. The
    // lambda holds a bare this, so onExit has to remove it.
    engine::NotificationCenter::getInstance()->addObserver(this, observed_, [this](engine::Ref*) { resetSelected(); });
}

// The timer is stopped before the info window is closed, so it cannot open it again. That window
// is shared and not a child of the cell, so it would stay on screen if the cell left without
// closing it.
void PVPFormationCell::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    unscheduleKeyed("info");
    if (infoShown_) closeInfo();
    infoShown_ = false;
    engine::Node::onExit();
}

// Tests in the cell's own coordinates, so scrolling and scaling of the parents are accounted for;
// the edges count as inside.
bool PVPFormationCell::inside(engine::Touch* touch) const {
    engine::Vec2 p = convertToNodeSpace(touch->getLocation());
    return p.x >= 0 && p.y >= 0 && p.x <= kCellWidth && p.y <= kCellHeight;
}

bool PVPFormationCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    // The list of the other tab is hidden, and so are its cells.
    for (const engine::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!inside(touch)) return false;
    tracking_ = true;
    moved_ = false;
    // Only x is kept, because the list scrolls sideways and only a sideways move can be a drag.
    startX_ = touch->getLocation().x;
    // A finger held for kHoldSeconds opens the info window. The flag set here later tells the
    // release apart from a tap.
    scheduleOnceKeyed(
        "info",
        [this](float dt) {
            infoShown_ = true;
            infoAlert(dt);
        },
        kHoldSeconds);
    return true;
}

void PVPFormationCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!tracking_ || moved_) return;
    // Once past the limit the touch stays a drag, even if the finger returns, until the next touch
    // begins. It also stops the pending info window or closes an open one.
    if (std::fabs(touch->getLocation().x - startX_) > kDragLimit) {
        moved_ = true;
        unscheduleKeyed("info");
        if (infoShown_) closeInfo();
        infoShown_ = false;
    }
}

void PVPFormationCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!tracking_) return;
    // Worked out before the flags are cleared below. A drag, a long hold that opened the info, or
    // a release outside the cell picks nothing.
    bool pick = !moved_ && !infoShown_ && inside(touch);
    unscheduleKeyed("info");
    if (infoShown_) closeInfo();
    tracking_ = moved_ = infoShown_ = false;
    if (pick) {
        // Holds the cell through both calls, since changing the team and firing the guide trigger
        // run code that could remove it from the list.
        engine::RefPtr<PVPFormationCell> self(this);
        postSelected();
        fire("select");
    }
}

// Cleans up as a release does but picks nothing.
void PVPFormationCell::ccTouchCancelled(engine::Touch*, engine::Event*) {
    unscheduleKeyed("info");
    if (infoShown_) closeInfo();
    tracking_ = moved_ = infoShown_ = false;
}

// The visibility of the mark is the only record of the selection in the cell; isSelected reads it
// back.
void PVPFormationCell::setSelected(bool on) { check_->setVisible(on); }

bool PVPFormationCell::isSelected() const { return check_->isVisible(); }

PVPFormationGeneralCell* PVPFormationGeneralCell::create(int id, int priority) {
    return engine::make<PVPFormationGeneralCell>([&](PVPFormationGeneralCell* c) {
        return c->initCell(id, priority, GeneralItemAvatar::create(id), kGeneralChange);
    });
}

// One tap both places and removes: the team decides which and reports it to the callback, and the
// mark follows that report. The reference keeps the cell alive until the callback has run. Results
// not named here leave the mark alone.
void PVPFormationGeneralCell::postSelected() {
    PvPTeam* team = focusedTeam();
    if (!team) return;
    engine::RefPtr<PVPFormationGeneralCell> self(this);
    team->addGeneral(id_, [self](PVPFormationError e) {
        if (e == PVPFormationError_Placed) self->setSelected(true);
        if (e == PVPFormationError_Removed) self->setSelected(false);
        if (e == PVPFormationError_Full) social::toast("上阵的武将数量已满");
    });
}

// Reads the mark from the team, so it is cleared when there is no team.
void PVPFormationGeneralCell::resetSelected() {
    PvPTeam* team = focusedTeam();
    setSelected(team && team->chackGeneral(id_));
}

// Hands over the cell's centre in world coordinates, because the floating window does not live
// inside the scrolled list.
void PVPFormationGeneralCell::infoAlert(float) {
    GenFloatingWindow::getInstance()->open(
        id_, true, convertToWorldSpace(engine::Vec2(kCellWidth / 2, kCellHeight / 2)), kCellWidth);
}

void PVPFormationGeneralCell::closeInfo() { GenFloatingWindow::getInstance()->close(); }

// Works as the general's cell does, but the avatar also shows the cost, which is set only if an
// avatar could be made.
PVPFormationPokerSkillCell* PVPFormationPokerSkillCell::create(int id, int priority) {
    return engine::make<PVPFormationPokerSkillCell>([&](PVPFormationPokerSkillCell* c) {
        PokerSkillItemAvatar* avatar = PokerSkillItemAvatar::create(id);
        if (avatar) avatar->setCost(PvPTeam::itemCost(id));
        return c->initCell(id, priority, avatar, kSkillChange);
    });
}

// Unlike generals, skills can also be refused for their cost while a slot is still free.
void PVPFormationPokerSkillCell::postSelected() {
    PvPTeam* team = focusedTeam();
    if (!team) return;
    engine::RefPtr<PVPFormationPokerSkillCell> self(this);
    team->addPokerSkill(id_, [self](PVPFormationError e) {
        if (e == PVPFormationError_Placed) self->setSelected(true);
        if (e == PVPFormationError_Removed) self->setSelected(false);
        if (e == PVPFormationError_Full) social::toast("上阵的牌型数量已满");
        if (e == PVPFormationError_Cost) social::toast("牌型消耗不足");
    });
}

void PVPFormationPokerSkillCell::resetSelected() {
    PvPTeam* team = focusedTeam();
    setSelected(team && team->chackPokerSkill(id_));
}

void PVPFormationPokerSkillCell::infoAlert(float) {
    PokerFloatingWindow::getInstance()->open(
        id_, true, convertToWorldSpace(engine::Vec2(kCellWidth / 2, kCellHeight / 2)), kCellHeight);
}

void PVPFormationPokerSkillCell::closeInfo() { PokerFloatingWindow::getInstance()->close(); }

// ---------------------------------------------------------------- lists

bool PVPFormationItemSelected::initWithUI(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    container_ = engine::Node::create();
    container_->setName("cells");
    scroll_ = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight), container_);
    scroll_->setName("scroll");
    scroll_->setDirection(engine::ScrollViewDirection::Horizontal);
    // The view and its cells take the same priority.
    scroll_->setTouchPriority(priority);
    addChild(scroll_);
    return true;
}

void PVPFormationItemSelected::onEnter() {
    engine::Layer::onEnter();
    // The list is rebuilt on each entry, so it shows the backpack as it stands then.
    showItemList();
}

void PVPFormationItemSelected::onEnterTransitionDidFinish() { engine::Layer::onEnterTransitionDidFinish(); }

// Fills two rows column by column, upper cell first. Cells 0 to 3 go to (57, 187), (57, 57), (197,
// 187) and (197, 57), so the best ones of a sorted list stand at the left.
void PVPFormationItemSelected::placeCells(const std::vector<engine::Node*>& cells) {
    float lastX = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        float x = static_cast<float>(i / 2) * (kCellWidth + 40) + 57;
        float y = (i % 2 == 0 ? kCellHeight + 30 : 0) + 57;
        cells[i]->setPosition(x, y);
        container_->addChild(cells[i]);
        lastX = x;
    }
    // Five cells end at lastX = 337 and ask for a width of 477; the width never falls below the
    // view's, also for an empty list.
    scroll_->setContentSize(engine::Size(std::max(kViewWidth, lastX + 140), kViewHeight));
}

PVPFormationGeneralSelected* PVPFormationGeneralSelected::create(int priority) {
    return engine::make<PVPFormationGeneralSelected>(
        [&](PVPFormationGeneralSelected* l) { return l->initWithUI(priority); });
}

// Lists the owned generals by fighting power, strongest first. Each power is read once into a pair
// instead of at every comparison, and equal powers keep the backpack's order. ids_ is then
// refilled in the sorted order.
void PVPFormationGeneralSelected::showItemList() {
    container_->removeAllChildren();
    ids_.clear();
    Backpack::pSelf()->getGeneralList(ids_, 0, 0, 0);
    GeneralInfoManager* info = GeneralInfoManager::Self();
    std::vector<std::pair<int, int>> ranked;
    for (int id : ids_) ranked.emplace_back(info->getGeneralInfoByID(id).getFighting(), id);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<engine::Node*> cells;
    ids_.clear();
    for (const auto& [power, id] : ranked) {
        ids_.push_back(id);
        if (auto* cell = PVPFormationGeneralCell::create(id, priority_)) cells.push_back(cell);
    }
    placeCells(cells);
}

PVPFormationPokerSkillSelected* PVPFormationPokerSkillSelected::create(int priority) {
    return engine::make<PVPFormationPokerSkillSelected>(
        [&](PVPFormationPokerSkillSelected* l) { return l->initWithUI(priority); });
}

void PVPFormationPokerSkillSelected::showItemList() {
    container_->removeAllChildren();
    ids_.clear();
    Backpack::pSelf()->getItemByType(kPokerSkillType, ids_);
    // Dearest skills first; skills of equal cost stay in the backpack's order.
    std::stable_sort(ids_.begin(), ids_.end(),
                     [](int a, int b) { return PvPTeam::itemCost(a) > PvPTeam::itemCost(b); });
    std::vector<engine::Node*> cells;
    for (int id : ids_)
        if (auto* cell = PVPFormationPokerSkillCell::create(id, priority_)) cells.push_back(cell);
    placeCells(cells);
}

// ---------------------------------------------------------------- tabs

PVPFormationTabLabel* PVPFormationTabLabel::create() {
    return engine::make<PVPFormationTabLabel>([](PVPFormationTabLabel* t) { return t->initTabs(); });
}

// The loop index serves as tab value, as place in both vectors and as index of caption and name,
// so these orders have to agree. A button that cannot be made fails the whole bar, and the editor
// then does without tabs.
bool PVPFormationTabLabel::initTabs() {
    if (!engine::Layer::init()) return false;
    setName("tabs");
    const char* captions[] = {"txt_wu_jiang.png", "txt_pai_xing.png"};
    const char* names[] = {"generalsTab", "skillsTab"};
    for (int i = 0; i < 2; ++i) {
        auto tab = static_cast<PVPFormationViewTab>(i);
        auto* look = social::nineSlice("jun_tuan_geng_shai_an.png", engine::Size(153, 62));
        // Made with priority 0; the editor gives the real one afterwards through setTabPriority.
        auto* button = social::frameButton(
            "jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an.png", [this, tab] { clickEvent(tab); }, 0,
            engine::Size(153, 62), captions[i]);
        if (!button) return false;
        button->setName(names[i]);
        button->setPosition(186.f * static_cast<float>(i), 0);
        look->setPosition(186.f * static_cast<float>(i), 0);
        addChild(look);
        addChild(button, 1);
        buttons_.push_back(button);
        selectedLooks_.push_back(look);
    }
    // Sets the look alone. No callback is installed yet, and the editor shows the generals first
    // by itself.
    setTab(PVPFormationViewTab_Generals);
    return true;
}

void PVPFormationTabLabel::setTabPriority(int priority) {
    // The cast holds because initTabs puts nothing but frame buttons into this vector.
    for (engine::Node* b : buttons_) static_cast<CommonUtils::ButtonNode*>(b)->setPriority(priority);
}

// Changes the field and the looks without telling the owner; selected is the variant that also
// runs the callback.
void PVPFormationTabLabel::setTab(PVPFormationViewTab tab) {
    tab_ = tab;
    for (size_t i = 0; i < selectedLooks_.size(); ++i) selectedLooks_[i]->setVisible(static_cast<int>(i) == tab);
}

void PVPFormationTabLabel::selected(PVPFormationViewTab tab) {
    setTab(tab);
    if (callback_) callback_(tab);
}

void PVPFormationTabLabel::clickEvent(PVPFormationViewTab tab) {
    fire("select");
    // Tapping the open tab does nothing. The slots call selected directly, so their request
    // reaches the editor even if the tab is already open.
    if (tab != tab_) selected(tab);
}

// ---------------------------------------------------------------- the editor

PvPTeam* PVPFormationView::team() const { return focusedTeam(); }

// Both editors start here. It fails when there is no formation, before anything is built.
bool PVPFormationView::initView(int priority, int focus) {
    if (!engine::Layer::init()) return false;
    PVPFormation* formation = PVPManager::Self()->getPVPFormation();
    if (!formation) return HOLLIN_FAIL("ARENA", "a team editor before the login", false);
    priority_ = priority;
    listPriority_ = priority - 1;
    focus_ = focus;
    // Has to precede the snapshot below, because getCurTeam follows this focus; otherwise the text
    // of the other team could be kept and later restored.
    formation->setFocusTemp(static_cast<PVPFormationType>(focus));
    savedTeam_ = formation->getCurTeam()->getTeamData();
    hollin::takeTouches(this, priority);
    initWithUI();
    // Fills the slots that initWithUI has just made, from the team as it stands.
    resetEmptys();
    return true;
}

void PVPFormationView::initWithUI() {
    content_ = arenaui::fullScreenContent(this);
    frame_ = CommonUtils::loadSprite("bac_fang_shou_zhen_rong.png");
    frame_->setName("frame");
    frame_->setPosition(fromTopLeft(567, 359.5f));
    content_->addChild(frame_);

    // Makes a skill slot and a general slot for each position, the skill above the general. The
    // index into each vector is the team position that the handlers use.
    for (int i = 0; i < PvPTeam::kPositions; ++i) {
        for (bool skill : {true, false}) {
            auto* slot = social::frameButton(
                "pvp_bian_cheng_empty.png", "pvp_bian_cheng_empty.png",
                [this, i, skill] {
                    if (skill)
                        postSelectedPokerSkilllNode(i);
                    else
                        postSelectedGeneralNode(i);
                },
                priority_ - 1, engine::Size(86.7f, 86.7f));
            if (!slot) continue;
            slot->setName((skill ? "skill" : "general") + std::to_string(i));
            slot->setScale(0.86f);
            slot->setPosition(fromTopLeft(kPositionX[i], skill ? 465 : 559));
            content_->addChild(slot, 2);
            (skill ? skillNodes_ : generalNodes_).push_back(slot);
        }
    }

    // Both lists occupy the same place and only one is visible at a time.
    generalList_ = PVPFormationGeneralSelected::create(listPriority_);
    skillList_ = PVPFormationPokerSkillSelected::create(listPriority_);
    for (PVPFormationItemSelected* list : {generalList_, skillList_}) {
        if (!list) continue;
        list->setName(list == generalList_ ? "generals" : "skills");
        list->setPosition(fromTopLeft(163, 343 + PVPFormationItemSelected::kViewHeight / 2));
        content_->addChild(list, 3);
    }
    // Matches the tab bar, which starts on the generals.
    if (skillList_) skillList_->setVisible(false);

    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { goBack(); }, priority_ - 10)) {
        back->setName("back");
        back->setPosition(fromTopLeft(74.03f, 47.23f));
        content_->addChild(back, 5);
    }
    tabBar_ = PVPFormationTabLabel::create();
    if (tabBar_) {
        tabBar_->setTabPriority(priority_ - 1);
        tabBar_->setPosition(fromTopLeft(699.5f, 90.5f));
        tabBar_->setCallBack([this](PVPFormationViewTab tab) { tabChange(tab); });
        content_->addChild(tabBar_, 0x7ffffffe);
    }
    powerLabel_ = engine::LabelBMFont::create("0", "num_txt_zhan_li.fnt");
    powerLabel_->setName("power");
    powerLabel_->setPosition(fromTopLeft(919, 402));
    content_->addChild(powerLabel_, 4);
    costLabel_ = engine::LabelBMFont::create("0/0", "num_txt_pai_ming.fnt");
    costLabel_->setName("cost");
    costLabel_->setPosition(fromTopLeft(930, 455));
    content_->addChild(costLabel_, 4);
    if (auto* automatic = social::frameButton(
            "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu_down.png", [this] { autoSet(); }, priority_ - 10,
            engine::Size(), "txt_yi_jian_bu_zhen.png")) {
        automatic->setName("auto");
        automatic->setPosition(fromTopLeft(888.5f, 508));
        content_->addChild(automatic, 4);
    }
    // Kept in a member so that a derived editor can exchange its picture; it stays as made here
    // for the attack.
    confirmCaption_ = CommonUtils::loadSprite("da_zhan_dou_zi.png");
    if (auto* confirm = social::frameButton(
            "tian_jia_shan_chu_an_niu.png", "tian_jia_shan_chu_an_niu_down.png",
            [this] {
                // Confirming can close the window and with it release the view, so it is held
                // until postConfirm returns.
                engine::RefPtr<PVPFormationView> self(this);
                postConfirm();
            },
            priority_ - 10)) {
        confirm->setName("confirm");
        confirm->setPosition(fromTopLeft(886.5f, 573));
        confirm->addChild(confirmCaption_, 1);
        content_->addChild(confirm, 4);
    }
    titleIcon_ = CommonUtils::loadSprite("icon_jin_gong_05.png");
    titleIcon_->setName("icon");
    titleIcon_->setPosition(fromTopLeft(75.5f, 162));
    content_->addChild(titleIcon_, 4);
    updateCost();
    updateTeamPower();
}

void PVPFormationView::onEnter() {
    engine::Layer::onEnter();
    auto* centre = engine::NotificationCenter::getInstance();
    // These handlers hold a bare this, so each entry's registration has to be matched by the
    // removal in onExit.
    centre->addObserver(this, kGeneralChange, [this](engine::Ref* o) { generalEmptyChange(indexOf(o)); });
    centre->addObserver(this, kSkillChange, [this](engine::Ref* o) { pokerSkillEmptyChange(indexOf(o)); });
    centre->addObserver(this, kCostChange, [this](engine::Ref*) { updateCost(); });
}

void PVPFormationView::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

// Tapping a slot empties it and brings up the skills, so that a replacement can be picked at once.
void PVPFormationView::postSelectedPokerSkilllNode(int index) {
    if (PvPTeam* t = team()) t->removePokerSkill(index);
    if (tabBar_) tabBar_->selected(PVPFormationViewTab_PokerSkills);
}

void PVPFormationView::postSelectedGeneralNode(int index) {
    if (PvPTeam* t = team()) t->removeGeneral(index);
    if (tabBar_) tabBar_->selected(PVPFormationViewTab_Generals);
}

void PVPFormationView::tabChange(PVPFormationViewTab tab) {
    tab_ = tab;
    if (generalList_) generalList_->setVisible(tab == PVPFormationViewTab_Generals);
    if (skillList_) skillList_->setVisible(tab == PVPFormationViewTab_PokerSkills);
}

// Redraws one slot from the team. It serves the notification as well as resetEmptys, and a
// position outside the slots is ignored, including the -1 of a notice without a number.
void PVPFormationView::generalEmptyChange(int index) {
    PvPTeam* t = team();
    if (!t || index < 0 || static_cast<size_t>(index) >= generalNodes_.size()) return;
    engine::Node* slot = generalNodes_[static_cast<size_t>(index)];
    slot->removeChildByTag(kAvatarTag);
    // An id of 0 means an empty position, which leaves the slot bare.
    if (int id = t->chackGeneralEmpty(index)) {
        if (auto* avatar = GeneralItemAvatar::create(id)) {
            avatar->setName("avatar");
            avatar->setScale(1.1f);
            slot->addChild(avatar, 1, kAvatarTag);
        }
    }
    // A change of member alters the team's totals too, so both labels are renewed with the slot.
    updateTeamPower();
    updateCost();
}

// Follows the general's version step by step and adds the cost to the avatar.
void PVPFormationView::pokerSkillEmptyChange(int index) {
    PvPTeam* t = team();
    if (!t || index < 0 || static_cast<size_t>(index) >= skillNodes_.size()) return;
    engine::Node* slot = skillNodes_[static_cast<size_t>(index)];
    slot->removeChildByTag(kAvatarTag);
    if (int id = t->chackPokerSkillEmpty(index)) {
        if (auto* avatar = PokerSkillItemAvatar::create(id)) {
            avatar->setName("avatar");
            avatar->setScale(1.1f);
            avatar->setCost(PvPTeam::itemCost(id));
            slot->addChild(avatar, 1, kAvatarTag);
        }
    }
    updateTeamPower();
    updateCost();
}

void PVPFormationView::resetEmptys() {
    for (int i = 0; i < PvPTeam::kPositions; ++i) {
        generalEmptyChange(i);
        pokerSkillEmptyChange(i);
    }
}

// Gives used and allowed cost, for example "12/20"; without a team the first number is 0.
std::string PVPFormationView::getCostText() const {
    PvPTeam* t = team();
    return formatText("%d/%d", t ? t->getCost() : 0, PVPFormation::getCostMax());
}

std::string PVPFormationView::getPowerText() const {
    PvPTeam* t = team();
    return std::to_string(t ? t->getFighting() : 0);
}

void PVPFormationView::updateCost() {
    if (costLabel_) costLabel_->setString(getCostText());
}

void PVPFormationView::updateTeamPower() {
    if (powerLabel_) powerLabel_->setString(getPowerText());
}

void PVPFormationView::goBack() {
    // Both values are copied and the view is held before the window goes, because the restoring
    // below runs after it has been closed.
    const std::string saved = savedTeam_;
    const int focus = focus_;
    engine::RefPtr<PVPFormationView> self(this);
    WindowManager::Self()->goBack(nullptr);
    // Unsaved changes are dropped: the team is read back as it was on entry.
    if (PVPFormation* formation = PVPManager::Self()->getPVPFormation())
        formation->getPvPTeam(static_cast<PVPFormationType>(focus))->parseTeam(saved);
}

// Sends the current team and runs the callback only if the server accepts it. A refusal shows the
// text of the reply, and other failures go to the common alert; in both cases the editor stays
// open with the edits. The view is held until the answer arrives.
void PVPFormationView::saveTeam(const char* path, std::function<void()> saved) {
    PvPTeam* t = team();
    if (!t) return;
    engine::RefPtr<PVPFormationView> self(this);
    NewWeb::getInstance()->request(
        path,
        [self, saved](const WebResponseInfo& r) {
            if (r.type == WEB_OK) {
                saved();
                return;
            }
            if (r.type == WEB_REFUSED) {
                // The server's own words.
                WindowManager::Self()->alert(r.payload);
                return;
            }
            NewWeb::getInstance()->alert(r);
        },
        {{"team", t->getTeamData()}}, true);
}

// ---------------------------------------------------------------- defence

engine::Layer* PVPFormationDefView::create(engine::Ref*, int priority) {
    return engine::make<PVPFormationDefView>(&PVPFormationDefView::init, priority);
}

bool PVPFormationDefView::init(int priority) {
    // Comes first because it makes the sprites whose pictures are exchanged below.
    if (!initView(priority, PVPFormationType_Defence)) return false;
    setName("PVPFormationDefView");
    confirmCaption_->setDisplayFrame(CommonUtils::loadSpriteFrame("you_xiang_que_ding_zi.png"));
    frame_->setDisplayFrame(CommonUtils::loadSpriteFrame("bac_fang_shou_05.png"));
    titleIcon_->setDisplayFrame(CommonUtils::loadSpriteFrame("icon_fang_shou_05.png"));
    return true;
}

void PVPFormationDefView::autoSet() {
    if (PvPTeam* t = team()) t->autoSet();
    fire("select");
}

void PVPFormationDefView::postConfirm() {
    PvPTeam* t = team();
    if (!t) return;
    // An incomplete team is turned away here, before any request or notification.
    if (!t->chackTeam()) {
        social::toast("阵型未满");
        return;
    }
    engine::NotificationCenter::getInstance()->postNotification(kPowerUpdate);
    engine::RefPtr<PVPFormationDefView> self(this);
    saveTeam("User/EditPvPDefTeam", [self] {
        fire("select");
        // Does not go through goBack, which would read the entry state back over the team just
        // saved.
        social::closeWindowOf(self.get());
    });
}

// ---------------------------------------------------------------- attack

engine::Layer* PVPFormationATKView::create(engine::Ref* argument, int priority) {
    // The argument has to be an Integer with the opponent's list position; without it there is
    // nobody to fight and no window is made.
    auto* position = engine::as<engine::Integer>(argument);
    if (!position) {
        engine::log("@@ ARENA: the attack editor was opened without an opponent");
        return nullptr;
    }
    return engine::make<PVPFormationATKView>(&PVPFormationATKView::init, position->getValue(), priority);
}

bool PVPFormationATKView::init(int opponent, int priority) {
    opponent_ = opponent;
    if (!initView(priority, PVPFormationType_Attack)) return false;
    setName("PVPFormationATKView");
    frame_->setDisplayFrame(CommonUtils::loadSpriteFrame("bac_jin_gong_05.png"));
    titleIcon_->setDisplayFrame(CommonUtils::loadSpriteFrame("icon_jin_gong_05.png"));
    return true;
}

void PVPFormationATKView::autoSet() {
    if (PvPTeam* t = team()) t->autoSet();
}

// The decision rests on the battles left and on whether the team is complete. It leads to an offer
// to buy a battle, a hint about the missing members, or the save that runBattle follows. The
// battle is asked for only after the server has accepted the team.
void PVPFormationATKView::postConfirm() {
    PvPTeam* t = team();
    if (!t) return;
    PVPManager* pvp = PVPManager::Self();
    switch (arena::attackConfirm(pvp->getBattleCount(), t->chackTeam())) {
        case arena::AttackConfirm::OfferPurchase: {
            engine::RefPtr<PVPFormationATKView> self(this);
            // The price is put into the translated question, so that text has to keep its one %d.
            // The view is held until the question is answered.
            arenaui::question(
                formatText(CLanguage::Self()->getData("是否花费%d元宝购买1次挑战次数?"), pvp->getBuyBattleCountMoney()),
                "购买次数", [self] { self->buyBattle(); });
            return;
        }
        case arena::AttackConfirm::Incomplete: social::toast("阵型未满"); return;
        case arena::AttackConfirm::SaveAndFight: break;
    }
    engine::RefPtr<PVPFormationATKView> self(this);
    saveTeam("User/EditPvPTeam", [self] { self->runBattle(); });
}

void PVPFormationATKView::runBattle() {
    PvPTeam* t = team();
    if (!t) return;
    // Checked again because the team could have changed while the save was on its way.
    if (!t->chackTeam()) {
        social::toast("队伍不能为空");
        return;
    }
    engine::RefPtr<PVPFormationATKView> self(this);
    PVPManager::Self()->battleStart(opponent_, [self](PVPError e, const std::string& script) {
        // On an error the editor stays open and nothing is counted.
        if (e != PVPError_None) return;
        social::closeWindowOf(self.get());
        DB_User* user = DB_User::GetData();
        // The user's stored counts are raised locally: the battle always, the success only if the
        // replay shows the user's own side as winner. A first battle that is lost turns 0 and 0
        // into 1 and 0.
        user->setPVPBattleCount(user->getPVPBattleCount() + 1);
        if (pvp::parseReplay(script, user->getUserID()).ownSideWon())
            user->setPVPBattleSuccessCount(user->getPVPBattleSuccessCount() + 1);
        arenaui::startReplay(script);
    });
}

// Weighs the purchases already made against the limit of the player's VIP level, and the gems
// against the price. Buying does not start the fight; the player has to confirm the team again.
void PVPFormationATKView::buyBattle() {
    PVPManager* pvp = PVPManager::Self();
    DB_User* user = DB_User::GetData();
    switch (arena::battlePurchase(pvp->getBattleResetCount(), PVPManager::getBattleCountUpperLimit(user->getVipLevel()),
                                  user->getRMB(), pvp->getBuyBattleCountMoney())) {
        case arena::BattlePurchase::Buy:
            pvp->BuyBattleCount(
                [](PVPError, int) { engine::NotificationCenter::getInstance()->postNotification(kBattleCountChange); });
            return;
        // Too few gems and too low a VIP level ask different questions, yet both lead to the
        // recharge page.
        case arena::BattlePurchase::NeedGems:
            arenaui::question(CLanguage::Self()->getData("元宝不足,是否充值？"), "充值元宝", arenaui::openRecharge);
            return;
        case arena::BattlePurchase::NeedVip:
            arenaui::question(CLanguage::Self()->getData("是否提升VIP等级以增加重试次数？"), "充值元宝",
                              arenaui::openRecharge);
            return;
    }
}
