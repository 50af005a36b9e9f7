/*
 * Builds the resource counters and the hub portrait, and keeps their labels in step with the
 * profile. For a counter, init lays out the shared background and plus pictures and then calls the
 * virtual initWithUI, where each kind adds its labels and ends with infoChange, which needs those
 * labels. Entering the scene takes a touch priority and an observer, and leaving gives up the
 * observer. A touch goes through touchBegins and touchEnds, which a kind may replace, and ends in
 * clickEvent when a plus was tapped. The portrait is a separate layer that follows the same
 * pattern with an action handed to it.
 */
#include "widgets/UserInfoPanel.h"

#include "model/CFormationConfig.h"
#include "model/DB_User.h"
#include "base/StringHelpers.h"
#include "shell/WindowManager.h"
#include "widgets/CLayerEnergyInfo.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemPictures.h"

using namespace engine;

namespace HollinCommonData {

// The result is a string literal, so callers must not free it. The gem picture here is a different
// one from the icon UserInfoPanelRMB shows.
const char* currencyIcon(int type) {
    switch (type) {
        case CurrencyType_Money: return "zhu_jie_mian_tong_zi.png";
        case CurrencyType_Gems: return "zhu_jie_mian_yun_zuan_shi.png";
        case CurrencyType_ArenaCurrency: return "icon_pvp_gold.png";
        default: return "";
    }
}

}  // namespace HollinCommonData

namespace {

// The bounding box is in the space of the part's parent, so the part must be a direct child of
// self. A null part is never hit, but a hidden one still is, which lets a release be tested
// against plus_ while the pressed picture stands in for it.
bool inside(const Node* self, const Node* part, Touch* touch) {
    return part && part->boundingBox().containsPoint(self->convertTouchToNodeSpace(touch));
}

// The window a counter stands in: the nearest layer above it that takes
// touches (pages lay their counters out under plain nodes), else the nearest
// layer; none when no layer holds it.
const Layer* windowOf(const Node* counter) {
    const Layer* nearest = nullptr;
    // The walk starts at the parent because the counter is itself a Layer and would otherwise find
    // itself.
    for (const Node* up = counter->getParent(); up; up = up->getParent()) {
        const auto* layer = dynamic_cast<const Layer*>(up);
        if (!layer) continue;
        if (layer->isTouchEnabled()) return layer;
        if (!nearest) nearest = layer;
    }
    return nearest;
}

}  // namespace

// ---- UserInfoPanel ----

UserInfoPanel::~UserInfoPanel() { NotificationCenter::getInstance()->removeAllObservers(this); }

bool UserInfoPanel::init() {
    Layer::init();
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(false);
    background_ = CommonUtils::loadScale9Sprite("zhu_ye_jia_hao_bac.png");
    background_->setPreferredSize(Size(kBackgroundWidth, kBackgroundHeight));
    addChild(background_);
    // The children are laid out around the layer's origin, so the right edge is at half the width:
    // 202 / 2 - 21.5 puts the plus at x 79.5.
    const Vec2 plusAt(background_->getContentSize().width / 2 - 21.5f, -1);
    plus_ = CommonUtils::loadSprite("zhu_jie_jia_hao_1.png");
    plus_->setName("plus");
    plus_->setPosition(plusAt);
    addChild(plus_);
    plusDown_ = CommonUtils::loadSprite("zhu_jie_jia_hao_1_down.png");
    plusDown_->setPosition(plusAt);
    plusDown_->setVisible(false);
    addChild(plusDown_);
    tapsEnabled_ = true;
    // Comes last because the overrides use background_ and the plus pictures made above.
    initWithUI();
    return true;
}

// Needs background_ to exist. With the width of 202 the icon lands at x 11 - 101 = -90.
Sprite* UserInfoPanel::addIcon(const char* frame, int z) {
    Sprite* icon = CommonUtils::loadSprite(frame);
    icon->setPosition(11 - background_->getContentSize().width / 2, 0);
    addChild(icon, z);
    return icon;
}

LabelBMFont* UserInfoPanel::addNumber(const Vec2& anchor, const Vec2& at) {
    LabelBMFont* label = LabelBMFont::create("", kNumberFont);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    addChild(label);
    return label;
}

