/*
 * Lists the generals a player owns together with those they hold fragments of, and leads from a
 * tapped entry to the training page, a summon or the fragment's source. The handbook receives
 * touches and passes them to the list's table; the list is replaced whenever a filter, the sort or
 * the data behind it changes. A summon runs through events: the list sends the exchange request
 * and announces the wait, and the handbook blocks touch until a result, refusal or booking
 * arrives. A result brings up the reveal under a cover, and a tap on the cover closes the reveal
 * and opens the new general's training page.
 */
#include "generals/CLayerGeneralHandbook.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/WindowEntry.h"
#include "data/GameData.h"
#include "generals/CLayerGetItemBattleGuide.h"
#include "generals/CLayerGetNewCardAnimation.h"
#include "generals/CLayerTrainSecPage.h"
#include "generals/DetailLayout.h"
#include "generals/GeneralListOrder.h"
#include "model/Backpack.h"
#include "model/CExchangeManager.h"
#include "model/GeneralInfoManager.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/CLayerFilter.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/BigPortraits.h"
#include "widgets/CommonUtils.h"

using dialoglayout::fromCentre;

namespace {

std::string tr(const std::string& text) { return CLanguage::Self()->getData(text); }

engine::Sprite* framed(engine::Node* parent, const std::string& frame, const engine::Vec2& at, int z = 0) {
    auto* s = CommonUtils::loadSprite(frame);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

// The values index captions_ and the parallel arrays in buildLayout, so their order must match the
// buttons from top to bottom.
enum FilterWindow { kTroopWindow = 0, kColourWindow = 1, kSortWindow = 2 };

}  // namespace

// ---------------------------------------------------------------- cover

CLayerCoverHandbook* CLayerCoverHandbook::create(int touchPriority, engine::CallFunc* callback) {
    return engine::make<CLayerCoverHandbook>(&CLayerCoverHandbook::initWith, touchPriority, callback);
}

bool CLayerCoverHandbook::initWith(int touchPriority, engine::CallFunc* callback) {
    // Full canvas size but zero alpha: the layer is there for its touches, not for its looks.
    if (!initWithColor(engine::Color4B(0, 0, 0, 0), hollin::kDesignWidth, hollin::kDesignHeight)) return false;
    // The cover always sits above the reveal; the opener's priority is not
    // what it answers at.
    (void)touchPriority;
    callback_ = callback;
    // Taps are ignored until kArmDelay has passed, so a tap carried over from the previous screen
    // does not skip the reveal.
    runAction(engine::Sequence::create(engine::DelayTime::create(kArmDelay),
                                       engine::CallFunc::create([this] { armed_ = true; })));
    return true;
}

void CLayerCoverHandbook::onEnter() {
    engine::LayerColor::onEnter();
    hollin::takeTouches(this, kCoverPriority);
}

void CLayerCoverHandbook::onExit() {
    setTouchEnabled(false);
    callback_ = nullptr;
    engine::LayerColor::onExit();
}

bool CLayerCoverHandbook::ccTouchBegan(engine::Touch*, engine::Event*) {
    // Early and repeated taps are still claimed, but have no effect.
    if (!armed_ || fired_) return true;
    // Set before the callback runs, so a second tap cannot open the training page twice.
    fired_ = true;
    // Both references are needed. removeFromParent may drop the last hold on the cover, and onExit
    // clears callback_, possibly while the callback is still running.
    engine::RefPtr<CLayerCoverHandbook> self(this);
    engine::RefPtr<engine::CallFunc> callback = callback_;
    if (callback) callback->execute();
    removeFromParent();
    return true;
}

// ---------------------------------------------------------------- cell

HandbookGeneralCell* HandbookGeneralCell::create(int index, int touchPriority, engine::CallFuncO* callback) {
    return engine::make<HandbookGeneralCell>(&HandbookGeneralCell::initWith, index, touchPriority, callback);
}

bool HandbookGeneralCell::initWith(int index, int touchPriority, engine::CallFuncO* callback) {
    if (!engine::Layer::init()) return false;
    index_ = index;
    callback_ = callback;
    setContentSize(engine::Size(kWidth, kHeight));
    setTouchMode(engine::TouchMode::OneByOne);
    // Lower numbers are asked first. With the handbook at -100 the list is at -99, passes -101 to
    // the cell, and the cell listens at -102, ahead of the handbook.
    setTouchPriority(touchPriority - 1);
    // The touch must travel on to the handbook, which scrolls the table with it. Swallowing it
    // here would stop the list from moving when a drag starts on a card.
    setSwallowsTouches(false);
    container_ = engine::Node::create();
    container_->setName("container");
    addChild(container_);
    return true;
}

// Gives the text and bar for one entry. A summonable one has a fixed wording, a collecting one
// uses the counts in the entry, and an owned one takes its counts from GeneralInfoManager, so the
// entry's own counts are not used for it.
void HandbookGeneralCell::progressOf(const HandbookEntry& entry, std::string& text, float& percent) {
    auto ratio = [](int held, int needed) {
        // A need of zero or less shows a full bar and avoids a division by zero. Above that the
        // share is capped: 3 of 10 gives 30, 15 of 10 gives 100.
        if (needed <= 0) return 100.f;
        return std::min(100.f, static_cast<float>(held) * 100.f / static_cast<float>(needed));
    };
    switch (entry.kind) {
        case HandbookEntry::Summonable:
            text = tr("可召唤");
            percent = 100.f;
            return;
        case HandbookEntry::Collecting:
            text = std::to_string(entry.held) + "/" + std::to_string(entry.needed);
            percent = ratio(entry.held, entry.needed);
            return;
        default: {
            const GeneralInfo& info = GeneralInfoManager::Self()->getGeneralInfoByID(entry.generalId);
            // A negative need means there is no figure to show, so the text ends in "--" beside a
            // full bar.
            if (info.fragsNeeded < 0) {
                text = std::to_string(info.fragCount) + "/--";
                percent = 100.f;
            } else {
                text = std::to_string(info.fragCount) + "/" + std::to_string(info.fragsNeeded);
                percent = ratio(info.fragCount, info.fragsNeeded);
            }
        }
    }
}

// Rebuilds the whole content, so it can be called again with another general. It must run before
// the cell can react to taps, as touchInside needs the background created here.
void HandbookGeneralCell::setGeneral(int generalId, int kind) {
    generalId_ = generalId;
    kind_ = kind;
    container_->removeAllChildren();
    // These pointed at children just removed. The glow is created for one kind only, so without
    // the reset an old pointer would survive a change of kind.
    redDot_ = nullptr;
    glow_ = nullptr;

    background_ = CommonUtils::loadSprite("jun_tuan_bian_shu_kuang.png");
    background_->setName("background");
    background_->setAnchorPoint(engine::Vec2(0, 0));
    background_->setPosition(0, 1.5f);
    container_->addChild(background_);
    const engine::Size bg = background_->getContentSize();

    if (auto* card = LegionCard::create(generalId, 0, nullptr, kind != HandbookEntry::Owned, false)) {
        card->setName("card");
        card->setPosition(bg.width / 2, 292);
        container_->addChild(card);
    }
    if (kind == HandbookEntry::Summonable) {
        // Depth -1 puts the glow behind the background, so just its rim and whatever the frame
        // leaves open can show.
        auto* glow = dialoglayout::panel("wu_jiang_yi_lan_fa_guang.png", 40, engine::Size(178, 471));
        glow->setName("glow");
        glow->setAnchorPoint(engine::Vec2(0, 0));
        glow->setPosition(0, 1.5f);
        container_->addChild(glow, -1);
        glow_ = glow;
    }

    auto* plate = framed(container_, "jun_tuan_ming_zi_kuang.png", engine::Vec2(94, 123.5f), 3);
    // The same id is looked up in two tables: the item row gives the name, the general row the
    // colour sign and fragment data. Each may be missing; the name is then empty or the sign left
    // out.
    const CItem* item = GameData::ItemData()->getElementByID(generalId);
    const CGeneral* row = GameData::GeneralData()->getElementByID(generalId);
    auto* name = engine::LabelTTF::create(item ? item->getName() : std::string(), "Arial", 19, engine::Size(170, 30),
                                          engine::TextAlignment::Center);
    name->setName("name");
    name->enableShadow(engine::Size(-1, -1), 1.f, 1.f);
    name->setPosition(93, 27);
    plate->addChild(name);
    if (row) {
        auto* colour = CommonUtils::loadSprite("color_type_" + std::to_string(row->getPorkerColor()) + ".png");
        colour->setScale(0.85f);
        colour->setPosition(23, 27);
        plate->addChild(colour);
    }

    framed(container_, "icon_sui_pian.png", engine::Vec2(38, 78.5f));
    framed(container_, "cao_sui_pian.png", engine::Vec2(104.5f, 77.5f));
    framed(container_, "wu_jiang_yi_lan_hua_wen.png", engine::Vec2(89.5f, 33.5f));

    HandbookEntry entry;
    entry.generalId = generalId;
    entry.kind = kind;
    // Just the id and the kind are handed to the cell, so the counts for a collecting entry are
    // read again here. Owned entries get theirs inside progressOf.
    if (kind == HandbookEntry::Collecting && row) {
        entry.held = Backpack::pSelf()->getItemCount(row->getFragID());
        entry.needed = row->getFragNeedToSummon();
    }
    std::string text;
    float percent = 0.f;
    progressOf(entry, text, percent);
    // The summonable wording is longer than a typical count, so it uses a smaller font to fit the
    // bar.
    const float size = kind == HandbookEntry::Summonable ? 20.f : 26.f;
    // A black copy of the text, offset by 1 across and 2 down, serves as the shadow. It shares
    // depth 3 with the real label and is added first, so it is drawn beneath.
    auto* shadow = engine::LabelTTF::create(text, "STHeitiJ-Medium", size);
    shadow->setColor(engine::Color3B(0, 0, 0));
    shadow->setPosition(107.5f, 75.5f);
    container_->addChild(shadow, 3);
    progress_ = engine::LabelTTF::create(text, "STHeitiJ-Medium", size);
    progress_->setName("progress");
    progress_->setPosition(106.5f, 77.5f);
    container_->addChild(progress_, 3);

    bar_ = detaillayout::leftFillBar("cao_sui_pian_05.png");
    bar_->setName("bar");
    bar_->setAnchorPoint(engine::Vec2(0, 0));
    bar_->setPosition(56.5f, 66);
    bar_->setPercentage(percent);
    container_->addChild(bar_);

    redDot_ = CommonUtils::loadSprite("zhu_jie_mian_hong_dian.png");
    redDot_->setName("redDot");
    redDot_->setPosition(bg.width - 25, bg.height - 55);
    // Only owned generals can show the dot; the other kinds get the node but hidden. The kind is
    // tested first, so the record is not asked for the others.
    redDot_->setVisible(kind == HandbookEntry::Owned &&
                        GeneralInfoManager::Self()->getGeneralInfoByID(generalId).isheight());
    container_->addChild(redDot_, 10);
}

void HandbookGeneralCell::onEnter() {
    engine::Layer::onEnter();
    setTouchEnabled(true);
}

void HandbookGeneralCell::onExit() {
    setTouchEnabled(false);
    // The tap callback is held until the cell leaves the running scene.
    callback_ = nullptr;
    engine::Layer::onExit();
}

// The bounding box is in the container's coordinates, so the touch is converted into those first.
// Without a background, as before setGeneral, no touch counts as inside.
bool HandbookGeneralCell::touchInside(engine::Touch* touch) const {
    return background_ &&
           background_->boundingBox().containsPoint(container_->convertToNodeSpace(touch->getLocation()));
}

bool HandbookGeneralCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    // Cleared for each new touch, or one drag would disable later taps.
    moved_ = false;
    if (touchInside(touch)) setScale(0.98f);
    // Claims touches outside the card as well. As the cell does not swallow them, others still
    // receive them, and ccTouchEnded decides whether it was a tap.
    return true;
}

void HandbookGeneralCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    // Only sideways movement counts, as that is the direction the list scrolls. Once past the
    // tolerance the touch remains a drag, even if the finger returns to its start.
    if (std::abs(touch->getLocation().x - touch->getStartLocation().x) > kMoveTolerance) moved_ = true;
}

void HandbookGeneralCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    // Restored before the tests below, so a card that was dragged or left does not stay shrunk.
    setScale(1.f);
    if (moved_ || !touchInside(touch) || !callback_) return;
    // The callback may open a window that takes this cell off the scene, and onExit then clears
    // callback_. The local references keep both alive until the call returns.
    engine::RefPtr<HandbookGeneralCell> self(this);
    engine::RefPtr<engine::CallFuncO> callback = callback_;
    // Passes the position in the list, not the general. The list looks up its own entry and checks
    // the index.
    callback->executeWithObject(engine::Integer::create(index_));
}

// ---------------------------------------------------------------- list

CLayerGeneralHandbookListSel* CLayerGeneralHandbookListSel::create(int troopFilter, int colourFilter, int sortKey,
                                                                   int touchPriority) {
    return engine::make<CLayerGeneralHandbookListSel>(&CLayerGeneralHandbookListSel::initWith, troopFilter,
                                                      colourFilter, sortKey, touchPriority);
}

