/*
 * Shows the current weekly event: its boss, period, merit and rank cells, and one row per battle
 * with a fight button. Entering the window registers it for the event message and then requests
 * the event; when that message arrives, the scroll view is created around the page. The page first
 * copies the user's and the tables' data into its members, because its height depends on the
 * number of battles, and then lays out its controls from those copies. Later changes come through
 * notifications for a bought attempt or a new rank, and through a half-second timer for the
 * countdown. Taps end in the window manager, which opens the popup, legion choice or confirmation
 * that fits the state.
 */
#include "campaign/CLayerEventMainPage.h"

#include <algorithm>
#include <cmath>

#include "base/CAudio.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/TimeManager.h"
#include "base/TouchLock.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "campaign/CLayerEventEntrance.h"
#include "campaign/DailyRules.h"
#include "campaign/DailyWidgets.h"
#include "campaign/EventPopups.h"
#include "data/CBattle.h"
#include "data/CGlobalConfig.h"
#include "data/CScreenplay.h"
#include "data/CVipLevelData.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "hub/CLayerVipPage.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/DialogLayout.h"
#include "shell/GameManage.h"
#include "widgets/ItemAvatars.h"

namespace {

using daily::layoutAt;
using daily::layoutSize;

constexpr const char* kPeriodFont = "FZDaHei-B02S";
// Sideways travel, in either direction, after which a press no longer counts as a tap. The
// comparison is strict, so a shift of exactly 10 still taps and 11 does not.
constexpr float kCancelMove = 10;
const engine::Color3B kRed(252, 41, 41);
const engine::Color3B kBrown(68, 51, 51);
const engine::Color3B kRowText(154, 69, 15);


// Passes the dialog its arguments by position: message, title, then the action to run. The title
// is translated here while the message is taken as it is, so callers translate the message
// themselves before adding prices or other text to it.
void confirm(const std::string& message, const char* title, std::function<void()> ok) {
    WindowManager::Self()->addWindow(
        CLayerConfirmationDialog::create,
        engine::Array::createWithObjects({engine::String::create(message), engine::String::create(daily::tr(title)),
                                          engine::CallFunc::create(std::move(ok))}));
}

void openVipPage() { WindowManager::Self()->addWindow(CLayerVipPage::create); }

}  // namespace

// ---------------------------------------------------------------- bgAreaCell

bgAreaCell* bgAreaCell::create(const std::string& picture, int priority, std::function<void()> callback) {
    return engine::make<bgAreaCell>(&bgAreaCell::initCell, picture, priority, std::move(callback));
}

// The layer takes the picture's size because inside() tests touches against the layer's content
// size. The overlay hangs under the picture and not under the layer, so the texts shrink together
// with the picture while the cell is pressed.
bool bgAreaCell::initCell(const std::string& picture, int priority, std::function<void()> callback) {
    if (!engine::Layer::init()) return false;
    priority_ = priority - 1;
    callback_ = std::move(callback);
    picture_ = CommonUtils::loadSprite(picture);
    setContentSize(picture_->getContentSize());
    picture_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(picture_);
    overlay_ = engine::Node::create();
    picture_->addChild(overlay_);
    hollin::takeTouches(this, priority_, false);
    return true;
}

// Adds the label to the overlay, so the next setAchieveParam or setRankParam removes it. Callers
// may move the returned label, but a pointer kept past that point would dangle.
engine::LabelTTF* bgAreaCell::text(const std::string& value, float size, const engine::Color3B& colour, float x,
                                   float y) {
    auto* l = daily::label(value, "HelveticaNeue-Medium", size, colour);
    l->setPosition(x, y);
    overlay_->addChild(l);
    return l;
}

// Lists what the overlay shows in the order it was added. The countdown is left out because its
// text changes with time, and an avatar appears through its name, for example "[item 1203]" for
// item 1203.
std::vector<std::string> bgAreaCell::texts() const {
    std::vector<std::string> out;
    for (engine::Node* child : overlay_->getChildren()) {
        if (auto* l = dynamic_cast<engine::LabelTTF*>(child)) {
            if (l != countdown_) out.push_back(l->getString());
        } else if (auto* b = dynamic_cast<engine::LabelBMFont*>(child)) {
            out.push_back(b->getString());
        } else if (dynamic_cast<CItemAvatar*>(child)) {
            out.push_back("[item " + child->getName() + "]");
        }
    }
    return out;
}

