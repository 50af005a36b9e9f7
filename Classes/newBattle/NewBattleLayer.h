// The battle screen: one layer for the whole process, which the battle scene
// shows while a battle runs. It owns the battle field (eight stacked
// sub-layers, the units with their figures and state bars, the background),
// the HUD, the hand manager, its own delayed-callback clock and the round
// state machine. Everything that happens in a battle reaches it as a signal
// (handleSignal): the model's parsed replies, the player's buttons, the
// figures' reports and the playback's own steps, which it posts to itself
// on its clock. Its state decides whether a signal acts or is dropped.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Scene.h"
#include "newBattle/AutoBattle.h"
#include "newBattle/BattleRecords.h"
#include "newBattle/BattleSignal.h"
#include "newBattle/BattleUnit.h"
#include "newBattle/PokerType.h"

class BattleSKPlayerSprite;
class CPoker;
class CPokerManager;
class NewBattleData;
class NewBattleUI;
class SKAnimationSprite;
namespace engine {
class LabelBMFont;
class LabelTTF;
}

// An attack being played: its figure (held) and a copy of the attack.
struct BattleAttacker {
    engine::RefPtr<BattleSKPlayerSprite> figure;
    BattleUnitAttackInfo info;
};

class NewBattleLayer : public engine::Layer {
public:
    static constexpr int kModePVE = 1;
    // The arena replay mode (its background atlas is "bg_court").
    static constexpr int kModeArenaReplay = 2;
    static constexpr int kSubLayerCount = 8;
    // Delays below this run at once.
    static constexpr float kImmediate = 0.01f;
    // The delay that leaves an animation's own callback: the next frame.
    static constexpr float kNextFrame = 0.011f;
    static constexpr int kTouchPriority = static_cast<int>(0x80002713);
    static constexpr int kCoverTag = 1234321;

    // The layer singleton, created on first use and retained until destroyInstance.
    static NewBattleLayer* getInstance();
    static bool hasInstance();
    static void destroyInstance();

    // Where the signals go: the layer's own state machine. Tests of the
    // battle model replace it to see what the model tells the layer.
    static hollin::Seam<void(int, const std::vector<engine::Ref*>&)>& signalSink();
    // Starts the playback of a turn; replaced the same way.
    static hollin::Seam<void()>& fightStarter();
    // The arena replay's director (BattlePVPLayer): the figures' reports of
    // its states 6 and 9 (signal, key, figure), and its unit of a location.
    // The defaults reach the replay layer; tests replace them.
    struct ArenaHooks {
        hollin::Seam<void(int, unsigned, BattleSKPlayerSprite*)> signal{"NewBattleLayer arenaSignal", nullptr};
        hollin::Seam<BattleUnit(int)> unit{"NewBattleLayer arenaUnit", nullptr};
    };
    static ArenaHooks& arena();
    // Runs the auto battle's choice of a turn: by default on a new detached
    // thread. Tests replace it to keep the thread and wait for it.
    static hollin::Seam<void(std::function<void()>)>& autoWorker();

    const char* getDescriptionClass() const override { return "NewBattleLayer"; }
    std::string getDescriptionDetail() const override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Advances the clock.
    void update(float dt) override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override;

    virtual int getBattleMode() const { return battleMode_; }
    virtual void setBattleMode(int mode) { battleMode_ = mode; }
    virtual int getCurrentTarget() const { return currentTarget_; }

    // The sub-layer with that index (0 to 7), or null.
    engine::Node* getLayerByIndex(int index) const;
    // The empty node the screen shake runs its actions on.
    engine::Node* getRunnerNode() const { return runnerNode_; }

    // The process-wide touch-block counter: never below 0.
    static void blockTouch();
    static void resumeTouch();
    static int getTouchBlockCount();

    // ---- The clock ----
    // Runs `callback` after `delay` seconds of the layer's clock (at once,
    // returning 0, below 0.01 s); a repeating entry fires every `delay`.
    unsigned delayCallback(float delay, std::function<void()> callback, bool repeat = false);
    // Empties the units (without touching their nodes), the attackers, the
    // clock and the flags.
    void clearBattleStack();
    size_t getClockEntryCount() const { return delayCallbacks_.size(); }

    // ---- Units ----
    BattleUnit getBattleUnit(int location) const;
    void addBattleUnit(int location, const BattleUnit& unit);
    void clearBattleUnit();
    const std::map<int, BattleUnit>& getUnits() const { return units_; }
    void changeBattleBg();
    engine::Node* getBackground() const { return background_; }
    NewBattleUI* getBattleUI() const { return battleUI_; }
    CPokerManager* getPokerManager() const { return pokerManager_; }
    void hideExitButton(bool permanent);
    void resumeExitButton();

