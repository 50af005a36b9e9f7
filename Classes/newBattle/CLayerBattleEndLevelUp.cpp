/*
 * Shows the level-up popup from the six numbers of the player model's level record. create() reads
 * the record, and initWithUI() builds the nodes, hiding all but the dim and the containers.
 * onEnter() then starts a chain of timed steps that reveals them: glow, title, levels with chasing
 * arrows, panel, and rows one by one. The last step sets closable_, and only then does close()
 * act, ending in the battle layer's doExit(). The node pointers are shared by all these steps, so
 * the building has to be complete before the show starts.
 */
#include "newBattle/CLayerBattleEndLevelUp.h"

#include "newBattle/BattleEndParts.h"

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "data/GameData.h"
#include "model/DB_User.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemPictures.h"

using namespace engine;

namespace {

constexpr const char* kFont = "FZDaHei-B02S";
constexpr const char* kLevelFont = "num_jun_tuan_dengji_ji.fnt";
const Color3B kRed(157, 0, 8);
constexpr float kChaseStep = 0.16f;
constexpr float kFade = 0.2f;
constexpr float kRowGap = 0.32f;

struct GuideLevel {
    int guide, level;
};
constexpr GuideLevel kGuideLevels[] = {{100, 8}, {200, 21}, {300, 12}, {400, 10}, {600, 11}};

Sprite* addPicture(Node* parent, const std::string& name, const Vec2& at, const char* nodeName) {
    Sprite* s = CommonUtils::loadSprite(name);
    s->setName(nodeName);
    s->setPosition(at);
    s->setVisible(false);
    parent->addChild(s);
    return s;
}

LabelTTF* addText(Node* parent, const std::string& text, const Vec2& at, const Color3B& colour, const char* nodeName) {
    LabelTTF* l = itempictures::label(text, kFont, 27, Size(), TextAlignment::Left, colour);
    // Anchored at the left middle, so x is where the text begins and columns line up whatever the
    // length of the numbers.
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setName(nodeName);
    l->setPosition(at);
    l->setVisible(false);
    parent->addChild(l);
    return l;
}

// Shows a node transparent and fades it in.
void fadeIn(Node* node, float duration) {
    // Rows do not fill all five slots of rows_, so showRow() passes null here for the unused ones.
    if (!node) return;
    node->setVisible(true);
    // Made transparent before the fade starts, otherwise the node could be drawn at full opacity
    // first.
    if (auto* rgba = dynamic_cast<RGBAProtocol*>(node)) rgba->setOpacity(0);
    node->runAction(FadeIn::create(duration));
}

}  // namespace

std::string CLayerBattleEndLevelUp::unlockedFeature(int level) {
    std::vector<int> ids;
    CSystemUnlockData* table = GameData::SystemUnlockData();
    table->getAllUnlockData(ids);
    // The order of the ids decides between features that open at the same level: the first match
    // wins, and ids without a row are passed over.
    for (int id : ids) {
        const CSystemUnlock* row = table->getElementByID(id);
        if (row && row->getOpenLevel() == level) return CLanguage::Self()->getData(row->getOpenFuncName());
    }
    return CLanguage::Self()->getData("无");
}

bool CLayerBattleEndLevelUp::guideWaitsOnMainPage(int level) {
    NewGameGuideManager* guides = NewGameGuideManager::Self();
    // A guide counts as pending while chackGuide is false, and the level must be strictly higher:
    // with guide 100 pending, level 9 gives true through this pair but level 8 does not.
    for (const GuideLevel& g : kGuideLevels)
        if (!guides->chackGuide(g.guide) && level > g.level) return true;
    return false;
}

CLayerBattleEndLevelUp* CLayerBattleEndLevelUp::create() {
    int record[6] = {};
    // Checked before anything is built, so a caller gets null and no half-made popup when there is
    // no record.
    if (!DB_User::GetData()->getLevelUpChangeInfo(record)) return nullptr;
    return engine::make<CLayerBattleEndLevelUp>([&](CLayerBattleEndLevelUp* popup) {
        if (!popup->init()) return false;
        popup->oldLevel_ = record[0];
        popup->newLevel_ = record[1];
        popup->energyBefore_ = record[2];
        popup->energyAfter_ = record[3];
        popup->energyCapBefore_ = record[4];
        popup->energyCapAfter_ = record[5];
        // Like the numbers above, this has to be set before initWithUI(), which copies the fields
        // into labels that are not updated later.
        popup->featureName_ = unlockedFeature(popup->newLevel_);
        battleend::claimTouches(popup, kPriority);
        popup->initWithUI();
        return true;
    });
}

