/*
 * Runs the shop window in which a player buys gem packages or a monthly card and reads what each
 * VIP level grants. readPlayer() copies the player's state into fields, upperPartShow() draws the
 * progress header from them, and the area below holds either the package list or the privilege
 * pages, swapped by switchPage(). A tap on a VipPackageCell goes through button_event() to one of
 * two payment calls. The outcome comes back as an event to handleMessage(), which reads the player
 * again before it redraws. The charge touch lock is taken when a payment starts and released by
 * its callback or by the event.
 */
#include "hub/CLayerVipPage.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CGlobalConfig.h"
#include "data/CVipLevelData.h"
#include "engine/engine.h"
#include "model/DB_User.h"
#include "model/PayController.h"
#include "model/PublishManager.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/UserInfoPanel.h"

namespace {

constexpr const char* kFont = "FZDaHei-B02S";
constexpr const char* kLevelFont = "num_vip_level_01.fnt";
const engine::Color3B kHint(170, 123, 44);
const engine::Color3B kMissing(255, 115, 21);
const engine::Color3B kPrice(78, 65, 52);
const engine::Color3B kMarkY(178, 133, 79);
const engine::Color3B kMarkOther(255, 102, 0);
constexpr int kTopZ = 0x7fffffff;
// The payment-method layer's priority: above every window.
constexpr int kMethodPriority = static_cast<int>(0x80000003);
// Monthly-card days left from which the card cannot be bought again.
constexpr int kMonthlyCardRebuyDays = 3;
// Sideways travel in points after which a press on a cell no longer counts as a tap.
constexpr float kCancelMove = 10.f;
// Shared by the scroll to another privilege page and by the pause before the next turn is
// accepted, so the two end together.
constexpr float kTurnTime = 0.3f;

// The Chinese text itself is the lookup key: changing a literal passed here also changes the entry
// that is looked up.
std::string tr(const char* chinese) { return CLanguage::Self()->getData(chinese); }

// A level without a table row needs 0 points. upperPartShow() allows for this, as the span between
// two levels can then be zero or negative.
int needPoint(int level) {
    const CVipLevel* row = CVipLevelData::Self()->getElementByID(level);
    return row ? row->getNeedPoint() : 0;
}

// A label drawn twice: a black copy 2 points lower under the coloured one.
engine::Node* shadowed(const std::string& text, float size, const engine::Color3B& colour, const char* name) {
    auto* holder = engine::Node::create();
    holder->setName(name);
    auto* shadow = engine::LabelTTF::create(text, kFont, size);
    shadow->setColor(engine::Color3B(0, 0, 0));
    // The holder's origin is the centre of the text. Only the coloured copy is named "text"; the
    // shadow has no name and must be changed along with it if the text ever changes.
    shadow->setPosition(0, -2);
    holder->addChild(shadow);
    auto* label = engine::LabelTTF::create(text, kFont, size);
    label->setName("text");
    label->setColor(colour);
    holder->addChild(label);
    return holder;
}

// The number label is a child of the icon and stands 10 points to its right. A caller that asks
// for it through number holds a plain pointer, which is good only as long as the icon lives.
engine::Node* levelIcon(int level, engine::LabelBMFont** number) {
    auto* icon = CommonUtils::loadSprite("icon_vip_03.png");
    auto* label = engine::LabelBMFont::create(std::to_string(level), kLevelFont);
    label->setName("level");
    label->setPosition(icon->getContentSize().width + 10, icon->getContentSize().height / 2);
    icon->addChild(label);
    if (number) *number = label;
    return icon;
}

// Pay ids present from 0 on without a gap.
int contiguousPayIds() {
    int n = 0;
    while (CPayInfoData::Self()->getElementByID(n)) ++n;
    return n;
}

void popIn(engine::Node* node) {
    node->setScale(0.f);
    hollin::popIn(node);
}

}  // namespace

// ---------------------------------------------------------------- VipPackageCell

VipPackageCell* VipPackageCell::create(int payId, bool monthlyCard, int firstBuyFlag, int priority, Callback callback) {
    return engine::make<VipPackageCell>(&VipPackageCell::init, payId, monthlyCard, firstBuyFlag, priority,
                                        std::move(callback));
}

