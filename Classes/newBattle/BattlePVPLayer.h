// The arena replay on the battle screen. An arena fight was computed by the
// game server; its script (model/PVPReplay.h) is read here and played on the
// battle layer in mode 2: the two lords' figures walk in, each round both
// hands are dealt face down, flipped and named, the first mover is shown, and
// each side's turn plays its card flights, attacks, hits, buffs and HP
// changes; then the victory or the defeat screen, which offers to watch
// again. A director of seven phases drives it (phase N is the battle layer's
// state N + 5); every wait runs on the battle layer's clock, so a paused
// layer pauses the replay, and every step that waits for a figure has a
// bound, so that a replay always ends.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Scene.h"
#include "model/PVPReplay.h"
#include "newBattle/BattleRecords.h"
#include "newBattle/BattleUnit.h"
#include "newBattle/NewBattleLayer.h"

class BattleSKPlayerSprite;
class NewBattleUnitStateBar;
class NewBattleLayer;
namespace engine {
class Sprite;
}

enum DirectorStatePVP : int {
    DirectorStatePVP_None = 0,
    DirectorStatePVP_Start = 1,
    DirectorStatePVP_RoundBegin = 2,
    DirectorStatePVP_StartTurn = 3,
    DirectorStatePVP_Attack = 4,
    DirectorStatePVP_EndTurn = 5,
    DirectorStatePVP_RoundEnd = 6,
    DirectorStatePVP_Result = 7,
};

// One card of a side's hand in the replay: its face, its back and the effect
// of the side's card state on top.
class PokerPVP : public engine::Node {
public:
    static PokerPVP* create(int posIndex, int location);
    const char* getDescriptionClass() const override { return "PokerPVP"; }

    // Where card i starts (off screen) and where it lies in its side's row.
    static engine::Vec2 startPoint(int posIndex, int location);
    static engine::Vec2 stackPoint(int posIndex, int location);

    // Shows the card of the hand, face down at its start point.
    void changePoker(int type, int level, const pvp::ReplayCard& card);
    void disablePoker();
    void enablePoker();
    void moveToStack();
    void flipCard();
    void reactToPattern();
    // 0 none; 40 and 60 show effect 140000 + state, others 240000 + state.
    void setPokerState(int state);

    virtual bool getIsEnable() const { return enabled_; }
    virtual int getPokerPattern() const { return type_; }
    virtual int getPokerLevel() const { return level_; }
    virtual int getPosIndex() const { return posIndex_; }
    virtual int getLocation() const { return location_; }
    const pvp::ReplayCard& getCard() const { return card_; }
    bool getIsServed() const { return served_; }
    void setIsServed(bool served) { served_ = served; }
    bool isFaceUp() const { return faceUp_; }
    int getPokerState() const { return state_; }

private:
    friend struct engine::MakeAccess;
    PokerPVP() = default;
    void buildFace();

    int posIndex_ = 0;
    int location_ = 0;
    int type_ = 0;
    int level_ = 0;
    bool enabled_ = false;
    bool served_ = false;
    bool faceUp_ = false;
    int state_ = 0;
    pvp::ReplayCard card_;
    engine::Node* face_ = nullptr;
    engine::Sprite* back_ = nullptr;
    engine::Node* effect_ = nullptr;
};

class BattlePVPLayer : public engine::Layer {
public:
    // Tags of what the replay puts on the battle layer.
    static constexpr int kDimTag = 34562;
    static constexpr int kSkipDialogTag = 34056;
    static constexpr int kDialogPriority = static_cast<int>(0x80000067);
    // The longest wait for a figure's report before the replay goes on.
    static constexpr float kFigureBound = 8.f;

    // The replay layer, created on first use and kept for the process.
    static BattlePVPLayer* getInstance();
    static bool hasInstance();
    static void destroyInstance();

    // What a test watches: each phase the director enters, and each
    // influence played (type, location, text). Empty by default.
    struct Watch {
        hollin::Seam<void(int phase)> phase{"BattlePVPLayer phase", nullptr};
        hollin::Seam<void(int type, int location, const std::string& text)> influence{"BattlePVPLayer influence",
                                                                                      nullptr};
    };
    static Watch& watch();

