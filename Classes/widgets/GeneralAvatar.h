// The general detail screens' living figure of a general (CGeneralAvatar: a
// battle figure turned to face the viewer, a random idle action when the
// screen asks, floating texts and the rarity-up and level-up frame
// animations), the inert troop figure, and the skill icon with its level
// whose press shows the skill tooltip (SkillAvatar).
#pragma once

#include <string>
#include <vector>

#include "base/Seam.h"
#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class NewSKBaseSprite;

class CGeneralAvatar : public engine::Layer {
public:
    static constexpr const char* kRarityUpAnimation = "shengxing";
    static constexpr float kRarityUpDelay = 0.04f;
    static constexpr const char* kLevelUpAnimation = "shengji";
    static constexpr float kLevelUpDelay = 0.08f;
    // Frames base_0 to base_13 make an animation.
    static constexpr int kMaxAnimationFrames = 14;

    // Auto-released. Without a skeleton for the general the layer has no figure.
    static CGeneralAvatar* create(int generalID);

    // The figure is the battle's figure of the general outside a battle
    // (BattleSKPlayerSprite), and its idle action the battle figure's random
    // action; the battle sits above the widgets, so the app installs both.
    struct Figures {
        hollin::Seam<NewSKBaseSprite*(int generalId)> create{"CGeneralAvatar figure", nullptr};
        hollin::Seam<void(NewSKBaseSprite* figure)> randomAction{"CGeneralAvatar randomAction", nullptr};
    };
    static Figures& figures();
    const char* getDescriptionClass() const override { return "CGeneralAvatar"; }

    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch*, engine::Event*) override {}

    NewSKBaseSprite* getPlayerSelf() const { return figure_; }
    // A random idle action of the figure.
    void animateChange();
    // Floats the texts up one after another (0.2 s apart).
    void textAnimate(const std::vector<std::string>& texts);
    // Plays the rarity-up animation, then runs the action (when given).
    void animateRarityUP(engine::CallFunc* action);
    void animateLevelUP();
    void initWithUI() {}

    // The frame animation of a base name: the frames of base + ".plist" named
    // base_0.png to base_13.png that exist, one after another, on a sprite at
    // (-12, -18) anchored at its bottom centre, which then removes itself and
    // runs the action. Without any frame it logs once and runs the action at once.
    void playFrameAnimation(const std::string& base, float delay, engine::CallFunc* action);

private:
    NewSKBaseSprite* figure_ = nullptr;  // a child
};

// Nothing in the game shows a troop figure; it stays empty and inert.
class CTroopAvatar : public engine::Layer {
public:
    static CTroopAvatar* create(int troopID);
    const char* getDescriptionClass() const override { return "CTroopAvatar"; }
    void move() {}
    void standby() {}
    void animateChange(engine::Integer*) {}
    int getTroopID() const { return troopId_; }

private:
    int troopId_ = 0;
    bool touched_ = false;
};

class SkillAvatar : public engine::Layer {
public:
    static SkillAvatar* create(int generalID, int skillIndex, int touchPriority);
    const char* getDescriptionClass() const override { return "SkillAvatar"; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Shows "Lv" + level (1-based) and builds the tooltip text of that level.
    void setLevel(int level);
    // For this icon's index: re-reads the level from the player's progress.
    void updateSkillInfo(int skillIndex);
    // The tooltip text of a 0-based level; -1 means the current level.
    void setTipsText(int level);
    void setGray(bool grey);
    void setPriority(int priority);

    // The tooltip text of a skill for a 0-based level: the description, a
    // line break, "LV" level + 1, ": ", the name part of the level-up text,
    // " +" and its value part times the level (with "%" when it had one).
    static std::string tipsText(const std::string& description, const std::string& upInfo, int level);

    int getSkillID() const { return skillId_; }
    int getDisplayedLevel() const { return displayedLevel_; }
    const std::string& getSkillName() const { return name_; }
    const std::string& getTipsText() const { return tips_; }
    engine::LabelTTF* getLevelLabel() const { return levelLabel_; }
    engine::Sprite* getIcon() const { return icon_; }
    engine::Sprite* getFrame() const { return frame_; }
    CommonUtils::ButtonNode* getTouchArea() const { return touchArea_; }

private:
    bool initWith(int generalID, int skillIndex, int touchPriority);
    int currentLevel() const;

    int generalId_ = 0;
    int skillId_ = 0;
    int priority_ = 0;
    int skillIndex_ = 0;
    engine::LabelTTF* levelLabel_ = nullptr;
    engine::Sprite* icon_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    CommonUtils::ButtonNode* touchArea_ = nullptr;
    int displayedLevel_ = 1;
    std::string name_;
    std::string tips_;
    std::string description_;
    std::string upInfo_;
    bool holding_ = false;
};
