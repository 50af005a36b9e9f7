/*
 * Lets the player claim free energy a limited number of times, with a wait between claims. The
 * window copies the claims left and the next claim time from DB_User, and setButtonStatus turns
 * them into status_, which decides whether a tap on the claim button sends a request. The answer
 * comes back as a notification: on success it updates DB_User and the copies, restarts the
 * countdown and opens the receive window, which is handed showAnima as a callback to remove one
 * bun. Observers and the timer capture this window, so onExit drops both.
 */
#include "hub/CLayerGetEnergy.h"

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/TimeManager.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "engine/base/Log.h"
#include "hub/HubRules.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "shell/WindowManager.h"
#include "social/CLayerReceiveItemWindow.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr const char* kSuccess = "WEBDATA_GET_BONUS_ENERGY_SUCCESS";
constexpr const char* kError = "WEBDATA_GET_BONUS_ENERGY_ERROR";
constexpr const char* kFont = "HelveticaNeue-Medium";
// Goes first in the "item,amount" pair handed to the receive window, so a grant of 50 is passed as
// "30,50".
constexpr int kEnergyItem = 30;
const engine::Color3B kLeft(0, 255, 30);
const engine::Color3B kNoneLeft(234, 71, 7);
const engine::Color3B kReady(17, 146, 3);
const engine::Color3B kWaiting(185, 49, 48);

void toast(const char* chinese) { WindowManager::Self()->alert(CLanguage::Self()->getData(chinese)); }

// Draws the text twice, a black copy 2 points lower at z 20 and the coloured one at z 21. A caller
// that will change the text later can ask for the black copy through shadowOut, as the countdown
// does.
engine::LabelTTF* text(engine::Node* parent, const std::string& value, float x, float y, const engine::Color3B& colour,
                       engine::LabelTTF** shadowOut = nullptr) {
    auto* shadow = engine::LabelTTF::create(value, kFont, 17);
    shadow->setColor(engine::Color3B(0, 0, 0));
    shadow->setPosition(x, y - 2);
    parent->addChild(shadow, 20);
    auto* label = engine::LabelTTF::create(value, kFont, 17);
    label->setColor(colour);
    label->setPosition(x, y);
    parent->addChild(label, 21);
    if (shadowOut) *shadowOut = shadow;
    return label;
}

std::string textOf(engine::Ref* object) {
    // The cast gives null for a null object or one that is not a String, so both end as an empty
    // text.
    auto* s = dynamic_cast<engine::String*>(object);
    return s ? s->getString() : std::string();
}

}  // namespace

engine::Layer* CLayerGetEnergy::create(engine::Ref* argument, int priority) {
    return engine::make<CLayerGetEnergy>([&](CLayerGetEnergy* w) { return w->init(argument, priority); });
}

