/*
 * Turns an event battle's record into a booked result and shows it on two screens. The result
 * screen first writes the new merit total, rank and granted rewards to the player model and the
 * inventory, then builds its nodes in their final places, and on entering hides them and brings
 * them back step by step. The show ends in finishShow, which hands control back through the finish
 * action exactly once, also when the screen is closed early. The detail window is opened by a
 * button and lists the merit per killed enemy and for clearing the battle; it only displays and
 * books nothing.
 */
#include "newBattle/CLayerNewEventBattleEnd.h"

#include <algorithm>
#include <climits>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/WindowEntry.h"
#include "data/CBattle.h"
#include "data/CItem.h"
#include "data/CScreenplay.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/ModelText.h"
#include "newBattle/BattleEndParts.h"
#include "newBattle/NewBattleData.h"
#include "shell/DialogLayout.h"
#include "shell/NewSKBaseSprite.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"
#include "widgets/ItemPictures.h"

using namespace engine;

namespace {

constexpr const char* kFont = "FZDaHei-B02S";
constexpr const char* kScoreFont = "da_num_jun_tuan_new_new.fnt";
const Color3B kRed(157, 0, 8);
const Color3B kMissingColour(255, 204, 17);
const Color3B kCountColour(255, 200, 10);
constexpr int kItemCardPriority = -1073741822;
// Subtracted from kPriority for the two buttons of the result screen, which puts their priority
// number 100 below the screen's own.
constexpr int kButtonOffset = 100;
constexpr int kTopZ = 0x7ffffffe;

LabelTTF* text(Node* parent, const std::string& value, float size, const Color3B& colour, const Vec2& at,
               const Vec2& anchor, const char* name) {
    LabelTTF* l = itempictures::label(value, kFont, size, Size(), TextAlignment::Left, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setName(name);
    parent->addChild(l, 1);
    return l;
}

// A text over a black copy `drop` lower.
LabelTTF* shadowed(Node* parent, const std::string& value, float size, const Color3B& colour, const Vec2& at,
                   const Vec2& anchor, const char* name, float drop = 2) {
    // text() puts its label at z 1, so the black copy is moved down to 0 to lie under the coloured
    // one. The coloured label is returned, because callers measure its width to place what
    // follows.
    text(parent, value, size, Color3B::black(), at - Vec2(0, drop), anchor, "shadow")->setZOrder(0);
    return text(parent, value, size, colour, at, anchor, name);
}

Sprite* picture(Node* parent, const std::string& name, const Vec2& at, const char* nodeName, int z = 0) {
    Sprite* s = CommonUtils::loadSprite(name);
    s->setName(nodeName);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

// Returns null when the button could not be made. The callers store that null, which is why
// showAnimation tests detailButton_ and closeButton_ before using them.
CommonUtils::ButtonNode* captionButton(Node* parent, const char* normal, const char* pressed, const char* caption,
                                       const Vec2& at, int priority, std::function<void()> fn, const char* name) {
    CommonUtils::ButtonNode* button =
        CommonUtils::getButton(CommonUtils::loadSprite(normal), CommonUtils::loadSprite(pressed), std::move(fn));
    if (!button) return nullptr;
    button->setName(name);
    button->setPriority(priority);
    button->setSwallow(true);
    button->setPosition(at);
    parent->addChild(button, 5);
    picture(button, caption, Vec2(), "caption", 1);
    return button;
}

}  // namespace

// ---- Reading ----

CLayerNewEventBattleEnd::Record CLayerNewEventBattleEnd::readRecord(const std::string& record) {
    // Fields are taken by position; 0, 1 and 4 are not used. For "6#0#120#90#0#11,30;12,50#4" the
    // merit is 120, the best 90, the rank 4, and the kills stay the raw text "11,30;12,50" until
    // the detail window parses them. A record that is too short gives 0 or empty text for the
    // fields it lacks.
    const std::vector<std::string> f = split(record, "#");
    auto number = [&f](size_t i) { return i < f.size() ? StringToInt(f[i]) : 0; };
    Record r;
    r.merit = number(2);
    r.best = number(3);
    r.kills = f.size() > 5 ? f[5] : "";
    r.rank = number(6);
    return r;
}

// Finds which rewards lie above the old total and up to the new one. The list must be sorted by
// rising threshold, since the walk stops at the first one beyond the new total. With thresholds
// 100, 200 and 300, going from 150 to 250 grants 200 and sets next to 300 (state 2); from 150 to
// 180 grants nothing and sets next to 200 (state 1); from 300 upwards nothing is left (state 0).
CLayerNewEventBattleEnd::RewardWalk CLayerNewEventBattleEnd::walkRewards(const std::string& list, int oldTotal,
                                                                         int newTotal) {
    RewardWalk walk;
    bool reachedNew = false;
    for (const modeltext::Record& entry : modeltext::records(list, "#", ",")) {
        if (entry.size() < 3) {
            logLine("@@ LOGIC: Event reward entry without threshold, item and count skipped.");
            continue;
        }
        const Reward reward{entry[0], entry[1], entry[2]};
        // The old total is checked only until the first threshold above it; after that the new
        // total alone decides. A threshold equal to the old total counts as already taken.
        if (!reachedNew) {
            if (reward.threshold <= oldTotal) continue;
            reachedNew = true;
            walk.state = 1;
        }
        // A threshold equal to the new total is granted, as only a greater one stops the walk.
        if (reward.threshold > newTotal) {
            walk.next = reward.threshold;
            break;
        }
        walk.granted.push_back(reward);
        walk.state = 2;
    }
    return walk;
}

// A single item gets no count text. 9999 gives "x9999", while from 10000 on the number is in units
// of ten thousand with the rest cut off: 25999 gives "x2" and the unit sign.
std::string CLayerNewEventBattleEnd::countText(int count) {
    if (count <= 1) return "";
    if (count < 10000) return "x" + IntToString(count);
    return "x" + IntToString(count / 10000) + CLanguage::Self()->getData("万");
}

std::vector<CLayerEventBattleEndDetailWindow::Kill> CLayerEventBattleEndDetailWindow::readKills(
    const std::string& kills) {
    std::vector<Kill> out;
    for (const modeltext::Record& entry : modeltext::records(kills, ";", ","))
        out.push_back({modeltext::at(entry, 0), modeltext::at(entry, 1)});
    return out;
}

// ---- The result screen ----

CLayerNewEventBattleEnd* CLayerNewEventBattleEnd::create(const std::string& record, std::function<void()> finish) {
    return engine::make<CLayerNewEventBattleEnd>([&](CLayerNewEventBattleEnd* screen) {
        if (!screen->init()) return false;
        screen->setName("CLayerNewEventBattleEnd");
        screen->finish_ = std::move(finish);
        battleend::claimTouches(screen, kPriority);
        // The data must come first: initWithUI draws the totals, ranks and rewards that
        // initWithData works out.
        screen->initWithData(record);
        screen->initWithUI();
        return true;
    });
}

// Books the result before the screen is drawn, so closing the screen early loses nothing. The old
// total and rank have to be read before the setters replace them; the rows later show old and new
// side by side.
void CLayerNewEventBattleEnd::initWithData(const std::string& text) {
    record_ = readRecord(text);
    DB_User* user = DB_User::GetData();
    oldTotal_ = user->getCurAchievement();
    // Adds in 64 bits and then limits the sum to the int range: 2147483600 plus 100 becomes
    // 2147483647 instead of overflowing.
    newTotal_ =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(oldTotal_) + record_.merit, INT_MIN, INT_MAX));
    oldRank_ = user->getCurRank();
    eventId_ = user->getCurEventID();
    user->setCurAchievement(newTotal_);
    user->setCurRank(record_.rank);

