// The model of the running PVE battle and the owner of its server protocol:
// it starts a battle ("user/creatbattle_pve1"), resumes one the server still
// holds, sends each round ("user/battle_pve1"), asks for event scores
// ("user/getscores"), ends ("user/endbattle") and cancels
// ("user/cancelbattle1") it, parses every reply, keeps the state of the player
// unit and the three enemy slots, the hand text, SP, rounds and score
// counters, and hands each reply to the battle layer as a signal.
//
// Every round reply is an attack script: records cut at '|', fields cut at
// '#', field 0 the record code. The parser fills the round queues that the
// battle layer pops while it plays the round.
//
// The tutorial battle (id 10000) never reaches the server: its replies are
// the lines of "battleTutorial.xml", in order (CBattleTutorial).
//
// Replies are outside input: a record with missing fields reads them as 0 or
// "", and a record that names a unit, slot or round the battle cannot have is
// logged with the battle's tag and skipped; the rest of the reply still
// applies.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "newBattle/BattleRecords.h"
#include "newBattle/Poker.h"
#include "newBattle/PokerType.h"

class CBattle;
struct WebResponseInfo;

// What the battle model reads and changes of the battle hand. The hand
// manager of the battle screen is the hand; it tells the model while it
// lives (NewBattleData::setHand).
class BattleHand {
public:
    virtual ~BattleHand() = default;
    // The number of cards currently selected.
    virtual int getSelectedCount() const = 0;
    // The server's hand type of the round (code 6), without reclassifying.
    virtual void setCurrentPokerType(POKER_TYPE type) = 0;
    // Marks every selected card that matches no listed card (troop id and value) as not counted.
    virtual void generateUselessList(std::vector<Poker>& cards) = 0;
};

class NewBattleData : public engine::Ref {
public:
    static constexpr int kTutorialStageId = 10000;
    // The next round that marks a cleared battle.
    static constexpr int kBattleWon = 100;
    static constexpr int kMinNewBattleFields = 11;
    static constexpr int kMinExistBattleFields = 29;
    // The request kind under which the catalogue hands over the answers of
    // the challenge battle creation.
    static constexpr int kCreateChallengeBattleKind = 17;

    // What the next wave puts into one enemy slot (code 7).
    struct NextRoundInfo {
        int enemyId = 0;  // 0: the slot keeps its state
        int countdown = 0;
    };

    // The model singleton, created on first use.
    static NewBattleData* getInstance();
    static bool hasInstance();
    // Deletes the model; the next getInstance creates an empty one.
    static void destroyInstance();
    // The next hit id of the process-wide hit counter (the arena replay numbers its hits with it).
    static int nextHitId();

    // ---- Lifecycle ----
    // Empties the model unless it was already emptied since the last reset.
    void init();
    // Empties the model (the battle screen was left).
    void reset();
    // Starts the model on a battle of the table; false while a battle runs or
    // for an id the battle table does not know.
    bool initBattle(int id);
    // An arena replay: an empty model in battle.
    void initPVP();

    bool isInBattle() const { return inBattle_; }
    int getBattleId() const { return battleId_; }
    int getCurrentRound() const { return currentRound_; }
    int getNextRound() const { return nextRound_; }
    // The battle's number of rounds is the current round + 1.
    bool isLastRound() const;
    // 0 no battle, 2 the player's HP is gone, 4 a score battle whose enemy
    // fled, 3 the wave is over (next round set), 1 the battle goes on.
    int queryRoundState() const;
    // Starts the next wave: the round number moves on and the slots the
    // next-wave table names get fresh enemies.
    void initNextRound();

    // ---- Requests (with the busy indicator; replies go to requestCallback) ----
    void requestBattleStart(int id);
    // The round: "stage", "poke" and "enemy" as the battle layer builds them.
    void requestAttack(const std::map<std::string, std::string>& parameters);
    void requestExit();
    void requestBattleScore();
    void requestBattleEnd();
    // Parses a reply by its request's signal (17 creation, 18 round, 19
    // cancel, 23 score, 24 end) and tells the battle layer.
    void requestCallback(int signal, const WebResponseInfo& reply);

    // ---- Reply parsers ----
    // The creation reply: battle id, hand, player HP, three enemy ids, three
    // countdowns, friend ids, multiply [, SP]. Fewer than 11 fields: false.
    bool parseNewBattle(const std::string& payload);
    // The unfinished battle: the whole "User/GetBattle" reply (field 0 is the
    // status), 29 fields or more; resumes it and signals the battle layer.
    bool parseExistBattle(const std::string& text);
    // One round's attack script; true when every record was accepted.
    bool parseAttack(const std::string& script);
    // The friend-assist reply (whole text); once per battle.
    bool parseFriendAttack(const std::string& raw);
    // The event score reply: total and cards, '#'-separated.
    bool parseBattleScore(const std::string& payload);
    // The end reply: books the clear (and the medal) and opens the victory screen.
    bool parseBattleEnd(const std::string& payload);
    bool parseExit(const std::string& payload);

    // Fills the attack's skill timeline, troop type and attacker style from
    // its unit and the record's skill number; false for a unit id that is no
    // general, troop or enemy.
    bool parseAttackSkill(BattleUnitAttackInfo& info, int skill);
    // The next attack index of the battle (the first is 1).
    int stackAttackId();

