// The replay script of an arena fight, read into plain records.
//
// The game server computes an arena fight whole and sends it as one text:
// records joined by '|', fields by '#', field 0 the record's code. The
// reader below is a pure function of the text and the player's user id: the
// battle reports read players, winner, ranks and time from it, and the replay
// playback (newBattle/BattlePVPLayer) turns the same records into the
// battle's attack records. The text is outside input: a record that cannot be
// placed (a hit before any attack, a round resync beyond the rounds, a side
// the header did not name) is logged and stops the reading; what was read
// stays and `complete` stays false.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pvp {

// The two sides of a script, in the order of its header. The server writes
// them as 0 and 1 in most records.
enum PlayerTypePVP : int {
    PlayerTypePVP_None = 0,
    PlayerTypePVP_First = 1,
    PlayerTypePVP_Second = 2,
};

// Where the sides stand: the player's own side on the left.
constexpr int kOwnLocation = -1;
constexpr int kOtherLocation = 1;
constexpr int kNoLocation = 9999;
// The unit flags of the two sides in a replay.
constexpr int kOwnFlag = 4;
constexpr int kOtherFlag = 5;

// Influence types the replay uses.
constexpr int kInfluenceBuffTip = 1;  // "buff;kind": a buff shown with a miss kind
constexpr int kInfluenceBuffAdd = 2;  // "buff;value"
constexpr int kInfluenceBuffEnd = 3;  // "buff"
constexpr int kInfluenceHP = 9;       // "hp"
constexpr int kInfluenceResult = 13;  // the fight is over

struct ReplayPlayer {
    int location = kNoLocation;
    int flag = 0;
    int hp = -1;
    int maxHp = -1;
    int unitId = -1;  // the general whose figure and avatar stand for the player
    std::string name;
    int userId = -1;
};

struct ReplayCard {
    int troopId = 0;
    int generalId = 0;
    int value = 0;
    int state = 0;
    int index = 0;  // its place in the hand, from 0
};

struct ReplayHand {
    int type = 0;  // the hand type (the battle's POKER_TYPE)
    std::vector<ReplayCard> cards;
};

struct ReplayInfluence {
    int type = 0;
    std::string text;
    int location = kNoLocation;
};

struct ReplayHit {
    int number = 0;  // the hit's running number within the script, from 1
    int value = 0;   // damage above 0, healing below
};

struct ReplayDamage {
    std::vector<ReplayHit> hits;
    bool dead = false;
    bool drain = false;
};

struct ReplayAttack {
    static constexpr int kNormal = 1;
    static constexpr int kSpecial = 2;  // server kinds 2 and 3

    int unitId = 0;
    int attackKind = kNormal;
    int location = kNoLocation;  // the attacking side's
    int flag = 0;
    int cardValue = 0;  // 0: any card of the unit
    int skillId = 0;
    std::vector<ReplayInfluence> before;
    std::vector<ReplayInfluence> after;
    std::map<int, ReplayDamage> targets;  // by location
};

// One side's turn in one round.
struct ReplayTurn {
    std::vector<ReplayInfluence> start;
    std::vector<ReplayInfluence> end;
    std::vector<std::string> buffNotes;  // records 11-13 and 16-18 as they came
    std::vector<ReplayAttack> attacks;
};

struct Replay {
    std::map<int, ReplayPlayer> players;           // by side
    std::map<int, std::vector<ReplayHand>> hands;  // by side, one per round
    std::map<int, std::vector<ReplayTurn>> turns;  // by side, one per round
    std::vector<int> firstMovers;                  // by round
    std::map<int, std::pair<int, int>> results;    // by side: rank before, rank after
    int winner = PlayerTypePVP_None;
    int ownSide = PlayerTypePVP_None;
    int time = 0;
    int hits = 0;  // hit records read
    bool complete = false;

    int roundCount() const { return static_cast<int>(firstMovers.size()); }
    // The side's record, or the default record (name empty, ids and HP -1,
    // flag 0, location 9999).
    ReplayPlayer info(int side) const;
    // The record of the side at a location (-1 own, 1 other).
    ReplayPlayer infoAt(int location) const { return info(playerAt(location)); }
    // The side's (rank before, rank after), (0, 0) when the script has none.
    std::pair<int, int> result(int side) const;
    // -1 for the own side, 1 for the other, 9999 while no header was read.
    int locationOf(int side) const;
    // The own side for -1, the other for 1, else 0.
    int playerAt(int location) const;
    // The other side of 1 or 2, else 0.
    static int other(int side);
    // Whether the player's own side won.
    bool ownSideWon() const { return ownSide != PlayerTypePVP_None && winner == ownSide; }
};

// Reads a replay script for the player of that user id.
Replay parseReplay(const std::string& script, unsigned ownUserId);

}  // namespace pvp