bool CLayerGeneralHandbookListSel::initWith(int troopFilter, int colourFilter, int sortKey, int touchPriority) {
    if (!engine::Layer::init()) return false;
    troopFilter_ = troopFilter;
    colourFilter_ = colourFilter;
    sortKey_ = sortKey;
    // One step after the handbook's priority. entryTapped subtracts the 1 again to get the
    // handbook's value back.
    priority_ = touchPriority + 1;
    table_ = engine::TableView::create(this, engine::Size(kViewWidth, kViewHeight));
    table_->setName("table");
    table_->setDirection(engine::ScrollViewDirection::Horizontal);
    table_->setDelegate(this);
    // The handbook hands the table its touches.
    table_->setTouchEnabled(false);
    addChild(table_);
    return true;
}

// Builds the rows in three groups: summonable, then owned, then collecting. The sort key orders
// just the owned group; the other two keep the order in which the backpack lists the fragments.
std::vector<HandbookEntry> CLayerGeneralHandbookListSel::collectEntries(int troopFilter, int colourFilter,
                                                                        int sortKey) {
    Backpack* backpack = Backpack::pSelf();
    std::vector<int> owned;
    backpack->getGenerals(owned, "0", false);

    std::vector<HandbookEntry> summonable, collecting;
    std::vector<int> fragments;
    backpack->getEquipByType(ItemType_Fragment, fragments, false);
    for (int fragment : fragments) {
        const int held = backpack->getItemCount(fragment);
        // A fragment with none left gives no entry.
        if (held <= 0) continue;
        const CItem* item = GameData::ItemData()->getElementByID(fragment);
        // The fragment's item value holds the id of the general it belongs to.
        const int general = item ? StringToInt(item->getItemValue()) : 0;
        // An owned general is listed once, as owned, and its spare fragments appear through its
        // own record. The test uses the complete owned list, before the filters shorten it.
        if (std::find(owned.begin(), owned.end(), general) != owned.end()) continue;
        const CGeneral* row = GameData::GeneralData()->getElementByID(general);
        if (!row) {
            engine::log("@@ HANDBOOK: fragment %d names no general (%d); skipped", fragment, general);
            continue;
        }
        HandbookEntry entry;
        entry.generalId = general;
        entry.fragmentItem = fragment;
        entry.held = held;
        entry.needed = row->getFragNeedToSummon();
        // Having exactly the needed number is enough: with 10 needed, 10 held is summonable and 9
        // is collecting.
        entry.kind = held >= entry.needed ? HandbookEntry::Summonable : HandbookEntry::Collecting;
        (entry.kind == HandbookEntry::Summonable ? summonable : collecting).push_back(entry);
    }

    // The same two filters apply to all three groups, to the owned ids here and to the fragment
    // entries below.
    generallist::keepPassing(owned, troopFilter, colourFilter);
    generallist::sortByKey(owned, sortKey);
    // Answers true for an entry the filters reject, because remove_if drops the elements for which
    // the answer is true.
    auto passes = [&](const HandbookEntry& e) {
        return !generallist::passesFilter(e.generalId, troopFilter, colourFilter);
    };
    summonable.erase(std::remove_if(summonable.begin(), summonable.end(), passes), summonable.end());
    collecting.erase(std::remove_if(collecting.begin(), collecting.end(), passes), collecting.end());

    // Summonable entries come first so that the player meets them without scrolling.
    std::vector<HandbookEntry> entries = summonable;
    for (int id : owned) {
        HandbookEntry entry;
        entry.generalId = id;
        entries.push_back(entry);
    }
    entries.insert(entries.end(), collecting.begin(), collecting.end());
    return entries;
}

