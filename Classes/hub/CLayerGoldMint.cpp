/*
 * Trades gems for copper, one use at a time or in a batch, up to a daily limit set by the VIP
 * level. CLayerGoldMint checks the limit and the gems, blocks touch and sends the request. The
 * answer refreshes DB_User and the offer, then its outcomes run along two paths: floating texts
 * over the panel, and rows in MintResultWindow, both stepped by kRowInterval. Touch stays blocked
 * until the last row is built, or until a refusal or malformed answer releases it, so each path
 * out of a request must end in resumeTouch.
 */
#include "hub/CLayerGoldMint.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "base/WindowEntry.h"
#include "data/CVipLevelData.h"
#include "engine/base/Log.h"
#include "hub/CLayerVipPage.h"
#include "hub/HubRules.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr const char* kFont = "FZDaHei-B02S";
constexpr const char* kSuccess = "GoldToCashSucess";
constexpr const char* kError = "GoldToCashError";
constexpr const char* kRecharged = "SYSTEM_RECHARGE_SUCCESS";
constexpr float kListWidth = 490.f;
constexpr float kListHeight = 140.f;
const engine::Color3B kGold(252, 208, 35);
const engine::Color3B kRed(255, 34, 34);
const engine::Color3B kGems(79, 205, 242);
const engine::Color3B kCopper(208, 165, 117);
const engine::Color3B kWord(254, 211, 123);
const engine::Color3B kGained(225, 179, 100);

std::string tr(const char* chinese) { return CLanguage::Self()->getData(chinese); }

engine::LabelTTF* label(const std::string& text, float size, const engine::Color3B& colour) {
    auto* l = engine::LabelTTF::create(text, kFont, size);
    l->setColor(colour);
    return l;
}

// A text with a second copy 2 points higher, as the popup draws them.
void doubled(engine::Node* parent, const std::string& text, float x, float y) {
    auto* under = label(text, 23, engine::Color3B(0, 0, 0));
    under->setPosition(x, y);
    parent->addChild(under);
    // Both copies have the same depth, so the white one is added second to lie on top of the black
    // one.
    auto* over = label(text, 23, engine::Color3B(255, 255, 255));
    over->setPosition(x, y + 2);
    parent->addChild(over);
}

std::string textOf(engine::Ref* object) {
    auto* s = dynamic_cast<engine::String*>(object);
    return s ? s->getString() : std::string();
}

// copper gained, gems paid, multiplier
std::vector<long long> outcomeFields(const std::string& outcome) {
    std::vector<long long> out;
    for (const std::string& f : split(outcome, ",")) out.push_back(hollin::toInteger<long long>(f));
    // Callers index three fields without checking, so short outcomes are padded with 0: "5000,20"
    // becomes 5000, 20, 0. Extra fields are cut off.
    out.resize(3, 0);
    return out;
}

// Picks the multipliers that get a floating critical text. The result list uses a wider test and
// marks anything above 1.
bool critical(long long multiplier) { return multiplier == 2 || multiplier == 5 || multiplier == 10; }

void rise(engine::Node* node, float wait, float toY, float duration) {
    node->setScale(2.3f);
    node->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.08f, 0.9f), engine::ScaleTo::create(0.08f, 1.f), engine::DelayTime::create(wait),
         engine::Spawn::create(engine::FadeOut::create(duration),
                               engine::MoveTo::create(duration, engine::Vec2(node->getPositionX(), toY))),
         engine::RemoveSelf::create()}));
}

}  // namespace

// ---------------------------------------------------------------- MintResultWindow

MintResultWindow* MintResultWindow::create() { return engine::make<MintResultWindow>(&MintResultWindow::init); }

bool MintResultWindow::init() {
    if (!engine::Layer::init()) return false;
    setName("results");
    root_ = engine::Node::create();
    addChild(root_);
    auto* frame = CommonUtils::loadScale9Sprite("jun_tuan_san_jie_bei.png");
    frame->setPreferredSize(engine::Size(554, 166));
    // Stays hidden until the first results arrive in addContentList.
    frame->setVisible(false);
    root_->addChild(frame);
    frame_ = frame;
    return true;
}

void MintResultWindow::setTouchPriority(int priority) {
    // Kept as well as passed on, because showItemList builds a new scroll view for every row and
    // gives each one this priority. Set it before adding results.
    priority_ = priority;
    engine::Layer::setTouchPriority(priority);
}

