// The game flow after start-up: running the game (the common atlas set, then
// the loading scene), continuing once the profile has arrived, the check for
// an unfinished battle, the switch to the hub, the background and foreground
// handlers and the full reset. Apart from RunGame and the regeneration
// schedule that userDataAnalysis sets (which nextReqularTime reads) every
// operation is, for now, recorded in the service journal; the flow itself is
// added on top of these operations.
#pragma once

#include <string>

#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "base/GameListener.h"

class GameManage : public engine::Ref, public GameListener {
public:
    // The coordinator, created (and retained once) on first use.
    static GameManage* Self();
    // Drops the coordinator (process reset in tests).
    static void destroyInstance();

    // Hands over from the launch: loads the common atlas set and shows the
    // loading scene.
    void RunGame();
    // Continues once the profile has been parsed (the object is not used).
    void userDataAnalysis(engine::Ref* object);
    // Asks the server for an unfinished battle; the answer arrives as a text
    // object in battleDataAnalysis.
    void checkBattle();
    void battleDataAnalysis(engine::Ref* object);
    // Re-sends stored recharges and switches to the main scene.
    void showMainPage();
    // The energy regeneration tick.
    void updateTimer(float seconds);
    // Seconds until the next regeneration step (negative once it is overdue).
    float nextReqularTime();
    // Called by the application delegate when the game leaves and returns.
    void enterBackground();
    void enterForeground();
    // The full reset of every model.
    void resetGame();

    void handleMessage(int id, std::string payload) override;

private:
    friend class hollin::Singleton<GameManage>;
    GameManage() = default;

    // Server seconds at which the next regeneration step is due.
    long nextRecoveryTime_ = 0;
};
