/*
 * Lets the player pick one of up to three daily bosses and go on to the legion choice with its
 * battle id. The window blocks touches while it asks for the day's state; the answer arrives as a
 * notification, and only then are the controls and boss cards built. A card reports its index,
 * which selectBattle keeps for runBattle. A redraw takes the same way through the server and a
 * notification, then replaces the bosses and drops the selection. One shared popup, opened on the
 * scene by holding a card's mark, shows the boss's details.
 */
#include "campaign/CLayerChallenge.h"

#include <algorithm>
#include <cmath>

#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "campaign/CampaignWindows.h"
#include "campaign/DailyRules.h"
#include "campaign/DailyWidgets.h"
#include "data/CBattle.h"
#include "data/CGlobalConfig.h"
#include "data/CPeople.h"
#include "data/CVipLevelData.h"
#include "data/GameData.h"
#include "hub/CLayerVipPage.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "widgets/ItemAvatars.h"
#include "widgets/ItemPictures.h"
#include "widgets/WidgetCreation.h"

namespace {

constexpr const char* kFont = "FZDaHei-B02S";
constexpr const char* kInfoFont = "TrebuchetMS-Bold";
// Sideways travel after which a press no longer counts as a tap on the card.
constexpr float kCancelMove = 10;
// The largest int, so that the boss popup is drawn above the scene's other children.
constexpr int kTopZ = 0x7fffffff;
const engine::Color3B kNoneLeft(255, 43, 43);
const engine::Color3B kSomeLeft(2, 255, 8);

using campaign::battleRow;

// Goes from the battle's row to its boss. An unknown battle gives null, so callers have to check
// the result.
const CEnemy* bossOf(int battleId) {
    const CBattle* row = battleRow(battleId);
    return row ? GameData::EnemyData()->getElementByID(row->getBossEnemyID()) : nullptr;
}

// A level without a row allows 0 challenges.
int challengesOf(int vipLevel) {
    const CVipLevel* row = CVipLevelData::Self()->getElementByID(vipLevel);
    return row ? row->getChallengeTimes() : 0;
}

hollin::Singleton<CLayerChallengeBossInfo> gBossInfo{"CLayerChallengeBossInfo",
                                                     hollin::ResetOrder::CLayerChallengeBossInfo,
                                                     widgetcreation::overlayHooks<CLayerChallengeBossInfo>()};

}  // namespace

// ---------------------------------------------------------------- a boss card

ChallengeBossCell* ChallengeBossCell::create(int battleId, bool cleared, int priority,
                                             std::function<void(int)> callback, int index) {
    return engine::make<ChallengeBossCell>(&ChallengeBossCell::initCell, battleId, cleared, priority,
                                           std::move(callback), index);
}