// Starts the row by row display of outcomes joined by "%". It fills all_ with the whole answer and
// rows_ with the first outcome; showItemList then moves one more across on each round.
void MintResultWindow::addContentList(const std::string& outcomes) {
    frame_->setVisible(true);
    all_.clear();
    if (!outcomes.empty()) all_ = split(outcomes, "%");
    shownCount_ = 0;
    rows_.clear();
    if (all_.empty()) {
        // With no outcomes showItemList does not run, so the touch block set by the request has to
        // be lifted here.
        CommonUtils::resumeTouch();
        return;
    }
    rows_.push_back(all_[0]);
    listOffset_ = 0.f;
    showItemList();
}

// Draws the outcomes in rows_, then queues itself with one more. For outcomes A, B and C the
// rounds draw A, then A and B, then all three, and the third round ends the chain.
void MintResultWindow::showItemList() {
    // The list is rebuilt whole on each round, so the former one is taken out first or the two
    // would overlap.
    if (list_) list_->removeFromParent();
    list_ = engine::ScrollView::create(engine::Size(kListWidth, kListHeight));
    list_->setName("list");
    list_->setDirection(engine::ScrollViewDirection::Vertical);
    list_->setTouchPriority(priority_);
    list_->setPosition(-kListWidth / 2, -kListHeight / 2);
    root_->addChild(list_, 1);
    float y = 0.f;
    // The last shown outcome at the bottom, the earlier ones above it.
    for (size_t i = rows_.size(); i-- > 0;) {
        const std::vector<long long> f = outcomeFields(rows_[i]);
        auto* row = engine::Node::create();
        row->setName("row" + std::to_string(i));
        row->setPosition(0, y);
        auto* use = label(tr("使用"), 25, kWord);
        use->setAnchorPoint(engine::Vec2(0, 0));
        row->addChild(use);
        auto* gems = label(std::to_string(f[1]), 25, kGems);
        gems->setAnchorPoint(engine::Vec2(0, 0));
        gems->setPosition(53, 0);
        row->addChild(gems);
        auto* gemIcon = CommonUtils::loadSprite("zhu_jie_mian_yun_zuan_shi.png");
        gemIcon->setScale(0.7f);
        gemIcon->setPosition(120, 15);
        row->addChild(gemIcon);
        auto* gain = label(tr("获得"), 25, kWord);
        gain->setAnchorPoint(engine::Vec2(0, 0));
        gain->setPosition(145, 0);
        row->addChild(gain);
        auto* copperIcon = CommonUtils::loadSprite("zhu_jie_mian_tong_zi.png");
        copperIcon->setScale(0.7f);
        copperIcon->setPosition(220, 15);
        row->addChild(copperIcon);
        auto* copper = label(std::to_string(f[0]), 25, kGained);
        copper->setName("copper");
        copper->setAnchorPoint(engine::Vec2(0, 0));
        copper->setPosition(245, 0);
        row->addChild(copper);
        // A multiplier of 1, or the 0 that pads a short outcome, gets no critical mark.
        if (f[2] > 1) {
            auto* crit = CommonUtils::loadSprite("dian_jin_bao_ji_zi.png");
            crit->setScale(0.65f);
            crit->setPosition(355, 15);
            row->addChild(crit);
            auto* times = engine::LabelBMFont::create(std::to_string(f[2]), "num_dian_jin_01_new.fnt");
            times->setScale(0.65f);
            times->setPosition(467, 15);
            row->addChild(times);
        }
        list_->getContainer()->addChild(row);
        // The row step follows the real text height plus a gap of 9, and the final y becomes the
        // height of the content.
        y += use->getContentSize().height + 9.f;
    }
    listHeight_ = y;
    list_->setContentSize(engine::Size(kListWidth, listHeight_));
    if (rows_.size() < 4) {
        // Lines the top of a short list up with the top of the view. If a row took 37 points, two
        // rows would be 74 high and the offset 140 - 74 = 66.
        listOffset_ = kListHeight - listHeight_;
        list_->setContentOffset(engine::Vec2(0, listOffset_));
    } else {
        // From the fourth row on, the new list starts at the offset left by the previous round. It
        // then slides 15 points below that and settles at 0, where the newest row is at the bottom
        // of the view. After three rows of 37 points the start would be 140 - 111 = 29, so the
        // slide goes from 29 to 14 to 0.
        list_->setContentOffset(engine::Vec2(0, listOffset_));
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.04f), engine::CallFunc::create(this, &MintResultWindow::moveUp),
             engine::DelayTime::create(0.12f), engine::CallFunc::create(this, &MintResultWindow::moveDown)}));
    }
    // Counts the outcomes drawn so far, which is also the index of the next one in all_.
    ++shownCount_;
    if (shownCount_ >= all_.size()) {
        // The last outcome is now on screen, so the player may mint again. Clearing rows_ drops
        // only the texts; the nodes already built stay in the list.
        CommonUtils::resumeTouch();
        rows_.clear();
        return;
    }
    rows_.push_back(all_[shownCount_]);
    runAction(engine::Sequence::create(engine::DelayTime::create(kRowInterval),
                                       engine::CallFunc::create(this, &MintResultWindow::showItemList)));
}

