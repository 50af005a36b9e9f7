/*
 * Carries a stage sweep from request to reveal. Once the window has popped open, a count of 1 or
 * 10 goes through the sweep conditions and, if they allow it, to the server; the reply is booked
 * into the player's data before anything is drawn. The table then grows one row at a time:
 * building the newest round's row schedules the next, until the completion row ends the chain.
 * Booking works with the window off screen, the reveal does not. The table callbacks read results_
 * and revealed_, so both must be set before a reload.
 */
#include "campaign/BattleSweepView.h"

#include <string>

#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "campaign/BattleSelectView.h"
#include "data/CBattle.h"
#include "data/RewardRecords.h"
#include "model/Backpack.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "newBattle/CLayerBattleEndLevelUp.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/ItemAvatars.h"

using dialoglayout::fromCentre;

namespace {

constexpr const char* kFont = "Arial-BoldMT";
const engine::Color3B kCaptionColour(244, 194, 109);
const engine::Color3B kValueColour(245, 224, 186);
constexpr int kRowTag = 1;
// Subtracted from the window's touch priority for the close button. Lower numbers are served
// first, so the button (priority - 3) comes before the table (priority - 1), and the table before
// the window itself.
constexpr int kClosePriorityOffset = 3;
constexpr uint8_t kHalfOpaque = 127;
constexpr float kPop = 0.08f;
constexpr float kItemPause = 0.04f;
constexpr float kMoveStart = 0.02f;
constexpr float kMoveTime = 0.12f;

// The anchor is the middle of the left edge, so `at` is where the text begins and a longer number
// grows to the right without moving its start.
engine::LabelTTF* leftLabel(engine::Node* parent, const std::string& text, float size, const engine::Color3B& colour,
                            const engine::Vec2& at, const char* name) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, kFont, size);
    label->setName(name);
    label->setColor(colour);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setPosition(at);
    parent->addChild(label, 1);
    return label;
}

}  // namespace

// ---------------------------------------------------------------- BattleSweepCell

BattleSweepCell* BattleSweepCell::create(int priority) {
    return engine::make<BattleSweepCell>([priority](BattleSweepCell* cell) { return cell->initWith(priority); });
}

// Positions are measured from the row's middle: the table puts this node at (240, 100) of a 480 by
// 200 cell. The texts hold placeholders until decorate fills them.
bool BattleSweepCell::initWith(int priority) {
    engine::Node::init();
    priority_ = priority;
    setName("round");
    auto* header = dialoglayout::panel("xuan_guan_bei_jing_3.png", 10, engine::Size(479, 36));
    header->setName("header");
    header->setPosition(0, 65);
    addChild(header);
    roundLabel_ = engine::LabelTTF::create("", kFont, 24);
    roundLabel_->setName("roundNumber");
    roundLabel_->setPosition(0, 65);
    addChild(roundLabel_, 1);
    leftLabel(this, "EXP：", 20, kCaptionColour, engine::Vec2(-180, 20), "expCaption");
    experienceLabel_ = leftLabel(this, "0", 20, kValueColour, engine::Vec2(-115, 20), "exp");
    engine::Sprite* coin = CommonUtils::loadSprite("zhu_jie_mian_tong_zi.png");
    coin->setName("coin");
    coin->setPosition(40, 20);
    addChild(coin, 1);
    leftLabel(this, "：", 20, kCaptionColour, engine::Vec2(64, 20), "moneyCaption");
    moneyLabel_ = leftLabel(this, "0", 20, kCaptionColour, engine::Vec2(90, 20), "money");
    itemPanel_ = dialoglayout::panel("xuan_guan_bei_jing_4.png", 10, engine::Size(479, 91));
    itemPanel_->setName("itemPanel");
    itemPanel_->setPosition(0, -50);
    addChild(itemPanel_);
    // The items get a node of their own at the panel's position. The panel can then be scaled and
    // faded without touching them, and decorate can drop the old items while the panel stays.
    itemNode_ = engine::Node::create();
    itemNode_->setName("items");
    itemNode_->setPosition(0, -50);
    addChild(itemNode_, 1);
    return true;
}

