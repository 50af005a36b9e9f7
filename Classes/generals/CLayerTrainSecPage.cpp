/*
 * Builds the detail window of one general and runs the three pieces it consists of: tabs, left
 * column and page area. The factory unpacks an argument array, and initWith lays out the picture,
 * selects the equipment tab and adds the column. A tab press runs a handler that throws the
 * current page away and builds another. The left column learns of picked slots and finished forges
 * through the notification center, so pages need no pointer to it. Observers and model delegates
 * are held between onEnter and onExit, which keeps an object off the stage from being called.
 */
#include "generals/CLayerTrainSecPage.h"

#include <string>

#include "data/GameData.h"
#include "generals/CDEquipLayer.h"
#include "generals/CDExchangeLayer.h"
#include "generals/DetailLayout.h"
#include "generals/EquipInformationPage.h"
#include "generals/SkillInformationPage.h"
#include "generals/TrainPage.h"
#include "generals/TroopInformationPage.h"
#include "base/CAudio.h"
#include "shell/DialogLayout.h"
#include "base/GameListener.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/BigPortraits.h"

using namespace detaillayout;

namespace {

engine::NotificationCenter* notifications() { return engine::NotificationCenter::getInstance(); }

// Both arrays are indexed by the numeric value of TrainButtonTab, so their order has to follow the
// enum: entry 2 belongs to the training tab.
const char* const kTabTitles[4] = {"txt_xiang_xi_shu", "txt_ji_neng_shu", "txt_xun_lian_shu", "txt_bu_dui_shu"};
const float kTabY[4] = {174.5f, 291.5f, 407.5f, 522.5f};

}  // namespace

// ---------------------------------------------------------------- tabs

const char* TrainRadioButton::titleBase(TrainButtonTab tab) { return tab >= 0 && tab < 4 ? kTabTitles[tab] : ""; }

TrainRadioButton* TrainRadioButton::create(TrainButtonTab tab, int touchPriority,
                                           std::function<void(TrainButtonTab)> handler) {
    return engine::make<TrainRadioButton>(&TrainRadioButton::initWith, tab, touchPriority, std::move(handler));
}

bool TrainRadioButton::initWith(TrainButtonTab tab, int touchPriority, std::function<void(TrainButtonTab)> handler) {
    if (!engine::Node::init()) return false;
    tab_ = tab;
    handler_ = std::move(handler);
    // The button is added first so that the backing and the title pictures, added after it, lie
    // over it.
    button_ = dialoglayout::button(
        "wu_jiang_Button_lan.png", "wu_jiang_Button_lan.png", [this] { released(); }, touchPriority);
    addChild(button_);
    auto make = [this](const std::string& frame, bool visible) {
        auto* s = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame(frame));
        s->setVisible(visible);
        addChild(s);
        return s;
    };
    // The start state equals what unselected() sets: grey title shown, white title and backing
    // hidden. A new tab therefore needs no broadcast to look right.
    backing_ = make("wu_jiang_Button_lv.png", false);
    white_ = make(std::string(titleBase(tab)) + "_bai.png", false);
    grey_ = make(std::string(titleBase(tab)) + "_hui.png", true);
    return true;
}

void TrainRadioButton::onEnter() {
    engine::Node::onEnter();
    // Tabs don't know each other; the shared notification is what makes them exclusive. A tab
    // hears it only while it is on stage.
    notifications()->addObserver(this, kUnselectedNotification, [this](engine::Ref*) { unselected(); });
}

void TrainRadioButton::onExit() {
    notifications()->removeObserver(this, kUnselectedNotification);
    engine::Node::onExit();
}

void TrainRadioButton::selected() {
    // This tab observes the broadcast too, so it has to go out before the pictures are set; posted
    // afterwards, it would turn the picked tab grey again.
    notifications()->postNotification(kUnselectedNotification);
    white_->setVisible(true);
    backing_->setVisible(true);
    grey_->setVisible(false);
}

void TrainRadioButton::unselected() {
    white_->setVisible(false);
    grey_->setVisible(true);
    backing_->setVisible(false);
}

// Pressing the tab that is already selected is not filtered out: the handler runs again and the
// window rebuilds the same page.
void TrainRadioButton::released() {
    selected();
    NewGameGuideManager::Self()->fireTrigger("select");
    if (handler_) handler_(tab_);
}

// ---------------------------------------------------------------- left column

TrainLeftSectionView* TrainLeftSectionView::create(int generalId, int priority, bool preview) {
    return engine::make<TrainLeftSectionView>(&TrainLeftSectionView::initWith, generalId, priority, preview);
}

