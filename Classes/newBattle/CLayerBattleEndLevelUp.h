// The popup that announces a rise of the player's level: the old and new
// level, the energy cap, the current energy and the training cap before and
// after, and the feature that the new level opens (from the feature-unlock
// table). It becomes closable once its show has run (2.58 s); a tap then
// closes it, returns the main scene to its first window when a tutorial
// guide of the reached level is still pending, and leaves the battle.
#pragma once

#include <climits>
#include <string>

#include "engine/nodes/Scene.h"

class CLayerBattleEndLevelUp : public engine::Layer {
public:
    static constexpr int kPriority = INT_MIN + 3;
    static constexpr const char* kClosedNotice = "levelUp_window_close";
    // From entering the running scene until a tap closes the popup.
    static constexpr float kClosableAfter = 2.58f;

    // The translated name of the first feature (by ascending id) that opens
    // at `level`, else the translation of "无" (none).
    static std::string unlockedFeature(int level);
    // Whether closing at the player's level returns the main scene to its
    // first window: a guide of the pairs (guide, level) (100, 8), (200, 21),
    // (300, 12), (400, 10), (600, 11) is still pending and `level` is above
    // its level.
    static bool guideWaitsOnMainPage(int level);

    // Auto-released; null when the player model holds no level rise.
    static CLayerBattleEndLevelUp* create();
    const char* getDescriptionClass() const override { return "CLayerBattleEndLevelUp"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void ccTouchEnded(engine::Touch*, engine::Event*) override { close(); }
    void close();

    virtual bool getBattle() const { return battle_; }
    virtual void setBattle(bool battle) { battle_ = battle; }

    bool isClosable() const { return closable_; }
    int getOldLevel() const { return oldLevel_; }
    int getNewLevel() const { return newLevel_; }
    const std::string& getFeatureName() const { return featureName_; }
    engine::Node* getContent() const { return content_; }

private:
    friend struct engine::MakeAccess;
    CLayerBattleEndLevelUp() = default;
    void initWithUI();
    void showGlow();
    void showTitle();
    void showLevels();
    void showRow(int row);
    void chaseStep(float);

    engine::Node* content_ = nullptr;
    engine::Node* glow_ = nullptr;
    engine::Node* flash_ = nullptr;
    engine::Node* titleBack_ = nullptr;
    engine::Node* titleText_ = nullptr;
    engine::Node* levelCaption_ = nullptr;
    engine::Node* oldLevelLabel_ = nullptr;
    engine::Node* newLevelLabel_ = nullptr;
    engine::Node* arrows_[3][3] = {};
    engine::Node* panel_ = nullptr;
    // Per row: caption, old value, arrow, new value, separator (rows 0-2);
    // row 3: caption and feature name.
    engine::Node* rows_[4][5] = {};
    int oldLevel_ = 0, newLevel_ = 0;
    int energyCapBefore_ = 0, energyCapAfter_ = 0;
    int energyBefore_ = 0, energyAfter_ = 0;
    int chaseStep_ = 0;
    std::string featureName_;
    bool closable_ = false;
    bool battle_ = false;
    bool started_ = false;
};
