/*
 * Provides the main screen's buttons: the picture buttons of the menu row, the folding ring and
 * the chat button. They claim touches in onEnter and release them in onExit; a touch must begin
 * and end on the picture before clickEvent runs, which usually opens a window through
 * WindowManager. Red dots are read from GameTips or the player's daily record and refreshed by
 * GameTips notices. The ring's own buttons are plain MainMenuButtons whose callbacks lead back
 * into RotationButton, where proceed turns them away while the ring is moving.
 */
#include "hub/MainMenuButtons.h"

#include "base/WindowEntry.h"
#include "engine/base/Log.h"
#include "generals/CLayerGeneralHandbook.h"
#include "generals/CLayerLegion.h"
#include "generals/CLayerStrategySecPage.h"
#include "generals/CollectionView.h"
#include "hub/CLayerEverydaySignIn.h"
#include "hub/CLayerGetEnergy.h"
#include "hub/CLayerNoticeBoard.h"
#include "hub/CLayerVipPage.h"
#include "hub/FirstBuy.h"
#include "model/DB_User.h"
#include "model/EveryDay.h"
#include "shell/GameTips.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "social/CLayerChatRoom.h"
#include "social/CLayerFriends.h"
#include "social/CLayerMailbox.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr const char* kRedDot = "zhu_jie_mian_hong_dian.png";
constexpr const char* kChatEnabled = "ChatEnabled";

void open(const WindowFactory& factory, engine::Ref* argument = nullptr) {
    WindowManager::Self()->addWindow(factory, argument);
}

// The guide hears "select" from the first-purchase, social-page and ring buttons and from
// unfolding the ring; the other row buttons and the chat button open their windows without it.
void select() { NewGameGuideManager::Self()->fireTrigger("select"); }

bool tip(GameTipsModules_ module) { return GameTips::Self()->checkGameTips(module); }

}  // namespace

// ---------------------------------------------------------------- MainMenuButton

MainMenuButton* MainMenuButton::create(const std::string& normal, const std::string& pressed,
                                       std::function<void()> callback) {
    return engine::make<MainMenuButton>(
        [&](MainMenuButton* b) { return b->init(normal, pressed, std::move(callback)); });
}

bool MainMenuButton::init(const std::string& normal, const std::string& pressed, std::function<void()> callback) {
    if (!engine::Layer::init()) return false;
    callback_ = std::move(callback);
    normal_ = CommonUtils::loadSprite(normal);
    addChild(normal_);
    pressed_ = CommonUtils::loadSprite(pressed);
    // The pressed picture is drawn at 1.2 times its size, so a button given the same image twice,
    // as the ring's are, still visibly grows under the finger.
    pressed_->setScale(1.2f);
    pressed_->setVisible(false);
    addChild(pressed_);
    redDot_ = CommonUtils::loadSprite(kRedDot);
    redDot_->setName("redDot");
    redDot_->setVisible(false);
    addChild(redDot_, 1);
    // The button is as large as its picture and its position is the
    // picture's anchor, so that what finds the button by its box (a script's
    // tap on its middle, the fold's scaling) finds the picture.
    setContentSize(normal_->getContentSize());
    ignoreAnchorPointForPosition(false);
    place(engine::Vec2(0.5f, 0.f), engine::Vec2(20, 72));
    return true;
}

// Moves both pictures and the red dot to one anchor of the button. The content size must be set
// before, as the anchor in points is derived from it: a picture of 80 by 90 with anchor (0.5, 0)
// stands at (40, 0) and its dot at (60, 72); after centre() they are at (40, 45) and (64, 67.5).
void MainMenuButton::place(const engine::Vec2& anchor, const engine::Vec2& dot) {
    setAnchorPoint(anchor);
    const engine::Vec2 at = getAnchorPointInPoints();
    for (engine::Sprite* picture : {normal_, pressed_}) {
        picture->setAnchorPoint(anchor);
        picture->setPosition(at);
    }
    redDot_->setPosition(at + dot);
}

// Called by the menu row's buttons in onEnter, replacing the bottom-centre anchor from init. The
// ring's buttons keep that anchor, so they fold towards their bottom edge.
void MainMenuButton::centre() {
    centred_ = true;
    place(engine::Vec2(0.5f, 0.5f), engine::Vec2(24, 22.5f));
}

void MainMenuButton::clickEvent(engine::Ref*) {
    // Only buttons made with a callback, such as the ring's, act here; the menu row's classes
    // override clickEvent instead.
    if (callback_) callback_();
}