bool TrainLeftSectionView::initWith(int generalId, int priority, bool preview) {
    if (!engine::Node::init()) return false;
    generalId_ = generalId;
    priority_ = priority;
    preview_ = preview;
    content_ = engine::Node::create();
    content_->setName("content");
    addChild(content_);
    // animate_ is still false here, so the portrait is built at once, without a flip or a touch
    // hold. The null object leaves slot_ at -1, which the portrait doesn't use.
    switchTo(LEFT_SECTION_PORTRAIT, nullptr);
    return true;
}

void TrainLeftSectionView::onEnter() {
    engine::Node::onEnter();
    GeneralInfoManager::Self()->addDelegate(this, GeneralInfoUpdate_All);
    // The slot number travels as an Integer object; a notification carrying another kind of object
    // is ignored.
    notifications()->addObserver(this, kSlotSelectedNotification, [this](engine::Ref* object) {
        if (auto* slot = engine::as<engine::Integer>(object)) setEquipPageIndex(slot->getValue());
    });
    notifications()->addObserver(this, kExchangeEndNotification, [this](engine::Ref*) { exchangeAnimateEnd(); });
}

void TrainLeftSectionView::onExit() {
    GeneralInfoManager::Self()->removeDelegate(this, GeneralInfoUpdate_All);
    notifications()->removeAllObservers(this);
    // A flip cut off by leaving (the window closed) ends here and gives its
    // hold back; its end would never come.
    if (flipHolds_ > 0) {
        // Stopping the sequence first also cancels its closing callback, so the loop below is the
        // one place that returns the remaining holds.
        content_->stopAllActions();
        while (flipHolds_ > 0) playEnd();
    }
    engine::Node::onExit();
}

// Chooses between the equip and the forge panel for a slot and decides whether the change is
// flipped. An index outside the general's requirements changes neither slot_ nor animate_ nor the
// panel.
void TrainLeftSectionView::setEquipPageIndex(int slot) {
    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId_);
    if (slot < 0 || slot >= static_cast<int>(record.requirements.size())) {
        engine::log("@@ GENDEV: slot %d of general %d has no piece; the column stays", slot, generalId_);
        return;
    }
    slot_ = slot;
    const RequirementEquipInfo& piece = record.requirements[slot];
    // The forge panel needs all three: piece not fitted, none in stock, and exchangeable. With
    // count 0 and exchangeable set, an unfitted slot opens the forge; with count 1 the same slot
    // opens the equip panel.
    LEFT_SECTION_INDEX target =
        piece.fitted || piece.count > 0 || !piece.exchangeable ? LEFT_SECTION_EQUIP : LEFT_SECTION_EXCHANGE;
    // A second slot of the same panel kind is swapped in place. The one-argument switchTo is
    // enough, as index_ already names the right panel.
    if (target == index_) {
        animate_ = false;
        switchTo(engine::Integer::create(slot));
    } else {
        animate_ = true;
        switchTo(target, engine::Integer::create(slot));
    }
}

void TrainLeftSectionView::switchTo(LEFT_SECTION_INDEX index, engine::Ref* object) {
    // The index is set before the flip starts because the builder reads it at the halfway point,
    // and a slot picked meanwhile is compared with the panel to come.
    index_ = index;
    if (!animate_) {
        switchTo(object);
        return;
    }
    // Each flip takes one touch hold and counts it; playEnd gives back one hold per count. The two
    // must stay paired, or touches would remain blocked.
    CommonUtils::blockTouch();
    ++flipHolds_;
    // The callback runs 0.16 s from now, after the caller has returned, so the lambda carries its
    // own reference to keep the object alive until then.
    engine::RefPtr<engine::Ref> kept(object);
    // The first half turns the content from 0 to 90 degrees, where it stands edge-on, and the
    // children are exchanged at that moment so the change isn't seen. Both halves together last
    // 0.32 s.
    content_->runAction(engine::Sequence::create(engine::OrbitCamera::create(kFlipHalf, 1, 0, 0, 90, 0, 0),
                                                 engine::CallFunc::create([this, kept] { switchTo(kept.get()); }),
                                                 engine::OrbitCamera::create(kFlipHalf, 1, 0, 90, 90, 0, 0),
                                                 engine::CallFunc::create([this] { playEnd(); })));
}

void TrainLeftSectionView::playEnd() {
    // Without an open hold there is nothing to return; the guard keeps resumeTouch from being
    // called more often than blockTouch.
    if (flipHolds_ <= 0) return;
    --flipHolds_;
    CommonUtils::resumeTouch();
}

