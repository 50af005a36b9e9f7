/*
 * Runs the arena's main page and the opponent cards on it. The page's init only sends a request
 * for the arena state; the first good reply makes stateArrived build the screen in a fixed order,
 * copying the model's values into fields before the labels that print them are made. After that,
 * notifications refresh those fields and their labels, and a one-second timer drives the cool-down
 * display. A button press asks an arena:: function for a decision, then opens a window, asks the
 * player, or sends a request whose reply updates the page. Dealing the cards holds a touch lock,
 * which is let go after the knives have dropped, or earlier if the page leaves the scene.
 */
#include "arena/CLayerPVPMainPage.h"

#include "arena/ArenaDecisions.h"
#include "arena/ArenaRecords.h"
#include "arena/ArenaWindows.h"
#include "arena/PVPFormationView.h"
#include "arena/PVPStoreView.h"
#include "base/CLanguage.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CProgressData.h"
#include "data/GameData.h"
#include "model/CFormationConfig.h"
#include "model/DB_User.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/ItemAvatars.h"
#include "widgets/UserInfoPanel.h"

namespace {

constexpr const char* kFont = "HelveticaNeue-Medium";
constexpr const char* kNameFont = "FZDaHei-B02S";
// Used by addBattleCount to get the purchase limit of this level, whatever level the user has;
// checkBeforeAdd later tests against the user's own level.
constexpr int kTopVipLevel = 15;
const engine::Color3B kGold(255, 186, 67);
const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kWhite(255, 255, 255);

std::string text(const std::string& source) { return CLanguage::Self()->getData(source); }

// Turns a point measured from the screen's top left corner, y downwards, into one measured from
// the centre, y upwards, which is what children of content_ need. For example (0, 0) becomes minus
// half the width and plus half the height. Nodes added to the page itself must not use it.
engine::Vec2 fromTopLeft(float x, float y) {
    return engine::Vec2(x - social::kScreenWidth / 2, social::kScreenHeight / 2 - y);
}

engine::LabelTTF* label(const std::string& s, const char* font, float size, const engine::Color3B& colour) {
    auto* l = engine::LabelTTF::create(s, font, size);
    l->setColor(colour);
    return l;
}

// A text with its shadow below it; the text is returned, the shadow in `shadow`.
engine::LabelTTF* shadowed(engine::Node* parent, const std::string& s, const char* font, float size,
                           const engine::Color3B& colour, const engine::Vec2& at, engine::LabelTTF** shadow = nullptr,
                           const engine::Vec2& offset = engine::Vec2(0, -2)) {
    // Text and shadow are two sibling labels holding the same string, the shadow one layer lower
    // at z 1. Whoever changes the text later has to change the shadow too, so callers with
    // changing text ask for the shadow pointer.
    auto* back = label(s, font, size, kBlack);
    back->setPosition(at + offset);
    parent->addChild(back, 1);
    auto* front = label(s, font, size, colour);
    front->setPosition(at);
    parent->addChild(front, 2);
    if (shadow) *shadow = back;
    return front;
}

PVPManager* arenaModel() { return PVPManager::Self(); }

// The IDs of the reward table are themselves the point thresholds: they go straight into
// arena::rewardReady together with the user's points.
std::vector<int> thresholds() {
    std::vector<int> out;
    GameData::PVPPointRewardData()->getAllIDData(out);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- a card

PVPOpponentCell* PVPOpponentCell::create(const Opponent& opponent, int listPosition, int pagePriority,
                                         std::function<void(int)> challenge) {
    return engine::make<PVPOpponentCell>(&PVPOpponentCell::init, opponent, listPosition, pagePriority,
                                         std::move(challenge));
}

// Builds the card from a copy of the opponent. Touch priorities step down by one from page to card
// to button: with a page priority of 0 the card gets -1 and its challenge button -2. A card
// priority changed alone would break that order.
bool PVPOpponentCell::init(const Opponent& opponent, int listPosition, int pagePriority,
                           std::function<void(int)> challenge) {
    if (!engine::Layer::init()) return false;
    priority_ = pagePriority - 1;
    position_ = listPosition;
    opponent_ = opponent;
    challenge_ = std::move(challenge);
    setName("opponent" + std::to_string(listPosition));
    setContentSize(engine::Size(kWidth, kHeight));
    // Measures from the card's own top left corner. Unlike fromTopLeft the result counts from the
    // bottom left, because children of the card are placed from there.
    auto at = [](float x, float y) { return engine::Vec2(x, kHeight - y); };
    auto* card = CommonUtils::loadSprite("bac_yan_wu_chang_05.png");
    card->setPosition(kWidth / 2, kHeight / 2);
    addChild(card);
    auto* back = CommonUtils::loadSprite("bac_general_03.png");
    back->setScale(0.82f);
    back->setPosition(at(77.5f, 80));
    addChild(back, 1);
    auto* icon = CommonUtils::loadSprite(std::to_string(opponent.avatarId) + "_icon.png");
    icon->setName("avatar");
    icon->setScale(0.82f);
    icon->setPosition(at(77.5f, 80));
    addChild(icon, 1);
    auto* ring = CommonUtils::loadSprite("tou_xiang_kuang_ti_02.png");
    ring->setPosition(at(77.5f, 80));
    addChild(ring, 2);
    auto* levelPlate = CommonUtils::loadSprite("group_info_inputBg.png");
    levelPlate->setPosition(at(40, 120));
    addChild(levelPlate, 2);
    shadowed(this, std::to_string(opponent.level), kNameFont, 19, kWhite, at(40, 120))->setName("level");
    auto* namePlate = CommonUtils::loadSprite("bac_xuan_fu_ming_zi_kuang_ti.png");
    namePlate->setPosition(at(77.5f, 160));
    addChild(namePlate, 2);
    shadowed(this, opponent.name, kFont, 20, kWhite, at(77.5f, 160))->setName("name");
    UIConfigItem rankLayout = UIConfig::Self()->getData("PVPOpponentCell_rank");
    auto* rankBar = CommonUtils::loadSprite("bac_shang_dian_04.png");
    // A layout entry whose scale is zero or negative falls back to 1, as the bar would otherwise
    // vanish or be mirrored. The font size below falls back to 18 in the same way.
    rankBar->setScaleX(rankLayout.scale > 0 ? rankLayout.scale : 1.f);
    rankBar->setScaleY(0.7368f);
    rankBar->setPosition(at(77.5f, 195));
    addChild(rankBar, 2);
    shadowed(this, formatText(text("排名: %d"), opponent.rank), kFont,
             static_cast<float>(rankLayout.fontSize > 0 ? rankLayout.fontSize : 18), kWhite, at(77.5f, 195))
        ->setName("rank");
    auto* powerCaption = CommonUtils::loadSprite("txt_zhan_li_01.png");
    powerCaption->setPosition(at(45, 228));
    addChild(powerCaption, 2);
    auto* power = engine::LabelBMFont::create(std::to_string(opponent.power), "num_txt_zhan_li.fnt");
    power->setName("power");
    power->setAnchorPoint(engine::Vec2(0, 0.5f));
    power->setPosition(at(75, 228));
    addChild(power, 2);
    if (auto* button = social::frameButton(
            "jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an_down.png",
            [this] {
                // Keeps the card alive until the callback returns, even if the callback makes the
                // page take its cards down.
                engine::RefPtr<PVPOpponentCell> self(this);
                // Passes back the position in the opponent list, not the opponent. The test is
                // needed because onExit clears the callback.
                if (challenge_) challenge_(position_);
            },
            pagePriority - 2, engine::Size(), "txt_tiao_zhan.png")) {
        button->setName("challenge");
        button->setPosition(at(77.5f, 280));
        addChild(button, 3);
    }
    // Both knife pictures start hidden and are shown by setKnifeStatus or showKnifeAnima. Their
    // places here are repeated as resting points in showKnifeAnima, so a change to one needs the
    // same change in the other.
    knifeShadow_ = CommonUtils::loadSprite("jian_tou_02_shadow.png");
    knifeShadow_->setName("knifeShadow");
    knifeShadow_->setPosition(at(101.5f, 273));
    knifeShadow_->setVisible(false);
    addChild(knifeShadow_, 4);
    knife_ = CommonUtils::loadSprite("jian_tou_02.png");
    knife_->setName("knife");
    knife_->setPosition(at(107.5f, 291));
    knife_->setVisible(false);
    addChild(knife_, 5);
    return true;
}

// Touches are taken on entering rather than in init, which pairs with onExit turning them off.
void PVPOpponentCell::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, priority_, false);
}