    const CEventScreenplay* event = GameData::EventScreenplayData()->getElementByID(eventId_);
    if (!event)
        logLine("@@ LOGIC: Event " + IntToString(eventId_) + " of the battle result is not in the event table.");
    // An unknown event gives an empty list: nothing is granted and the state stays 0, but the
    // total and the rank have been booked all the same.
    rewards_ = walkRewards(event ? event->getAchieveListInfo() : "", oldTotal_, newTotal_);
    // Read once, so that the rewards of one battle carry the same time.
    const int now = static_cast<int>(user->getTime());
    for (const Reward& reward : rewards_.granted) {
        _ItemInfo entry;
        entry.itemId = reward.item;
        entry.count = reward.count;
        entry.time = now;
        Backpack::pSelf()->add_Item(reward.item, entry, "");
    }
}

// The old value ends at x 254.5 and the new one starts at 293.5, with the arrow between them, so
// longer numbers grow away from the arrow. The name also picks the member that keeps the row:
// "totalRow" goes to totalRow_, another name to rankRow_.
void CLayerNewEventBattleEnd::addRow(const char* name, float y, const std::string& caption, const std::string& before,
                                     const std::string& after) {
    Sprite* row = picture(content_, "huo_de_zhan_gong_bac_05.png", Vec2(0, y), name, 1);
    text(row, caption, 28, Color3B::black(), Vec2(60, 28), Vec2(0.5f, 0.5f), "caption");
    text(row, before, 28, Color3B::black(), Vec2(254.5f, 28), Vec2(1, 0.5f), "before");
    picture(row, "arrow_zhan_gong.png", Vec2(272.5f, 28), "arrow");
    text(row, after, 28, kRed, Vec2(293.5f, 28), Vec2(0, 0.5f), "after");
    (std::string(name) == "totalRow" ? totalRow_ : rankRow_) = row;
}