// Centres the row around x = 0 for the number of items in items_, which must be filled first.
// Three items lie at (1 - 3) * 100 / 2 = -100, 0 and 100; two lie at -50 and 50.
float BattleSweepCell::itemX(int k) const {
    const int n = static_cast<int>(items_.size());
    return static_cast<float>(1 - n) * kItemSpacing / 2 + kItemSpacing * static_cast<float>(k);
}

// k must be a valid index of items_. The holder carries place and scale, the avatar inside it the
// opacity. When animated, the end of the holder's sequence calls showItemAction, which takes
// shown_ as the index of the next item; that is why shown_ goes up before the sequence starts.
void BattleSweepCell::addItem(int k, bool animate) {
    const auto& [id, count] = items_[static_cast<size_t>(k)];
    CItemAvatar* avatar = CItemAvatar::create(id, count, true, false, priority_);
    if (!avatar) return;
    avatar->setName("item" + IntToString(id));
    engine::Node* holder = engine::Node::create();
    holder->setPosition(itemX(k), 0);
    holder->addChild(avatar);
    itemNode_->addChild(holder);
    ++shown_;
    if (!animate) return;
    BattleSweepCell* self = this;  // the actions run on the cell's own children
    holder->setScale(1.5f);
    avatar->setOpacity(kHalfOpaque);
    avatar->runAction(engine::FadeIn::create(kPop));
    holder->runAction(engine::Sequence::create(engine::ScaleTo::create(kPop, 0.8f), engine::ScaleTo::create(kPop, 1.f),
                                               engine::DelayTime::create(kItemPause),
                                               engine::CallFunc::create([self] { self->showItemAction(); })));
}

// Resets the row before writing it. items_ and shown_ must be set before the first addItem, which
// takes its place from the size of one and counts in the other. The pairs are copied into a vector
// so that an item can be reached by its index.
void BattleSweepCell::decorate(const BattleSweepCellData& data, bool animate) {
    data_ = data;
    animate_ = animate;
    items_.assign(data.items.begin(), data.items.end());
    shown_ = 0;
    itemNode_->removeAllChildren();
    roundLabel_->setString(formatText(CLanguage::Self()->getData("第%d战"), data.round));
    experienceLabel_->setString(LongLongToString(data.experience));
    moneyLabel_->setString(LongLongToString(data.money));
    if (items_.empty()) {
        engine::LabelTTF* none = engine::LabelTTF::create(CLanguage::Self()->getData("本次扫荡未获得物品"), kFont, 25);
        none->setName("noItems");
        none->setPosition(5, 0);
        itemNode_->addChild(none);
        return;
    }
    if (!animate) {
        for (int k = 0; k < static_cast<int>(items_.size()); ++k) addItem(k, false);
        return;
    }
    BattleSweepCell* self = this;
    itemPanel_->setScale(1.3f);
    if (auto* rgba = dynamic_cast<engine::RGBAProtocol*>(itemPanel_)) rgba->setOpacity(kHalfOpaque);
    itemPanel_->runAction(engine::Spawn::create(engine::ScaleTo::create(kPop, 1.f), engine::FadeIn::create(kPop)));
    // Runs beside the pop above, and its delay equals the pop's length, so the first item appears
    // when the panel has settled. An item takes 0.08 + 0.08 + 0.04 = 0.20 s, so three items start
    // at 0.08, 0.28 and 0.48 s.
    itemPanel_->runAction(engine::Sequence::create(engine::DelayTime::create(kPop),
                                                   engine::CallFunc::create([self] { self->showItemAction(); })));
}

// One link of the item chain: it adds item shown_, whose animation calls back here. The chain ends
// once shown_ has reached the item count; with two items the third call returns at once.
void BattleSweepCell::showItemAction() {
    if (shown_ >= static_cast<int>(items_.size())) return;
    addItem(shown_, true);
}

// ---------------------------------------------------------------- BattleSweepSuccessCell

BattleSweepSuccessCell* BattleSweepSuccessCell::create(int priority, std::function<void()> shown) {
    return engine::make<BattleSweepSuccessCell>(
        [&](BattleSweepSuccessCell* cell) { return cell->initWith(priority, std::move(shown)); });
}

