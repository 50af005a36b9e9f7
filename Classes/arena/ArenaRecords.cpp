/*
 * Builds the arena's ladder of point rewards, its battle report list and its ranking list, with
 * data taken from the managers behind PVPManager. The ladder is one scroll view built whole;
 * rows_, highlights_, canClaim_ and buttons_ share one index, so a granted claim is shown by
 * changing just that row's nodes. The two lists are table views: onEnter asks the manager, the
 * reply fills a vector, and reloadData then draws cells from it through tableCellAtIndex. A cell
 * renders its entry when it is created, so a change in the vector shows only after a reload.
 */
#include "arena/ArenaRecords.h"

#include "arena/ArenaDecisions.h"
#include "arena/ArenaWindows.h"
#include "base/CLanguage.h"
#include "base/Fail.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CProgressData.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/PVPReplay.h"
#include "shell/WindowManager.h"
#include "social/CLayerReceiveItemWindow.h"
#include "social/SocialWindows.h"
#include "widgets/ItemAvatars.h"

namespace {

constexpr const char* kFont = "HelveticaNeue-Medium";
constexpr const char* kNameFont = "FZDaHei-B02S";
constexpr const char* kNewReport = "PVPNOtificationNewBattleReport";
constexpr const char* kPointReset = "PVPNotificationPointReset";
// The distance between two ladder rows and also the unit of the progress bar. Rows, content
// height, fill and marker are all computed from it, so they stay in line when it changes.
constexpr float kRowHeight = 130.f;
const engine::Size kListSize(780, 470);
// Used for the cell's own content size and for the size the table is told, which must agree or
// rows would overlap or drift apart. The width equals that of the report table.
const engine::Size kReportRow(827, 157);
const engine::Size kRankRow(827, 147);

// The source text itself is the lookup key, so editing a literal passed here also changes which
// translation is found.
std::string text(const std::string& source) { return CLanguage::Self()->getData(source); }

// Turns a point measured from the top left corner with y downwards into one measured from the
// screen centre with y upwards. The corner (0, 0) becomes minus half the width and plus half the
// height, which suits children of a node placed at the centre.
engine::Vec2 fromTopLeft(float x, float y) {
    return engine::Vec2(x - social::kScreenWidth / 2, social::kScreenHeight / 2 - y);
}

// The framed avatar of a general: backing, "<id>_icon.png" and ring.
engine::Node* avatar(int generalId, float scale, float ringScale) {
    auto* node = engine::Node::create();
    node->setName("avatar");
    auto* back = CommonUtils::loadSprite("bac_general_03.png");
    back->setScale(scale);
    node->addChild(back);
    auto* icon = CommonUtils::loadSprite(std::to_string(generalId) + "_icon.png");
    icon->setName("icon");
    icon->setScale(scale);
    node->addChild(icon);
    // Added last so that it is drawn over the icon's edge. It has a scale of its own because the
    // ring does not share the icon's factor: report rows use 0.93 beside 0.764.
    auto* ring = CommonUtils::loadSprite("tou_xiang_kuang_ti_02.png");
    ring->setScale(ringScale);
    node->addChild(ring);
    return node;
}

engine::LabelTTF* label(const std::string& s, const char* font, float size, const engine::Color3B& colour) {
    auto* l = engine::LabelTTF::create(s, font, size);
    l->setColor(colour);
    return l;
}

PVPManager* arenaModel() { return PVPManager::Self(); }

}  // namespace

// ---------------------------------------------------------------- points

engine::Layer* CLayerPVPBattlePoint::create(engine::Ref*, int priority) {
    return engine::make<CLayerPVPBattlePoint>(&CLayerPVPBattlePoint::init, priority);
}