void CLayerBattleEndLevelUp::initWithUI() {
    battleend::addDim(this, 178, -2);
    content_ = battleend::addContent(this);

    glow_ = addPicture(content_, "wu_jiang_chu_guang.png", Vec2(7, 200), "glow");
    flash_ = addPicture(content_, "wu_jiang_flash.png", Vec2(7, 200), "flash");
    titleBack_ = addPicture(content_, "zhan_dou_sheng_li_bei.png", Vec2(13, 171), "titleBack");
    titleBack_->setScale(0.78f);
    titleText_ = addPicture(content_, "txt_jun_tuan_sheng_ji.png", Vec2(13, 151), "titleText");
    levelCaption_ = addPicture(content_, "txt_deng_ji.png", Vec2(-106, 16), "levelCaption");
    // Three places 25 apart, each holding all three frames on top of one another; chaseStep()
    // makes one frame per place visible.
    const float arrowX[3] = {59.5f, 84.5f, 109.5f};
    for (int p = 0; p < 3; ++p)
        for (int f = 0; f < 3; ++f)
            arrows_[p][f] = addPicture(content_, "jun_tuan_shen_ji_jian_" + IntToString(f + 1) + ".png",
                                       Vec2(arrowX[p], 14), "chaseArrow");
    auto level = [this](int value, float x, const char* name) {
        LabelBMFont* l = LabelBMFont::create(IntToString(value), kLevelFont);
        l->setName(name);
        l->setPosition(Vec2(x, 27));
        l->setVisible(false);
        content_->addChild(l);
        return l;
    };
    oldLevelLabel_ = level(oldLevel_, 4.5f, "oldLevel");
    newLevelLabel_ = level(newLevel_, 170, "newLevel");

    // The holder sits at the panel's lower left corner, because the panel is anchored at (0, 0);
    // row positions therefore count from that corner. It stays visible while the panel and the row
    // nodes are revealed separately.
    auto* holder = Node::create();
    holder->setName("panelHolder");
    holder->setPosition(Vec2(-237, -277));
    content_->addChild(holder);
    Scale9Sprite* panel = dialoglayout::panel("jiu_gong_ge_jun_tuan_sheng_ji.png", 60, Size(475, 257));
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setName("panel");
    panel->setVisible(false);
    holder->addChild(panel);
    panel_ = panel;

    CLanguage* texts = CLanguage::Self();
    const char* captions[4] = {"体力上限", "当前体力", "训练上限", "解锁功能"};
    const float heights[4] = {209, 158, 107, 56};
    // In the order of the first three captions. The training cap has no number of its own in the
    // record: the level itself is shown for it.
    const int before[3] = {energyCapBefore_, energyBefore_, oldLevel_};
    const int after[3] = {energyCapAfter_, energyAfter_, newLevel_};
    const float lineHeights[3] = {183, 131, 79};
    for (int r = 0; r < 4; ++r) {
        rows_[r][0] = addText(holder, texts->getData(captions[r]), Vec2(69, heights[r]), Color3B::black(), "caption");
        // The feature row has a single value, so its slots 2 to 4 stay null.
        if (r == 3) {
            rows_[r][1] = addText(holder, featureName_, Vec2(305, heights[r]), kRed, "feature");
            continue;
        }
        rows_[r][1] = addText(holder, IntToString(before[r]), Vec2(225, heights[r]), Color3B::black(), "before");
        rows_[r][2] = addPicture(holder, "wu_jiang_xin_jian_tou.png", Vec2(302, heights[r]), "rowArrow");
        rows_[r][3] = addText(holder, IntToString(after[r]), Vec2(332, heights[r]), kRed, "after");
        Scale9Sprite* line = Scale9Sprite::createWithSpriteFrameName("zhan_dou_shen_li_zhen.png");
        const Size original = line->getOriginalSize();
        // Keeps 150 at each end and 1 at top and bottom unstretched. The middle is what remains of
        // the picture, held at 0 when it is narrower than 300 or lower than 2.
        line->setCapInsets(Rect(150, 1, std::max(0.f, original.width - 300), std::max(0.f, original.height - 2)));
        line->setPreferredSize(Size(376, 3));
        line->setName("separator");
        line->setPosition(Vec2(237.5f, lineHeights[r]));
        line->setVisible(false);
        holder->addChild(line);
        rows_[r][4] = line;
    }
}