// A pay id without an item still yields a cell, with the background alone and a log entry, so the
// list keeps its slot. The callback is stored before that early return.
bool VipPackageCell::init(int payId, bool monthlyCard, int firstBuyFlag, int priority, Callback callback) {
    if (!engine::Layer::init()) return false;
    payId_ = payId;
    monthlyCard_ = monthlyCard;
    firstBuyFlag_ = firstBuyFlag;
    callback_ = std::move(callback);
    setName(monthlyCard ? "monthlyCard" : "package" + std::to_string(payId));
    setContentSize(engine::Size(kWidth, kHeight));
    hollin::takeTouches(this, priority, false);

    background_ = CommonUtils::loadSprite("deng_lv_bei_jing.png");
    background_->setName("background");
    background_->setPosition(kWidth / 2, kHeight / 2);
    addChild(background_);

    const CPayInfo* item = CPayInfoData::Self()->getElementByID(payId);
    if (!item) {
        engine::log("@@ VIP: no pay item %d for its cell", payId);
        return true;
    }
    auto* icon = CommonUtils::loadSprite(item->getIconName() + ".png");
    icon->setName("icon");
    icon->setPosition(70, kHeight / 2);
    addChild(icon);
    auto* plate = CommonUtils::loadScale9Sprite("bac_tou_ming_xiao_guo_01.png");
    plate->setPreferredSize(engine::Size(226, 43));
    plate->setPosition(250, 105);
    addChild(plate);
    auto* name = shadowed(item->getNameText(), 23, engine::Color3B(255, 255, 255), "name");
    name->setPosition(250, 105);
    addChild(name);
    auto* price = engine::LabelTTF::create(item->getPriceText(), kFont, 23);
    price->setName("price");
    price->setColor(kPrice);
    price->setPosition(340, 30);
    addChild(price);

    // For the card, the normal intro gives way to the days left as soon as at least one remains; 5
    // days puts 5 into the text. For a package, flag 1 means the first purchase is used up, the
    // value handleMessage() sets after a booking.
    const int days = DB_User::GetData()->getDaysForMonthlyCard();
    if (monthlyCard) {
        intro_ = days < 1 ? item->getIntro() : formatText(tr("月卡生效中,剩余%d天"), days);
    } else {
        // The bonus of the first purchase is shown until it is used.
        intro_ = firstBuyFlag == 1 ? item->getIntro() : item->getIntroSpecial();
    }
    // Each setting falls back on its own when it is 0: size 18, x 250, y 65. A configured x of 240
    // with y 0 therefore gives (240, 65).
    const UIConfigItem layout = UIConfig::Self()->getData("VipPackageCell_introTTF");
    auto* intro =
        engine::LabelTTF::create(intro_, kFont, static_cast<float>(layout.fontSize > 0 ? layout.fontSize : 18));
    intro->setName("intro");
    intro->setPosition(layout.position.x != 0 ? layout.position.x : 250,
                       layout.position.y != 0 ? layout.position.y : 65);
    addChild(intro);
    return true;
}

// The point is converted to the cell's own space, so the test follows the cell while the list
// scrolls.
bool VipPackageCell::onBackground(engine::Touch* touch) const {
    // The background covers the cell.
    const engine::Vec2 at = convertToNodeSpace(touch->getLocation());
    return at.x >= 0 && at.y >= 0 && at.x <= kWidth && at.y <= kHeight;
}

bool VipPackageCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isVisible() || !onBackground(touch)) return false;
    // Each press starts afresh: the flag left by the previous touch is cleared and the new
    // starting x is stored for ccTouchMoved() to measure from.
    moved_ = false;
    startX_ = touch->getLocation().x;
    setScale(0.98f);
    return true;
}

// Only sideways travel is measured. From x = 100, reaching 111 cancels the tap and 110 does not.
// Once set, moved_ stays set even if the finger returns. While the guide is showing, movement is
// ignored, so a shaky tap still counts.
void VipPackageCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    if (std::abs(touch->getLocation().x - startX_) > kCancelMove && !NewGameGuideManager::Self()->isShowingGuide())
        moved_ = true;
}

void VipPackageCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    // The scale is restored before the position test, so onBackground() measures against the
    // full-size cell and not the pressed one at 0.98.
    setScale(1.f);
    if (moved_ || !onBackground(touch) || !callback_) return;
    // The tap may close the page and with it this cell.
    engine::RefPtr<VipPackageCell> keep(this);
    callback_(payId_, monthlyCard_);
}

// A cancelled touch undoes the pressed look and never reports a tap.
void VipPackageCell::ccTouchCancelled(engine::Touch*, engine::Event*) { setScale(1.f); }

// ---------------------------------------------------------------- CLayerVipPage

CLayerVipPage* CLayerVipPage::create(engine::Ref* argument, int priority) {
    CLayerVipPage* page = createWindow<CLayerVipPage>(argument, priority);
    if (page) page->initWithUI();
    return page;
}

// Takes a snapshot that the header, the choice of privilege page and the monthly-card check work
// from. After a change to the player it has to run before any redraw. The clamp keeps the level
// within 0 to kMaxVipLevel, the range the header and the page numbers are built for.
void CLayerVipPage::readPlayer() {
    DB_User* user = DB_User::GetData();
    vipLevel_ = std::clamp(user->getVipLevel(), 0, kMaxVipLevel);
    monthlyCardDays_ = user->getDaysForMonthlyCard();
    vipPoints_ = user->getVipPoint();
}