bool CLayerGetEnergy::init(engine::Ref*, int priority) {
    if (!engine::Layer::init()) return false;
    setName("CLayerGetEnergy");
    priority_ = priority;
    childPriority_ = priority - 1;
    DB_User* user = DB_User::GetData();
    claimsLeft_ = user->getEnergyLeftCount();
    nextClaim_ = user->getNextEnergyTime();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), 1136.f, 640.f), -2);
    panel_ = engine::Node::create();
    panel_->setName("panel");
    panel_->setPosition(568, 320);
    addChild(panel_);
    auto* frame = CommonUtils::loadScale9Sprite("jiu_gong_ge_tan_chu_02.png");
    frame->setPreferredSize(engine::Size(564, 503));
    panel_->addChild(frame);
    const struct {
        const char* image;
        float x, y;
        int z;
    } pieces[] = {{"jun_tuan_san_jie_biao.png", 0, 240, 3},
                  {"txt_mei_tian_ling_ti_li.png", 0, 245, 4},
                  {"bac_ling_ti_li_03.png", 0, 90, 1},
                  {"bac_ling_ti_li_04.png", 0, -44.5f, 1},
                  {"ling_ti_li_kuang_3.png", -0.5f, -44.5f, 3}};
    for (const auto& piece : pieces) {
        auto* sprite = CommonUtils::loadSprite(piece.image);
        sprite->setPosition(piece.x, piece.y);
        panel_->addChild(sprite, piece.z);
    }
    glow_ = CommonUtils::loadSprite("PVP_guang_bei.png");
    glow_->setPosition(-0.5f, -44.5f);
    glow_->runAction(engine::RepeatForever::create(engine::RotateTo::create(8.f, 720.f)));
    // Depth 2 puts the turning glow above the plates at 1 and below the last sprite of the table
    // at 3, while the buns start at 11.
    panel_->addChild(glow_, 2);
    const engine::Vec2 bunAt[] = {{0, -31}, {32, -63}, {-32, -63}};
    for (int i = 0; i < 3; ++i) {
        buns_[i] = CommonUtils::loadSprite("ling_ti_li_bao_zi.png");
        buns_[i]->setName("bun" + std::to_string(i));
        buns_[i]->setPosition(bunAt[i]);
        panel_->addChild(buns_[i], 11 + i);
    }
    showBuns();

    if (CommonUtils::ButtonNode* closeButton =
            CommonUtils::getButton(CommonUtils::loadSprite("jun_tuan_guan_bi_an.png"),
                                   CommonUtils::loadSprite("jun_tuan_guan_bi_an_down.png"), [this] { close(); })) {
        closeButton->setName("close");
        // The buttons use a value 100 below the layer's own, which keeps them apart from the
        // layer, whose ccTouchBegan accepts every touch.
        closeButton->setPriority(priority_ - 100);
        closeButton->setPosition(250, 220);
        panel_->addChild(closeButton, 30);
    }
    auto* claimNormal = CommonUtils::loadScale9Sprite("tian_jia_hao_you_an_niu.png");
    claimNormal->setPreferredSize(engine::Size(173, 62));
    auto* claimPressed = CommonUtils::loadScale9Sprite("tian_jia_hao_you_an_niu_down.png");
    claimPressed->setPreferredSize(engine::Size(173, 62));
    if (CommonUtils::ButtonNode* claim = CommonUtils::getButton(
            claimNormal, claimPressed, [this] { getEnergyFunc(); }, engine::Size(173, 62))) {
        claim->setName("claim");
        claim->setPriority(priority_ - 100);
        claim->setPosition(0, -200);
        claim->addChild(CommonUtils::loadSprite("txt_ling_qu_ti_li.png"), 2);
        panel_->addChild(claim, 30);
    }
    CommonUtils::loadSprite("tian_jia_hao_you_an_niu_hui.png");  // the disabled look, kept in the atlas

    CLanguage* language = CLanguage::Self();
    const engine::Vec2 leftAt = UIConfig::Self()->getData("CLayerGetEnergy_leftTimesTxt").position;
    text(panel_, language->getData("剩余"), leftAt.x - 40, leftAt.y, engine::Color3B(255, 255, 255));
    leftLabel_ = text(panel_, std::to_string(claimsLeft_), leftAt.x, leftAt.y, claimsLeft_ > 0 ? kLeft : kNoneLeft);
    leftLabel_->setName("left");
    text(panel_, language->getData("次"), leftAt.x + 30, leftAt.y, engine::Color3B(255, 255, 255));
    text(panel_, language->getData("距离下次领取体力时间还有"), 0, -120, engine::Color3B(255, 255, 255));
    countdown_ = text(panel_, "0:00:00", 0, -140, kReady, &countdownShadow_);
    countdown_->setName("countdown");

    // Must follow the creation of both countdown labels, because it writes to them straight away.
    setButtonStatus();
    panel_->setScale(0.f);
    hollin::popIn(panel_);
    CAudio::Self()->playEffect("popup_window");
    return true;
}

void CLayerGetEnergy::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, priority_);
    auto* centre = engine::NotificationCenter::getInstance();
    // Registered on entering and removed in onExit, so the callbacks, which hold a plain this, do
    // not outlive the window's time on screen.
    centre->addObserver(this, kSuccess, [this](engine::Ref* o) { getEnergySuccessCallBack(o); });
    centre->addObserver(this, kError, [this](engine::Ref* o) { getEnergyFailCallBack(o); });
}