// Places the nodes as they look at the end of the show; showAnimation later hides or shrinks them
// as its starting point. The member pointers set here are what that animation works on.
void CLayerNewEventBattleEnd::initWithUI() {
    CLanguage* texts = CLanguage::Self();
    battleend::addDim(this, 178);
    content_ = battleend::addContent(this);

    Sprite* back = picture(content_, "ren_wu_xin_xi_bei_jing.png", Vec2(0, 320 - 356.5f), "background");
    background_ = back;
    const Size size = back->getContentSize();
    picture(back, "huo_de_zhan_gong_bac.png", Vec2(size.width / 2, size.height / 2 + 234), "banner");
    // The negative z values of the glow and the flash draw them behind the background picture
    // although they are its children.
    picture(back, "wu_jiang_chu_guang.png", Vec2(279, 472), "glow", -1)->setScale(0.6f);
    flash_ = picture(back, "wu_jiang_flash.png", Vec2(279, 458), "flash", -2);
    flash_->setScale(0.8f);
    title_ = picture(content_, "txt_spec_huo_de_zhan_gong.png", Vec2(0, 211), "title", 2);

    scorePlate_ = picture(content_, "huo_de_zhan_gong_bac_03.png", Vec2(0, 105), "scorePlate", 1);
    // Stays "0" until showAnimation starts the counter, and keeps it when the merit is below 1.
    scoreLabel_ = LabelBMFont::create("0", kScoreFont);
    scoreLabel_->setName("score");
    scoreLabel_->setPosition(Vec2(217.5f, 44));
    scorePlate_->addChild(scoreLabel_);
    detailButton_ = captionButton(
        scorePlate_, "bac_button_short.png", "bac_button_short_down.png", "txt_xiang_xi.png", Vec2(389.5f, 36.5f),
        kPriority - kButtonOffset, [this] { checkEventDataWindow(); }, "detail");

    addRow("totalRow", -13, texts->getData("总战功"), IntToString(oldTotal_), IntToString(newTotal_));
    // An old rank of 0 is written as a dash; the new rank is written as it is.
    addRow("rankRow", -75, texts->getData("排名"), oldRank_ == 0 ? "-" : IntToString(oldRank_),
           IntToString(record_.rank));
    addRewardPart();
    closeButton_ = captionButton(
        content_, "ji_ce_an_niu.png", "ji_ce_an_niu_down.png", "you_xiang_que_ding_zi.png", Vec2(2.5f, -219.5f),
        kPriority - kButtonOffset, [this] { close(); }, "close");
}