// The index is the card's place and also what the callback receives; the battle id serves the
// popup.
bool ChallengeBossCell::initCell(int battleId, bool cleared, int priority, std::function<void(int)> callback,
                                 int index) {
    if (!engine::Layer::init()) return false;
    battleId_ = battleId;
    cleared_ = cleared;
    priority_ = priority;
    callback_ = std::move(callback);
    index_ = index;
    // Where the popup's content goes, in screen and not card coordinates. Cards 0, 1 and 2 give x
    // = 303, 568 and 833, with y = 400.
    anchor_ = engine::Vec2(568 + 265.f * index - 265, 320 + 80);
    // The card is tapped on its frame, which carries the name scripts tap.
    setName("card" + std::to_string(index));
    setContentSize(engine::Size(kWidth, kHeight));
    hollin::takeTouches(this, priority);

    const CEnemy* boss = bossOf(battleId);
    const std::string avatar = boss ? boss->getAvatarName() : std::string();
    auto* portrait = CommonUtils::loadSprite(avatar + "_detail.png");
    portrait->setName("portrait");
    portrait->setScale(0.76f);
    portrait->setPosition(104, 168.5f);
    addChild(portrait, 1);
    static const char* const kFrames[3][2] = {
        {"ming_jiang_shi_lian_xiang_kuang_yi.png", "ming_jiang_shi_lian_yi.png"},
        {"ming_jiang_shi_lian_xiang_kuang.png", "ming_jiang_shi_lian_zhong.png"},
        {"ming_jiang_shi_lian_xiang_kuang_nan.png", "ming_jiang_shi_lian_nan.png"}};
    // Keeps the lookup inside the table of three frames: an index above 2 would take the last
    // pair.
    const int kind = std::clamp(index, 0, 2);
    frame_ = CommonUtils::loadSprite(kFrames[kind][0]);
    frame_->setName("boss" + std::to_string(index));
    frame_->setPosition(104, 168.5f);
    addChild(frame_, 2);
    auto* badge = CommonUtils::loadSprite("ming_jiang_shi_lian_hei.png");
    badge->setPosition(164, 291.5f);
    addChild(badge, 3);
    auto* difficulty = CommonUtils::loadSprite(kFrames[kind][1]);
    difficulty->setPosition(166, 292.5f);
    addChild(difficulty, 4);
    auto* name = CommonUtils::loadSprite(avatar + "_challenge_name.png");
    name->setPosition(83.5f, 39.5f);
    addChild(name, 3);
    mark_ = CommonUtils::loadSprite("ming_jiang_shi_lian_tan_hao.png");
    mark_->setName("info");
    mark_->setPosition(175.5f, 45.5f);
    addChild(mark_, 4);
    // Grey is only the look. The card still takes taps, and click answers them with a message
    // instead of the callback.
    if (cleared) {
        itempictures::setGrey(portrait, true);
        itempictures::setGrey(frame_, true);
    }
    return true;
}

bool ChallengeBossCell::hits(engine::Node* node, engine::Touch* touch) const {
    const engine::Vec2 p = convertTouchToNodeSpace(touch);
    const engine::Size s = node->getContentSize() * node->getScale();
    const engine::Vec2 c = node->getPosition();
    return std::abs(p.x - c.x) <= s.width / 2 && std::abs(p.y - c.y) <= s.height / 2;
}

// Pressing the mark opens the popup at once, and it stays for as long as the finger is down.
// moved_ and startX_ are set anew here, so one press does not influence the next.
bool ChallengeBossCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    moved_ = false;
    startX_ = touch->getLocation().x;
    if (hits(mark_, touch)) {
        infoShown_ = true;
        CLayerChallengeBossInfo::Self()->open(battleId_, anchor_);
    }
    // A touch that opened the popup is kept, so that its release closes it.
    return hits(frame_, touch) || infoShown_;
}

// The distance is taken from the start of the press, and only sideways. Once moved_ is set, coming
// back does not make the press a tap again.
void ChallengeBossCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    if (std::abs(touch->getLocation().x - startX_) > kCancelMove) moved_ = true;
}

// Closing the popup and choosing the card are separate checks: where the mark lies over the frame,
// one still press shows the popup and on release also clicks the card.
void ChallengeBossCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    if (infoShown_) {
        infoShown_ = false;
        CLayerChallengeBossInfo::Self()->close();
    }
    if (!moved_ && hits(frame_, touch)) click(this);
}

// A card can leave while its mark is held, for instance when a redraw rebuilds the cards. No
// release reaches it then, and the popup hangs on the scene and not on the card, so it has to be
// closed here.
void ChallengeBossCell::onExit() {
    if (infoShown_) {
        infoShown_ = false;
        CLayerChallengeBossInfo::Self()->close();
    }
    engine::Layer::onExit();
}

void ChallengeBossCell::click(engine::Ref*) {
    if (cleared_) {
        daily::toast("本关卡已完成挑战");
        return;
    }
    if (callback_) callback_(index_);
}

// ---------------------------------------------------------------- the boss popup

