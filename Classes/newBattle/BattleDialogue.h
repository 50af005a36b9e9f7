// The battle's dialogue before a wave, and the boss splash of the last wave.
// For now there is no dialogue table: no wave has a dialogue, so trigger
// goes on at once, and the boss splash shows nothing and calls its callback
// on the battle layer's next frame. Both join later with the same signatures.
#pragma once

#include <functional>

#include "engine/nodes/Node.h"

class BattleDialogue {
public:
    static void init(int battleId);
    // Runs `done` after the wave's dialogue was closed, or at once without one.
    static void trigger(int wave, std::function<void()> done);
};

class CBossLayer : public engine::Node {
public:
    // Auto-released; `done` runs when the splash is over.
    static CBossLayer* create(int bossUnitId, engine::Node* battleLayer, std::function<void()> done);
    const char* getDescriptionClass() const override { return "CBossLayer"; }
    void onEnter() override;

private:
    CBossLayer() = default;
    std::function<void()> done_;
};
