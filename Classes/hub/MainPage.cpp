/*
 * Builds the hub's town: a wide strip of buildings that scrolls sideways, two backdrop strips
 * moved along with it, and fixed panels, menu row, ring and chat button on top. The node tree is
 * built once in initPage from the tables below, while onEnter and onExit take and give up touches
 * and observers. A tap on a building runs from its touch area through buildingTouchEnded, which
 * sorts out drags, to openBuilding, which checks the level and hands a window to WindowManager.
 * Red dots follow GameTips, and a timer that re-arms itself shows a speech bubble now and then.
 */
#include "hub/MainPage.h"

#include <cmath>
#include <random>

#include "base/CLanguage.h"
#include "base/TextFormat.h"
#include "base/WindowEntry.h"
#include "data/CGlobalConfig.h"
#include "data/CProgressData.h"
#include "data/CScreenplay.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "generals/CLayerQuest.h"
#include "hub/CLayerAccount.h"
#include "hub/CLayerGoldMint.h"
#include "hub/HubRules.h"
#include "hub/MainMenuButtons.h"
#include "model/CExpeditionConfig.h"
#include "model/DB_User.h"
#include "model/ServiceCalls.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "shell/GameTips.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/UserInfoPanel.h"

namespace {

// The page is laid out for a view of 1136 by 640. The fixed positions further down count on it,
// and so does the test for which bubbles are on screen.
constexpr float kViewWidth = 1136.f;
constexpr float kViewHeight = 640.f;
constexpr const char* kContentOffset = "MainPageContentOffset";
constexpr const char* kExpeditionTip = "ExpeditionTipChange";
constexpr const char* kRedDot = "zhu_jie_mian_hong_dian.png";

// One building of the town, in coordinates of the scrolled strip and not of the screen. The
// animation name does three jobs: it picks the animation, names the touch area and is the key
// openBuilding branches on, so a rename has to be made in openBuilding and addBuildings too.
// unlockRow is an ID in SystemUnlockData, not a level.
struct Building {
    const char* animation;
    float x, y;
    int figure;  // 0: none
    float figureX, figureY, figureScale;
    float areaX, areaY, areaW, areaH;  // areaW 0: no touch area
    const char* label;
    float labelX;
    int unlockRow;  // 0: open from the start
};

const Building kBuildings[] = {
    {"chu_zheng", 149, 191, 110029, 248, 101, 1.2f, 159, 191, 254, 244, "zhu_xin_jie_ming_chu_zheng_txt.png", 124, 0},
    {"jiu_guan", 455.5f, 182.5f, 110006, 558, 101, 1, 465.5f, 187.5f, 229, 213, "zhu_xin_jie_ming_jiu_guan_txt.png",
     481, 0},
    {"jie_liang_dao", 832, 180.5f, 110010, 930, 101, 1, 812, 180.5f, 268, 223, "zhu_xin_jie_ming_jun_xie_ku_txt.png",
     831, 1},
    {"lian_wu_chang", 1152, 183.5f, 110025, 1270, 101, 1, 1177, 183.5f, 292, 233,
     "zhu_xin_jie_ming_yan_wu_chang_txt.png", 1159, 6},
    {"chuan_song", 1493.5f, 180, 110034, 1630, 98, 1, 1493.5f, 180, 253, 234, "zhu_xin_jie_ming_zhui_ji_zhan_txt.png",
     1499, 3},
    {"yuan_zheng", 1875.5f, 180.5f, 110031, 1997, 86, 1, 1875.5f, 220.5f, 291, 289,
     "zhu_xin_jie_ming_yuan_zheng_txt.png", 1874, 7},
    {"ming_jiang_shi_lian", 2213, 194.5f, 110030, 2312, 101, 1, 2213, 194.5f, 214, 235,
     "zhu_xin_jie_ming_ming_jiang_shi_lian_txt.png", 2224, 2},
    {"jian_zao_zhong", 2501, 144.5f, 0, 0, 0, 1, 0, 0, 0, 0, nullptr, 0, 0},
};

// Speech bubbles, also in strip coordinates, so they scroll with the buildings. They are not tied
// to rows of kBuildings; randomshowText picks among them by position alone.
const struct {
    const char* image;
    float x, y;
} kBubbles[] = {
    {"zhu_jie_mian_NPC_txt_01.png", 358.5f, 305.5f},  {"zhu_jie_mian_NPC_txt_02.png", 681.5f, 320.5f},
    {"zhu_jie_mian_NPC_txt_03.png", 1013.5f, 336.5f}, {"zhu_jie_mian_NPC_txt_07.png", 1338.5f, 305.5f},
    {"zhu_jie_mian_NPC_txt_04.png", 1707.5f, 326.5f}, {"zhu_jie_mian_NPC_txt_09.png", 2091.5f, 327.5f},
    {"zhu_jie_mian_NPC_txt_05.png", 2411.5f, 327.5f},
};

// Gives a pointer into the static table, which stays valid, or null for a name that isn't in it.
const Building* buildingNamed(const std::string& name) {
    for (const Building& b : kBuildings)
        if (name == b.animation) return &b;
    return nullptr;
}

void open(const WindowFactory& factory, engine::Ref* argument = nullptr) {
    WindowManager::Self()->addWindow(factory, argument);
}

void select() { NewGameGuideManager::Self()->fireTrigger("select"); }

}  // namespace

