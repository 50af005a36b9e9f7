// The skill timelines of the battle: for one skill animation id, which attack
// animation the attacker plays, how it walks to its place and where that
// place is. For now the table holds no rows: every id gets the plain skill
// (one attack animation, no triggers), so an attack plays its first attack
// animation and is over when that animation ends. The table file and its
// triggers join this class later with the same signatures.
#pragma once

#include <string>

#include "base/Singleton.h"

struct BattleSkillInfo {
    int attackAction = 0;  // an attack state above 10000; 0: the skill has no attack
    int moveAction = 0;    // the state played while walking; 0: the ordinary move
    int position = 2;      // the kind of place the attacker walks to
    bool isHideSprite = false;
    std::string skillName;
};

class BattleSkillMap {
public:
    // The attack state of the plain skill.
    static constexpr int kPlainAttackAction = 10001;

    static BattleSkillMap* getInstance();
    static void destroyInstance();

    BattleSkillInfo getSkill(int id) const;

private:
    friend class hollin::Singleton<BattleSkillMap>;
    BattleSkillMap() = default;
};
