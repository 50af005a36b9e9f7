// Battle-field code waits only on the battle layer's own clock, so its steps
// pause and resume with the layer and end when the battle leaves.
#pragma once

#include <functional>
#include <utility>

#include "engine/base/Ref.h"
#include "newBattle/NewBattleLayer.h"

inline void battleLater(float delay, std::function<void()> fn) {
    NewBattleLayer::getInstance()->delayCallback(delay, std::move(fn));
}

// Effects leave in two steps: hidden at once, detached `delay` later.
inline void battleRemoveSoon(engine::Node* node, float delay) {
    node->setVisible(false);
    engine::RefPtr<engine::Node> held(node);
    battleLater(delay, [held] { held->removeFromParent(); });
}