// Redraws the whole overlay for the merit cell, so it can be called again with new values. With
// merit 1200 and threshold 1500 it shows 1200 on top and a missing amount of 300 below. Without a
// next reward, itemId and threshold are ignored and two closing lines take their place.
void bgAreaCell::setAchieveParam(int merit, int itemId, int threshold, bool hasNext) {
    mode_ = 1;
    overlay_->removeAllChildren();
    // removeAllChildren has just dropped any countdown label, so the pointer is cleared before
    // texts() or updateRankLeftTime can use it.
    countdown_ = nullptr;
    const float w = picture_->getContentSize().width, h = picture_->getContentSize().height;
    text(daily::tr("离下个奖励:"), 23, engine::Color3B(255, 255, 255), w * 0.3f, h * 0.75f);
    auto* meritLabel = engine::LabelBMFont::create(std::to_string(merit), "num_jun_tuan_02.fnt");
    meritLabel->setScale(0.85f);
    meritLabel->setPosition(w * 0.7f, h * 0.75f);
    overlay_->addChild(meritLabel);
    if (hasNext) {
        // Item 0 stands for no picture, and create may also return null; in both cases the missing
        // amount is still shown.
        if (itemId != 0) {
            if (auto* avatar = CItemAvatar::create(itemId, -1, false, false, -1073741822)) {
                // The name carries the item id for texts(), which has no other way here to tell
                // which item an avatar shows.
                avatar->setName(std::to_string(itemId));
                avatar->setScale(0.7f);
                avatar->setPosition(layoutAt("bgAreaCell_avatar", engine::Vec2(w * 0.25f, h * 0.35f)));
                overlay_->addChild(avatar);
            }
        }
        const int size = layoutSize("bgAreaCell_achieveText", 22);
        auto* missing = text(daily::tr("还差"), static_cast<float>(size), kBrown, 0, 0);
        missing->setPosition(layoutAt("bgAreaCell_achieveText", engine::Vec2(w * 0.55f, h * 0.35f)));
        // The number follows the caption's final position, 60 to its right, so moving the caption
        // through the layout moves both.
        text(std::to_string(threshold - merit), 22, kRed, missing->getPosition().x + 60, missing->getPosition().y);
    } else {
        text(daily::tr("最好的奖励已经"), 20, kBrown, w / 2, h * 0.4f);
        text(daily::tr("被你拿走了!"), 20, kBrown, w / 2, h * 0.22f);
    }
}

// Redraws the overlay for the rank cell in one of three forms: rank 0 is unranked and shows "-",
// rank 1 has nobody left to pass, and other ranks show the distance to the next better tier. The
// new countdown starts empty, so the caller has to fill it afterwards, as showRankTimePart does.
void bgAreaCell::setRankParam(int rank, int bound) {
    mode_ = 2;
    overlay_->removeAllChildren();
    const float w = picture_->getContentSize().width, h = picture_->getContentSize().height;
    auto* rankLabel = engine::LabelBMFont::create(rank == 0 ? "-" : std::to_string(rank), "num_huo_dong_zhu_ye.fnt");
    rankLabel->setName("rank");
    rankLabel->setPosition(w * 0.3f, h * 0.75f);
    overlay_->addChild(rankLabel);
    auto* left = engine::LabelTTF::create(daily::tr("剩余时间:"), "HelveticaNeue-Medium", 18, engine::Size(200, 40),
                                          engine::TextAlignment::Center);
    left->setColor(engine::Color3B(0, 0, 0));
    left->setPosition(layoutAt("bgAreaCell_rightIntro", engine::Vec2(w * 0.7f, h * 0.85f)));
    overlay_->addChild(left);
    countdown_ = daily::label("", "Arial-BoldMT", 18);
    countdown_->setName("countdown");
    countdown_->setPosition(left->getPosition() + engine::Vec2(0, -22));
    overlay_->addChild(countdown_);
    if (rank == 0) {
        text(daily::tr("你尚未获得任何名次"), 20, kBrown, w / 2, h * 0.3f);
    } else if (rank == 1) {
        text(daily::tr("主公威武"), 20, kBrown, w / 2, h * 0.4f);
        text(daily::tr("已经战胜了所有对手!"), 18, kBrown, w / 2, h * 0.22f);
    } else {
        // "还差" + distance + "名", laid side by side from their measured widths.
        auto* first = text(daily::tr("还差"), 24, kBrown, 0, h * 0.4f);
        // Rank 57 with a bound of 50 gives 7 places to climb. The maximum keeps a bound larger
        // than the rank from showing a negative distance.
        auto* distance = text(std::to_string(std::max(0, rank - bound)), 24, kRed, 0, h * 0.4f);
        distance->setName("distance");
        auto* last = text(daily::tr("名"), 24, kBrown, 0, h * 0.4f);
        const float total =
            first->getContentSize().width + distance->getContentSize().width + last->getContentSize().width;
        // Centres the three pieces as one line. With a cell 300 wide and pieces of 48, 24 and 24,
        // the total is 96, so they start at 102, 150 and 174.
        float x = (w - total) / 2;
        for (engine::LabelTTF* piece : {first, distance, last}) {
            // x is the left edge of a piece, so the anchor has to be on the left as well; with a
            // centred anchor the pieces would overlap or drift apart by half their widths.
            piece->setAnchorPoint(engine::Vec2(0, 0.5f));
            piece->setPositionX(x);
            x += piece->getContentSize().width;
        }
        text(daily::tr("获得更好的奖励!"), 24, kBrown, w / 2, h * 0.2f);
    }
}

void bgAreaCell::updateRankLeftTime(const std::string& value) {
    // Only the rank form has a countdown; on a merit cell, or before setRankParam has run, the
    // call does nothing.
    if (mode_ == 2 && countdown_) countdown_->setString(value);
}