// Builds one of two shapes: a plate with a sentence when nothing was granted, or a strip of pages
// with one granted reward each. rewardPart_ points to whichever was built, so the animation need
// not tell them apart.
void CLayerNewEventBattleEnd::addRewardPart() {
    CLanguage* texts = CLanguage::Self();
    if (rewards_.state != 2) {
        Sprite* plate = picture(content_, "huo_de_zhan_gong_bac_04.png", Vec2(0, -156.5f), "rewardPlate", 1);
        rewardPart_ = plate;
        if (rewards_.state == 0) {
            shadowed(plate, texts->getData("最好的奖励已经被你拿走了!"), 26, Color3B::white(), Vec2(203, 21),
                     Vec2(0.5f, 0.5f), "allTaken");
            return;
        }
        // The sentence is made of three labels so that the number can have its own colour. x moves
        // on by each label's width: if the first is 50 wide, the number starts at 113. With the
        // next threshold at 200 and a new total of 180 the number is 20.
        float x = 63;
        const struct {
            std::string value;
            Color3B colour;
            const char* name;
        } parts[] = {{texts->getData("还差"), Color3B::white(), "missingBefore"},
                     {IntToString(rewards_.next - newTotal_), kMissingColour, "missing"},
                     {texts->getData("战功获得新的奖励"), Color3B::white(), "missingAfter"}};
        for (const auto& part : parts) {
            LabelTTF* l = shadowed(plate, part.value, 26, part.colour, Vec2(x, 21), Vec2(0, 0.5f), part.name);
            x += l->getContentSize().width;
        }
        return;
    }
    // The content is as wide as its pages together, while the view shows a single page width.
    // Moving the content left by one page width brings in the next reward.
    auto* pages = Node::create();
    pages->setContentSize(Size(kPageWidth * rewards_.granted.size(), 115));
    rewardView_ = ScrollView::create(Size(kPageWidth, 115), pages);
    rewardView_->setName("rewardView");
    rewardView_->setDirection(ScrollViewDirection::Horizontal);
    // The player cannot drag the strip; showPage moves it by timer.
    rewardView_->setTouchEnabled(false);
    rewardView_->setPosition(Vec2(-217.5f, -57.5f - 148));
    content_->addChild(rewardView_, 1);
    rewardPart_ = rewardView_;
    for (size_t k = 0; k < rewards_.granted.size(); ++k) {
        const Reward& reward = rewards_.granted[k];
        Sprite* page = picture(pages, "huo_de_zhan_gong_bac_03.png", Vec2(k * kPageWidth + 217.5f, 57.5f), "page");
        // Later pages stay hidden until showPage is about to slide to them.
        page->setVisible(k == 0);
        pages_.push_back(page);
        // The card gets -1 instead of the count; the amount is written as text behind the item's
        // name below.
        if (CItemAvatar* card = CItemAvatar::create(reward.item, -1, true, false, kItemCardPriority)) {
            card->setName("item");
            card->setPosition(Vec2(217.5f, 25.5f));
            card->setScale(0.7f);
            page->addChild(card, 1);
        }
        LabelBMFont* threshold = LabelBMFont::create(IntToString(reward.threshold), kScoreFont);
        threshold->setName("threshold");
        threshold->setScale(0.55f);
        threshold->setAnchorPoint(Vec2(1, 0.5f));
        threshold->setPosition(Vec2(175, 40));
        page->addChild(threshold, 1);
        const CItem* item = GameData::ItemData()->getElementByID(reward.item);
        // The name starts at x 275 and the count 6 after its end: a name 100 wide puts the count
        // at 381. An item that is not in the table leaves the name empty but keeps its page.
        LabelTTF* name =
            shadowed(page, item ? item->getName() : "", 18, Color3B::white(), Vec2(275, 34.5f), Vec2(0, 0.5f), "name");
        const std::string count = countText(reward.count);
        if (!count.empty())
            shadowed(page, count, 20, kCountColour, Vec2(name->getContentSize().width + 281, 34.5f), Vec2(0, 0.5f),
                     "count");
    }
}

