/*
 * Shows the month's sign-in rewards, claims the current day's and presents the result. Opening the
 * window copies the day list, the claim counters and the VIP level out of the player model, and
 * the grid is built from those copies. A tap on a day is judged by the hub rules and leads to a
 * claim request, a recharge question or nothing. The server's answer arrives as a notification,
 * updates copies and model, and starts either the card show under a touch cover or the
 * received-items popup directly. The stamp on the day's cell comes last, as the callback handed to
 * that popup.
 */
#include "hub/CLayerEverydaySignIn.h"

#include <cmath>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CItem.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "engine/base/Log.h"
#include "generals/CLayerGetNewCardAnimation.h"
#include "hub/CLayerVipPage.h"
#include "hub/HubRules.h"
#include "model/DB_User.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"
#include "social/CLayerReceiveItemWindow.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"
#include "widgets/UserInfoPanel.h"

using dialoglayout::fromCentre;

namespace {

constexpr const char* kClaimed = "GetSignInItem_SUCCESS";
constexpr const char* kRecharged = "SYSTEM_RECHARGE_SUCCESS";
constexpr int kTopZ = 0x7ffffffe;
// As a signed int this is -2147483645, three above the smallest value, so hardly any other touch
// priority can come before the cover's.
constexpr int kCoverPriority = static_cast<int>(0x80000003);
constexpr int kColumns = 5;
constexpr float kGridWidth = 650.f;
constexpr float kGridHeight = 385.f;
constexpr int kGeneralItemType = 11;

// The Chinese source text is itself the lookup key, so a changed literal here also needs a
// matching entry in the language data.
std::string tr(const char* chinese) { return CLanguage::Self()->getData(chinese); }

void spin(engine::Node* node) { node->runAction(engine::RepeatForever::create(engine::RotateTo::create(8.f, 720.f))); }

}  // namespace

// Gaps in the numbering are skipped, so an atlas with frames 0 to 7 plays those eight. With no
// frame at all the result is an empty sprite, not null, which lets replaceFrameAnimation add it
// without a check.
engine::Sprite* createFrameAnimationSprite(const std::string& name, const std::string& separator) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(name + ".plist");
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i <= 12; ++i)
        if (engine::SpriteFrame* frame = cache->spriteFrameByName(name + separator + std::to_string(i) + ".png"))
            frames.push_back(frame);
    if (frames.empty()) {
        engine::log("@@ SIGNIN: no frames of %s", name.c_str());
        return engine::Sprite::create();
    }
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frames[0]);
    sprite->setName(name);
    // The repeat count stands in for an endless loop: 13 frames of 0.08 s make 1.04 s a round, so
    // the removal at the end of the sequence would come after some 70 years.
    sprite->runAction(engine::Sequence::create(
        engine::Animate::create(engine::Animation::create(frames, 0.08f, 0x7ffffffe)), engine::RemoveSelf::create()));
    return sprite;
}

// ---------------------------------------------------------------- CLayerCoverSignIn

CLayerCoverSignIn* CLayerCoverSignIn::create(int priority, std::function<void()> callback) {
    return engine::make<CLayerCoverSignIn>(
        [&](CLayerCoverSignIn* c) { return c->init(priority, std::move(callback)); });
}

bool CLayerCoverSignIn::init(int priority, std::function<void()> callback) {
    if (!initWithColor(engine::Color4B(0, 0, 0, 0), 1136.f, 640.f)) return false;
    setName("CLayerCoverSignIn");
    priority_ = priority - 10;
    callback_ = std::move(callback);
    // The delay runs as an action of the cover itself, so it counts down while the cover is in a
    // running scene. Until it ends, touches are still claimed but have no effect.
    runAction(engine::Sequence::create(engine::DelayTime::create(kReadyAfter),
                                       engine::CallFunc::create([this] { ready_ = true; })));
    return true;
}

void CLayerCoverSignIn::onEnter() {
    engine::LayerColor::onEnter();
    hollin::takeTouches(this, kCoverPriority);
}