// Taps go off whichever value is passed; the base touchBegins then claims touches without pressing
// the plus.
void UserInfoPanel::setButtonStatus(bool shown) {
    plus_->setVisible(shown);
    plusDown_->setVisible(shown);
    tapsEnabled_ = false;
}

void UserInfoPanel::onEnter() {
    // Just before the window it stands in, which is asked after its controls
    // (a window that swallows at its own priority would otherwise take every
    // touch first).
    const Layer* window = windowOf(this);
    // A lower number is asked earlier: under a window at -10 the counter takes -11. It is worked
    // out on every entry, since the counter may have been moved to another window.
    Layer::setTouchPriority(window ? window->getTouchPriority() - 1 : 0);
    Layer::setTouchEnabled(true);
    Layer::onEnter();
    NotificationCenter::getInstance()->addObserver(this, kChangeNotification, [this](Ref*) { infoChange(); });
}

// Clearing the flags makes the base touchEnds ignore a touch that was still held. An override that
// needs them must read them before calling this.
void UserInfoPanel::onExit() {
    NotificationCenter::getInstance()->removeAllObservers(this);
    touchOnPlus_ = touchOnBackground_ = false;
    Layer::onExit();
}

bool UserInfoPanel::inPlus(Touch* touch) const { return inside(this, plus_, touch); }
bool UserInfoPanel::inBackground(Touch* touch) const { return inside(this, background_, touch); }

void UserInfoPanel::showPressedPlus(bool pressed) {
    plus_->setVisible(!pressed);
    plusDown_->setVisible(pressed);
}

bool UserInfoPanel::ccTouchBegan(Touch* touch, Event*) { return touchBegins(touch); }

void UserInfoPanel::ccTouchEnded(Touch* touch, Event*) {
    // The click may lead to this counter being removed, so a reference keeps it alive until the
    // handler returns.
    RefPtr<UserInfoPanel> keep(this);
    touchEnds(touch);
}

bool UserInfoPanel::touchBegins(Touch* touch) {
    touchOnPlus_ = false;
    if (!tapsEnabled_) return true;  // claimed and ignored
    if (!inPlus(touch)) return false;
    touchOnPlus_ = true;
    showPressedPlus(true);
    return true;
}

// The flag and the picture are restored before the click runs, so the action finds the counter at
// rest. Lifting the finger off the plus cancels the tap.
void UserInfoPanel::touchEnds(Touch* touch) {
    if (!touchOnPlus_) return;
    touchOnPlus_ = false;
    showPressedPlus(false);
    if (inPlus(touch)) clickEvent();
}

// ---- money, gems ----

UserInfoPanel::Windows& UserInfoPanel::windows() {
    // Made on the first call and shared by all counters from then on.
    static Windows windows;
    return windows;
}

// init runs on the finished object, so its virtual call reaches this class's initWithUI; from a
// base constructor it would not.
UserInfoPanelMoney* UserInfoPanelMoney::create() { return engine::make<UserInfoPanelMoney>(&UserInfoPanelMoney::init); }

void UserInfoPanelMoney::initWithUI() {
    setName("money");
    addIcon("zhu_jie_mian_tong_zi.png");
    value_ = addNumber(Vec2(0.5f, 0.5f), Vec2(-7, -5));
    infoChange();
}

void UserInfoPanelMoney::clickEvent() { WindowManager::Self()->addWindow(windows().goldMint.function()); }

void UserInfoPanelMoney::infoChange() { value_->setString(LongLongToString(DB_User::GetData()->getMoney())); }

void UserInfoPanelMoney::setButtonStatus(bool shown) {
    UserInfoPanel::setButtonStatus(shown);
    value_->setPosition(0, -5);
}

UserInfoPanelRMB* UserInfoPanelRMB::create() { return engine::make<UserInfoPanelRMB>(&UserInfoPanelRMB::init); }

void UserInfoPanelRMB::initWithUI() {
    setName("gems");
    addIcon("gui_ze_zuan_shi.png");
    value_ = addNumber(Vec2(0.5f, 0.5f), Vec2(-7, -5));
    infoChange();
}