void CLayerGeneralHandbookListSel::dataInfoInit() { entries_ = collectEntries(troopFilter_, colourFilter_, sortKey_); }

void CLayerGeneralHandbookListSel::onEnter() {
    engine::Layer::onEnter();
    // Opens entryTapped for taps; onExit closes it again.
    ready_ = true;
    // The entries must be collected before reloadData, which asks this object for the number of
    // cells and their contents.
    dataInfoInit();
    table_->reloadData();
    // Returns to the position that entryTapped stored when the training page was opened. It
    // follows reloadData because the offset applies to the content laid out there. Without saved
    // data the table keeps its own position.
    if (auto* saved = engine::as<engine::Array>(WindowManager::Self()->getSaveData(UILAYER_GENERAL_BOOK))) {
        if (auto* offset = engine::as<engine::Float>(saved->objectAtIndex(0)))
            table_->setContentOffset(engine::Vec2(offset->getValue(), 0), false);
    }
    hollin::takeTouches(this, priority_, false);
}

void CLayerGeneralHandbookListSel::onExit() {
    setTouchEnabled(false);
    ready_ = false;
    engine::Layer::onExit();
}

bool CLayerGeneralHandbookListSel::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    return table_->ccTouchBegan(touch, event);
}

void CLayerGeneralHandbookListSel::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    // Scrolling is held back while a guide is showing. The start and end of the touch still pass.
    if (NewGameGuideManager::Self()->isShowingGuide()) return;
    table_->ccTouchMoved(touch, event);
}