// Sets the priorities and content_ before it calls initRewardList, which reads all of them. With a
// priority of -100 the claim buttons get -110, while the list and the back button get -200.
bool CLayerPVPBattlePoint::init(int priority) {
    if (!engine::Layer::init()) return false;
    setName("CLayerPVPBattlePoint");
    priority_ = priority;
    claimPriority_ = priority - 10;
    // initRewardList and button_event use the point manager without a check of their own, so the
    // window must not come into being without one.
    if (!arenaModel()->getPVPPointManager()) return HOLLIN_FAIL("ARENA", "the points window before the login", false);
    hollin::takeTouches(this, priority);
    addChild(social::shade());
    content_ = engine::Node::create();
    content_->setName("content");
    content_->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2);
    addChild(content_);
    content_->addChild(social::nineSlice("jun_tuan_bian_kuang_ti_1.png", engine::Size(841, 518)));
    content_->addChild(social::nineSlice("jun_tuan_bian_kuang_ti.png", engine::Size(864, 533)));
    auto* plate = CommonUtils::loadSprite("ren_wu_biao_ti.png");
    plate->setPosition(0, 266);
    content_->addChild(plate, 5);
    auto* title = CommonUtils::loadSprite("txt_yan_wu_chang_ji_fen.png");
    title->setPosition(0, 266);
    content_->addChild(title, 6);
    // Seven pictures down the left side, 70 apart, from y 210 to -210. They belong to the frame,
    // so scrolling does not move them and pointReset does not rebuild them.
    for (int i = 0; i < 7; ++i) {
        auto* picture = CommonUtils::loadSprite("bac_jing_ki_chang_ji_fen_01.png");
        picture->setPosition(-400, 210 - 70.f * static_cast<float>(i));
        content_->addChild(picture);
    }
    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, priority - 100)) {
        back->setName("back");
        back->setPosition(fromTopLeft(74.03f, 47.23f));
        addChild(back, 10);
    }
    initRewardList();
    return true;
}

void CLayerPVPBattlePoint::onEnter() {
    engine::Layer::onEnter();
    // The handler captures a bare pointer to this window. It is registered on entering and removed
    // in onExit, so no notification can reach the window once it has left the scene.
    engine::NotificationCenter::getInstance()->addObserver(this, kPointReset, [this](engine::Ref*) { pointReset(); });
}

void CLayerPVPBattlePoint::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

