/*
 * Builds three expedition popups: a chooser of generals, a reward display and a list of the
 * conditions that raise the dispatch limit. In the chooser, icons and view do not call each other;
 * a tapped icon posts notifications that clear the other ticks and hand its general id to the
 * view, which keeps it until the start button passes it to the caller's callback. The reward view
 * is built empty, then filled by three setters and put straight on the scene. The dispatch popup
 * compares the user's account and VIP levels with table data once, while it is being built.
 */
#include "activities/ExpeditionPopups.h"

#include <cmath>
#include <tuple>
#include <utility>

#include "activities/ActivityWidgets.h"
#include "base/TextFormat.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CItem.h"
#include "data/CPeople.h"
#include "data/CVipLevelData.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "hub/CLayerVipPage.h"
#include "model/CExpeditionConfig.h"
#include "model/DB_User.h"
#include "model/GeneralLevel.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/BattleResultAnimations.h"
#include "widgets/ItemAvatars.h"

namespace {

// Posted before kSelect and without an argument. Icons that are on stage answer it by dropping
// their tick and mark, the tapped icon included.
constexpr const char* kUnselect = "ExpeditionGeneralUnselect";
// Carries the chosen general's id as a boxed integer, which the chooser unpacks.
constexpr const char* kSelect = "ExpeditionGeneralSelect";
// As a signed int this is -2147473645, 10003 above the smallest int. init subtracts 10 more for
// the controls, so the value must keep at least that much room to avoid overflow.
constexpr int kRewardPriority = static_cast<int>(0x80002713u);
const engine::Color3B kPale(255, 221, 164);
const engine::Color3B kRowColour(255, 234, 198);
const engine::Color3B kGreen(80, 255, 51);
const engine::Color3B kRed(237, 0, 0);
// Id of the feature-unlock row whose open level is the account-level condition in dispatchRows.
constexpr int kExtraGeneralUnlock = 11;
// Highest VIP level looked up, inclusive, so dispatchRows collects 16 counts, for levels 0 to 15.
constexpr int kTopVip = 15;

// Returns nullptr for a nation without a picture, including the 0 that nationOf gives for an
// unknown general; the icon then goes without a badge.
const char* nationPicture(int nation) {
    switch (nation) {
        case 1: return "txt_guo_jia_wei.png";
        case 2: return "txt_guo_jia_shu.png";
        case 3: return "txt_guo_jia_wu.png";
        case 7: return "txt_guo_jia_xiong.png";
        default: return nullptr;
    }
}

// Falls back to 0 when the general has no table row. It also serves as the nation lookup for the
// chooser's ordering.
int nationOf(int general) {
    const CGeneral* row = GameData::GeneralData()->getElementByID(general);
    return row ? static_cast<int>(row->getNation()) : 0;
}

// Sent both when a general is picked and when the expedition is started, so a guide step waiting
// for "select" can be advanced by either.
void fireSelect() { NewGameGuideManager::Self()->fireTrigger("select"); }

engine::LayerColor* dark() {
    auto* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178));
    layer->setName("shade");
    return layer;
}

}  // namespace

// ---------------------------------------------------------------- icon

ExpeditionGeneralIcon* ExpeditionGeneralIcon::create(int general, int priority) {
    return engine::make<ExpeditionGeneralIcon>(&ExpeditionGeneralIcon::init, general, priority);
}