void CLayerNewEventBattleEnd::onEnter() {
    Layer::onEnter();
    // Entering the stage a second time does not replay the show.
    if (started_) return;
    started_ = true;
    showAnimation();
}

void CLayerNewEventBattleEnd::onExit() {
    // The pending steps call back into this screen, so they are stopped before it leaves.
    stopAllActions();
    // The show ends with the screen: the finish action must still run once.
    finishShow();
    Layer::onExit();
}

// Hides the parts and then reveals them through a single sequence run on the screen itself. A
// delay counts from the step before it, so the score plate appears at 0.52 s, the detail button at
// 0.76 s and the total row at 1.04 s; changing one delay shifts the steps behind it.
void CLayerNewEventBattleEnd::showAnimation() {
    for (Node* node : {scorePlate_, detailButton_, totalRow_, rankRow_, rewardPart_, closeButton_})
        if (node) node->setVisible(false);
    // The background starts small and transparent, overshoots to 1.1, dips to 0.9 and settles at 1
    // after 0.32 s. The title shrinks in from three times its size and starts at 0.2 s, while the
    // background is still settling.
    background_->setScale(0.25f);
    static_cast<Sprite*>(background_)->setOpacity(0);
    static_cast<Sprite*>(title_)->setOpacity(0);
    title_->setScale(3);
    background_->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.16f, 1.1f), FadeIn::create(0.16f)),
                                            ScaleTo::create(0.08f, 0.9f), ScaleTo::create(0.08f, 1.f)));
    title_->runAction(Sequence::create(DelayTime::create(0.2f),
                                       Spawn::create(FadeIn::create(0.12f), ScaleTo::create(0.12f, 0.9f)),
                                       ScaleTo::create(0.04f, 1.f)));
    flash_->runAction(RepeatForever::create(RotateTo::create(8.f, 720.f)));

    using battleend::after;
    constexpr float kSettle = 0.08f;
    runAction(Sequence::create(after(0.52f,
                                     [this] {
                                         scorePlate_->setVisible(true);
                                         updateScoreLabel(scoreLabel_, 0, record_.merit, 0.3f);
                                     }),
                               after(0.24f,
                                     [this] {
                                         if (detailButton_) battleend::settle(detailButton_, 1.1f);
                                     }),
                               after(kSettle + 0.2f, [this] { battleend::settle(totalRow_, 1.2f); }),
                               after(kSettle, [this] { battleend::settle(rankRow_, 1.2f); }),
                               after(kSettle + 0.36f, [this] { battleend::settle(rewardPart_, 1.2f); }),
                               after(kSettle,
                                     [this] {
                                         if (closeButton_) battleend::settle(closeButton_, 1.1f);
                                     }),
                               after(kSettle, [this] {
                                   // Outside state 2 pages_ is empty, and showPage would index
                                   // into nothing, so the show ends here.
                                   if (rewards_.state != 2) {
                                       finishShow();
                                       return;
                                   }
                                   runAction(Sequence::create(DelayTime::create(1.2f),
                                                              CallFunc::create([this] { showPage(); })));
                               })));
}

