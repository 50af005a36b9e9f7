/*
 * Builds the window that introduces the current pursuit event: its rules and period, the player's
 * merit with the next merit reward, and the player's rank with its reward. The window holds a
 * scroll view, which holds one tall page. The page measures the introduction text first, lays out
 * its three parts from that height, then reads the user's figures and fills the parts. Its buttons
 * open nothing themselves. They send a notification whose payload starts with a kind number and a
 * percent sign, and the window, registered as listener between onEnter and onExit, opens the
 * matching popup.
 */
#include "campaign/CLayerEventEntrance.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"
#include "base/UIConfig.h"
#include "campaign/DailyRules.h"
#include "campaign/DailyWidgets.h"
#include "campaign/EventPopups.h"
#include "data/CScreenplay.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "model/DB_User.h"
#include "shell/DialogLayout.h"
#include "widgets/ItemAvatars.h"

namespace {

using daily::layoutAt;
using daily::layoutSize;

constexpr const char* kIntroFont = "FZDaHei-B02S";


void click() { CAudio::Self()->playEffect("click_normal"); }

}  // namespace

// ---------------------------------------------------------------- the page

CLayerEventEntranceGridBox* CLayerEventEntranceGridBox::create(int priority) {
    return engine::make<CLayerEventEntranceGridBox>(
        [priority](CLayerEventEntranceGridBox* box) { return box->init(priority); });
}

// Order matters here: controlPriority_ and event_ are read while the parts are built, and
// initInfoShow writes into threshold_, meritPart_ and rankPart_, which exist only after initUI.
bool CLayerEventEntranceGridBox::init(int priority) {
    if (!engine::Layer::init()) return false;
    controlPriority_ = priority;
    eventId_ = DB_User::GetData()->getCurEventID();
    // An id that is not in the table leaves event_ null. The page is still built: the places that
    // read event_ test it first and fall back to empty text or an empty reward list.
    event_ = GameData::EventScreenplayData()->getElementByID(eventId_);
    if (!event_) engine::log("@@ EVENT: event %d is not in the event table", eventId_);
    initUI();
    initInfoShow();
    return true;
}

// Fixes the page's size before placing anything, because positions count up from the bottom edge
// while the parts are stacked from the top down. The page is as tall as the introduction, the two
// equal parts and three gaps together.
void CLayerEventEntranceGridBox::initUI() {
    const std::string introText = event_ ? event_->getIntroductionText() : std::string();
    // This label is never added to the page. It exists to find how tall the introduction becomes
    // when wrapped at 740; the height of 0 lets it grow with the text.
    auto* measure = engine::LabelTTF::create(introText, font_, 28, engine::Size(740, 0), engine::TextAlignment::Left);
    // The added 690 is the room for the rest of the introduction: the header, the period and the
    // rule lines. A text 100 high gives a panel of 790. Lines added in initIntroPartUI have to fit
    // into this allowance.
    introHeight_ = static_cast<int>(measure->getContentSize().height) + 690;
    contentHeight_ = introHeight_ + 3 * gap_ + 2 * partHeight_;
    setContentSize(engine::Size(static_cast<float>(width_), static_cast<float>(contentHeight_)));
    const float introTop = static_cast<float>(contentHeight_ - gap_);
    auto* back = dialoglayout::panel("bac_big_zhui_ji_zhan_jie_shao.png", 95,
                                     engine::Size(static_cast<float>(width_), static_cast<float>(introHeight_)));
    back->setPosition(width_ / 2.f, introTop - introHeight_ / 2.f);
    addChild(back);
    introBack_ = back;
    intro_ = engine::Node::create();
    intro_->setPosition(0, introTop);
    addChild(intro_);
    // Both tops are top edges, one gap below the block above. Working down, rankTop - partHeight_
    // equals contentHeight_ - introHeight_ - 3 * gap_ - 2 * partHeight_, which is 0, so the rank
    // part ends exactly on the page's bottom edge. Changing a gap here means changing
    // contentHeight_ as well.
    const float meritTop = introTop - introHeight_ - gap_;
    const float rankTop = meritTop - partHeight_ - gap_;
    for (int part = 0; part < 2; ++part) {
        auto* node = engine::Node::create();
        // The node's origin is the part's lower left corner, hence the subtraction of partHeight_
        // from its top. partHeader relies on this when it turns distances from the top into
        // positions.
        node->setPosition(0, (part == 0 ? meritTop : rankTop) - partHeight_);
        auto* picture = CommonUtils::loadSprite("bac_big_zhui_ji_zhan_jie_shao_02.png");
        picture->setPosition(width_ / 2.f, partHeight_ / 2.f);
        node->addChild(picture);
        addChild(node);
        (part == 0 ? meritPart_ : rankPart_) = node;
    }
    // The three builders add to intro_, meritPart_ and rankPart_, so those nodes have to be in
    // place by now.
    initIntroPartUI();
    initAchievePartUI();
    initRankPartUI();
}

