/*
 * Lets the player pick one of three legions and carries that pick through two server answers into
 * a battle. create unpacks the boxed battle id, initWith settles the starting choice, and
 * initWithUI builds one row per legion, whose button calls changeLegion. A tap on fight runs
 * gotoBattleField, which sends the chosen legion; the answer reaches changeLegionCallBack as a
 * notice, and that asks for the battle. The second notice reaches createBattleCallBack, which
 * closes the window. changeSent_ ties the first answer to a request made here.
 */
#include "campaign/BattleLegionSelectView.h"

#include <vector>

#include "base/StringHelpers.h"
#include "campaign/CampaignRules.h"
#include "campaign/CampaignWindows.h"
#include "data/CBattle.h"
#include "data/CGlobalConfig.h"
#include "model/CFormationConfig.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "newBattle/NewBattleData.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/ItemAvatars.h"

using dialoglayout::fromCentre;

namespace {

const char* const kChangedNotice = "ChangeBattleArray";
const char* const kCreatedNotice = "WEBDATA_CREAT_BATTLE_PVE_SUCCESS";
const char* const kNumberPictures[] = {"xuan_guan_di_yi_zi.png", "xuan_guan_di_er_zi.png", "xuan_guan_di_san_zi.png"};
// A portrait is scaled to 73 wide and the next one sits 90 further on, which leaves 17 between
// neighbours.
constexpr float kPortraitWidth = 73.f;
constexpr float kPortraitSpacing = 90.f;

void fire(const char* trigger) { NewGameGuideManager::Self()->fireTrigger(trigger); }

engine::NotificationCenter* notices() { return engine::NotificationCenter::getInstance(); }

// The parent holds the sprite from here on, so a caller that keeps the returned pointer relies on
// that parent.
engine::Sprite* picture(engine::Node* parent, const std::string& frame, const char* name, const engine::Vec2& at,
                        int z = 0) {
    engine::Sprite* sprite = CommonUtils::loadSprite(frame);
    sprite->setName(name);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

}  // namespace

engine::Layer* BattleLegionSelectView::create(engine::Ref* argument, int priority) {
    auto* battle = engine::as<engine::Integer>(argument);
    if (!battle) {
        engine::log("%s: the legion choice needs a boxed battle id; none is opened", campaign::kLogTag);
        return nullptr;
    }
    // The lambda captures locals by reference, so it has to run before create returns.
    return engine::make<BattleLegionSelectView>(
        [&](BattleLegionSelectView* view) { return view->initWith(battle->getValue(), priority); });
}

bool BattleLegionSelectView::initWith(int battleId, int priority) {
    engine::Layer::init();
    priority_ = priority;
    // A lower number hears a touch earlier, so the buttons get theirs before the window, whose
    // ccTouchBegan claims whatever reaches it.
    controlPriority_ = priority - 1;
    battleId_ = battleId;
    const int focus = CFormationConfig::Self()->getFocusFormationIndex();
    // A focus outside 0 to 2 falls back to the first legion, so chosen_ is a valid index from the
    // start: 1 stays 1, while -1 and 3 become 0.
    chosen_ = focus >= 0 && focus < kLegions ? focus : 0;
    setName("BattleLegionSelectView");
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(priority);
    setSwallowsTouches(true);
    initWithUI();
    return true;
}

void BattleLegionSelectView::initWithUI() {
    content_ = campaign::addBackdrop(this);
    picture(content_, "xuan_guan_da_bei_jing.png", "panel", fromCentre(567, 339.5f));

    BattleLegionSelectView* self = this;  // the buttons are the window's own children
    if (auto* back = campaign::button(
            "back", "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png",
            [self] {
                // Going back may drop the last other reference to the window. This one keeps the
                // window, and with it the button whose handler is running, until the handler ends.
                engine::RefPtr<BattleLegionSelectView> keep(self);
                if (campaign::isTopWindow(self)) WindowManager::Self()->goBack(nullptr);
                fire("select");
            },
            controlPriority_)) {
        back->setPosition(fromCentre(74.03f, 47.23f));
        content_->addChild(back, 2);
    }
    if (auto* fight = campaign::button(
            "fight", "xuan_guan_zhan_dou_an.png", "xuan_guan_zhan_dou_an_down.png", [self] { self->gotoBattleField(); },
            controlPriority_)) {
        fight->setPosition(fromCentre(876.5f, 505));
        content_->addChild(fight, 2);
    }

    CFormationConfig* formations = CFormationConfig::Self();
    for (int i = 0; i < kLegions; ++i) {
        const float row = static_cast<float>(i);
        LegionButton& legion = legions_[i];
        legion.button = campaign::button(
            "legion" + IntToString(i), "xuan_guan_chang_lan_an.png", "xuan_guan_chang_lan_an.png",
            [self, i] {
                self->changeLegion(i);
                self->busy_ = false;
            },
            controlPriority_, kNumberPictures[i]);
        // Without a button the three pointers of the row stay null, which showChosen and
        // getLegionButton allow for; the rest of the row is still built.
        if (legion.button) {
            legion.button->setPosition(fromCentre(254.5f, 202 + 161 * row));
            legion.selected = picture(legion.button, "jun_tuan_geng_shai_an.png", "selected", engine::Vec2(), 0);
            // The negative z draws the backing behind the button's own picture.
            legion.backing = picture(legion.button, "zhan_dou_zhun_bei_back_01.png", "backing", engine::Vec2(), -10);
            content_->addChild(legion.button, 1);
        }
        picture(content_, "xuan_guan_hei_bei_jing.png", "strip", fromCentre(538, 126 + 162 * row));
        picture(content_, "zong_zhan_li_zi.png", "powerCaption", fromCentre(471.5f, 124.5f + 161 * row), 1);
        engine::LabelBMFont* power = engine::LabelBMFont::create(IntToString(formations->getFormationFighting(i)),
                                                                 "da_num_jun_tuan_new_new.fnt");
        power->setName("power" + IntToString(i));
        power->setScale(0.6f);
        power->setAnchorPoint(engine::Vec2(0, 0.5f));
        power->setPosition(fromCentre(545, 122 + 159.5f * row));
        content_->addChild(power, 1);

        engine::Node* generals = engine::Node::create();
        generals->setName("generals" + IntToString(i));
        generals->setPosition(fromCentre(395.5f, 202.5f + 161 * row));
        content_->addChild(generals, 1);
        std::vector<int> ids;
        formations->getFormationGeneralList(i, ids);
        for (size_t j = 0; j < ids.size(); ++j) {
            if (ids[j] == 0) continue;  // an empty position leaves its gap
            GeneralItemAvatar* portrait = GeneralItemAvatar::create(ids[j]);
            if (!portrait) continue;
            portrait->setName("general" + IntToString(static_cast<int>(j)));
            const float width = portrait->getContentSize().width;
            // Scales by width in proportion: a picture 146 wide gets 0.5. A width of 0 keeps its
            // scale, as there is nothing to divide by.
            if (width > 0) portrait->setScale(kPortraitWidth / width);
            // The place comes from j, not from the number of portraits made: ids 5, 0, 7 put
            // portraits at 0 and 180.
            portrait->setPosition(kPortraitSpacing * static_cast<float>(j), 0);
            generals->addChild(portrait);
        }
    }
    // The selection pictures were added visible, so this first pass hides those of the two legions
    // not chosen.
    showChosen();
}

engine::Node* BattleLegionSelectView::getLegionButton(int index) const {
    return index >= 0 && index < kLegions ? legions_[index].button : nullptr;
}

void BattleLegionSelectView::showChosen() {
    for (int i = 0; i < kLegions; ++i) {
        if (legions_[i].selected) legions_[i].selected->setVisible(i == chosen_);
        if (legions_[i].backing) legions_[i].backing->setVisible(i == chosen_);
    }
}

// An index outside the three legions changes nothing, which keeps chosen_ valid for the requests
// that send it.
void BattleLegionSelectView::changeLegion(int index) {
    if (index < 0 || index >= kLegions) return;
    chosen_ = index;
    showChosen();
}

void BattleLegionSelectView::onEnter() {
    engine::Layer::onEnter();
    setTouchEnabled(true);
    fire("popupView");
    // The notice for the created battle gets its observer later, in changeLegionCallBack, so one
    // that comes before that does not close the window.
    notices()->addObserver(this, kChangedNotice, [this](engine::Ref* payload) { changeLegionCallBack(payload); });
}

void BattleLegionSelectView::onExit() {
    setTouchEnabled(false);
    // Takes off both observers, whichever are there, since their lambdas hold a plain pointer to
    // the window.
    notices()->removeAllObservers(this);
    engine::Layer::onExit();
    fire("closeView");
}

void BattleLegionSelectView::gotoBattleField() {
    // Blocks a second run while this one is still in progress. The wait for the server is tracked
    // by changeSent_ instead.
    if (busy_) return;
    busy_ = true;
    const CBattle* row = campaign::battleRow(battleId_);
    fire("select");
    const DB_User* user = DB_User::GetData();
    // A battle without a row goes in as type 0 with no energy cost, and decideEntry judges it like
    // the others.
    const campaign::EntryStep step = campaign::decideEntry(
        row ? row->getBattleType() : 0, user->getEnergy(), row ? row->getNeedEn() : 0, user->getEventClearTimes(),
        StringToInt(CGlobalConfig::Self()->getData("WeeklyEventDailyLimit")));
    switch (step) {
        case campaign::EntryStep::NoAttemptsLeft: campaign::toast("今日次数已用完"); break;
        case campaign::EntryStep::NoEnergy: campaign::toast("体力不足"); break;
        case campaign::EntryStep::Nothing:
            engine::log("%s: battle %d is of no type the legion choice starts", campaign::kLogTag, battleId_);
            break;
        case campaign::EntryStep::Start:
            // Set before the request goes out, so that an answer is recognised however soon it
            // comes.
            changeSent_ = true;
            CWeb::Request()->ChangeBattleArray(chosen_);
            break;
    }
    // Every outcome of the tap leaves the window ready for the next one.
    busy_ = false;
}

void BattleLegionSelectView::changeLegionCallBack(engine::Ref*) {
    // Only the answer to this window's own request starts the battle.
    if (!changeSent_) return;
    changeSent_ = false;
    // The observer is in place before either request below is sent, so the answer to it finds a
    // listener.
    notices()->addObserver(this, kCreatedNotice, [this](engine::Ref* payload) { createBattleCallBack(payload); });
    CFormationConfig::Self()->setFocusFormationRoom(chosen_);
    const CBattle* row = campaign::battleRow(battleId_);
    // A missing row takes the ordinary start, as its type can't be read; the challenge has a
    // request of its own.
    if (row && row->getBattleType() == campaign::kChallengeBattle)
        CWeb::Request()->createChallengeBattle_Pve(battleId_);
    else
        NewBattleData::getInstance()->requestBattleStart(battleId_);
}

void BattleLegionSelectView::createBattleCallBack(engine::Ref*) {
    engine::RefPtr<BattleLegionSelectView> keep(this);
    // With the observers gone, a repeated notice can't close a window a second time.
    notices()->removeAllObservers(this);
    // The window leaves its stack, so the opener is on top when the main
    // scene is built again after the battle.
    if (campaign::isTopWindow(this)) WindowManager::Self()->goBack(nullptr);
    fire("select");
}
