/*
 * Builds the legion editor window and its table of positions, and carries the player's edits
 * between the shared legion model and the server. Taps go out as requests or open the general
 * selector, and the results come back as events through handleMessage. Edits are made in the
 * model's focused room, and initWithArmy then rebuilds the table and totals from it. ready_ holds
 * back switching and leaving while a save is under way, and requested_ becomes focus_ only once
 * the server has confirmed a switch.
 */
#include "generals/CLayerLegion.h"

#include <vector>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "data/GameData.h"
#include "engine/support/NotificationCenter.h"
#include "generals/CLayerGeneralSelector.h"
#include "generals/DetailLayout.h"
#include "model/CFormationConfig.h"
#include "model/CWeb.h"
#include "model/SystemSetup.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

using detaillayout::place;

namespace {

constexpr const char* kTotalsFont = "num_jun_tuan_new_new.fnt";
constexpr const char* kSavedNotification = "SYSTEM_EDIT_BATTLE_ARRAY_SUCCESS";
const char* const kGreyCaptions[CLayerLegion::kLegions] = {"jun_tuan_di_yi_jun_hui.png", "jun_tuan_di_er_jun_hui.png",
                                                           "jun_tuan_di_san_jun_hui.png"};
const char* const kActiveCaptions[CLayerLegion::kLegions] = {"jun_tuan_di_yi_jun.png", "jun_tuan_di_er_jun.png",
                                                             "jun_tuan_di_san_jun.png"};
const engine::Vec2 kLeftMiddle(0.f, 0.5f);

CFormationConfig* legions() { return CFormationConfig::Self(); }
// A reference into the model, so a change made through it is a change to the edited legion itself.
// It is fetched anew for each use because the focused room changes with setFocusFormationRoom.
CFormationRoom& workingCopy() { return legions()->getFocusFormationRoom(); }
std::string tr(const std::string& text) { return CLanguage::Self()->getData(text); }

// The anchor at the left middle fixes the left edge, so a longer number grows to the right and
// stays in its column.
engine::LabelBMFont* totalLabel(engine::Node* panel, float lineWidth, float scale, float x, float y) {
    auto* l = engine::LabelBMFont::create("0", kTotalsFont, lineWidth);
    l->setAnchorPoint(kLeftMiddle);
    l->setScale(scale);
    // (x, y) from the panel's top-left corner, y downwards.
    l->setPosition(x, panel->getContentSize().height - y);
    panel->addChild(l);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- positions table

CLayerLegionListSelect* CLayerLegionListSelect::create(int priority) {
    return engine::make<CLayerLegionListSelect>(&CLayerLegionListSelect::initWith, priority);
}

// The editor passes its own priority plus 2. With an editor at -300 the table gets -298, its
// forwarding -299 and its cells -498.
bool CLayerLegionListSelect::initWith(int priority) {
    priority_ = priority;
    return initTable(kWidth, priority - 1);
}

void CLayerLegionListSelect::onEnter() {
    LegionCardTable::onEnter();
    CFormationRoom& room = workingCopy();
    // The open state of the positions is brought up to date before the list is taken, so that the
    // list reflects it.
    room.updateOpenPosStatus();
    room.getLegionList(positions_);
    // The model keeps the scroll distance as a positive number, while the table's own offset is
    // negative. A table scrolled to -340 is stored as 340 by positionTapped and set back to -340
    // here; a fraction is cut off.
    int offset = static_cast<int>(legions()->getLegionTableOffSet());
    if (offset != 0) table_->setContentOffset(engine::Vec2(static_cast<float>(-offset), 0), false);
    startTouches();
}

ssize_t CLayerLegionListSelect::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(positions_.size());
}

engine::TableViewCell* CLayerLegionListSelect::tableCellAtIndex(engine::TableView*, ssize_t idx) {
    // An index outside the list still yields a cell, an empty one, so the table view is not handed
    // a null.
    if (idx < 0 || idx >= static_cast<ssize_t>(positions_.size())) return wrap(nullptr);
    auto* callback = engine::CallFuncO::create([this](engine::Ref* index) { positionTapped(index); }, nullptr);
    auto* cell = LegionGeneralCell::create(static_cast<int>(idx), priority_ - 200, callback, 1);
    cell->setName("position" + std::to_string(idx));
    int general = positions_[static_cast<size_t>(idx)].general.getPeopleID();
    // A people id of 0 marks a position without a general; such a cell gets no card.
    if (general != 0)
        cell->setGeneral(general, false);
    else
        cell->setUnlocked(false);
    return wrap(cell);
}

void CLayerLegionListSelect::positionTapped(engine::Ref* object) {
    auto* index = engine::as<engine::Integer>(object);
    if (!index || index->getValue() < 0 || index->getValue() >= static_cast<int>(positions_.size())) return;
    const int position = index->getValue();
    CAudio::Self()->playEffect("click_normal");
    systemUnlockRecord::pSelf()->setGeneralPosLockStatus(position, 2);
    // The scroll is stored before the selector opens, because the table is built anew when a
    // general has been picked and would otherwise start at its left end.
    legions()->setLegionTableOffSet(-table_->getContentOffset().x);
    auto* argument = engine::Array::create();
    argument->addObject(engine::Integer::create(position));
    argument->addObject(
        engine::Integer::create(StringToInt(positions_[static_cast<size_t>(position)].general.getRequireText())));
    WindowManager::Self()->addWindow(CLayerGeneralSelector::create, argument);
}

// ---------------------------------------------------------------- editor

CLayerLegion* CLayerLegion::create(engine::Ref*, int priority) {
    return engine::make<CLayerLegion>(&CLayerLegion::initWith, priority);
}

// Builds the fixed parts of the window. The table of positions is left to onEnter, whose
// initWithArmy writes to the total labels and so needs them to exist already.
bool CLayerLegion::initWith(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    focus_ = legions()->getFocusFormationIndex();
    // Both start at the model's legion, so there is no switch pending when the window opens.
    requested_ = focus_;
    container_ = buildLegionWindow(this, priority);

    detaillayout::sprite(container_, "jun_tuan_bian_bei_jing_kuang.png", 587, 281.5f);
    panel_ = detaillayout::sprite(container_, "jun_tuan_zong_zhan.png", 617.5f, 56);
    panel_->setName("totals");
    power_ = totalLabel(panel_, 22, 1.f, 260, 36);
    power_->setName("power");
    troops_ = totalLabel(panel_, 20, 0.75f, 476, 37);
    troops_->setName("troops");
    defence_ = totalLabel(panel_, 20, 0.75f, 685, 37);
    defence_->setName("defence");
    detaillayout::sprite(container_, "jun_tuan_heng_fu.png", 87, 316);

    auto* back = legionButton(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { exit(); }, priority - 100,
        engine::Size(106, 62));
    back->setName("back");
    place(back, 69, 49);
    container_->addChild(back);
    auto* leader = detaillayout::sprite(container_, "jun_tuan_shuai_pai.png", 147.5f, 177.5f);
    leader->setZOrder(10);

    for (int t = 0; t < kLegions; ++t) {
        // The same picture serves all three tabs, and the caption sprite laid over it tells them
        // apart. t is captured by value, so each tab keeps its own index after the loop has moved
        // on.
        auto* tab = legionButton(
            "jun_tuan_di_yi_an_1.png", "jun_tuan_di_yi_an_1.png", [this, t] { switchLegion(t); }, priority - 100,
            engine::Size(54, 155));
        tab->setName("tab" + std::to_string(t));
        tab->setTag(t);
        place(tab, 1059, kTabY[t]);
        container_->addChild(tab);
        detaillayout::sprite(container_, kGreyCaptions[t], 1059, kTabY[t])->setZOrder(2);
    }
    arrow_ = detaillayout::sprite(container_, "jun_tuan_jian_tou.png", 1024.5f, kTabY[0]);
    arrow_->setZOrder(10);
    highlight_ = detaillayout::sprite(container_, "jun_tuan_di_yi_an.png", 1062, kTabY[0]);
    highlight_->setZOrder(11);
    LegionNumShowChange();
    pageOpenAnimation();
    return true;
}

// Moves the marks of the active legion to its tab. An index other than 1 or 2 is shown as the
// first tab: focus_ 2 gives y 527, while 0 or 7 gives y 198. focus_ itself is left as it is.
void CLayerLegion::LegionNumShowChange() {
    int shown = focus_ == 1 || focus_ == 2 ? focus_ : 0;
    const float y = kTabY[shown];
    place(arrow_, 1024.5f, y);
    place(highlight_, 1062, y);
    // The caption is a new sprite for each legion, so the previous one has to go first. There is
    // none on the first call.
    if (caption_) caption_->removeFromParent();
    caption_ = detaillayout::sprite(container_, kActiveCaptions[shown], 1062, y);
    caption_->setName("activeCaption");
    caption_->setZOrder(12);
}

void CLayerLegion::pageOpenAnimation() {
    // An alpha of 178 out of 255 starts the window under a black veil of about 70 percent, which
    // then clears in half a second.
    auto* fade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), hollin::kDesignWidth, hollin::kDesignHeight);
    fade->setName("openingFade");
    addChild(fade, 100);
    fade->runAction(engine::FadeOut::create(0.5f));
}