void PVPOpponentCell::onExit() {
    setTouchEnabled(false);
    // The page's callback holds the page by bare pointer, so the card lets go of it when it leaves
    // the scene.
    challenge_ = nullptr;
    engine::Layer::onExit();
}

void PVPOpponentCell::setKnifeStatus(bool shown) {
    knife_->setVisible(shown);
    knifeShadow_->setVisible(shown);
}

// Reading the knife alone is enough, since setKnifeStatus and showKnifeAnima change the shadow's
// visibility along with it.
bool PVPOpponentCell::getKnifeStatus() const { return knife_->isVisible(); }

// Puts the knife and its shadow at their resting points plus the offset, shows them, and moves
// them back to rest. Both get the same offset and timing, so the gap between them stays constant
// throughout the flight.
void PVPOpponentCell::showKnifeAnima(const engine::Vec2& offset, float duration, float delay) {
    const engine::Vec2 rest(107.5f, kHeight - 291), shadowRest(101.5f, kHeight - 273);
    for (auto [sprite, point] : {std::pair{knife_, rest}, std::pair{knifeShadow_, shadowRest}}) {
        // A drop still under way would go on moving the sprite against the new one, so it is
        // stopped before the sprite is placed.
        sprite->stopAllActions();
        sprite->setPosition(point + offset);
        // Visible before the delay starts, so the knife can already be seen waiting at its offset
        // point.
        sprite->setVisible(true);
        auto* move = engine::MoveTo::create(duration, point);
        // A negative delay means moving at once; zero and above go through a wait first.
        if (delay >= 0)
            sprite->runAction(engine::Sequence::create(engine::DelayTime::create(delay), move));
        else
            sprite->runAction(move);
    }
}

// ---------------------------------------------------------------- the page

engine::Layer* CLayerPVPMainPage::create(engine::Ref*, int priority) {
    // The first argument is not used; the page needs nothing but its touch priority.
    return engine::make<CLayerPVPMainPage>(&CLayerPVPMainPage::init, priority);
}