// Reads points and claims afresh and builds the whole list from them. It adds a new scroll view
// each time, so a caller that rebuilds must first remove the old one, as pointReset does.
void CLayerPVPBattlePoint::initRewardList() {
    PVPPointManager* points = arenaModel()->getPVPPointManager();
    points_ = points->getCurrentPoint();
    rows_.clear();
    // Row 0 is the panel with the rules and holds no reward. It makes the first threshold row 1,
    // the numbering that button_event and the button tags use.
    rows_.push_back(Row{});
    std::vector<int> thresholds;
    CPVPPointRewardData* table = GameData::PVPPointRewardData();
    table->getAllIDData(thresholds);
    // The rows keep the order in which getAllIDData lists the thresholds; nothing here sorts them,
    // yet claiming in order relies on it. A threshold without a table entry still gets a row, with
    // an empty reward text.
    for (int t : thresholds) {
        const CPVPPointReward* row = table->getElementByID(t);
        rows_.push_back(Row{t, row ? row->getRewardInfo() : std::string(), points->checkReceived(t)});
    }
    // Refilled with null for every row, which also drops the pointers to nodes of a list that was
    // removed before. An entry that stays null means the row has no such node: buttons_ is null
    // for row 0 and for rows already claimed.
    canClaim_.assign(rows_.size(), nullptr);
    highlights_.assign(rows_.size(), nullptr);
    buttons_.assign(rows_.size(), nullptr);

    // With five rows this gives 130 * 5 - 12 = 638.
    const float height = kRowHeight * static_cast<float>(rows_.size()) - 12;
    auto* list = engine::Node::create();
    list->setName("rows");
    scroll_ = engine::ScrollView::create(kListSize, list);
    scroll_->setName("list");
    scroll_->setDirection(engine::ScrollViewDirection::Vertical);
    scroll_->setTouchPriority(priority_ - 100);
    scroll_->setContentSize(engine::Size(kListSize.width, height));
    scroll_->setPosition(-kListSize.width / 2 + 40, -kListSize.height / 2 - 20);
    // Starts the list at its top. The offset moves the content's lower edge, so a height of 638 in
    // a view of 470 needs 470 - 638 = -168; an offset of 0 would show the last rows first.
    scroll_->setContentOffset(engine::Vec2(0, kListSize.height - height));
    content_->addChild(scroll_, 2);

    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        auto* node = engine::Node::create();
        node->setName("row" + std::to_string(i));
        // Counts down from the top, since y grows upwards. With a height of 638, row 0 is centred
        // at 573 and row 1 at 443.
        node->setPosition(0, height - kRowHeight * static_cast<float>(i) - kRowHeight / 2);
        list->addChild(node);
        auto* bubble = CommonUtils::loadSprite("bac_jing_ki_chang_ji_fen_03.png");
        bubble->setPosition(45, 0);
        node->addChild(bubble);
        auto* threshold = engine::LabelBMFont::create(std::to_string(r.threshold), "num_txt_fen_shu.fnt");
        threshold->setPosition(45, 0);
        node->addChild(threshold, 1);
        auto* highlight = CommonUtils::loadSprite("bac_jing_ki_chang_ji_fen_02.png");
        highlight->setName("highlight");
        highlight->setPosition(45, 0);
        // Created hidden for each row, row 0 included, and shown further down only when the reward
        // can be claimed. The pointer is kept so that button_event can hide it again after the
        // claim.
        highlight->setVisible(false);
        node->addChild(highlight, 2);
        highlights_[i] = highlight;
        auto* panel = social::nineSlice(i == 0 ? "bac_yun_ying_huo_dong.png" : "bac_yun_ying_huo_dong_done.png",
                                        engine::Size(650, 125));
        panel->setPosition(440, 0);
        node->addChild(panel);
        auto* ready = CommonUtils::loadSprite("ren_wu_ke_ling_qu_zi.png");
        ready->setName("canClaim");
        ready->setPosition(740, 40);
        ready->setVisible(false);
        node->addChild(ready, 3);
        canClaim_[i] = ready;
        if (i == 0) {
            const engine::Color3B brown(77, 24, 0);
            const char* lines[] = {"演武场积分规则:", "在演武场挑战对手的过程中,每次胜利获得2点",
                                   "积分,失败活动1点积分(积分将在每日5:00重置)"};
            for (int k = 0; k < 3; ++k) {
                auto* line = label(text(lines[k]), kFont, 21, brown);
                line->setAnchorPoint(engine::Vec2(0, 0.5f));
                line->setPosition(140, 35 - 35.f * static_cast<float>(k));
                node->addChild(line, 1);
            }
            continue;
        }
        float x = 180;
        for (const auto& [item, count] : parseReceivedItems(r.reward)) {
            if (auto* a = CItemAvatar::create(item, count, false, false, 0)) {
                a->setScale(0.88f);
                a->setPosition(x, 0);
                node->addChild(a, 1);
            }
            // Moves on even when no avatar could be made, so the remaining items keep their
            // places: 180, 298, 416 and so on.
            x += 118;
        }
        // A claimed row gets the stamp in place of a button and ends here, so its highlight and
        // ready mark stay hidden.
        if (r.claimed) {
            auto* done = CommonUtils::loadSprite("txt_yi_ling_qu_02.png");
            done->setName("claimed");
            done->setPosition(680, 0);
            node->addChild(done, 1);
            continue;
        }
        const int row = static_cast<int>(i);
        auto* button = social::frameButton(
            "jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png",
            [this, row] {
                // The button captures a bare pointer. This reference keeps the window alive until
                // button_event has returned, even if the handling lets go of it.
                engine::RefPtr<CLayerPVPBattlePoint> self(this);
                button_event(row);
            },
            claimPriority_, engine::Size(153, 62));
        if (!button) continue;
        button->setName("claim" + std::to_string(i));
        button->setTag(row);
        button->setPosition(680, 0);
        node->addChild(button, 1);
        buttons_[i] = button;
        // Reaching the threshold exactly is enough: 20 points open a row of 20. Earlier unclaimed
        // rows are not looked at here, so several rows can be lit at once; button_event checks the
        // order when one is pressed.
        if (points_ >= r.threshold) {
            highlight->setVisible(true);
            ready->setVisible(true);
        } else {
            // The button stays in place but disabled, with the "not reached" picture above it.
            // Only a rebuild of the list enables it, as no other code here does.
            button->setEnable(false);
            button->setTouchSize(engine::Size(146, 63));
            auto* notYet = CommonUtils::loadSprite("txt_shang_wei_da_cheng.png");
            notYet->setName("notReached");
            notYet->setPosition(680, 0);
            node->addChild(notYet, 2);
        }
    }

    // The bar is measured in whole rows, not in points, because the thresholds need not be evenly
    // spaced while the rows are.
    barRows_ = arena::barRows(points_);
    auto* bar = social::nineSlice("bac_jing_ki_chang_ji_fen_05.png", engine::Size(41, height - 40));
    bar->setPosition(45, height / 2);
    list->addChild(bar, -1);
    auto* fill = social::nineSlice("blue_jiu_gong_ge.png", engine::Size(41, kRowHeight * static_cast<float>(barRows_)));
    fill->setName("fill");
    // Anchored at its top edge, so the fill grows downwards from 20 below the top of the content.
    // For two rows it is 260 high, and the marker sits on its lower end at height - 280. Both bar
    // and fill have z -1 to stay behind the rows.
    fill->setAnchorPoint(engine::Vec2(0.5f, 1));
    fill->setPosition(45, height - 20);
    list->addChild(fill, -1);
    auto* marker = CommonUtils::loadSprite("bac_jing_ki_chang_ji_fen_06.png");
    marker->setName("marker");
    marker->setPosition(45, height - 20 - kRowHeight * static_cast<float>(barRows_));
    list->addChild(marker, 4);
    auto* current = engine::LabelBMFont::create(std::to_string(points_), "num_txt_pvp_white.fnt");
    current->setName("points");
    marker->addChild(current);
}