void CLayerGeneralHandbookListSel::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    table_->ccTouchEnded(touch, event);
}

ssize_t CLayerGeneralHandbookListSel::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(entries_.size());
}

engine::Size CLayerGeneralHandbookListSel::cellSizeForTable(engine::TableView*) {
    return engine::Size(kCellWidth, kViewHeight);
}

engine::TableViewCell* CLayerGeneralHandbookListSel::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still carries the entry of another row, so it is emptied before being filled.
    // This also leaves a blank cell for an index out of range.
    cell->removeAllChildren();
    if (idx < 0 || static_cast<size_t>(idx) >= entries_.size()) return cell;
    // The cells are asked before the handbook, which takes every touch after them.
    auto* entry = HandbookGeneralCell::create(
        static_cast<int>(idx), priority_ - 2,
        engine::CallFuncO::create(this, &CLayerGeneralHandbookListSel::entryTapped, nullptr));
    entry->setName("entry");
    const HandbookEntry& e = entries_[static_cast<size_t>(idx)];
    // An entry without a general is added unfilled; lacking a background, it does not respond to
    // taps.
    if (e.generalId != 0) entry->setGeneral(e.generalId, e.kind);
    cell->addChild(entry);
    return cell;
}

void CLayerGeneralHandbookListSel::entryTapped(engine::Ref* object) {
    auto* index = engine::as<engine::Integer>(object);
    // The index was fixed when the cell was built, so it is checked against the current entries
    // before use.
    if (!ready_ || !index || index->getValue() < 0 || static_cast<size_t>(index->getValue()) >= entries_.size()) return;
    CAudio::Self()->playEffect("click_normal");
    const HandbookEntry& entry = entries_[static_cast<size_t>(index->getValue())];
    const int handbookPriority = priority_ - 1;
    switch (entry.kind) {
        case HandbookEntry::Owned: {
            auto* args = engine::Array::createWithObjects(
                {engine::Integer::create(entry.generalId), engine::Integer::create(handbookPriority - 99)});
            // Read before the training page opens, since that may take the list off the scene.
            // onEnter looks for it under the same key as the first element of an array.
            const float offset = table_->getContentOffset().x;
            WindowManager::Self()->addWindow(CLayerTrainSecPage::create, args);
            WindowManager::Self()->setSaveData(UILAYER_GENERAL_BOOK,
                                               engine::Array::createWithObjects({engine::Float::create(offset)}));
            break;
        }
        case HandbookEntry::Summonable: {
            // The confirmation callback carries no argument, so the choice is kept here for
            // waitForExchangeResult.
            chosen_ = entry.generalId;
            const CItem* item = GameData::ItemData()->getElementByID(entry.generalId);
            std::string message = formatText(tr("已有足够%s碎片，是否召唤"), item ? item->getName() : std::string());
            auto* args = engine::Array::createWithObjects(
                {engine::String::create(message), engine::String::create(tr("召唤确认")),
                 engine::CallFunc::create(this, &CLayerGeneralHandbookListSel::waitForExchangeResult)});
            WindowManager::Self()->addWindow(CLayerConfirmationDialog::create, args);
            break;
        }
        // Still collecting: the item source window is opened for the fragment, not for the
        // general.
        default:
            WindowManager::Self()->addWindow(CLayerGetItemBattleGuide::create,
                                             engine::Integer::create(entry.fragmentItem));
            break;
    }
}