// The default draws from both ends inclusive, so random()(8, 10) can give 8, 9 or 10. The lower
// bound must not exceed the upper one, which is why randomshowText asks only when it has at least
// one bubble.
hollin::Seam<int(int, int)>& MainPage::random() {
    static hollin::Seam<int(int, int)> seam{"MainPage random", [](int lo, int hi) {
                                                std::random_device device;
                                                std::mt19937 generator(device());
                                                return std::uniform_int_distribution<int>(lo, hi)(generator);
                                            }};
    return seam;
}

MainPage* MainPage::create(engine::Ref* argument, int priority) {
    return engine::make<MainPage>(&MainPage::initPage, argument, priority);
}

bool MainPage::initPage(engine::Ref* argument, int priority) {
    if (!initWindow(argument, priority)) return false;
    setName("MainPage");
    initWithUI();
    // Registered at creation and not in onEnter, so a posted offset can move the town before the
    // page is shown. It comes after initWithUI because the handler uses scroll_ unchecked.
    engine::NotificationCenter::getInstance()->addObserver(this, kContentOffset,
                                                           [this](engine::Ref* x) { setContentOffset(x); });
    return true;
}

// Fills a layer with copies of one image from left to right. With an image 512 wide and a size of
// 1400, ceil(1400 / 512) gives 3 copies, placed at 0, 511.5 and 1023. The half unit of overlap
// keeps a gap from showing between neighbours.
engine::Layer* MainPage::tileBG(const std::string& image, const engine::Size& size) {
    auto* layer = engine::Layer::create();
    layer->setContentSize(size);
    const engine::SpriteFrame* frame = CommonUtils::loadSpriteFrame(image);
    const float w = frame ? frame->getOriginalSize().width : 0.f;
    // A frame that is missing or has next to no width would make the division below meaningless,
    // so the caller gets an empty layer that still has the requested size.
    if (w <= 0.5f) return layer;
    const int copies = static_cast<int>(std::ceil(size.width / w));
    for (int i = 0; i < copies; ++i) {
        auto* tile = CommonUtils::loadSprite(image);
        tile->setAnchorPoint(engine::Vec2(0, 0));
        tile->setPosition(static_cast<float>(i) * (w - 0.5f), 0);
        layer->addChild(tile);
    }
    return layer;
}

