// What the battle layer shows around a turn: the bursts of the hand-type
// animation, the speed lines, the skill-name banner and the animated score
// and count numbers of score battles.
#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/TextFormat.h"
#include "data/CPeople.h"
#include "data/CSkillData.h"
#include "data/GameData.h"
#include "engine/base/Values.h"
#include "model/GeneralInfoManager.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/display/Sprite.h"
#include "engine/labels/LabelBMFont.h"
#include "engine/labels/LabelTTF.h"
#include "newBattle/BattleFrameAnimation.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "shell/NewSKBaseSprite.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"

namespace {

constexpr int kBackgroundLayer = 1;
constexpr int kHudLayer = 5;
constexpr int kSpeedLineZ = 2;
// One below the largest int, so that the banner and the card panel draw above the rest of the HUD.
constexpr int kTopZ = 0x7ffffffe;
constexpr float kFrameTime = 0.04f;

// Plays a frame animation at `position` in `parent`; without a parent
// `done` runs at once.
engine::Sprite* playFrames(engine::Node* parent, const engine::Vec2& position, int z, const std::string& name,
                           int frames, float delay, unsigned loops, std::function<void()> done = nullptr) {
    // Calling `done` even here keeps chains going: updateScoreLabel clears its busy mark in that
    // callback, and without it the label's queued values would stay stuck.
    if (!parent) {
        if (done) done();
        return nullptr;
    }
    engine::Sprite* sprite = BattleFrameAnimation::create(name, frames, delay, loops, std::move(done));
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

NewBattleData* model() { return NewBattleData::getInstance(); }

}  // namespace

// ---- The hand ----

void NewBattleLayer::firePokerEffect() {
    if (pokerLevel_ == 0) {
        CAudio::Self()->playEffect("no_pair");
        return;
    }
    CAudio::Self()->playEffect("Texas_holdem");
    if (!pokerManager_) return;
    const std::string burst = "cardBurst_" + std::to_string(pokerLevel_);
    // A selected card without a parent is not on the screen and gets no burst; the bursts go into
    // the card's own parent, so card coordinates can be used as they are.
    for (const auto& card : pokerManager_->getSelectedPorkerList()) {
        engine::Node* parent = card->getParent();
        if (!parent) continue;
        const engine::Vec2 at = card->getPosition() + engine::Vec2(0.f, 30.f);
        if (pokerLevel_ != 3) {
            playFrames(parent, at, card->getZOrder() + 1, burst, 9, kFrameTime, 1);
            continue;
        }
        // Level 3: a shorter burst with two thunder arcs, which go with it.
        engine::Node* holder = engine::Node::create();
        holder->setPosition(card->getPosition());
        holder->setScale(0.7f);
        parent->addChild(holder, card->getZOrder() + 1);
        engine::RefPtr<engine::Node> held(holder);
        // The two arcs spread to opposite sides of the card's centre: anchored at 0.9 the plain
        // one lies mostly to the left, and the flipped one, anchored at 0.1, mostly to the right.
        for (bool mirrored : {false, true}) {
            engine::Sprite* arc =
                playFrames(holder, engine::Vec2(), 0, "cardThunder", 4, kFrameTime, BattleFrameAnimation::kForever);
            arc->setAnchorPoint(mirrored ? engine::Vec2(0.1f, 0.5f) : engine::Vec2(0.9f, 0.5f));
            arc->setFlipX(mirrored);
        }
        // The arcs loop forever, so the end of this burst (7 frames of 0.04 s, 0.28 s) is what
        // removes them, through their holder. It lies at +2 to draw above the arcs at +1.
        playFrames(parent, at, card->getZOrder() + 2, burst, 7, kFrameTime, 1, [held] { held->removeFromParent(); });
    }
    if (pokerLevel_ != 3) return;
    engine::Scene* scene = WindowManager::sceneToShowOn("NewBattleLayerShow");
    if (!scene) return;
    std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(0.08f)};
    const std::vector<engine::Vec2> shakes{{-9, -12},  {16, 25}, {-17, -22}, {17, 19},
                                           {-15, -18}, {15, 15}, {-13, -13}, {11, 11}};
    for (const engine::Vec2& by : shakes) steps.push_back(engine::MoveBy::create(0.04f, by));
    // The eight shakes add up to (5, 5), not zero, so this absolute move is needed to put the
    // scene back at the origin. The whole sequence takes 0.08 + 9 * 0.04 = 0.44 s.
    steps.push_back(engine::MoveTo::create(0.04f, engine::Vec2()));
    scene->runAction(engine::Sequence::create(steps));
}