CLayerChallengeBossInfo* CLayerChallengeBossInfo::Self() { return gBossInfo.get(); }

// An unlisted code gives an empty text, which leaves the label beside the icon blank. troopName
// does the same.
std::string CLayerChallengeBossInfo::colourName(int colour) {
    switch (colour) {
        case 21: return daily::tr("蜀国");
        case 22: return daily::tr("吴国");
        case 23: return daily::tr("群雄");
        case 24: return daily::tr("魏国");
        default: return "";
    }
}

std::string CLayerChallengeBossInfo::troopName(int troop) {
    switch (troop) {
        case 11: return daily::tr("枪兵");
        case 12: return daily::tr("步兵");
        case 13: return daily::tr("骑兵");
        case 14: return daily::tr("特种兵");
        default: return "";
    }
}

// Builds the popup afresh for one boss. The object is shared and may still be on a scene, so
// close() empties it first; as that can drop the scene's reference, `keep` holds the object until
// it has been added again. Without a scene nothing is built.
void CLayerChallengeBossInfo::open(int battleId, const engine::Vec2& anchor) {
    engine::RefPtr<CLayerChallengeBossInfo> keep(this);
    close();
    engine::Scene* scene = WindowManager::sceneToShowOn("CLayerChallengeBossInfo");
    if (!scene) return;
    scene->addChild(this, kTopZ);
    battleId_ = battleId;
    anchor_ = anchor;
    setName("CLayerChallengeBossInfo");
    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178));
    addChild(shade, -2);
    content_ = engine::Node::create();
    content_->setPosition(anchor);
    addChild(content_);
    UIConfig* layout = UIConfig::Self();
    // Turns a layout position into one relative to the anchor: a layout entry at (535, -336) lands
    // exactly on it. content_ must exist before the first call.
    auto place = [&](engine::Node* node, const char* key) {
        const engine::Vec2 p = layout->getData(key).position;
        node->setPosition(p + engine::Vec2(-535, 336));
        content_->addChild(node);
    };
    auto* panel =
        dialoglayout::panel("jun_tuan_san_jie_bei.png", 70, layout->getData("CLayerChallengeBossInfo_bg").sizeMake);
    place(panel, "CLayerChallengeBossInfo_bg");
    const CEnemy* boss = bossOf(battleId);
    const CBattle* row = battleRow(battleId);
    // From here on the details need the boss. Without one the popup shows just its shade and
    // panel.
    if (!boss) return;
    auto* nameLabel = daily::label(boss->getName(), kInfoFont, 24);
    nameLabel->setName("name");
    nameLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    place(nameLabel, "CLayerChallengeBossInfo_name");
    // The avatar name is read as a number and used as the general's id. If no general has it, the
    // avatar, colour and troop are left out, while the name and the introduction are still shown.
    const int generalId = StringToInt(boss->getAvatarName());
    if (const CGeneral* general = GameData::GeneralData()->getElementByID(generalId)) {
        if (auto* avatar = CItemAvatar::create(generalId, -1, true, false, -1073741822)) {
            avatar->setScale(0.85f);
            place(avatar, "CLayerChallengeBossInfo_itemAvatar");
        }
        const engine::Color3B grey(182, 181, 171);
        auto* colour = CommonUtils::loadSprite("color_type_" + std::to_string(general->getPorkerColor()) + ".png");
        colour->setScale(0.6f);
        place(colour, "CLayerChallengeBossInfo_color");
        auto* colourText = daily::label(colourName(general->getPorkerColor()), kInfoFont, 21, grey);
        colourText->setName("colour");
        place(colourText, "CLayerChallengeBossInfo_nameSp");
        const int troop = static_cast<int>(general->getTroopType());
        auto* troopIcon = CommonUtils::loadSprite("troop_type_" + std::to_string(troop) + ".png");
        troopIcon->setScale(0.6f);
        place(troopIcon, "CLayerChallengeBossInfo_type");
        auto* troopText = daily::label(troopName(troop), kInfoFont, 21, grey);
        troopText->setName("troop");
        place(troopText, "CLayerChallengeBossInfo_typeSp");
    }
    const int infoSize = layout->getData("CLayerChallengeBossInfo_infoStr").fontSize;
    // The width is fixed at 320 and the height left open, so a long text wraps. With the anchor at
    // the upper left corner, further lines grow downwards. A layout without a font size falls back
    // to 20.
    auto* intro = engine::LabelTTF::create(row ? row->getIntro() : std::string(), kInfoFont,
                                           static_cast<float>(infoSize > 0 ? infoSize : 20), engine::Size(320, 0),
                                           engine::TextAlignment::Left);
    intro->setName("intro");
    intro->setColor(engine::Color3B(252, 213, 157));
    intro->setAnchorPoint(engine::Vec2(0, 1));
    place(intro, "CLayerChallengeBossInfo_infoStr");
}

