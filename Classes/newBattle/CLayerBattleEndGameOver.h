// The defeat screen. For now it is a plain layer on the results sub-layer;
// a tap anywhere closes it and runs its callback (the cancel request). Its
// pictures join later with the same signatures.
#pragma once

#include <functional>

#include "engine/nodes/Scene.h"

class CLayerBattleEndGameOver : public engine::Layer {
public:
    static constexpr int kPriority = -10000;

    // Auto-released.
    static CLayerBattleEndGameOver* create(std::function<void()> closed, int kind, engine::Ref* argument);
    const char* getDescriptionClass() const override { return "CLayerBattleEndGameOver"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void ccTouchEnded(engine::Touch*, engine::Event*) override { close(); }
    void close();

private:
    CLayerBattleEndGameOver() = default;
    std::function<void()> closed_;
};