// Empties the column and builds the panel index_ names. An Integer object gives the slot, and
// anything else falls back to the remembered slot_.
void TrainLeftSectionView::switchTo(engine::Ref* object) {
    content_->removeAllChildren();
    int slot = slot_;
    if (auto* i = engine::as<engine::Integer>(object)) slot = i->getValue();
    engine::Node* built = nullptr;
    // The panels' controls come one step ahead of the window: the touch
    // dispatcher serves equal priorities oldest first, so at the window's own
    // priority the window (registered before any panel) would swallow them.
    const int panelPriority = priority_ - 1;
    switch (index_) {
        case LEFT_SECTION_EQUIP: built = CDEquipLayer::create(generalId_, slot, panelPriority, nullptr); break;
        case LEFT_SECTION_EXCHANGE: {
            const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId_);
            // The item to forge is looked up afresh from the record on each build; a slot outside
            // the requirements gives item id 0.
            forgedItem_ =
                slot >= 0 && slot < static_cast<int>(record.requirements.size()) ? record.requirements[slot].itemId : 0;
            built = CDExchangeLayer::create(forgedItem_, slot, panelPriority);
            break;
        }
        default: built = GeneralImageBig::create(generalId_, false, preview_); break;
    }
    if (built) content_->addChild(built);
}

// Whether this return flips depends on the last pick, which left animate_ set: true if that pick
// changed the panel kind, false if it stayed within the same kind.
void TrainLeftSectionView::exchangeAnimateEnd() { switchTo(LEFT_SECTION_EQUIP, engine::Integer::create(slot_)); }

void TrainLeftSectionView::onGeneralInfoUpdate(GeneralInfoUpdate, const GeneralInfo*) {
    // Model updates redraw the portrait alone; an equip or forge panel is left as it stands.
    // Passing one argument selects the builder directly, so the redraw never flips.
    if (index_ == LEFT_SECTION_PORTRAIT) switchTo(nullptr);
}

// ---------------------------------------------------------------- window

namespace {

// The window registers its touches at its own priority, which may lie below
// the one the window manager gives every layer.
class TrainSecPageLayer : public CLayerTrainSecPage {
public:
    void registerWithTouchDispatcher() override {
        // The base class registers with whatever touchPriority_ holds, so the window's own value
        // is put in for the length of the call and the given one is restored afterwards.
        int given = touchPriority_;
        touchPriority_ = getWindowPriority();
        engine::Layer::registerWithTouchDispatcher();
        touchPriority_ = given;
    }
};

}  // namespace

engine::Layer* CLayerTrainSecPage::create(engine::Ref* argument, int touchPriority) {
    auto* array = engine::as<engine::Array>(argument);
    if (!array) return nullptr;
    auto* id = engine::as<engine::Integer>(array->objectAtIndex(0));
    auto* opener = engine::as<engine::Integer>(array->objectAtIndex(1));
    if (!id || !opener) {
        engine::log("@@ GENDEV: the detail window needs a general id and the opener's value");
        return nullptr;
    }
    bool preview = false;
    // The third entry is optional, so the count is checked before it is read; without it, or with
    // an object that isn't a Bool, the window opens in normal mode.
    if (array->count() >= 3)
        if (auto* flag = engine::as<engine::Bool>(array->objectAtIndex(2))) preview = flag->getValue();
    // Lower numbers are served first. The window takes the smaller of the two values and its
    // controls sit 10 below the given one: with touchPriority -200 and an opener's value of -150,
    // the window gets -200 and the controls -210, ahead of it.
    return engine::make<TrainSecPageLayer>(&TrainSecPageLayer::initWith, id->getValue(),
                                           std::min(touchPriority, opener->getValue()), touchPriority - 10, preview);
}

