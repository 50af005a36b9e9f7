/*
 * Shows a general's figure with effects played over it, a troop layer that only stores its id, and
 * a skill icon with a tooltip. CGeneralAvatar gets its figure and idle action through the
 * functions installed in figures(), so these must be in place before an avatar is created.
 * SkillAvatar copies the skill's texts once at creation; later level changes rebuild tips_ and
 * displayedLevel_ from them. A press hands both to the shared SkillFrame, and holding_ records
 * that this icon opened it.
 */
#include "widgets/GeneralAvatar.h"

#include <string>

#include "data/GameData.h"
#include "model/GeneralLevel.h"
#include "shell/NewSKBaseSprite.h"
#include "base/StringHelpers.h"
#include "widgets/HoverFrame.h"
#include "widgets/ItemPictures.h"

using namespace engine;

// ---- CGeneralAvatar ----

CGeneralAvatar::Figures& CGeneralAvatar::figures() {
    // Built on first use and shared by all avatars, so functions installed here serve every figure
    // made afterwards.
    static Figures figures;
    return figures;
}

CGeneralAvatar* CGeneralAvatar::create(int generalID) {
    return engine::make<CGeneralAvatar>([&](CGeneralAvatar* layer) {
        if (!layer->init()) return false;
        log("@@ DEBUG - CGA - Init 1");
        layer->figure_ = figures().create(generalID);
        if (layer->figure_)
            layer->addChild(layer->figure_);
        else
            log("@@ SPRIT - CGeneralAvatar: general %d has no figure", generalID);
        log("@@ DEBUG - CGA - Init 2");
        // The figure may be null and creation still succeeds, so code that uses figure_ has to
        // check it, as animateChange does.
        if (layer->figure_) layer->figure_->changeDirection(SKDirection_AsDrawn);
        return true;
    });
}

void CGeneralAvatar::animateChange() {
    if (figure_) figures().randomAction(figure_);
}

void CGeneralAvatar::textAnimate(const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        LabelTTF* label =
            itempictures::label(texts[i], "Arial-BoldMT", 25, Size(), TextAlignment::Center, Color3B(47, 216, 73));
        itempictures::outline(label, true);
        label->setOpacity(0);
        label->setPosition(0, 10);
        addChild(label);
        // Each text stays transparent for its wait, appears at once, rises 130 in one second and
        // fades during the last quarter of it. The third text (i = 2) appears at 0.4 s, starts to
        // fade at 1.15 s and is gone at 1.4 s.
        const float wait = 0.2f * static_cast<float>(i);
        label->runAction(Spawn::create(
            Sequence::create(DelayTime::create(wait), FadeTo::create(0, 255), MoveBy::create(1.f, Vec2(0, 130))),
            Sequence::create(DelayTime::create(wait + 0.75f), FadeOut::create(0.25f))));
    }
}

void CGeneralAvatar::animateRarityUP(CallFunc* action) {
    playFrameAnimation(kRarityUpAnimation, kRarityUpDelay, action);
}

void CGeneralAvatar::animateLevelUP() { playFrameAnimation(kLevelUpAnimation, kLevelUpDelay, nullptr); }

// Tries every index up to the limit and skips names the cache lacks, so gaps in the numbering
// shorten the animation without ending it. With all 14 frames the rarity-up animation lasts 0.56 s
// and the level-up one 1.12 s.
void CGeneralAvatar::playFrameAnimation(const std::string& base, float delay, CallFunc* action) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(base + ".plist");
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < kMaxAnimationFrames; ++i)
        if (SpriteFrame* f = cache->spriteFrameByName(base + "_" + std::to_string(i) + ".png")) frames.push_back(f);
    if (frames.empty()) {
        log("@@ SPRIT - CGeneralAvatar: no frames of the animation %s", base.c_str());
        // No sequence takes the action on this path, so the RefPtr holds it while it runs. Running
        // it here means a caller waiting for the end of the animation is still called.
        if (action) RefPtr<CallFunc>(action)->execute();
        return;
    }
    Sprite* sprite = Sprite::createWithSpriteFrame(frames.front());
    std::vector<FiniteTimeAction*> steps{Animate::create(Animation::create(frames, delay)), RemoveSelf::create()};
    if (action) steps.push_back(action);
    sprite->runAction(Sequence::create(steps));
    sprite->setAnchorPoint(Vec2(0.5f, 0));
    sprite->setPosition(-12, -18);
    addChild(sprite);
}

// ---- CTroopAvatar ----

CTroopAvatar* CTroopAvatar::create(int troopID) {
    return engine::make<CTroopAvatar>([&](CTroopAvatar* layer) {
        if (!layer->init()) return false;
        layer->troopId_ = troopID;
        return true;
    });
}

// ---- SkillAvatar ----

SkillAvatar* SkillAvatar::create(int generalID, int skillIndex, int touchPriority) {
    return engine::make<SkillAvatar>(
        [&](SkillAvatar* icon) { return icon->init() && icon->initWith(generalID, skillIndex, touchPriority); });
}

