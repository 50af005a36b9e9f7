// The battle screen's layer. The battle scene adds this singleton as its only
// permanent child (it is not a window). For now it holds what the battle
// model and the hand use of it: the battle mode, the eight sub-layers, the
// touch-block counter, its own delayed-callback clock (which runs only while
// the layer is on screen), the state and the exit. The round state machine,
// the playback and the field join it later with the same signatures; until
// then the signals it receives and the fights it is asked to start are
// recorded for inspection.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "base/Singleton.h"
#include "engine/nodes/Scene.h"
#include "newBattle/BattleSignal.h"

class NewBattleLayer : public engine::Layer {
public:
    static constexpr int kModePVE = 1;
    // The arena replay mode (its background atlas is "bg_court").
    static constexpr int kModeArenaReplay = 2;
    static constexpr int kSubLayerCount = 8;
    // Delays below this run at once.
    static constexpr float kImmediate = 0.01f;

    // The layer singleton, created on first use and retained until destroyInstance.
    static NewBattleLayer* getInstance();
    static bool hasInstance();
    static void destroyInstance();

    const char* getDescriptionClass() const override { return "NewBattleLayer"; }
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The clock: while it holds entries, time moves on and the entries due
    // fire in the order they were added.
    void update(float dt) override;

    int getBattleMode() const { return battleMode_; }
    void setBattleMode(int mode) { battleMode_ = mode; }

    // The sub-layer with that index (0 to 7), or null.
    engine::Node* getLayerByIndex(int index) const;

    // The process-wide touch-block counter: never below 0.
    static void blockTouch();
    static void resumeTouch();
    static int getTouchBlockCount();

    // Runs `callback` after `delay` seconds of the layer's clock (at once,
    // returning 0, below 0.01 s); a repeating entry fires every `delay`.
    unsigned delayCallback(float delay, std::function<void()> callback, bool repeat = false);
    // Empties the clock and resets its time.
    void clearBattleStack();

    void handleSignal(int signal, const std::vector<engine::Ref*>& arguments = {});
    void changeBattleState(int state) { state_ = state; }
    int getBattleState() const { return state_; }
    void startFight();
    // Back to the main scene: state 0, then the window manager switches.
    void doExit();

    // A received signal: its number and its integer arguments.
    struct ReceivedSignal {
        int signal = 0;
        std::vector<int> integers;
    };
    const std::vector<ReceivedSignal>& getReceivedSignals() const { return signals_; }
    int getStartFightCount() const { return startFights_; }

private:
    friend class hollin::Singleton<NewBattleLayer>;
    NewBattleLayer() = default;

    struct DelayCallback {
        float delay = 0.f;
        float start = 0.f;
        std::function<void()> callback;
        bool repeat = false;
    };

    int battleMode_ = 0;
    int state_ = LS_IDLE;
    std::vector<engine::Node*> subLayers_;
    std::map<unsigned, DelayCallback> delayCallbacks_;
    unsigned clockCounter_ = 0;
    float clockTotal_ = 0.f;
    unsigned clockGeneration_ = 0;  // grows with every clearBattleStack
    std::vector<ReceivedSignal> signals_;
    int startFights_ = 0;
};