// Fails when no portrait can be made, since the touch area and the content size both come from the
// portrait. The chooser skips an icon that was not created.
bool ExpeditionGeneralIcon::init(int general, int priority) {
    engine::Node::init();
    general_ = general;
    setName("general" + std::to_string(general));
    portrait_ = GeneralItemAvatar::create(general);
    if (!portrait_) return false;
    addChild(portrait_);
    if (const char* picture = nationPicture(nationOf(general))) {
        auto* nation = CommonUtils::loadSprite(picture);
        nation->setPosition(-24, 15);
        addChild(nation, 2);
    }
    engine::Size size = portrait_->getContentSize();
    auto* area = CommonUtils::ButtonNode::create(size);
    area->setName("touch");
    area->setPriority(priority);
    // Claims only touches that begin on the icon and notes the starting point, from which the move
    // handler tells a scroll from a tap.
    area->setTouchBegan([this](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
        if (!node->isTouchInNode(touch)) return false;
        moved_ = false;
        start_ = touch->getLocation();
        return true;
    });
    area->setTouchMoved([this](CommonUtils::ButtonNode*, engine::Touch* touch, engine::Event*) {
        // Only vertical travel counts, as the list scrolls vertically. From a start at y 100,
        // moving to 110 is still a tap and 111 is a drag. The flag stays set for the rest of the
        // touch, so coming back to the start does not turn a drag into a tap.
        if (std::fabs(touch->getLocation().y - start_.y) > 10) moved_ = true;
    });
    area->setTouchEnded([this](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
        const bool tap = !moved_ && node->isTouchInNode(touch);
        moved_ = false;
        if (!tap) return;
        // Observers run inside the two posts and may remove this icon from the tree; the reference
        // keeps it alive until the portrait and tick have been updated.
        engine::RefPtr<ExpeditionGeneralIcon> keep(this);
        auto* centre = engine::NotificationCenter::getInstance();
        // The order matters: the unselect post reaches this icon too, so its own mark and tick
        // must be set after it, or they would be cleared at once.
        centre->postNotification(kUnselect);
        centre->postNotification(kSelect, engine::Integer::create(general_));
        portrait_->setMark(true);
        tick_->setVisible(true);
    });
    addChild(area);
    tick_ = CommonUtils::loadSprite("dui_gou_03.png");
    tick_->setPosition(19, -10);
    tick_->setVisible(false);
    addChild(tick_, 3);
    setContentSize(size);
    return true;
}

// The observer is held only while the icon is on stage. onExit removes it, so the captured pointer
// is not called after the icon has left.
void ExpeditionGeneralIcon::onEnter() {
    engine::Node::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kUnselect, [this](engine::Ref*) { unselect(); });
}

void ExpeditionGeneralIcon::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Node::onExit();
}

void ExpeditionGeneralIcon::unselect() {
    tick_->setVisible(false);
    portrait_->setMark(false);
}

// ---------------------------------------------------------------- chooser

ExpeditionGeneralSelectView* ExpeditionGeneralSelectView::create(std::function<void(int)> start, int priority,
                                                                 int nation) {
    return engine::make<ExpeditionGeneralSelectView>(&ExpeditionGeneralSelectView::init, std::move(start), priority,
                                                     nation);
}

// Sets up the panel, its two buttons and the scroll list, then fills the list. The icon container
// and scroll view must exist before showGeneralList, which writes to both.
bool ExpeditionGeneralSelectView::init(std::function<void(int)> start, int priority, int nation) {
    engine::Layer::init();
    setName("ExpeditionGeneralSelectView");
    controlPriority_ = priority - 10;
    start_ = std::move(start);
    hollin::takeTouches(this, priority);
    auto* container = engine::Node::create();
    container->setName("container");
    container->setPosition(751, 294);
    addChild(container);
    container->addChild(CommonUtils::loadSprite("bac_yuan_zheng_08.png"));
    // Leaves the chooser without calling the start callback, so a general already picked is
    // dropped.
    if (auto* back = activities::button(
            "return", "but_kai_shi_yuan_zheng.png", "but_kai_shi_yuan_zheng_down.png", [this] { removeFromParent(); },
            controlPriority_, "txt_fan_hui_yuan_zheng.png")) {
        back->setPosition(-110, -150);
        container->addChild(back, 2);
    }
    if (auto* go = activities::button(
            "start", "but_fan_hui_yuan_zheng.png", "but_fan_hui_yuan_zheng_down.png",
            [this] {
                // The callback may itself take this view down; the reference keeps it valid for
                // the removeFromParent that follows.
                engine::RefPtr<ExpeditionGeneralSelectView> keep(this);
                fireSelect();
                // Passes 0 when no general was picked, so the callback has to handle that value.
                // An empty callback is skipped and the view still closes.
                if (start_) start_(chosen_);
                removeFromParent();
            },
            controlPriority_, "txt_kai_shi_zheng_tao.png")) {
        go->setPosition(110, -150);
        container->addChild(go, 2);
    }
    icons_ = engine::Node::create();
    icons_->setName("icons");
    scroll_ = engine::ScrollView::create(engine::Size(395, 225), icons_);
    scroll_->setName("scroll");
    scroll_->setDirection(engine::ScrollViewDirection::Vertical);
    scroll_->setTouchPriority(controlPriority_);
    // Half the 395 width to the left of the container's origin, which centres the list
    // horizontally.
    scroll_->setPosition(-197.5f, -110);
    container->addChild(scroll_, 1);
    chosen_ = 0;
    showGeneralList(CExpeditionConfig::Self()->getGeneralList(), nation);
    return true;
}

