// The battle screen on the game's own scenes, playing the tutorial battle's
// script (which never reaches a server) frame by frame at 1/30 s: the HUD,
// the auto battle and the talks are seen on the real layer.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "support/EngineFixture.h"

namespace battletest {

class TutorialBattleTest : public testsupport::EngineTest {
protected:
    static constexpr float kFrame = 1.f / 30.f;

    void SetUp() override;

    static NewBattleLayer* layer() { return NewBattleLayer::getInstance(); }
    static NewBattleData* data() { return NewBattleData::getInstance(); }
    static NewBattleUI* hud() { return layer()->getBattleUI(); }

    // Ticks frames of 1/30 s until `done` or `seconds` of frame time passed.
    bool stepUntil(const std::function<bool()>& done, float seconds = 30.f);
    // Creates the tutorial battle and steps until its first turn.
    void startTutorial();
    // The (troop, value) pairs of the hand's selected cards, in hand order.
    std::vector<std::pair<int, int>> selectedCards() const;
    // Selects the hand's cards of these (troop, value) pairs, as taps would.
    void select(const std::vector<std::pair<int, int>>& cards);
    // Taps a scene point (design units, y up).
    void tapAt(const engine::Vec2& point);
};

}  // namespace battletest
