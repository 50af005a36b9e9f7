// The records of a battle round, filled from the server's attack script and
// shared by the PVE battle and the arena replay: who attacks with which
// skill, whom each hit strikes and for how much, the side effects shown
// around the attacks, the state of every unit and the buff events. The
// client never computes damage; the battle layer plays these records out.
#pragma once

#include <map>
#include <string>
#include <vector>

// A unit's place on the battle field. The player's army is one unit (-1);
// -2 and -3 are where a player attacker steps forward to face the enemy of the
// top or bottom row; 0, 1 and 2 are the enemy slots (1 the boss slot in the
// last round); 9999 is no unit, or the whole side.
enum BattleUnitLocation : int {
    BattleUnitLocation_PlayerBottom = -3,
    BattleUnitLocation_PlayerTop = -2,
    BattleUnitLocation_Player = -1,
    BattleUnitLocation_Enemy0 = 0,
    BattleUnitLocation_Enemy1 = 1,
    BattleUnitLocation_Enemy2 = 2,
    BattleUnitLocation_OutsideBattle = 9999,
};

// Whether a location is one of the three enemy slots.
inline bool isEnemySlot(int location) { return location >= 0 && location <= 2; }

// The side of a unit: an enemy is the boss exactly when the battle is in its
// last round and the enemy stands in slot 1.
enum BattleUnitFlag : int {
    BattleUnitFlag_None = 0,
    BattleUnitFlag_Player = 1,
    BattleUnitFlag_Boss = 2,
    BattleUnitFlag_Enemy = 3,
};

// One hit on one target: a positive value is damage, a negative one healing.
// Hit ids come from one counter for the whole process, so they are unique and
// increasing across rounds and battles.
struct HitValue {
    int hitId = 0;
    int value = 0;
};

// Everything one attack does to one target.
struct BattleDamageInfo {
    std::vector<HitValue> hits;
    bool dead = false;   // the target dies from this attack
    bool drain = false;  // the hits take HP for the attacker
};

// A side effect shown before, during or after attacks. Types:
//  1 a buff is added (codes 29, 34: "id;1" or "id;2")   2 a buff starts ("id;turns")
//  3 a buff expires ("id")        4 an enemy's countdown ("value")
//  5 SP gained ("value")          6 SP lost ("value")
//  8 cards destroyed ("count")    10 a buff progresses ("a;b")   11 card states ("state$i,j,...")
// A pop from an empty queue gives type 0, "" and 9999.
struct BattleUnitAttackInfluence {
    int type = 0;
    std::string text;
    int location = BattleUnitLocation_OutsideBattle;
};

// One queued attack.
struct BattleUnitAttackInfo {
    // attackKind values.
    static constexpr int kNoAttack = 0;  // what a pop from an empty queue gives
    static constexpr int kNormal = 1;
    static constexpr int kSpecial = 2;  // a player attack of server kind 2 or 3
    static constexpr int kSkipped = 3;  // the attacker lost its turn (code 17)

    int attackIndex = 0;
    int unitId = 0;  // 110001-120000 a general, 120001-1000000 a troop, above an enemy
    int attackKind = kNoAttack;
    int location = 0;  // where the attacker stands while attacking
    int side = BattleUnitFlag_None;
    int cardValue = 0;  // player attacks: the value of the card played for it (0 any card of the unit)
    int skillAnimationId = 0;
    bool sequential = false;
    float delay = 0.f;
    bool showSkillName = false;
    std::vector<BattleUnitAttackInfluence> beforeHits;
    std::vector<BattleUnitAttackInfluence> afterHits;
    std::map<int, BattleDamageInfo> targets;  // by location
    int troopType = 0;
};

struct BattleBuffInfo {
    int buffId = 0;
    int turns = 0;
};

// The state of one unit.
struct BattleUnitStateInfo {
    int location = BattleUnitLocation_OutsideBattle;
    int side = BattleUnitFlag_None;
    int hp = 0;  // 0 or less: dead
    int maxHp = 0;
    int countdown = 0;  // rounds until the enemy attacks
    int level = 0;      // the enemy's skill level
    int unitId = 0;     // the player: the focused legion's first general; an enemy: its id
    std::vector<BattleBuffInfo> buffs;
};

// A buff event of the round for one location.
struct BattleBuffData {
    static constexpr int kDiesOfIt = 99;

    int id = 0;
    std::string text;
    int value = 0;  // 99 when the unit dies of this buff (code 14); the hit id for codes 30 to 32
};

// What the next wave puts into the battle's per-slot table.
struct NextRoundInfo {
    int enemyId = 0;  // 0: the slot stays as it is
    int countdown = 0;
};