// Builds the whole node tree. The order matters in several places: the strips exist before the
// scroll view reports to the page, the buildings layer before anything is put on it, and the dots
// before they are refreshed.
void MainPage::initWithUI() {
    town_ = tileBG("zhu_xin_jie_ming_bei_1.png", engine::Size(kTownWidth, kTownHeight));
    town_->setName("townStrip");
    town_->setContentSize(engine::Size(kTownWidth, kTownHeight));
    scroll_ = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight), town_);
    scroll_->setName("town");

    middle_ = engine::Layer::create();
    middle_->setName("middleStrip");
    middle_->setContentSize(engine::Size(kMiddleWidth, 263));
    middle_->setPosition(0, 275);
    auto* middleImage = CommonUtils::loadSprite("zhu_xin_jie_ming_bei_7.png");
    middleImage->setAnchorPoint(engine::Vec2(0, 0));
    middle_->addChild(middleImage);
    far_ = engine::Layer::create();
    far_->setName("farStrip");
    far_->setContentSize(engine::Size(kFarWidth, 258));
    // 382 plus the height of 258 makes 640, so the far strip's box ends exactly at the top edge of
    // the view.
    far_->setPosition(0, 382);
    auto* farImage = CommonUtils::loadSprite("zhu_xin_jie_ming_bei_10.png");
    farImage->setAnchorPoint(engine::Vec2(0, 0));
    far_->addChild(farImage);
    buildings_ = engine::Layer::create();
    buildings_->setName("buildings");
    menu_ = engine::Layer::create();
    menu_->setName("menu");

    // These three share the default z order, so the order of adding decides: far strip at the
    // back, middle strip over it, town in front. The panels follow at 100, the ring at 200, the
    // menu at 300 and top_ at 400.
    addChild(far_);
    addChild(middle_);
    addChild(scroll_);
    // Inside the scroll view's container, so buildings, dots and bubbles move with the town, while
    // the menu layer is the page's own child and stays put.
    scroll_->getContainer()->addChild(buildings_, 1);
    addChild(menu_, 300);
    top_ = engine::Layer::create();
    addChild(top_, 400);
    strips_ = {town_, middle_, far_};

    setTag(kTag);
    scroll_->setDirection(engine::ScrollViewDirection::Horizontal);
    scroll_->setPosition(0, 0);
    // From here on a scroll can call scrollViewDidScroll, which uses middle_ and far_ without a
    // check, so both must have been made by now.
    scroll_->setDelegate(this);
    scroll_->setTouchPriority(kScrollPriority);
    scroll_->setViewSize(engine::Size(kViewWidth, kViewHeight));
    scroll_->setContentSize(engine::Size(kTownWidth, kViewHeight));
    // Without bouncing, the town can't be pulled past its ends and show what lies beyond the
    // strip.
    scroll_->setBounceable(false);

    const float h = kViewHeight;
    ring_ = RotationButton::create();
    ring_->setPosition(kViewWidth - 17, 59);
    addChild(ring_, 200);
    struct Piece {
        engine::Node* node;
        float x, y;
    } pieces[] = {{UserInfoPanelMoney::create(), 916.5f, h - 36.5f},
                  {UserInfoPanelEnergy::create(), 682, h - 36.5f},
                  {UserInfoPanelRMB::create(), 446, h - 36.5f},
                  {engine::make<UserInfoPanelVIP>(&UserInfoPanelVIP::init), 247, h - 38}};
    // A panel that could not be created is left out, and the others keep their places because the
    // positions are absolute.
    for (const Piece& p : pieces) {
        if (!p.node) continue;
        p.node->setPosition(p.x, p.y);
        addChild(p.node, 100);
    }
    auto* avatar = engine::make<UserInfoPanelAvatar>([this](UserInfoPanelAvatar* a) {
        // The portrait is the page's own child: its action holds no reference
        // to the page.
        return a->init(engine::CallFunc::create([this] { accountInfo(); }), kChildPriority);
    });
    if (avatar) {
        avatar->setName("avatar");
        avatar->setPosition(87.5f, h - 78);
        addChild(avatar, 100);
    }

    addBuildings();
    addMenuRow();

    auto* chat = ChatRoomButton::create("zhu_jie_mian_liao.png");
    chat->setPosition(12.5f, 7.5f);
    menu_->addChild(chat);
    recruitingDot_ = CommonUtils::loadSprite(kRedDot);
    recruitingDot_->setName("recruitingDot");
    recruitingDot_->setPosition(421.5f, 379.5f);
    buildings_->addChild(recruitingDot_, 50);
    expeditionDot_ = CommonUtils::loadSprite(kRedDot);
    expeditionDot_->setName("expeditionDot");
    expeditionDot_->setPosition(1815.5f, 379.5f);
    buildings_->addChild(expeditionDot_, 50);
    // Sets the starting state of both dots. Both methods return at once while their dot is null,
    // so these calls must come after the sprites are made.
    refreshRecruitingDot();
    expeditionHighlightCallBack();

    initTextList();
    // New sprites are opaque, so without this the bubbles would all show until the first timer
    // runs out.
    hideTextList();
    ActionRandomshowText();
}

