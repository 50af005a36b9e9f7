/*
 * Runs the window in which the player picks a general for one legion position. Data flows from the
 * backpack through refill, which collects and filters the ids, to resort, which orders them and
 * replaces the card list with a new one. Option windows answer through callbacks that change a
 * filter or the sort key and then repeat the steps affected. A tap on a card goes to the list's
 * choose, which checks the general against the focused formation room, sends the pick as a game
 * event and closes the window. The captions and the container must exist before the first sort
 * runs.
 */
#include "generals/CLayerGeneralSelector.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "data/GameData.h"
#include "generals/DetailLayout.h"
#include "model/Backpack.h"
#include "model/CFormationConfig.h"
#include "shell/CLayerFilter.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

using detaillayout::place;

// ---------------------------------------------------------------- list

namespace {
// Looked up on every call instead of being stored, so the list always asks the room that is in
// focus at that moment.
CFormationRoom& workingCopy() { return CFormationConfig::Self()->getFocusFormationRoom(); }
}  // namespace

CLayerLegionGeneralList* CLayerLegionGeneralList::create(const std::vector<int>& ids, const std::vector<int>& flags,
                                                         const std::string& position, int priority) {
    return engine::make<CLayerLegionGeneralList>(&CLayerLegionGeneralList::initWith, ids, flags, position, priority);
}

bool CLayerLegionGeneralList::initWith(const std::vector<int>& ids, const std::vector<int>& flags,
                                       const std::string& position, int priority) {
    // With a window at priority -100 the selector makes this list at -101, so the table gets -303
    // and each cell is created with -102.
    if (!initTable(kWidth, priority - 1 - 201)) return false;
    ids_ = ids;
    flags_ = flags;
    position_ = StringToInt(position);
    priority_ = priority;
    std::vector<posInfo> positions;
    workingCopy().getLegionList(positions);
    // A position outside the legion list leaves current_ at 0 instead of reading past the end, so
    // no general of the room is shown as selected.
    if (position_ >= 0 && position_ < static_cast<int>(positions.size()))
        current_ = positions[static_cast<size_t>(position_)].general.getPeopleID();
    return true;
}

void CLayerLegionGeneralList::onEnter() {
    LegionCardTable::onEnter();
    startTouches();
    // Until this point choose ignores taps, because ready_ starts out false.
    ready_ = true;
}

bool CLayerLegionGeneralList::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    ready_ = true;
    return LegionCardTable::ccTouchBegan(touch, event);
}

ssize_t CLayerLegionGeneralList::numberOfCellsInTableView(engine::TableView*) {
    // The shorter of the two vectors decides, so every index handed to tableCellAtIndex is valid
    // for ids_. Five ids with three flags give three cells.
    return static_cast<ssize_t>(flags_.size() < ids_.size() ? flags_.size() : ids_.size());
}

engine::TableViewCell* CLayerLegionGeneralList::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    if (idx < 0 || idx >= numberOfCellsInTableView(table)) return wrap(nullptr);
    auto* callback = engine::CallFuncO::create([this](engine::Ref* index) { choose(index); }, nullptr);
    auto* cell = LegionGeneralCell::create(static_cast<int>(idx), priority_ - 1, callback, 2);
    const int general = ids_[static_cast<size_t>(idx)];
    cell->setName("general" + std::to_string(general));
    // A general that is not idle stays in the list and is only marked; choose is what refuses it.
    if (!workingCopy().isIdleGeneral(general)) cell->setMark();
    cell->setGeneral(general, false);
    if (general == current_) cell->setSelected();
    return wrap(cell);
}

void CLayerLegionGeneralList::choose(engine::Ref* object) {
    auto* index = engine::as<engine::Integer>(object);
    // The callback may deliver something other than an integer, or an index outside the ids; both
    // are dropped without a message.
    if (!ready_ || !index || index->getValue() < 0 || index->getValue() >= static_cast<int>(ids_.size())) return;
    const int general = ids_[static_cast<size_t>(index->getValue())];
    CFormationRoom& room = workingCopy();
    // Checked before the other conditions, so tapping a busy general gives the alert even if he is
    // the current one.
    if (!room.isIdleGeneral(general)) {
        WindowManager::Self()->alert(CLanguage::Self()->getData("不能选择非空闲武将"));
        return;
    }
    // Nothing happens for the general already in this position, nor when the room's count for him
    // has reached the number owned. Owning 2 with a room count of 2 stops here; owning 3 goes on.
    if (general == current_ || Backpack::pSelf()->getItemCount(general) <= room.getPlyaerCount(general)) return;
    CAudio::Self()->playEffect("click_normal");
    // The selector (and this list) go with the window.
    engine::RefPtr<CLayerLegionGeneralList> self(this);
    // Sent before goBack, while the selector is still open. Position 2 and general 1035 travel as
    // "2#1035".
    Notification(GAME_EVENT_LEGION_GENERAL_PICKED, std::to_string(position_) + "#" + std::to_string(general));
    WindowManager::Self()->goBack(nullptr);
    NewGameGuideManager::Self()->fireTrigger("select");
}