// Writes the introduction from top to bottom. intro_ sits on the panel's top edge, so y starts at
// -20 and grows more negative with each line.
void CLayerEventEntranceGridBox::initIntroPartUI() {
    float y = -20;
    // Places one wrapped line at the cursor and moves y down by the line's real height plus 10.
    // Because y is captured by reference, a longer text pushes the later lines down instead of
    // overlapping them. The anchor (0, 1) makes y the line's top edge.
    auto line = [&](const std::string& text, float width, const engine::Color3B& colour = engine::Color3B(0, 0, 0)) {
        auto* l = engine::LabelTTF::create(text, kIntroFont, 28, engine::Size(width, 0), engine::TextAlignment::Left);
        l->setColor(colour);
        l->setAnchorPoint(engine::Vec2(0, 1));
        l->setPosition(50, y);
        intro_->addChild(l);
        y -= l->getContentSize().height + 10;
        return l;
    };
    auto* header = dialoglayout::panel("bac_zhui_ji_zhan_jie_shao_01.png", 20, engine::Size(790, 50));
    // The header is 50 high and placed by its centre, so with y at -20 it is centred at -45 and
    // covers -20 to -70. The step of 70 below then starts the text at -90, 20 under it.
    header->setPosition(width_ / 2.f, y - 25);
    intro_->addChild(header);
    auto* caption = CommonUtils::loadSprite("txt_huo_dong_jie_shao.png");
    caption->setPosition(header->getPosition());
    intro_->addChild(caption);
    y -= 70;
    line(event_ ? event_->getIntroductionText() : std::string(), 720)->setName("introduction");
    line(daily::tr("追击战时间:"), 720);
    DB_User* user = DB_User::GetData();
    const long moments[2] = {user->getCurEventStartTime(), user->getCurEventEndTime()};
    const char* words[2] = {"开始", "结束"};
    period_.clear();
    for (int k = 0; k < 2; ++k) {
        // The stored moment is split into calendar fields, and the weekday is worked out from the
        // date. The result reads date, weekday in brackets, time, then the word for start or end.
        // period_ keeps the start text at index 0 and the end text at 1.
        const TimeFormat t = TimeManager::getInstance()->formatTime(moments[k]);
        const std::string text = daily::periodDate(t.year, t.month, t.day) + " (" +
                                 daily::showWeekDay(daily::calWeekDay(t.year, t.month, t.day)) + ") " +
                                 daily::periodTime(t.hour, t.minute) + " " + daily::tr(words[k]);
        period_.push_back(text);
        line(text, 720)->setName(k == 0 ? "start" : "end");
    }
    line(daily::tr("追击战规则:"), 720);
    line(daily::tr("优势国家-") +
             daily::tr("每期追击战都会有一到两个优势国家,优势国家的武将和部队可以对追击战的敌人造成1.3倍伤害."),
         720);
    line(daily::tr("追击战中,主公获得的战功由三部分构成:"), 720);
    const char* terms[3][2] = {{"通关战功-", "通关战斗后获得的战功"},
                               {"击杀战功-", "击杀敌人后获得的战功"},
                               {"余牌战功-", "击杀每波敌人后剩余的余牌数越多,获得的余牌战功越多"}};
    for (const auto& term : terms) line(daily::tr(term[0]) + daily::tr(term[1]), 620);
}