// content_ is cleared because its node goes with the children. removeFromParent comes last, as it
// may release the object and no member is touched after it.
void CLayerChallengeBossInfo::close() {
    removeAllChildren();
    content_ = nullptr;
    removeFromParent();
}

// ---------------------------------------------------------------- the window

engine::Layer* CLayerChallenge::create(engine::Ref*, int priority) {
    return engine::make<CLayerChallenge>(&CLayerChallenge::initWindow, priority);
}

// The observers registered in initWindow capture `this`, so they must not outlive the window. If
// it goes before the answer has come, its block of the touches is also taken back here.
CLayerChallenge::~CLayerChallenge() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    releaseHold();
}

bool CLayerChallenge::initWindow(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    controlPriority_ = priority - 1;
    selected_ = -1;
    setName("CLayerChallenge");
    daily::claimTouches(this, priority);
    const engine::Size screen = engine::Director::getInstance()->getWinSize();
    content_ = engine::Node::create();
    content_->setPosition(screen.width / 2, screen.height / 2);
    addChild(content_);
    daily::sprite(content_, "jun_tuan_bian_bei_jing.png", 568, 320, -2)->setScale(1.44f);
    // The way out exists before the day's state has come, so that a refused
    // fetch can be left.
    auto* back = daily::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, controlPriority_, "back");
    back->setPosition(daily::at(69, 49));
    content_->addChild(back, 5);
    price_ = StringToInt(CGlobalConfig::Self()->getData("dailyChallengeRefreshPrice"));
    maximum_ = challengesOf(DB_User::GetData()->getVipLevel());
    // Both answers are observed before the request goes out, so neither can be missed. These two
    // stay registered until the destructor, unlike the pair in onEnter, which follows the window
    // on and off the scene.
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, "GetChallengeInfo", [this](engine::Ref* p) { infoArrived(p); });
    centre->addObserver(this, "GetChallengeInfoRefused", [this](engine::Ref* p) { infoRefused(p); });
    holding_ = true;
    CommonUtils::blockTouch();
    CWeb::Request()->getChallengeInfo();
    return true;
}

// holding_ pairs one resume with the one block from initWindow. Both answers and the destructor
// may call this; after the first call the others do nothing, so a block held by someone else is
// not lifted.
void CLayerChallenge::releaseHold() {
    if (!holding_) return;
    holding_ = false;
    CommonUtils::resumeTouch();
}

// The hold goes back before the loaded_ check, so a repeated answer cannot keep touches blocked.
// Only the first state is used, because initWithUI adds its nodes without removing earlier ones.
// The list is cut to the three places the window has.
void CLayerChallenge::infoArrived(engine::Ref* payload) {
    releaseHold();
    if (loaded_) return;
    auto* text = engine::as<engine::String>(payload);
    const daily::ChallengeInfo info = daily::parseChallengeInfo(text ? text->getString() : std::string());
    used_ = info.used;
    bosses_ = info.bosses;
    cleared_ = info.cleared;
    if (bosses_.size() > 3) bosses_.resize(3);
    loaded_ = true;
    initWithUI();
    updateDataPartUI();
}