void CLayerPVPBattlePoint::pointReset() {
    // Without this the old list would stay visible under the new one. The pointers into it are
    // replaced in initRewardList before they are used again.
    if (scroll_) scroll_->removeFromParent();
    scroll_ = nullptr;
    initRewardList();
}

void CLayerPVPBattlePoint::button_event(int row) {
    // Row 0 is the rules panel and cannot be claimed; the upper bound keeps the later accesses
    // inside rows_.
    if (row < 1 || static_cast<size_t>(row) >= rows_.size()) return;
    std::vector<bool> claimed;
    // Leaves out row 0, so claimed[0] stands for row 1, while the row number passed beside it
    // still counts from 1. For row 3 the matching entry is claimed[2].
    for (size_t i = 1; i < rows_.size(); ++i) claimed.push_back(rows_[i].claimed);
    if (!arena::claimInOrder(claimed, row)) {
        social::toast("积分奖励需要按顺序领取");
        return;
    }
    engine::RefPtr<CLayerPVPBattlePoint> self(this);
    const size_t i = static_cast<size_t>(row);
    // The callback holds a reference to the window, so it can still run after the window was
    // closed. It carries the index and not a pointer to the row or button, because pointReset
    // replaces both while the request is under way.
    arenaModel()->getPVPPointManager()->getReward(rows_[i].threshold, [self, i](PVPError e, const std::string&) {
        if (e == PVPError_Points) {
            social::toast("积分不足");
            return;
        }
        if (e == PVPError_ClaimRefused) {
            social::toast("领取失败");
            return;
        }
        // Any other error ends without a message. Everything below runs only after a granted
        // claim, so a refused one leaves backpack, button and marks untouched.
        if (e != PVPError_None) return;
        Row& r = self->rows_[i];
        // The row's own reward is booked: the server grants the same row.
        for (const auto& [item, count] : parseReceivedItems(r.reward)) {
            _ItemInfo info;
            info.itemId = item;
            info.count = count;
            Backpack::pSelf()->add_Item(item, info, "");
        }
        // Null when the list was rebuilt meanwhile with this row already claimed, as such a row
        // has no button.
        if (auto* b = self->buttons_[i]) {
            b->setEnable(false);
            b->setTouchSize(engine::Size(146, 63));
            b->setVisible(false);
        }
        if (self->highlights_[i]) self->highlights_[i]->setVisible(false);
        if (self->canClaim_[i]) self->canClaim_[i]->setVisible(false);
        // Lets the next row pass the order check in button_event without building the list again.
        r.claimed = true;
        // The receive window gets the title first and the reward second, the latter as the
        // unparsed text from the table.
        auto* argument = engine::Array::createWithObjects(
            {engine::String::create(text("竞技场积分奖励")), engine::String::create(r.reward)});
        WindowManager::Self()->addWindow(CLayerReceiveItemWindow::create, argument);
    });
}