    const char* getDescriptionClass() const override { return "BattlePVPLayer"; }
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Reads a script (the player's user id from the profile). Clears what the
    // replay showed on the battle layer and the playback. True when the whole
    // script was read.
    bool parsePVPData(const std::string& script);
    // Plays the parsed replay: mode 2 on the battle layer, then the battle
    // scene. A script that was not read whole is not played: its outcome is
    // told in a toast, and false returned.
    bool switchToPVP();
    const pvp::Replay& getReplay() const { return replay_; }
    bool isParsed() const { return parsed_; }
    int getParseCount() const { return parseCount_; }

    // Queries of the parsed data.
    pvp::ReplayPlayer getInfo(int side) const { return replay_.info(side); }
    pvp::ReplayPlayer getInfoAt(int location) const { return replay_.infoAt(location); }
    std::pair<int, int> getResult(int side) const { return replay_.result(side); }
    virtual int getPVPTime() const { return replay_.time; }
    virtual void setPVPTime(int time) { replay_.time = time; }
    int getLocationByPlayer(int side) const { return replay_.locationOf(side); }
    int getPlayerByLocation(int location) const { return replay_.playerAt(location); }
    virtual int getOwnPlayer() const { return replay_.ownSide; }
    virtual int getCurrentRound() const { return round_; }
    virtual int getCurrentPlayer() const { return current_; }
    virtual int getCurrentState() const { return state_; }

    // The director.
    void director(int phase);
    // The battle layer's reports (states 6 and 9) and the figures' buffs.
    void battleSignal(int signal, unsigned index, BattleSKPlayerSprite* figure);
    void playerInPosition(BattleSKPlayerSprite* figure);
    void unitInPosition(unsigned index);
    void unitAttackMoveDone(unsigned index);
    void unitAttackFinish(unsigned index);
    void unitDisappear(unsigned index);
    void playerDead(BattleSKPlayerSprite* figure);
    void addPokerState(int location, int state);
    void delPokerState(int location, int state);
    // The unit standing for a side's location (-1, 1) while a replay plays.
    BattleUnit unitAt(int location) const;
    // The current player's cards whose hand index is each of the indexes, in their order.
    std::vector<PokerPVP*> getPokerListByIndex(const std::vector<int>& indexes) const;
    const std::vector<engine::RefPtr<PokerPVP>>& getPokers(int side) const;

    // The skip button and its dialog.
    void requestExit();
    void doExit();
    void cancelExit();
    bool isPaused() const { return paused_; }
    // Watch again: the same parsed fight from round 1.
    void replay();
    // Leaves the replay for the main scene (only for a script read whole).
    void exit();

    // The design point of a place kind at a location in the replay.
    static engine::Vec2 replayPosition(int location, int kind);

private:
    friend class hollin::Singleton<BattlePVPLayer>;
    BattlePVPLayer() = default;

    NewBattleLayer* battle() const;
    void clearPlayback();
    void decorateBattleUI();
    void initPlayer(int side);
    void initPoker();
    void resetPokerData();
    void showRound();
    void movePoker();
    void showPoker();
    void showPattern();
    void patternEnded();
    void checkFirstAttack();
    void firstAttackShown();
    void attack();
    void addUnit();
    void sendUnitPoker(unsigned index);
    void beforeUnitAttack(unsigned index);
    void unitAttack(unsigned index);
    void afterUnitAttack(unsigned index);
    void endTurn();
    void showResult();
    // Plays influences one by one, then `then`; a result influence enters
    // the result instead.
    void influenceAction(std::vector<pvp::ReplayInfluence> list, std::function<void()> then);
    // Runs `fn` after `delay` on the battle layer's clock, unless a new
    // playback started meanwhile.
    void later(float delay, std::function<void()> fn);
    // A wait for a figure's report that ends by itself after kFigureBound.
    void bound(unsigned serial, std::function<void()> fn);
    const pvp::ReplayHand* handOf(int side) const;
    const pvp::ReplayTurn* turnOf(int side) const;
    int firstMover() const;
    BattleUnitAttackInfo convert(const pvp::ReplayAttack& attack) const;

    pvp::Replay replay_;
    bool parsed_ = false;
    int parseCount_ = 0;

    // Playback data.
    unsigned generation_ = 0;
    int round_ = -1;
    int current_ = 0;
    int state_ = DirectorStatePVP_None;
    std::map<unsigned, BattleAttacker> attackers_;
    std::map<unsigned, unsigned> attackerSerial_;
    size_t attacksStarted_ = 0;
    int handLevel_ = 0;
    std::vector<pvp::ReplayInfluence> startCopy_;
    std::vector<pvp::ReplayInfluence> endCopy_;
    bool resultShown_ = false;
    bool paused_ = false;
    int pendingBanners_ = 0;
    int pendingFigures_ = 0;
    unsigned serial_ = 0;
    std::map<int, std::vector<engine::RefPtr<PokerPVP>>> pokers_;
    std::map<int, int> pokerStates_;
    std::map<int, BattleUnit> players_;  // by location
    engine::Node* exitButton_ = nullptr;
};