// Puts the town together in the buildings layer: animation at z 1, figure at 2, touch area at 3,
// label at 4, with the dots at 50 and the bubbles at 100 added elsewhere. A missing animation or
// figure doesn't stop the rest, so such a building can still be tapped.
void MainPage::addBuildings() {
    const std::string language = CLanguage::Self()->getData("cLang");
    for (const Building& b : kBuildings) {
        // The animation set is chosen by the current language, since its name ends in the cLang
        // value.
        SKAnimationSprite* animation =
            SKAnimationSprite::create("zhu_ye_jian_zhu_" + language, "main_page_" + language);
        if (animation) {
            animation->setName(std::string(b.animation) + "Animation");
            animation->setNeedHideAfterEnd(false);
            animation->setNeedResetAfterEnd(false);
            animation->setPosition(b.x, b.y);
            if (!animation->setAnimationByName(b.animation, true))
                engine::log("@@ HUB: the town has no animation %s", b.animation);
            buildings_->addChild(animation, 1);
        }
        if (b.figure) {
            if (BattleSKPlayerSprite* figure =
                    BattleSKPlayerSprite::create(b.figure, BattleUnitLocation_OutsideBattle)) {
                figure->changeDirection(1);
                figure->setPosition(b.figureX, b.figureY);
                figure->setScale(b.figureScale);
                buildings_->addChild(figure, 2);
            } else {
                engine::log("@@ HUB: no figure %d beside %s", b.figure, b.animation);
            }
        }
        if (b.areaW > 0) {
            CommonUtils::ButtonNode* area = CommonUtils::ButtonNode::create(engine::Size(b.areaW, b.areaH));
            area->setName(b.animation);
            area->setPosition(b.areaX, b.areaY);
            area->setPriority(kChildPriority);
            // The callback outlives this loop, so it captures its own copy of the name. The bare
            // page pointer is enough because the area belongs to the page's own tree.
            const std::string name = b.animation;
            area->setTouchEnded([this, name](CommonUtils::ButtonNode* node, engine::Touch* touch, engine::Event*) {
                buildingTouchEnded(node, touch, name);
            });
            buildings_->addChild(area, 3);
        }
        // Done for one row only, so the page registers a single observer. The dot is made after
        // this method returns, which is one reason refreshRecruitingDot checks for null.
        if (std::string(b.animation) == "jiu_guan")
            GameTips::Self()->addObserver(this, [this] { refreshRecruitingDot(); });
    }
    for (const Building& b : kBuildings) {
        if (!b.label) continue;
        auto* label = CommonUtils::loadSprite(b.label);
        label->setPosition(b.labelX, 369);
        buildings_->addChild(label, 4);
    }
}

void MainPage::addMenuRow() {
    const float h = kViewHeight;
    struct Entry {
        MainMenuButton* button;
        const char* name;
        float x, y;
    };
    // The buttons get no callback, as their classes override clickEvent. Positions are in screen
    // coordinates, since the menu layer doesn't scroll.
    std::vector<Entry> row = {
        {createMenuButton<MMBRegistration>("zhu_jie_mian_qian_dao.png", "zhu_jie_mian_qian_dao.png"), "signIn", 224.5f,
         h - 109.5f},
        {createMenuButton<MMBGameEvent>("zhu_xin_jie_ming_jing_cai_huo_dong.png",
                                        "zhu_xin_jie_ming_jing_cai_huo_dong.png"),
         "timedEvents", 319.5f, h - 107.5f},
        {createMenuButton<MMBRecharge>("zhu_xin_jie_ming_chong_zhi.png", "zhu_xin_jie_ming_chong_zhi.png"), "recharge",
         414.5f, h - 111},
        {createMenuButton<MMBGetEnergy>("zhu_jie_mian_ling_ti_li.png", "zhu_jie_mian_ling_ti_li.png"), "getEnergy", 497,
         h - 111},
        {createMenuButton<MMBFirst>("zhu_jie_mian_shou_chong.png", "zhu_jie_mian_shou_chong.png"), "firstBuy", 590,
         h - 109.5f},
    };
    // The social-page button only while the recommendation time lies ahead.
    if (hub::recommendationAhead(CGlobalConfig::Self()->getData("RecommendTime"), DB_User::GetData()->getTime()))
        row.push_back(
            {createMenuButton<MMBFaceBook>("zhu_jie_mian_zan.png", "zhu_jie_mian_zan.png"), "social", 673, h - 109.5f});
    for (const Entry& e : row) {
        if (!e.button) continue;
        e.button->setName(e.name);
        e.button->setPosition(e.x, e.y);
        menu_->addChild(e.button);
    }
}