// Draws the decoration shared by the merit and rank parts, each caption after the strip it lies
// on, and returns the placing function so that the caller goes on adding to the same part.
std::function<void(engine::Node*, float, float)> CLayerEventEntranceGridBox::partHeader(engine::Node* part,
                                                                                        const char* caption,
                                                                                        const char* boxCaption) {
    // Takes y as the distance down from the part's top edge, so 30 lands at partHeight_ - 30. It
    // captures this and part by value because it is used after partHeader has returned.
    auto put = [this, part](engine::Node* n, float x, float y) {
        n->setPosition(x, partHeight_ - y);
        part->addChild(n);
    };
    put(CommonUtils::loadSprite("bac_zhui_ji_zhan_jie_shao_01.png"), width_ / 2.f, 30);
    put(CommonUtils::loadSprite(caption), width_ / 2.f, 30);
    put(CommonUtils::loadSprite("bac_zhui_ji_zhan_jie_shao_03.png"), 200, 120);
    put(CommonUtils::loadSprite(boxCaption), 200, 120);
    put(CommonUtils::loadSprite("bac_zhui_ji_zhan_jie_shao_04.png"), 500, 220);
    return put;
}

void CLayerEventEntranceGridBox::initAchievePartUI() {
    auto put = partHeader(meritPart_, "txt_zhan_gong_jiang_li_02.png", "txt_wo_de_zhan_gong_03.png");
    const float size = static_cast<float>(layoutSize("CLayerEventEntranceGridBox_nextachieveText", 28));
    // The same words are placed twice, black and then red. As put measures downwards, 222 lies two
    // units below 220, and the black copy shows as a shadow under the red one.
    put(daily::label(daily::tr("下一奖励"), font_, size, engine::Color3B(0, 0, 0)), 150, 222);
    put(daily::label(daily::tr("下一奖励"), font_, size, engine::Color3B(164, 31, 34)), 150, 220);
    put(daily::label(daily::tr("需要战功："), font_, 29, engine::Color3B(68, 51, 51)), 520, 120);
    // Created empty because the next threshold is not known yet; initInfoShow sets the text once
    // achieveInfoFunc has found it.
    threshold_ = daily::label("", font_, 28, engine::Color3B(157, 0, 8));
    threshold_->setName("threshold");
    put(threshold_, 640, 120);
    auto* all = daily::button(
        "ji_ce_an_niu.png", "ji_ce_an_niu_down.png", [this] { checkAchievement(); }, controlPriority_ - 100,
        "allMeritRewards");
    all->addChild(CommonUtils::loadSprite("txt_cha_kan_quan_bu.png"));
    put(all, 700, 270);
}

void CLayerEventEntranceGridBox::initRankPartUI() {
    auto put = partHeader(rankPart_, "txt_zhan_gong_pai_ming_jiang_li.png", "txt_wo_de_pai_ming_03.png");
    put(daily::label(daily::tr("当前奖励"), font_, 28, engine::Color3B(0, 0, 0)), 150, 222);
    put(daily::label(daily::tr("当前奖励"), font_, 28, engine::Color3B(164, 31, 34)), 150, 220);
    auto* tiers = daily::button(
        "ji_ce_an_niu.png", "ji_ce_an_niu_down.png", [this] { checkRankBonus(); }, controlPriority_ - 100,
        "allRankRewards");
    tiers->addChild(CommonUtils::loadSprite("txt_cha_kan_quan_bu.png"));
    put(tiers, 560, 120);
    auto* board = daily::button(
        "ji_ce_an_niu.png", "ji_ce_an_niu_down.png", [this] { checkRank(); }, controlPriority_ - 100, "heroBoard");
    board->addChild(CommonUtils::loadSprite("txt_zhan_gong_ying_xiong_bang.png"));
    put(board, 720, 120);
}

