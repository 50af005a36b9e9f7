/*
 * Draws two windows from game tables: the arena rules with their rank rewards, and a guide of
 * example poker hands opened by a button on the first. Rank rewards and hand entries are gathered
 * before anything is drawn from them. Both scroll lists are built upwards on one running y, since
 * y grows upwards here, so what is read last is placed first. The finished height then gives the
 * scroll offset that shows the top. Reward texts of the form id,count#id,count go through one
 * routine, for the player's own line and the ranked rows alike.
 */
#include "arena/CLayerPVPRules.h"

#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "data/CProgressData.h"
#include "data/GameData.h"
#include "model/CPVPPokerHandData.h"
#include "model/PVPManager.h"
#include "newBattle/BattleEndParts.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"

using namespace engine;

namespace {

constexpr float kListWidth = 466.98f;
constexpr float kListHeight = 272.f;
// Step from one rank row to the next; the twenty rows together take 840 points of the list's
// height.
constexpr float kRowGap = 42.f;
constexpr float kCardsListWidth = 517.98f;
constexpr float kCardsListHeight = 445.f;

// Adds the text twice: a black copy 2 points lower, then the coloured one, which lies over it
// because it is added later. Only the coloured label is returned, so a caller's setName or size
// reading concerns that one. Both are anchored at the bottom left, so a text wrapped by a non-zero
// width grows upwards from the given point.
LabelTTF* shadowed(Node* parent, const std::string& text, float size, const Vec2& at, const Color3B& colour,
                   float width = 0.f) {
    LabelTTF* shadow = LabelTTF::create(text, CLayerPVPRules::kFont, size, Size(width, 0), TextAlignment::Left);
    shadow->setColor(Color3B(0, 0, 0));
    shadow->setAnchorPoint(Vec2(0.f, 0.f));
    shadow->setPosition(at + Vec2(0.f, -2.f));
    parent->addChild(shadow);
    LabelTTF* label = LabelTTF::create(text, CLayerPVPRules::kFont, size, Size(width, 0), TextAlignment::Left);
    label->setColor(colour);
    label->setAnchorPoint(Vec2(0.f, 0.f));
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

// The source text is itself the lookup key, so editing a literal passed here asks the language
// table for a different entry.
std::string text(const char* source) { return CLanguage::Self()->getData(source); }

}  // namespace

// ---------------------------------------------------------------- the rules window

Layer* CLayerPVPRules::create(Ref*, int touchPriority) {
    return engine::make<CLayerPVPRules>(&CLayerPVPRules::initWith, touchPriority);
}

// Takes the first key that is not below the rank, which relies on getAllIDData giving the keys in
// ascending order. With keys 1, 3 and 10, rank 2 passes over 1 and gets row 3, while rank 11 finds
// nothing and gets an empty text.
std::string CLayerPVPRules::rewardOfRank(int rank) {
    CPVPRankRewardData* table = GameData::PVPRankRewardData();
    std::vector<int> keys;
    table->getAllIDData(keys);
    for (int key : keys) {
        if (key < rank) continue;
        const CPVPRankReward* row = table->getElementByID(key);
        return row ? row->getRewardInfo() : std::string();
    }
    return std::string();
}

std::vector<pokerHandInfo> CLayerPVPRules::guideEntries() {
    std::vector<pokerHandInfo> out;
    // Runs downwards because the list is stacked from the bottom: index 17 ends up lowest and
    // index 1 on top. An index without a row is skipped and leaves no gap.
    for (int index = 17; index >= 1; --index) {
        const CPVPPokerHand* hand = CPVPPokerHandData::Self()->getElementByID(index);
        if (!hand) continue;
        out.push_back(pokerHandInfo{index, hand->getPokerHandName(), hand->getExampleNum(), hand->getFlushOrNot(),
                                    hand->getPokerHandType(), hand->getIntroText()});
    }
    return out;
}

// The position of a line matters as well as its text: initListShow spaces entries 1, 2 and 4 by
// their index and names each label from it. A line inserted near the top therefore needs those
// numbers moved too.
std::vector<std::string> CLayerPVPRules::ruleLines() {
    return {text("1.演武场的战斗为自动战斗,玩家无法在战斗中进行操控。每场战斗最多5回合,每回合出手顺序如下："),
            " · " + text("牌型较大者先出手") + "；",
            " · " + text("相同牌型时,牌型组成的最大数字较大者先出手") + "；",
            " · " + text("牌型组成的最大数字相同时,最大数字较多者先出"),
            "   " + text("手") + ";",
            text("2.演武场中,玩家需要通过调整“武将”与“牌型”配成防守阵容,提高防守阵容可以有效保护自己的排名。"),
            text("3.每个玩家每天的挑战次数为5次,每天5：00重置。"),
            text("4.玩家每次挑战时间间隔为5分钟。"),
            text("5.演武场每次推送4个敌人,通过“换一批”按钮可以刷新对手。"),
            text("6.演武场每次战斗,胜利获得2点积分,失败获得1点积分,"
                 "每天通过累计积分换取演武场积分奖励。每日积分在5：00重置。"),
            text("7.挑战高于自己排名的玩家成功后,排名互换。战胜排名低于自己的玩家,排名不发生改变。"),
            text("8.战斗结束时,如果双方玩家都存活，则“残血量多”的玩家获胜。"),
            text("9.演武场每日排名结算时间为21：00，每日21：00时根据排名发放元宝与勋章等奖励,"
                 "勋章可以用于在演武场商店中兑换各种奖励。"),
            text("元宝与勋章的奖励发放规则如下：")};
}

bool CLayerPVPRules::initWith(int touchPriority) {
    if (!Layer::init()) return false;
    setName("CLayerPVPRules");
    touchPriority_ = touchPriority;
    // Buttons sit 10 below the window's touch priority and the list 100 below it; by the cocos2d
    // convention the lower number is asked first, so they get a touch before the window claims it.
    priority_ = touchPriority - 10;
    frameImage_ = "ji_ce_bei_jing.png";
    frameSize_ = Size(564, 503);
    frameCentre_ = Vec2(568, 356.5f);
    battleend::claimTouches(this, touchPriority);
    // Must come before the two show calls below, since initListShow reads twenty entries of
    // rankRewards_ by index without checking the size.
    initWithData();
    if (!initWithUI()) return false;
    if (titleImage_) titleImage_->setDisplayFrame(CommonUtils::loadSpriteFrame("txt_yan_wu_chang_gui_ze.png"));
    if (titleHolder_) titleHolder_->setPosition(dialoglayout::fromCentre(571, 110));
    content_ = Node::create();
    content_->setName("content");
    content_->setPosition(dialoglayout::fromCentre(568, 356.5f));
    container_->addChild(content_, 5);
    Scale9Sprite* upper = CommonUtils::loadScale9Sprite("bac_tou_ming_xiao_guo_01.png");
    upper->setPreferredSize(Size(502, 107));
    upper->setPosition(Vec2(0, 170));
    content_->addChild(upper);
    Scale9Sprite* lower = CommonUtils::loadScale9Sprite("ren_wu_xin_xi_hua_wen.png");
    lower->setPreferredSize(Size(496, 316));
    lower->setPosition(Vec2(0, -50));
    content_->addChild(lower);
    initContentShow();
    initListShow();
    return true;
}

void CLayerPVPRules::initWithData() {
    PVPRanks* ranks = PVPManager::Self()->getPVPRanks();
    // Without rank data both ranks become 0 and are shown as 0.
    myRank_ = ranks ? ranks->getUserRank() : 0;
    bestRank_ = ranks ? ranks->getRankRecord() : 0;
    // Every row follows the bracket rule of the reward table (keyed by the
    // last rank of each bracket), as the player's own reward does.
    rankRewards_.clear();
    for (int rank = 1; rank <= kRankedRows; ++rank) rankRewards_.push_back(rewardOfRank(rank));
    // Rank 0 has to be kept out here: no positive key is below it, so the lookup would hand an
    // unranked player the first bracket's reward.
    myReward_ = myRank_ > 0 ? rewardOfRank(myRank_) : std::string();
}

// Lays out picture, count, picture, count from left to right by moving x along. For "10,500#81,20"
// from x = -100, the first picture stands at -100 and its count at -60; the second picture follows
// at -60 plus the count's width plus the gap. The gap is 15 in the list and 25 on the player's own
// line.
float CLayerPVPRules::drawReward(Node* parent, const std::string& reward, float x, float y, bool inList) {
    for (const std::string& entry : split(reward, "#")) {
        const std::vector<int> pair = split_int(entry, ",");
        // Drops incomplete entries and those with id 0 before x moves, so they leave no hole in
        // the row.
        if (pair.size() < 2 || pair[0] == 0) continue;
        Node* picture = nullptr;
        float scale = 0.35f;
        if (pair[0] == 10) {
            picture = CommonUtils::loadSprite("zhu_jie_mian_tong_zi.png");
            scale = 0.8f;
        } else if (pair[0] == 80) {
            picture = CommonUtils::loadSprite("gui_ze_zuan_shi.png");
            scale = 0.8f;
        } else if (pair[0] == 81) {
            picture = CommonUtils::loadSprite("icon_pvp_gold.png");
            scale = inList ? 0.7f : 0.65f;
        } else {
            picture = CItemAvatar::create(pair[0], 0, false, false, touchPriority_ - 1);
        }
        // An entry without a picture loses its count as well, and the next entry takes its place.
        if (!picture) continue;
        picture->setScale(scale);
        picture->setAnchorPoint(Vec2(0.f, 0.5f));
        picture->setPosition(Vec2(x, y));
        picture->setName("reward" + std::to_string(pair[0]));
        parent->addChild(picture);
        // A fixed step, whatever the picture's real width, so the counts line up between rows.
        x += 40.f;
        // The label is anchored at its bottom and the picture at its middle, hence the 12 points
        // down to bring them level.
        LabelTTF* count = shadowed(parent, "x" + std::to_string(pair[1]), 21, Vec2(x, y - 12),
                                   inList ? Color3B(0, 255, 48) : Color3B(255, 255, 255));
        x += count->getContentSize().width + (inList ? 15.f : 25.f);
    }
    return x;
}

void CLayerPVPRules::initContentShow() {
    const Color3B white(255, 255, 255), green(9, 255, 50);
    shadowed(content_, text("历史最高排名:"), 21, Vec2(-230, 190), white);
    shadowed(content_, std::to_string(bestRank_), 21, Vec2(-60, 190), green)->setName("bestRank");
    shadowed(content_, text("当前排名:"), 21, Vec2(20, 190), white);
    shadowed(content_, std::to_string(myRank_), 21, Vec2(130, 190), green)->setName("myRank");
    shadowed(content_, text("可获得奖励:"), 21, Vec2(-230, 150), white);
    Node* mine = Node::create();
    mine->setName("myReward");
    content_->addChild(mine);
    drawReward(mine, myReward_, -100, 162, false);
    shadowed(content_, text("每日奖励发送至邮箱"), 18, Vec2(-230, 122), white);
}

// Stacks rank 20 at y = 5 up to rank 1 at 5 + 19 * 42 = 803, then the rule lines from 845 upwards,
// last line first. Read from the top, the rules come before the rewards. The button to the hand
// guide is placed outside the list, so it does not scroll.
void CLayerPVPRules::initListShow() {
    Node* stack = Node::create();
    float y = 5.f;
    for (int rank = kRankedRows; rank >= 1; --rank) {
        Node* row = Node::create();
        row->setName("rank" + std::to_string(rank));
        row->setPosition(Vec2(0, y));
        stack->addChild(row);
        char caption[64];
        // The format comes from the language table, so a translation has to keep exactly one %d. A
        // caption longer than the buffer is cut, not overrun.
        std::snprintf(caption, sizeof caption, text("第%d名:").c_str(), rank);
        shadowed(row, caption, 21, Vec2(0, 0), Color3B(255, 255, 255));
        drawReward(row, rankRewards_[static_cast<size_t>(rank - 1)], 80, 12, true);
        y += kRowGap;
    }
    const std::vector<std::string> lines = ruleLines();
    // Tests and decrements in one step, so the unsigned index visits 0 and then stops without
    // wrapping.
    for (size_t i = lines.size(); i-- > 0;) {
        LabelTTF* line = shadowed(stack, lines[i], 20, Vec2(0, y), Color3B(255, 255, 255), kListWidth);
        line->setName("rule" + std::to_string(i + 1));
        if (i == 4) continue;  // continues the line above it
        // Entries 1 and 2 advance by a fixed 22 points; the others by their measured height, which
        // depends on wrapping, plus 8.
        y += i == 1 || i == 2 ? 14.f + 8.f : line->getContentSize().height + 8.f;
    }
    stack->setContentSize(Size(kListWidth, y));
    ScrollView* list = ScrollView::create(Size(kListWidth, kListHeight), stack);
    list->setName("list");
    list->setDirection(ScrollViewDirection::Vertical);
    list->setTouchPriority(touchPriority_ - 100);
    list->setPosition(Vec2(-kListWidth / 2, -200));
    content_->addChild(list);
    // Lines the top of the stack up with the top of the view. A stack of 1200 points gives 272 -
    // 1200 = -928; an offset of 0 would show the last ranks instead.
    list->setContentOffset(Vec2(0, kListHeight - y));

    CommonUtils::ButtonNode* guide =
        CommonUtils::getButton(CommonUtils::loadSprite("ren_wu_xin_xi_shu_an.png"),
                               CommonUtils::loadSprite("ren_wu_xin_xi_shu_an_down.png"), [this] { openPokerPage(); });
    // The list is already in place here, so without the button the window still opens and merely
    // lacks the way to the guide.
    if (!guide) return;
    guide->setName("handGuide");
    // Also halves the caption, which is added as a child of the button.
    guide->setScale(0.5f);
    guide->setPriority(priority_);
    guide->setSwallow(true);
    guide->setPosition(UIConfig::Self()->getData("CLayerPVPRules_button").position);
    Sprite* caption = CommonUtils::loadSprite("txt_pai_xing_gui_ze.png");
    guide->addChild(caption);
    content_->addChild(guide, 2);
}

void CLayerPVPRules::openPokerPage() { WindowManager::Self()->addWindow(&CLayerPVPCards::create); }

// ---------------------------------------------------------------- the hand guide

Layer* CLayerPVPCards::create(Ref*, int touchPriority) {
    return engine::make<CLayerPVPCards>(&CLayerPVPCards::initWith, touchPriority);
}

// Size types other than 1 and 2 fall to the third prefix, matching the choice of backs in
// buildRow. Type 2 with token "7" gives gui_ze_zhong_pai_7.png.
std::string CLayerPVPCards::cardPicture(int sizeType, const std::string& token) {
    const char* prefix = sizeType == 1 ? "gui_ze_xiao_pai_" : sizeType == 2 ? "gui_ze_zhong_pai_" : "gui_ze_gao_pai_";
    return prefix + token + ".png";
}

bool CLayerPVPCards::initWith(int touchPriority) {
    if (!Layer::init()) return false;
    setName("CLayerPVPCards");
    touchPriority_ = touchPriority;
    closePriority_ = touchPriority - 10;
    // Has to be filled before initCardsList, which makes one row for each entry.
    entries_ = CLayerPVPRules::guideEntries();
    battleend::claimTouches(this, touchPriority);
    battleend::addDim(this, 178);
    content_ = Node::create();
    content_->setName("content");
    content_->setPosition(Vec2(568, 320));
    addChild(content_, 1);
    Scale9Sprite* frame = CommonUtils::loadScale9Sprite("jun_tuan_bian_kuang_ti.png");
    frame->setPreferredSize(Size(564, 503));
    content_->addChild(frame);
    Sprite* plate = CommonUtils::loadSprite("ren_wu_xin_xi_biao_ti.png");
    plate->setPosition(Vec2(0, 250));
    content_->addChild(plate, 2);
    Sprite* title = CommonUtils::loadSprite("txt_pai_xing_yi_lan.png");
    title->setPosition(Vec2(0, 250));
    content_->addChild(title, 3);
    CommonUtils::ButtonNode* closer =
        CommonUtils::getButton(CommonUtils::loadSprite("jun_tuan_guan_bi_an.png"),
                               CommonUtils::loadSprite("jun_tuan_guan_bi_an_down.png"), [this] { close(); });
    if (closer) {
        closer->setName("close");
        closer->setPriority(closePriority_);
        closer->setSwallow(true);
        closer->setPosition(Vec2(262, 232));
        content_->addChild(closer, 4);
    }
    initCardsList();
    return true;
}

// Builds one panel with the name at the top left, five card places below it and the description on
// the right. Heights are taken from the top edge where needed, so both panel sizes share the same
// layout.
Node* CLayerPVPCards::buildRow(const pokerHandInfo& entry) {
    // A flush row is 29 points taller, to leave room for the suit marks under its cards.
    const float height = entry.flush ? 139.f : 110.f;
    Node* row = Node::create();
    row->setName("hand" + std::to_string(entry.index));
    row->setContentSize(Size(517, height));
    Scale9Sprite* panel = CommonUtils::loadScale9Sprite("bac_yun_ying_huo_dong.png");
    panel->setPreferredSize(Size(517, height));
    panel->setAnchorPoint(Vec2(0, 0));
    row->addChild(panel);
    Sprite* plate = CommonUtils::loadSprite("ren_wu_ming_kuang.png");
    plate->setScale(0.83f);
    plate->setAnchorPoint(Vec2(0, 1));
    plate->setPosition(Vec2(8, height - 6));
    row->addChild(plate);
    shadowed(row, entry.name, 22, Vec2(20, height - 36), Color3B(255, 255, 255))->setName("name");
    const char* frameName = entry.sizeType == 1   ? "gui_ze_bei_jing_7.png"
                            : entry.sizeType == 2 ? "gui_ze_bei_jing_8.png"
                                                  : "gui_ze_bei_jing_9.png";
    const float cardsY = entry.flush ? 58.f : 40.f;
    // Five backs are laid whatever the example holds, so an example of two tokens shows two cards
    // and three bare backs.
    for (int i = 0; i < 5; ++i) {
        Sprite* back = CommonUtils::loadSprite(frameName);
        back->setPosition(Vec2(31 + 40.f * i, cardsY));
        row->addChild(back);
    }
    int i = 0;
    for (const std::string& token : split(entry.example, "#")) {
        // Empty tokens take no place, because i moves only after a card is drawn; tokens beyond
        // the fifth are dropped.
        if (token.empty() || i >= 5) continue;
        Sprite* card = CommonUtils::loadSprite(cardPicture(entry.sizeType, token));
        card->setName("card" + std::to_string(i));
        card->setPosition(Vec2(50 + 40.f * i, cardsY));
        row->addChild(card, 1);
        if (entry.flush) {
            Sprite* suit = CommonUtils::loadSprite("xin_zhan_dou_hua_se_23.png");
            suit->setName("suit" + std::to_string(i));
            suit->setScale(0.65f);
            suit->setPosition(Vec2(50 + 40.f * i, cardsY - 40));
            row->addChild(suit, 1);
        }
        ++i;
    }
    LabelTTF* intro = LabelTTF::create(entry.introText, CLayerPVPCards::kFont, 20, Size(240, 0), TextAlignment::Left);
    intro->setName("intro");
    intro->setColor(Color3B(157, 0, 8));
    intro->setAnchorPoint(Vec2(0, 0.5f));
    // Anchored at mid-height, so a longer description spreads equally up and down from the panel's
    // middle.
    intro->setPosition(Vec2(250, height / 2));
    row->addChild(intro, 1);
    return row;
}

void CLayerPVPCards::initCardsList() {
    Node* stack = Node::create();
    float y = 0.f;
    // Entry 0 (the highest index) lowest; each row 3 points lower than its
    // panel, so the panels overlap.
    for (const pokerHandInfo& entry : entries_) {
        Node* row = buildRow(entry);
        row->setPosition(Vec2(0, y));
        stack->addChild(row);
        // A row of 110 followed by one of 139 starts them at 0 and 107, and the next row at 243.
        y += row->getContentSize().height - 3.f;
    }
    stack->setContentSize(Size(kCardsListWidth, y));
    list_ = ScrollView::create(Size(kCardsListWidth, kCardsListHeight), stack);
    list_->setName("list");
    list_->setDirection(ScrollViewDirection::Vertical);
    list_->setTouchPriority(touchPriority_ - 100);
    list_->setPosition(Vec2(-kCardsListWidth / 2, -240));
    content_->addChild(list_, 1);
    list_->setContentOffset(Vec2(0, kCardsListHeight - y));
}

void CLayerPVPCards::close() {
    // A second tap during the 0.16 seconds of shrinking would otherwise queue another goBack and
    // leave the window beneath as well.
    if (closing_) return;
    closing_ = true;
    content_->runAction(Sequence::create(ScaleTo::create(0.16f, 0.5f),
                                         CallFunc::create([] { WindowManager::Self()->goBack(nullptr); })));
}