bool CLayerVipPage::initWithUI() {
    CAudio::Self()->playEffect("popup_window");
    readPlayer();
    // These flags are read once, here, and not in readPlayer(). Later bookings are entered into
    // this copy by handleMessage().
    firstBuyFlags_ = DB_User::GetData()->getFirstPurchaseFlags();
    monthlyCardShown_ = hollin::toInteger<int>(CGlobalConfig::Self()->getData("isMonthlyCardOpen")) != 0;
    monthlyCardPayId_ = 0;
    // The search takes the first monthly-card item and ends at the first missing id, so an item
    // behind a gap is not found.
    for (int id = 0; CPayInfoData::Self()->getElementByID(id); ++id) {
        if (CPayInfoData::Self()->getElementByID(id)->getMonthlyCardOrNot()) {
            monthlyCardPayId_ = id;
            break;
        }
    }

    // The page itself listens one touch at a time and swallows it, which keeps touches from
    // windows below and lets the page pass them on to the package list.
    setTouchMode(engine::TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    root_ = engine::Node::create();
    root_->setName("root");
    root_->setPosition(dialoglayout::kDesignWidth / 2, dialoglayout::kDesignHeight / 2);
    addChild(root_);
    auto* background = CommonUtils::loadSprite("ji_ce_bei_jing.png");
    background->setScale(1.44f);
    root_->addChild(background);
    // The x values count from the left edge of the design canvas, while root_ sits at its centre,
    // so half the width is subtracted when they are placed.
    const std::pair<engine::Node*, float> counters[] = {{UserInfoPanelRMB::create(), 323.f},
                                                        {UserInfoPanelEnergy::create(), 582.f},
                                                        {UserInfoPanelMoney::create(), 830.f}};
    for (const auto& [counter, x] : counters) {
        counter->setPosition(x - dialoglayout::kDesignWidth / 2, dialoglayout::kDesignHeight / 2 - 35.5f);
        root_->addChild(counter, kTopZ);
    }
    auto* outer = CommonUtils::loadScale9Sprite("jun_tuan_bian_kuang_ti.png");
    outer->setPreferredSize(engine::Size(864, 533));
    outer->setPosition(0, -20);
    root_->addChild(outer);
    auto* board = CommonUtils::loadSprite("bac_vip_02.png");
    board->setPosition(0, -20);
    root_->addChild(board);
    auto* inner = CommonUtils::loadScale9Sprite("jun_tuan_bian_kuang_ti_1.png");
    inner->setPreferredSize(engine::Size(838, 450));
    inner->setPosition(0, -50);
    root_->addChild(inner);

    // header_ and lower_ are the two parts that get emptied and refilled. The frame and the
    // buttons hang directly on root_ and survive a redraw.
    header_ = engine::Node::create();
    header_->setName("header");
    header_->setPosition(0, 200);
    root_->addChild(header_, 1);
    lower_ = engine::Node::create();
    lower_->setName("lower");
    // Moves the origin to the lower left of the inner frame: the list, 825 wide, then runs from
    // -412 to 413 around the centre.
    lower_->setPosition(-412, -255);
    root_->addChild(lower_, 1);
    upperPartShow();
    showPackageList();

    // The button factory's result is checked before use. Back and toggle listen 100 steps ahead of
    // the window, further ahead than the cells with their one step.
    if (auto* back = dialoglayout::button(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); },
            getWindowPriority() - 100)) {
        back->setName("back");
        back->setPosition(-480, 250);
        root_->addChild(back, 2);
    }
    if (auto* toggle = dialoglayout::button(
            "but_small_01.png", "but_small_01.png", [this] { switchPage(); }, getWindowPriority() - 100)) {
        toggle->setName("toggle");
        toggle->setPosition(370, 200);
        // Kept in a field because switchPage() exchanges its picture: the label names the page the
        // button leads to, not the one on show.
        toggleLabel_ = CommonUtils::loadSprite("txt_te_quan.png");
        toggleLabel_->setName("label");
        toggle->addChild(toggleLabel_, 1);
        root_->addChild(toggle, 2);
    }
    popIn(root_);
    return true;
}

void CLayerVipPage::onEnter() {
    HubWindowLayer::onEnter();
    // Listening lasts as long as the page is in the running scene: onExit() takes the page out of
    // the registry again, so no event reaches it after it has left.
    EventRegistry::registerListener(GAME_EVENT_RECHARGE_BOOKED, this);
    EventRegistry::registerListener(GAME_EVENT_RECHARGE_REFUSED, this);
    EventRegistry::registerListener(GAME_EVENT_MONTHLY_CARD_REFUSED, this);
}