bool bgAreaCell::inside(engine::Touch* touch) const {
    // The point is converted to the cell's own space, so the test still holds after the page has
    // been scrolled. The edges count as inside.
    const engine::Vec2 p = convertTouchToNodeSpace(touch);
    return p.x >= 0 && p.y >= 0 && p.x <= getContentSize().width && p.y <= getContentSize().height;
}

bool bgAreaCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    cancelled_ = false;
    startX_ = touch->getLocation().x;
    if (inside(touch)) picture_->setScale(0.98f);
    // Claims the touch even when it starts outside the cell, so ccTouchEnded runs for it too; only
    // the shrinking depends on the starting point.
    return true;
}

void bgAreaCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    // The flag is set here and cleared by the next touch, so moving back to the starting point
    // does not revive a cancelled tap.
    if (std::abs(touch->getLocation().x - startX_) > kCancelMove) cancelled_ = true;
}

void bgAreaCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    // The size is restored before the callback, and also when the tap was cancelled or released
    // outside, so the cell does not stay shrunken.
    picture_->setScale(1.f);
    if (!cancelled_ && inside(touch) && callback_) callback_();
}

// ---------------------------------------------------------------- buttonAreaCell

buttonAreaCell* buttonAreaCell::create(const std::string& normal, const std::string& pressed, int priority,
                                       std::function<void()> callback) {
    return engine::make<buttonAreaCell>(&buttonAreaCell::initCell, normal, pressed, priority, std::move(callback));
}

// Both faces sit on the same spot and a press swaps their visibility. The layer's size comes from
// the normal face alone, so that face also decides the touch area. Children added later, such as
// the caption on the fight button, belong to the layer and stay visible in both states.
bool buttonAreaCell::initCell(const std::string& normal, const std::string& pressed, int priority,
                              std::function<void()> callback) {
    if (!engine::Layer::init()) return false;
    priority_ = priority - 1;
    callback_ = std::move(callback);
    normal_ = CommonUtils::loadScale9Sprite(normal);
    pressed_ = CommonUtils::loadScale9Sprite(pressed);
    setContentSize(normal_->getContentSize());
    normal_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    pressed_->setPosition(normal_->getPosition());
    pressed_->setVisible(false);
    addChild(normal_);
    addChild(pressed_);
    hollin::takeTouches(this, priority_, false);
    return true;
}

bool buttonAreaCell::inside(engine::Touch* touch) const {
    const engine::Vec2 p = convertTouchToNodeSpace(touch);
    return p.x >= 0 && p.y >= 0 && p.x <= getContentSize().width && p.y <= getContentSize().height;
}

bool buttonAreaCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    cancelled_ = false;
    startX_ = touch->getLocation().x;
    if (inside(touch)) {
        pressed_->setVisible(true);
        normal_->setVisible(false);
    }
    return true;
}

void buttonAreaCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    if (std::abs(touch->getLocation().x - startX_) > kCancelMove) cancelled_ = true;
}

void buttonAreaCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    // The normal face returns before the callback runs, so a window opened by the callback does
    // not leave the button looking pressed behind it.
    pressed_->setVisible(false);
    normal_->setVisible(true);
    if (!cancelled_ && inside(touch) && callback_) callback_();
}

// ---------------------------------------------------------------- the page

CLayerEventMainPageGridBox* CLayerEventMainPageGridBox::create(int priority) {
    return engine::make<CLayerEventMainPageGridBox>(
        [priority](CLayerEventMainPageGridBox* box) { return box->init(priority); });
}

// The observers registered in onEnter capture this page. Removing them here as well as in onExit
// makes sure that no notification can call into a destroyed page.
CLayerEventMainPageGridBox::~CLayerEventMainPageGridBox() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

bool CLayerEventMainPageGridBox::init(int priority) {
    if (!engine::Layer::init()) return false;
    // Both priorities are set before initUI because the cells and buttons created there receive
    // them. Cells get 5 below the page's own value, while the details button and the reward
    // avatars get 10 below.
    cellPriority_ = priority - 5;
    controlPriority_ = priority - 10;
    setName("CLayerEventMainPageGridBox");
    hollin::takeTouches(this, cellPriority_, false);
    initUI();
    return true;
}

// Data comes before layout: the battle count fixes the content height, and the intro and the rows
// are then placed from that height. With an unknown event the battle list is empty, the height is
// that of the intro alone, and nothing is drawn.
void CLayerEventMainPageGridBox::initUI() {
    introPartInfo();
    battleSelectPartInfo();
    rowCount_ = static_cast<int>(battleIds_.size());
    contentHeight_ = introHeight_ + (rowHeight_ + gap_) * rowCount_;
    setContentSize(engine::Size(static_cast<float>(width_), static_cast<float>(contentHeight_)));
    if (!event_) return;
    initIntroPartUI();
    battleSelectPartUI();
}