// Runs once the player confirms the summon. The recipe belongs to the item row with the general's
// id.
void CLayerGeneralHandbookListSel::waitForExchangeResult() {
    const CItem* item = GameData::ItemData()->getElementByID(chosen_);
    // Returning before the event is sent matters: the handbook would otherwise block touch for a
    // reply to a request that was not made.
    if (!item || item->getExchangeID() == 0) {
        engine::log("@@ HANDBOOK: general %d has no summoning recipe; nothing sent", chosen_);
        return;
    }
    CExchangeManager::Self()->requestExchange(item->getExchangeID(), 1, false);
    // Payload "0" tells the handbook to start waiting. Any other number would end the wait.
    Notification(GAME_EVENT_HANDBOOK_AWAITS_EXCHANGE, "0");
}

// ---------------------------------------------------------------- handbook

engine::Layer* CLayerGeneralHandbook::create(engine::Ref*, int priority) {
    return engine::make<CLayerGeneralHandbook>(&CLayerGeneralHandbook::initWith, priority);
}

bool CLayerGeneralHandbook::initWith(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    buildLayout();
    return true;
}

void CLayerGeneralHandbook::buildLayout() {
    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setPosition(568, 320);
    background->setScale(1.44f);
    addChild(background, -2);
    container_ = engine::Node::create();
    container_->setName("container");
    // The container sits at the middle of the canvas, and fromCentre turns canvas positions into
    // offsets from there. Children added without it would be shifted.
    container_->setPosition(568, 320);
    addChild(container_);
    auto* inner = dialoglayout::panel("jun_tuan_bian_kuang_ti_1.png", 28, engine::Size(795, 483));
    inner->setPosition(fromCentre(541.5f, 356.5f));
    container_->addChild(inner);
    // Added after the inner panel at the same depth, so the outer frame is drawn over its edge.
    auto* outer = dialoglayout::panel("jun_tuan_bian_kuang_ti.png", 80, engine::Size(819, 503));
    outer->setPosition(fromCentre(541.5f, 356.5f));
    container_->addChild(outer);
    framed(container_, "ren_wu_biao_ti.png", fromCentre(566, 98));
    framed(container_, "txt_wu_jiang_yi_lan.png", fromCentre(566, 98));

    back_ = dialoglayout::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { exit(); }, priority_ - 100);
    back_->setName("back");
    back_->setPosition(fromCentre(74.03f, 47.23f));
    container_->addChild(back_);

    // The three arrays follow FilterWindow: troop, colour, sort. The captions start with choice 0
    // of each list.
    const float ys[3] = {248, 347, 448};
    const char* names[3] = {"troopFilter", "colourFilter", "sort"};
    const char* captions[3] = {generallist::troopChoice(0).caption, generallist::colourChoice(0).caption,
                               generallist::sortChoice(0).caption};
    for (int i = 0; i < 3; ++i) {
        const bool sort = i == kSortWindow;
        auto* button = dialoglayout::button(
            sort ? "jun_tuan_huo_de_an.png" : "jun_tuan_geng_shai_an.png",
            sort ? "jun_tuan_huo_de_an_down.png" : "jun_tuan_geng_shai_an_down.png", [this, i] { openChoiceWindow(i); },
            priority_ - 2);
        button->setName(names[i]);
        button->setPosition(fromCentre(1031.5f, ys[i]));
        // Depth -1 puts the buttons behind the frame. Their captions are separate sprites at depth
        // 0, so a choice can swap the picture without rebuilding the button.
        container_->addChild(button, -1);
        captions_[i] = framed(container_, captions[i], fromCentre(1031.5f, ys[i]));
    }
}