void CLayerVipPage::onExit() {
    EventRegistry::removeListenerEverywhere(this);
    HubWindowLayer::onExit();
}

// Rebuilds the header from the fields alone. If level 2 needs 100 points and level 3 needs 300, a
// player with 150 sees the bar at (150 - 100) / (300 - 100) = 25 %, the text "150/300" and 150 as
// the amount still missing.
void CLayerVipPage::upperPartShow() {
    header_->removeAllChildren();
    const bool top = vipLevel_ >= kMaxVipLevel;
    auto* icon = CommonUtils::loadSprite("icon_vip_02.png");
    icon->setPosition(-330, 0);
    header_->addChild(icon);
    auto* level = engine::LabelBMFont::create(std::to_string(vipLevel_), kLevelFont);
    level->setName("level");
    level->setPosition(-270, 0);
    header_->addChild(level);

    const int here = needPoint(vipLevel_);
    // The top level has no following row. next stays 0 there and is not shown: the text puts "--"
    // in its place and the bar stays at 100.
    const int next = top ? 0 : needPoint(vipLevel_ + 1);
    float percent = 100.f;
    if (!top) {
        const int span = next - here;
        // A span of zero or less, from a missing row or from equal thresholds, would make the
        // division meaningless. The bar is then simply full or empty.
        percent = span > 0 ? static_cast<float>(vipPoints_ - here) / static_cast<float>(span) * 100.f
                           : (vipPoints_ >= next ? 100.f : 0.f);
        // Points below the threshold of the current level would give a negative share, and points
        // beyond the next one more than 100.
        percent = std::clamp(percent, 0.f, 100.f);
    }
    auto* frame = CommonUtils::loadScale9Sprite("VIP_jin_du_tiao_bei.png");
    frame->setPreferredSize(engine::Size(251, 34));
    frame->setPosition(-90, 0);
    header_->addChild(frame);
    auto* fill = CommonUtils::loadSprite("VIP_jin_du_tiao.png");
    // Stretches the picture to 248 by 24 whatever its own size. The floor of 1 prevents a division
    // by zero if the picture has no size.
    fill->setScaleX(248.f / std::max(1.f, fill->getContentSize().width));
    fill->setScaleY(24.f / std::max(1.f, fill->getContentSize().height));
    auto* bar = engine::ProgressTimer::create(fill);
    bar->setName("bar");
    bar->setType(engine::ProgressTimerType::Bar);
    // A midpoint at the left edge and a change rate along x alone make the bar grow from left to
    // right.
    bar->setMidpoint(engine::Vec2(0, 0.5f));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setPercentage(percent);
    bar->setPosition(-90, 0);
    header_->addChild(bar);
    const std::string points = std::to_string(vipPoints_) + "/" + (top ? std::string("--") : std::to_string(next));
    auto* pointsLabel = shadowed(points, 24, engine::Color3B(255, 255, 255), "points");
    pointsLabel->setPosition(-90, 0);
    header_->addChild(pointsLabel);

    // At the top level the header ends with the highest icon and returns, since there is nothing
    // left to recharge for. Both branches name their icon "nextLevel", although here it shows the
    // level already reached.
    if (top) {
        auto* reached = shadowed(tr("已达最高"), 24, kHint, "top");
        reached->setPosition(120, 0);
        header_->addChild(reached);
        auto* topIcon = levelIcon(kMaxVipLevel, nullptr);
        topIcon->setName("nextLevel");
        topIcon->setPosition(230, 0);
        header_->addChild(topIcon);
        return;
    }
    auto* more = shadowed(tr("再充值"), 24, kHint, "recharge");
    more->setPosition(90, 0);
    header_->addChild(more);
    const UIConfigItem pointLayout = UIConfig::Self()->getData("CLayerVipPage_point");
    // Cut off at 0, so points already above the next threshold do not show as a negative amount.
    auto* missing = engine::LabelTTF::create(std::to_string(std::max(0, next - vipPoints_)), "Arial",
                                             static_cast<float>(pointLayout.fontSize > 0 ? pointLayout.fontSize : 24));
    missing->setName("missing");
    missing->setColor(kMissing);
    missing->setPosition(160, 0);
    header_->addChild(missing);
    auto* gem = CommonUtils::loadSprite("gui_ze_zuan_shi.png");
    gem->setPosition(200, 0);
    header_->addChild(gem);
    auto* become = shadowed(tr("即可成为"), 24, kHint, "become");
    become->setPosition(260, 0);
    header_->addChild(become);
    auto* nextIcon = levelIcon(vipLevel_ + 1, nullptr);
    nextIcon->setName("nextLevel");
    nextIcon->setPosition(330, 0);
    header_->addChild(nextIcon);
}