void MainMenuButton::setHighlight(bool on) { redDot_->setVisible(on); }

bool MainMenuButton::isHighlighted() const { return redDot_->isVisible(); }

void MainMenuButton::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, kPriority);
}

void MainMenuButton::onExit() {
    setTouchEnabled(false);
    engine::Layer::onExit();
}

bool MainMenuButton::inside(engine::Touch* touch) const {
    // The box of normal_ is measured even while pressed_ is shown, so the larger pressed picture
    // does not widen the area in which a release counts.
    return normal_->boundingBox().containsPoint(convertTouchToNodeSpace(touch));
}

bool MainMenuButton::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    // A hidden button has to refuse the touch itself, and touchHit_ remembers the answer for
    // ccTouchEnded.
    touchHit_ = isVisible() && inside(touch);
    if (!touchHit_) return false;
    normal_->setVisible(false);
    pressed_->setVisible(true);
    return true;
}

void MainMenuButton::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    // The pictures are restored before any early return, so the button does not stay pressed when
    // the finger is lifted elsewhere.
    normal_->setVisible(true);
    pressed_->setVisible(false);
    if (!touchHit_) return;
    touchHit_ = false;
    if (!inside(touch)) return;
    // The action may close the window this button stands in.
    engine::RefPtr<MainMenuButton> keep(this);
    clickEvent(nullptr);
}

// ---------------------------------------------------------------- the menu row

void BadgedMenuButton::onEnter() {
    MainMenuButton::onEnter();
    centre();
    // Checked once directly, so the dot is right on entry without waiting for the first GameTips
    // notice.
    checkHighlight();
    GameTips::Self()->addObserver(this, [this] { checkHighlight(); });
}

void BadgedMenuButton::onExit() {
    // peek can return null, in which case there is no list to leave; the observer holds a bare
    // this and must not outlive the button.
    if (GameTips* tips = GameTips::peek()) tips->removeObserver(this);
    MainMenuButton::onExit();
}

void MMBRegistration::clickEvent(engine::Ref*) { open(CLayerEverydaySignIn::create); }

// This dot comes from the daily record and not from GameTips, yet it is refreshed by the same
// GameTips notices through BadgedMenuButton.
void MMBRegistration::checkHighlight() { setHighlight(DB_User::GetData()->getEverDay()->getReceiveToday() > 0); }

void MMBGameEvent::clickEvent(engine::Ref*) { WindowManager::screens().openTimedEvents(); }

void MMBGameEvent::checkHighlight() { setHighlight(tip(GameTipsModules_EventTask)); }

// There is no badge to watch here, so the button only centres itself and registers no GameTips
// observer.
void MMBRecharge::onEnter() {
    MainMenuButton::onEnter();
    centre();
}

void MMBRecharge::clickEvent(engine::Ref*) {
    open([](engine::Ref* argument, int priority) -> engine::Layer* {
        return CLayerVipPage::create(argument, priority);
    });
}

void MMBGetEnergy::clickEvent(engine::Ref*) { open(CLayerGetEnergy::create); }

void MMBGetEnergy::checkHighlight() { setHighlight(tip(GameTipsModules_Energy)); }

void MMBFirst::onEnter() {
    MainMenuButton::onEnter();
    centre();
}

void MMBFirst::clickEvent(engine::Ref*) {
    // The window is opened first and the guide told afterwards; the ring's buttons do it the other
    // way round, in proceed.
    open(FirstBuy::create);
    select();
}

void MMBFaceBook::onEnter() {
    MainMenuButton::onEnter();
    centre();
}

void MMBFaceBook::clickEvent(engine::Ref*) {
    open(CLayerFaceBookRecommend::create);
    select();
}

// ---------------------------------------------------------------- RotationButton