void CLayerLegion::onEnter() {
    engine::Layer::onEnter();
    NewGameGuideManager::Self()->fireTrigger("popupView");
    for (int id :
         {GAME_EVENT_CHANGE_BATTLE_ARRAY_SUCCESS, GAME_EVENT_EDIT_BATTLE_ARRAY_SUCCESS,
          GAME_EVENT_EDIT_BATTLE_ARRAY_REFUSED, GAME_EVENT_LEGION_GENERAL_PICKED, GAME_EVENT_TRAINING_PAGE_CLOSED})
        EventRegistry::registerListener(id, this);
    // Each entry builds the table from the model again and clears a pending wish to leave, so
    // nothing is carried over from an earlier stay on screen.
    initWithArmy();
    ready_ = true;
    exitRequested_ = false;
}

void CLayerLegion::onExit() {
    // Undoes the five registrations of onEnter in one call, so that no event reaches an editor
    // that has left the screen.
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
    NewGameGuideManager::Self()->fireTrigger("closeView");
}

// Only a picked general carries data in the payload. The other events merely say that something is
// finished, and their handlers read the rest from the model and from requested_.
void CLayerLegion::handleMessage(int id, std::string payload) {
    switch (id) {
        case GAME_EVENT_CHANGE_BATTLE_ARRAY_SUCCESS: LegionChange(); break;
        case GAME_EVENT_EDIT_BATTLE_ARRAY_SUCCESS: saved(); break;
        case GAME_EVENT_EDIT_BATTLE_ARRAY_REFUSED: saveRefused(); break;
        case GAME_EVENT_LEGION_GENERAL_PICKED: placeGeneral(payload); break;
        case GAME_EVENT_TRAINING_PAGE_CLOSED: initWithArmy(); break;
        default: break;
    }
}