// Takes a snapshot of merit, rank and event id, and derives the next merit reward and the next
// better rank bound from the event's reward lists. event_ stays null when the table lacks the id,
// and the methods that read the event check for that.
void CLayerEventMainPageGridBox::introPartInfo() {
    DB_User* user = DB_User::GetData();
    merit_ = user->getCurAchievement();
    rank_ = user->getCurRank();
    eventId_ = user->getCurEventID();
    event_ = GameData::EventScreenplayData()->getElementByID(eventId_);
    if (!event_) {
        engine::log("@@ EVENT: event %d is not in the event table", eventId_);
        return;
    }
    event_->getWeaknessList(colours_, nations_);
    daily::MeritReward next;
    hasNext_ = daily::nextMeritReward(event_->getAchieveListInfo(), merit_, next);
    // When no reward is left, next has not been filled for use, so threshold and item become 0 and
    // the cell goes by hasNext_ instead.
    nextThreshold_ = hasNext_ ? next.threshold : 0;
    nextItem_ = hasNext_ ? next.item : 0;
    nextBound_ = daily::nextBetterRankBound(event_->getRankRewardListInfo(), rank_);
}

// Fills battleIds_ and open_ in parallel, so that one row index fits both. The lists are cleared
// first, otherwise a second call would append to them.
void CLayerEventMainPageGridBox::battleSelectPartInfo() {
    battleIds_.clear();
    open_.clear();
    if (event_) battleIds_ = event_->getBattleList();
    for (int id : battleIds_) {
        const CBattle* row = GameData::BattleData()->getElementByID(id);
        const int last = row ? row->getLastBattle() : 0;
        // A battle is open when it has no predecessor or its predecessor is cleared. An id without
        // a table row also gets predecessor 0 and therefore counts as open here; button_event
        // applies its further conditions later.
        open_.push_back(last == 0 || PVEManager::Self()->isBattleClear(last) ? 1 : 0);
    }
    // The daily limit minus the clears already counted: a limit of 5 with 2 clears leaves 3. The
    // result may be zero or less, which showAttempts draws as 0.
    attemptsLeft_ =
        StringToInt(CGlobalConfig::Self()->getData("WeeklyEventDailyLimit")) - DB_User::GetData()->getEventClearTimes();
    rankCell_ = nullptr;
}

void CLayerEventMainPageGridBox::initIntroPartUI() {
    // Node coordinates start at the bottom, so the intro's lower edge lies at the content height
    // minus the intro height and the rows fill the space below it.
    const float top = static_cast<float>(contentHeight_ - introHeight_);
    background_ = CommonUtils::loadSprite("huo_dong_zhu_ye_bac.png");
    background_->setAnchorPoint(engine::Vec2(0, 0));
    background_->setPosition(0, top);
    addChild(background_);
    intro_ = engine::Node::create();
    intro_->setPosition(0, top);
    addChild(intro_);
    // Lets the layout below be written as distances from the intro's top-left corner by turning y
    // round: a y of 60 lands 60 under the top edge.
    auto put = [this](engine::Node* node, float x, float y) {
        node->setPosition(x, static_cast<float>(introHeight_) - y);
        intro_->addChild(node);
    };
    auto* boss = CommonUtils::loadSprite(event_->getEventBossPicName() + ".png");
    boss->setName("boss");
    put(boss, 180, 200);
    showTimeCountPart();
    put(CommonUtils::loadSprite("txt_ben_qi_you_shi.png"), 340, 180);
    // Draws one pair of colour and nation per step and stops at the shorter list. The nation icons
    // stand at x 562, 691 and so on, each with its colour icon 56 to the left.
    for (size_t k = 0; k < colours_.size() && k < nations_.size(); ++k) {
        const float x = 262 + 129.f * k + 300;
        put(CommonUtils::loadSprite("color_type_" + std::to_string(colours_[k]) + ".png"), x - 56, 220);
        put(CommonUtils::loadSprite("ming_jiang_shi_lian_hei.png"), x, 220);
        // Nations 1, 2 and 3 have their own picture; any other value falls through to the fourth
        // one.
        const char* nation = nations_[k] == 1   ? "huo_dongguo_jia_wei.png"
                             : nations_[k] == 2 ? "huo_dongguo_jia_shu.png"
                             : nations_[k] == 3 ? "huo_dongguo_jia_wu.png"
                                                : "huo_dongguo_jia_xiong.png";
        auto* nationSprite = CommonUtils::loadSprite(nation);
        nationSprite->setName("nation" + std::to_string(k));
        put(nationSprite, x, 220);
    }
    put(CommonUtils::loadSprite("txt_huo_dong_shi_jian.png"), 340, 60);

    meritCell_ = bgAreaCell::create("huo_d_zhu_fang_chang_1.png", cellPriority_, [this] { checkAchievePage(); });
    meritCell_->setName("merit");
    put(meritCell_, 440, 400);
    meritCell_->setAchieveParam(merit_, nextItem_, nextThreshold_, hasNext_);
    rankCell_ = bgAreaCell::create("huo_d_zhu_fang_chang_2.png", cellPriority_, [this] { checkRankPage(); });
    rankCell_->setName("rank");
    put(rankCell_, 640, 400);
    rankCell_->setRankParam(rank_, nextBound_);
    // Needed after setRankParam, which leaves the countdown blank; without it the cell would show
    // no time until the first timer tick.
    showRankTimePart();
    auto* details = daily::button(
        "huo_dong_xiang_xi_button.png", "huo_dong_xiang_xi_button_down.png", [this] { checkEventInfoPage(); },
        controlPriority_, "details");
    put(details, 720, 300);
}

