// The battle HUD: the card row, the SP bar, the score, count and wave
// labels (the score and count labels as bitmap-font labels), the attack, auto and exit buttons. For now it keeps what the
// battle layer shows on it (SP, the label texts, whether the exit and auto
// buttons show) on plain nodes; its builder file, buttons and flare join it
// later with the same signatures.
#pragma once

#include <string>

#include "engine/labels/LabelBMFont.h"
#include "engine/nodes/Node.h"

class CLayerBattleStrategySelect;

class NewBattleUI : public engine::Node {
public:
    // Auto-released.
    static NewBattleUI* create(int battleMode, int battleType);

    const char* getDescriptionClass() const override { return "NewBattleUI"; }
    std::string getDescriptionDetail() const override;

    // The node the hand's cards stand on.
    engine::Node* getPokerNode() const { return pokerNode_; }
    void setSP(int sp, bool animated);
    int getSP() const { return sp_; }
    void setScoreText(const std::string& text);
    void setCountText(const std::string& text);
    // The score and count numbers that the battle layer animates.
    engine::LabelBMFont* getScoreLabel() const { return scoreLabel_; }
    engine::LabelBMFont* getCountLabel() const { return countLabel_; }
    void setWaveText(const std::string& text) { wave_ = text; }
    const std::string& getScoreText() const { return score_; }
    const std::string& getCountText() const { return count_; }
    const std::string& getWaveText() const { return wave_; }
    void setExitButtonShown(bool shown) { exitShown_ = shown; }
    bool isExitButtonShown() const { return exitShown_; }
    void setAutoButtonShown(bool shown) { autoShown_ = shown; }
    bool isAutoButtonShown() const { return autoShown_; }
    // The strategy bar (none in arena mode) and what the strategy button does:
    // opens or closes it.
    CLayerBattleStrategySelect* getStrategyBar() const { return strategyBar_; }
    void clickStrategy();

private:
    NewBattleUI() = default;

    engine::Node* pokerNode_ = nullptr;
    engine::LabelBMFont* scoreLabel_ = nullptr;
    engine::LabelBMFont* countLabel_ = nullptr;
    CLayerBattleStrategySelect* strategyBar_ = nullptr;
    int sp_ = 0;
    std::string score_, count_, wave_;
    bool exitShown_ = true;
    bool autoShown_ = true;
};
