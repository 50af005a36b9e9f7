// The defeat screen: the failure title and three hint pictures over the
// battle. Once the hints are shown, a tap anywhere (or, in mode 1, the
// confirm button) closes it and runs the close action the opener gave (the
// PVE battle cancels the battle). In mode 1 an action (engine::CallFunc) as
// the second argument is offered as watching again (the arena replay); any
// other second object is only kept until the screen goes.
#pragma once

#include <functional>

#include "engine/nodes/Scene.h"

class CLayerBattleEndGameOver : public engine::Layer {
public:
    static constexpr int kPriority = -10000;
    static constexpr int kButtonPriority = -10001;
    static constexpr int kModeConfirm = 1;

    // Auto-released. `closed` may be empty; `second` (any engine object, may
    // be null) is retained until the screen goes.
    static CLayerBattleEndGameOver* create(std::function<void()> closed, int mode, engine::Ref* second);
    const char* getDescriptionClass() const override { return "CLayerBattleEndGameOver"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void ccTouchEnded(engine::Touch*, engine::Event*) override { close(); }
    // Closes the screen once the hints are shown.
    void close();
    // Closes the screen and runs the second action instead of the close action.
    void watchAgain();

    bool isBusy() const { return busy_; }
    int getMode() const { return mode_; }

private:
    friend struct engine::MakeAccess;
    CLayerBattleEndGameOver() = default;
    void showTitle();
    void showHints();

    std::function<void()> closed_;
    engine::RefPtr<engine::Ref> second_;
    int mode_ = 0;
    bool busy_ = true;
    bool started_ = false;
};