    // ---- The state machine ----
    void handleSignal(int signal, const std::vector<engine::Ref*>& arguments = {});
    void changeBattleState(int state);
    int getBattleState() const { return state_; }
    void addSignalCount(int signal);
    bool delAndCheckSignalCount(int signal);
    int getFlag(int key);
    void setFlag(int key, int value) { flags_[key] = value; }
    static int altFlagKey(int signal, int index) { return signal * 65536 + index; }
    void clickAttack();
    void exitBattle();
    void requestSelectPokerAttack(const std::string& indices);
    void requestExit();
    void cancelExit();
    // Back to the main scene: state 0, then the window manager switches.
    void doExit();
    void requestEndBattle();
    // The server refused the round (BS_ATTACK), the score or the end request
    // for good: the player is told and can go on choosing cards (a round) or
    // leave (the battle's end), instead of waiting.
    void requestRefused(int signal);
    void fightEnd();

    // ---- Playback ----
    void startFight();
    // The hand-type animation's attack point: the sound and the bursts on the played cards.
    void firePokerEffect();
    // The speed lines of a hand of level 2 or 3; recoverBattleBackground takes them away.
    void fadeBattleBackground(int level);
    void recoverBattleBackground();
    // The skill-name banner: opened by an attack that shows its skill name,
    // closed by the same attack (the arena replay uses it too).
    void addSkillName(const std::string& name, unsigned index);
    void removeSkillName(unsigned index);
    SKAnimationSprite* getSkillBanner() const { return skillBanner_; }
    const std::string& getSkillBannerText() const;
    // Score battles: a kill's points fly to the score; the score and count
    // labels show their values one after the other.
    void addEnemyKillScore(const engine::Vec2& point, unsigned value);
    void addCurrentMultiply(int v);
    void addTotalMultiply(int v);
    void updateScoreLabel(engine::LabelBMFont* label, unsigned value);
    // The panel of a long-pressed card of the hand (the observers of
    // "PokerLongTouchInEvent304" and "PokerLongTouchOutEvent378", whose
    // object is the card's index).
    void showCardInfo(engine::Ref* object);
    void hideCardInfo(engine::Ref* object);
    engine::Node* getCardInfoPanel() const { return cardInfo_; }
    int getCardInfoIndex() const { return cardInfoIndex_; }
    // What the screen shows of a visit, forgotten as the screen is left (the
    // arena replay releases the first part itself).
    void releaseBattleUIPVP();
    void releaseBattleUI();
    BattleAttacker getInfo(unsigned index) const;
    const std::map<unsigned, BattleAttacker>& getAttackers() const { return attackers_; }
    int calculateScore() const;

    // ---- Auto battle ----
    using AutoAttackStep = AutoBattle::Step;
    virtual bool getAutoAttackFlag() const { return autoAttackFlag_ && autoAttackEnable_; }
    virtual void setAutoAttackFlag(bool on);
    virtual bool getAutoAttackEnable() const { return autoAttackEnable_; }
    virtual void setAutoAttackEnable(bool on) { autoAttackEnable_ = on; }
    virtual AutoAttackStep getAutoAttackStep() const { return autoAttackStep_; }
    virtual void setAutoAttackStep(AutoAttackStep step) { autoAttackStep_ = step; }
    virtual std::vector<CPoker*> getAutoSelectList() const { return autoSelectList_; }
    virtual void setAutoSelectList(const std::vector<CPoker*>& cards) { autoSelectList_ = cards; }
    // Hides the auto button for this visit; auto battle is not allowed in it.
    void hideAutoButton();
    unsigned getAutoTickId() const { return autoTickId_; }

private:
    friend class hollin::Singleton<NewBattleLayer>;
    NewBattleLayer() = default;

    struct DelayCallback {
        float delay = 0.f;
        float start = 0.f;
        std::function<void()> callback;
        bool repeat = false;
    };

    // The state machine's own handling (the production signal sink): one
    // handler per state that acts on signals.
    void dispatchSignal(int signal, const std::vector<engine::Ref*>& arguments);
    void idleSignal(int signal, const std::vector<engine::Ref*>& arguments);
    void unitsEnterSignal(int signal, const std::vector<engine::Ref*>& arguments);
    void chooseSignal(int signal, const std::vector<engine::Ref*>& arguments);
    void waitServerSignal(int signal, const std::vector<engine::Ref*>& arguments);
    void arenaSignal(int signal, const std::vector<engine::Ref*>& arguments);
    // The playback's steps (state 4), one handler per signal.
    void playbackSignal(int signal, const std::vector<engine::Ref*>& arguments);
    // The round request of the chosen cards and target.
    void sendRound();
    void post(float delay, int signal, int index = 0);
    bool isPVE() const { return battleMode_ == kModePVE; }