void CLayerGeneralHandbook::openChoiceWindow(int which) {
    // One receiver serves all three windows. The captured value decides which choice the returned
    // index belongs to.
    auto* receiver = engine::CallFuncO::create(
        [this, which](engine::Ref* object) {
            auto* index = engine::as<engine::Integer>(object);
            // A window that reports no Integer leaves filter, caption and list as they were.
            if (!index) return;
            if (which == kTroopWindow)
                chooseTroop(index->getValue());
            else if (which == kColourWindow)
                chooseColour(index->getValue());
            else
                chooseSort(index->getValue());
        },
        nullptr);
    auto* args = engine::Array::createWithObjects({receiver, engine::String::create(""),
                                                   engine::String::create("jun_tuan_geng_shai_an.png"),
                                                   engine::String::create("jun_tuan_geng_shai_an_down.png")});
    // The troop window is the default, and the two tests below replace it for colour and sort.
    WindowFactory factory = CLayerFilterToopType::create;
    if (which == kColourWindow) factory = CLayerFilterProperty::create;
    if (which == kSortWindow) factory = CLayerSortTrain::create;
    WindowManager::Self()->addWindow(factory, args);
}

void CLayerGeneralHandbook::chooseTroop(int index) {
    // The filter value and the caption come from the same row of the choice list, so what the
    // button says matches what is filtered. The list is then rebuilt, as it took its filters at
    // creation.
    troopFilter_ = generallist::troopChoice(index).value;
    captions_[kTroopWindow]->setDisplayFrame(CommonUtils::loadSpriteFrame(generallist::troopChoice(index).caption));
    initWithArmy();
}

void CLayerGeneralHandbook::chooseColour(int index) {
    colourFilter_ = generallist::colourChoice(index).value;
    captions_[kColourWindow]->setDisplayFrame(CommonUtils::loadSpriteFrame(generallist::colourChoice(index).caption));
    initWithArmy();
}

void CLayerGeneralHandbook::chooseSort(int index) {
    sortKey_ = generallist::sortChoice(index).value;
    captions_[kSortWindow]->setDisplayFrame(CommonUtils::loadSpriteFrame(generallist::sortChoice(index).caption));
    initWithArmy();
}

void CLayerGeneralHandbook::initWithArmy() {
    // The old list goes first, so two lists do not stand on top of each other. The new one
    // collects its entries when it enters the scene.
    if (list_) list_->removeFromParent();
    list_ = CLayerGeneralHandbookListSel::create(troopFilter_, colourFilter_, sortKey_, priority_);
    list_->setName("list");
    list_->setPosition(155, 48);
    addChild(list_);
}

void CLayerGeneralHandbook::onEnter() {
    engine::Layer::onEnter();
    for (int id : {GAME_EVENT_HANDBOOK_EXCHANGE_RESULT, GAME_EVENT_HANDBOOK_AWAITS_EXCHANGE,
                   GAME_EVENT_TRAINING_PAGE_CLOSED, GAME_EVENT_EXCHANGE_REFUSED, GAME_EVENT_EXCHANGE_BOOKED})
        EventRegistry::registerListener(id, this);
    hollin::takeTouches(this, priority_);
    // The list is built here rather than in initWith because onExit discards it. Coming back to
    // the handbook therefore shows fresh data.
    initWithArmy();
    setTouchEnable(true);
}

void CLayerGeneralHandbook::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    NewGameGuideManager::Self()->fireTrigger("popupView");
}

void CLayerGeneralHandbook::onExit() {
    NewGameGuideManager::Self()->fireTrigger("closeView");
    if (list_) list_->removeFromParent();
    list_ = nullptr;
    // Drops all five registrations from onEnter at once, so an event added there needs no matching
    // line here.
    EventRegistry::removeListenerEverywhere(this);
    setTouchEnabled(false);
    engine::Layer::onExit();
}

void CLayerGeneralHandbook::handleMessage(int id, std::string payload) {
    switch (id) {
        case GAME_EVENT_HANDBOOK_AWAITS_EXCHANGE:
            // A payload of 0 starts the wait and blocks touch; another number ends it and frees
            // touch.
            awaitingSummon_ = StringToInt(payload) == 0;
            setTouchEnable(!awaitingSummon_);
            break;
        // Touch is not freed here. It stays blocked through the reveal and comes back some time
        // after the cover is tapped.
        case GAME_EVENT_HANDBOOK_EXCHANGE_RESULT:
            awaitingSummon_ = false;
            revealGeneral(StringToInt(payload));
            break;
        // Acted on only during a wait, so these events leave touch alone when no summon from here
        // is pending.
        case GAME_EVENT_EXCHANGE_REFUSED:
        case GAME_EVENT_EXCHANGE_BOOKED:
            // The summon ended without a general: touch comes back at once.
            if (awaitingSummon_) {
                awaitingSummon_ = false;
                setTouchEnable(true);
            }
            break;
        // Levels, fragments or the red dot may have changed on the training page, so the entries
        // are collected again.
        case GAME_EVENT_TRAINING_PAGE_CLOSED: initWithArmy(); break;
        default: break;
    }
}