// The callback holds a plain pointer to the sign-in window, so it is dropped as soon as the cover
// leaves the scene.
void CLayerCoverSignIn::onExit() {
    setTouchEnabled(false);
    callback_ = nullptr;
    engine::LayerColor::onExit();
}

// Returns true in both states, so a touch that comes too early is claimed as well. Clearing ready_
// first makes the callback run at most once.
bool CLayerCoverSignIn::ccTouchBegan(engine::Touch*, engine::Event*) {
    if (!ready_) return true;
    ready_ = false;
    // removeFromParent may release the last reference to the cover, and it triggers onExit, which
    // empties callback_. Holding a reference and copying the callback beforehand keeps both
    // usable; the callback then runs with the cover already gone.
    engine::RefPtr<CLayerCoverSignIn> keep(this);
    std::function<void()> callback = callback_;
    removeFromParent();
    if (callback) callback();
    return true;
}

// ---------------------------------------------------------------- CLayerEverydaySignIn

engine::Layer* CLayerEverydaySignIn::create(engine::Ref* argument, int priority) {
    return engine::make<CLayerEverydaySignIn>([&](CLayerEverydaySignIn* w) { return w->init(argument, priority); });
}

// The model is read here once. Afterwards the claim answer changes the counters and updateData the
// VIP level, while list_ and currentDay_ stay as they are for the life of the window.
bool CLayerEverydaySignIn::init(engine::Ref*, int priority) {
    if (!engine::Layer::init()) return false;
    setName("CLayerEverydaySignIn");
    priority_ = priority;
    // Priorities step down from the window's own: with -200 for the window, the buttons get -202,
    // the item avatars -212 and the grid -300.
    childPriority_ = priority - 2;
    EveryDay* model = DB_User::GetData()->getEverDay();
    list_ = model->getItemList();
    received_ = model->getReceive();
    todayState_ = model->curReceive();
    vipLevel_ = DB_User::GetData()->getVipLevel();
    currentDay_ = hub::signInCurrentDay(received_, todayState_);

    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setPosition(568, 320);
    background->setScale(1.44f);
    addChild(background);
    const float h = 640.f;
    engine::Node* bar[] = {UserInfoPanelMoney::create(), UserInfoPanelEnergy::create(), UserInfoPanelRMB::create()};
    const float barX[] = {867.f, 619.f, 360.f};
    for (int i = 0; i < 3; ++i) {
        bar[i]->setPosition(barX[i], h - 35.5f);
        addChild(bar[i], 10);
    }
    panel_ = engine::Node::create();
    panel_->setPosition(568, 320);
    addChild(panel_, 1);
    auto* inner = CommonUtils::loadScale9Sprite("jun_tuan_bian_kuang_ti_1.png");
    inner->setPreferredSize(engine::Size(708, 489));
    panel_->addChild(inner);
    auto* outer = CommonUtils::loadScale9Sprite("jun_tuan_bian_kuang_ti.png");
    outer->setPreferredSize(engine::Size(734, 503));
    panel_->addChild(outer, 1);
    auto* title = CommonUtils::loadSprite("ren_wu_biao_ti.png");
    title->setPosition(0, 250);
    panel_->addChild(title, 2);
    auto* titleText = CommonUtils::loadSprite("qian_dao_yue_jiang_li_zi.png");
    titleText->setPosition(0, 255);
    panel_->addChild(titleText, 3);
    auto* ink = CommonUtils::loadSprite("qian_dao_shui_mo_tu.png");
    ink->setPosition(-250, 205);
    panel_->addChild(ink, 2);
    auto* signedText = CommonUtils::loadSprite("qian_dao_yi_qian_dao_zi.png");
    signedText->setPosition(UIConfig::Self()->getData("CLayerEverydaySignIn_signTitle").position);
    panel_->addChild(signedText, 3);
    receivedLabel_ = engine::LabelBMFont::create(std::to_string(received_), "num_qian_dao_01_new.fnt");
    receivedLabel_->setName("received");
    const UIConfigItem numberPlace = UIConfig::Self()->getData("CLayerEverydaySignIn_signNum");
    receivedLabel_->setPosition(numberPlace.position);
    // A scale of zero or less in the layout data counts as not set; used as it stands, zero would
    // make the number invisible.
    receivedLabel_->setScale(numberPlace.scale > 0.f ? numberPlace.scale : 1.f);
    panel_->addChild(receivedLabel_, 3);

    auto* closeNormal = CommonUtils::loadScale9Sprite("jun_tuan_fan_hui_an.png");
    closeNormal->setPreferredSize(engine::Size(106, 62));
    auto* closePressed = CommonUtils::loadScale9Sprite("jun_tuan_fan_hui_an_down.png");
    closePressed->setPreferredSize(engine::Size(106, 62));
    if (CommonUtils::ButtonNode* closeButton = CommonUtils::getButton(
            closeNormal, closePressed, [this] { close(); }, engine::Size(106, 62))) {
        closeButton->setName("close");
        closeButton->setPriority(childPriority_);
        closeButton->setPosition(0, -215);
        panel_->addChild(closeButton, 5);
    }
    // Needs panel_, which becomes the parent of the grid, and the values copied from the model
    // above.
    showItemList();

    panel_->setScale(0.001f);
    panel_->runAction(engine::ScaleTo::create(0.15f, 1.f));
    CAudio::Self()->playEffect("popup_window");
    return true;
}

