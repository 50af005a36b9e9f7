/*
 * Books the outcome of a won battle with the player model, then plays it back as a chain of timed
 * steps. The factory parses the reply and applies it before the screen is shown, so the booking
 * does not wait for the animation. onEnter sets three timers; from the last one on, a step starts
 * its successor by callback: medal, reward text, the scheduled itemStep, finishShow. Taps reach
 * close from the start, but busy_ turns them away until the item cards are out.
 */
#include "newBattle/CLayerBattleEndRewardShow.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "data/CBattle.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/ModelText.h"
#include "newBattle/BattleEndParts.h"
#include "newBattle/CLayerBattleEndLevelUp.h"
#include "newBattle/CLayerNewEventBattleEnd.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/WindowManager.h"
#include "widgets/BattleResultAnimations.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"

using namespace engine;

namespace {

// The three show times count from the same moment in onEnter, not from one another: the title
// comes 0.28 s after the light, the medal 0.20 s after the title.
constexpr float kLightAt = 0.08f;
constexpr float kTitleAt = 0.36f;
constexpr float kMedalAt = 0.56f;
constexpr float kItemStep = 0.08f;
constexpr int kTopZ = 0x7ffffffe;
const Vec2 kCentreTop(568, 480);
const Vec2 kRewardTextAt(568, 149);
constexpr float kRewardTextRaise = 56;

}  // namespace

// Two lists come out of one pass: booked keeps an entry per record with its own third field, items
// merges equal ids for display. If 7 is a plain item, the records 5#7#2#0 and 5#7#3#0 give booked
// (7,2) and (7,3) but a single shown (7,5). The loop starts at 1 to pass over the header.
CLayerBattleEndRewardShow::Rewards CLayerBattleEndRewardShow::readReply(const std::string& reply) {
    Rewards r;
    const std::vector<std::string> records = split(reply, "|");
    for (size_t i = 1; i < records.size(); ++i) {
        const std::string kind = split(records[i], "#")[0];
        if (kind == "6") {
            // The last event record counts; a reply carries one.
            r.hasEvent = true;
            r.eventRecord = records[i];
            continue;
        }
        if (kind == "2") continue;
        const std::vector<int> f = split_int(records[i], "#");
        const int id = modeltext::at(f, 1), count = modeltext::at(f, 2);
        if (count <= 0 || id <= 0) {
            engine::logLine("@@ LOGIC: End reply record without an item or a count skipped: " + records[i]);
            continue;
        }
        // The currencies never enter booked: they reach the player through addExp and addMoney,
        // not through the inventory.
        if (id == Backpack::kExpId || id == Backpack::kMoneyId) {
            // Only rewards name the two currencies; other kinds add nothing.
            if (kind != "5") continue;
            (id == Backpack::kExpId ? r.experience : r.money) += count;
            continue;
        }
        r.booked.push_back({id, count, modeltext::at(f, 3)});
        if (kind != "5") continue;
        auto held = std::find_if(r.items.begin(), r.items.end(), [id](const auto& e) { return e.first == id; });
        if (held == r.items.end())
            r.items.emplace_back(id, count);
        else
            held->second += count;
    }
    return r;
}

CLayerBattleEndRewardShow* CLayerBattleEndRewardShow::create(const std::string& payload, NewBattleLayer* /*layer*/,
                                                             std::function<void()> closed, int margin, bool campaign) {
    auto* screen = new CLayerBattleEndRewardShow();
    screen->init();
    screen->payload_ = payload;
    screen->closed_ = std::move(closed);
    screen->margin_ = margin;
    screen->campaign_ = campaign;
    // From here the order matters: battleId_, applyItems_ and rewards_ must be set before
    // applyToProfile reads them.
    screen->battleId_ = NewBattleData::getInstance()->getBattleId();
    screen->applyItems_ = screen->battleId_ != kTutorialBattle;
    screen->rewards_ = readReply(payload);
    screen->applyToProfile();

    battleend::claimTouches(screen, kPriority);
    battleend::addDim(screen, 204);
    auto* text = makeAutoreleased<BattleEndRewardText>();
    text->init();
    text->setName("rewardText");
    text->setPosition(kRewardTextAt);
    text->setOpacity(0);
    screen->addChild(text, 1);
    screen->rewardText_ = text;
    screen->autorelease();
    return screen;
}

// Runs once, from create. The level is read before and after the experience is added; close
// compares the two readings through isLevelledUp to decide on the popup.
void CLayerBattleEndRewardShow::applyToProfile() {
    DB_User* user = DB_User::GetData();
    oldLevel_ = user->getLevel();
    const CBattle* battle = NewBattleData::getInstance()->getBattle();
    if (battle) user->minusEnergy(battle->getNeedEn());
    user->addExp(rewards_.experience);
    user->addMoney(rewards_.money);
    newLevel_ = user->getLevel();
    // In battle 10000 the energy, experience and money have been booked by now; just the items are
    // left out.
    if (!applyItems_ || rewards_.booked.empty()) return;
    const std::string source = CLanguage::Self()->getData("战斗掉落");
    for (const Rewards::Booked& b : rewards_.booked) {
        _ItemInfo entry;
        entry.itemId = b.id;
        entry.count = b.count;
        entry.time = b.third;
        Backpack::pSelf()->add_Item(b.id, entry, source);
    }
    user->getNewItemSuccess(0);
}