// `shown` runs after 0.12 + 0.08 + 0.02 = 0.22 s. That is sooner than the window's 0.3 s wait
// after completion, so the reveal's hold of the touch lock goes back before the opener's.
bool BattleSweepSuccessCell::initWith(int priority, std::function<void()> shown) {
    engine::Node::init();
    priority_ = priority;
    setName("complete");
    engine::Sprite* done = CommonUtils::loadSprite("xuan_guan_sao_dang_wan_cheng.png");
    done->setName("picture");
    done->setPosition(0, -10);
    done->setOpacity(0);
    done->setScale(2.f);
    addChild(done);
    done->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.12f, 0.8f), engine::FadeIn::create(0.12f)),
        engine::ScaleTo::create(kPop, 1.f), engine::DelayTime::create(0.02f), engine::CallFunc::create([shown] {
            if (shown) shown();
        })));
    return true;
}

// ---------------------------------------------------------------- BattleSweepView

engine::Layer* BattleSweepView::create(engine::Ref* argument, int priority) {
    auto* list = engine::as<engine::Array>(argument);
    auto* battle = list && list->count() > 0 ? engine::as<engine::Integer>(list->objectAtIndex(0)) : nullptr;
    if (!battle) {
        engine::log("%s: the sweep window needs [battle id, count]; none is opened", campaign::kLogTag);
        return nullptr;
    }
    auto* count = list->count() > 1 ? engine::as<engine::Integer>(list->objectAtIndex(1)) : nullptr;
    const int runs = count ? count->getValue() : 0;
    return engine::make<BattleSweepView>(
        [&](BattleSweepView* view) { return view->initWith(battle->getValue(), runs, priority); });
}

bool BattleSweepView::initWith(int battleId, int count, int priority) {
    engine::Layer::init();
    battleId_ = battleId;
    requestedCount_ = count;
    priority_ = priority;
    remainingRuns_ = campaign::sweepRunsAvailable(campaign::sweepFacts(battleId, false));
    setName("BattleSweepView");
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(priority);
    setSwallowsTouches(true);

    // The shade belongs to the layer and not to content_, so it keeps its size while content_
    // grows and shrinks.
    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), dialoglayout::kDesignWidth,
                                             dialoglayout::kDesignHeight);
    shade->setName("shade");
    addChild(shade, -100);
    // content_ stands at the middle of the design area, so the scaling in openAction and
    // closeAction works around that point. Its children are placed relative to it through
    // fromCentre.
    content_ = engine::Node::create();
    content_->setName("content");
    content_->setPosition(dialoglayout::kDesignWidth / 2, dialoglayout::kDesignHeight / 2);
    addChild(content_);
    panel_ = dialoglayout::panel("jun_tuan_san_jie_bei.png", 70, engine::Size(617, 467));
    panel_->setName("panel");
    panel_->setPosition(fromCentre(571.5f, 345.5f));
    content_->addChild(panel_, -2);
    engine::Sprite* title = CommonUtils::loadSprite("jun_tuan_san_jie_biao.png");
    title->setName("title");
    title->setPosition(fromCentre(567.5f, 113.5f));
    content_->addChild(title);
    title_ = title;
    engine::Sprite* caption = CommonUtils::loadSprite("xuan_guan_sao_dang_zi.png");
    caption->setName("caption");
    caption->setPosition(fromCentre(569, 112));
    content_->addChild(caption, 1);
    BattleSweepView* self = this;  // the button is the window's own child
    if (auto* close = campaign::button(
            "close", "jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png", [self] { self->closeAction(); },
            priority - kClosePriorityOffset)) {
        close->setSwallow(true);
        close->setPosition(fromCentre(873.5f, 133));
        content_->addChild(close, 2);
    }
    return true;
}

void BattleSweepView::holdTouch() { openerHold_.take(); }

void BattleSweepView::resumeTouch() { openerHold_.give(); }

void BattleSweepView::onEnter() {
    engine::Layer::onEnter();
    setTouchEnabled(true);
    openAction();
}