// Replaces the whole table instead of updating cells, so every change to the room can be shown by
// this one call. The new table takes its scroll position from the model when it enters.
void CLayerLegion::initWithArmy() {
    if (table_) table_->removeFromParent();
    table_ = CLayerLegionListSelect::create(priority_ + 2);
    table_->setName("positions");
    container_->addChild(table_);
    // The container sits at the design centre; the table goes by its bottom-left corner.
    table_->setPosition(150 - hollin::kDesignWidth / 2, 47 - hollin::kDesignHeight / 2);
    infoChange();
    NewItemRecord::pSelf()->setGeneralNewFlag(false);
    NewItemRecord::pSelf()->setTroopNewFlag(false);
    NewItemRecord::pSelf()->setFormationNewFlag(false);
}

void CLayerLegion::infoChange() {
    CFormationRoom& room = workingCopy();
    power_->setString(std::to_string(room.getPower()));
    troops_->setString(std::to_string(room.getTroop()));
    defence_->setString(std::to_string(room.getDefense()));
    // The numbers are written in any case, but they bounce only while the room holds changes, so
    // merely opening an unchanged legion stays calm.
    if (!room.isChange()) return;
    for (engine::LabelBMFont* l : {power_, troops_, defence_}) {
        // A bounce may still be running from the previous change. Stopping it and restoring the
        // base scale keeps the sizes from drifting. Power swings 1, 1.4, 0.8, 1, and the smaller
        // labels 0.75, 1.05, 0.6, 0.75.
        l->stopAllActions();
        float base = l == power_ ? 1.f : 0.75f;
        l->setScale(base);
        l->runAction(engine::Sequence::create(engine::ScaleTo::create(0.08f, 1.4f * base),
                                              engine::ScaleTo::create(0.12f, 0.8f * base),
                                              engine::ScaleTo::create(0.08f, base)));
    }
}

// Puts a picked general into the room from a payload of the form position#general. Payloads with
// too few fields or a position outside the legion are logged and dropped before the room is
// touched.
void CLayerLegion::placeGeneral(const std::string& payload) {
    std::vector<std::string> f = split(payload, "#");
    if (f.size() < 2) {
        engine::log("@@ LEGION: a chosen general without position and id: \"%s\"", payload.c_str());
        return;
    }
    const int position = StringToInt(f[0]);
    const int general = StringToInt(f[1]);
    CFormationRoom& room = workingCopy();
    if (position < 0 || position >= room.getCurPosNum()) {
        engine::log("@@ LEGION: a chosen general for position %d, which the legion lacks", position);
        return;
    }
    room.generalChange(position, general);
    std::vector<int> following;
    if (const CGeneral* row = GameData::GeneralData()->getElementByID(general))
        following = row->getFollowingTroopList();
    else
        engine::log("@@ LEGION: general %d is not in the general table; position %d keeps no troops", general,
                    position);
    // Every troop slot of the position is written, so no troop of the previous general remains.
    // With three slots per position, position 2 owns slots 6, 7 and 8; a general with following
    // troops 11 and 12 fills them with 11, 12 and 0. A general without a row gets zeros
    // throughout.
    for (int k = 0; k < CFormationRoom::kTroopsPerPosition; ++k)
        room.troopChange(CFormationRoom::kTroopsPerPosition * position + k,
                         k < static_cast<int>(following.size()) ? following[static_cast<size_t>(k)] : 0);
    initWithArmy();
}