// The expedition observer is added on entering, because onExit drops the page's observers.
void MainPage::onEnter() {
    HubWindowLayer::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kExpeditionTip,
                                                           [this](engine::Ref* o) { expeditionHighlightCallBack(o); });
    hollin::takeTouches(this, kPagePriority, false);
}

// The observers hold a bare pointer to the page, so they must be gone before it can be freed; a
// notification after that would call into a dead object. GameTips keeps its own list and needs a
// separate removal, skipped when peek gives null.
void MainPage::onExit() {
    setTouchEnabled(false);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (GameTips* tips = GameTips::peek()) tips->removeObserver(this);
    HubWindowLayer::onExit();
}

// The two backdrop strips are children of the page and not of the scroll view, so they would stand
// still without this. Each gets its position from the same offset but its own width, which lets
// them travel different distances from the town.
void MainPage::scrollViewDidScroll(engine::ScrollView* view) {
    const float x = view->getContentOffset().x;
    middle_->setPositionX(hub::stripX(x, kTownWidth, kViewWidth, kMiddleWidth));
    far_->setPositionX(hub::stripX(x, kTownWidth, kViewWidth, kFarWidth));
}

// Takes the distance from the town's left end as a positive number and negates it, as the content
// moves left to show what is further right: 500 becomes an offset of -500. It jumps there without
// animation, and an argument that is null or not an Integer is ignored.
void MainPage::setContentOffset(engine::Ref* x) {
    auto* value = dynamic_cast<engine::Integer*>(x);
    if (!value) return;
    scroll_->setContentOffset(engine::Vec2(-static_cast<float>(value->getValue()), 0), false);
}

void MainPage::refreshRecruitingDot() {
    if (!recruitingDot_) return;
    GameTips* tips = GameTips::Self();
    recruitingDot_->setVisible(tips->checkGameTips(GameTipsModules_QuestGems) ||
                               tips->checkGameTips(GameTipsModules_QuestMoney));
}

// The dot is on when at least one of the expedition tips is on. The loop steps through the enum by
// number, so Expedition0 to Expedition3 must stay consecutive; a value put between them would
// light this dot too.
void MainPage::expeditionHighlightCallBack(engine::Ref*) {
    if (!expeditionDot_) return;
    GameTips* tips = GameTips::Self();
    bool on = false;
    for (int m = GameTipsModules_Expedition0; m <= GameTipsModules_Expedition3; ++m)
        on = on || tips->checkGameTips(static_cast<GameTipsModules_>(m));
    expeditionDot_->setVisible(on);
}

void MainPage::accountInfo() {
    ServiceCalls::record("MainPage::accountInfo");
    WindowManager::Self()->addWindow(CLayerAccountInfo::create);
}

// The drag test comes first, because a swipe that scrolled the town can also end inside the area
// it began in and must not open a building. Only the horizontal start and end positions go into
// it, along with whether the guide is showing. After that the finger must still be lifted inside
// the area.
void MainPage::buildingTouchEnded(CommonUtils::ButtonNode* area, engine::Touch* touch, const std::string& name) {
    const bool guide = NewGameGuideManager::Self()->isShowingGuide();
    if (hub::isTownDrag(touch->getStartLocation().x, touch->getLocation().x, guide)) return;
    if (!area->isTouchInNode(touch)) return;
    openBuilding(name);
}

