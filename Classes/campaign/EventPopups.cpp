/*
 * Builds the event's list windows and the rows they show: merit rewards, ranking tiers, the
 * ranking board and the battles of the current event. A popup's create unpacks its argument, runs
 * initPopup, fills its own list and only then calls initWithUI, because the table built there is
 * loaded at once. From then on tableCellAtIndex turns an index into a row through rowCount and
 * makeRow. The rows read their own entry, mostly with the daily rules, and draw it at fixed
 * points, so they hold no link back to the popup.
 */
#include "campaign/EventPopups.h"

#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "campaign/DailyWidgets.h"
#include "data/CBattle.h"
#include "data/CItem.h"
#include "data/CScreenplay.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "shell/DialogLayout.h"
#include "widgets/CommonControls.h"
#include "widgets/ItemAvatars.h"
#include "widgets/UserInfoPanel.h"

namespace {

using daily::layoutAt;
using daily::layoutSize;

constexpr const char* kFont = "HelveticaNeue-Medium";
constexpr const char* kNameFont = "FZDaHei-B02S";
// tableCellAtIndex adds a row under this tag and rowAt finds it again by it.
constexpr int kRowTag = 1;
// Shared by the four row classes; their backgrounds are centred on x 413, half of this rounded
// down.
constexpr float kRowWidth = 827;


// A text drawn twice: a black copy under the coloured one, 2 units higher.
void twice(engine::Node* parent, const std::string& text, const char* font, float size, const engine::Vec2& p,
           const engine::Color3B& colour, const std::string& name,
           const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f)) {
    // Children of equal z order are drawn in the order they were added, so the black copy has to
    // go in first. Only the coloured label gets the name, so a search by name finds that one.
    auto* shadow = daily::label(text, font, size, engine::Color3B(0, 0, 0));
    shadow->setAnchorPoint(anchor);
    shadow->setPosition(p);
    parent->addChild(shadow);
    auto* l = daily::label(text, font, size, colour);
    l->setAnchorPoint(anchor);
    l->setName(name);
    l->setPosition(p + engine::Vec2(0, 2));
    parent->addChild(l);
}

engine::Sprite* picture(engine::Node* parent, const std::string& frame, const engine::Vec2& p,
                        const std::string& name = "") {
    // Unlike daily::sprite, the point is used as it stands, in the parent's own coordinates with y
    // up. The rows need this, since they are not centred on the design canvas.
    auto* s = CommonUtils::loadSprite(frame);
    s->setPosition(p);
    if (!name.empty()) s->setName(name);
    parent->addChild(s);
    return s;
}

void rewardPortraits(engine::Node* parent, const std::vector<std::pair<int, int>>& rewards, float x0, float step,
                     float y) {
    // Place and name both come from the index, so a portrait that could not be made leaves a gap
    // and does not shift the others: with x0 542.5 and step 95 the second stands at 637.5 either
    // way.
    for (size_t k = 0; k < rewards.size(); ++k) {
        auto* avatar = CItemAvatar::create(rewards[k].first, rewards[k].second, true, false, -1073741822);
        if (!avatar) continue;
        avatar->setName("reward" + std::to_string(k));
        avatar->setAnchorPoint(engine::Vec2(0, 0));
        avatar->setPosition(x0 + step * k, y);
        parent->addChild(avatar);
    }
}

}  // namespace

// ---------------------------------------------------------------- rows

ItemCell* ItemCell::create(const std::string& entry, int merit) {
    // An empty entry makes no row; tableCellAtIndex accepts a null row and leaves its cell blank.
    if (entry.empty()) return nullptr;
    return engine::make<ItemCell>(&ItemCell::initCell, entry, merit);
}