// Shows the page at page_ with a short bounce and, while more follow, calls itself again by timer.
// The bounce takes 0.08 s, then after 0.04 s page_ goes up and the strip slides for 0.12 s. With
// three pages the offset goes from 0 to minus one and then minus two page widths.
void CLayerNewEventBattleEnd::showPage() {
    Node* page = pages_[page_];
    page->setVisible(true);
    page->runAction(Sequence::create(ScaleTo::create(0.04f, 0.9f), ScaleTo::create(0.04f, 1.f)));
    if (page_ + 1 < static_cast<int>(pages_.size())) {
        runAction(Sequence::create(DelayTime::create(0.08f + 0.04f), CallFunc::create([this] {
                                       // page_ goes up before the next page is shown and the
                                       // offset worked out, since both use the new index.
                                       ++page_;
                                       pages_[page_]->setVisible(true);
                                       rewardView_->setContentOffsetInDuration(Vec2(-kPageWidth * page_, 0), 0.12f);
                                   }),
                                   DelayTime::create(0.12f), CallFunc::create([this] { showPage(); })));
        return;
    }
    // Equal counts as a new best: a merit of 120 against a best of 120 plays the animation,
    // against 150 it does not. This is tested after the last page, so it applies only when a
    // reward was granted.
    if (record_.merit < record_.best) {
        finishShow();
        return;
    }
    // A new best: its animation's end runs the finish action.
    const std::string language = CLanguage::Self()->getCurrentLanguage();
    SKAnimationSprite* best = SKAnimationSprite::create("li_shi_zui_gao_" + language, "SKAnimationAtlas_" + language);
    // Without the animation there is no end callback to wait for, so the finish action has to be
    // run from here.
    if (!best || !best->setAnimationByName("li_shi_zui_gao", false)) {
        logLine("@@ SPRIT - CLayerNewEventBattleEnd: no new-best animation to play");
        finishShow();
        return;
    }
    best->setName("newBest");
    best->setPosition(Vec2(217.5f, 44));
    best->addCallbackX(
        NSK_E_End, [this](NewSKBaseSprite*) { finishShow(); }, false);
    totalRow_->addChild(best, 3);
}

// Reached from the end of the animation and again from onExit. The flag is set before the action
// runs, so a nested call returns at once. The action is moved to a local first, so it stays valid
// even if it removes this screen.
void CLayerNewEventBattleEnd::finishShow() {
    if (finished_) return;
    finished_ = true;
    auto finish = std::move(finish_);
    if (finish) finish();
}

// Counts the label up through a helper node that is updated per frame. For 0 plus 120 over 0.3 s
// the label reads 60 at 0.15 s. The elapsed time is held by a shared pointer because the lambda
// cannot change its own captures and may be copied when stored.
void CLayerNewEventBattleEnd::updateScoreLabel(LabelBMFont* label, int from, int add, float duration) {
    if (add < 1) return;
    auto* counter = CommonUtils::UpdateNode::create();
    counter->setName("counter");
    auto elapsed = std::make_shared<float>(0.f);
    counter->setUpdateFunction([label, from, add, duration, elapsed, counter](float dt) {
        *elapsed += dt;
        // The last step writes the exact sum instead of a rounded share. The return must follow
        // the removal directly: the node may be gone then, and the captures with it.
        if (*elapsed >= duration) {
            label->setString(IntToString(from + add));
            counter->setUpdate(false);
            counter->removeFromParent();
            return;
        }
        const long long value = from + static_cast<long long>(*elapsed * add / duration);
        label->setString(LongLongToString(std::max(0LL, value)));
    });
    // The counter sits under content_, as does the plate with the label, so they go together when
    // the screen is torn down.
    content_->addChild(counter);
}

// Does not wait for the show to end: removing a running screen leads to onExit, which stops the
// steps and runs the finish action. The local reference keeps the screen alive until that is done.
void CLayerNewEventBattleEnd::close() {
    RefPtr<CLayerNewEventBattleEnd> self(this);
    CAudio::Self()->playEffect("click_normal");
    removeFromParent();
}

void CLayerNewEventBattleEnd::checkEventDataWindow() {
    Scene* scene = WindowManager::sceneToShowOn("CLayerNewEventBattleEnd");
    if (!scene) return;
    // The window is added to the scene and not to this screen, so it is not a child that the
    // screen's removal would take along.
    scene->addChild(CLayerEventBattleEndDetailWindow::create(NewBattleData::getInstance()->getBattleId(), record_.kills,
                                                             kDetailPriority),
                    kTopZ);
}