void CLayerPVPBattlePoint::close() {
    // Closing may release the last other reference to this window, so it is held until the
    // function ends.
    engine::RefPtr<CLayerPVPBattlePoint> self(this);
    engine::NotificationCenter::getInstance()->postNotification(kNewReport);
    social::closeWindowOf(this);
}

// ---------------------------------------------------------------- reports

PVPBattleReportCell* PVPBattleReportCell::create(const BattleReportData& report, const std::string& timeText,
                                                 int pagePriority) {
    return engine::make<PVPBattleReportCell>(&PVPBattleReportCell::init, report, timeText, pagePriority);
}

bool PVPBattleReportCell::init(const BattleReportData& report, const std::string& timeText, int pagePriority) {
    if (!engine::Layer::init()) return false;
    priority_ = pagePriority;
    // Kept as a copy because the replay button needs the script long after the reference passed in
    // may have gone.
    report_ = report;
    setName("report" + std::to_string(report.index));
    setContentSize(kReportRow);
    auto* anchor = engine::Node::create();
    anchor->setPosition(kReportRow.width / 2, kReportRow.height / 2);
    addChild(anchor);
    anchor->addChild(social::nineSlice("ren_wu_fang_kuang.png", engine::Size(820, 150)));
    auto* result = CommonUtils::loadSprite(report.won ? "sheng_li_biao_zhi_02.png" : "shi_bai_biao_zhi_02.png");
    result->setName(report.won ? "won" : "lost");
    result->setPosition(-340, 0);
    anchor->addChild(result, 1);
    // An empty answer means that neither arrow nor number is drawn. Any other answer than "down"
    // is treated as a rise.
    std::string arrow = arena::rankArrow(report.rankChange);
    if (!arrow.empty()) {
        bool down = arrow == "down";
        auto* sprite = CommonUtils::loadSprite(down ? "xia_jiang_jian_tou_02.png" : "shang_sheng_jian_tou_02.png");
        sprite->setName(down ? "rankDown" : "rankUp");
        sprite->setPosition(-250, 10);
        anchor->addChild(sprite, 1);
        // The number is shown without a sign, since arrow and font already tell the direction: a
        // change of 3 with the down arrow reads 3, and -5 with the up arrow reads 5.
        auto* change = engine::LabelBMFont::create(std::to_string(down ? report.rankChange : -report.rankChange),
                                                   down ? "num_txt_xia_jiang.fnt" : "num_txt_shang_sheng.fnt");
        change->setName("rankChange");
        change->setPosition(-250, -25);
        anchor->addChild(change, 1);
    }
    engine::Node* portrait = avatar(report.opponentAvatarId, 0.764f, 0.93f);
    portrait->setPosition(-140, 0);
    anchor->addChild(portrait, 1);
    auto* plate = CommonUtils::loadSprite("ren_wu_ming_kuang.png");
    plate->setPosition(40, 25);
    anchor->addChild(plate, 1);
    auto* name = label(report.opponentName, kNameFont, 22, engine::Color3B(255, 255, 255));
    name->setName("name");
    name->setPosition(40, 25);
    anchor->addChild(name, 2);
    auto* time = label(timeText, kNameFont, 28, engine::Color3B(157, 0, 8));
    time->setName("time");
    time->setPosition(40, -30);
    anchor->addChild(time, 2);
    // A script that did not read whole cannot be played.
    if (pvp::parseReplay(report.script, DB_User::GetData()->getUserID()).complete) {
        if (auto* replay = social::frameButton(
                "ren_wu_lv_an.png", "ren_wu_lv_an_down.png",
                [this] {
                    // Holds the cell until button_event has returned, even if starting the replay
                    // lets go of the table's rows.
                    engine::RefPtr<PVPBattleReportCell> self(this);
                    button_event();
                },
                priority_ - 2, engine::Size(), "zhan_bao_cha_zi.png")) {
            replay->setName("replay");
            replay->setPosition(300, 0);
            anchor->addChild(replay, 2);
            // Stays null when the script is incomplete or the button could not be made; hasReplay
            // answers from this pointer.
            replay_ = replay;
        }
    }
    return true;
}