void CLayerChallenge::infoRefused(engine::Ref*) {
    releaseHold();
    engine::log("@@ CHALLENGE: the day's challenge state was refused");
}

// Creates the nodes that updateDataPartUI, writeCount and selectBattle fill in later, so it has to
// run before them. The boss cards are not made here, since a redraw replaces them while these
// controls stay.
void CLayerChallenge::initWithUI() {
    daily::sprite(content_, "ming_jiang_shi_lian_bei_jing.png", 567, 359.5f);
    daily::sprite(content_, "ren_wu_biao_ti.png", 562, 81);
    daily::sprite(content_, "ming_jiang_shi_lian_zi.png", 562, 81);
    auto* caption = engine::LabelTTF::create(daily::tr("本日战斗次数"), kFont, 22, engine::Size(200, 40),
                                             engine::TextAlignment::Center);
    caption->setPosition(daily::at(810, 506));
    content_->addChild(caption);
    left_ = engine::LabelTTF::create("", kFont, 22, engine::Size(50, 40), engine::TextAlignment::Center);
    left_->setName("left");
    left_->setPosition(daily::at(896, 506));
    content_->addChild(left_);
    max_ = engine::LabelTTF::create("", kFont, 22, engine::Size(50, 40), engine::TextAlignment::Center);
    max_->setName("maximum");
    max_->setPosition(daily::at(913, 506));
    content_->addChild(max_);

    auto* fight = daily::button(
        "ming_jiang_shi_lian_zhan_dou_an.png", "ming_jiang_shi_lian_zhan_dou_an_down.png", [this] { runBattle(this); },
        priority_ - 100, "fight");
    fight->setPosition(daily::at(831.5f, 555.5f));
    fight->addChild(CommonUtils::loadSprite("ming_jiang_shi_lian_zhan_dou_zi.png"));
    content_->addChild(fight);
    auto* refresh = daily::button(
        "ji_ce_an_niu.png", "ji_ce_an_niu_down.png", [this] { refreshInfo(); }, priority_ - 100, "refresh");
    refresh->setPosition(daily::at(567.5f, 554.5f));
    content_->addChild(refresh);
    daily::sprite(content_, "ming_jiang_shi_lian_quan_bu_zi.png", 532, 554.5f, 1);
    daily::sprite(content_, "zhu_jie_mian_yun_zuan_shi.png", 612, 554, 1)->setScale(0.7f);
    // The price is written twice: a black copy shifted by 2 in both directions, then the white one
    // over it as its shadowed text. Both have z 1, so the order of adding decides which lies on
    // top.
    for (int copy = 0; copy < 2; ++copy) {
        auto* price = engine::LabelTTF::create(std::to_string(price_), kFont, 24, engine::Size(100, 40),
                                               engine::TextAlignment::Center);
        price->setColor(copy == 0 ? engine::Color3B(0, 0, 0) : engine::Color3B(255, 255, 255));
        price->setPosition(copy == 0 ? daily::at(647, 556.5f) : daily::at(645, 554.5f));
        if (copy == 1) price->setName("price");
        content_->addChild(price, 1);
    }
    cards_ = engine::Node::create();
    cards_->setName("cards");
    content_->addChild(cards_, 10);
    preview_ = engine::Node::create();
    preview_->setName("preview");
    content_->addChild(preview_, 11);
    caption_ = daily::sprite(content_, "ming_jiang_shi_lian_tong_guan_ke_de.png", 330, 555, 11);
    placeholder_ = daily::sprite(content_, "icon_huang_yuan_hua.png", 239.5f, 538.5f, 11);
}