bool ItemCell::initCell(const std::string& entry, int merit) {
    if (!engine::Layer::init()) return false;
    // The text is a single entry of the reward list, so the first one read is the whole of it. If
    // nothing could be read, the reward keeps its zeros and the row is still drawn.
    const std::vector<daily::MeritReward> read = daily::readMeritRewards(entry);
    if (!read.empty()) reward_ = read.front();
    // An exact match counts as reached: a threshold of 500 is met at merit 500 but not at 499. The
    // result chooses the background here and the stamp at the end.
    reached_ = merit >= reward_.threshold;
    setContentSize(engine::Size(kRowWidth, 147));
    background_ = reached_ ? "bac_pai_hang_4.png" : "ren_wu_fang_kuang.png";
    picture(this, background_, engine::Vec2(413, 73), "background");
    if (auto* avatar = CItemAvatar::create(reward_.item, reward_.count, true, false, -1073741822)) {
        avatar->setName("reward");
        avatar->setPosition(90, 73);
        addChild(avatar);
    }
    picture(this, "ren_wu_ming_kuang.png", engine::Vec2(290, 100));
    // An item the table does not know shows an empty name.
    const CItem* item = GameData::ItemData()->getElementByID(reward_.item);
    twice(this, item ? item->getName() : std::string(), kFont, 22, engine::Vec2(290, 98),
          engine::Color3B(255, 255, 255), "name");
    auto* need = daily::label(daily::tr("需要战功："), kFont, 27, engine::Color3B(0, 0, 0));
    need->setPosition(520, 73);
    addChild(need);
    auto* threshold = daily::label(std::to_string(reward_.threshold), kFont, 27, engine::Color3B(118, 48, 3));
    threshold->setName("threshold");
    // Anchored on its left edge, so a longer number grows to the right, away from the caption.
    threshold->setAnchorPoint(engine::Vec2(0, 0.5f));
    threshold->setPosition(590, 73);
    addChild(threshold);
    if (reached_) picture(this, "txt_yi_huo_de_02.png", engine::Vec2(740, 73), "stamp");
    return true;
}

RankingItemCell* RankingItemCell::create(const std::string& tier) {
    if (tier.empty()) return nullptr;
    return engine::make<RankingItemCell>(&RankingItemCell::initCell, tier);
}

bool RankingItemCell::initCell(const std::string& tier) {
    if (!engine::Layer::init()) return false;
    // The text is one tier without '#', so only the first result matters. A text that yields no
    // tier leaves bound 0 and no rewards, and the pictures for that bound are shown.
    const std::vector<daily::RankTier> read = daily::readRankTiers(tier);
    if (!read.empty()) tier_ = read.front();
    setContentSize(engine::Size(kRowWidth, 147));
    background_ = daily::tierBackground(tier_.bound);
    picture(this, background_, engine::Vec2(413, 73), "background");
    // The portraits start at x 542.5, 637.5, 732.5 and so on, with their y at 28, which is 45
    // below the middle of the row.
    rewardPortraits(this, tier_.rewards, 542.5f, 95, 73 - 45);
    picture(this, daily::tierCaption(tier_.bound), engine::Vec2(160, 73), "caption");
    twice(this, daily::tr("第"), kFont, 28, engine::Vec2(110, 73), engine::Color3B(255, 255, 255), "place");
    auto* bound = engine::LabelBMFont::create(std::to_string(tier_.bound), daily::tierNumberFont(tier_.bound));
    bound->setName("bound");
    // Bounds below 4 are shrunk and stay centred on x 150. From 4 on the number starts at 150 and
    // runs to the right, so a bound of several digits does not reach back over the character at x
    // 110.
    if (tier_.bound < 4) {
        bound->setScale(0.6f);
    } else {
        bound->setAnchorPoint(engine::Vec2(0, 0.5f));
    }
    bound->setPosition(150, 73);
    addChild(bound);
    return true;
}

HeroItemCell* HeroItemCell::create(const daily::RankingRow& row, int index) {
    return engine::make<HeroItemCell>(&HeroItemCell::initCell, row, index);
}

bool HeroItemCell::initCell(const daily::RankingRow& row, int) {
    if (!engine::Layer::init()) return false;
    row_ = row;
    setContentSize(engine::Size(kRowWidth, 147));
    picture(this, "ren_wu_fang_kuang.png", engine::Vec2(413, 73), "background");
    // These three pictures share one point and one z order, so the order of the calls is the
    // layering: backing, portrait, then the frame on top.
    picture(this, "bac_general_03.png", engine::Vec2(210, 73))->setScale(0.915f);
    picture(this, row.avatar + "_icon.png", engine::Vec2(210, 73), "avatar")->setScale(0.915f);
    picture(this, "tou_xiang_kuang_ti_02.png", engine::Vec2(210, 73))->setScale(1.05f);
    auto* plate = dialoglayout::panel("ren_wu_ming_kuang.png", 10, engine::Size(203, 51));
    plate->setPosition(380, 100);
    addChild(plate);
    // Left-anchored, so names of different lengths all begin at x 290.
    twice(this, row.name, kNameFont, 22, engine::Vec2(290, 98), engine::Color3B(255, 255, 255), "name",
          engine::Vec2(0, 0.5f));
    picture(this, "hao_you_lei_deng_ji.png", engine::Vec2(270, 40));
    auto* level = daily::label(row.level, kNameFont, 28);
    level->setName("level");
    level->setPosition(270, 40);
    addChild(level);
    auto* caption = daily::label(daily::tr("当日战功:"), kFont, 27, engine::Color3B(22, 9, 0));
    // The caption and the merit value have separate layout keys, and moving one leaves the other
    // in place. Both points are in the row's coordinates.
    caption->setPosition(layoutAt("HeroItemCell_powerTab", engine::Vec2(560, 60)));
    addChild(caption);
    auto* merit = daily::label(row.merit, kNameFont, 27, engine::Color3B(118, 48, 3));
    merit->setName("merit");
    merit->setAnchorPoint(engine::Vec2(0, 0.5f));
    merit->setPosition(layoutAt("HeroItemCell_zhanGongNum", engine::Vec2(630, 60)));
    addChild(merit);
    // Rank 3 gets a medal and rank 4 its number. The empty name marks the second case, so a rank
    // of 0 is also drawn as a number.
    medal_ = daily::rankMedal(row.rank);
    if (!medal_.empty()) {
        picture(this, medal_, engine::Vec2(80, 73), "medal");
    } else {
        auto* rank = engine::LabelBMFont::create(std::to_string(row.rank), "da_num_jun_tuan_new_new.fnt");
        rank->setName("rank");
        rank->setPosition(80, 73);
        addChild(rank);
    }
    return true;
}