void MintResultWindow::moveUp() {
    if (list_) list_->setContentOffsetInDuration(engine::Vec2(0, listOffset_ - 15.f), 0.12f);
}

void MintResultWindow::moveDown() {
    // Later rounds start from this value, so from the fifth row on the list begins at 0, dips to
    // -15 and comes back.
    listOffset_ = 0.f;
    if (list_) list_->setContentOffsetInDuration(engine::Vec2(0, 0), 0.08f);
}

void MintResultWindow::close() { removeFromParent(); }

// ---------------------------------------------------------------- CLayerGoldMint

CLayerGoldMint* CLayerGoldMint::create(engine::Ref* argument, int priority) {
    return engine::make<CLayerGoldMint>([&](CLayerGoldMint* w) { return w->init(argument, priority); });
}

bool CLayerGoldMint::init(engine::Ref* argument, int priority) {
    if (!initWindow(argument, priority)) return false;
    setName("CLayerGoldMint");
    priority_ = priority;
    CAudio::Self()->playEffect("popup_window");

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), 1136.f, 640.f), -2);
    panel_ = engine::Node::create();
    panel_->setName("panel");
    panel_->setPosition(568, 320);
    addChild(panel_);
    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    panel_->addChild(background, -1);
    auto* frame = CommonUtils::loadScale9Sprite("jun_tuan_san_jie_bei.png");
    frame->setPreferredSize(engine::Size(554, 376));
    frame->setPosition(0, 60);
    panel_->addChild(frame);
    auto* title = CommonUtils::loadSprite("jun_tuan_san_jie_biao.png");
    title->setPosition(0, 240);
    panel_->addChild(title, 2);
    auto* titleText = CommonUtils::loadSprite("dian_jin_zi.png");
    titleText->setPosition(0, 245);
    panel_->addChild(titleText, 3);
    auto* plate = CommonUtils::loadScale9Sprite("xuan_guan_bei_jing_4.png");
    plate->setPreferredSize(engine::Size(440, 91));
    plate->setPosition(0, 140);
    panel_->addChild(plate, 1);
    doubled(panel_, tr("可使用"), -160, 190);
    doubled(panel_, tr("元宝"), -60, 190);
    doubled(panel_, tr("换取大量铜钱"), 80, 190);
    doubled(panel_, tr("今日可用"), -80, 70);

    offer_ = engine::Node::create();
    offer_->setName("offer");
    offer_->setPosition(0, 140);
    panel_->addChild(offer_, 10);
    remaining_ = label("", 23, kGold);
    remaining_->setName("remaining");
    // Anchored at its left edge so that the limit can be placed right after it, however wide the
    // number is.
    remaining_->setAnchorPoint(engine::Vec2(0, 0.5f));
    remaining_->setPosition(-20, 70);
    panel_->addChild(remaining_, 3);
    limit_ = label("", 23, kGold);
    limit_->setName("limit");
    limit_->setAnchorPoint(engine::Vec2(0, 0.5f));
    panel_->addChild(limit_, 3);

    const int buttonPriority = priority_ - 100;
    if (CommonUtils::ButtonNode* one = CommonUtils::getButton(
            CommonUtils::loadSprite("tian_jia_hao_you_an_niu.png"),
            CommonUtils::loadSprite("tian_jia_hao_you_an_niu_down.png"), [this] { mintAction(); })) {
        one->setName("mint");
        one->setPriority(buttonPriority);
        one->setPosition(-120, 10);
        one->addChild(CommonUtils::loadSprite("dian_jin_shi_yong_zi.png"), 2);
        panel_->addChild(one, 5);
    }
    if (CommonUtils::ButtonNode* ten = CommonUtils::getButton(
            CommonUtils::loadSprite("tian_jia_hao_you_an_niu.png"),
            CommonUtils::loadSprite("tian_jia_hao_you_an_niu_down.png"), [this] { mint10Action(); })) {
        ten->setName("mintTen");
        ten->setPriority(buttonPriority);
        ten->setPosition(120, 10);
        ten->addChild(CommonUtils::loadSprite("dian_jin_shi_yong_shi_zi.png"), 2);
        // Shown until updateBatch puts the real batch size on it at the end of init.
        batchLabel_ = engine::LabelBMFont::create("10", "num_qian_dao_02_new.fnt");
        batchLabel_->setName("count");
        batchLabel_->setScale(0.85f);
        batchLabel_->setPosition(-40, 0);
        ten->addChild(batchLabel_, 3);
        panel_->addChild(ten, 5);
    }
    if (CommonUtils::ButtonNode* closeButton =
            CommonUtils::getButton(CommonUtils::loadSprite("jun_tuan_guan_bi_an.png"),
                                   CommonUtils::loadSprite("jun_tuan_guan_bi_an_down.png"), [this] { close(); })) {
        closeButton->setName("close");
        closeButton->setPriority(buttonPriority);
        closeButton->setPosition(260, 230);
        panel_->addChild(closeButton, 5);
    }
    results_ = MintResultWindow::create();
    // Given before any answer can arrive, since the result lists copy this priority when they are
    // built.
    results_->setTouchPriority(buttonPriority);
    results_->setPosition(0, -140);
    panel_->addChild(results_, 4);

    // The order matters: this sets dailyLimit_ and usesToday_, from which updateBatch works out
    // the batch. Both need the labels and the offer node made above.
    updateDataAndUI();
    updateBatch();
    panel_->setScale(0.f);
    hollin::popIn(panel_);
    return true;
}