// ---------------------------------------------------------------- selector

engine::Layer* CLayerGeneralSelector::create(engine::Ref* argument, int priority) {
    auto* array = engine::as<engine::Array>(argument);
    auto* position = array ? engine::as<engine::Integer>(array->objectAtIndex(0)) : nullptr;
    // If the argument is no array, position is null and the test ends before array is used. The
    // requirement is checked for its type only; its value is not passed on, and refill asks with a
    // fixed "0".
    if (!position || !engine::isA<engine::Integer>(array->objectAtIndex(1))) {
        engine::log("@@ LEGION: the general selector needs a position and a requirement");
        return nullptr;
    }
    return engine::make<CLayerGeneralSelector>(&CLayerGeneralSelector::initWith, position->getValue(), priority);
}

bool CLayerGeneralSelector::initWith(int position, int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    position_ = position;
    container_ = buildLegionWindow(this, priority);

    auto* inner = dialoglayout::panel("jun_tuan_bian_kuang_ti_1.png", 28, engine::Size(795, 483));
    place(inner, 541.5f, 356.5f);
    container_->addChild(inner);
    auto* outer = engine::Scale9Sprite::createWithSpriteFrameName("jun_tuan_bian_kuang_ti.png");
    const engine::Size original = outer->getOriginalSize();
    // Keeps borders of 100 at the sides and 80 at top and bottom unstretched. A 300x200 image
    // leaves a middle of 100x40; one only 180 wide gives 0 instead of -20.
    outer->setCapInsets(
        engine::Rect(100, 80, std::max(0.f, original.width - 200), std::max(0.f, original.height - 160)));
    outer->setPreferredSize(engine::Size(819, 503));
    place(outer, 541.5f, 356.5f);
    container_->addChild(outer);
    detaillayout::sprite(container_, "jun_tuan_heng_fu_1.png", 87, 316);

    // The inner priority parameter hides the one of initWith. The option buttons pass z -1, which
    // draws them beneath the siblings at z 0.
    auto button = [this](const std::string& name, const char* normal, const char* pressed, std::function<void()> fn,
                         int priority, const engine::Size& size, float x, float y, int z) {
        auto* b = legionButton(normal, pressed, std::move(fn), priority, size);
        b->setName(name);
        place(b, x, y);
        container_->addChild(b, z);
    };
    button(
        "back", "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, priority - 101,
        engine::Size(106, 62), 69, 49, 0);
    button(
        "troopFilter", "jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png",
        [this] {
            openOptions(CLayerFilterToopType::create, &CLayerGeneralSelector::troopFilterChanged,
                        "jun_tuan_bing_zhong_shai_xuan_zi.png", "jun_tuan_geng_shai_an.png",
                        "jun_tuan_geng_shai_an_down.png");
        },
        priority - 2, engine::Size(153, 62), 1031.5f, 248, -1);
    button(
        "colourFilter", "jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png",
        [this] {
            openOptions(CLayerFilterProperty::create, &CLayerGeneralSelector::colourFilterChanged,
                        "jun_tuan_hua_se_shai_xuan_zi.png", "jun_tuan_geng_shai_an.png",
                        "jun_tuan_geng_shai_an_down.png");
        },
        priority - 2, engine::Size(153, 63), 1031.5f, 347, -1);
    button(
        "sort", "jun_tuan_huo_de_an.png", "jun_tuan_huo_de_an_down.png",
        [this] {
            openOptions(CLayerSortTrain::create, &CLayerGeneralSelector::sortChanged, "jun_tuan_pai_xu_zi.png",
                        "jun_tuan_huo_de_an.png", "jun_tuan_huo_de_an_down.png");
        },
        priority - 2, engine::Size(153, 62), 1031.5f, 448, -1);
    // The three captions start on choice 0, and later answers only swap their frames. They must be
    // created before sortChanged is called below, since it uses sortCaption_ at once.
    troopCaption_ = detaillayout::sprite(container_, generallist::troopChoice(0).caption, 1031.5f, 248);
    troopCaption_->setName("troopCaption");
    colourCaption_ = detaillayout::sprite(container_, generallist::colourChoice(0).caption, 1031.5f, 347);
    colourCaption_->setName("colourCaption");
    sortCaption_ = detaillayout::sprite(container_, generallist::sortChoice(0).caption, 1031.5f, 448);
    sortCaption_->setName("sortCaption");

    // sortChanged orders only what has already been collected, so refill has to come first or the
    // first list would be empty.
    refill();
    sortChanged(0);
    return true;
}