void UserInfoPanelRMB::clickEvent() { WindowManager::Self()->addWindow(windows().vipPage.function()); }

void UserInfoPanelRMB::infoChange() { value_->setString(LongLongToString(DB_User::GetData()->getRMB())); }

// ---- energy ----

UserInfoPanelEnergy* UserInfoPanelEnergy::create() {
    return engine::make<UserInfoPanelEnergy>(&UserInfoPanelEnergy::init);
}

void UserInfoPanelEnergy::initWithUI() {
    setName("energy");
    addIcon("zhu_jie_mian_bao_zi.png");
    // The slash stays fixed at x -7 while the maximum, anchored on its left, grows rightwards from
    // -5 and the current value, anchored on its right, grows leftwards from -9.
    addNumber(Vec2(0.5f, 0.5f), Vec2(-7, -5))->setString("/");
    max_ = addNumber(Vec2(0, 0.5f), Vec2(-5, -5));
    current_ = addNumber(Vec2(1, 0.5f), Vec2(-9, -5));
    infoChange();
}

void UserInfoPanelEnergy::clickEvent() { WindowManager::Self()->buyEnergy(); }

void UserInfoPanelEnergy::infoChange() {
    DB_User* user = DB_User::GetData();
    max_->setString(IntToString(user->getMaxEnergy()));
    current_->setString(IntToString(user->getEnergy()));
    // Chosen anew on each refresh, so the normal font returns once energy drops: 101 of 100 uses
    // kOverFont, 100 of 100 does not.
    current_->setFntFile(user->getEnergy() > user->getMaxEnergy() ? kOverFont : kNumberFont);
}

bool UserInfoPanelEnergy::touchBegins(Touch* touch) {
    touchOnPlus_ = touchOnBackground_ = false;
    // The plus lies over the background, so it has to be tested first or its touches would open
    // the popup.
    if (inPlus(touch)) {
        touchOnPlus_ = true;
        showPressedPlus(true);
        return true;
    }
    if (!inBackground(touch)) return false;
    touchOnBackground_ = true;
    CLayerEnergyInfo::getInstance()->open(nullptr);
    return true;
}

void UserInfoPanelEnergy::touchEnds(Touch* touch) {
    touchOnPlus_ = touchOnBackground_ = false;
    // Called after a press on the plus too, when this touch opened no popup.
    CLayerEnergyInfo::getInstance()->close();
    showPressedPlus(false);
    if (inPlus(touch)) clickEvent();
}

// The flag must be read before the base onExit, which clears it.
void UserInfoPanelEnergy::onExit() {
    // Taken away while held: the popup goes with it.
    if (touchOnBackground_) CLayerEnergyInfo::getInstance()->close();
    UserInfoPanel::onExit();
}

// ---- VIP, arena currency ----

void UserInfoPanelVIP::initWithUI() {
    Sprite* badge = CommonUtils::loadSprite("zhu_xin_vip.png");
    addChild(badge);
    value_ = LabelBMFont::create("", "num_jun_tuan_03.fnt");
    // Measured in the badge's own space, as the label is its child.
    value_->setPosition(86, 35);
    value_->setScale(0.65f);
    badge->addChild(value_);
    plus_->setVisible(false);
    plusDown_->setVisible(false);
    background_->setVisible(false);
    infoChange();
}

void UserInfoPanelVIP::infoChange() { value_->setString(IntToString(DB_User::GetData()->getVipLevel())); }

UserInfoPanelBattleMoney* UserInfoPanelBattleMoney::create() {
    return engine::make<UserInfoPanelBattleMoney>(&UserInfoPanelBattleMoney::init);
}

void UserInfoPanelBattleMoney::initWithUI() {
    setName("arenaMoney");
    // The z of 100 draws the icon over the number, which is added later at the default z.
    addIcon(HollinCommonData::currencyIcon(HollinCommonData::CurrencyType_ArenaCurrency), 100);
    value_ = addNumber(Vec2(0.5f, 0.5f), Vec2(-7, -5));
    plus_->setVisible(false);
    plusDown_->setVisible(false);
    infoChange();
}