void NewBattleLayer::fadeBattleBackground(int level) {
    // Clears the lines of an earlier hand first, so that they do not pile up. A level other than 2
    // or 3 therefore leaves the background without lines.
    recoverBattleBackground();
    if (!speedLineNode_) {
        speedLineNode_ = engine::Node::create();
        speedLineNode_->setName("speedLines");
        subLayers_[kBackgroundLayer]->addChild(speedLineNode_, kSpeedLineZ);
    }
    if (level == 2) {
        engine::Sprite* lines = CommonUtils::loadSprite("su_du_xian_tu_1.png");
        lines->setAnchorPoint(engine::Vec2(0.5f, 1.f));
        lines->setScale(2.f);
        lines->setPosition(engine::Vec2(568.f, 640.f));
        speedLineNode_->addChild(lines);
    } else if (level == 3) {
        engine::Sprite* lines = CommonUtils::loadSprite("su_du_xian_tu_2.png");
        lines->setScaleY(1.03f);
        lines->setAnchorPoint(engine::Vec2(0.f, 1.f));
        lines->setPosition(engine::Vec2(-20.f, 640.f));
        speedLineNode_->addChild(lines);
        // The lines run left without a gap.
        CommonUtils::UpdateNode* runner = CommonUtils::UpdateNode::create();
        runner->setUpdateFunction([lines](float dt) {
            // The picture has to be wider than 1156, which makes `wrap` negative: the leftmost x
            // at which its right edge still reaches 1156. Past that it jumps right by the surplus
            // width. With a width of 2156, wrap is -1000 and an x of -1010 becomes -10.
            const float wrap = 1156.f - lines->getContentSize().width;
            float x = lines->getPositionX() - 2000.f * dt;
            if (x < wrap) x -= wrap;
            lines->setPositionX(x);
        });
        // The runner sits beside the picture under the same node, and removeAllChildren takes both
        // away together; that is why its function can hold `lines` as a plain pointer.
        speedLineNode_->addChild(runner);
    }
}

void NewBattleLayer::recoverBattleBackground() {
    if (speedLineNode_) speedLineNode_->removeAllChildren();
}

// ---- The skill-name banner ----

const std::string& NewBattleLayer::getSkillBannerText() const {
    // The function returns a reference, so the empty text for a missing label has to outlive the
    // call.
    static const std::string none;
    return skillLabel_ ? skillLabel_->getString() : none;
}

// The banner is built on the first call and reused afterwards. An empty name builds it but leaves
// it hidden. If the animation cannot be created, nothing is kept and the next call tries again.
void NewBattleLayer::addSkillName(const std::string& name, unsigned index) {
    if (!skillBanner_) {
        skillBanner_ = addLanguageAnimation("chu_shu_zi_ha_", "SKAnimationAtlas_", kHudLayer, kTopZ);
        if (!skillBanner_) return;
        skillBanner_->setVisible(false);  // until a name opens it
        skillLabel_ = engine::LabelTTF::create("", "Arial", 30);
        skillLabel_->setColor(engine::Color3B(0, 0, 0));
        skillLabel_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        skillLabel_->setPosition(engine::Vec2(0.f, 265.f));
        skillBanner_->addChild(skillLabel_);
    }
    if (name.empty()) return;
    // The last attack to open the banner owns it. An earlier attack that still calls
    // removeSkillName, or whose opening ends late, no longer matches this index and changes
    // nothing.
    skillOwner_ = index;
    // removeSkillName sets both of these to true for the closing animation. Without the reset here
    // the banner would vanish as soon as its opening ends, just when the name should appear.
    skillBanner_->setNeedHideAfterEnd(false);
    skillBanner_->setNeedResetAfterEnd(false);
    skillBanner_->setVisible(true);
    // An opening still under way ends here (and shows its own name).
    const bool opens = skillBanner_->setAnimationByIndex(1, false);
    // Set after the animation call, because the callback of an animation that it ends can show an
    // older name or change these two flags; here the new opening has the last word.
    skillOpening_ = true;
    skillClosing_ = false;
    skillLabel_->setString("");
    if (!opens) {
        engine::log("@@ LOGIC: The skill-name banner cannot open; the name shows at once.");
        showSkillName(index, name);
        return;
    }
    skillBanner_->addCallbackX(
        NSK_E_End, [this, index, name](NewSKBaseSprite*) { showSkillName(index, name); }, false);
}