void CLayerGeneralSelector::onEnter() {
    // One step ahead of the priority the window manager gives every window.
    setTouchPriority(priority_ - 1);
    engine::Layer::onEnter();
    for (int id : {static_cast<int>(GAME_EVENT_TRAINING_PAGE_CLOSED), 10065, 10067})
        EventRegistry::registerListener(id, this);
}

void CLayerGeneralSelector::onExit() {
    // Undoes the registrations of onEnter, so events reach the selector only while it is on stage.
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
}

void CLayerGeneralSelector::handleMessage(int id, std::string) {
    if (id != GAME_EVENT_TRAINING_PAGE_CLOSED) return;
    // The generals are read again from the backpack, with the filters and the sort key left as the
    // player set them.
    refill();
    resort();
}

void CLayerGeneralSelector::openOptions(const WindowFactory& factory, void (CLayerGeneralSelector::*answer)(int),
                                        const char* title, const char* button, const char* pressed) {
    // The callback holds this reference, so the selector outlives the option window's answer even
    // if nothing else keeps it.
    engine::RefPtr<CLayerGeneralSelector> self(this);
    auto* receiver = engine::CallFuncO::create(
        [self, answer](engine::Ref* object) {
            if (auto* choice = engine::as<engine::Integer>(object)) (self.get()->*answer)(choice->getValue());
        },
        nullptr);
    // The order is fixed: the receiver of the answer, the title image, then the normal and the
    // pressed button image.
    auto* argument = engine::Array::createWithObjects(
        {receiver, engine::String::create(title), engine::String::create(button), engine::String::create(pressed)});
    WindowManager::Self()->addWindow(factory, argument);
}

void CLayerGeneralSelector::sortChanged(int choice) {
    sortKey_ = generallist::sortChoice(choice).value;
    sortCaption_->setDisplayFrame(CommonUtils::loadSpriteFrame(generallist::sortChoice(choice).caption));
    // A new key does not change which generals pass, so sorting again is enough and refill is not
    // needed.
    resort();
}

void CLayerGeneralSelector::troopFilterChanged(int choice) {
    troopFilter_ = generallist::troopChoice(choice).value;
    troopCaption_->setDisplayFrame(CommonUtils::loadSpriteFrame(generallist::troopChoice(choice).caption));
    // Generals dropped by the previous filter are no longer in the lists, so they are collected
    // afresh; otherwise a wider choice could not bring them back.
    refill();
    resort();
}

void CLayerGeneralSelector::colourFilterChanged(int choice) {
    colourFilter_ = generallist::colourChoice(choice).value;
    colourCaption_->setDisplayFrame(CommonUtils::loadSpriteFrame(generallist::colourChoice(choice).caption));
    refill();
    resort();
}

void CLayerGeneralSelector::refill() {
    matching_.clear();
    others_.clear();
    // Every general meets the requirement "0": all go to the first list.
    Backpack::pSelf()->getGenerals(matching_, others_, "0", false);
    generallist::keepPassing(matching_, troopFilter_, colourFilter_);
    generallist::keepPassing(others_, troopFilter_, colourFilter_);
}

void CLayerGeneralSelector::resort() {
    // The two groups are sorted separately and then joined, so a general of the second never comes
    // before one of the first, whatever the key.
    generallist::sortByKey(matching_, sortKey_);
    generallist::sortByKey(others_, sortKey_);
    std::vector<int> shown = matching_;
    shown.insert(shown.end(), others_.begin(), others_.end());
    std::vector<int> flags(matching_.size(), 1);
    // The added elements are 0. Three matching and two other generals give the flags 1, 1, 1, 0,
    // 0.
    flags.resize(shown.size(), 0);
    // The list is replaced, not updated. The new one reads the position's current general from the
    // room again.
    if (list_) list_->removeFromParent();
    list_ = CLayerLegionGeneralList::create(shown, flags, std::to_string(position_), priority_ - 1);
    list_->setName("list");
    // Turns the point (150, 47), counted from the lower left corner of the design area, into one
    // counted from its centre.
    list_->setPosition(150 - hollin::kDesignWidth / 2, 47 - hollin::kDesignHeight / 2);
    container_->addChild(list_);
}

void CLayerGeneralSelector::close() {
    CAudio::Self()->playEffect("click_02");
    // goBack may release the window, so this reference keeps the selector alive until the function
    // ends. No pick event is sent on this way out.
    engine::RefPtr<CLayerGeneralSelector> self(this);
    WindowManager::Self()->goBack(nullptr);
    NewGameGuideManager::Self()->fireTrigger("select");
}