void CLayerBattleEndRewardShow::onEnter() {
    Layer::onEnter();
    if (started_) return;
    started_ = true;
    // The show is timed from the moment the screen is first on screen.
    runAction(Sequence::create(DelayTime::create(kLightAt), CallFunc::create([this] { showLight(); })));
    runAction(Sequence::create(DelayTime::create(kTitleAt), CallFunc::create([this] { showTitle(); })));
    // Without a medal the text sits 56 higher, at y 205 instead of 149.
    if (!campaign_) rewardText_->setPosition(kRewardTextAt + Vec2(0, kRewardTextRaise));
    runAction(Sequence::create(DelayTime::create(kMedalAt), CallFunc::create([this] {
                                   if (campaign_)
                                       showMedal();
                                   else
                                       showRewardText();
                               })));
}

void CLayerBattleEndRewardShow::onExit() {
    stopAllActions();
    unschedule(&CLayerBattleEndRewardShow::itemStep);
    Layer::onExit();
}

void CLayerBattleEndRewardShow::showLight() {
    auto* light = makeAutoreleased<CircleAnimate>();
    light->init();
    light->setName("light");
    light->setCascadeOpacityEnabled(true);
    light->setOpacity(76);
    light->setScale(0.8f);
    light->setPosition(kCentreTop);
    addChild(light);
}

void CLayerBattleEndRewardShow::showTitle() {
    battleend::addTitle(this, "zhan_dou_sheng_li_bei.png", "zhan_dou_sheng_li_zi.png", kCentreTop, 1);
}

void CLayerBattleEndRewardShow::showMedal() {
    auto* cup = makeAutoreleased<BattleEndCupAnimate>();
    cup->init();
    cup->setName("medal");
    cup->setPosition(Vec2(568, 263));
    addChild(cup, kTopZ);
    // The reward text waits for the end of the cup animation. The second argument is true from a
    // margin of 1 up and false at 0 or below.
    cup->play(margin_, margin_ > 0, [this] { showRewardText(); });
}

void CLayerBattleEndRewardShow::showRewardText() {
    shownItems_ = 0;
    rewardText_->play(static_cast<int>(newLevel_), static_cast<int>(rewards_.experience),
                      static_cast<int>(rewards_.money),
                      [this] { schedule(&CLayerBattleEndRewardShow::itemStep, kItemStep); });
}

// Places one card per call, 118 apart: the first at x 333, the second at 451. The show ends in the
// same call as the last card, not one step later.
void CLayerBattleEndRewardShow::itemStep(float) {
    // Met when there is no item to show; otherwise the step unschedules itself below before the
    // count gets here.
    if (shownItems_ >= static_cast<int>(rewards_.items.size())) {
        unschedule(&CLayerBattleEndRewardShow::itemStep);
        busy_ = false;
        finishShow();
        return;
    }
    const auto [id, count] = rewards_.items[shownItems_];
    CItemAvatar* card = CItemAvatar::create(id, count, true, false, kItemPriority);
    if (card) {
        card->setName("item" + IntToString(shownItems_));
        card->setPosition(Vec2(568 - 235 + shownItems_ * 118.f, 91));
        card->changeFreezeStatus(CallFuncO::create([this](Ref* flag) { setCloseEnable(flag); }, nullptr));
        addChild(card, 2);
    }
    // Counts up even when no card could be made: its place stays empty and the show still comes to
    // its end.
    ++shownItems_;
    if (shownItems_ < static_cast<int>(rewards_.items.size())) return;
    unschedule(&CLayerBattleEndRewardShow::itemStep);
    busy_ = false;
    finishShow();
}

// The finish action is either passed on to the event screen or run here, not both. It runs here
// when the reply has no event record or no scene is found to show the event screen on.
void CLayerBattleEndRewardShow::finishShow() {
    if (rewards_.hasEvent) {
        if (Scene* scene = WindowManager::sceneToShowOn("CLayerBattleEndRewardShow")) {
            scene->addChild(CLayerNewEventBattleEnd::create(rewards_.eventRecord, closed_), kTopZ);
            return;
        }
    }
    if (closed_) closed_();
}

void CLayerBattleEndRewardShow::setCloseEnable(Ref* flag) {
    if (auto* value = dynamic_cast<Bool*>(flag)) closeEnabled_ = value->getValue();
}

void CLayerBattleEndRewardShow::close() {
    if (busy_ || !closeEnabled_) return;
    // Holds the screen past removeFromParent, because isLevelledUp still reads its members.
    RefPtr<CLayerBattleEndRewardShow> self(this);
    CAudio::Self()->playEffect("click_normal");
    NotificationCenter::getInstance()->postNotification(kClosedNotice);
    removeFromParent();
    // With the popup up, doExit is not called here. If the popup or the scene is missing, the
    // battle is left directly, so the player is not stuck.
    if (isLevelledUp()) {
        CLayerBattleEndLevelUp* popup = CLayerBattleEndLevelUp::create();
        Scene* scene = popup ? WindowManager::sceneToShowOn("CLayerBattleEndRewardShow") : nullptr;
        if (scene) {
            popup->setBattle(true);
            scene->addChild(popup, kTopZ);
            return;
        }
    }
    NewBattleLayer::getInstance()->doExit();
}