void BattleSweepView::onExit() {
    setTouchEnabled(false);
    // A window that goes before its work is over gives its holds back.
    openerHold_.giveAll();
    revealHold_.giveAll();
    engine::Layer::onExit();
}

// The request waits for the pop to end, 0.08 + 0.08 + 0.02 = 0.18 s. With a count other than 1 or
// 10 no answer will ever come, so the opener's hold has to go back here.
void BattleSweepView::openAction() {
    BattleSweepView* self = this;  // an action of the window's own content
    content_->setScale(1.35f);
    content_->runAction(engine::Sequence::create(engine::ScaleTo::create(kPop, 0.8f),
                                                 engine::ScaleTo::create(kPop, 1.f), engine::DelayTime::create(0.02f),
                                                 engine::CallFunc::create([self] {
                                                     if (self->requestedCount_ == 1 || self->requestedCount_ == 10)
                                                         self->doSweep(self->requestedCount_);
                                                     else
                                                         self->resumeTouch();
                                                 })));
}

void BattleSweepView::checkVipLevel(int level) { campaign::askForVip(level); }

// Sends at most one sweep in the window's life: requestSent_ is set before the call and not
// cleared, even after a refusal. The facts are read anew because they may have changed since
// initWith. Branches that send nothing reach resumeTouch at the end; the sending one returns early
// and leaves the hold to the answer.
void BattleSweepView::doSweep(int count) {
    if (requestSent_) return;
    const campaign::SweepFacts facts = campaign::sweepFacts(battleId_, false);
    const campaign::SweepDecision decision = campaign::sweepCondition(count, facts);
    switch (decision.step) {
        case campaign::SweepStep::VipTooLow: checkVipLevel(decision.value); break;
        case campaign::SweepStep::NoRunsLeft: campaign::toast("次数已用尽"); break;
        case campaign::SweepStep::BuyEnergy: WindowManager::Self()->buyEnergy(); break;
        case campaign::SweepStep::Sweep: {
            // The decision's value goes out, not `count`. It is kept because sweepCallback works
            // out the energy cost from it.
            countSent_ = decision.value;
            requestSent_ = true;
            // The answer may come after the window closed: it is booked all
            // the same, so the window stays alive until then.
            engine::RefPtr<BattleSweepView> self(this);
            CWeb::Request()->Battle_MopUp(battleId_, countSent_,
                                          [self](const WebResponseInfo& response) { self->answered(response); });
            return;
        }
        default: break;
    }
    // Nothing was sent.
    resumeTouch();
}

void BattleSweepView::answered(const WebResponseInfo& response) {
    if (response.type == WEB_OK) {
        sweepCallback(response.raw);
        return;
    }
    // A refusal: its texts are shown; the window stays open and empty.
    resumeTouch();
}