// Reads each group of figures before showing it: achieveInfoFunc fills merit_, nextThreshold_ and
// nextItems_, and rankInfoFunc fills rank_ and tierItems_. It adds new labels and avatars without
// removing earlier ones, so it is meant to run once per page.
void CLayerEventEntranceGridBox::initInfoShow() {
    achieveInfoFunc();
    auto* merit = engine::LabelBMFont::create(std::to_string(merit_), "num_huo_dong_sheng_li.fnt");
    merit->setName("merit");
    merit->setScale(0.6f);
    merit->setPosition(layoutAt("CLayerEventEntranceGridBox_myChieve", engine::Vec2(330, 205)));
    meritPart_->addChild(merit);
    threshold_->setString(std::to_string(nextThreshold_));
    itemShowFunc(nextItems_, 0);
    rankInfoFunc();
    // Rank 0 is shown as a dash instead of a number; rank 7 is shown as "7".
    rankLabel_ = engine::LabelBMFont::create(rank_ == 0 ? "-" : std::to_string(rank_), "num_huo_dong_zhu_ye.fnt");
    rankLabel_->setName("rank");
    rankLabel_->setPosition(layoutAt("CLayerEventEntranceGridBox_myRank", engine::Vec2(330, 205)));
    rankPart_->addChild(rankLabel_);
    itemShowFunc(tierItems_, 1);
}

void CLayerEventEntranceGridBox::achieveInfoFunc() {
    DB_User* user = DB_User::GetData();
    merit_ = user->getCurAchievement();
    endTime_ = user->getCurEventEndTime();
    creditLoot_ = event_ ? event_->getAchieveListInfo() : std::string();
    // Reset before the search, so when no further reward is found the threshold label reads 0 and
    // no avatar is drawn.
    nextThreshold_ = 0;
    nextItems_.clear();
    daily::MeritReward next;
    if (daily::nextMeritReward(creditLoot_, merit_, next)) {
        nextThreshold_ = next.threshold;
        nextItems_.push_back(next.item);
    }
}

void CLayerEventEntranceGridBox::rankInfoFunc() {
    rank_ = DB_User::GetData()->getCurRank();
    numberLoot_ = event_ ? event_->getRankRewardListInfo() : std::string();
    // The reward items depend on the rank as well as the list, so rank_ has to be read first.
    tierItems_ = daily::rankTierItems(numberLoot_, rank_);
}

// Lays the items out in a row, 96 apart from 230.5, so the third stands at 422.5. Part 0 is the
// merit part and any other value the rank part.
void CLayerEventEntranceGridBox::itemShowFunc(const std::vector<int>& ids, int part) {
    engine::Node* parent = part == 0 ? meritPart_ : rankPart_;
    for (size_t k = 0; k < ids.size(); ++k) {
        auto* avatar = CItemAvatar::create(ids[k], -1, true, false, controlPriority_ - 100);
        // A skipped item leaves its place empty, since both position and name come from k and not
        // from the number of avatars made.
        if (!avatar) continue;
        avatar->setName("portrait" + std::to_string(k));
        avatar->setAnchorPoint(engine::Vec2(0, 0));
        avatar->setPosition(230.5f + 96.f * k, part == 0 ? 137.5f : 141.5f);
        parent->addChild(avatar);
    }
}

std::string CLayerEventEntranceGridBox::shownThreshold() const { return threshold_ ? threshold_->getString() : ""; }

std::string CLayerEventEntranceGridBox::shownRank() const { return rankLabel_ ? rankLabel_->getString() : ""; }

// The digit before the percent sign selects the popup in CLayerEventEntrance::handleMessage: 0 for
// the merit rewards, 1 for the ranking board, 2 for the rank rewards. Both sides have to change
// together.
void CLayerEventEntranceGridBox::checkAchievement() {
    click();
    Notification(GAME_EVENT_EVENT_GRID_HAS_CONTENT, "0%" + creditLoot_);
}

void CLayerEventEntranceGridBox::checkRank() {
    click();
    Notification(GAME_EVENT_EVENT_GRID_HAS_CONTENT, "1%" + DB_User::GetData()->getCurRankList());
}

void CLayerEventEntranceGridBox::checkRankBonus() {
    click();
    Notification(GAME_EVENT_EVENT_GRID_HAS_CONTENT, "2%" + numberLoot_);
}

// ---------------------------------------------------------------- the scroll view

CLayerEventEntranceScrollView* CLayerEventEntranceScrollView::create(int priority) {
    return engine::make<CLayerEventEntranceScrollView>(
        [priority](CLayerEventEntranceScrollView* v) { return v->init(priority); });
}

bool CLayerEventEntranceScrollView::init(int priority) {
    // The page is created first, and its init sets the full content size, so initPage receives a
    // page that is already measured and filled.
    return initPage(CLayerEventEntranceGridBox::create(priority), priority, 510);
}

