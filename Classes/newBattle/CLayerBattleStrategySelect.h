// The strategy bar of the battle HUD: one button per usable strategy (the
// loadout's strategies in slot order, the counselor's special strategy, the
// friend assist 153001), each showing its SP cost. Tapping one asks for
// confirmation in a dialog; confirming uses it at once (panel type 0) or
// opens its selection window (PokerSelectWindow.h). The HUD creates the bar,
// opens and closes it with its strategy button (`toogle`) and forwards SP
// changes (`spChange`). It starts closed.
#pragma once

#include <climits>
#include <vector>

#include "engine/engine.h"

class StrategyItemAvatar;

class CLayerBattleStrategySelect : public engine::Layer {
public:
    static constexpr int kDialogPriority = INT_MIN + 103;
    static constexpr int kStep = 115;

    // Auto-released; the argument is ignored.
    static CLayerBattleStrategySelect* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerBattleStrategySelect"; }
    std::string getDescriptionDetail() const override;
    virtual bool init(engine::Ref* argument, int priority);
    using engine::Layer::init;
    virtual void initWithUI();
    virtual void closeAnimate();
    virtual void openAnimate();
    void onEnter() override;

    void toogle();
    void open();
    void close();
    bool isOpen() const { return open_; }
    void spChange();
    // The use of a strategy: the checks, then the confirmation dialog.
    void postSelectedStrategy(int itemId);
    // The dialog's OK: uses the strategy or opens its window.
    void useStrategy(int itemId);
    void showAvatarList();

    const std::vector<int>& getStrategyIds() const { return ids_; }
    const std::vector<StrategyItemAvatar*>& getAvatars() const { return avatars_; }
    engine::Node* getBarNode() const { return bar_; }

private:
    friend struct engine::MakeAccess;
    CLayerBattleStrategySelect() = default;

    int touchPriority_ = 0;
    int controlPriority_ = 0;
    bool open_ = false;
    std::vector<int> ids_;
    std::vector<StrategyItemAvatar*> avatars_;
    engine::Node* bar_ = nullptr;
    engine::Scale9Sprite* background_ = nullptr;
};