bool SkillAvatar::initWith(int generalID, int skillIndex, int touchPriority) {
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(false);
    generalId_ = generalID;
    skillIndex_ = skillIndex;
    priority_ = touchPriority;
    const CGeneral* general = GameData::GeneralData()->getElementByID(generalID);
    // A general that is not found gives skill id 0. Without a skill row the texts stay empty and a
    // placeholder is drawn, but the frame, level label and touch area are built as usual, so later
    // calls find them.
    skillId_ = general ? general->getSkillID(skillIndex) : 0;
    const CSkillInfo* skill = GameData::SkillData()->getElementByID(skillId_);
    if (skill) {
        name_ = skill->getName();
        description_ = skill->getInfo();
        upInfo_ = skill->getUpInfo();
    } else {
        log("@@ SPRIT - SkillAvatar: general %d has no skill row at index %d, a stand-in icon is shown", generalID,
            skillIndex);
    }
    // The stored level counts from 0 and the shown one from 1: a stored 4 reads "Lv5" on the label
    // and "LV5" in the tooltip.
    const int level = currentLevel();
    setTipsText(level);

    icon_ = skill ? CommonUtils::loadSprite(skill->getIcon()) : itempictures::placeholder();
    addChild(icon_);
    // The frame colour follows the skill's position, not a rarity.
    frame_ = CommonUtils::loadSprite(itempictures::plainFrameName(skillIndex + 1));
    addChild(frame_, 12);

    levelLabel_ = itempictures::label("Lv" + IntToString(level + 1), "Arial-BoldMT", 25);
    itempictures::outline(levelLabel_, false);
    levelLabel_->setAnchorPoint(Vec2(1, 0.5f));
    levelLabel_->setPosition(40, -30);
    addChild(levelLabel_, 100);
    displayedLevel_ = level + 1;

    touchArea_ = CommonUtils::ButtonNode::create(icon_->getContentSize());
    touchArea_->setTouchDoBegin([](bool) {});
    addChild(touchArea_);
    return true;
}

int SkillAvatar::currentLevel() const { return GeneralLevel::Self()->GetGeneralSkill(generalId_, skillIndex_).level; }

// Splits upInfo at its last space, so the name part may hold spaces itself. "Attack power 1.5%" at
// level 4 gives the name "Attack power" and 1.5 * 4 = 6, shown after "LV5: " with the percent sign
// put back. Without a space the whole text serves as both name and value.
std::string SkillAvatar::tipsText(const std::string& description, const std::string& upInfo, int level) {
    std::string name = upInfo, value = upInfo;
    const size_t space = upInfo.rfind(' ');
    if (space == std::string::npos) {
        log("@@ DEBUG: Cannot find space in %s.", upInfo.c_str());
    } else {
        name = upInfo.substr(0, space);
        value = upInfo.substr(space + 1);
    }
    bool percent = false;
    if (value.find('%') != std::string::npos) {
        // Drops the last character, so the percent sign has to end the text.
        value.pop_back();
        percent = true;
    }
    return description + "\nLV" + std::to_string(level + 1) + ": " + name + " +" +
           DoubleToString(static_cast<double>(StringToFloat(value)) * level) + (percent ? "%" : "");
}

void SkillAvatar::setTipsText(int level) {
    if (level == -1) level = currentLevel();
    tips_ = tipsText(description_, upInfo_, level);
    displayedLevel_ = level + 1;
}

// Takes a level of 1 or more: 0 would be passed on as -1, which setTipsText reads as the current
// level.
void SkillAvatar::setLevel(int level) {
    levelLabel_->setString("Lv" + IntToString(level));
    setTipsText(level - 1);
}

void SkillAvatar::updateSkillInfo(int skillIndex) {
    // Other indices are ignored, so a caller may send one changed index to all icons of a general.
    if (skillIndex != skillIndex_) return;
    setLevel(currentLevel() + 1);
}

void SkillAvatar::setGray(bool grey) { itempictures::setGrey(icon_, grey); }

// Reaches the inner touch area only; the layer itself keeps the priority_ given at creation and
// applies it again at each onEnter.
void SkillAvatar::setPriority(int priority) { touchArea_->setPriority(priority); }

void SkillAvatar::onEnter() {
    Layer::setTouchPriority(priority_);
    Layer::setTouchEnabled(true);
    Layer::onEnter();
}

void SkillAvatar::onExit() {
    // Taken away under the finger: the tooltip goes with it.
    if (holding_) {
        holding_ = false;
        SkillFrame::getInstence()->close();
    }
    Layer::onExit();
}

bool SkillAvatar::ccTouchBegan(Touch* touch, Event*) {
    // The frame is a child, so its bounding box and the converted touch are both in this layer's
    // space. A press outside it is declined.
    if (!frame_->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) return false;
    holding_ = true;
    // The tooltip's place depends on the index, not on where the icon stands: index 0 gives y =
    // 500, 1 gives 380, 2 gives 260.
    SkillFrame::getInstence()->open(name_, tips_, displayedLevel_, Vec2(552, 500 - 120.f * skillIndex_), skillIndex_);
    return true;
}

void SkillAvatar::ccTouchEnded(Touch*, Event*) {
    holding_ = false;
    SkillFrame::getInstence()->close();
}

void SkillAvatar::ccTouchCancelled(Touch* touch, Event* event) { ccTouchEnded(touch, event); }
