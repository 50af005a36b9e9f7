// The game flow after start-up: running the game (the common atlas set, then
// the loading scene), continuing once the profile has arrived (energy
// regeneration, the event requests, the recruiting state, the check for an
// unfinished battle, the switch to the hub, the daily reset at 05:00 server
// time), the local notifications while the game is in the background, and the
// full reset of every model at the daily reset and at logout.
//
// GL thread only.
#pragma once

#include <string>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "base/GameListener.h"

class GameManage : public engine::Ref, public GameListener {
public:
    // The coordinator, created (and retained once) on first use.
    static GameManage* Self();
    // Drops the coordinator (process reset in tests).
    static void destroyInstance();

    // Hands the running battle's resume text to the battle model, which sits
    // above the shell; false when the text resumes nothing. The app installs
    // NewBattleData::parseExistBattle.
    static hollin::Seam<bool(const std::string&)>& resumeBattle();

    // Hands over from the launch: loads the common atlas set and shows the
    // loading scene.
    void RunGame();
    // Continues once the profile has been parsed (the object is not used):
    // starts the regeneration tick, sends the event requests, refreshes the
    // recruiting state, then checks for an unfinished battle; arms the daily
    // reset at the next 05:00 of server time.
    void userDataAnalysis(engine::Ref* object);
    // Asks the server for an unfinished battle; the answer arrives as a text
    // object in battleDataAnalysis.
    void checkBattle();
    // "0#0" (no unfinished battle) shows the hub; any other text resumes the
    // battle through the battle model.
    void battleDataAnalysis(engine::Ref* object);
    // Re-sends stored recharges (at most ten) and switches to the main scene.
    void showMainPage();
    // The energy regeneration tick: at most one energy per call, whatever the
    // time fed to it.
    void updateTimer(float seconds);
    // Seconds until the next regeneration step (negative once it is overdue).
    float nextReqularTime();
    // Called by the application delegate when the game leaves and returns:
    // schedules the energy-claim, energy-full and shop-refresh notifications,
    // then books the time spent away and cancels them.
    void enterBackground();
    void enterForeground();
    // The full reset of every model; ends on the loading scene with this
    // coordinator gone (the next Self builds a new one).
    void resetGame();

    // Takes this coordinator off the bus, every notification, the scheduler
    // and the clock: the full reset does it before it drops the coordinator,
    // so a completion still holding it finds nothing of it attached.
    void leaveSession();

    // Bus 101 (current event), 102 (own event rank), 103 (event ranking).
    void handleMessage(int id, std::string payload) override;

    // Unused by the game: whether an account is stored, and appending a text
    // to a file under the writable folder.
    bool checkUserRegistration();
    void saveFile(const std::string& name, const std::string& text);

    // The notification ids kept while in the background (-1: none).
    int getEnergyClaimNotification() const { return energyClaimNotification_; }
    int getShopNotification() const { return shopNotification_; }
    int getEnergyFullNotification() const { return energyFullNotification_; }

private:
    friend class hollin::Singleton<GameManage>;
    GameManage();
    ~GameManage() override;


    float accumulatedTime_ = 0.f;
    float secondsPerRecovery_ = 0.f;
    float recoveryValue_ = 0.f;
    // Server seconds at which the next regeneration step is due.
    long nextRecoveryTime_ = 0;
    // Device seconds when the game went to the background.
    long backgroundTime_ = 0;
    int energyClaimNotification_ = -1;
    int shopNotification_ = -1;
    int energyFullNotification_ = -1;
    // The clock observer of the daily reset (0: none).
    unsigned int resetObserver_ = 0;
    // The pending recharges go to the server once per login, however often
    // the main page is shown.
    bool rechargesResent_ = false;
};