// Clearing lower_ destroys the privilege pages too, so privileges_ is set to null; turnBy() relies
// on that to refuse a turn. The list is always built anew, which also returns it to its top.
void CLayerVipPage::showPackageList() {
    lower_->removeAllChildren();
    privileges_ = nullptr;
    const int n = contiguousPayIds();
    packages_ = engine::ScrollView::create(engine::Size(825, 405));
    packages_->setName("packages");
    packages_->setDirection(engine::ScrollViewDirection::Vertical);
    // The page forwards its touches to the list.
    packages_->setTouchEnabled(false);
    lower_->addChild(packages_);

    std::vector<std::pair<int, bool>> slots;
    // The card takes the first slot. The packages follow in id order, leaving out the last of the
    // n ids: with ids 0 to 6, n is 7 and the packages are 0 to 5, which makes seven slots with the
    // card.
    if (monthlyCardShown_) slots.emplace_back(monthlyCardPayId_, true);
    for (int id = 0; id + 1 < n; ++id) slots.emplace_back(id, false);
    // Two cells to a row, rounded up: n = 7 gives 4 rows and a height of 122 * 4 + 52 = 540. The
    // height never falls below the 405 of the view.
    const int rows = (n + 1) / 2;
    const float height = std::max(405.f, 122.f * static_cast<float>(rows) + 52.f);
    auto* container = packages_->getContainer();
    for (size_t s = 0; s < slots.size(); ++s) {
        const auto [id, monthly] = slots[s];
        // An id beyond the end of the flags counts as 0, so the cell shows the intro for a first
        // purchase.
        const int flag = id < static_cast<int>(firstBuyFlags_.size()) ? firstBuyFlags_[static_cast<size_t>(id)] : 0;
        VipPackageCell* cell = VipPackageCell::create(id, monthly, flag, getWindowPriority() - 1,
                                                      [this](int payId, bool card) { button_event(payId, card); });
        if (!cell) continue;
        // Slots fill from left to right and from the top down. Slot 3 lies in the second column (x
        // = 412) and the second row, 137 below the first.
        cell->setPosition(static_cast<float>(s % 2) * 412.f,
                          height - VipPackageCell::kHeight - 137.f * static_cast<float>(s / 2));
        container->addChild(cell);
    }
    packages_->setContentSize(engine::Size(825, height));
    // Shows the first row at the start: a height of 540 gives an offset of -135, the smallest
    // height of 405 gives 0.
    packages_->setContentOffset(engine::Vec2(0, 405.f - height));
}

// The result is empty while the privileges are shown. The pointers in it belong to the list and go
// stale when showPackageList() builds it again.
std::vector<VipPackageCell*> CLayerVipPage::getPackageCells() const {
    std::vector<VipPackageCell*> out;
    if (!packages_ || showingPrivileges_) return out;
    for (engine::Node* child : packages_->getContainer()->getChildren())
        if (auto* cell = dynamic_cast<VipPackageCell*>(child)) out.push_back(cell);
    return out;
}

engine::Node* CLayerVipPage::privilegeGroup(bool next) {
    auto* group = engine::Node::create();
    group->setName(next ? "nextPage" : "previousPage");
    // levelIcon() stores the number label in nextNumber_ or previousNumber_, through which
    // updatePageNumbers() changes it later. On page 1 the previous number would read 0, but that
    // group is hidden then.
    auto* icon = levelIcon(next ? privilegePage_ + 1 : privilegePage_ - 1, next ? &nextNumber_ : &previousNumber_);
    icon->setPosition(0, 40);
    group->addChild(icon);
    if (auto* button = dialoglayout::button(
            "vip_button_02.png", "vip_button_02_down.png", [this, next] { next ? turnRight() : turnLeft(); },
            getWindowPriority() - 100)) {
        button->setName("button");
        // Both directions use the same arrow picture, turned round for the next page.
        if (next) button->setRotation(180);
        group->addChild(button);
    }
    return group;
}