void NewBattleLayer::showSkillName(unsigned index, const std::string& name) {
    // Lets the name through once per opening, and only for the current owner; a callback left over
    // from a replaced opening stops here.
    if (skillOwner_ != index || !skillOpening_) return;
    skillLabel_->setString(name);
    skillOpening_ = false;
}

// Closes the banner for the attack that owns it. During the opening it puts itself off: at the end
// of that animation it is called again, by which time showSkillName has cleared skillOpening_ and
// the closing can start. Other indices, a hidden banner and a closing already under way are
// ignored.
void NewBattleLayer::removeSkillName(unsigned index) {
    if (!skillBanner_ || !skillBanner_->isVisible() || skillClosing_ || index != skillOwner_) return;
    if (skillOpening_) {
        skillBanner_->addCallbackX(
            NSK_E_End,
            [this, index](NewSKBaseSprite*) { delayCallback(kNextFrame, [this, index] { removeSkillName(index); }); },
            false);
        return;
    }
    skillLabel_->setString("");
    skillClosing_ = true;
    skillBanner_->setNeedHideAfterEnd(true);
    skillBanner_->setNeedResetAfterEnd(true);
    // Without a closing animation no end event will come, so the banner is hidden by hand and the
    // closing flag cleared here.
    if (!skillBanner_->setAnimationByIndex(2, false)) {
        skillBanner_->setVisible(false);
        skillClosing_ = false;
        return;
    }
    skillBanner_->addCallbackX(
        NSK_E_End, [this](NewSKBaseSprite*) { skillClosing_ = false; }, false);
}

// ---- Scores ----

void NewBattleLayer::addEnemyKillScore(const engine::Vec2& point, unsigned value) {
    engine::Node* hud = subLayers_[kHudLayer];
    engine::LabelBMFont* number =
        engine::LabelBMFont::create(std::to_string(value), "num_huo_zhan_0" + std::to_string(pokerLevel_) + ".fnt");
    // The number flies a small arch to the left. For a point of (300, 200) it starts at (300,
    // 270), is pulled up by control points at (300, 330) and (250, 300), and lands at (250, 240).
    const engine::Vec2 start = point + engine::Vec2(0.f, 70.f);
    const engine::Vec2 end = point + engine::Vec2(-50.f, 40.f);
    number->setPosition(start);
    hud->addChild(number);
    engine::BezierConfig curve;
    curve.controlPoint1 = start + engine::Vec2(0.f, 60.f);
    curve.controlPoint2 = end + engine::Vec2(0.f, 60.f);
    curve.endPosition = end;
    engine::RefPtr<engine::LabelBMFont> held(number);
    number->runAction(engine::Sequence::create(
        engine::BezierTo::create(0.3f, curve), engine::DelayTime::create(0.2f), engine::CallFunc::create([held] {
            if (held->getParent())
                playFrames(held->getParent(), held->getPosition(), held->getZOrder(), "guangqiu", 10, 1.f / 30.f, 1);
        }),
        engine::FadeOut::create(0.2f), engine::CallFunc::create([this, value] {
            // The points reach the model only after flight, pause and fade, about 0.3 + 0.2 + 0.2
            // = 0.7 s after the call. A score read earlier does not contain them yet.
            model()->setEnemyKillScore(std::max(0, model()->getEnemyKillScore() + static_cast<int>(value)));
            model()->setScore(calculateScore());
            if (battleUI_) updateScoreLabel(battleUI_->getScoreLabel(), static_cast<unsigned>(model()->getScore()));
        }),
        engine::RemoveSelf::create()));
}

void NewBattleLayer::addCurrentMultiply(int v) {
    // The lower bound of 0 also protects the unsigned cast below: a count of 3 changed by -5 would
    // otherwise show as 4294967294. Unlike addTotalMultiply, this does not recalculate the score.
    model()->setCurrentMultiply(std::max(0, model()->getCurrentMultiply() + v));
    if (battleUI_) updateScoreLabel(battleUI_->getCountLabel(), static_cast<unsigned>(model()->getCurrentMultiply()));
}