// Sets both halves of the block: the flag stops touches from being passed to the list, and the
// back button is switched off with it.
void CLayerGeneralHandbook::setTouchEnable(bool on) {
    touchEnabled_ = on;
    if (auto* button = dynamic_cast<CommonUtils::ButtonNode*>(back_)) button->setEnable(on);
}

void CLayerGeneralHandbook::revealGeneral(int generalId) {
    // Remembered for afterGetNewGeneral, which is called without arguments.
    summoned_ = generalId;
    engine::Scene* scene = WindowManager::sceneToShowOn("CLayerGeneralHandbook");
    if (!scene) return;
    // Gives the reveal a way to hand back the action that closes it; callShowFinish keeps that
    // action until the cover is tapped.
    auto* done = engine::CallFuncO::create(this, &CLayerGeneralHandbook::callShowFinish, nullptr);
    if (auto* reveal = CLayerGetNewCardAnimation::create(
            CLayerGetNewCardAnimation::paramAdapter(generalId, 1, 0, 0, done), kRevealPriority))
        scene->addChild(reveal, kRevealZ);
    // Added after the reveal at the same depth, so the cover lies on top.
    if (auto* cover = CLayerCoverHandbook::create(
            priority_, engine::CallFunc::create(this, &CLayerGeneralHandbook::afterGetNewGeneral)))
        scene->addChild(cover, kRevealZ);
}

void CLayerGeneralHandbook::callShowFinish(engine::Ref* closer) { closer_ = engine::as<engine::CallFunc>(closer); }

void CLayerGeneralHandbook::afterGetNewGeneral() {
    // The member is cleared before the call, so the closing action runs once at most. If the cover
    // is tapped before the reveal has handed it over, there is nothing to run and the training
    // page opens all the same.
    engine::RefPtr<engine::CallFunc> closer = closer_;
    closer_ = nullptr;
    if (closer) closer->execute();
    auto* args = engine::Array::createWithObjects(
        {engine::Integer::create(summoned_), engine::Integer::create(priority_ - 100)});
    WindowManager::Self()->addWindow(CLayerTrainSecPage::create, args);
    NewGameGuideManager::Self()->fireTrigger("select");
    // Touch returns after a delay, not at once, so the tap that dismissed the cover does not reach
    // the list below. The action runs on the handbook itself.
    runAction(engine::Sequence::create(engine::DelayTime::create(kTouchBackDelay),
                                       engine::CallFunc::create([this] { resetTouchStatus(); })));
}

void CLayerGeneralHandbook::exit() {
    // goBack may release the handbook, so a reference keeps it alive to the end of the method.
    engine::RefPtr<CLayerGeneralHandbook> self(this);
    NewGameGuideManager::Self()->fireTrigger("select");
    CAudio::Self()->playEffect("click_normal");
    WindowManager::Self()->goBack(nullptr);
    // Leaving by the back button forgets the scroll position, so the next visit starts fresh.
    // Opening the training page keeps it.
    WindowManager::Self()->removeData(UILAYER_GENERAL_BOOK);
}

bool CLayerGeneralHandbook::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    // Reset first, so that a touch begun while the list is blocked or absent is not carried on to
    // it later.
    listClaimed_ = false;
    if (touchEnabled_ && list_) listClaimed_ = list_->ccTouchBegan(touch, event);
    // Claims the touch even when it is not passed on, so the list's state does not decide who
    // receives it. The table's own answer is kept in listClaimed_, which the later phases check.
    return true;
}

void CLayerGeneralHandbook::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (touchEnabled_ && listClaimed_ && list_) list_->ccTouchMoved(touch, event);
}

void CLayerGeneralHandbook::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    // The flag and the list are tested again because an event may have blocked touch or removed
    // the list since the touch began.
    if (!touchEnabled_ || !listClaimed_ || !list_) return;
    listClaimed_ = false;
    list_->ccTouchEnded(touch, event);
    // Tells the guide of a selection only for touches that reached the list; blocked or unclaimed
    // ones have already returned.
    NewGameGuideManager::Self()->fireTrigger("select");
}