// Takes touches and asks for the arena state, but builds no widgets. Until stateArrived has run,
// content_ and the labels do not exist, which is why the refresh methods test their label
// pointers.
bool CLayerPVPMainPage::init(int priority) {
    if (!engine::Layer::init()) return false;
    setName("CLayerPVPMainPage");
    priority_ = priority;
    controlPriority_ = priority - 1;
    hollin::takeTouches(this, priority);
    // The request holds a reference, so a reply that comes after the window was closed still finds
    // a living page.
    engine::RefPtr<CLayerPVPMainPage> self(this);
    arenaModel()->resetPVPInfo([self](PVPError e) { self->stateArrived(e); });
    return true;
}

// Handles the reply to the request made in init. An error closes the window; the first success
// builds everything, in an order that matters.
void CLayerPVPMainPage::stateArrived(PVPError e) {
    if (e != PVPError_None) {
        // Without the arena state there is nothing to show.
        social::closeWindowOf(this);
        return;
    }
    // Building twice would add a second set of widgets over the first.
    if (built_) return;
    built_ = true;
    // Must come first, since it creates content_, the parent of what the later steps add.
    initWithUI();
    // Must run before the three steps below: their labels, price and badge print the fields it
    // fills in.
    initWithInfo();
    initUserInfoUI();
    initLowerPartUI();
    initMenuPartUI();
    // If the page was already on the scene when the reply came, onEnter found built_ false and
    // skipped the observers, so they are registered now. If it is not on the scene yet, onEnter
    // does it later; either way they are registered once per entry.
    if (isRunning()) observeModel();
}

// Ties each model notification to the method that refreshes its part of the page, and starts the
// one-second timer. The handlers hold the page by bare pointer, so they depend on onExit removing
// them.
void CLayerPVPMainPage::observeModel() {
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, "PVPNotificationBattleCountChange", [this](engine::Ref*) { changeBattleCount(); });
    centre->addObserver(this, "PVPNotificationBattlePowerUpdate", [this](engine::Ref*) { updateMyBattlePower(); });
    centre->addObserver(this, "PVPNotificationRankReset", [this](engine::Ref*) { updateMyRank(); });
    centre->addObserver(this, "PVPNotificationPointUpdate", [this](engine::Ref*) { updateMyPoint(); });
    centre->addObserver(this, "PVPNotificationNextBattleTimeUpdate", [this](engine::Ref*) { updateNextBattleTime(); });
    centre->addObserver(this, "PVPNotificationOpponentListChange", [this](engine::Ref*) { updateMyOpponent(); });
    centre->addObserver(this, "PVPNOtificationNewBattleReport", [this](engine::Ref*) { updateBattleReport(); });
    schedule(&CLayerPVPMainPage::updateTimer, 1.0f);
}

void CLayerPVPMainPage::onEnter() {
    engine::Layer::onEnter();
    // Registered even before the page is built. That works because changeBattleCount stops at its
    // label test when there is no label yet.
    engine::NotificationCenter::getInstance()->addObserver(this, "ChangeBattleCount",
                                                           [this](engine::Ref*) { changeBattleCount(); });
    if (built_) observeModel();
}

// Undoes what onEnter and observeModel set up, so that no notification or tick reaches a page off
// the scene.
void CLayerPVPMainPage::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    unschedule(&CLayerPVPMainPage::updateTimer);
    // Leaving in the middle of a deal would otherwise keep the touch lock, because the action that
    // releases it may not get to run.
    releaseHold();
    engine::Layer::onExit();
}

void CLayerPVPMainPage::initWithUI() {
    content_ = arenaui::fullScreenContent(this);
    content_->addChild(social::nineSlice("jun_tuan_bian_kuang_ti_1.png", engine::Size(844, 500)));
    content_->addChild(social::nineSlice("jun_tuan_bian_kuang_ti.png", engine::Size(864, 520)));
    const std::pair<const char*, engine::Vec2> pictures[] = {{"bac_yan_wu_chang_02.png", fromTopLeft(568, 200)},
                                                             {"bac_yan_wu_chang_03.png", fromTopLeft(568, 420)},
                                                             {"bac_yan_wu_chang_04.png", fromTopLeft(568, 612)}};
    for (const auto& [frame, at] : pictures) {
        auto* sprite = CommonUtils::loadSprite(frame);
        sprite->setPosition(at);
        content_->addChild(sprite);
    }
    // The counters are added to the page and not to content_, so x and y here count from the
    // bottom left corner: 35.5 below the top edge, with x measured from 480 left of the middle.
    const float y = social::kScreenHeight - 35.5f;
    const float left = social::kScreenWidth / 2 - 480;
    auto* money = UserInfoPanelMoney::create();
    auto* arenaMoney = UserInfoPanelBattleMoney::create();
    auto* gems = UserInfoPanelRMB::create();
    money->setButtonStatus(false);
    gems->setButtonStatus(false);
    const std::pair<engine::Node*, float> counters[] = {
        {gems, left + 323}, {arenaMoney, left + 582}, {money, left + 830}};
    for (const auto& [counter, x] : counters) {
        counter->setPosition(x, y);
        addChild(counter, 100);
    }
    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png",
            [this] {
                // Closing the window may drop the last reference to the page while its own handler
                // is still running.
                engine::RefPtr<CLayerPVPMainPage> self(this);
                social::closeWindowOf(this);
            },
            controlPriority_)) {
        back->setName("back");
        back->setPosition(fromTopLeft(74.03f, 47.23f));
        content_->addChild(back, 10);
    }
}

