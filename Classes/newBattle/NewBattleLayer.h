// The battle screen's layer. The battle scene adds this singleton as its only
// permanent child (it is not a window). The round logic joins it later with
// the same signatures; for now it keeps the battle mode and counts the resume
// signals the battle model sends it.
#pragma once

#include "base/Singleton.h"
#include "engine/nodes/Scene.h"

class NewBattleLayer : public engine::Layer {
public:
    // The arena replay mode (its background atlas is "bg_court").
    static constexpr int kModeArenaReplay = 2;

    // The layer singleton, created on first use and retained until destroyInstance.
    static NewBattleLayer* getInstance();
    static void destroyInstance();

    const char* getDescriptionClass() const override { return "NewBattleLayer"; }

    int getBattleMode() const { return battleMode_; }
    void setBattleMode(int mode) { battleMode_ = mode; }

    // The resume signal of an unfinished battle.
    void resumeBattle() { ++resumeSignals_; }
    int getResumeSignals() const { return resumeSignals_; }

private:
    friend class hollin::Singleton<NewBattleLayer>;
    NewBattleLayer() = default;

    int battleMode_ = 0;
    int resumeSignals_ = 0;
};