bool CLayerLegion::isChange() const { return legions()->isChange(); }

// Asks the server for another legion; the window itself changes only in LegionChange. With unsaved
// changes just the question is shown, and since nothing follows a discard here, the player taps
// the tab again after answering.
void CLayerLegion::switchLegion(int index) {
    if (!ready_) return;
    if (isChange()) {
        askToSave(kSwitchQuestionPriority, [] {});
        return;
    }
    legions()->setLegionTableOffSet(0);
    // Stored before the request goes out, because the answer carries no index that LegionChange
    // reads.
    requested_ = index;
    CWeb::Request()->ChangeBattleArray(index);
}

void CLayerLegion::LegionChange() {
    focus_ = requested_;
    // The model's focus must move before initWithArmy, which draws whatever room is focused.
    legions()->setFocusFormationRoom(focus_);
    LegionNumShowChange();
    initWithArmy();
}

// Sends the generals only. The room text lists positions separated by $ and the fields of a
// position by commas, the general first: "12,3,4,5$0,0,0,0$30,7,8,9" becomes "12$0$30".
void CLayerLegion::save() {
    std::vector<std::string> generals;
    for (const std::string& position : split(workingCopy().getFormationRoomInfo(), "$"))
        generals.push_back(split(position, ",")[0]);
    std::string info;
    for (size_t i = 0; i < generals.size(); ++i) info += (i ? "$" : "") + generals[i];
    // Stays false until saved or saveRefused answers, so tabs and the back button do nothing in
    // the meantime.
    ready_ = false;
    CWeb::Request()->EditBattleArray({{"id", std::to_string(focus_)}, {"info", info}});
}

void CLayerLegion::saved() {
    ready_ = true;
    legions()->save();
    legions()->unSave();
    engine::NotificationCenter::getInstance()->postNotification(kSavedNotification);
    // Set only when the save began with the back button. A save that began with a tab leaves the
    // editor open.
    if (exitRequested_) {
        NewGameGuideManager::Self()->fireTrigger("select");
        close();
    }
}

// The server kept the legion it had: the editor stays open with the changes,
// so that the player can save again, discard them or leave.
void CLayerLegion::saveRefused() {
    engine::log("@@ LEGION: the server refused legion %d; the changes stay unsaved", focus_);
    ready_ = true;
    exitRequested_ = false;
}

void CLayerLegion::unSave() {
    legions()->unSave();
    // The room is focused again after the discard and before the rebuild, so that the table and
    // totals show the restored legion.
    legions()->setFocusFormationRoom(focus_);
    initWithArmy();
}

void CLayerLegion::exit() {
    NewGameGuideManager::Self()->fireTrigger("select");
    // The guide is told of the tap even when the editor is busy; only the leaving itself waits for
    // ready_.
    if (!ready_) return;
    CAudio::Self()->playEffect("click_normal");
    saveBeforeExit();
}

void CLayerLegion::saveBeforeExit() {
    // Raised before the question, because after a save it is saved that closes the window and
    // looks at this flag. A discard closes directly through the callback.
    exitRequested_ = true;
    if (!isChange()) {
        close();
        return;
    }
    engine::RefPtr<CLayerLegion> self(this);
    askToSave(0, [self] { self->close(); });
}

// Both answers hold the editor by a counted pointer, so it outlives the dialog. The dialog reads
// its argument by position: text, title, OK, Cancel and, only when it is not 0, a touch priority.
void CLayerLegion::askToSave(int priority, std::function<void()> afterDiscard) {
    engine::RefPtr<CLayerLegion> self(this);
    auto* ok = engine::CallFunc::create([self] { self->save(); });
    auto* cancel = engine::CallFunc::create([self, afterDiscard] {
        self->unSave();
        afterDiscard();
    });
    auto* argument = engine::Array::createWithObjects(
        {engine::String::create(tr("军团配置发生变化，是否保存")), engine::String::create(tr("保存编队")), ok, cancel});
    if (priority != 0) argument->addObject(engine::Integer::create(priority));
    WindowManager::Self()->addWindow(CLayerConfirmationDialog::create, argument);
}

void CLayerLegion::close() {
    // The scroll position lives in the shared model, so it is cleared here; otherwise the next
    // opening would start where this one ended.
    legions()->setLegionTableOffSet(0);
    WindowManager::Self()->goBack(nullptr);
}