void NewBattleLayer::addTotalMultiply(int v) {
    model()->setTotalMultiply(std::max(0, model()->getTotalMultiply() + v));
    model()->setScore(calculateScore());
    if (battleUI_) updateScoreLabel(battleUI_->getScoreLabel(), static_cast<unsigned>(model()->getScore()));
}

// Shows values one after the other, with the label's tag as its busy mark: above 0 means an
// animation is running and the value is queued. If 10, 20 and 30 arrive together, 10 shows at once
// and the others follow as each animation ends. The tag must therefore not be used for anything
// else.
void NewBattleLayer::updateScoreLabel(engine::LabelBMFont* label, unsigned value) {
    if (!label) return;
    if (label->getTag() > 0) {
        scoreQueues_[label].push_back(value);
        return;
    }
    label->setTag(1);
    engine::RefPtr<engine::LabelBMFont> held(label);
    // When the label's animation is over, the next queued value shows.
    auto next = [this, held] {
        // Has to be cleared before the call below, which would otherwise find the label busy and
        // put the value back into the queue.
        held->setTag(0);
        // Looked up without creating an entry, since a label that never had to wait has no queue
        // and releaseBattleUI may have emptied the map.
        auto queue = scoreQueues_.find(held.get());
        if (queue == scoreQueues_.end() || queue->second.empty()) return;
        const unsigned following = queue->second.front();
        queue->second.pop_front();
        updateScoreLabel(held.get(), following);
    };
    engine::Node* parent = label->getParent();
    const std::string shown = std::to_string(value);
    // The count changes behind its burst: the text is replaced after 0.4 s, while the burst lasts
    // 10 / 15 = 0.67 s. The new number is thus in place before `next` can start another value.
    if (battleUI_ && label == battleUI_->getCountLabel()) {
        playFrames(parent, label->getPosition(), label->getZOrder(), "guangqiu", 10, 1.f / 15.f, 1, next);
        label->runAction(engine::Sequence::create(engine::DelayTime::create(0.4f),
                                                  engine::CallFunc::create([held, shown] { held->setString(shown); })));
        return;
    }
    // The score changes at once and pulses to 1.56 times its size and back in 2 / 12 = 0.17 s,
    // inside the 5 / 15 = 0.33 s of the frames, so the pulse is over before the next value begins
    // its own.
    label->setString(shown);
    playFrames(parent, label->getPosition(), label->getZOrder(), "zong_fen_bian_hua", 5, 1.f / 15.f, 1, next);
    label->runAction(
        engine::Sequence::create(engine::ScaleTo::create(1.f / 12.f, 1.56f), engine::ScaleTo::create(1.f / 12.f, 1.f)));
}

// ---- The card information ----

namespace {

const engine::Color3B kLabelColour(68, 51, 51);
const engine::Color3B kValueColour(157, 0, 8);
const engine::Color3B kLockedColour(97, 96, 96);
const engine::Color3B kHeadingColour(255, 208, 130);
const engine::Color3B kTextColour(255, 248, 222);
const engine::Color3B kDarkColour(9, 5, 5);
constexpr float kHeadStretch = 1.265f;

engine::LabelTTF* panelLabel(const std::string& text, float size, const engine::Color3B& colour,
                             const engine::Vec2& anchor, const engine::Vec2& position) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, "Arial-BoldMT", size);
    label->setColor(colour);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

// Slot 0 is the general's skill, 1 to 3 its strengthenings. An unknown general or skill gives an
// empty text, so the row still appears with its heading.
std::string skillText(const CGeneral* general, int slot) {
    const CSkillInfo* skill = general ? GameData::SkillData()->getElementByID(general->getSkillID(slot)) : nullptr;
    return skill ? skill->getInfo() : std::string();
}

}  // namespace