    // Waves and turns.
    void battleUIFadeIn();
    void battleUIFadeOut();
    void newRoundStart();
    void addBattleUnit();
    void unitArrived(BattleSKPlayerSprite* figure);
    void callBattleDialog();
    void fromStartToFlushPoker();
    void flushNewPokerToHand();
    void fromFlushPokerToIdle();
    void showNewRoundAlert();
    // A skeleton animation of the player's language at the screen's centre on a sub-layer.
    SKAnimationSprite* addLanguageAnimation(const std::string& name, const std::string& atlas, int subLayer, int z);
    void gotoNextRound();
    void enemyFlee();
    void showRewardView();
    void showFailedView();
    void openExitQuestion();

    // Playback steps.
    void beginFight();
    // The hand's effect level as the card flights and the kill-score numbers
    // show it, 1 to 3: a hand type the table has no row for (a single card,
    // level -1) shows as the lowest.
    int effectLevel() const;
    void beforePlayerAttack();
    void attackerStarted(unsigned index);
    void placeAttacker(unsigned index);
    void attackMoved(unsigned index);
    void attackerGone(unsigned index);
    void attackerInPosition(unsigned index);
    void attackerAttack(unsigned index);
    // Plays the next influence before (5) or after (6) an attacker's hits, or goes on.
    void playAttackerHits(unsigned index, int signal);
    void addPokerSP();
    void startPokerSend();
    void playQueue(int signal);
    void startPlayerFight();
    void addPlayerAttacker();
    void beforeEnemyAttack();
    void startEnemyFight();
    void runEnemyAttacker();
    void afterAllAttack();
    void attackerStart(unsigned index);
    void sendPoker(unsigned index);
    void attackerBeforeAttack(unsigned index);
    void attackerMove(unsigned index);
    void attackerAfterAttack(unsigned index);
    void attackerFinish(unsigned index);
    void checkAttackCounter(unsigned index);
    void callNextAttacker(int side);
    void unitDied(BattleSKPlayerSprite* figure);
    void influenceAction(const BattleUnitAttackInfluence& influence, int signal, unsigned index);
    void updateLabels();
    void showSkillName(unsigned index, const std::string& name);

    int battleMode_ = 0;
    int state_ = LS_IDLE;
    CPokerManager* pokerManager_ = nullptr;  // retained while the screen is on
    NewBattleUI* battleUI_ = nullptr;
    std::vector<engine::Node*> subLayers_;
    engine::Node* runnerNode_ = nullptr;
    engine::Node* background_ = nullptr;
    std::map<int, BattleUnit> units_;
    std::map<unsigned, BattleAttacker> attackers_;
    std::map<unsigned, DelayCallback> delayCallbacks_;
    unsigned clockCounter_ = 0;
    float clockTotal_ = 0.f;
    unsigned clockGeneration_ = 0;  // grows with every clearBattleStack
    std::map<int, int> flags_;
    int currentTarget_ = 1;
    POKER_TYPE pokerType_ = EMPTY;
    int pokerLevel_ = 0;
    int playedCount_ = 0;
    bool firstDeal_ = true;
    bool exitLocked_ = false;
    bool alertPlaying_ = false;
    SKAnimationSprite* roundAlert_ = nullptr;
    SKAnimationSprite* handAnimation_ = nullptr;
    engine::Node* speedLineNode_ = nullptr;
    SKAnimationSprite* skillBanner_ = nullptr;
    engine::LabelTTF* skillLabel_ = nullptr;
    unsigned skillOwner_ = 0;
    bool skillOpening_ = false;
    bool skillClosing_ = false;
    std::map<engine::Node*, std::deque<unsigned>> scoreQueues_;
    engine::Node* cardInfo_ = nullptr;
    int cardInfoIndex_ = -1;
    bool initialised_ = false;

    // The auto battle: its tick and steps, and the slot through which the
    // worker hands its choice back (shared, so that a worker that outlives
    // the visit writes into a slot nobody reads any more).
    struct AutoResult {
        std::mutex mutex;
        unsigned run = 0;
        AutoBattle::Choice choice;
        bool ready = false;
    };
    void autoTick();
    void takeOverAutoChoice();
    void doAutoInit();
    void doAutoSelect();
    void doAutoFire();
    bool autoAttackFlag_ = false;
    bool autoAttackEnable_ = true;
    unsigned autoTickId_ = 0;
    AutoAttackStep autoAttackStep_ = AutoBattle::Step_Start;
    std::vector<CPoker*> autoSelectList_;  // cards of the hand, which holds them
    unsigned autoRun_ = 0;
    std::shared_ptr<AutoResult> autoResult_ = std::make_shared<AutoResult>();
};