void CLayerEverydaySignIn::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, priority_);
    // Observers are added on entering and removed on leaving, because the handler holds a plain
    // pointer to this window.
    engine::NotificationCenter::getInstance()->addObserver(this, kRecharged, [this](engine::Ref* o) { updateData(o); });
}

void CLayerEverydaySignIn::onExit() {
    setTouchEnabled(false);
    // Removes the recharge observer and also the claim observer, if sendRequest added one that has
    // not been answered yet.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

// Builds the grid anew from list_ and the claim state. Cells before currentDay_ are drawn as
// claimed and later ones plain; the current one has its parts kept in members, because
// showSignInAnima changes them in place after a claim.
void CLayerEverydaySignIn::showItemList() {
    if (grid_) grid_->removeFromParent();
    grid_ = engine::ScrollView::create(engine::Size(kGridWidth, kGridHeight));
    grid_->setName("grid");
    grid_->setDirection(engine::ScrollViewDirection::Vertical);
    grid_->setTouchPriority(priority_ - 100);
    grid_->setPosition(-kGridWidth / 2, -kGridHeight / 2 + 10);
    panel_->addChild(grid_, 4);
    engine::Node* content = grid_->getContainer();

    const int n = static_cast<int>(list_.size());
    // Rounds up, so a partly filled last row still gets its height: 31 days give 35 / 5 = 7 rows
    // and a content height of 910.
    const int rows = (n + kColumns - 1) / kColumns;
    const float h = static_cast<float>(rows) * kCell;
    currentCell_ = nullptr;
    for (int j = 0; j < n; ++j) {
        const EveryDayItem& day = list_[static_cast<size_t>(j)];
        auto* cell = engine::Node::create();
        cell->setName("cell" + std::to_string(j));
        // The content's origin is at the bottom, so rows are counted down from h. With h at 910,
        // day 0 sits at y 776, and day 30, the first of the seventh row, at -4.
        cell->setPosition(133.f * static_cast<float>(j % kColumns),
                          h - kCell * static_cast<float>(j / kColumns) - 134.f);
        content->addChild(cell);
        auto* frame = CommonUtils::loadScale9Sprite("qian_dao_bei_jing_kuang.png");
        frame->setPreferredSize(engine::Size(127, 124));
        auto* pressed = CommonUtils::loadScale9Sprite("qian_dao_bei_jing_kuang.png");
        pressed->setPreferredSize(engine::Size(127, 124));
        if (CommonUtils::ButtonNode* button = CommonUtils::getButton(
                frame, pressed, [this, j] { button_event(j); }, engine::Size(127, 124))) {
            button->setName("day" + std::to_string(j));
            button->setTag(j);
            button->setPriority(childPriority_);
            button->setPosition(63.5f, 62);
            cell->addChild(button);
        }
        if (day.highlight == 1) {
            auto* flash = CommonUtils::loadSprite("wu_jiang_flash.png");
            flash->setScale(0.35f);
            flash->setPosition(63.5f, 62);
            spin(flash);
            cell->addChild(flash, 1);
            auto* glow = CommonUtils::loadSprite("wu_jiang_chu_guang.png");
            glow->setScale(0.35f);
            glow->setPosition(63.5f, 62);
            cell->addChild(glow, 2);
        }
        if (day.vipLevel > 0) {
            // The level is part of the image name, level 2 loading "qian_dao_shuang_bei_2.png", so
            // each level used in the day list needs its own image.
            auto* badge = CommonUtils::loadSprite("qian_dao_shuang_bei_" + std::to_string(day.vipLevel) + ".png");
            badge->setPosition(48, 78);
            cell->addChild(badge, 11);
        }
        // With currentDay_ at 3, cells 0 to 2 get the cover and the check mark, cells from 4 on
        // just the item, and cell 3 falls through to the code below.
        if (j != currentDay_) {
            auto* card = CItemAvatar::create(day.itemId, day.count, true, false, childPriority_ - 10);
            if (card) {
                card->setPosition(63.5f, 62);
                cell->addChild(card, 10);
            }
            if (j < currentDay_) {
                auto* cover = CommonUtils::loadSprite("qian_dao_bei_jing_tou.png");
                cover->setPosition(63.5f, 62.5f);
                cell->addChild(cover, 20);
                auto* check = CommonUtils::loadSprite("qian_dao_dui_gou.png");
                check->setName("check");
                check->setPosition(80, 45);
                cell->addChild(check, 30);
            }
            continue;
        }
        // The current day.
        currentRecord_ = day;
        currentCell_ = cell;
        overlayBack_ = engine::Node::create();
        overlayBack_->setPosition(63.5f, 62);
        cell->addChild(overlayBack_, 5);
        overlayFront_ = engine::Node::create();
        overlayFront_->setPosition(63.5f, 62);
        cell->addChild(overlayFront_, 10);
        // A sprite from an earlier grid went away with that grid. Clearing the pointer keeps
        // replaceFrameAnimation from calling into it.
        frameAnimation_ = nullptr;
        // State 0 means nothing is claimed today. State 1 on a day with a VIP level means the
        // first claim is made and the double one may still follow. In other cases the cell has no
        // animated frame.
        if (todayState_ == 0)
            replaceFrameAnimation("qian_dao_kuang_huang");
        else if (todayState_ == 1 && day.vipLevel >= 1)
            replaceFrameAnimation("qian_dao_kuang_xiao");
        const bool stamped = hub::signInDayStamped(todayState_, day.vipLevel);
        // Cover and check mark are created even when the day is not stamped, just hidden, so that
        // showSignInAnima can reveal them without rebuilding the grid.
        cover_ = CommonUtils::loadSprite("qian_dao_bei_jing_tou.png");
        cover_->setPosition(63.5f, 62.5f);
        cover_->setVisible(stamped);
        cell->addChild(cover_, 20);
        check_ = CommonUtils::loadSprite("qian_dao_dui_gou.png");
        check_->setName("check");
        check_->setPosition(80, 45);
        check_->setVisible(stamped);
        cell->addChild(check_, 30);
        currentCard_ = CItemAvatar::create(day.itemId, day.count, stamped, false, childPriority_ - 10);
        if (currentCard_) {
            currentCard_->setPosition(63.5f, 62);
            cell->addChild(currentCard_, 10);
        }
    }
    grid_->setContentSize(engine::Size(kGridWidth, h));
    // Scrolls to the first row. For a content height of 910 the offset is 385 - 910 = -525;
    // content lower than the view gets a positive offset and so also starts at the top edge.
    grid_->setContentOffset(engine::Vec2(0, kGridHeight - h));
}

void CLayerEverydaySignIn::replaceFrameAnimation(const char* name) {
    if (frameAnimation_) frameAnimation_->removeFromParent();
    frameAnimation_ = createFrameAnimationSprite(name, "_");
    if (overlayBack_) overlayBack_->addChild(frameAnimation_);
}

// The decision is made from the window's copies, so a VIP level refreshed by updateData counts
// from the next tap on.
void CLayerEverydaySignIn::button_event(int day) {
    switch (hub::signInTap(day, currentDay_, todayState_, doubleLevel(), vipLevel_)) {
        case hub::SignInTap::Claim: sendRequest(); break;
        case hub::SignInTap::AskRecharge: {
            // The order of the array is what the dialog receives: the text with the day's VIP
            // level filled in, the title, then the callback that opens the VIP page.
            auto* arguments = engine::Array::createWithObjects(
                {engine::String::create(
                     formatText(tr("当日奖励已领取。升级至VIP%d可领取双倍奖励，是否充值？"), doubleLevel())),
                 engine::String::create(tr("充值提醒")),
                 engine::CallFunc::create(this, &CLayerEverydaySignIn::openVipPage)});
            WindowManager::Self()->addWindow(CLayerConfirmationDialog::create, arguments);
            break;
        }
        case hub::SignInTap::Ignored: break;
    }
}

void CLayerEverydaySignIn::sendRequest() {
    // The observer is in place before the request goes out, so the answer cannot be missed, and
    // the touch lock keeps a second tap from sending another claim meanwhile.
    engine::NotificationCenter::getInstance()->addObserver(this, kClaimed,
                                                           [this](engine::Ref* o) { receiveItemCallBack(o); });
    CommonUtils::blockTouch();
    DB_User::GetData()->getEverDay()->getEveryDayReward(
        [self = engine::RefPtr<CLayerEverydaySignIn>(this)](_CReward reward) { self->ownedBefore_ = reward.flag; });
}

void CLayerEverydaySignIn::receiveItemCallBack(engine::Ref* object) {
    // Each claim adds its own observer, so this one is removed first; otherwise the second claim
    // of a double day would be handled twice.
    engine::NotificationCenter::getInstance()->removeObserver(this, kClaimed);
    auto* text = dynamic_cast<engine::String*>(object);
    // The answer is a list of numbers split at "#", of which fields 1, 2 and 4, counted from 0,
    // are used: item, count and general. From "0#1201#5#0#0" come item 1201, count 5 and no
    // general. Missing fields read as 0.
    const std::vector<int> numbers = hollin::readInts(text ? text->getString() : "", "#", hollin::kSplitInt);
    auto at = [&numbers](size_t i) { return i < numbers.size() ? numbers[i] : 0; };
    const int itemId = at(1), count = at(2), general = at(4);
    rewardItemId_ = itemId;
    // Whether the item was held is read from the model, which read it
    // before it booked the reward.
    const bool owned = ownedBefore_;

    const int before = todayState_;
    todayState_ = hub::signInStateAfterClaim(todayState_, doubleLevel(), vipLevel_);
    // Days are counted, not claims: the first claim takes 4 to 5, the second one of a double day
    // leaves it at 5. Both values go back to the model, from which init reads them when the window
    // is opened again.
    if (before == 0) ++received_;
    EveryDay* model = DB_User::GetData()->getEverDay();
    model->setCurReceive(todayState_);
    model->setReceive(received_);

    const CItem* item = GameData::ItemData()->getElementByID(itemId);
    // Either sign is enough for the card show: the item's type in the item data or a general named
    // in the answer. If both are there, the answer's general is the one shown.
    if ((item && item->getItemType() == kGeneralItemType) || general != 0) {
        engine::Scene* scene = WindowManager::sceneToShowOn("CLayerEverydaySignIn");
        auto* done = engine::CallFuncO::create([this](engine::Ref* closer) { callShowFinish(closer); }, nullptr);
        auto* show =
            CLayerGetNewCardAnimation::create(CLayerGetNewCardAnimation::paramAdapter(
                                                  general != 0 ? general : itemId, owned ? 1 : 0, general, count, done),
                                              priority_);
        if (scene && show) {
            scene->addChild(show, kTopZ);
            // Cover and show share the same z order, so the cover must be added second to lie on
            // top. Its callback does nothing unless callShowFinish has supplied the closer by
            // then.
            scene->addChild(CLayerCoverSignIn::create(priority_, [this] { afterGetNewGeneral(); }), kTopZ);
        } else {
            // Without a scene or a card show the popup still presents the reward, and
            // showSignInWindow releases the touch lock.
            showSignInWindow(itemId, count);
        }
    } else {
        showSignInWindow(itemId, count);
    }
    // Posted after the model is updated, so observers that read it find the new counters. The card
    // show or popup has just been started at this point, not finished.
    engine::NotificationCenter::getInstance()->postNotification("EveryDayReward");
}

// Called by the card show with the function that closes it. The closer is kept, not run, so the
// card stays on screen until the player touches the cover; for that the touch lock has to be
// lifted here.
void CLayerEverydaySignIn::callShowFinish(engine::Ref* closer) {
    closer_ = dynamic_cast<engine::CallFunc*>(closer);
    closerReady_ = true;
    CommonUtils::resumeTouch();
}

void CLayerEverydaySignIn::afterGetNewGeneral() {
    if (!closerReady_ || !closer_) return;
    // The closer moves to a local reference and the flag is cleared before it runs, so it stays
    // alive during the call and a repeated call stops at the check above.
    engine::RefPtr<engine::CallFunc> closer = std::move(closer_);
    closerReady_ = false;
    closer->execute();
    showSignInWindow(rewardItemId_, 1);
}

// For a plain item this is where the lock taken in sendRequest ends. The reward travels as text in
// the form "id,count", for instance "1201,5", between the title and the callback that stamps the
// day.
void CLayerEverydaySignIn::showSignInWindow(int itemId, int count) {
    CommonUtils::resumeTouch();
    auto* arguments =
        engine::Array::createWithObjects({engine::String::create(tr("每日签到奖励")),
                                          engine::String::create(std::to_string(itemId) + "," + std::to_string(count)),
                                          engine::CallFunc::create(this, &CLayerEverydaySignIn::showSignInAnima)});
    WindowManager::Self()->addWindow(CLayerReceiveItemWindow::create, arguments);
}

// Brings the grid in line with the claim. On a double day in state 1 the second claim is open, so
// no stamp appears: with a day level of 3, a player at VIP 1 gets the other frame, while one at
// VIP 3 keeps the present one. State 0 changes only the number, and the remaining cases stamp the
// cell.
void CLayerEverydaySignIn::showSignInAnima() {
    receivedLabel_->setString(std::to_string(received_));
    const int d = doubleLevel();
    if (todayState_ == 1 && d != 0) {
        if (vipLevel_ < d) replaceFrameAnimation("qian_dao_kuang_xiao");
        return;
    }
    if (todayState_ == 0) return;
    if (frameAnimation_) frameAnimation_->setVisible(false);
    // The avatar made while the claim was open is replaced by one with the third argument true,
    // the value showItemList also passes for a stamped day.
    if (currentCard_) currentCard_->removeFromParent();
    currentCard_ = CItemAvatar::create(currentRecord_.itemId, -1, true, false, childPriority_ - 10);
    if (currentCard_ && currentCell_) {
        currentCard_->setPosition(63.5f, 62);
        currentCell_->addChild(currentCard_, 10);
    }
    check_->setVisible(true);
    // Opacity starts at 0 so that the fade has something to do. The check mark shrinks from double
    // size to 0.8 and settles at 1 after 0.12 + 0.08 = 0.2 s, just when the cover has faded in.
    check_->setOpacity(0);
    check_->setScale(2.f);
    check_->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.12f, 0.8f), engine::FadeIn::create(0.12f)),
        engine::ScaleTo::create(0.08f, 1.f)));
    cover_->setVisible(true);
    cover_->setOpacity(0);
    cover_->runAction(engine::FadeIn::create(0.2f));
}

// Runs on a successful recharge. It changes the level used for later decisions and leaves the
// drawn cells alone.
void CLayerEverydaySignIn::updateData(engine::Ref*) { vipLevel_ = DB_User::GetData()->getVipLevel(); }

void CLayerEverydaySignIn::openVipPage() {
    WindowManager::Self()->addWindow([](engine::Ref* argument, int priority) -> engine::Layer* {
        return CLayerVipPage::create(argument, priority);
    });
}

void CLayerEverydaySignIn::close() { WindowManager::Self()->goBack(nullptr); }
