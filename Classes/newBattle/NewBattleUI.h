// The battle HUD, built from the builder file "BattleUI" each time the battle
// screen is entered: the card row, the attack, strategy, auto and exit
// buttons, the SP bar with its percentage, the flare on the attack button and
// the score, count and wave labels. It lives on sub-layer 5 of the battle
// layer; the battle layer reads its labels and buttons.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/builder/BuilderReader.h"
#include "engine/display/ProgressTimer.h"
#include "engine/display/Sprite.h"
#include "engine/labels/LabelBMFont.h"
#include "engine/nodes/Scene.h"

class CLayerBattleStrategySelect;
namespace CommonUtils {
class ButtonNode;
class UpdateNode;
}
namespace engine {
class BuilderAnimationManager;
}

enum BattleButtonFlareState { BattleButtonFlare_None = 0, BattleButtonFlare_On = 1 };

class NewBattleUI : public engine::Layer, public engine::BuilderMemberAssigner {
public:
    static constexpr int kButtonPriority = -128;
    static constexpr int kAutoPriority = static_cast<int>(0x800003eb);
    static constexpr int kExitPriority = static_cast<int>(0x800186a3);
    static constexpr float kSPAnimation = 0.3f;
    static constexpr float kFlareHue = -46.f;

    // Auto-released; none in PVE mode with a battle type outside 1 to 5 and
    // in any mode other than PVE (1) and the arena (2).
    static NewBattleUI* create(int battleMode, int battleType);

    const char* getDescriptionClass() const override { return "NewBattleUI"; }
    std::string getDescriptionDetail() const override;
    bool onAssignBuilderMember(const std::string& memberName, engine::Node* node) override;
    void onEnter() override;
    void onExit() override;

    // The node the hand's cards stand on (the HUD itself when the builder
    // file lacks it).
    engine::Node* getPokerNode() const;
    // Clamped to 0..100; animated over 0.3 s when asked.
    void setSP(int sp, bool animated);
    // The SP the bar shows (-1 before the first setSP).
    int getSP() const { return shownSP_; }
    int getShownPercentage() const;
    void changeFlare(BattleButtonFlareState state);
    // The observer of "PokerATKChange": the attack button's look by the hand
    // type in the object (an integer object; none counts as 0).
    void observePokerSelect(engine::Ref* object);
    void strategyLight();

    void clickAttack();
    void clickStrategy();
    void clickAuto();
    void clickExit();

    void setScoreText(const std::string& text);
    void setCountText(const std::string& text);
    void setWaveText(const std::string& text);
    std::string getScoreText() const;
    std::string getCountText() const;
    std::string getWaveText() const;
    // The score and count numbers that the battle layer animates.
    engine::LabelBMFont* getScoreLabel() const { return scoreLabel_.get(); }
    engine::LabelBMFont* getCountLabel() const { return countLabel_.get(); }
    engine::LabelBMFont* getStrategyLabel() const { return strategyLabel_.get(); }
    engine::ProgressTimer* getSPBar() const { return spBar_.get(); }
    engine::Node* getFlareNode() const { return flareNode_.get(); }
    engine::Sprite* getAttackSprite() const { return attackSprite_.get(); }
    // The strategy bar (none in arena mode), which the strategy button opens
    // and closes.
    CLayerBattleStrategySelect* getStrategyBar() const { return strategyBar_; }

    CommonUtils::ButtonNode* getAttackButton() const { return attack_.get(); }
    CommonUtils::ButtonNode* getStrategyButton() const { return strategy_.get(); }
    CommonUtils::ButtonNode* getAutoButton() const { return auto_.get(); }
    CommonUtils::ButtonNode* getExitButton() const { return exit_.get(); }
    void setExitButtonShown(bool shown);
    bool isExitButtonShown() const;
    void setAutoButtonShown(bool shown);
    bool isAutoButtonShown() const;
    // Shows the auto button's pressed image while auto battle is on.
    void showAutoState(bool on);

private:
    friend struct engine::MakeAccess;
    NewBattleUI() = default;
    bool init(int battleMode, int battleType);
    using engine::Layer::init;
    CommonUtils::ButtonNode* makeButton(engine::Sprite* normal, const std::string& pressed, const engine::Vec2& at,
                                        void (NewBattleUI::*handler)(), int priority);
    void showSPPercent(int percent);
    // Runs the handler unless another one runs.
    void guarded(void (NewBattleUI::*action)());

    engine::RefPtr<engine::Node> deckNode_, strategyNode_, strategyBarNode_, pokerNode_, scoreNode_, countNode_,
        flareNode_, waveNode_;
    engine::RefPtr<engine::Sprite> strategySprite_, attackSprite_, autoSprite_, exitSprite_;
    engine::RefPtr<engine::LabelBMFont> strategyLabel_, scoreLabel_, countLabel_, waveLabel_;
    engine::BuilderAnimationManager* timelines_ = nullptr;
    engine::RefPtr<CommonUtils::ButtonNode> attack_, strategy_, auto_, exit_;
    engine::RefPtr<engine::ProgressTimer> spBar_;
    CommonUtils::UpdateNode* spUpdater_ = nullptr;
    CLayerBattleStrategySelect* strategyBar_ = nullptr;  // a child
    engine::Sprite* flare_ = nullptr;
    bool clickLock_ = false;
    int shownSP_ = -1;
    int battleMode_ = 0;
    int battleType_ = 0;
    float spFrom_ = 0.f, spElapsed_ = 0.f;
    int spTarget_ = 0;
};