// Builds the panel anew for each long press. A troop card gets the head part alone; a general's
// card also gets the skill rows, whose measured height then decides where the head and the frame
// go.
void NewBattleLayer::showCardInfo(engine::Ref* object) {
    auto* index = dynamic_cast<engine::Integer*>(object);
    if (!index) return;
    // The old panel goes before the new card is looked up, so an index that is not in the hand
    // leaves no panel at all, though cardInfoIndex_ keeps that index.
    if (cardInfo_) cardInfo_->removeFromParent();
    cardInfo_ = nullptr;
    cardInfoIndex_ = index->getValue();
    CPoker* card = pokerManager_ ? pokerManager_->getPokerForIndex(cardInfoIndex_) : nullptr;
    if (!card) {
        engine::log("@@ POKER: No card %d in the hand to show.", cardInfoIndex_);
        return;
    }
    const int troopId = card->getPokerData().troopId, generalId = card->getPokerData().generalId;
    const bool general = card->isGeneralCard();
    const GeneralInfo& info = GeneralInfoManager::Self()->getGeneralInfoByID(generalId);
    std::string name;
    // Printed as 0 when the general's troop list has no entry for this card's troop.
    int attack = 0;
    if (general) {
        name = info.name;
        attack = info.attack;
    } else {
        const CTroop* troop = GameData::TroopData()->getElementByID(troopId);
        name = troop ? troop->getName() : std::string();
        // A troop the general does not lead shows no attack of its own.
        for (const TroopInfo& t : info.troops)
            if (t.troopId == troopId) attack = t.attack;
    }
    CLanguage* texts = CLanguage::Self();
    cardInfo_ = engine::Node::create();
    cardInfo_->setName("cardInfo");
    cardInfo_->setPosition(engine::Vec2(568.f, 20.f));
    subLayers_[kHudLayer]->addChild(cardInfo_, kTopZ);
    engine::Scale9Sprite* back = CommonUtils::loadScale9Sprite("ren_wu_xin_xi_hua_wen.png");
    back->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    back->setPositionY(145.f);
    cardInfo_->addChild(back);
    engine::Node* head = engine::Node::create();
    head->setPositionY(225.f);
    cardInfo_->addChild(head);
    engine::Sprite* headPicture = CommonUtils::loadSprite("xin_zhan_dou_tou_bei_jing.png");
    if (general) headPicture->setScaleX(kHeadStretch);
    head->addChild(headPicture);
    // The content size does not include the scale set above, so the widths for a general's panel
    // further down are multiplied by kHeadStretch again.
    const engine::Size headSize = headPicture->getContentSize();
    CItemAvatar* portrait = CItemAvatar::create(troopId, -1, false, general, static_cast<int>(0xc0000002));
    if (portrait) {
        portrait->setPositionX(-160.f);
        head->addChild(portrait);
    }
    head->addChild(panelLabel(name, general ? 26.f : 24.f, engine::Color3B(255, 255, 255), engine::Vec2(0.5f, 0.5f),
                              engine::Vec2(0.f, 20.f)));
    // The caption ends at x = -25 and the value starts at x = -20, so the gap stays 5 whatever the
    // length of the translated caption or the number.
    head->addChild(
        panelLabel(texts->getData("攻击:"), 26.f, kLabelColour, engine::Vec2(1.f, 0.5f), engine::Vec2(-25.f, -25.f)));
    head->addChild(
        panelLabel(std::to_string(attack), 26.f, kValueColour, engine::Vec2(0.f, 0.5f), engine::Vec2(-20.f, -25.f)));
    if (!general) {
        back->setPreferredSize(engine::Size(headSize.width + 30.f, headSize.height + 40.f));
        return;
    }
    // The general's skill and its three strengthenings, the later ones grey
    // until his official rank reaches theirs.
    const CGeneral* row = GameData::GeneralData()->getElementByID(generalId);
    engine::Node* skills = engine::Node::create();
    skills->setName("skills");
    cardInfo_->addChild(skills);
    // Adds one row, heading on the left and text on the right, with its top at `y`, and returns
    // the text label. The text wraps at 425 and its height is left open, so the caller has to
    // measure it before placing the next row.
    auto line = [&](const std::string& heading, const std::string& text, float y, bool locked, bool first) {
        engine::LabelTTF* h = panelLabel(heading, 23.f,
                                         first    ? kHeadingColour
                                         : locked ? kLockedColour
                                                  : kDarkColour,
                                         engine::Vec2(0.5f, 1.f), engine::Vec2(-215.f, y));
        engine::LabelTTF* t = panelLabel(text, 23.f,
                                         first    ? kTextColour
                                         : locked ? kLockedColour
                                                  : kValueColour,
                                         engine::Vec2(0.f, 1.f), engine::Vec2(-150.f, y));
        t->setDimensions(engine::Size(425.f, 0.f));
        t->setHorizontalAlignment(engine::TextAlignment::Left);
        skills->addChild(h);
        skills->addChild(t);
        return t;
    };
    engine::LabelTTF* last = line(texts->getData("武将计:"), skillText(row, 0), -20.f, false, true);
    const float firstHeight = last->getContentSize().height;
    // The official rank needed for each strengthening. A general of rank 5 has the first two in
    // colour, as 5 is below neither 2 nor 5, and the third in grey.
    const int ranks[] = {2, 5, 9};
    for (int k = 1; k <= 3; ++k) {
        // Labels are anchored at their top, so the next row starts 10 below the bottom of the last
        // one: a first row at -20 with a height of 30 puts the second at -60.
        const float y = last->getPositionY() - last->getContentSize().height - 10.f;
        last = line(formatText(texts->getData("强化%d:"), {k}), skillText(row, k), y, info.officialPos < ranks[k - 1],
                    false);
    }
    // The depth of the last row's bottom plus a margin of 20. With the last row at -140 and 30
    // high the bottom is at -170, and h becomes 190.
    const float h = 20.f + (-(last->getPositionY() - last->getContentSize().height));
    engine::Scale9Sprite* behind = CommonUtils::loadScale9Sprite("xin_zhan_dou_tou_bei_jing_1.png");
    behind->setPreferredSize(engine::Size(kHeadStretch * headSize.width, h));
    behind->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    skills->addChild(behind, -1);
    // The strip behind the first row: it starts at -15, 5 above the text, and is 10 higher than
    // it, which leaves 5 on both sides.
    engine::Scale9Sprite* under = CommonUtils::loadScale9Sprite("xin_zhan_dou_tou_bei_jing_2.png");
    under->setPreferredSize(engine::Size(kHeadStretch * under->getContentSize().width, firstHeight + 10.f));
    under->setAnchorPoint(engine::Vec2(0.5f, 1.f));
    under->setPositionY(-15.f);
    skills->addChild(under, -1);
    // The rows hang down from the node's origin, so lifting it by h keeps their lower edge at 160
    // for any text length, and the panel grows upwards. With h = 190 the rows start at 350 and the
    // head moves from 225 to 415, 65 above them.
    skills->setPositionY(h + 160.f);
    head->setPositionY(h + 225.f);
    back->setPositionY(back->getPositionY() - 5.f);
    back->setPreferredSize(engine::Size(30.f + kHeadStretch * headSize.width, headSize.height + 40.f + h));
}