ActivitiesCell* ActivitiesCell::create(int battleId) {
    return engine::make<ActivitiesCell>(&ActivitiesCell::initCell, battleId);
}

bool ActivitiesCell::initCell(int battleId) {
    if (!engine::Layer::init()) return false;
    battleId_ = battleId;
    setContentSize(engine::Size(kRowWidth, 197));
    picture(this, "bac_suo_you_nan_du_jiang_li.png", engine::Vec2(413, 98), "background");
    picture(this, "ji_ce_bei_jing_3.png", engine::Vec2(413, 160));
    // A battle missing from its table shows the row's frame alone.
    const CBattle* row = GameData::BattleData()->getElementByID(battleId);
    if (!row) {
        engine::log("@@ EVENT: battle %d of the event is not in the table", battleId);
        return true;
    }
    auto* name = daily::label(row->getName(), kFont, 26, engine::Color3B(255, 250, 108));
    name->setName("name");
    name->setPosition(360, 160);
    addChild(name);
    auto* stars = CommonControls::StarLevelNode::create(row->getBattlePower(), 28, false);
    stars->setPosition(460, 160);
    addChild(stars);
    auto* plate = dialoglayout::panel("ren_wu_ming_kuang.png", 10, engine::Size(230, 53));
    plate->setPosition(190, 80);
    addChild(plate);
    twice(this, daily::tr("首次通关可得"), kFont, 26, engine::Vec2(190, 78), engine::Color3B(255, 255, 255), "caption");
    // The battle's rewards are repacked as item and count pairs, the form a ranking tier already
    // has, so rewardPortraits can serve both kinds of row.
    std::vector<std::pair<int, int>> rewards;
    for (const _CReward& r : row->getLevelFinish()) rewards.emplace_back(r.itemId, r.count);
    rewardPortraits(this, rewards, 430.5f, 97, 30);
    return true;
}

// ---------------------------------------------------------------- the common frame

bool EventListPopup::initPopup(int priority, const char* name) {
    if (!engine::Layer::init()) return false;
    // Stored first because initWithUI derives the priorities of the back button and the table from
    // it.
    priority_ = priority;
    setName(name);
    daily::claimTouches(this, priority);
    return true;
}