// Copies the model's values into fields, from which the labels are later written. A manager that
// is absent gives 0 for its value, and no reward flag.
void CLayerPVPMainPage::initWithInfo() {
    PVPManager* pvp = arenaModel();
    myPower_ = pvp->getPVPFormation() ? pvp->getPVPFormation()->getPvPTeam(PVPFormationType_Defence)->getFighting() : 0;
    myRank_ = pvp->getPVPRanks() ? pvp->getPVPRanks()->getUserRank() : 0;
    if (OpponentManager* opponents = pvp->getOpponentManager())
        opponents->getOpponent([this](PVPError, const std::vector<Opponent>& list) {
            // The list has to be stored before the cards are made, because initOpponentArea reads
            // opponents_. Mode 1 is the first deal.
            opponents_ = list;
            initOpponentArea(1);
        });
    points_ = pvp->getPVPPointManager() ? pvp->getPVPPointManager()->getCurrentPoint() : 0;
    changePrice_ = pvp->getOpponentManager() ? pvp->getOpponentManager()->getResetMoney() : 0;
    battlesLeft_ = pvp->getBattleCount();
    battleMax_ = pvp->getBattleCountMax();
    nextBattle_ = pvp->getTimeNextBattle();
    // Arms the countdown without checking the time; the first timer tick either shows it or
    // switches it off again.
    countdown_ = true;
    PVPPointManager* points = pvp->getPVPPointManager();
    // Relies on points_ having been set a few lines above. Without a point manager the flag is
    // false and thresholds() is not called.
    rewardFlag_ = points && arena::rewardReady(thresholds(), points_, points->getReceived());
}

void CLayerPVPMainPage::initUserInfoUI() {
    auto* rankCaption = CommonUtils::loadSprite("txt_pai_ming_01.png");
    rankCaption->setPosition(fromTopLeft(330, 130));
    content_->addChild(rankCaption, 2);
    rankLabel_ = engine::LabelBMFont::create(getRankText(), "num_txt_pai_ming.fnt");
    rankLabel_->setName("rank");
    rankLabel_->setPosition(fromTopLeft(420, 130));
    content_->addChild(rankLabel_, 2);
    auto* powerCaption = CommonUtils::loadSprite("txt_zhan_li_01.png");
    powerCaption->setPosition(fromTopLeft(330, 165));
    content_->addChild(powerCaption, 2);
    powerLabel_ = engine::LabelBMFont::create(getPowerText(), "num_txt_zhan_li.fnt");
    powerLabel_->setName("power");
    powerLabel_->setPosition(fromTopLeft(420, 165));
    content_->addChild(powerLabel_, 2);
    shadowed(content_, text("剩余次数："), kFont, 20, kGold, fromTopLeft(620, 130));
    // The shadow is kept as well, because changeBattleCount has to rewrite both labels.
    battlesLabel_ = shadowed(content_, getBattlesText(), kFont, 20, kWhite, fromTopLeft(700, 130), &battlesShadow_);
    battlesLabel_->setName("battles");
    CFormationConfig* formation = CFormationConfig::Self();
    if (auto* avatar = UserAvatar::create(formation->getLeaderID(), DB_User::GetData()->getLevel())) {
        avatar->setName("avatar");
        avatar->setPosition(fromTopLeft(220, 145));
        content_->addChild(avatar, 2);
    }
    if (auto* plus = social::frameButton(
            "zhu_jie_mian_jia_hao.png", "zhu_jie_mian_jia_hao_down.png", [this] { addBattleCount(); }, controlPriority_,
            engine::Size(39, 39))) {
        plus->setName("plus");
        plus->setPosition(fromTopLeft(760, 130));
        content_->addChild(plus, 3);
    }
}

void CLayerPVPMainPage::initLowerPartUI() {
    auto* priceIcon = CommonUtils::loadSprite("geng_hua_price.png");
    priceIcon->setPosition(fromTopLeft(880, 612));
    content_->addChild(priceIcon, 2);
    priceLabel_ = label(getChangePriceText(), kFont, 20, kWhite);
    priceLabel_->setName("changePrice");
    priceLabel_->setPosition(fromTopLeft(920, 612));
    content_->addChild(priceLabel_, 2);
    if (auto* rules = social::frameButton(
            "but_small_01.png", "but_small_01_down.png", [this] { openRulePage(); }, controlPriority_, engine::Size(),
            "txt_gui_ze.png")) {
        rules->setName("rules");
        rules->setPosition(fromTopLeft(150, 612));
        content_->addChild(rules, 3);
    }
    auto* panel = CommonUtils::loadSprite("bac_sheng_yu_shi_jian.png");
    panel->setName("coolDown");
    panel->setPosition(fromTopLeft(568, 612));
    content_->addChild(panel, 2);
    engine::LabelTTF* captionShadow = nullptr;
    auto* caption = shadowed(content_, text("剩余时间"), kFont, 20, kGold, fromTopLeft(530, 612), &captionShadow);
    timeLabel_ = shadowed(content_, "0:00", kFont, 20, kWhite, fromTopLeft(610, 612), &timeShadow_);
    timeLabel_->setName("time");
    // The nodes that appear and disappear together as the cool-down display. They start hidden,
    // and the placeholder 0:00 stays unseen until updateTimer finds time remaining.
    coolDown_ = {panel, caption, captionShadow, timeLabel_, timeShadow_};
    showCountdown(false);
    if (auto* change = social::frameButton(
            "bug_fang_01.png", "bug_fang_01_down.png", [this] { changeOpponent(); }, controlPriority_, engine::Size(),
            "txt_huan_yi_pi.png")) {
        change->setName("change");
        change->setPosition(fromTopLeft(1010, 612));
        content_->addChild(change, 3);
    }
}