// Builds the start and end lines from the same format, once as labels and once as plain text in
// period_, where a line reads date, weekday in brackets, time and closing word. moments and words
// are matched by index, so their order must stay the same.
void CLayerEventMainPageGridBox::showTimeCountPart() {
    TimeManager* clock = TimeManager::getInstance();
    DB_User* user = DB_User::GetData();
    const long moments[2] = {user->getCurEventStartTime(), user->getCurEventEndTime()};
    const char* words[2] = {"开始", "结束"};
    const int textSize = layoutSize("CLayerEventEntranceGridBox_openEndTimeText", 20);
    const int weekSize = layoutSize("CLayerEventEntranceGridBox_weekText", 20);
    period_.clear();
    engine::LabelTTF* dates[2] = {};
    engine::LabelTTF* weeks[2] = {};
    for (int line = 0; line < 2; ++line) {
        const TimeFormat t = clock->formatTime(moments[line]);
        const float y = static_cast<float>(introHeight_) - 100 - 30.f * line;
        const std::string date = daily::periodDate(t.year, t.month, t.day);
        const std::string week = "(" + daily::showWeekDay(daily::calWeekDay(t.year, t.month, t.day)) + ")";
        const std::string time = daily::periodTime(t.hour, t.minute);
        const std::string word = daily::tr(words[line]);
        period_.push_back(date + " " + week + " " + time + " " + word);
        dates[line] = daily::label(date, kPeriodFont, static_cast<float>(textSize));
        dates[line]->setAnchorPoint(engine::Vec2(0, 0.5f));
        dates[line]->setPosition(340, y);
        intro_->addChild(dates[line]);
        weeks[line] = daily::label(week, kPeriodFont, static_cast<float>(weekSize));
        weeks[line]->setAnchorPoint(engine::Vec2(0, 0.5f));
        intro_->addChild(weeks[line]);
        auto* timeLabel = daily::label(time + " " + word, kPeriodFont, static_cast<float>(textSize));
        timeLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
        timeLabel->setPosition(560, y);
        intro_->addChild(timeLabel);
    }
    // The weekday labels are placed after the loop because both stand in one column to the right
    // of the longer date. With dates 150 and 162 wide, both go to x 340 + 162 + 3 = 505.
    const float wider = std::max(dates[0]->getContentSize().width, dates[1]->getContentSize().width);
    for (int line = 0; line < 2; ++line) weeks[line]->setPosition(340 + wider + 3, dates[line]->getPositionY());
}

std::vector<std::string> CLayerEventMainPageGridBox::periodLines() const { return period_; }

void CLayerEventMainPageGridBox::showRankTimePart() {
    // The timer may run on a page that has no event, where the rank cell was not created, hence
    // the check.
    if (rankCell_) rankCell_->updateRankLeftTime(daily::settlementCountdown(DB_User::GetData()->getTime()));
}

// The elapsed time is ignored: each tick computes the countdown afresh from the user's clock, so
// late or dropped ticks do not add up to an error.
void CLayerEventMainPageGridBox::updateTimer(float) { showRankTimePart(); }

// counters_ and zeros_ hold one label per row in row order, filled by battleCellUI. showAttempts
// has to come last, since it is what gives the empty counters a text and hides one label of each
// pair.
void CLayerEventMainPageGridBox::battleSelectPartUI() {
    counters_.clear();
    zeros_.clear();
    for (int i = 0; i < rowCount_; ++i) battleCellUI(i);
    showAttempts();
}