namespace {

// One row of the ring's table. The name is the key getButton searches by and recurs in
// kAnimationOrder and in upDataHighlight, so a rename has to be made in all three: a name in
// kAnimationOrder without a button would put a null pointer into animationOrder_.
struct RingButton {
    const char* name;
    const char* image;
    float x, y;
    void (RotationButton::*event)();
};

// In the button layer, left to right as they stand.
const RingButton kRingButtons[] = {
    {"generals", "zhu_jie_mian_wu_jiang.png", 109, 16, &RotationButton::buttonEvent_1},
    {"legion", "zhu_jie_mian_jun_tuan.png", 204, 17, &RotationButton::buttonEvent_2},
    {"counselor", "zhu_jie_mian_jun_shi.png", 299.5f, 17, &RotationButton::buttonEvent_3},
    {"tasks", "zhu_jie_mian_ren_wu.png", 396, 17, &RotationButton::buttonEvent_4},
    {"achievements", "zhu_jie_mian_cheng_jiu.png", 486.5f, 17, &RotationButton::buttonEvent_7},
    {"friends", "zhu_jie_mian_hao_you.png", 577.5f, 17, &RotationButton::buttonEvent_5},
    {"mail", "zhu_jie_mian_you_xiang.png", 668.5f, 16, &RotationButton::buttonEvent_6},
    {"collection", "zhu_jie_mian_tu_jian.png", 18, 18, &RotationButton::buttonEvent_8},
};

// From the toggle outwards.
const char* const kAnimationOrder[] = {"mail",      "friends", "achievements", "tasks",
                                       "counselor", "legion",  "generals",     "collection"};

}  // namespace

RotationButton* RotationButton::create() { return engine::make<RotationButton>(&RotationButton::init); }

// Builds the ring unfolded, which matches the starting RingState; the fold and unfold moves are
// relative and rely on this starting layout.
bool RotationButton::init() {
    if (!engine::Layer::init()) return false;
    setName("ring");
    toggle_ = CommonUtils::loadSprite("zhu_jie_mian_shi_zi_tou.png");
    toggle_->setName("toggle");
    addChild(toggle_, 3);
    arrow_ = CommonUtils::loadSprite("zhu_jie_mian_jian_tou.png");
    // An anchor of 1.8 puts the pivot 0.8 picture widths beyond the right edge, so the arrow
    // circles the toggle when it is rotated instead of spinning in place.
    arrow_->setAnchorPoint(engine::Vec2(1.8f, 0.5f));
    arrow_->setRotation(180);
    addChild(arrow_, 2);
    bar_ = CommonUtils::loadSprite("zhu_jie_mian_tu_bei_di.png");
    bar_->setAnchorPoint(engine::Vec2(0.f, 0.f));
    bar_->setPosition(-903, -56);
    bar_->setScaleX(1.2f);
    addChild(bar_, 0);
    buttonLayer_ = engine::Layer::create();
    buttonLayer_->setPosition(-792.5f, -61);
    addChild(buttonLayer_, 1);
    for (const RingButton& b : kRingButtons) {
        auto event = b.event;
        MainMenuButton* button = MainMenuButton::create(b.image, b.image, [this, event] { (this->*event)(); });
        button->setName(b.name);
        button->setPosition(b.x, b.y);
        buttonLayer_->addChild(button);
    }
    // Looked up once all buttons are in the layer; the list only points at them.
    for (const char* name : kAnimationOrder) animationOrder_.push_back(getButton(name));
    redDot_ = CommonUtils::loadSprite(kRedDot);
    redDot_->setName("redDot");
    redDot_->setPosition(-28, 22);
    redDot_->setVisible(false);
    addChild(redDot_, 4);
    return true;
}

MainMenuButton* RotationButton::getButton(const std::string& name) const {
    // Gives null for an unknown name as well as for a child that is no MainMenuButton.
    return dynamic_cast<MainMenuButton*>(buttonLayer_->getChildByName(name));
}

void RotationButton::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, MainMenuButton::kPriority, false);
    GameTips::Self()->addObserver(this, [this] { upDataHighlight(); });
}

void RotationButton::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // The first reading of the badges waits until the scene transition is over; later ones come
    // through the observer set in onEnter.
    upDataHighlight();
}

void RotationButton::onExit() {
    setTouchEnabled(false);
    if (GameTips* tips = GameTips::peek()) tips->removeObserver(this);
    engine::Layer::onExit();
}

bool RotationButton::onToggle(engine::Touch* touch) const {
    return toggle_->boundingBox().containsPoint(convertTouchToNodeSpace(touch));
}

bool RotationButton::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    touchHit_ = onToggle(touch);
    return touchHit_;
}