// Makes the five top buttons from one table. The row index also selects the picture, arenaTopBtn1
// to arenaTopBtn5, and the place, x 420, 530, 640, 750 and 860, so moving a row changes its
// picture as well.
void CLayerPVPMainPage::initMenuPartUI() {
    using Action = void (CLayerPVPMainPage::*)();
    const std::pair<const char*, Action> menu[] = {{"defence", &CLayerPVPMainPage::openDefenseFormation},
                                                   {"store", &CLayerPVPMainPage::openShopPage},
                                                   {"ranking", &CLayerPVPMainPage::openRankListPage},
                                                   {"reports", &CLayerPVPMainPage::openBattleReportPage},
                                                   {"points", &CLayerPVPMainPage::openPVPPointPage}};
    for (int i = 0; i < 5; ++i) {
        const std::string frame = "arenaTopBtn" + std::to_string(i + 1);
        Action action = menu[i].second;
        auto* button = social::frameButton(
            frame + ".png", frame + "_down.png",
            [this, action] {
                // Holds the page while the action runs, since opening a window could end in the
                // page being released.
                engine::RefPtr<CLayerPVPMainPage> self(this);
                (this->*action)();
            },
            controlPriority_);
        if (!button) continue;
        button->setName(menu[i].first);
        button->setPosition(fromTopLeft(420 + 110.f * static_cast<float>(i), 60));
        content_->addChild(button, 3);
        // Row 4 is the points button, which alone carries the badge; a change in the table's order
        // must move this test too. If that button cannot be made, badge_ and its labels are not
        // set, and the refresh methods check for that.
        if (i == 4) {
            badge_ = CommonUtils::loadSprite("btn_num_bg1.png");
            badge_->setName("badge");
            badge_->setPosition(35, 35);
            button->addChild(badge_, 2);
            badgeLabel_ = shadowed(badge_, std::to_string(points_), kNameFont, 17, kWhite, engine::Vec2(20, 20),
                                   &badgeShadow_, engine::Vec2(1, -1));
            // The badge's number is the user's current points, but whether it shows depends on a
            // reward being ready.
            badge_->setVisible(rewardFlag_);
        }
    }
}