// The first two buildings skip the level check and fire the guide's trigger after their window is
// added. For the others the trigger fires first, so it goes off even when the level turns the
// player away. An unknown name does nothing.
void MainPage::openBuilding(const std::string& name) {
    const Building* b = buildingNamed(name);
    if (!b) return;
    // The page may be closed by what opens.
    engine::RefPtr<MainPage> keep(this);
    WindowManager::Screens& screens = WindowManager::screens();
    if (name == "chu_zheng") {
        open(screens.campaignMap.function());
        select();
        return;
    }
    if (name == "jiu_guan") {
        open([](engine::Ref* argument, int priority) -> engine::Layer* {
            return CLayerQuest::create(argument, priority);
        });
        select();
        return;
    }
    select();
    // The level comes from the unlock table through the building's row, so lian_wu_chang reads the
    // row with ID 6. A missing row counts as level 0.
    const CSystemUnlock* row = GameData::SystemUnlockData()->getElementByID(b->unlockRow);
    const int openLevel = row ? row->getOpenLevel() : 0;
    if (!hub::buildingOpen(DB_User::GetData()->getLevel(), openLevel)) {
        WindowManager::Self()->alert(formatText(CLanguage::Self()->getData("军团等级达到%d级才能进入"), openLevel));
        return;
    }
    if (name == "jie_liang_dao") {
        // The day picks a set by index, but the window is given the set's ID, or 0 when there is
        // none for that index.
        const WeekScreenplay* set =
            CWeekScreenplayData::Self()->getElementByIndex(hub::pillageSetIndex(DB_User::GetData()->getDay()));
        open(screens.pillage.function(), engine::Integer::create(set ? set->id : 0));
    } else if (name == "lian_wu_chang") {
        open(screens.arena.function());
    } else if (name == "chuan_song") {
        open(screens.weeklyEvent.function());
    } else if (name == "yuan_zheng") {
        // The window opens only once the expedition data has been fetched successfully. The
        // callback captures nothing and asks for the screens again, so it doesn't depend on this
        // page or on locals of this call.
        CExpeditionConfig::Self()->getExpeditionInfo([](bool ok) {
            if (ok) open(WindowManager::screens().expedition.function());
        });
    } else if (name == "ming_jiang_shi_lian") {
        open(screens.challenge.function());
    }
}

void MainPage::initTextList() {
    for (const auto& b : kBubbles) {
        auto* bubble = CommonUtils::loadSprite(b.image);
        bubble->setPosition(b.x, b.y);
        buildings_->addChild(bubble, 100);
        bubbles_.push_back(bubble);
    }
}

void MainPage::hideTextList() {
    for (engine::Sprite* bubble : bubbles_) bubble->setOpacity(0);
}

// Arms the talk timer for 8 to 10 seconds. talkArmed_ allows one pending timer at a time, so a
// second call can't start a parallel chain of bubbles.
void MainPage::ActionRandomshowText() {
    if (talkArmed_) return;
    const int wait = random()(8, 10);
    // The action is the page's own and goes with it, so it holds no
    // reference to the page (a page never shown is freed all the same).
    runAction(engine::Sequence::create(engine::DelayTime::create(static_cast<float>(wait)),
                                       engine::CallFunc::create([this] { randomshowText(); })));
    talkArmed_ = true;
}

// Shows one random bubble among those in view, then arms the next round. Nothing is shown when
// none is in view, but the chain goes on.
void MainPage::randomshowText() {
    hideTextList();
    std::vector<engine::Sprite*> visible;
    const float offset = scroll_->getContentOffset().x;
    for (engine::Sprite* bubble : bubbles_) {
        // Turns the strip position into a screen position. At an offset of -1000 the bubble at
        // 1338.5 lands on 338.5 and counts, while the one at 681.5 lands on -318.5 and doesn't.
        const float x = bubble->getPositionX() + offset;
        if (x >= 0.f && x <= kViewWidth) visible.push_back(bubble);
    }
    if (!visible.empty()) {
        engine::Sprite* bubble = visible[static_cast<size_t>(random()(0, static_cast<int>(visible.size()) - 1))];
        bubble->setOpacity(255);
        // The bubble stays for 3 seconds and then vanishes at once, as the fade takes no time.
        // That is well before the next round, which is at least 8 seconds away.
        bubble->runAction(engine::Sequence::create(engine::DelayTime::create(3.f), engine::FadeOut::create(0.f)));
    }
    // Must be cleared before the next call, which would otherwise return at once and end the talk
    // for good.
    talkArmed_ = false;
    ActionRandomshowText();
}