bool CLayerTrainSecPage::initWith(int generalId, int windowPriority, int controlPriority, bool preview) {
    if (!engine::Layer::init()) return false;
    generalId_ = generalId;
    windowPriority_ = windowPriority;
    controlPriority_ = controlPriority;
    preview_ = preview;
    // Together with ccTouchBegan, which accepts each touch, swallowing makes the window modal: a
    // touch that reaches it goes no further to the layers behind.
    setTouchMode(engine::TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    auto* background =
        engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("jun_tuan_bian_bei_jing.png"));
    background->setPosition(568, 320);
    background->setScale(1.44f);
    addChild(background);
    auto* centre = engine::Node::create();
    centre->setName("centre");
    centre->setPosition(568, 320);
    addChild(centre);
    sprite(centre, "bac_wu_jiang_xiang_xi_01.png", 588.5f, 327.5f);
    sprite(centre, "bac_wu_jiang_xiang_xi_03.png", 313.5f, 91.5f);
    sprite(centre, "bac_wu_jiang_xiang_xi_kuang_ti_01.png", 204, 351);
    // The frame is one half picture used twice, the right one mirrored. The halves at 204 and 423
    // meet around (204 + 423) / 2 = 313.5, the x of the plate that carries name and level.
    sprite(centre, "bac_wu_jiang_xiang_xi_kuang_ti_01.png", 423, 351)->setFlipX(true);
    sprite(centre, "bac_wu_jiang_xiang_xi_02.png", 736.5f, 328);
    back_ = dialoglayout::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, controlPriority_);
    back_->setName("back");
    place(back_, 74.03f, 47.23f);
    centre->addChild(back_);
    // The page area has to exist before the first switchToPage below. It is added ahead of the
    // border and the tabs, so pages lie beneath them.
    pageArea_ = engine::Node::create();
    pageArea_->setName("pageArea");
    centre->addChild(pageArea_);
    auto* frame = dialoglayout::centredPanel("jun_tuan_bian_kuang_ti.png", 2.5f, 5, engine::Size(904, 559));
    place(frame, 587, 329.5f);
    centre->addChild(frame);
    // The loop counter doubles as the enum value and as the index into kTabY, so tabs_ can be
    // indexed by TrainButtonTab.
    for (int t = 0; t < 4; ++t) {
        tabs_[t] = TrainRadioButton::create(static_cast<TrainButtonTab>(t), controlPriority_,
                                            [this](TrainButtonTab tab) { switchToPage(tab); });
        tabs_[t]->setName("tab" + std::to_string(t));
        place(tabs_[t], 1060, kTabY[t]);
        centre->addChild(tabs_[t]);
    }
    // selected() changes the look only and doesn't run the handler, so the page is built by a
    // separate call. The new tabs aren't on stage yet and miss the broadcast, but they already
    // start out grey.
    tabs_[TrainButtonTab_Equipment]->selected();
    switchToPage(TrainButtonTab_Equipment);
    // The column gets the window's priority, not that of the controls, and takes the one step
    // ahead for its panels itself.
    left_ = TrainLeftSectionView::create(generalId_, windowPriority_, preview_);
    place(left_, 314, 350);
    centre->addChild(left_);

    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId_);
    name_ = plainLabel(centre, record.name, "Arial-BoldMT", 24, 272, 92, kWhite, engine::Vec2(0.f, 0.5f));
    // A preview shows the level from maxValue in place of the record's; the name comes from the
    // record in both modes.
    int level = preview_ ? maxValue(generalId_, 0) : record.level;
    level_ =
        plainLabel(centre, "Lv" + std::to_string(level), "Arial-BoldMT", 26, 210, 92, kWhite, engine::Vec2(0.f, 0.5f));
    const CGeneral* row = GameData::GeneralData()->getElementByID(generalId_);
    // A general without a table row, or a nation without a picture, leaves the header without an
    // icon.
    std::string icon = row ? nationIcon(static_cast<int>(row->getNation())) : "";
    if (!icon.empty()) sprite(centre, icon, 187.75f, 91.75f, 0.8f)->setName("nation");
    return true;
}

void CLayerTrainSecPage::onEnter() {
    engine::Layer::onEnter();
    GeneralInfoManager::Self()->addDelegate(this, GeneralInfoUpdate_All);
    CAudio::Self()->playEffect("popup_window");
    NewGameGuideManager::Self()->fireTrigger("popupView");
}

void CLayerTrainSecPage::onExit() {
    GeneralInfoManager::Self()->removeDelegate(this, GeneralInfoUpdate_All);
    NewGameGuideManager::Self()->fireTrigger("closeView");
    engine::Layer::onExit();
}

void CLayerTrainSecPage::onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) {
    // The delegate is registered for all kinds, but just a training update that carries a record
    // rewrites the level; the other header parts are set once in initWith.
    if (kind == GeneralInfoUpdate_Training && record) level_->setString("Lv" + std::to_string(record->level));
}

void CLayerTrainSecPage::switchToPage(TrainButtonTab tab) {
    // The old page goes first, so at most one page exists and nothing it kept in its own fields
    // survives a tab change.
    pageArea_->removeAllChildren();
    engine::Node* page = nullptr;
    switch (tab) {
        case TrainButtonTab_Equipment:
            page = EquipInformationPage::create(generalId_, controlPriority_, preview_);
            break;
        case TrainButtonTab_Skills: page = SkillInformationPage::create(generalId_, controlPriority_, preview_); break;
        case TrainButtonTab_Training: page = TrainPage::create(generalId_, controlPriority_, preview_); break;
        case TrainButtonTab_Troops: page = TroopInformationPage::create(generalId_, preview_); break;
    }
    if (page) pageArea_->addChild(page);
}

void CLayerTrainSecPage::close() {
    CAudio::Self()->playEffect("click_02");
    // The id is read and sent before goBack takes the window down; what follows goBack uses no
    // member of this object.
    Notification(GAME_EVENT_TRAINING_PAGE_CLOSED, std::to_string(generalId_));
    WindowManager::Self()->goBack();
    NewGameGuideManager::Self()->fireTrigger("select");
}