// Rebuilds the row of cards from opponents_. Mode 0 puts them in place with knives shown and no
// animation, mode 1 deals them out from a single pile, and any other value, 2 in practice, gathers
// and spreads them again.
void CLayerPVPMainPage::initOpponentArea(int mode) {
    // A rebuild takes the old cards off first.
    for (PVPOpponentCell* card : cards_) {
        card->removeAllChildren();
        card->removeFromParent();
    }
    // Emptied before the container goes, so that cards_ does not keep entries for cards already
    // taken down.
    cards_.clear();
    if (container_) container_->removeFromParent();
    container_ = engine::Node::create();
    container_->setName("opponents");
    container_->setPosition(76, -22);
    addChild(container_, 2);
    engine::RefPtr<CLayerPVPMainPage> self(this);
    for (size_t i = 0; i < opponents_.size(); ++i) {
        // The card is given its index in opponents_, and this comes back through battleStart. If a
        // card cannot be made it is skipped, so later cards sit lower in cards_ but still report
        // the right list index.
        PVPOpponentCell* card = PVPOpponentCell::create(opponents_[i], static_cast<int>(i), priority_,
                                                        [this](int position) { battleStart(position); });
        if (!card) continue;
        container_->addChild(card, static_cast<int>(i) + 2);
        cards_.push_back(card);
    }
    const float y = arena::kCardY;
    if (mode == 0) {
        for (size_t i = 0; i < cards_.size(); ++i) {
            cards_[i]->setPosition(arena::cardX(static_cast<int>(i)), y);
            cards_[i]->setKnifeStatus(true);
        }
        return;
    }
    // Lets go of a lock left from an earlier deal before taking a new one, so the page holds at
    // most one.
    releaseHold();
    hold_ = CommonUtils::TouchHold::take();
    if (cards_.empty()) {
        // No card deals, so no knife drop would release the lock.
        releaseHold();
        return;
    }
    using namespace engine;
    auto move = [](float d, float x) { return MoveTo::create(d, Vec2(x, arena::kCardY)); };
    // Runs as the last step of the first card's sequence and leads to showKnivesAction, whose end
    // releases the lock. It holds a reference to the page until the sequence is done.
    auto knives = CallFunc::create([self] { self->showKnivesAction(); });
    // Each card's moves: (delay before, duration, target x) pairs, then the
    // knives for the first card.
    struct Step {
        float wait, duration, x;
    };
    // One list of moves per card, in the order of cards_. Only the first five cards have an entry.
    std::vector<std::vector<Step>> plan;
    if (mode == 1) {
        // All cards start stacked at x 67 and slide to their own places. Wait plus slide comes to
        // 0.32 for the first, second and fifth card, 0.28 for the third and 0.24 for the fourth,
        // so the row is complete after 0.32 seconds.
        for (auto* card : cards_) card->setPosition(67, y);
        plan = {{{0.2f, 0.12f, arena::firstDealX(0)}},
                {{0.16f, 0.16f, arena::firstDealX(1)}},
                {{0.08f, 0.2f, arena::firstDealX(2)}},
                {{0, 0.24f, arena::firstDealX(3)}},
                {{0, 0.32f, arena::firstDealX(4)}}};
    } else {
        // The new cards start spread out; all but the first slide to x 232 and out again. The
        // second card, for example, takes 0.16 + 0.16 to gather and 0.24 + 0.16 to return, 0.72
        // seconds in all, which is also the longest.
        for (size_t i = 0; i < cards_.size(); ++i) cards_[i]->setPosition(arena::cardX(static_cast<int>(i)), y);
        plan = {{},
                {{0.16f, 0.16f, 232}, {0.24f, 0.16f, arena::changeDealX(1)}},
                {{0.08f, 0.2f, 232}, {0.16f, 0.2f, arena::changeDealX(2)}},
                {{0, 0.24f, 232}, {0.08f, 0.24f, arena::changeDealX(3)}},
                {{0, 0.32f, 232}, {0.08f, 0.32f, arena::changeDealX(4)}}};
    }
    for (size_t i = 0; i < cards_.size() && i < plan.size(); ++i) {
        std::vector<FiniteTimeAction*> actions;
        for (const Step& s : plan[i]) {
            if (s.wait > 0) actions.push_back(DelayTime::create(s.wait));
            actions.push_back(move(s.duration, s.x));
        }
        if (i == 0) {
            // In mode 1 the first card has already spent 0.32 seconds moving, so the knives are
            // called at 0.64. In mode 2 it does not move and they are called at 0.58, before the
            // last card settles at 0.72; the shortest drop delay of 0.16 puts the first knife
            // movement at 0.74.
            actions.push_back(DelayTime::create(mode == 1 ? 0.32f : 0.58f));
            actions.push_back(knives);
        }
        if (!actions.empty()) cards_[i]->runAction(Sequence::create(actions));
    }
}

// Drops a knife on each dealt card and then frees the touch lock. Entry i of the table belongs to
// card i: how far to the right its knife starts, how long it flies and how long it waits.
void CLayerPVPMainPage::showKnivesAction() {
    struct Drop {
        float x, duration, delay;
    };
    const Drop drops[] = {
        {652, 0.2f, 0.28f}, {488, 0.162f, 0.24f}, {324, 0.12f, 0.2f}, {160, 0.08f, 0.16f}, {816, 0.08f, 0.32f}};
    // The count must not exceed the number of cards or the five table entries, as the loop indexes
    // both without a check.
    const int n = arena::knifeDrops(cards_.size());
    for (int i = 0; i < n; ++i)
        cards_[static_cast<size_t>(i)]->showKnifeAnima(engine::Vec2(drops[i].x, 20), drops[i].duration, drops[i].delay);
    engine::RefPtr<CLayerPVPMainPage> self(this);
    // The longest drop is the first, 0.28 waiting plus 0.2 flying, so 0.5 seconds lets every knife
    // land before touches return. Slower drops need a longer wait here.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([self] { self->releaseHold(); })));
}

// May be called with no lock held, so the end of a deal, a new deal and onExit can all call it
// without asking who came first.
void CLayerPVPMainPage::releaseHold() {
    if (hold_) hold_->release();
    hold_.reset();
}

std::string CLayerPVPMainPage::getBattlesText() const {
    // Remaining battles, then the maximum: 3 left of 5 gives "3/5".
    return std::to_string(battlesLeft_) + "/" + std::to_string(battleMax_);
}

std::string CLayerPVPMainPage::getChangePriceText() const { return arena::changePriceText(changePrice_, text("免费")); }

// Returns what the label shows at the moment, or an empty string before the page is built.
std::string CLayerPVPMainPage::getTimeText() const { return timeLabel_ ? timeLabel_->getString() : ""; }

std::string CLayerPVPMainPage::getRankText() const { return std::to_string(myRank_); }

std::string CLayerPVPMainPage::getPowerText() const { return std::to_string(myPower_); }

void CLayerPVPMainPage::showCountdown(bool shown) {
    for (engine::Node* n : coolDown_)
        if (n) n->setVisible(shown);
}

// Runs once a second. While time remains it writes and shows the countdown; at zero it hides the
// display and clears countdown_, so later ticks return at once until updateNextBattleTime arms it
// again.
void CLayerPVPMainPage::updateTimer(float) {
    if (!countdown_ || !timeLabel_) return;
    // With a next battle at 1000 and the user's clock at 940 this gives 60. At 1000 or later it
    // gives zero or less, which ends the countdown.
    long remaining = static_cast<long>(nextBattle_) - DB_User::GetData()->getTime();
    std::string time = arena::countdownText(remaining);
    timeLabel_->setString(time);
    timeShadow_->setString(time);
    if (remaining > 0) {
        showCountdown(true);
    } else {
        countdown_ = false;
        showCountdown(false);
    }
}