void ExpeditionGeneralSelectView::onEnter() {
    engine::Layer::onEnter();
    // An argument that is not a boxed integer is ignored and leaves the earlier choice in place.
    engine::NotificationCenter::getInstance()->addObserver(this, kSelect, [this](engine::Ref* object) {
        if (auto* id = dynamic_cast<engine::Integer*>(object)) selectedGeneral(id->getValue());
    });
}

void ExpeditionGeneralSelectView::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

// Records the id without touching the icons; the tapped icon draws its own tick. The choice takes
// effect when the start button reads it.
void ExpeditionGeneralSelectView::selectedGeneral(int general) {
    chosen_ = general;
    fireSelect();
}

// Rebuilds the grid, four icons to a row, in the order chooserOrder gives from the levels and
// nations. Icons are first placed downwards from y 0, then shifted up by the final content height,
// which is known only after the last one.
void ExpeditionGeneralSelectView::showGeneralList(const std::vector<int>& generals, int nation) {
    engine::log("@@ XPED : Requesting General List for nation %d.", nation);
    GeneralLevel* levels = GeneralLevel::Self();
    shown_ = expedition::chooserOrder(
        generals, nation, [levels](int g) { return levels->getGeneralLevel(g); }, nationOf);
    icons_->removeAllChildren();
    float height = 110;
    std::vector<ExpeditionGeneralIcon*> placed;
    for (size_t j = 0; j < shown_.size(); ++j) {
        ExpeditionGeneralIcon* icon = ExpeditionGeneralIcon::create(shown_[j], controlPriority_ + 1);
        // The index still advances, so a general whose icon cannot be made leaves a gap in the
        // grid.
        if (!icon) continue;
        engine::Size size = icon->getContentSize();
        // The integer division j / 4 gives the row and j % 4 the column. With an icon 80 high,
        // index 5 is in row 1, column 1: the row offset is 102, y is -157 and the height becomes
        // 212. After the shift its row sits at y 55 and the first row at 157.
        float rowOffset = (size.height + 22) * static_cast<float>(j / 4);
        icon->setPosition((size.width + 19) * static_cast<float>(j % 4) + 53, -rowOffset - 55);
        icons_->addChild(icon);
        placed.push_back(icon);
        height = rowOffset + 110;
    }
    // The icons were placed from the top down: the content starts at its top.
    for (ExpeditionGeneralIcon* icon : placed) icon->setPositionY(icon->getPositionY() + height);
    scroll_->setContentSize(engine::Size(395, height));
    // Lines up the content's top with the top of the 225-high window, so the list opens at its
    // first row. A height of 400 gives an offset of -175; a height of 110, which an empty list
    // also has, gives 115.
    scroll_->setContentOffset(engine::Vec2(0, 225 - height));
}