void CLayerVipPage::showVipIntrodution() {
    lower_->removeAllChildren();
    // The package list has just been destroyed with the children of lower_. The null pointer stops
    // the touch handlers from forwarding to it.
    packages_ = nullptr;
    // Level 0 has no page of its own, so such a player starts on page 1.
    privilegePage_ = std::max(vipLevel_, 1);
    auto* frame = CommonUtils::loadSprite("icon_vip_05.png");
    frame->setPosition(412, 209);
    lower_->addChild(frame);
    for (const char* corner : {"icon_vip_06.png", "icon_vip_04.png"}) lower_->addChild(CommonUtils::loadSprite(corner));
    auto* title = CommonUtils::loadSprite("txt_deng_ji_te_quan.png");
    title->setPosition(412, 390);
    lower_->addChild(title);
    auto* current = levelIcon(privilegePage_, &pageNumber_);
    current->setName("page");
    current->setPosition(540, 390);
    lower_->addChild(current);
    previousGroup_ = privilegeGroup(false);
    previousGroup_->setPosition(40, 209);
    lower_->addChild(previousGroup_, 2);
    nextGroup_ = privilegeGroup(true);
    nextGroup_->setPosition(785, 209);
    lower_->addChild(nextGroup_, 2);

    const UIConfigItem sizeLayout = UIConfig::Self()->getData("CLayerVipPage_contentSize");
    // Only the width decides: if it is set, the configured height is taken with it, otherwise both
    // come from 700 by 330.
    const engine::Size view = sizeLayout.sizeMake.width > 0 ? sizeLayout.sizeMake : engine::Size(700, 330);
    const int textSize = UIConfig::Self()->getData("CLayerVipPage_txtTTF").fontSize;
    privileges_ = engine::ScrollView::create(view);
    privileges_->setName("privileges");
    privileges_->setDirection(engine::ScrollViewDirection::Horizontal);
    // The row of pages ignores the finger and moves through turnBy() alone. The pages inside it
    // scroll up and down by themselves.
    privileges_->setTouchEnabled(false);
    privileges_->setPosition(62, 30);
    lower_->addChild(privileges_, 1);
    auto* pages = privileges_->getContainer();
    // All pages are built at once, side by side: with a width of 700, page 3 starts at x = 1400. A
    // level without a table row gets an empty page.
    for (int k = 1; k <= kMaxVipLevel; ++k) {
        auto* page = engine::ScrollView::create(view);
        page->setName("vip" + std::to_string(k));
        page->setDirection(engine::ScrollViewDirection::Vertical);
        page->setTouchPriority(getWindowPriority() - 100);
        page->setPosition(view.width * static_cast<float>(k - 1), 0);
        const CVipLevel* row = CVipLevelData::Self()->getElementByID(k);
        std::vector<engine::Node*> lines;
        float total = 0.f;
        // '#' separates lines and '$' separates coloured pieces, the first character of each piece
        // being its colour mark. "$Yabc$R5" shows "abc" in kMarkY and "5" in kMarkOther, side by
        // side.
        for (const std::string& line : split(row ? row->getIntro() : std::string(), "#")) {
            auto* holder = engine::Node::create();
            float x = 0.f, lineHeight = 0.f;
            for (const std::string& segment : split(line, "$")) {
                // An empty piece has no mark to read, and substr(1) on an empty string throws, so
                // it is skipped.
                if (segment.empty()) continue;
                auto* label = engine::LabelTTF::create(segment.substr(1), kFont,
                                                       static_cast<float>(textSize > 0 ? textSize : 22));
                label->setColor(segment[0] == 'Y' ? kMarkY : kMarkOther);
                // Labels hang down from the holder's origin, so the y given to the holder below is
                // the top of its line.
                label->setAnchorPoint(engine::Vec2(0, 1));
                label->setPosition(x, 0);
                x += label->getContentSize().width;
                lineHeight = std::max(lineHeight, label->getContentSize().height);
                holder->addChild(label);
            }
            holder->setContentSize(engine::Size(x, lineHeight));
            lines.push_back(holder);
            total += lineHeight + 2.f;
        }
        // A short text is still laid out from the top of the view. Two lines of 24 make a total of
        // 52; in a view of 330 they start at 330 and 330 - 26 = 304.
        const float height = std::max(view.height, total);
        float y = height;
        for (engine::Node* line : lines) {
            line->setPosition(0, y);
            page->getContainer()->addChild(line);
            y -= line->getContentSize().height + 2.f;
        }
        page->setContentSize(engine::Size(view.width, height));
        // Starts at the first line: a page 500 high in a view of 330 gets the offset -170.
        page->setContentOffset(engine::Vec2(0, view.height - height));
        pages->addChild(page);
    }
    privileges_->setContentSize(engine::Size(view.width * kMaxVipLevel, view.height));
    // Opens at the chosen page without animation: page 3 with a width of 700 lies at offset -1400.
    privileges_->setContentOffset(engine::Vec2(-view.width * static_cast<float>(privilegePage_ - 1), 0));
    updatePageNumbers();
}

// Brings the three numbers and both arrows into line with privilegePage_. The arrow that would
// lead below 1 or beyond kMaxVipLevel is hidden. Labels and groups may be null, as switchPage()
// resets them.
void CLayerVipPage::updatePageNumbers() {
    if (pageNumber_) pageNumber_->setString(std::to_string(privilegePage_));
    if (previousNumber_) previousNumber_->setString(std::to_string(privilegePage_ - 1));
    if (nextNumber_) nextNumber_->setString(std::to_string(privilegePage_ + 1));
    if (previousGroup_) previousGroup_->setVisible(privilegePage_ > 1);
    if (nextGroup_) nextGroup_->setVisible(privilegePage_ < kMaxVipLevel);
}