// Rebuilds the cards from bosses_ and cleared_; with three bosses they start at x = 200, 465 and
// 730. The preview goes back to its empty look, but selected_ is left alone, so a caller that
// swaps the bosses must clear the selection first.
void CLayerChallenge::updateDataPartUI() {
    cards_->removeAllChildren();
    for (size_t i = 0; i < bosses_.size(); ++i) {
        const int id = bosses_[i];
        auto* card = ChallengeBossCell::create(
            id, isClear(id), controlPriority_, [this](int index) { selectBattle(index); }, static_cast<int>(i));
        // The card's lower-left corner at the design point.
        card->setPosition(daily::at(200 + 265.f * i, 456));
        cards_->addChild(card);
    }
    writeCount();
    caption_->setVisible(false);
    placeholder_->setVisible(true);
}

// The labels do not exist before the day's state has come, while a recharge can call this earlier.
// The rest is kept at 0 or more: with a maximum of 3, one used shows 2 and /3, and five used show
// 0 in red.
void CLayerChallenge::writeCount() {
    if (!left_) return;
    const int left = std::max(0, maximum_ - used_);
    left_->setString(std::to_string(left));
    left_->setColor(left < 1 ? kNoneLeft : kSomeLeft);
    max_->setString("/" + std::to_string(maximum_));
}

bool CLayerChallenge::isClear(int battleId) const {
    return std::find(cleared_.begin(), cleared_.end(), battleId) != cleared_.end();
}

// An index outside the current bosses changes nothing. The old marker goes before the new one is
// made, so one is shown at a time. The preview shows the first entry of the battle's level 0
// rewards and not the whole list.
void CLayerChallenge::selectBattle(int index) {
    if (index < 0 || index > 2 || index >= static_cast<int>(bosses_.size())) return;
    if (selection_) selection_->removeFromParent();
    selection_ = daily::sprite(content_, "ming_jiang_shi_lian_xuan_zhong.png", 274 + 265.f * index, 275.5f, 100);
    selection_->setName("selection");
    selected_ = index;
    preview_->removeAllChildren();
    const CBattle* row = battleRow(bosses_[static_cast<size_t>(index)]);
    const std::vector<_CReward> loot = row ? row->getLevel0() : std::vector<_CReward>();
    if (!loot.empty()) {
        if (auto* avatar = CItemAvatar::create(loot.front().itemId, -1, true, false, controlPriority_)) {
            avatar->setScale(0.77f);
            avatar->setPosition(daily::at(218.5f, 556.5f));
            preview_->addChild(avatar);
        }
        caption_->setVisible(true);
        placeholder_->setVisible(false);
    }
}

// The pointer is cleared after the removal so that the next selectBattle does not touch a node
// that has gone.
void CLayerChallenge::clearSelection() {
    selected_ = -1;
    if (selection_) selection_->removeFromParent();
    selection_ = nullptr;
    preview_->removeAllChildren();
    caption_->setVisible(false);
    placeholder_->setVisible(true);
}

// The own limit is read from the current VIP level and passed along with the limit of the top
// level, so that a limit a higher level would raise can be answered with the offer to recharge,
// and the final one with a plain message.
void CLayerChallenge::runBattle(engine::Ref*) {
    const int own = challengesOf(DB_User::GetData()->getVipLevel());
    switch (daily::challengeFight(used_, challengesOf(daily::kTopVipLevel), own, selected_)) {
        case daily::ChallengeFight::TopLimit: daily::toast("每日挑战次数已达上限"); break;
        case daily::ChallengeFight::VipLimit:
            WindowManager::Self()->addWindow(
                CLayerConfirmationDialog::create,
                engine::Array::createWithObjects(
                    {engine::String::create(daily::tr("今日挑战次数已用尽，提升VIP等级可使用更多次数，是否充值")),
                     engine::String::create(daily::tr("充值提醒")),
                     engine::CallFunc::create([] { WindowManager::Self()->addWindow(CLayerVipPage::create); })}));
            break;
        // selected_ is used as an index without a check here, so challengeFight must answer Fight
        // only when a boss has been chosen.
        case daily::ChallengeFight::Fight:
            WindowManager::Self()->replaceWindow(daily::legionChoice(),
                                                 engine::Integer::create(bosses_[static_cast<size_t>(selected_)]));
            break;
        case daily::ChallengeFight::NoChoice: daily::toast("还没选择挑战"); break;
    }
}