void PVPBattleReportCell::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, priority_);
    // Rows clear the mark for a new report as they enter the scene, so a window without any row
    // does not clear it here.
    if (BattleReportManager* reports = arenaModel()->getBattleReportManager()) reports->setNewBattleReport(false);
}

void PVPBattleReportCell::onExit() {
    setTouchEnabled(false);
    engine::Layer::onExit();
}

void PVPBattleReportCell::button_event() { arenaui::startReplay(report_.script); }

engine::Layer* CLayerPVPBattleReport::create(engine::Ref*, int priority) {
    return engine::make<CLayerPVPBattleReport>(&CLayerPVPBattleReport::init, priority);
}

// initWithUI has to succeed first, as container_ and titleImage_ are used right after it. For a
// window priority of -100 the table and its rows get -110 through priority_, the replay buttons
// -112, and the window itself keeps -100.
bool CLayerPVPBattleReport::init(int priority) {
    if (!engine::Layer::init()) return false;
    setName("CLayerPVPBattleReport");
    priority_ = priority - 10;
    if (!initWithUI()) return false;
    if (engine::Node* back = container_->getChildByTag(kTagBack)) back->setName("back");
    titleImage_->setDisplayFrame(CommonUtils::loadSpriteFrame("zhan_bao_zi.png"));
    table_ = engine::TableView::create(this, engine::Size(827, 440));
    table_->setName("table");
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setDelegate(this);
    table_->setTouchPriority(priority_);
    // Places the lower left corner: 568 - 413.5 = 154.5 centres the width of 827 on x 568. With a
    // height of 440 the table reaches from 126.5 to 566.5 below the top of the screen.
    table_->setPosition(fromTopLeft(568 - 413.5f, 356.5f + 210));
    container_->addChild(table_, 11);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(priority);
    setSwallowsTouches(true);
    return true;
}

void CLayerPVPBattleReport::onEnter() {
    WindowFrame::onEnter();
    setTouchEnabled(true);
    initWithData();
}

void CLayerPVPBattleReport::onExit() {
    setTouchEnabled(false);
    WindowFrame::onExit();
}

std::string CLayerPVPBattleReport::calTime(int fightTime) {
    // The first phrase carries its own number and stands complete; the other four are units
    // without one. Their order, from seconds to days, is part of the call.
    const arena::AgeWords words{text("0秒前"), text("秒前"), text("分钟前"), text("小时前"), text("天前")};
    return arena::reportAge(DB_User::GetData()->getTime(), fightTime, words);
}

void CLayerPVPBattleReport::initWithData() {
    BattleReportManager* reports = arenaModel()->getBattleReportManager();
    if (!reports) return;
    // Replaces the reports and works out their ages in the same pass, so times_[i] always belongs
    // to reports_[i] when the table reloads. Ages are fixed at this moment and do not advance
    // while the window stays open. The error code is not read.
    reports->getBattleReport([this](PVPError, const std::vector<BattleReportData>& list) {
        reports_ = list;
        times_.clear();
        for (const BattleReportData& r : reports_) times_.push_back(calTime(r.fightTime));
        realoadData();
    });
}

void CLayerPVPBattleReport::realoadData() { table_->reloadData(); }

engine::Size CLayerPVPBattleReport::cellSizeForTable(engine::TableView*) { return kReportRow; }