// Books first and draws afterwards. The old level is read before the totals overwrite it, or the
// rise could not be noticed. A battle without a row costs 0 energy and counts as type 0, but its
// rewards are still booked.
void BattleSweepView::sweepCallback(const std::string& reply) {
    DB_User* user = DB_User::GetData();
    const CBattle* row = campaign::battleRow(battleId_);
    const int type = row ? row->getBattleType() : 0;
    // The cost covers the runs sent, not the rounds that come back: at 6 energy a run, 10 runs
    // take 60. If the reply has totals, setEnergy below replaces the result with the server's
    // figure.
    user->minusEnergy((row ? row->getNeedEn() : 0) * countSent_);
    results_.clear();
    const int levelBefore = user->getLevel();

    const SweepReply parsed = parseSweepReply(reply);
    // rounds and rewards run side by side, so an index of the first must be valid in the second.
    for (size_t r = 0; r < parsed.rounds.size(); ++r) {
        const std::vector<SweepReward>& rewards = parsed.rewards[r];
        for (const SweepReward& reward : rewards) {
            _ItemInfo entry;
            entry.itemId = reward.itemId;
            entry.count = reward.count;
            entry.time = reward.time;
            entry.useCount = reward.value;
            Backpack::pSelf()->add_Item(reward.itemId, entry, "");
        }
        if (!rewards.empty()) user->getNewItemSuccess(0);
        results_.push_back(parsed.rounds[r]);
    }
    if (parsed.hasTotals) {
        user->setUserMoney(parsed.totals.money);
        user->setEnergy(parsed.totals.energy);
        user->setLevel(parsed.totals.level);
        user->setExp(parsed.totals.experience);
    }
    const int rounds = static_cast<int>(results_.size());
    if (type == campaign::kEliteStage) {
        PVEManager::Self()->addEliteRunCount(battleId_, rounds);
    } else if (type == campaign::kPillageBattle) {
        user->addPillageBattleCount(rounds);
        remainingRuns_ = campaign::dailyPillageRuns() - user->getPillageBattleCount();
    }
    engine::NotificationCenter* notices = engine::NotificationCenter::getInstance();
    notices->postNotification("SYSTEM_SWEEP_COUNT_CHANGE", engine::Integer::create(remainingRuns_));
    levelUp_ = levelBefore < user->getLevel();
    notices->postNotification("SYSTEM_PROPERTY_CHANGE");

    if (!isRunning()) {
        // Closed while the answer was on its way: booked, nothing to show.
        resumeTouch();
        return;
    }
    if (table_) table_->removeFromParent();
    table_ = engine::TableView::create(this, engine::Size(kRowWidth, 2 * kRowHeight));
    table_->setName("results");
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table_->setTouchPriority(priority_ - 1);
    // The view is two rows high, so one row below -36.5 centres it on that height: it reaches from
    // -236.5 up to 163.5.
    table_->setPosition(-kRowWidth / 2, -36.5f - kRowHeight);
    content_->addChild(table_, 1);
    if (rounds == 0) {
        // A success without rounds has nothing to reveal.
        resumeTouch();
        return;
    }
    // reloadData leads back into tableCellAtIndex, which depends on these three, so they are reset
    // before the first reveal. With -1 as the start, row 0 still counts as new in scheduleNextRow.
    revealed_ = 0;
    nextScheduledAfter_ = -1;
    completed_ = false;
    revealHold_.take();
    sweepUpdateAction();
}

// The extra row is the completion message, so 10 rounds give 11 rows. revealed_ goes up before the
// reload, which makes the table report one row more and build it as the newest. A call past the
// end puts the counter back and reloads nothing.
void BattleSweepView::sweepUpdateAction() {
    if (!table_) return;
    const int rows = static_cast<int>(results_.size()) + 1;
    ++revealed_;
    if (revealed_ > rows) {
        revealed_ = rows;
        return;
    }
    table_->reloadData();
    if (revealed_ == 2) {
        table_->setContentOffset(engine::Vec2(0, 0));
    } else if (revealed_ > 2) {
        // An offset of 0 shows the bottom of the list. Starting at -200 keeps the new row below
        // the view until tableMoveAction slides it in: with three rows the view first shows rows 0
        // and 1, then rows 1 and 2.
        table_->setContentOffset(engine::Vec2(0, -kRowHeight));
        BattleSweepView* self = this;
        runAction(engine::Sequence::create(engine::DelayTime::create(kMoveStart),
                                           engine::CallFunc::create([self] { self->tableMoveAction(); })));
    }
}

void BattleSweepView::tableMoveAction() {
    if (table_) table_->setContentOffsetInDuration(engine::Vec2(0, 0), kMoveTime);
}

// Rows are revealed in rising order, so one number is enough as a guard: once row 2 has scheduled,
// building row 2 or an older one again returns at once. The wait depends on the item count because
// the items pop in one after another.
void BattleSweepView::scheduleNextRow(int row, int itemCount) {
    // A row built again while the table scrolls does not schedule twice.
    if (row <= nextScheduledAfter_) return;
    nextScheduledAfter_ = row;
    BattleSweepView* self = this;
    runAction(engine::Sequence::create(engine::DelayTime::create(campaign::revealDelay(itemCount)),
                                       engine::CallFunc::create([self] { self->sweepUpdateAction(); })));
}

void BattleSweepView::completionShown() {
    // The reveal's own hold goes back once its completion row has shown.
    revealHold_.give();
}