// ---------------------------------------------------------------- reward view

void ExpeditionRewardView::show(const std::vector<std::pair<int, int>>& items, int general, int flag) {
    engine::Scene* scene = WindowManager::sceneToShowOn("ExpeditionRewardView");
    if (!scene) return;
    ExpeditionRewardView* view = create(nullptr, kRewardPriority);
    if (!view) return;
    view->setReward(items);
    view->setGeneral(general);
    view->setTitle(flag);
    scene->addChild(view, hollin::kOverlayZ);
}

ExpeditionRewardView* ExpeditionRewardView::create(engine::Ref* argument, int priority) {
    return engine::make<ExpeditionRewardView>(&ExpeditionRewardView::init, argument, priority);
}

// Builds the frame and the empty title, general and reward nodes; the boxed argument is not used.
// The content comes later from setReward, setGeneral and setTitle.
bool ExpeditionRewardView::init(engine::Ref*, int priority) {
    engine::Layer::init();
    setName("ExpeditionRewardView");
    controlPriority_ = priority - 10;
    hollin::takeTouches(this, priority);
    addChild(dark());
    container_ = engine::Node::create();
    container_->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    addChild(container_);
    container_->addChild(social::nineSlice("ren_wu_xin_xi_hua_wen.png", engine::Size(520, 348)));
    for (float y : {120.f, -60.f}) {
        auto* line = CommonUtils::loadSprite("tiao_hua_wen_05.png");
        line->setPosition(0, y);
        container_->addChild(line);
    }
    auto* frame = social::nineSlice("jiu_gong_ge_jun_shi_zhuan_shu.png", engine::Size(321, 157));
    frame->setPosition(60, 30);
    container_->addChild(frame);
    // One plate lies behind the general at x -180, the other behind the rewards, centred on their
    // frame at x 60.
    for (float x : {-180.f, 60.f}) {
        auto* plate = CommonUtils::loadSprite("bac_tan_chu_kuang_001.png");
        plate->setPosition(x, 30);
        container_->addChild(plate);
    }
    auto* caption = CommonUtils::loadSprite("txt_zhan_li_pin.png");
    caption->setPosition(60, 100);
    container_->addChild(caption);
    if (auto* ok = activities::button(
            "confirm", "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu_down.png",
            [this] { removeFromParent(); }, controlPriority_, "you_xiang_que_ding_zi.png")) {
        ok->setPosition(0, -130);
        container_->addChild(ok, 5);
    }
    title_ = engine::Node::create();
    title_->setName("title");
    container_->addChild(title_, 6);
    general_ = engine::Node::create();
    general_->setName("general");
    general_->setPosition(-180, 30);
    container_->addChild(general_, 2);
    rewards_ = engine::Node::create();
    rewards_->setName("rewards");
    rewards_->setPosition(-10, 30);
    container_->addChild(rewards_, 2);
    // The box is 23 wide for a font size of 20, so a name in full-width characters wraps after
    // each one and reads downwards beside the portrait.
    name_ = engine::LabelTTF::create("", activities::kFont, 20, engine::Size(23, 120), engine::TextAlignment::Center,
                                     engine::VerticalTextAlignment::Center);
    name_->setName("generalName");
    name_->setColor(kPale);
    name_->setPosition(-240, 30);
    container_->addChild(name_, 3);
    return true;
}

// Clears the old cards first, so it can be called again. An item whose card cannot be made keeps
// its slot and its name; one without a table row gets an empty name.
void ExpeditionRewardView::setReward(const std::vector<std::pair<int, int>>& items) {
    rewards_->removeAllChildren();
    for (size_t i = 0; i < items.size(); ++i) {
        // Cards are 145 apart, counted from the rewards node at x -10: the first two stand at -10
        // and 135 in the container, inside the frame that spans -100.5 to 220.5.
        const float x = static_cast<float>(i) * 145;
        if (CItemAvatar* card = CItemAvatar::create(items[i].first, items[i].second, false, false, controlPriority_)) {
            card->setPosition(x, 0);
            rewards_->addChild(card);
        }
        const CItem* item = GameData::ItemData()->getElementByID(items[i].first);
        auto* name = activities::label(item ? item->getName() : "", 22, kPale);
        name->setPosition(x, -65);
        rewards_->addChild(name);
    }
}