void EventListPopup::initWithUI() {
    const engine::Size screen = engine::Director::getInstance()->getWinSize();
    content_ = engine::Node::create();
    // daily::at gives points relative to the canvas centre, so content_ has to stand in the middle
    // of the screen for its children to land where the design puts them.
    content_->setPosition(screen.width / 2, screen.height / 2);
    addChild(content_);
    // Layers inside content_: this backdrop at -1, frames and titles at 0, the rows at 1, the user
    // panels at 5 and the back button at 6.
    daily::sprite(content_, "jun_tuan_bian_bei_jing.png", 568, 320, -1)->setScale(1.44f);
    if (!heroBoard()) {
        UserInfoPanel* panels[3] = {UserInfoPanelMoney::create(), UserInfoPanelEnergy::create(),
                                    UserInfoPanelRMB::create()};
        const float xs[3] = {867, 619, 360};
        for (int i = 0; i < 3; ++i) {
            // A panel that could not be made is left out, and the others keep their places.
            if (!panels[i]) continue;
            panels[i]->setPosition(daily::at(xs[i], 35.5f));
            content_->addChild(panels[i], 5);
        }
    }
    auto* inner = dialoglayout::panel("jun_tuan_bian_kuang_ti_1.png", 28, engine::Size(838, 489));
    inner->setPosition(daily::at(568, 356));
    content_->addChild(inner);
    auto* outer = dialoglayout::panel("jun_tuan_bian_kuang_ti.png", 80, engine::Size(864, 503));
    outer->setPosition(daily::at(568, 356));
    content_->addChild(outer);
    if (heroBoard()) {
        daily::sprite(content_, "icon_pai_hang_03.png", 420, 95);
        daily::sprite(content_, "txt_ying_xiong_bang.png", 568, 95);
    } else {
        daily::sprite(content_, "ren_wu_biao_ti.png", 568, 95);
        daily::sprite(content_, caption(), 568, 95);
    }
    // The button and the table get priorities of their own below the window's number: a window at
    // -500 gives its back button -600 and its table -700. The callback holds a bare pointer to the
    // window, which is the button's ancestor.
    auto* back = daily::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, priority_ - 100, "back");
    back->setPosition(daily::at(74, 47));
    content_->addChild(back, 6);
    const bool hero = heroBoard();
    // The hero board gets the lowest view, 370, since it shows the player's own rank above the
    // rows. Otherwise the row height decides: rows of 197 give 440 and rows of 147 give 450.
    // rowHeight_ must therefore be final before this point.
    const engine::Size view(830, hero ? 370.f : rowHeight_ > 150 ? 440.f : 450.f);
    table_ = engine::TableView::create(this, view);
    table_->setName("rows");
    table_->setDelegate(this);
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setTouchPriority(priority_ - 200);
    // The point is the table's lower left corner, at design y 580. A view of 370 then reaches up
    // to y 210, clear of the hero board's band at 160, while one of 450 reaches up to y 130.
    table_->setPosition(daily::at(153, hero ? 580.f : 580.f));
    content_->addChild(table_, 1);
    // The first fill, which is why the popup's own list must be complete before initWithUI is
    // called.
    realoadData();
}

void EventListPopup::close() { WindowManager::Self()->goBack(nullptr); }

void EventListPopup::realoadData() {
    // Before initWithUI there is no table, and the call does nothing.
    if (table_) table_->reloadData();
}

engine::TableViewCell* EventListPopup::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A recycled cell still carries the row of its former index. Without this the old row would
    // stay under the new one, and rowAt could find the wrong one, as both have the same tag.
    cell->removeAllChildren();
    // The sign is tested before the cast, because -1 as a size_t would be a huge number. An index
    // out of range gives an empty cell, not null.
    if (idx >= 0 && static_cast<size_t>(idx) < rowCount()) {
        if (engine::Node* row = makeRow(static_cast<size_t>(idx))) {
            row->setTag(kRowTag);
            cell->addChild(row);
        }
    }
    return cell;
}

engine::Node* EventListPopup::rowAt(ssize_t idx) const {
    // The table holds cells only for the rows near the view, so null can mean that the row is
    // scrolled away, not just that the index is wrong. A cell whose makeRow gave nothing also
    // answers null.
    engine::TableViewCell* cell = table_ ? table_->cellAtIndex(idx) : nullptr;
    return cell ? cell->getChildByTag(kRowTag) : nullptr;
}

// ---------------------------------------------------------------- the popups

engine::Layer* AchievementReward::create(engine::Ref* argument, int priority) {
    // The argument is an array of the reward text and the boxed merit. Without an array no window
    // is made, while a missing or mistyped element only counts as empty text or 0.
    auto* list = engine::as<engine::Array>(argument);
    if (!list) return nullptr;
    auto* text = list->count() > 0 ? engine::as<engine::String>(list->objectAtIndex(0)) : nullptr;
    const int merit = list->count() > 1 ? daily::boxedInt(list->objectAtIndex(1)) : 0;
    const std::string loot = text ? text->getString() : std::string();
    return engine::make<AchievementReward>([&](AchievementReward* p) {
        if (!p->initPopup(priority, "AchievementReward")) return false;
        p->merit_ = merit;
        // Sorted once, before the table asks for rows: with merit 500 the thresholds 200, 500, 800
        // are listed as 800, 200, 500.
        p->entries_ = daily::orderMeritRewards(loot, merit);
        engine::log("@@ EVENT: merit %d, rewards %s", merit, loot.c_str());
        // Joined again for the log line only; the rows use entries_.
        std::string joined;
        for (size_t i = 0; i < p->entries_.size(); ++i) joined += (i ? "#" : "") + p->entries_[i];
        engine::log("@@ EVENT: reordered %s", joined.c_str());
        p->initWithUI();
        return true;
    });
}