engine::Size BattleSweepView::cellSizeForTable(engine::TableView*) { return engine::Size(kRowWidth, kRowHeight); }

ssize_t BattleSweepView::numberOfCellsInTableView(engine::TableView*) { return revealed_; }

// A reused cell still carries its former row and is emptied first. An index below the number of
// rounds is a round, and the index equal to it is the completion row: with 10 rounds, index 10.
engine::TableViewCell* BattleSweepView::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    cell->removeAllChildren();
    cell->setContentSize(cellSizeForTable(table));
    const int rounds = static_cast<int>(results_.size());
    const int row = static_cast<int>(idx);
    BattleSweepView* self = this;  // the rows are the window's own nodes
    if (row >= 0 && row < rounds) {
        BattleSweepCell* round = BattleSweepCell::create(priority_);
        const bool newest = revealed_ == row + 1;
        round->decorate(results_[static_cast<size_t>(row)], newest);
        round->setPosition(kRowWidth / 2, kRowHeight / 2);
        cell->addChild(round, 0, kRowTag);
        if (newest && revealed_ < rounds + 1)
            scheduleNextRow(row, static_cast<int>(results_[static_cast<size_t>(row)].items.size()));
    } else if (row == rounds) {
        BattleSweepSuccessCell* done = BattleSweepSuccessCell::create(priority_, [self] { self->completionShown(); });
        done->setPosition(kRowWidth / 2, kRowHeight / 2);
        cell->addChild(done, 0, kRowTag);
        // The row may be built again while the table scrolls; the flag lets these last steps start
        // once per reveal. The opener's hold goes back after 0.3 s, or after 0.3 + 1.3 = 1.6 s
        // when the level-up popup comes in between.
        if (!completed_) {
            completed_ = true;
            std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(kAfterCompletion)};
            if (levelUp_) {
                steps.push_back(engine::CallFunc::create([self] { self->openLevelUpWindow(); }));
                steps.push_back(engine::DelayTime::create(kAfterLevelUp));
            }
            steps.push_back(engine::CallFunc::create([self] { self->resumeTouch(); }));
            runAction(engine::Sequence::create(steps));
        }
    }
    return cell;
}

// The popup joins the scene and not this window, so it does not go away with the window.
void BattleSweepView::openLevelUpWindow() {
    CLayerBattleEndLevelUp* popup = CLayerBattleEndLevelUp::create();
    if (!popup) {
        engine::log("%s: the sweep raised the level but no level rise waits to be shown", campaign::kLogTag);
        return;
    }
    if (engine::Scene* scene = WindowManager::sceneToShowOn("the sweep's level-up popup"))
        scene->addChild(popup, hollin::kOverlayZ);
}

// panel_ and title_ are children of content_, so their boxes are in its coordinates and the touch
// is converted into that space, which also accounts for its current scale.
bool BattleSweepView::insidePanel(engine::Touch* touch) const {
    const engine::Vec2 at = content_->convertTouchToNodeSpace(touch);
    return panel_->boundingBox().containsPoint(at) || title_->boundingBox().containsPoint(at);
}

// The touch is claimed in either case. As the window swallows touches, a tap that closes it does
// not also reach what lies behind.
bool BattleSweepView::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!insidePanel(touch)) closeAction();
    return true;
}

// closing_ is not cleared again, so more taps during the 0.16 s of shrinking do not start a second
// close.
void BattleSweepView::closeAction() {
    if (closing_) return;
    closing_ = true;
    BattleSweepView* self = this;
    content_->runAction(engine::Sequence::create(engine::ScaleTo::create(kPop, 1.2f),
                                                 engine::ScaleTo::create(kPop, 0.2f),
                                                 engine::CallFunc::create([self] { self->close(); })));
}

// goBack may drop the window's last other reference, so the local one keeps the object alive until
// the method ends. The guide trigger fires whether or not the window was on top.
void BattleSweepView::close() {
    engine::RefPtr<BattleSweepView> self(this);
    if (campaign::isTopWindow(this)) WindowManager::Self()->goBack(nullptr);
    NewGameGuideManager::Self()->fireTrigger("select");
}
