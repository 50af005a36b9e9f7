#include "newBattle/BattleSkillMap.h"

namespace {
hollin::Singleton<BattleSkillMap> gSkills{"BattleSkillMap", hollin::ResetOrder::BattleSkillMap};
}

BattleSkillMap* BattleSkillMap::getInstance() { return gSkills.get(); }
void BattleSkillMap::destroyInstance() { gSkills.drop(); }

BattleSkillInfo BattleSkillMap::getSkill(int /*id*/) const {
    BattleSkillInfo plain;
    plain.attackAction = kPlainAttackAction;
    return plain;
}