// ---------------------------------------------------------------- the window

engine::Layer* CLayerEventEntrance::create(engine::Ref*, int priority) {
    // The argument is unnamed because the window takes nothing from it; the page finds the event
    // through the user data.
    return engine::make<CLayerEventEntrance>([priority](CLayerEventEntrance* w) { return w->init(priority); });
}

bool CLayerEventEntrance::init(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    setName("CLayerEventEntrance");
    daily::claimTouches(this, priority);
    initWithUI();
    return true;
}

void CLayerEventEntrance::initWithUI() {
    const engine::Size screen = engine::Director::getInstance()->getWinSize();
    frame_ = engine::Node::create();
    frame_->setPosition(screen.width / 2, screen.height / 2);
    addChild(frame_);
    daily::sprite(frame_, "jun_tuan_bian_bei_jing.png", 568, 320, -1)->setScale(1.44f);
    auto* inner = dialoglayout::panel("jun_tuan_bian_kuang_ti_1.png", 28, engine::Size(846, 516));
    inner->setPosition(daily::at(568, 360));
    frame_->addChild(inner);
    auto* outer = dialoglayout::panel("jun_tuan_bian_kuang_ti.png", 80, engine::Size(864, 533));
    outer->setPosition(daily::at(568, 360));
    frame_->addChild(outer);
    auto* back = daily::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, priority_ - 100, "back");
    back->setPosition(daily::at(74, 47));
    frame_->addChild(back, 10);
    scroll_ = CLayerEventEntranceScrollView::create(priority_);
    scroll_->setName("CLayerEventEntranceScrollView");
    // Written as offsets from the panels' centre at (568, 360). Half the inner panel is 423 by
    // 258, so 416 and 250 keep the view 7 and 8 units inside its edges.
    scroll_->setPosition(daily::at(568 - 416, 360 + 250));
    // The back button was added earlier but with order 10, so it stays above the scroll view at
    // order 1.
    frame_->addChild(scroll_, 1);
}

void CLayerEventEntrance::close() {
    click();
    WindowManager::Self()->goBack(nullptr);
}

// Cuts the payload at the first percent sign, so later ones stay in the data: "0%a%b" gives kind 0
// and data "a%b". Without a percent sign the whole payload is read as the kind and the data is
// empty. Kinds outside 0 to 3 open nothing.
void CLayerEventEntrance::handleMessage(int id, std::string payload) {
    if (id != GAME_EVENT_EVENT_GRID_HAS_CONTENT) return;
    const size_t cut = payload.find('%');
    const std::string data = cut == std::string::npos ? std::string() : payload.substr(cut + 1);
    DB_User* user = DB_User::GetData();
    switch (StringToInt(payload.substr(0, cut))) {
        case 0:
            WindowManager::Self()->addWindow(
                AchievementReward::create,
                engine::Array::createWithObjects(
                    {engine::String::create(data), engine::Integer::create(user->getCurAchievement())}));
            break;
        case 1:
            // The board's list is read from the user again here, together with the rank and merit,
            // and not taken from the payload.
            WindowManager::Self()->addWindow(
                HeroAchievement::create,
                engine::Array::createWithObjects({engine::String::create(user->getCurRankList()),
                                                  engine::Integer::create(user->getCurRank()),
                                                  engine::Integer::create(user->getCurAchievement())}));
            break;
        case 2: WindowManager::Self()->addWindow(AchievementRanking::create, engine::String::create(data)); break;
        case 3: WindowManager::Self()->addWindow(ActivitiesReward::create); break;
        default: break;
    }
}

// Listening starts when the window enters the stage and ends in onExit. The two calls must stay
// paired, as the registry is given this window itself and would otherwise still have it registered
// after it has left.
void CLayerEventEntrance::onEnter() {
    engine::Layer::onEnter();
    EventRegistry::registerListener(GAME_EVENT_EVENT_GRID_HAS_CONTENT, this);
}

void CLayerEventEntrance::onExit() {
    EventRegistry::removeListener(GAME_EVENT_EVENT_GRID_HAS_CONTENT, this);
    engine::Layer::onExit();
}