void UserInfoPanelBattleMoney::infoChange() { value_->setString(IntToString(DB_User::GetData()->getBattleMoney())); }

// ---- UserInfoPanelAvatar ----

namespace {

// Leader 12 gives "12_icon.png".
std::string leaderPicture(int leader) { return IntToString(leader) + "_icon.png"; }

}  // namespace

UserInfoPanelAvatar::~UserInfoPanelAvatar() { NotificationCenter::getInstance()->removeAllObservers(this); }

bool UserInfoPanelAvatar::init(CallFunc* action, int touchPriority) {
    Layer::init();
    setTouchMode(TouchMode::OneByOne);
    // Unlike the counters, the portrait keeps a touch it claims from the handlers after it.
    setSwallowsTouches(true);
    setTouchPriority(touchPriority);
    action_ = action;
    frame_ = CommonUtils::loadSprite("zhu_jie_mian_tou_xiang.png");
    addChild(frame_);
    const Size frame = frame_->getContentSize();

    leader_ = Sprite::create();
    leader_->setPosition(77.5f, 98.5f);
    // A picture 105 wide comes out 89 wide. The negative z values put the leader behind the frame
    // and the backing behind the leader.
    leader_->setScale(89.f / 105.f);
    frame_->addChild(leader_, -1);
    Sprite* backing = CommonUtils::loadSprite("bac_general_03.png");
    backing->setPosition(77, 98.5f);
    backing->setScale(0.95f);
    frame_->addChild(backing, -2);

    // The shadow sits one unit right of and one below the name, and is added first so that the
    // name is drawn over it.
    nameShadow_ = itempictures::label("", "Arial", 21, Size(0, 27), TextAlignment::Center, Color3B::black());
    nameShadow_->setPosition(85, frame.height - 130.5f);
    frame_->addChild(nameShadow_);
    name_ = itempictures::label("", "Arial", 21, Size(0, 27));
    name_->setPosition(84, frame.height - 129.5f);
    frame_->addChild(name_);

    level_ = LabelBMFont::create("", UserInfoPanel::kNumberFont);
    level_->setPosition(28, 59.5f);
    level_->setScale(0.85f);
    frame_->addChild(level_, 3);
    infoChange();
    return true;
}

void UserInfoPanelAvatar::infoChange() {
    DB_User* user = DB_User::GetData();
    level_->setString(IntToString(user->getLevel()));
    // A focused legion without a leader shows the backing alone.
    const int leader = CFormationConfig::Self()->getLeaderID();
    leader_->setVisible(leader != 0);
    // Skipped for 0, which would ask for a "0_icon.png"; the sprite keeps its last picture while
    // hidden.
    if (leader != 0) leader_->setDisplayFrame(CommonUtils::loadSpriteFrame(leaderPicture(leader)));
    name_->setString(user->getName());
    nameShadow_->setString(user->getName());
}

void UserInfoPanelAvatar::onEnter() {
    Layer::setTouchEnabled(true);
    Layer::onEnter();
    auto* centre = NotificationCenter::getInstance();
    centre->addObserver(this, UserInfoPanel::kChangeNotification, [this](Ref*) { infoChange(); });
    centre->addObserver(this, kLegionNotification, [this](Ref*) { infoChange(); });
}

void UserInfoPanelAvatar::onExit() {
    NotificationCenter::getInstance()->removeAllObservers(this);
    // The action lasts for one stay in the scene: onEnter does not bring it back.
    action_ = nullptr;
    pressed_ = false;
    Layer::onExit();
}

bool UserInfoPanelAvatar::ccTouchBegan(Touch* touch, Event*) {
    if (!inside(this, frame_, touch)) return false;
    pressed_ = true;
    return true;
}

// Only the start of the touch has to be on the frame; where it ends is not tested.
void UserInfoPanelAvatar::ccTouchEnded(Touch*, Event*) {
    if (!pressed_) return;
    pressed_ = false;
    if (action_) {
        // The action may take the portrait off the scene, and onExit then drops action_. The two
        // local references keep both objects alive until execute returns.
        RefPtr<CallFunc> action(action_);
        RefPtr<UserInfoPanelAvatar> keep(this);
        action->execute();
    }
}