void CLayerBattleEndLevelUp::onEnter() {
    Layer::onEnter();
    closable_ = false;
    CAudio::Self()->playEffect("player_levelup");
    if (started_) return;
    started_ = true;
    // 0.16 s to the glow, 0.2 s of its fade and 0.04 s to the title, whose
    // animation takes 0.28 s; then the levels and the panel's rows.
    runAction(Sequence::create(DelayTime::create(0.16f), CallFunc::create([this] { showGlow(); }),
                               DelayTime::create(0.24f), CallFunc::create([this] { showTitle(); }),
                               DelayTime::create(0.28f), CallFunc::create([this] { showLevels(); })));
}

void CLayerBattleEndLevelUp::onExit() {
    stopAllActions();
    // The arrow chase is a scheduled callback and not an action, so stopAllActions does not end
    // it.
    unschedule(&CLayerBattleEndLevelUp::chaseStep);
    Layer::onExit();
}

void CLayerBattleEndLevelUp::showGlow() {
    fadeIn(glow_, kFade);
    fadeIn(flash_, kFade);
    flash_->runAction(RepeatForever::create(RotateTo::create(8.f, 720.f)));
}

void CLayerBattleEndLevelUp::showTitle() {
    // Fades in while shrinking to low for 0.16 s, holds for 0.04 s and grows to end in 0.08 s.
    // That makes 0.28 s, the delay onEnter() leaves before showLevels(), so the two have to change
    // together.
    auto pop = [](Node* node, float from, float low, float end) {
        node->setVisible(true);
        node->setScale(from);
        if (auto* rgba = dynamic_cast<RGBAProtocol*>(node)) rgba->setOpacity(0);
        node->runAction(FadeIn::create(0.16f));
        node->runAction(
            Sequence::create(ScaleTo::create(0.16f, low), DelayTime::create(0.04f), ScaleTo::create(0.08f, end)));
    };
    pop(titleText_, 1.4f, 0.8f, 1.f);
    // The same pop as the text's, scaled to the picture's resting size: 0.78 x 1.4 = 1.092 and
    // 0.78 x 0.8 = 0.624.
    pop(titleBack_, 1.092f, 0.624f, 0.78f);
}

void CLayerBattleEndLevelUp::showLevels() {
    levelCaption_->setVisible(true);
    using battleend::after;
    // Each delay counts from the step before it, and they add up to 1.9 s. With the 0.68 s before
    // this method that gives 2.58 s, the value of kClosableAfter, so a changed delay has to be
    // carried over there. The final 0.3 s lets the last row finish its 0.2 s fade before a tap can
    // close the popup.
    runAction(Sequence::create(after(0.08f, [this] { oldLevelLabel_->setVisible(true); }),
                               after(0.08f,
                                     [this] {
                                         chaseStep_ = 0;
                                         // Called once directly so that the arrows appear at once
                                         // and not only after the first 0.16 s interval.
                                         chaseStep(0);
                                         schedule(&CLayerBattleEndLevelUp::chaseStep, kChaseStep);
                                     }),
                               after(0.08f, [this] { newLevelLabel_->setVisible(true); }),
                               after(0.2f, [this] { fadeIn(panel_, kFade); }), after(kFade, [this] { showRow(0); }),
                               after(kRowGap, [this] { showRow(1); }), after(kRowGap, [this] { showRow(2); }),
                               after(kRowGap, [this] { showRow(3); }), after(0.3f, [this] { closable_ = true; })));
}

void CLayerBattleEndLevelUp::showRow(int row) {
    for (Node* node : rows_[row]) fadeIn(node, kFade);
}

// The second remainder keeps the frame index from being negative: place 0 at step 1 gives -1, then
// 2, which is the third frame.
void CLayerBattleEndLevelUp::chaseStep(float) {
    // Position p shows frame (p - step) mod 3: 1 2 3, then 3 1 2, then 2 3 1.
    for (int p = 0; p < 3; ++p)
        for (int f = 0; f < 3; ++f) arrows_[p][f]->setVisible(f == ((p - chaseStep_) % 3 + 3) % 3);
    chaseStep_ = (chaseStep_ + 1) % 3;
}

void CLayerBattleEndLevelUp::close() {
    if (!closable_) return;
    // Cleared at once so that a further tap during the closing does not post the notice or leave
    // the battle twice.
    closable_ = false;
    // Holds the popup until the method ends, as removeFromParent may release the last other
    // reference.
    RefPtr<CLayerBattleEndLevelUp> self(this);
    NotificationCenter::getInstance()->postNotification(kClosedNotice);
    // Uses the player's level at the time of closing, not the newLevel_ taken from the record.
    if (guideWaitsOnMainPage(DB_User::GetData()->getLevel())) WindowManager::Self()->goToMainPage();
    removeFromParent();
    // Comes last, when the popup has already left its parent.
    NewBattleLayer::getInstance()->doExit();
}