void CLayerVipPage::switchPage() {
    if (!showingPrivileges_) {
        showingPrivileges_ = true;
        if (toggleLabel_) toggleLabel_->setDisplayFrame(CommonUtils::loadSpriteFrame("txt_chong_zhi.png"));
        // The page may have been left in the middle of a turn, with turning still disabled; a
        // freshly built page must accept a turn at once.
        turningEnabled_ = true;
        showVipIntrodution();
    } else {
        showingPrivileges_ = false;
        if (toggleLabel_) toggleLabel_->setDisplayFrame(CommonUtils::loadSpriteFrame("txt_te_quan.png"));
        // These point to children of lower_ that showPackageList() is about to destroy, so they
        // are dropped first.
        previousGroup_ = nextGroup_ = nullptr;
        pageNumber_ = previousNumber_ = nextNumber_ = nullptr;
        showPackageList();
    }
}

void CLayerVipPage::turnLeft() { turnBy(-1); }

void CLayerVipPage::turnRight() { turnBy(1); }

// A turn is refused while another is running, while no privilege page exists and past either end,
// so privilegePage_ stays between 1 and kMaxVipLevel.
void CLayerVipPage::turnBy(int step) {
    const int page = privilegePage_ + step;
    if (!turningEnabled_ || !privileges_ || page < 1 || page > kMaxVipLevel) return;
    privilegePage_ = page;
    turningEnabled_ = false;
    const UIConfigItem turn = UIConfig::Self()->getData("CLayerVipPage_turnSize");
    // showVipIntrodution() lays the pages out one view width apart, so a configured width has to
    // match that for the turn to stop exactly on a page.
    const float width = turn.sizeMake.width > 0 ? turn.sizeMake.width : privileges_->getViewSize().width;
    privileges_->setContentOffsetInDuration(engine::Vec2(-width * static_cast<float>(page - 1), 0), kTurnTime);
    updatePageNumbers();
    // Turning is enabled again when the scroll has ended. The action runs on the page itself, so
    // it does not depend on the nodes in lower_.
    runAction(engine::Sequence::create(engine::DelayTime::create(kTurnTime),
                                       engine::CallFunc::create([this] { enableButtonTouch(); })));
}

void CLayerVipPage::enableButtonTouch() { turningEnabled_ = true; }

// The window leaves the stack only after the shrinking has finished. The callback captures
// nothing, so it needs nothing of the page when it runs.
void CLayerVipPage::close() {
    root_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.16f, 0.5f), engine::CallFunc::create([] {
                                                  WindowManager::Self()->goBack(nullptr);
                                              })));
}

void CLayerVipPage::button_event(int payId, bool monthlyCard) {
    if (monthlyCard) {
        // With 4 days left the card is refused, with 3 it can be bought again. The count is the
        // one from the last readPlayer().
        if (monthlyCardDays_ > kMonthlyCardRebuyDays) {
            WindowManager::Self()->alert(tr("还不能购买月卡"));
            CommonUtils::resumeChargeTouch();
            return;
        }
        payId = monthlyCardPayId_;
        // -1 tells handleMessage() that no package was chosen, so booking a card marks no first
        // purchase as used.
        selectedPackage_ = -1;
    } else {
        selectedPackage_ = payId;
    }
    if (payId < 0) return;
    // Remembered here because the payment method may be chosen later, in a layer whose buttons
    // pass no id.
    payIdToBuy_ = payId;
    const int published = hollin::toInteger<int>(CGlobalConfig::Self()->getData("androidPublishedVersion"));
    // A published version of 5 with an installed 6 goes straight to Google Play; with 6 and 6 the
    // player gets the choice of methods.
    if (published < PublishManager::getInstance()->getApkVersion())
        paywithGooglePlay();
    else
        create_purchase_method_layer(payId);
}