void CLayerGoldMint::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, priority_);
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, kSuccess, [this](engine::Ref* o) { turnGoldToCashSuccess(o); });
    centre->addObserver(this, kError, [this](engine::Ref* o) { turnGoldToCashError(o); });
    // A recharge can change the VIP level, and with it the daily limit, while this window is open.
    centre->addObserver(this, kRecharged, [this](engine::Ref* o) { rechargeSuccess(o); });
}

void CLayerGoldMint::onExit() {
    setTouchEnabled(false);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

// Copies the uses and the VIP level out of DB_User and redraws what depends on them. Call it after
// DB_User has changed, and follow it with updateBatch.
void CLayerGoldMint::updateDataAndUI() {
    DB_User* user = DB_User::GetData();
    usesToday_ = user->getMintTimes();
    vipLevel_ = user->getVipLevel();
    const CVipLevel* row = CVipLevelData::Self()->getElementByID(vipLevel_);
    // A VIP level without a table row gives a limit of 0, which leads to the branch with no offer.
    dailyLimit_ = row ? row->getBuyCashTimes() : 0;
    // With a limit of 10 and 3 uses made, the two labels read "7" and "/ 10".
    remaining_->setString(std::to_string(dailyLimit_ - usesToday_));
    remaining_->setColor(dailyLimit_ < usesToday_ ? kRed : kGold);
    limit_->setString("/ " + std::to_string(dailyLimit_));
    // Uses the width of the remaining label, so that label must already have its new text.
    limit_->setPosition(remaining_->getPositionX() + remaining_->getContentSize().width + 4,
                        remaining_->getPositionY());
    // Both branches below add fresh nodes, so the old ones are cleared or they would pile up with
    // each refresh.
    offer_->removeAllChildren();
    if (usesToday_ < dailyLimit_)
        showChangePart();
    else
        canNotChangePart();
}

void CLayerGoldMint::showChangePart() {
    // The price and yield belong to the next use, not to those already made: after 3 uses they are
    // those of the 4th.
    const int n = usesToday_ + 1;
    offer_->addChild(CommonUtils::loadSprite("dian_jin_bao_ji_6.png"));
    auto* gemIcon = CommonUtils::loadSprite("zhu_jie_mian_yun_zuan_shi.png");
    gemIcon->setScale(0.8f);
    gemIcon->setPosition(-150, 0);
    offer_->addChild(gemIcon);
    // Kept in a field because mintAction and mintCallBack check the gems against it. It is
    // refreshed only while uses are left, which is why the limit is tested before the price.
    nextPrice_ = static_cast<int>(hub::mintPrice(n));
    auto* price = label(std::to_string(nextPrice_), 23, kGems);
    price->setName("price");
    price->setPosition(-100, 0);
    offer_->addChild(price);
    auto* copperIcon = CommonUtils::loadSprite("zhu_jie_mian_tong_zi.png");
    copperIcon->setScale(0.9f);
    copperIcon->setPosition(50, 0);
    offer_->addChild(copperIcon);
    auto* yield = label(std::to_string(hub::mintYield(n, DB_User::GetData()->getLevel())), 23, kCopper);
    yield->setName("yield");
    yield->setPosition(120, 0);
    offer_->addChild(yield);
}

void CLayerGoldMint::canNotChangePart() {
    doubled(offer_, tr("今日次数已用尽"), 0, 20);
    doubled(offer_, tr("提升"), -110, -20);
    auto* vip = CommonUtils::loadSprite("VIP_zi_1.png");
    vip->setPosition(-60, -20);
    offer_->addChild(vip);
    doubled(offer_, tr("等级可使用更多"), 50, -20);
}

void CLayerGoldMint::updateBatch() {
    // Depends on the limit and the uses of today, so it has to be worked out again after each mint
    // or recharge.
    batch_ = hub::mintBatch(dailyLimit_, usesToday_);
    // The label exists only if the batch button could be made.
    if (batchLabel_) batchLabel_->setString(hub::mintBatchLabel(batch_));
}

void CLayerGoldMint::question(const std::string& text, const std::string& title, engine::CallFunc* confirm) {
    // The dialog gets its text, title and confirm action by position, so this order must be kept.
    auto* arguments =
        engine::Array::createWithObjects({engine::String::create(text), engine::String::create(title), confirm});
    WindowManager::Self()->addWindow(CLayerConfirmationDialog::create, arguments);
}

void CLayerGoldMint::mintAction() {
    // The limit comes first: once it is reached more gems would not help, and nextPrice_ is no
    // longer refreshed.
    if (usesToday_ >= dailyLimit_)
        return question(tr("今日铸币次数已用尽，提升VIP等级可使用更多次数，是否充值"), tr("充值提醒"),
                        engine::CallFunc::create(this, &CLayerGoldMint::openVipPage));
    // Having exactly the price is enough. The balance is read from DB_User at the moment of the
    // tap.
    if (DB_User::GetData()->getRMB() < nextPrice_)
        return question(tr("元宝不足，是否充值？"), tr("充值提醒"),
                        engine::CallFunc::create(this, &CLayerGoldMint::openVipPage));
    // Blocked before sending so that a second tap cannot send another request while this one is
    // open. The success and error handlers lead to the release.
    CommonUtils::blockTouch();
    CWeb::Request()->turnGoldToCash(1);
}

void CLayerGoldMint::mint10Action() {
    if (usesToday_ >= dailyLimit_)
        return question(tr("今日铸币次数已用尽，提升VIP等级可使用更多次数，是否充值"), tr("充值提醒"),
                        engine::CallFunc::create(this, &CLayerGoldMint::openVipPage));
    // Adds up batch_ uses that follow those already made today, to tell the player the whole cost
    // and gain. Nothing is sent until the confirm action runs mintCallBack.
    const hub::MintTotals totals = hub::mintTotals(usesToday_, batch_, DB_User::GetData()->getLevel());
    question(formatText(tr("使用%d元宝 换取 %d金钱,是否确认"), static_cast<long long>(totals.gems),
                        static_cast<long long>(totals.copper)),
             tr("连续铸币"), engine::CallFunc::create(this, &CLayerGoldMint::mintCallBack));
}

void CLayerGoldMint::mintCallBack() {
    // The gems are checked when the player confirms, not when the question opens. Widening batch_
    // first keeps the product from overflowing an int; a batch of 10 at a next price of 20 asks
    // for 200.
    if (DB_User::GetData()->getRMB() < static_cast<long long>(batch_) * nextPrice_)
        return question(tr("元宝不足，是否充值？"), tr("充值提醒"),
                        engine::CallFunc::create(this, &CLayerGoldMint::openVipPage));
    CommonUtils::blockTouch();
    CWeb::Request()->turnGoldToCash(batch_);
}

void CLayerGoldMint::turnGoldToCashSuccess(engine::Ref* object) {
    // The parts are copper total, gem total, uses today and the outcomes. "90000#480#4#5000,20,2"
    // sets 90000 copper, 480 gems and 4 uses, with one outcome: 5000 copper for 20 gems at
    // multiplier 2.
    const std::vector<std::string> parts = split(textOf(object), "#");
    if (parts.size() < 4) {
        engine::log("@@ MINT: an answer of %zu parts", parts.size());
        // No list will be shown for a short answer, so touch has to be released here.
        CommonUtils::resumeTouch();
        return;
    }
    DB_User* user = DB_User::GetData();
    user->setUserMoney(hollin::toInteger<long long>(parts[0]));
    user->setUserRMB(hollin::toInteger<long long>(parts[1]));
    user->setMintTimes(hollin::toInteger<int>(parts[2]));
    // Reads back the totals just stored in DB_User, so it must follow the three setters.
    updateDataAndUI();
    updateBatch();
    outcomes_.clear();
    if (!parts[3].empty()) outcomes_ = split(parts[3], "%");
    // Starts the floating texts again from the first outcome of this answer.
    floating_ = 0;
    if (!outcomes_.empty()) showCharacterAction();
    // Called for an empty outcome list too, because it is this call that ends in the release of
    // touch.
    results_->addContentList(parts[3]);
}

void CLayerGoldMint::turnGoldToCashError(engine::Ref* object) {
    const int reason = hollin::toInteger<int>(textOf(object));
    // Reason 1 means too few gems and 2 means no uses left; any other value gets the general
    // failure text.
    WindowManager::Self()->alert(tr(reason == 1 ? "元宝不足不能铸币" : reason == 2 ? "铸币次数已经用完" : "铸币失败"));
    CommonUtils::resumeTouch();
}

void CLayerGoldMint::rechargeSuccess(engine::Ref*) {
    updateDataAndUI();
    updateBatch();
}

// Floats the gain of one outcome over the panel, then queues itself for the next. The delay is the
// same as that of the result list, so each text appears along with its row.
void CLayerGoldMint::showCharacterAction() {
    if (floating_ >= outcomes_.size()) return;
    const std::vector<long long> f = outcomeFields(outcomes_[floating_]);
    auto* gained = CommonUtils::loadSprite("dian_jin_huo_de_zi.png");
    gained->setPosition(-50, 30);
    panel_->addChild(gained, 20);
    rise(gained, 0.12f, 185, 0.44f);
    auto* amount = engine::LabelBMFont::create(std::to_string(f[0]), "num_dian_jin_02_new.fnt");
    amount->setName("floatingCopper");
    amount->setAnchorPoint(engine::Vec2(0, 0.5f));
    amount->setPosition(50, 30);
    panel_->addChild(amount, 20);
    rise(amount, 0.12f, 185, 0.44f);
    // Placed higher than the gain and kept longer, 0.08 + 0.08 + 0.2 + 0.56 = 0.92 seconds, so
    // that both can be read.
    if (critical(f[2])) {
        auto* crit = CommonUtils::loadSprite("dian_jin_bao_ji_zi.png");
        crit->setPosition(-20, 90);
        panel_->addChild(crit, 20);
        rise(crit, 0.2f, 200, 0.56f);
        auto* times = engine::LabelBMFont::create(std::to_string(f[2]), "num_dian_jin_01_new.fnt");
        times->setPosition(62, 90);
        panel_->addChild(times, 20);
        rise(times, 0.2f, 200, 0.56f);
    }
    // Moved on before the test, so the last outcome queues nothing more.
    ++floating_;
    if (floating_ < outcomes_.size())
        runAction(engine::Sequence::create(engine::DelayTime::create(MintResultWindow::kRowInterval),
                                           engine::CallFunc::create(this, &CLayerGoldMint::showCharacterAction)));
}

void CLayerGoldMint::openVipPage() {
    // The lambda states engine::Layer* as its return type, giving addWindow a creator that returns
    // the base class.
    WindowManager::Self()->addWindow([](engine::Ref* argument, int priority) -> engine::Layer* {
        return CLayerVipPage::create(argument, priority);
    });
}

void CLayerGoldMint::close() {
    // As the last step of the sequence, goBack waits until the panel has shrunk to half its size.
    panel_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.16f, 0.5f), engine::CallFunc::create([] {
                                                   WindowManager::Self()->goBack(nullptr);
                                               })));
}