// An unknown general ends with an empty name, so no name from an earlier call is left behind.
void ExpeditionRewardView::setGeneral(int general) {
    general_->removeAllChildren();
    if (auto* portrait = GeneralItemAvatar::create(general)) general_->addChild(portrait);
    const CGeneral* row = GameData::GeneralData()->getElementByID(general);
    name_->setString(row ? row->getName() : "");
}

// Any nonzero flag gives the great result: medal 4, with the glow and the turning flash behind it.
// Zero gives medal 3 at another position and leaves both effects invisible.
void ExpeditionRewardView::setTitle(int flag) {
    title_->removeAllChildren();
    const bool great = flag != 0;
    medal_ = great ? 4 : 3;
    title_->setPosition(activities::fromCentre(great ? 271 : 248, great ? 21.5f : 36.5f));
    auto* medal = engine::make<BattleClearAnimate>(&BattleClearAnimate::init);
    medal->setName("medal");
    title_->addChild(medal, 3);
    medal->playerAnimate(medal_, [] {});
    auto* glow = CommonUtils::loadSprite("wu_jiang_chu_guang.png");
    glow->setScale(0.4f);
    // The glow and the flash start fully transparent in both cases; only the great branch below
    // fades them in.
    glow->setOpacity(0);
    title_->addChild(glow, 2);
    auto* flash = CommonUtils::loadSprite("wu_jiang_flash.png");
    flash->setName("flash");
    flash->setScale(0.5f);
    flash->setOpacity(0);
    title_->addChild(flash, 1);
    if (!great) return;
    glow->runAction(engine::FadeIn::create(0.3f));
    flash->runAction(engine::FadeIn::create(0.3f));
    // 720 degrees in 8 seconds is a steady 90 degrees a second, repeated for as long as the node
    // lives.
    flash->runAction(engine::RepeatForever::create(engine::RotateBy::create(8, 720)));
}

// ---------------------------------------------------------------- dispatch

DispatchRows dispatchRows(int accountLevel, int vipLevel) {
    DispatchRows rows;
    const CSystemUnlock* unlock = GameData::SystemUnlockData()->getElementByID(kExtraGeneralUnlock);
    rows.level = unlock ? unlock->getOpenLevel() : 0;
    std::vector<int> counts;
    for (int v = 0; v <= kTopVip; ++v) {
        const CVipLevel* row = CVipLevelData::Self()->getElementByID(v);
        // The position in the list is the VIP level, so a missing row must still add an entry.
        // Skipping it would shift the levels after it down by one.
        counts.push_back(row ? row->getExpeditionMaxGenCount() : 0);
    }
    std::tie(rows.vip1, rows.vip2) = expedition::dispatchVipLevels(counts);
    // The row check matters because a missing row leaves the level at 0, which any account of
    // level 0 or more would pass.
    rows.reached[0] = unlock && accountLevel >= rows.level;
    // A negative level means that no VIP level fits. Without the first test a value of -1 would
    // count as reached for a user at VIP 0.
    rows.reached[1] = rows.vip1 >= 0 && vipLevel >= rows.vip1;
    rows.reached[2] = rows.vip2 >= 0 && vipLevel >= rows.vip2;
    return rows;
}

engine::Layer* ExpeditionDispatch::create(engine::Ref*, int priority) {
    return engine::make<ExpeditionDispatch>(&ExpeditionDispatch::init, priority);
}