engine::Layer* AchievementRanking::create(engine::Ref* argument, int priority) {
    // Here the argument is the bare tier text, not an array. Anything else counts as empty text,
    // and the window still opens with no rows.
    auto* text = engine::as<engine::String>(argument);
    const std::string loot = text ? text->getString() : std::string();
    return engine::make<AchievementRanking>([&](AchievementRanking* p) {
        if (!p->initPopup(priority, "AchievementRanking")) return false;
        // Empty parts, as a doubled or trailing '#' can leave, are dropped because
        // RankingItemCell::create refuses them and a blank row would remain in the list.
        if (!loot.empty())
            for (const std::string& tier : split(loot, "#"))
                if (!tier.empty()) p->tiers_.push_back(tier);
        p->initWithUI();
        return true;
    });
}

engine::Layer* HeroAchievement::create(engine::Ref* argument, int priority) {
    // The array holds the ranking rows, the player's rank and the player's merit, in this order; a
    // missing number counts as 0.
    auto* list = engine::as<engine::Array>(argument);
    if (!list) return nullptr;
    auto* text = list->count() > 0 ? engine::as<engine::String>(list->objectAtIndex(0)) : nullptr;
    const int rank = list->count() > 1 ? daily::boxedInt(list->objectAtIndex(1)) : 0;
    const int merit = list->count() > 2 ? daily::boxedInt(list->objectAtIndex(2)) : 0;
    const std::string rows = text ? text->getString() : std::string();
    return engine::make<HeroAchievement>([&](HeroAchievement* p) {
        if (!p->initPopup(priority, "HeroAchievement")) return false;
        p->rank_ = rank;
        p->merit_ = merit;
        p->rows_ = daily::parseRankingRows(rows);
        p->initWithUI();
        // content_ is created in initWithUI, so the band with the player's own rank and merit can
        // only be added after it.
        daily::sprite(p->content_, "bac_pai_hang_05.png", 568, 160);
        daily::sprite(p->content_, "txt_wo_de_pai_ming.png", 300, 160);
        p->content_->addChild([] {
            auto* s = CommonUtils::loadSprite("txt_wo_de_zhan_gong.png");
            // A point from the layout is used unchanged, relative to the centre of content_,
            // whereas the fallback is a canvas point converted by daily::at. A value put into the
            // layout must be given in the centred form.
            s->setPosition(layoutAt("HeroAchievement_achieveSP", daily::at(600, 160)));
            return s;
        }());
        const std::string notice = daily::tr("每日5:00点进行结算并发放奖励");
        // The black copy goes in first to lie under the gold one, which stands 2 units higher, as
        // y 588 is above 590 on the canvas. Each copy has its own layout key, which the helper
        // twice has no room for.
        auto* black = daily::label(notice, kFont, 20, engine::Color3B(0, 0, 0));
        black->setPosition(layoutAt("HeroAchievement_txtTTF_B", daily::at(568, 590)));
        p->content_->addChild(black);
        auto* gold = daily::label(notice, kFont, 20, engine::Color3B(255, 186, 67));
        gold->setName("notice");
        gold->setPosition(layoutAt("HeroAchievement_txtTTF", daily::at(568, 588)));
        p->content_->addChild(gold);
        auto* rankLabel = engine::LabelBMFont::create(std::to_string(rank), "num_txt_pai_ming.fnt");
        rankLabel->setName("myRank");
        rankLabel->setPosition(daily::at(400, 160));
        p->content_->addChild(rankLabel);
        auto* meritLabel = engine::LabelBMFont::create(std::to_string(merit), "num_txt_zhan_li.fnt");
        meritLabel->setName("myMerit");
        meritLabel->setPosition(layoutAt("HeroAchievement_achieveStr", daily::at(700, 160)));
        p->content_->addChild(meritLabel);
        return true;
    });
}

engine::Layer* ActivitiesReward::create(engine::Ref*, int priority) {
    // The argument is ignored: the battles come from the user's current event, looked up when the
    // window opens.
    return engine::make<ActivitiesReward>([&](ActivitiesReward* p) {
        if (!p->initPopup(priority, "ActivitiesReward")) return false;
        // Must equal the height ActivitiesCell gives itself, and must be set before initWithUI,
        // which chooses the height of the view by it.
        p->rowHeight_ = 197;
        // An event missing from its table gives an empty list.
        if (const CEventScreenplay* event =
                GameData::EventScreenplayData()->getElementByID(DB_User::GetData()->getCurEventID()))
            p->battles_ = event->getBattleList();
        p->initWithUI();
        return true;
    });
}