// ---------------------------------------------------------------- notifications

void CLayerPVPMainPage::changeBattleCount() {
    // The field is refreshed even when there is no label to write to. Besides answering two
    // notifications, this also runs after a successful purchase.
    battlesLeft_ = arenaModel()->getBattleCount();
    if (!battlesLabel_) return;
    battlesLabel_->setString(getBattlesText());
    battlesShadow_->setString(getBattlesText());
}

void CLayerPVPMainPage::updateMyBattlePower() {
    // Without a formation the last known power stays on display; updateMyRank and updateMyPoint
    // treat a missing manager the same way.
    if (PVPFormation* formation = arenaModel()->getPVPFormation())
        myPower_ = formation->getPvPTeam(PVPFormationType_Defence)->getFighting();
    if (powerLabel_) powerLabel_->setString(getPowerText());
}

void CLayerPVPMainPage::updateMyRank() {
    if (PVPRanks* ranks = arenaModel()->getPVPRanks()) myRank_ = ranks->getUserRank();
    if (rankLabel_) rankLabel_->setString(getRankText());
}

void CLayerPVPMainPage::updateMyPoint() {
    if (PVPPointManager* points = arenaModel()->getPVPPointManager()) points_ = points->getCurrentPoint();
    if (!badgeLabel_) return;
    badgeLabel_->setString(std::to_string(points_));
    badgeShadow_->setString(std::to_string(points_));
}

// Only stores the time and arms the countdown. The label changes, and the display appears, at the
// next tick of updateTimer.
void CLayerPVPMainPage::updateNextBattleTime() {
    nextBattle_ = arenaModel()->getTimeNextBattle();
    countdown_ = true;
}

// Takes the manager's present list and rebuilds in mode 0, so the cards stand in place at once and
// no touch lock is taken.
void CLayerPVPMainPage::updateMyOpponent() {
    if (OpponentManager* opponents = arenaModel()->getOpponentManager()) opponents_ = opponents->getOpponents();
    initOpponentArea(0);
}

// Works out anew whether a reward can be collected and shows or hides the badge accordingly;
// updateMyPoint then only rewrites its number.
void CLayerPVPMainPage::updateBattleReport() {
    PVPPointManager* points = arenaModel()->getPVPPointManager();
    if (points) points_ = points->getCurrentPoint();
    // points_ is refreshed just above so that the test uses the new score.
    rewardFlag_ = points && arena::rewardReady(thresholds(), points_, points->getReceived());
    if (badge_) badge_->setVisible(rewardFlag_);
    updateMyPoint();
}

// ---------------------------------------------------------------- buttons

void CLayerPVPMainPage::openDefenseFormation() {
    // Tells the new player guide about the press before the formation window is opened.
    NewGameGuideManager::Self()->fireTrigger("select");
    WindowManager::Self()->addWindow(PVPFormationDefView::create);
}

void CLayerPVPMainPage::openShopPage() { WindowManager::Self()->pushWindow(PVPStoreView::create); }

void CLayerPVPMainPage::openRankListPage() { WindowManager::Self()->addWindow(CLayerPVPRank::create); }

void CLayerPVPMainPage::openBattleReportPage() { WindowManager::Self()->addWindow(CLayerPVPBattleReport::create); }

void CLayerPVPMainPage::openPVPPointPage() { WindowManager::Self()->addWindow(CLayerPVPBattlePoint::create); }

void CLayerPVPMainPage::openRulePage() { arenaui::openRules(); }

void CLayerPVPMainPage::openRecharge() { arenaui::openRecharge(); }

// Reached from a card's challenge button. Depending on the clock and on the defence team it offers
// to buy off the cool-down, opens the attack formation window, or loads the team data first and
// then opens that window. The list position travels along as an Integer, which tells the window
// who was challenged.
void CLayerPVPMainPage::battleStart(int listPosition) {
    PVPManager* pvp = arenaModel();
    nextBattle_ = pvp->getTimeNextBattle();
    PVPFormation* formation = pvp->getPVPFormation();
    // A missing formation counts as an incomplete team.
    bool complete = formation && formation->getPvPTeam(PVPFormationType_Defence)->chackTeam();
    // Shared by the dialog and the request below, so the page is still there when the player
    // presses OK or the reply arrives.
    engine::RefPtr<CLayerPVPMainPage> self(this);
    switch (arena::challenge(DB_User::GetData()->getTime(), nextBattle_, complete)) {
        case arena::Challenge::OfferClearance:
            arenaui::confirmation(formatText(text("是否花费%d元宝取消冷却?"), pvp->getStopCoolingMoney()), "取消冷却",
                                  [self] { self->stopCoolingAction(); });
            return;
        case arena::Challenge::OpenEditor:
            WindowManager::Self()->addWindow(PVPFormationATKView::create, engine::Integer::create(listPosition));
            return;
        case arena::Challenge::FetchTeamsFirst:
            // The window opens only once the data has arrived; a failure shows a message and opens
            // nothing.
            pvp->getTeamInfo([self, listPosition](PVPError e) {
                if (e == PVPError_None)
                    WindowManager::Self()->addWindow(PVPFormationATKView::create,
                                                     engine::Integer::create(listPosition));
                else
                    social::toast("初始数据获取失败");
            });
            return;
    }
}