    // ---- Round queues ----
    BattleUnitAttackInfo popPlayerAttackInfo();
    BattleUnitAttackInfo popEnemyAttackInfo();
    bool isPlayerAttackFinished() const { return playerAttacks_.empty(); }
    bool isEnemyAttackFinished() const { return enemyAttacks_.empty(); }
    BattleUnitAttackInfluence popBeforePlayerAttack();
    BattleUnitAttackInfluence popBeforeEnemyAttack();
    BattleUnitAttackInfluence popAfterAllAttack();
    bool isBeforePlayerAttackFinish() const { return beforePlayer_.empty(); }
    bool isBeforeEnemyAttackFinish() const { return beforeEnemy_.empty(); }
    bool isAfterAllAttackFinish() const { return afterAll_.empty(); }
    // The state of a location; a location without one gives the 9999 state.
    BattleUnitStateInfo& getState(int location);
    const std::map<int, BattleUnitStateInfo>& getStates() const { return states_; }
    void addBuffData(int location, int id, const std::string& text, int value);
    const std::map<int, std::vector<BattleBuffData>>& getBuffData() const { return buffData_; }
    // Empties every round queue and sets the round's SP change to 0.
    void clearAttackInfo();
    // The cards of the round (card texts of three numbers): new cards for the
    // hand (code 2) and the replacements of destroyed cards (code 24).
    std::vector<std::string>& getNewPokers() { return newPokers_; }
    std::vector<std::string>& getExtraPokers() { return extraPokers_; }
    const std::map<int, NextRoundInfo>& getNextRoundInfo() const { return nextWave_; }
    // The kill score of a location (code 28), 0 when none came.
    unsigned getKillScore(int location) const;

    // ---- Values ----
    const CBattle* getBattle() const { return battle_; }
    virtual bool getFriendAttackFired() const { return friendAttackFired_; }
    virtual void setFriendAttackFired(bool fired) { friendAttackFired_ = fired; }
    virtual const std::string& getBattleCheckValue() const { return checkValue_; }
    virtual void setBattleCheckValue(const std::string& text) { checkValue_ = text; }
    virtual int getSPAdd() const { return spAdd_; }
    virtual const std::string& getPokerList() const { return pokerList_; }
    virtual bool getIsScoreBattle() const { return isScoreBattle_; }
    virtual bool getIsEnemyFlee() const { return enemyFled_; }
    virtual int getPokerUsedCount() const { return pokerUsedCount_; }
    // The player's SP, kept within 0..100.
    int getCurrentSP() const { return sp_; }
    void setCurrentSP(int sp);
    void setSPAdd(int add) { spAdd_ = add; }
    const std::vector<int>& getFriendIds() const { return friendIds_; }
    bool getFriendRound() const { return friendRound_; }
    int getEnemyKillScore() const { return enemyKillScore_; }
    void setEnemyKillScore(int score) { enemyKillScore_ = score; }
    int getTotalMultiply() const { return totalMultiply_; }
    void setTotalMultiply(int multiply) { totalMultiply_ = multiply; }
    int getCurrentMultiply() const { return currentMultiply_; }
    void setCurrentMultiply(int multiply) { currentMultiply_ = multiply; }
    int getNextMultiply() const { return nextMultiply_; }
    int getScore() const { return score_; }
    void setScore(int score) { score_ = score; }

    // The hand the round scripts read and mark; none outside the battle screen.
    void setHand(BattleHand* hand) { hand_ = hand; }
    BattleHand* getHand() const { return hand_; }

private:
    friend class hollin::Singleton<NewBattleData>;
    NewBattleData();

    // A fresh state for an enemy of the table in a slot; false (and no
    // state) for an enemy id the table does not know.
    bool makeEnemyState(int slot, int enemyId, int countdown, BattleUnitStateInfo& out) const;
    int sideOf(int location) const;
    void applyCreationFailure(const WebResponseInfo& reply);
    void askForOpenBattle();
    void signalLayer(int signal);
    // The tutorial's next script line, handed to requestCallback on the
    // battle layer's clock.
    void answerFromTutorial(int signal);
    void send(const std::string& path, int signal, const std::map<std::string, std::string>& parameters = {});

    // The parse of one attack script, with a handler per record code.
    class AttackScript;

    bool friendAttackFired_ = false;
    bool initialised_ = false;
    bool inBattle_ = false;
    int attackCounter_ = 0;
    int battleId_ = -1;
    int currentRound_ = 0;
    int nextRound_ = 0;
    int sp_ = 0;
    std::string checkValue_;
    int spAdd_ = 0;
    std::string pokerList_;
    const CBattle* battle_ = nullptr;
    std::vector<int> friendIds_;
    bool friendRound_ = false;
    std::map<int, BattleUnitStateInfo> states_;
    std::deque<BattleUnitAttackInfo> playerAttacks_;
    std::deque<BattleUnitAttackInfo> enemyAttacks_;
    std::deque<BattleUnitAttackInfluence> beforePlayer_;
    std::deque<BattleUnitAttackInfluence> beforeEnemy_;
    std::deque<BattleUnitAttackInfluence> afterAll_;
    std::vector<std::string> newPokers_;
    std::vector<std::string> extraPokers_;
    std::map<int, std::vector<BattleBuffData>> buffData_;
    std::map<int, NextRoundInfo> nextWave_;
    std::map<int, unsigned> killScores_;
    int enemyKillScore_ = 0;
    int totalMultiply_ = 0;
    int score_ = 0;
    int currentMultiply_ = 0;
    int nextMultiply_ = 0;
    bool isScoreBattle_ = false;
    bool enemyFled_ = false;
    int pokerUsedCount_ = 0;
    BattleHand* hand_ = nullptr;
};