void RotationButton::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!touchHit_) return;
    touchHit_ = false;
    if (!onToggle(touch)) return;
    // tapRing has already flipped the folded state when it returns, so what follows only has to
    // animate towards it. A tap during a running animation is ignored, which keeps the relative
    // moves below from adding up.
    const hub::RingTap tap = hub::tapRing(state_);
    if (tap == hub::RingTap::Ignored) return;
    if (tap == hub::RingTap::Unfold) select();
    // The toggle makes a full turn and ends as it began, while the arrow makes half a turn and
    // points the other way. animateEnd hangs on the arrow's sequence alone, so it runs once for
    // each tap.
    toggle_->runAction(engine::RotateBy::create(kAnimationTime, -360));
    arrow_->runAction(engine::Sequence::create(engine::RotateBy::create(kAnimationTime, -180),
                                               engine::CallFunc::create(this, &RotationButton::animateEnd)));
    // Folding shifts the bar from x -903 to -101, and unfolding takes the same 802 points back.
    const float dx = tap == hub::RingTap::Unfold ? -802.f : 802.f;
    bar_->runAction(engine::MoveBy::create(kAnimationTime, engine::Vec2(dx, 0)));
    if (tap == hub::RingTap::Unfold)
        showButtonList();
    else
        closeButtonList();
}

// Grows the buttons one after another from the toggle outwards: mail starts after 0.1 s,
// collection as the eighth after 0.8 s and is full size at 1.0 s.
void RotationButton::showButtonList() {
    for (size_t i = 0; i < animationOrder_.size(); ++i) {
        MainMenuButton* button = animationOrder_[i];
        button->setVisible(true);
        // Drops a shrinking step still pending from closeButtonList, which would otherwise work
        // against this one on the same scale.
        button->stopAllActions();
        button->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f + 0.1f * static_cast<float>(i)),
                                                   engine::ScaleTo::create(0.2f, 1.f)));
    }
}

// Runs the order backwards, so collection shrinks at once and mail last, from 0.7 to 0.78 s. The
// buttons keep their visible flag and disappear through the scale of 0 alone.
void RotationButton::closeButtonList() {
    for (size_t k = 0; k < animationOrder_.size(); ++k) {
        MainMenuButton* button = animationOrder_[animationOrder_.size() - 1 - k];
        button->stopAllActions();
        button->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f * static_cast<float>(k)),
                                                   engine::ScaleTo::create(0.08f, 0.f)));
    }
}

// Unless a GameTips notice came during the animation, the toggle's dot changes only now: it
// appears on a folded ring with a lit badge and goes out on an unfolded one. Setting the state
// ready lets toggle taps and the ring's buttons work again.
void RotationButton::animateEnd() {
    upDataHighlight();
    hub::ringAnimationEnded(state_);
    redDot_->setVisible(hub::ringToggleDot(state_, anyBadge_));
}

// Four of the eight ring buttons carry a dot. Their results are also joined in anyBadge_, which
// stands in for them on the toggle while the ring is folded.
void RotationButton::upDataHighlight(engine::Ref*) {
    anyBadge_ = false;
    // The task board's daily tasks follow module 1 and the achievements
    // (main tasks) module 2, as the badge service names its modules.
    const struct {
        const char* button;
        GameTipsModules_ module;
    } dots[] = {{"generals", GameTipsModules_General},
                {"tasks", GameTipsModules_DailyTask},
                {"achievements", GameTipsModules_MainTask},
                {"mail", GameTipsModules_Mail}};
    for (const auto& dot : dots) {
        // Read before the two are joined, so a badge that is already lit does not keep the later
        // buttons from getting their own dot.
        const bool on = tip(dot.module);
        if (MainMenuButton* button = getButton(dot.button)) button->setHighlight(on);
        anyBadge_ = anyBadge_ || on;
    }
    redDot_->setVisible(hub::ringToggleDot(state_, anyBadge_));
}

// The gate in front of all eight buttonEvent methods: while the ring moves it returns false and
// the guide hears nothing, otherwise it fires "select" before the window opens.
bool RotationButton::proceed() {
    if (!state_.ready) return false;
    select();
    return true;
}

void RotationButton::buttonEvent_1() {
    if (proceed()) open(CLayerGeneralHandbook::create);
}

void RotationButton::buttonEvent_2() {
    if (proceed())
        open([](engine::Ref* argument, int priority) -> engine::Layer* {
            return CLayerLegion::create(argument, priority);
        });
}

void RotationButton::buttonEvent_3() {
    if (proceed()) open(CLayerStrategySecPage::create);
}

void RotationButton::buttonEvent_4() {
    // Tasks and achievements share the task board window and differ only in the argument, 0 here
    // and 1 in buttonEvent_7.
    if (proceed()) open(WindowManager::screens().taskBoard.function(), engine::Integer::create(0));
}

void RotationButton::buttonEvent_5() {
    if (proceed()) open(CLayerFriends::create);
}