ssize_t CLayerPVPBattleReport::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(reports_.size());
}

engine::TableViewCell* CLayerPVPBattleReport::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // Cells are reused after scrolling out of view, so the old row must be removed first or it
    // would remain beneath the new one. An index outside the list yields an empty cell, not null.
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    cell->removeAllChildren();
    cell->setContentSize(kReportRow);
    if (idx >= 0 && static_cast<size_t>(idx) < reports_.size()) {
        const size_t i = static_cast<size_t>(idx);
        cell->addChild(PVPBattleReportCell::create(reports_[i], times_[i], priority_));
    }
    return cell;
}

// ---------------------------------------------------------------- ranking

PVPRankCell* PVPRankCell::create(const Opponent& entry, int) {
    return engine::make<PVPRankCell>(&PVPRankCell::init, entry);
}

// Draws one ranking entry. The node is named after the entry's rank and not after its place in the
// table.
bool PVPRankCell::init(const Opponent& entry) {
    if (!engine::Layer::init()) return false;
    setName("rank" + std::to_string(entry.rank));
    setContentSize(kRankRow);
    auto* anchor = engine::Node::create();
    anchor->setPosition(kRankRow.width / 2, kRankRow.height / 2);
    addChild(anchor);
    anchor->addChild(social::nineSlice("ren_wu_fang_kuang.png", engine::Size(820, 140)));
    engine::Node* portrait = avatar(entry.avatarId, 0.915f, 1.05f);
    portrait->setPosition(-250, 0);
    anchor->addChild(portrait, 1);
    anchor->addChild(social::nineSlice("ren_wu_ming_kuang.png", engine::Size(203, 51)), 1);
    auto* name = label(entry.name, kNameFont, 22, engine::Color3B(255, 255, 255));
    name->setName("name");
    anchor->addChild(name, 2);
    auto* levelIcon = CommonUtils::loadSprite("hao_you_lei_deng_ji.png");
    levelIcon->setPosition(-120, -40);
    anchor->addChild(levelIcon, 1);
    auto* level = label(std::to_string(entry.level), kNameFont, 28, engine::Color3B(255, 255, 255));
    level->setName("level");
    level->setPosition(-80, -40);
    anchor->addChild(level, 2);
    UIConfig* config = UIConfig::Self();
    auto* powerTab = label(text("战力:"), kFont, 27, engine::Color3B(118, 48, 3));
    powerTab->setPosition(config->getData("PVPRankCell_powerTab").position);
    anchor->addChild(powerTab, 2);
    auto* power = label(std::to_string(entry.power), kNameFont, 27, engine::Color3B(118, 48, 3));
    power->setName("power");
    power->setPosition(config->getData("PVPRankCell_powerStr").position);
    anchor->addChild(power, 2);
    std::string badge = arena::rankBadge(entry.rank);
    // Ranks without a badge picture are written as digits. The cast is needed because the two
    // branches create different node types, and the conditional operator must be told their common
    // base.
    engine::Node* rank = badge.empty() ? static_cast<engine::Node*>(engine::LabelBMFont::create(
                                             std::to_string(entry.rank), "da_num_jun_tuan_new_new.fnt"))
                                       : CommonUtils::loadSprite(badge);
    rank->setName(badge.empty() ? "rankNumber" : "rankBadge");
    rank->setPosition(-360, 0);
    anchor->addChild(rank, 2);
    return true;
}

engine::Layer* CLayerPVPRank::create(engine::Ref*, int priority) {
    return engine::make<CLayerPVPRank>(&CLayerPVPRank::init, priority);
}