void CLayerVipPage::create_purchase_method_layer(int) {
    // Removes a layer still open from an earlier tap, so at most one exists and methodLayer_
    // points to it.
    removeMethodLayer();
    auto* layer = engine::Layer::create();
    layer->setName("payMethod");
    hollin::takeTouches(layer, kMethodPriority);
    const engine::Vec2 centre(dialoglayout::kDesignWidth / 2, dialoglayout::kDesignHeight / 2);
    auto* background = CommonUtils::loadSprite("pay_bg.png");
    background->setPosition(centre);
    layer->addChild(background);
    auto* google = engine::MenuItemSprite::create(CommonUtils::loadSprite("pay_google.png"),
                                                  CommonUtils::loadSprite("pay_google_down.png"),
                                                  [this](engine::Ref*) { paywithGooglePlay(); });
    google->setName("google");
    auto* zeph = engine::MenuItemSprite::create(CommonUtils::loadSprite("pay_zeph.png"),
                                                CommonUtils::loadSprite("pay_zeph_down.png"),
                                                [this](engine::Ref*) { paywithZeph(); });
    zeph->setName("zeph");
    auto* menu = engine::Menu::create(google, zeph);
    menu->setName("menu");
    menu->alignItemsVerticallyWithPadding(5);
    // One step ahead of the layer, which would otherwise take the touches meant for the buttons.
    // The result, -2147483646, still fits into an int.
    menu->setTouchPriority(kMethodPriority - 1);
    menu->setPosition(centre);
    layer->addChild(menu);
    if (auto* closeButton = dialoglayout::button(
            "pay_close.png", "pay_close.png", [this] { removeMethodLayer(); }, kMethodPriority - 1)) {
        closeButton->setName("close");
        // The layer goes with the tap: the touch must not reach the cells under it.
        closeButton->setSwallow(true);
        closeButton->setPosition(centre.x + 242, centre.y + 129);
        layer->addChild(closeButton);
    }
    methodLayer_ = layer;
    // Added to the page and not to root_, so its positions count from the canvas corner. It also
    // lies above the counters, whose equal z applies only within root_.
    addChild(layer, kTopZ);
}

void CLayerVipPage::removeMethodLayer() {
    if (!methodLayer_) return;
    engine::Node* layer = methodLayer_;
    // The field is cleared before the node goes, so it never points to a removed layer and a
    // second call does nothing.
    methodLayer_ = nullptr;
    layer->removeFromParent();
}

void CLayerVipPage::paywithGooglePlay() {
    // The lock is taken before the method layer disappears, so no tap can reach the cells between
    // the choice and the purchase.
    CommonUtils::blockChargeTouch();
    removeMethodLayer();
    // The callback may come after the page closed: it touches nothing of it.
    PayController::buyItemGooglePlay(payIdToBuy_, [](bool) { CommonUtils::resumeChargeTouch(); });
}

void CLayerVipPage::paywithZeph() {
    CommonUtils::blockChargeTouch();
    removeMethodLayer();
    // The callback's result is not evaluated; the messages the player sees come from the events in
    // handleMessage().
    PayController::buyItemZephPay(payIdToBuy_, [](bool) { CommonUtils::resumeChargeTouch(); });
}

void CLayerVipPage::handleMessage(int id, std::string) {
    switch (id) {
        case GAME_EVENT_RECHARGE_BOOKED:
            // Marks the first purchase of the chosen package as used, so its cell changes to the
            // normal intro in the rebuild below. The range check leaves out the card's -1 and ids
            // without a flag.
            if (selectedPackage_ >= 0 && selectedPackage_ < static_cast<int>(firstBuyFlags_.size()))
                firstBuyFlags_[static_cast<size_t>(selectedPackage_)] = 1;
            // Has to come before the redraw, as header and lists are drawn from the fields.
            // Rebuilding the privileges also returns them to the page of the possibly new level.
            readPlayer();
            upperPartShow();
            if (showingPrivileges_)
                showVipIntrodution();
            else
                showPackageList();
            CommonUtils::resumeChargeTouch();
            WindowManager::Self()->alert(tr("充值成功"));
            break;
        // A refusal changes neither the player's data nor the page: the lock is released and the
        // player told.
        case GAME_EVENT_RECHARGE_REFUSED:
            CommonUtils::resumeChargeTouch();
            WindowManager::Self()->alert(tr("充值失败"));
            break;
        case GAME_EVENT_MONTHLY_CARD_REFUSED:
            CommonUtils::resumeChargeTouch();
            WindowManager::Self()->alert(tr("购买月卡失败"));
            break;
        default: break;
    }
}

// Accepts each touch, whether the list wants it or not. forwarding_ records whether the list took
// the start, so that it gets the rest of exactly those touches.
bool CLayerVipPage::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    forwarding_ = packages_ && !showingPrivileges_ && packages_->ccTouchBegan(touch, event);
    return true;
}

void CLayerVipPage::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (forwarding_ && packages_) packages_->ccTouchMoved(touch, event);
}

void CLayerVipPage::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    // The list may have gone since the touch began, for instance when the page was switched, hence
    // the second check. Clearing the flag ends the forwarding with this touch.
    if (forwarding_ && packages_) packages_->ccTouchEnded(touch, event);
    forwarding_ = false;
}

void CLayerVipPage::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    if (forwarding_ && packages_) packages_->ccTouchCancelled(touch, event);
    forwarding_ = false;
}