// Builds row i and appends its two attempt labels. A battle missing from the table still gets a
// row, with an empty name and no rewards, so the label lists keep the same indices as battleIds_.
void CLayerEventMainPageGridBox::battleCellUI(int i) {
    const CBattle* battle = GameData::BattleData()->getElementByID(battleIds_[static_cast<size_t>(i)]);
    auto* row = engine::Node::create();
    row->setName("row" + std::to_string(i));
    // i + 1 is used because a row's origin is its lower edge. With three rows, row 0 lies two
    // steps above the bottom, row 1 one step, and row 2 at 0, where a step is the row height plus
    // the gap.
    row->setPosition(0, static_cast<float>(contentHeight_ - introHeight_ - (rowHeight_ + gap_) * (i + 1)));
    addChild(row);
    auto* frame = dialoglayout::panel("ren_wu_fang_kuang.png", 20, engine::Size(831, 130));
    frame->setPosition(415.5f, 65);
    row->addChild(frame);
    auto* plate = CommonUtils::loadSprite("bac_huo_dong_guan_ka.png");
    plate->setPosition(120, 65);
    row->addChild(plate);
    const std::string name = battle ? battle->getName() : std::string();
    // The black copy is added first and 2 lower, so the coloured name is drawn over it and it
    // reads as a shadow.
    auto* shadow = daily::label(name, font_, 26, engine::Color3B(0, 0, 0));
    shadow->setPosition(120, 63);
    row->addChild(shadow);
    auto* nameLabel = daily::label(name, font_, 26);
    nameLabel->setName("name");
    nameLabel->setPosition(120, 65);
    row->addChild(nameLabel);
    auto* rewardsCaption = daily::label(daily::tr("奖励:"), font_, 27, kRowText);
    rewardsCaption->setPosition(270, 65);
    row->addChild(rewardsCaption);
    const engine::Vec2 item0 = layoutAt("CLayerEventMainPageGridBox_item", engine::Vec2(320, 33));
    if (battle) {
        const std::vector<_CReward> loot = battle->getLevel0();
        for (size_t k = 0; k < loot.size(); ++k) {
            auto* avatar = CItemAvatar::create(loot[k].itemId, loot[k].count, true, false, controlPriority_);
            // A reward without an avatar is skipped but keeps its place: positions follow k, 90
            // apart, so the later items do not move up.
            if (!avatar) continue;
            avatar->setScale(0.77f);
            avatar->setPosition(item0 + engine::Vec2(90.f * k, 32));
            row->addChild(avatar);
        }
    }
    auto* leftCaption = daily::label(daily::tr("剩余"), font_, 27, kRowText);
    leftCaption->setPosition(580, 65);
    row->addChild(leftCaption);
    // Two labels in different fonts share one spot: the counter for a positive number and the
    // fixed "0" for none. showAttempts keeps exactly one of them visible.
    auto* counter = engine::LabelBMFont::create("", "wo_jun_bing_li_jian_shao_shu_zi.fnt");
    counter->setName("attempts");
    counter->setScale(0.7f);
    counter->setPosition(630, 65);
    row->addChild(counter);
    auto* zero = engine::LabelBMFont::create("0", "Number_Hp_Decrease.fnt");
    zero->setName("zero");
    zero->setScale(0.7f);
    zero->setPosition(630, 65);
    row->addChild(zero);
    counters_.push_back(counter);
    zeros_.push_back(zero);
    auto* button = buttonAreaCell::create("tian_jia_shan_chu_an_niu.png", "tian_jia_shan_chu_an_niu_down.png",
                                          cellPriority_, [this, i] { button_event(engine::Integer::create(i)); });
    button->setName("fight");
    button->setPosition(700, 65 - button->getContentSize().height / 2);
    auto* caption = CommonUtils::loadSprite("da_zhan_dou_zi.png");
    caption->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
    button->addChild(caption);
    row->addChild(button);
}

// The attempts are shared by all battles, so every row gets the same number: 3 shows "3"
// everywhere, while 0 or less shows the separate zero label.
void CLayerEventMainPageGridBox::showAttempts() {
    for (size_t k = 0; k < counters_.size(); ++k) {
        counters_[k]->setString(std::to_string(attemptsLeft_));
        counters_[k]->setVisible(attemptsLeft_ >= 1);
        zeros_[k]->setVisible(attemptsLeft_ < 1);
    }
}

// Reads the result back from the labels and not from attemptsLeft_, so it reports what is on
// screen; a row that does not exist gives an empty text.
std::string CLayerEventMainPageGridBox::shownAttempts(size_t row) const {
    if (row >= counters_.size()) return "";
    return zeros_[row]->isVisible() ? "red 0" : counters_[row]->getString();
}

// Collects the state at the moment of the tap and leaves the decision to daily::eventButton; the
// switch only carries it out. The argument is a boxed row index, and a box without a number
// becomes -1 and is dropped by the range check.
void CLayerEventMainPageGridBox::button_event(engine::Ref* boxed) {
    const int i = daily::boxedInt(boxed, -1);
    if (i < 0 || i >= rowCount_) return;
    DB_User* user = DB_User::GetData();
    const int battleId = battleIds_[static_cast<size_t>(i)];
    const CBattle* battle = GameData::BattleData()->getElementByID(battleId);
    const CVipLevel* vip = CVipLevelData::Self()->getElementByID(user->getVipLevel());
    daily::EventButtonState s;
    // Measured when tapped and not when the page was built, so an event that runs out while the
    // page is open is noticed.
    s.secondsLeft = static_cast<long>(user->getCurEventEndTime()) - user->getTime();
    s.open = open_[static_cast<size_t>(i)] == 1;
    s.level = user->getLevel();
    s.unlockLevel = battle ? battle->getUnlockedLevel() : 0;
    s.attemptsLeft = attemptsLeft_;
    s.bought = user->getBuyEventTimes();
    // Without a row for the user's VIP level the purchase limit is 0.
    s.buyLimit = vip ? vip->getBuyEventBattleTimes() : 0;
    s.vipLevel = user->getVipLevel();
    switch (daily::eventButton(s)) {
        case daily::EventButton::Ended: daily::toast("本期追击战已经结束,无法开启新的战斗"); break;
        case daily::EventButton::Locked: daily::toast("该关卡未解锁，请通关对应难度战役"); break;
        case daily::EventButton::Level:
            WindowManager::Self()->alert(formatText(daily::tr("军团等级达到%d级时解锁"), s.unlockLevel));
            break;
        case daily::EventButton::Fight:
            WindowManager::Self()->addWindow(daily::legionChoice(), engine::Integer::create(battleId));
            break;
        case daily::EventButton::Buy:
            // The price is that of the next purchase: after 2 bought attempts it is the price of
            // the third. It is stored so that buyEventTimesAction checks the balance against the
            // very amount the dialog shows.
            pendingPrice_ = daily::calRmbPay(s.bought + 1);
            confirm(daily::tr("主公你今天已经没法参加追击战了，是否花费") + std::to_string(pendingPrice_) +
                        daily::tr("宝石") + daily::tr("购买1次参加资格?"),
                    "购买次数", [this] { buyEventTimesAction(); });
            break;
        case daily::EventButton::TopLimit: daily::toast("今日购买的追击战参加资格的次数已达上限"); break;
        case daily::EventButton::Recharge:
            confirm(daily::tr("今日买活动次数已用尽，提升VIP等级可获得更多次数，是否充值?"), "充值提醒", openVipPage);
            break;
    }
}