// Builds the frame with an empty rank label and an empty table; both are filled by initWithData on
// entering. For a priority of -100 the back button gets -200 and the table -300.
bool CLayerPVPRank::init(int priority) {
    if (!engine::Layer::init()) return false;
    setName("CLayerPVPRank");
    priority_ = priority;
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(priority);
    setSwallowsTouches(true);
    auto* content = arenaui::fullScreenContent(this);
    content->addChild(social::nineSlice("jun_tuan_bian_kuang_ti_1.png", engine::Size(838, 489)));
    content->addChild(social::nineSlice("jun_tuan_bian_kuang_ti.png", engine::Size(864, 503)));
    auto* icon = CommonUtils::loadSprite("icon_pai_hang_03.png");
    icon->setPosition(-60, 250);
    content->addChild(icon, 2);
    auto* title = CommonUtils::loadSprite("txt_ying_xiong_bang.png");
    title->setPosition(20, 250);
    content->addChild(title, 2);
    UIConfig* config = UIConfig::Self();
    auto* plate = CommonUtils::loadSprite("bac_pai_hang_05.png");
    plate->setPosition(config->getData("CLayerPVPRank_rankSP").position);
    content->addChild(plate, 2);
    plate->addChild(CommonUtils::loadSprite("txt_wo_de_pai_ming.png"));
    myRankLabel_ = engine::LabelBMFont::create("", "num_txt_pai_ming.fnt");
    myRankLabel_->setName("myRank");
    myRankLabel_->setPosition(config->getData("CLayerPVPRank_myRank").position);
    content->addChild(myRankLabel_, 3);
    // The note is made twice, black at z 2 as a shadow and white at z 3 above it, so a change of
    // text, font or size has to be made in both.
    auto* noteShadow = label(text("每日21:00点进行结算并发放奖励"), kFont, 20, engine::Color3B(0, 0, 0));
    noteShadow->setPosition(config->getData("CLayerPVPRank_txtTTF_B").position);
    content->addChild(noteShadow, 2);
    auto* note = label(text("每日21:00点进行结算并发放奖励"), kFont, 20, engine::Color3B(255, 255, 255));
    note->setPosition(config->getData("CLayerPVPRank_txtTTF").position);
    content->addChild(note, 3);
    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { social::closeWindowOf(this); },
            priority - 100)) {
        back->setName("back");
        back->setPosition(fromTopLeft(74.03f, 47.23f));
        content->addChild(back, 5);
    }
    table_ = engine::TableView::create(this, engine::Size(830, 370));
    table_->setName("table");
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setDelegate(this);
    table_->setTouchPriority(priority - 200);
    // Minus half of the width of 830 centres the table; in height it runs from -240 to 130 around
    // the centre.
    table_->setPosition(-415, -240);
    content->addChild(table_, 4);
    return true;
}

void CLayerPVPRank::onEnter() {
    engine::Layer::onEnter();
    setTouchEnabled(true);
    initWithData();
}

void CLayerPVPRank::onExit() {
    setTouchEnabled(false);
    engine::Layer::onExit();
}

void CLayerPVPRank::initWithData() {
    PVPRanks* ranks = arenaModel()->getPVPRanks();
    if (!ranks) return;
    // Stored before the label is set, because getMyRankText reads it. The player's own rank
    // appears at once, without waiting for the list, and the reply below does not change it.
    myRank_ = ranks->getUserRank();
    myRankLabel_->setString(getMyRankText());
    engine::RefPtr<CLayerPVPRank> self(this);
    // The reference keeps the window and its table alive until the reply has come. After an error
    // the earlier list stays on screen.
    ranks->resetRanks([self](PVPError e, const std::vector<Opponent>& list) {
        if (e != PVPError_None) return;
        self->ranking_ = list;
        self->table_->reloadData();
    });
}

std::string CLayerPVPRank::getMyRankText() const { return std::to_string(myRank_); }

engine::Size CLayerPVPRank::cellSizeForTable(engine::TableView*) { return kRankRow; }

ssize_t CLayerPVPRank::numberOfCellsInTableView(engine::TableView*) { return static_cast<ssize_t>(ranking_.size()); }

engine::TableViewCell* CLayerPVPRank::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still holds its former row, which has to go before the new one is added.
    cell->removeAllChildren();
    cell->setContentSize(kRankRow);
    if (idx >= 0 && static_cast<size_t>(idx) < ranking_.size())
        cell->addChild(PVPRankCell::create(ranking_[static_cast<size_t>(idx)], static_cast<int>(idx)));
    return cell;
}