// Reads the user's levels once and builds the whole popup from them, so a later change of level
// shows only when the popup is created again.
bool ExpeditionDispatch::init(int priority) {
    engine::Layer::init();
    const int control = priority - 1;
    hollin::takeTouches(this, priority);
    addChild(dark());
    auto* container = engine::Node::create();
    container->setName("container");
    container->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    addChild(container);
    container->addChild(social::nineSlice("ren_wu_xin_xi_hua_wen.png", engine::Size(520, 348)));
    auto* title = CommonUtils::loadSprite("txt_zeng_jia_pai_qian_shang_xian_02.png");
    title->setPosition(0, 150);
    container->addChild(title);
    auto* line = CommonUtils::loadSprite("tiao_hua_wen_05.png");
    line->setPosition(0, 125);
    container->addChild(line);
    container->addChild(social::nineSlice("jiu_gong_ge_jun_shi_zhuan_shu.png", engine::Size(455, 159)));
    auto* mark = CommonUtils::loadSprite("jun_tuan_san_jie_biao.png");
    mark->setPosition(-200, 100);
    container->addChild(mark);

    DB_User* user = DB_User::GetData();
    DispatchRows rows = dispatchRows(user->getLevel(), user->getVipLevel());
    // Each row text is looked up whole; a VIP level no row reaches shows "-".
    auto vipText = [](int level) {
        return activities::text("达到VIP等级") + (level >= 0 ? std::to_string(level) : std::string("-"));
    };
    // The order must match the reached flags of dispatchRows, as the loop below uses one index for
    // both.
    rowTexts_ = {formatText(activities::text("达到%d级"), rows.level), vipText(rows.vip1), vipText(rows.vip2)};
    UIConfig* layout = UIConfig::Self();
    for (int i = 0; i < 3; ++i) {
        // The rows stand at y 50, 0 and -50.
        const float y = 50.f - 50.f * static_cast<float>(i);
        auto* plate = CommonUtils::loadSprite("bac_tan_chu_kuang_001.png");
        plate->setPosition(0, y);
        container->addChild(plate);
        auto* text = activities::label(rowTexts_[static_cast<size_t>(i)], 22, kRowColour);
        text->setName("row" + std::to_string(i));
        text->setPosition(-120, y);
        container->addChild(text, 2);
        auto* caption = activities::label(activities::text("/派遣数量"), 22, kRowColour);
        // The layout keys come in three runs of three: 1 to 3 for the captions, 4 to 6 for the
        // "+1" labels and 7 to 9 for the status. The middle row, i = 1, thus uses ttf2, ttf5 and
        // ttf8.
        caption->setPosition(layout->getData("ExpeditionDispatch_ttf" + std::to_string(i + 1)).position);
        container->addChild(caption, 2);
        auto* plus = activities::label("+1", 22, kGreen);
        plus->setPosition(layout->getData("ExpeditionDispatch_ttf" + std::to_string(i + 4)).position);
        container->addChild(plus, 2);
        const bool reached = rows.reached[i];
        auto* status = activities::label(activities::text(reached ? "已达到" : "未达到"), 22, reached ? kGreen : kRed);
        status->setName("status" + std::to_string(i));
        status->setPosition(layout->getData("ExpeditionDispatch_ttf" + std::to_string(i + 7)).position);
        container->addChild(status, 2);
    }
    // This popup is closed through the window manager, unlike the chooser and the reward view,
    // which remove themselves from their parent.
    if (auto* close = activities::button(
            "close", "jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png",
            [] { WindowManager::Self()->goBack(nullptr); }, control)) {
        close->setPosition(240, 160);
        container->addChild(close, 5);
    }
    // Goes to the VIP page with replaceWindow, so the page takes this popup's place instead of
    // opening over it.
    if (auto* recharge = activities::button(
            "recharge", "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu_down.png",
            [] { WindowManager::Self()->replaceWindow(CLayerVipPage::create); }, control,
            "txt_qian_wang_chong_zhi.png")) {
        recharge->setPosition(0, -130);
        container->addChild(recharge, 5);
    }
    return true;
}
