/*
 * Builds and refreshes a small box of energy figures on one shared layer. open attaches the layer
 * first and then creates the labels; the purchase count and recovery interval are written once
 * there, while updateTimes rewrites the clock and the two countdowns. It runs at the end of open
 * and afterwards from a time observer held between onEnter and onExit. Maximum energy and interval
 * are read at open and reused on later ticks, so a change to either shows only after the next
 * open.
 */
#include "widgets/CLayerEnergyInfo.h"

#include <cmath>
#include <cstdio>

#include "data/CGlobalConfig.h"
#include "model/DB_User.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "shell/GameManage.h"
#include "shell/WindowManager.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"
#include "widgets/HoverFrame.h"
#include "widgets/ItemPictures.h"
#include "widgets/WidgetCreation.h"

using namespace engine;

namespace {

// The anchor puts the given position at the left middle of the label, not at its centre. The
// parent keeps the label alive; callers hold only a plain pointer to it.
LabelTTF* line(Node* parent, const std::string& text, TextAlignment align, const Vec2& at) {
    LabelTTF* l = itempictures::label(text, "FZDaHei-B02S", 24, Size(200, 40), align);
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setPosition(at);
    parent->addChild(l);
    return l;
}

}  // namespace

namespace {
hollin::Singleton<CLayerEnergyInfo> gEnergyInfo{"CLayerEnergyInfo", hollin::ResetOrder::CLayerEnergyInfo,
                                                widgetcreation::overlayHooks<CLayerEnergyInfo>()};
}  // namespace

CLayerEnergyInfo* CLayerEnergyInfo::getInstance() { return gEnergyInfo.get(); }

void CLayerEnergyInfo::destroyInstance() { gEnergyInfo.drop(); }

std::string CLayerEnergyInfo::calCurtime(long serverTime) {
    TimeFormat f = TimeManager::getInstance()->formatTime(serverTime);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", f.hour, f.minute, f.second);
    return text;
}

std::string CLayerEnergyInfo::transFormTimeShow(int seconds) { return FormatDiscountTime(seconds < 0 ? 0 : seconds); }

// Only the first missing point uses the running timer, the others cost a full interval. With
// energy 7 of 10, interval 300 and 42.9 seconds left, next is 42 and full is 42 + 300 * 2 = 642.
void CLayerEnergyInfo::countdowns(int energy, int maxEnergy, int interval, float toNextPoint, int& next, int& full) {
    next = full = 0;
    if (energy >= maxEnergy) return;
    next = std::max(0, static_cast<int>(toNextPoint));
    full = next + interval * (maxEnergy - energy - 1);
}

void CLayerEnergyInfo::open(Node* parent) {
    // Detaching may release the last other reference, so this one keeps the layer alive until it
    // is attached again.
    RefPtr<CLayerEnergyInfo> keep(this);
    removeAllChildren();
    removeFromParent();
    if (parent) {
        parent->addChild(this);
    } else if (Scene* scene = WindowManager::sceneToShowOn("CLayerEnergyInfo")) {
        scene->addChild(this, itempictures::kOverlayZ);
    } else {
        return;
    }
    container_ = Node::create();
    container_->setPosition(568, 490);
    addChild(container_);
    background_ = dialoglayout::panel(HoverFrame::kBackgroundFrame, HoverFrame::kBackgroundInset, Size(290, 150));
    container_->addChild(background_);

    CLanguage* texts = CLanguage::Self();
    const char* captions[] = {"当前时间:", "已买体力次数:", "下点体力恢复:", "恢复全部体力:", "恢复时间间隔:"};
    // The rows sit at y 50, 25, 0, -25 and -50; the values below use the same heights and must
    // move with them.
    for (int i = 0; i < 5; ++i)
        line(container_, texts->getData(captions[i]), TextAlignment::Left, Vec2(-120, 50 - 25 * i));

    interval_ = StringToInt(CGlobalConfig::Self()->getData("secondsPerRegularPowerRecovery"));
    DB_User* user = DB_User::GetData();
    maxEnergy_ = user->getMaxEnergy();

    currentTime_ = line(container_, "", TextAlignment::Left, Vec2(35, 50));
    line(container_, IntToString(user->getEnergyRestoreCount()), TextAlignment::Center, Vec2(-20, 25));
    nextPoint_ = line(container_, "", TextAlignment::Left, Vec2(35, 0));
    fullEnergy_ = line(container_, "", TextAlignment::Left, Vec2(35, -25));
    // Integer division drops a partial minute, so 359 seconds shows as 5.
    line(container_, IntToString(interval_ / 60) + texts->getData("分钟"), TextAlignment::Center, Vec2(-20, -50));
    updateTimes();
}

void CLayerEnergyInfo::close() {
    RefPtr<CLayerEnergyInfo> keep(this);
    removeAllChildren();
    container_ = nullptr;
    background_ = nullptr;
    // The children are gone at this point; the null clock label is what makes a later updateTimes
    // return early.
    currentTime_ = nextPoint_ = fullEnergy_ = nullptr;
    removeFromParent();
}

void CLayerEnergyInfo::updateTimes() {
    if (!currentTime_) return;
    DB_User* user = DB_User::GetData();
    int next = 0, full = 0;
    countdowns(user->getEnergy(), maxEnergy_, interval_, GameManage::Self()->nextReqularTime(), next, full);
    currentTime_->setString(calCurtime(user->getTime()));
    nextPoint_->setString(transFormTimeShow(next));
    fullEnergy_->setString(transFormTimeShow(full));
}

void CLayerEnergyInfo::onEnter() {
    Layer::onEnter();
    TimeFormat everyPass{-1, -1, -1, -1, -1, 0};
    // The callback captures this, so the registration must not outlive the layer; onExit removes
    // it by the stored id, where 0 means none.
    observerId_ = TimeManager::getInstance()->addObserver([this](TimeFormat) { updateTimes(); }, everyPass,
                                                          TimeObserverType_Delay, true);
}

void CLayerEnergyInfo::onExit() {
    if (observerId_) TimeManager::getInstance()->removeObserver(observerId_);
    observerId_ = 0;
    Layer::onExit();
}