// Runs once the user has confirmed. A balance equal to the price is enough; below it the recharge
// question replaces the request, and touches are not blocked.
void CLayerEventMainPageGridBox::buyEventTimesAction() {
    if (DB_User::GetData()->getRMB() < pendingPrice_) {
        confirm(daily::tr("元宝不足，是否充值？"), "充值提醒", openVipPage);
        return;
    }
    // Blocked before the request goes out, so that a second tap cannot start another purchase
    // while the first is pending.
    CommonUtils::blockTouch();
    // The completion owns the lock it releases: every final answer releases
    // it, whether or not the page is still there; other failures are resent.
    NewWeb::getInstance()->request(
        "user/BuyWeekBattle",
        [](const WebResponseInfo& r) {
            if (r.type == WEB_OK) {
                CommonUtils::resumeTouch();
                // The lambda captures nothing of the page, which may be gone when the answer
                // arrives. The raw answer travels as a notification instead, and a page in the
                // scene picks it up in its observer.
                engine::NotificationCenter::getInstance()->postNotification("buyEventSuccess",
                                                                            engine::String::create(r.raw));
            } else if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
                CommonUtils::resumeTouch();
                engine::log("@@ EVENT: an attempt purchase was refused (%s)", r.payload.c_str());
            } else {
                NewWeb::getInstance()->alert(r);
            }
        },
        {}, true, "");
}

// Takes fields 1 to 3 of the "#"-separated answer: for "0#2#900#3" the clear count becomes 2, the
// balance 900 and the bought count 3. An answer with fewer than four fields is logged and changes
// nothing.
void CLayerEventMainPageGridBox::updateAfterBuyTimes(const std::string& text) {
    const std::vector<std::string> f = split(text, "#");
    if (f.size() < 4) {
        engine::log("@@ EVENT: a purchase answer with %zu fields", f.size());
        return;
    }
    DB_User* user = DB_User::GetData();
    user->setEventClearTimes(StringToInt(f[1]));
    user->setUserRMB(hollin::toInteger<long long>(f[2]));
    user->setBuyEventTimes(StringToInt(f[3]));
    // The page keeps its own count, taken when it was built, and button_event reads that same
    // member. Going from 0 to 1 therefore changes both the number in the rows and what the next
    // tap does.
    attemptsLeft_ += 1;
    showAttempts();
}

// The rank is stored before the check, so a page without a rank cell still holds the new value.
// The bound depends on the rank and is recomputed before the cell is redrawn, and the countdown is
// filled again because the redraw emptied it.
void CLayerEventMainPageGridBox::updateMyRankNum() {
    rank_ = DB_User::GetData()->getCurRank();
    if (!event_ || !rankCell_) return;
    nextBound_ = daily::nextBetterRankBound(event_->getRankRewardListInfo(), rank_);
    rankCell_->setRankParam(rank_, nextBound_);
    showRankTimePart();
}

// The popup receives the reward list first and the merit second; the merit is the value copied
// when the page was built.
void CLayerEventMainPageGridBox::checkAchievePage() {
    if (!event_) return;
    WindowManager::Self()->addWindow(
        AchievementReward::create,
        engine::Array::createWithObjects(
            {engine::String::create(event_->getAchieveListInfo()), engine::Integer::create(merit_)}));
}

// Needs no event check, because the list comes from the user data and rank and merit from the
// page's own members.
void CLayerEventMainPageGridBox::checkRankPage() {
    DB_User* user = DB_User::GetData();
    WindowManager::Self()->addWindow(
        HeroAchievement::create,
        engine::Array::createWithObjects({engine::String::create(user->getCurRankList()),
                                          engine::Integer::create(rank_), engine::Integer::create(merit_)}));
}

void CLayerEventMainPageGridBox::checkEventInfoPage() { WindowManager::Self()->addWindow(CLayerEventEntrance::create); }

void CLayerEventMainPageGridBox::openRecharge() { openVipPage(); }

void CLayerEventMainPageGridBox::onEnter() {
    engine::Layer::onEnter();
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, "buyEventSuccess", [this](engine::Ref* o) {
        // A notification without a string turns into an empty text, which updateAfterBuyTimes
        // rejects by its field count.
        auto* text = engine::as<engine::String>(o);
        updateAfterBuyTimes(text ? text->getString() : std::string());
    });
    centre->addObserver(this, "SYSTEM_EVENT_RANK_UPDATE", [this](engine::Ref*) { updateMyRankNum(); });
    // Two ticks a second keep the displayed time at most about half a second behind the user's
    // clock.
    schedule(&CLayerEventMainPageGridBox::updateTimer, 0.5f);
}