void RotationButton::buttonEvent_6() {
    if (proceed()) open(CLayerMailbox::create);
}

void RotationButton::buttonEvent_7() {
    if (proceed()) open(WindowManager::screens().taskBoard.function(), engine::Integer::create(1));
}

void RotationButton::buttonEvent_8() {
    // This line is logged for every tap that gets here, the second one only when proceed let the
    // tap through.
    engine::log("@@ DEBUG: Triggering BE8");
    if (!proceed()) return;
    engine::log("@@ DEBUG: Triggering BE8 II");
    open(collectionView::create);
}

// ---------------------------------------------------------------- ChatRoomButton

ChatRoomButton* ChatRoomButton::create(const std::string& image) {
    return engine::make<ChatRoomButton>([&](ChatRoomButton* b) { return b->init(image); });
}

// Stacks two sprites of the same image, one still and one pulsing, and shows one of them at a time
// according to newMessages_.
bool ChatRoomButton::init(const std::string& image) {
    if (!engine::Layer::init()) return false;
    setName("chat");
    const std::string setting = engine::UserDefault::getInstance()->getStringForKey(kChatEnabled, "");
    engine::log("@@ CHATD:  - Chat Stat: %s", setting.c_str());
    still_ = CommonUtils::loadSprite(image);
    still_->setName("button");
    still_->setAnchorPoint(engine::Vec2(0.f, 0.f));
    addChild(still_);
    pulsing_ = CommonUtils::loadSprite(image);
    pulsing_->setAnchorPoint(engine::Vec2(0.f, 0.f));
    // The pulse takes 1.1 s a round and goes on while the sprite is hidden, so switching between
    // the states is only a matter of visibility.
    pulsing_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.15f), engine::ScaleTo::create(0.6f, 1.f))));
    addChild(pulsing_);
    // As large as its picture, whose corner is the button's position: a
    // script's tap on the button's middle lands on the picture.
    setContentSize(still_->getContentSize());
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.f, 0.f));
    newMessages_ = hub::chatPulses(setting);
    buttonStatusChange();
    return true;
}

void ChatRoomButton::buttonStatusChange() {
    pulsing_->setVisible(newMessages_);
    still_->setVisible(!newMessages_);
    // Takes back the 1.1 scale that ccTouchBegan gave the still picture.
    if (!newMessages_) still_->setScale(1.f);
}

void ChatRoomButton::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, MainMenuButton::kPriority);
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, "system_chatnote_list_update", [this](engine::Ref* o) { getNewChatNote(o); });
    centre->addObserver(this, "system_chatroom_no_newnote", [this](engine::Ref* o) { noNewChatNote(o); });
}

void ChatRoomButton::onExit() {
    setTouchEnabled(false);
    // Both observers hold a bare this and have to go before the button does.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

void ChatRoomButton::getNewChatNote(engine::Ref*) {
    // Further notices while the button already pulses change nothing.
    if (newMessages_) return;
    newMessages_ = true;
    buttonStatusChange();
}

void ChatRoomButton::noNewChatNote(engine::Ref*) {
    if (!newMessages_) return;
    newMessages_ = false;
    buttonStatusChange();
}

bool ChatRoomButton::inside(engine::Touch* touch) const {
    // Measured on the still picture, because the box of the pulsing one grows and shrinks with its
    // animation.
    return still_->boundingBox().containsPoint(convertTouchToNodeSpace(touch));
}

bool ChatRoomButton::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    touchHit_ = inside(touch);
    if (!touchHit_) return false;
    // The still picture also serves as the pressed one, enlarged to 1.1, so a pulsing button stops
    // moving under the finger.
    still_->setVisible(true);
    still_->setScale(1.1f);
    pulsing_->setVisible(false);
    return true;
}

void ChatRoomButton::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    // Runs whether or not the release hits, so a finger lifted outside brings back the still or
    // pulsing look that newMessages_ asks for.
    buttonStatusChange();
    if (!touchHit_) return;
    touchHit_ = false;
    if (inside(touch)) clickEvent(nullptr);
}

void ChatRoomButton::clickEvent(engine::Ref*) {
    engine::log("@@ CHATD: Setting chat to: Yes");
    // The stored "Yes" is what init reads, so a chat button built later starts out pulsing, while
    // this one turns still until the next "system_chatnote_list_update".
    engine::UserDefault::getInstance()->setStringForKey(kChatEnabled, "Yes");
    newMessages_ = false;
    buttonStatusChange();
    open(CLayerChatRoom::create);
}