// Runs after the player agrees to pay. Gems are checked here first to lead straight to recharging,
// yet the reply can still report too few and is handled below.
void CLayerPVPMainPage::stopCoolingAction() {
    PVPManager* pvp = arenaModel();
    if (arena::needsRecharge(DB_User::GetData()->getRMB(), pvp->getStopCoolingMoney())) {
        arenaui::rechargeConfirmation("元宝不足，是否充值？", "充值提醒");
        return;
    }
    engine::RefPtr<CLayerPVPMainPage> self(this);
    pvp->clearBattleCoolDown([self](PVPError e) {
        switch (e) {
            case PVPError_None:
                self->nextBattle_ = arenaModel()->getTimeNextBattle();
                // Ends the countdown at once rather than at the next tick. With countdown_ false,
                // updateTimer leaves the 0:00 written below alone.
                self->countdown_ = false;
                if (self->timeLabel_) {
                    self->timeLabel_->setString("0:00");
                    self->timeShadow_->setString("0:00");
                }
                self->showCountdown(false);
                break;
            case PVPError_Gems: WindowManager::Self()->alert(formatText(text("%s不足"), text("宝石"))); break;
            case PVPError_NoCoolDown: social::toast("当前未在冷却中"); break;
            default: social::toast("数据错误，请重试"); break;
        }
    });
}

// First half of buying a battle: rules out the cases where asking makes no sense, then asks. Gems
// and the user's own VIP limit are checked only after OK, in checkBeforeAdd.
void CLayerPVPMainPage::addBattleCount() {
    PVPManager* pvp = arenaModel();
    switch (arena::plusButton(battleMax_, PVPManager::getBattleCountUpperLimit(kTopVipLevel), battlesLeft_)) {
        case arena::PlusButton::LimitReached: social::toast("本日购买次数已达上限"); return;
        case arena::PlusButton::BattlesFull: social::toast("战斗次数已满，无法购买"); return;
        case arena::PlusButton::AskToBuy: break;
    }
    engine::RefPtr<CLayerPVPMainPage> self(this);
    arenaui::confirmation(formatText(text("是否花费%d元宝购买1次挑战次数?"), pvp->getBuyBattleCountMoney()), "购买次数",
                          [self] { self->checkBeforeAdd(); });
}

// Second half of the purchase. It reads the gems, price and number of purchases again, because
// they may have changed while the question was open. Too few gems and too low a VIP level both
// lead to the recharge page, with different messages.
void CLayerPVPMainPage::checkBeforeAdd() {
    PVPManager* pvp = arenaModel();
    DB_User* user = DB_User::GetData();
    switch (arena::battlePurchase(pvp->getBattleResetCount(), PVPManager::getBattleCountUpperLimit(user->getVipLevel()),
                                  user->getRMB(), pvp->getBuyBattleCountMoney())) {
        case arena::BattlePurchase::NeedGems: arenaui::rechargeConfirmation("元宝不足,是否充值", "充值提醒"); return;
        case arena::BattlePurchase::NeedVip:
            arenaui::rechargeConfirmation("是否提升VIP等级以增加重试次数", "充值提醒");
            return;
        case arena::BattlePurchase::Buy: break;
    }
    engine::RefPtr<CLayerPVPMainPage> self(this);
    // The number handed over with the reply is ignored; changeBattleCount reads the count from the
    // model instead.
    pvp->BuyBattleCount([self](PVPError e, int) {
        switch (e) {
            case PVPError_None: self->changeBattleCount(); break;
            case PVPError_Gems: WindowManager::Self()->alert(formatText(text("%s不足"), text("宝石"))); break;
            case PVPError_NoBattles: social::toast("购买次数已达上限"); break;
            // Only a reply that could not be read comes here (unknown codes call nothing).
            default: social::toast("数据错误，请重试"); break;
        }
    });
}

// Compares the gems with the price stored in changePrice_, the same one shown beside the button,
// so field and label have to be updated together.
void CLayerPVPMainPage::changeOpponent() {
    if (arena::needsRecharge(DB_User::GetData()->getRMB(), changePrice_)) {
        arenaui::rechargeConfirmation("元宝不足，是否充值？", "充值提醒");
        return;
    }
    OpponentManager* opponents = arenaModel()->getOpponentManager();
    if (!opponents) return;
    engine::RefPtr<CLayerPVPMainPage> self(this);
    opponents->resetOpponent([self](PVPError e, const std::vector<Opponent>& list) {
        // On failure the old cards and the old price stay as they are.
        if (e != PVPError_None) return;
        self->opponents_ = list;
        // Mode 2 gathers and spreads the cards. The list must be stored first, since the cards are
        // built from it.
        self->initOpponentArea(2);
        // The price can differ after a change of opponents, so it is read again for the label and
        // for the gem check of the next press.
        if (OpponentManager* o = arenaModel()->getOpponentManager()) self->changePrice_ = o->getResetMoney();
        if (self->priceLabel_) self->priceLabel_->setString(self->getChangePriceText());
    });
}