void NewBattleLayer::hideCardInfo(engine::Ref* object) {
    // Any index closes the panel; it is not compared with the card being shown.
    if (!dynamic_cast<engine::Integer*>(object)) return;
    if (cardInfo_) cardInfo_->removeFromParent();
    cardInfo_ = nullptr;
    cardInfoIndex_ = -1;
}

// ---- Leaving ----

void NewBattleLayer::releaseBattleUIPVP() {
    if (speedLineNode_) speedLineNode_->removeAllChildren();
    // The label is a child of the banner and leaves with it, so both pointers are cleared
    // together. A removeSkillName still waiting on the clock then finds no banner and returns.
    if (skillBanner_) skillBanner_->removeFromParent();
    speedLineNode_ = nullptr;
    skillBanner_ = nullptr;
    skillLabel_ = nullptr;
}

void NewBattleLayer::releaseBattleUI() {
    releaseBattleUIPVP();
    // These pointers hold no reference and are just forgotten, which the null checks in the tick
    // and the score functions rely on. The hand manager was retained, so it is released as well.
    handAnimation_ = nullptr;
    background_ = nullptr;
    battleUI_ = nullptr;
    cardInfo_ = nullptr;
    cardInfoIndex_ = -1;
    // The queues are keyed by label address; an entry left behind could be taken for that of a new
    // label created at the same address in the next battle.
    scoreQueues_.clear();
    if (pokerManager_) {
        pokerManager_->release();
        pokerManager_ = nullptr;
    }
}