// ---- The detail window ----

CLayerEventBattleEndDetailWindow* CLayerEventBattleEndDetailWindow::create(int battleId, const std::string& kills,
                                                                           int priority) {
    return engine::make<CLayerEventBattleEndDetailWindow>([&](CLayerEventBattleEndDetailWindow* window) {
        if (!window->init()) return false;
        // The window takes one below the given priority, and its list and close button 100 below
        // that: -500 gives -501 for the window and -601 for the controls.
        window->priority_ = priority - 1;
        window->battleId_ = battleId;
        window->kills_ = readKills(kills);
        // For a battle that is not in the table the name and the clear merit are simply not set;
        // the window still opens with its kill list.
        if (const CBattle* battle = GameData::BattleData()->getElementByID(battleId)) {
            window->battleName_ = battle->getName();
            window->clearMerit_ = battle->getBaseCredit();
        }
        battleend::claimTouches(window, window->priority_);
        window->initWithUI();
        return true;
    });
}

void CLayerEventBattleEndDetailWindow::initWithUI() {
    battleend::addDim(this, 178);
    content_ = battleend::addContent(this);
    Scale9Sprite* frame = Scale9Sprite::createWithSpriteFrameName("ren_wu_xin_xi_hua_wen.png");
    const Size original = frame->getOriginalSize();
    // The limits keep the stretchable middle from turning negative: a picture 100 wide gives 0
    // instead of -30.
    frame->setCapInsets(Rect(65, 60, std::max(0.f, original.width - 130), std::max(0.f, original.height - 120)));
    frame->setPreferredSize(Size(520, 481));
    frame->setName("frame");
    frame->setPosition(Vec2(0, -14.5f));
    content_->addChild(frame);

    // The list's content from the bottom up: the kill panel, its strip, the
    // clear-merit panel and its strip.
    auto* list = Node::create();
    // Heights build on one another from here. With three kills the kill panel is 180 high, its
    // strip is centred at 205, the clear panel reaches from 230 to 310, its strip is centred at
    // 335 and the content ends at 360. A kill adds 50 to all that lies above it.
    const float killHeight = 50.f * kills_.size() + 30;
    Scale9Sprite* kills = dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 28, Size(455, killHeight));
    kills->setAnchorPoint(Vec2(0, 0));
    kills->setName("killPanel");
    kills->setPosition(Vec2(35, 0));
    list->addChild(kills);
    for (size_t i = 0; i < kills_.size(); ++i) {
        // Counts down so that the first kill is on top: three kills sit at y 140, 90 and 40.
        const float y = 40 + 50.f * (kills_.size() - 1 - i);
        Scale9Sprite* plate = dialoglayout::panel("bac_tan_chu_kuang_001.png", 10, Size(210, 42));
        plate->setName("killPlate");
        plate->setAnchorPoint(Vec2(0, 0));
        plate->setPosition(Vec2(71, y - 21));
        list->addChild(plate, 1);
        const CEnemy* enemy = GameData::EnemyData()->getElementByID(kills_[i].enemy);
        if (!enemy) logLine("@@ LOGIC: Killed enemy " + IntToString(kills_[i].enemy) + " is not in the enemy table.");
        // An enemy missing from the table is shown by its id, so its merit line is not lost.
        shadowed(list, (enemy ? enemy->getName() : IntToString(kills_[i].enemy)) + ":", 22, Color3B::white(),
                 Vec2(176, y), Vec2(0.5f, 0.5f), "enemy");
        LabelBMFont* merit = LabelBMFont::create(IntToString(kills_[i].merit), "num_jun_tuan_new_new_05.fnt");
        merit->setName("merit");
        merit->setPosition(Vec2(365, y));
        list->addChild(merit, 1);
    }
    // Draws a heading centred on y, so it overlaps the top edge of the panel below it. Band, plate
    // and caption take z 2, 3 and 4 to lie over the panels and over one another in that order.
    auto strip = [list](float y, const char* caption, const char* name) {
        Scale9Sprite* band = dialoglayout::panel("ban_tou_hua_wen_08.png", 5, Size(525, 23));
        band->setName(name);
        band->setPosition(Vec2(262.5f, y));
        list->addChild(band, 2);
        Scale9Sprite* plate = dialoglayout::panel("bac_tan_chu_kuang_001.png", 10, Size(185, 39));
        plate->setPosition(Vec2(262.5f, y));
        list->addChild(plate, 3);
        picture(list, caption, Vec2(262.5f, y), "stripCaption", 4);
    };
    float top = killHeight + 25;
    strip(top, "txt_sha_di_zhan_gong.png", "killStrip");
    top += 25;
    Scale9Sprite* clear = dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 28, Size(455, 80));
    clear->setAnchorPoint(Vec2(0, 0));
    clear->setName("clearPanel");
    clear->setPosition(Vec2(35, top));
    list->addChild(clear);
    shadowed(list, battleName_ + ":", 22, Color3B::white(), Vec2(176, top + 40), Vec2(0.5f, 0.5f), "battle");
    LabelBMFont* merit = LabelBMFont::create(IntToString(clearMerit_), "num_jun_tuan_new_new_05.fnt");
    merit->setName("clearMerit");
    merit->setPosition(Vec2(365, top + 40));
    list->addChild(merit, 1);
    top += 80 + 25;
    strip(top, "txt_tong_guan_zhan_gong.png", "clearStrip");
    list->setContentSize(Size(525, top + 25));

    // The visible part is 440 high. Content of 360 fits and gets offset 0; six kills make it 510,
    // and the offset of -70 set below brings its upper end into view.
    list_ = ScrollView::create(Size(525, 440), list);
    list_->setName("list");
    list_->setDirection(ScrollViewDirection::Vertical);
    list_->setTouchPriority(priority_ - 100);
    list_->setPosition(Vec2(-262.5f, -230));
    content_->addChild(list_, 1);
    // Starts scrolled to the top.
    list_->setContentOffset(Vec2(0, std::min(0.f, 440 - (top + 25))));

    CommonUtils::ButtonNode* closeButton =
        CommonUtils::getButton(CommonUtils::loadSprite("jun_tuan_guan_bi_an.png"),
                               CommonUtils::loadSprite("jun_tuan_guan_bi_an_down.png"), [this] { close(); });
    if (closeButton) {
        closeButton->setName("close");
        closeButton->setPriority(priority_ - 100);
        closeButton->setSwallow(true);
        closeButton->setPosition(Vec2(794.5f - 568, 320 - 112));
        content_->addChild(closeButton, 20);
    }
}

void CLayerEventBattleEndDetailWindow::onEnter() {
    Layer::onEnter();
    // popIn is given the content at full size, whatever scale an earlier run left behind.
    content_->setScale(1);
    hollin::popIn(content_);
}

// closing_ lets just the first call through; another tap within the 0.16 s of shrinking would
// otherwise start a second removal.
void CLayerEventBattleEndDetailWindow::close() {
    if (closing_) return;
    closing_ = true;
    CAudio::Self()->playEffect("click_normal");
    // Ends a pop-in that is still running, which would work against the shrinking on the same
    // node.
    content_->stopAllActions();
    content_->runAction(ScaleTo::create(0.16f, 0.5f));
    // The wait matches the shrinking time, so the window is removed when that has finished. It
    // runs on the window and not on content_, and the reference taken inside keeps the window
    // alive while it removes its children and itself.
    runAction(Sequence::create(DelayTime::create(0.16f), CallFunc::create([this] {
                                   RefPtr<CLayerEventBattleEndDetailWindow> self(this);
                                   removeAllChildren();
                                   removeFromParent();
                               })));
}