// Undoes onEnter, so a page outside the scene gets neither notifications nor timer ticks, and
// entering again does not register them twice.
void CLayerEventMainPageGridBox::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    unschedule(&CLayerEventMainPageGridBox::updateTimer);
    engine::Layer::onExit();
}

// ---------------------------------------------------------------- the scroll view

CLayerEventMainPageScrollView* CLayerEventMainPageScrollView::create(int priority) {
    return engine::make<CLayerEventMainPageScrollView>(
        [priority](CLayerEventMainPageScrollView* v) { return v->init(priority); });
}

bool CLayerEventMainPageScrollView::init(int priority) {
    return initPage(CLayerEventMainPageGridBox::create(priority), priority, 498);
}

// ---------------------------------------------------------------- the window

engine::Layer* CLayerEventMainPageAndSelector::create(engine::Ref*, int priority) {
    return engine::make<CLayerEventMainPageAndSelector>(
        [priority](CLayerEventMainPageAndSelector* w) { return w->init(priority); });
}

// Prepares only the background and the back button, so the window can be left while the event is
// still being requested. The event's own content follows in initWithUI.
bool CLayerEventMainPageAndSelector::init(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    setName("CLayerEventMainPageAndSelector");
    daily::claimTouches(this, priority);
    const engine::Size screen = engine::Director::getInstance()->getWinSize();
    frame_ = engine::Node::create();
    frame_->setPosition(screen.width / 2, screen.height / 2);
    addChild(frame_);
    daily::sprite(frame_, "jun_tuan_bian_bei_jing.png", 568, 320, -1)->setScale(1.44f);
    // The back button gets a priority 100 below the window's, further down than the 5 and 10 the
    // page uses for its controls.
    auto* back = daily::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, priority - 100, "back");
    back->setPosition(daily::at(74, 47));
    frame_->addChild(back, 10);
    return true;
}

void CLayerEventMainPageAndSelector::close() {
    CAudio::Self()->playEffect("click_normal");
    WindowManager::Self()->goBack(nullptr);
}

// Asks for the user's rank and the ranking list. The page does not wait for them: it starts with
// the stored rank and is redrawn when the rank notification arrives.
void CLayerEventMainPageAndSelector::updateEventInfo() {
    CWeb::Request()->getCurEventMyRank();
    CWeb::Request()->getCurEventRankList();
}

// Builds the event's content from the stored user data, so it has to run after the event has been
// stored there. The scroll view is added at level 1, the title at 6 and the back button, from
// init, at 10, which keeps title and button above the scrolling page.
void CLayerEventMainPageAndSelector::initWithUI() {
    if (scroll_) scroll_->removeFromParent();
    if (title_) title_->removeFromParent();
    auto* inner = dialoglayout::panel("jun_tuan_bian_kuang_ti_1.png", 28, engine::Size(838, 519));
    inner->setPosition(daily::at(568, 360));
    frame_->addChild(inner);
    auto* outer = dialoglayout::panel("jun_tuan_bian_kuang_ti.png", 80, engine::Size(864, 533));
    outer->setPosition(daily::at(568, 360));
    frame_->addChild(outer);
    daily::sprite(frame_, "huo_dong_biao_ti_bac.png", 568, 90, 5);
    title_ = engine::Node::create();
    title_->setPosition(daily::at(568, 90));
    frame_->addChild(title_, 6);
    const CEventScreenplay* event =
        GameData::EventScreenplayData()->getElementByID(DB_User::GetData()->getCurEventID());
    // With an unknown event the title node stays empty but still exists, and the page below it
    // handles the missing event by itself.
    if (event) title_->addChild(CommonUtils::loadSprite(event->getTitlePicName() + ".png"));
    scroll_ = CLayerEventMainPageScrollView::create(priority_);
    scroll_->setName("CLayerEventMainPageScrollView");
    scroll_->setPosition(daily::at(568 - 416, 360 + 250));
    frame_->addChild(scroll_, 1);
}

// Messages with another id are ignored. The rank requests go out first, then the page is built at
// once from what is already stored.
void CLayerEventMainPageAndSelector::handleMessage(int id, std::string) {
    if (id != GAME_EVENT_CURRENT_EVENT_SUCCESS) return;
    updateEventInfo();
    initWithUI();
}

void CLayerEventMainPageAndSelector::onEnter() {
    engine::Layer::onEnter();
    // The game flow stores the event first: it listens before this window.
    GameManage::Self();
    // Registered before the request is sent, so that even an immediate answer finds this window
    // listening.
    EventRegistry::registerListener(GAME_EVENT_CURRENT_EVENT_SUCCESS, this);
    CWeb::Request()->getCurEventInfo();
}

void CLayerEventMainPageAndSelector::onExit() {
    // Pairs with the registration in onEnter; a listener left behind would let a late answer call
    // into a window that has gone.
    EventRegistry::removeListener(GAME_EVENT_CURRENT_EVENT_SUCCESS, this);
    engine::Layer::onExit();
}