void CLayerGetEnergy::onExit() {
    stopTimer();
    setTouchEnabled(false);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

void CLayerGetEnergy::showBuns() {
    const int k = claimsLeft_;
    // Bun i shows while more than i claims are left: with 2 left, buns 0 and 1 show and bun 2 is
    // hidden. The highest visible index is therefore claimsLeft_ - 1, which showAnima relies on.
    for (int i = 0; i < 3; ++i) buns_[i]->setVisible(k > i);
    glow_->setVisible(k > 0);
}

void CLayerGetEnergy::stopTimer() {
    // An id of 0 means that no timer runs, so calling this twice does no harm.
    if (timerId_ == 0) return;
    TimeManager::getInstance()->removeObserver(timerId_);
    timerId_ = 0;
}

void CLayerGetEnergy::setCountdown(const std::string& value, const engine::Color3B& colour) {
    countdown_->setString(value);
    countdown_->setColor(colour);
    // The shadow needs the same digits or the old time would show behind the new one. Its colour
    // stays black.
    countdownShadow_->setString(value);
}

void CLayerGetEnergy::setButtonStatus() {
    // Drops the former observer first. A successful claim calls this again, and overwriting
    // timerId_ would leave the old observer with no id to remove it by.
    stopTimer();
    // The result is 0 when the day's claims are used up, 1 while the player must wait and 2 when a
    // claim is ready.
    status_ = hub::energyStatus(claimsLeft_, DB_User::GetData()->getTime(), nextClaim_);
    if (status_ == 1) {
        TimeFormat delay;
        timerId_ = TimeManager::getInstance()->addObserver([this](TimeFormat) { updateTimer(); }, delay,
                                                           TimeObserverType_Delay, true);
        // Fills in the time at once instead of waiting for the first tick. It comes after timerId_
        // is stored because updateTimer may find the wait over and stop that very timer.
        updateTimer();
        return;
    }
    setCountdown("0:00:00", kReady);
}

void CLayerGetEnergy::updateTimer() {
    // Seconds still to wait: a next claim at 1000 and a clock at 940 give 60. Exactly 0 already
    // counts as ready.
    const long s = nextClaim_ - DB_User::GetData()->getTime();
    if (s > 0) {
        setCountdown(hub::energyCountdown(s), kWaiting);
        return;
    }
    stopTimer();
    setCountdown("0:00:00", kReady);
    status_ = 2;
}

void CLayerGetEnergy::getEnergyFunc() {
    if (status_ == 0) return toast("今天的体力已经全部领完了~明早5点后再来吧");
    if (status_ == 1) return toast("请稍后再回来领取体力，包子还在制作中");
    // Energy equal to the cap is refused too. Nothing changes locally when the request goes out;
    // the new values come with the answer.
    if (DB_User::GetData()->getEnergy() >= hub::kEnergyClaimCap) return toast("您的体力已经超过上限600，无法继续领取");
    CWeb::Request()->getBonusEnergy();
}

void CLayerGetEnergy::getEnergySuccessCallBack(engine::Ref* object) {
    const std::string answer = textOf(object);
    // The fields used are 1 for the new energy total, 2 for the next claim time and 3 for the
    // claims left. Fewer than four leave all state untouched.
    const std::vector<int> fields = hollin::readInts(answer, "#", hollin::kSplitInt);
    if (fields.size() < 4) return toast("领取体力返回异常");
    DB_User* user = DB_User::GetData();
    // Taken before setEnergy overwrites the old total: 120 before and 170 in the answer make a
    // grant of 50. A total that did not rise is passed on as 0 below.
    const int granted = fields[1] - user->getEnergy();
    user->setEnergy(fields[1]);
    user->setNextEnergyTime(fields[2]);
    user->setEnergyLeftCount(fields[3]);
    // The popup counts in server seconds, as the answer gives them.
    nextClaim_ = fields[2];
    claimsLeft_ = fields[3];
    // Reads nextClaim_ and claimsLeft_, so both must hold the new values by now.
    setButtonStatus();
    leftLabel_->setString(std::to_string(claimsLeft_));
    leftLabel_->setColor(claimsLeft_ > 0 ? kLeft : kNoneLeft);
    // Posted once DB_User is up to date, so that an observer reading it gets the values after the
    // claim.
    engine::NotificationCenter::getInstance()->postNotification("CHECK_GET_NERGY");
    // The popup shows the energy the claim granted.
    auto* arguments = engine::Array::createWithObjects(
        {engine::String::create(CLanguage::Self()->getData("完成:领取体力")),
         engine::String::create(std::to_string(kEnergyItem) + "," + std::to_string(granted > 0 ? granted : 0)),
         engine::CallFunc::create(this, &CLayerGetEnergy::showAnima)});
    WindowManager::Self()->addWindow(CLayerReceiveItemWindow::create, arguments);
}

void CLayerGetEnergy::getEnergyFailCallBack(engine::Ref* object) {
    // A refusal without its reason ("0#") has one field.
    const std::vector<int> fields = hollin::readInts(textOf(object), "#", hollin::kIntPieces);
    if (fields.size() < 2) return toast("领取体力失败");
    if (fields[1] == 1) toast("今天的体力已经全部领完了~明早5点后再来吧");
    if (fields[1] == 2) toast("请稍后再回来领取体力，包子还在制作中");
}

void CLayerGetEnergy::showAnima() {
    // The claim has already lowered the count, so it now equals the index of the bun to remove:
    // going from 2 to 1 removes bun 1. The range check keeps the index inside the three buns.
    const int k = claimsLeft_;
    if (k < 0 || k > 2) return;
    buns_[k]->runAction(engine::Sequence::create(engine::ScaleTo::create(0.08f, 1.2f),
                                                 engine::ScaleTo::create(0.08f, 0.8f),
                                                 engine::CallFunc::create(this, &CLayerGetEnergy::stuffedBunReduce)));
}

void CLayerGetEnergy::stuffedBunReduce() {
    const int k = claimsLeft_;
    if (k < 0 || k > 2) return;
    // Hides the bun after its bounce. When the last one goes, at index 0, the glow goes with it,
    // matching what showBuns does for no claims.
    buns_[k]->setVisible(false);
    if (k == 0) glow_->setVisible(false);
}

void CLayerGetEnergy::close() {
    // The window is left only after the 0.16 second shrink, since goBack is the last step of the
    // sequence.
    panel_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.16f, 0.5f), engine::CallFunc::create([] {
                                                   WindowManager::Self()->goBack(nullptr);
                                               })));
}