// Nothing changes on screen or in the player's data here. New bosses and the gem balance are taken
// over in refreshInfoCallBack, when the answer has come.
void CLayerChallenge::refreshInfo() {
    switch (daily::challengeRefresh(DB_User::GetData()->getRMB(), price_, used_, maximum_)) {
        case daily::ChallengeRefresh::NoGems:
            WindowManager::Self()->alert(formatText(daily::tr("%s不足，无法刷新"), daily::tr("宝石")));
            break;
        case daily::ChallengeRefresh::Refresh: CWeb::Request()->resetChallenge(); break;
        case daily::ChallengeRefresh::Done: daily::toast("今日挑战已完成"); break;
    }
}

// An answer that cannot be read leaves bosses and gems as they were. used_ and cleared_ are kept
// in a redraw, so a boss whose id is already among the cleared ones comes back grey.
void CLayerChallenge::refreshInfoCallBack(engine::Ref* reply) {
    auto* text = engine::as<engine::String>(reply);
    std::vector<int> bosses;
    long long gems = 0;
    if (!text || !daily::parseChallengeRedraw(text->getString(), bosses, gems)) {
        engine::log("@@ CHALLENGE: a redraw answer without its fields");
        return;
    }
    if (!loaded_) return;
    if (bosses.size() > 3) bosses.resize(3);
    bosses_ = bosses;
    // The selection is an index into the old list. If it were kept, the fight button would start
    // whichever boss now stands in that place.
    clearSelection();
    updateDataPartUI();
    // The old balance has to be read before it is overwritten, since the cost is the difference:
    // 500 before and 450 after record 50 spent. If the balance has risen in the meantime, 0 is
    // recorded instead of a negative cost.
    const long long before = DB_User::GetData()->getRMB();
    DB_User::GetData()->setUserRMB(gems);
    GameSave::lost("刷新每日挑战", "元宝", static_cast<int>(std::max(0LL, before - gems)), static_cast<int>(gems));
}

// A recharge can raise the VIP level and with it the number of challenges, so the maximum is
// worked out anew; the used count stays.
void CLayerChallenge::rechargeSuccess(engine::Ref*) {
    maximum_ = challengesOf(DB_User::GetData()->getVipLevel());
    writeCount();
}

// goBack may release this window, so no member is used after it.
void CLayerChallenge::close() {
    WindowManager::Self()->goBack(nullptr);
    NewGameGuideManager::Self()->fireTrigger("select");
}

void CLayerChallenge::openVipPage() { WindowManager::Self()->addWindow(CLayerVipPage::create); }

// Redraw answers and recharges are heard only between onEnter and onExit, so the window does not
// react to them while it is off the scene.
void CLayerChallenge::onEnter() {
    engine::Layer::onEnter();
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, "ResetChallenge", [this](engine::Ref* r) { refreshInfoCallBack(r); });
    centre->addObserver(this, "SYSTEM_RECHARGE_SUCCESS", [this](engine::Ref* p) { rechargeSuccess(p); });
}

// The popup is a child of the scene and would stay behind when the window leaves. peek can give
// null, in which case there is nothing to close.
void CLayerChallenge::onExit() {
    auto* centre = engine::NotificationCenter::getInstance();
    centre->removeObserver(this, "ResetChallenge");
    centre->removeObserver(this, "SYSTEM_RECHARGE_SUCCESS");
    if (CLayerChallengeBossInfo* info = gBossInfo.peek()) info->close();
    engine::Layer::onExit();
}
