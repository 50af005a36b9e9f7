// The battle's effect tables are read once per process; tests drop them so
// that each case reads the files its search paths name.
#pragma once

#include "newBattle/BattleBuffSprite.h"
#include "newBattle/BattleShakeScreen.h"
#include "newBattle/BattleSkillMap.h"
#include "newBattle/NewBattleBuff.h"
#include "newBattle/NewSKEffectSprite.h"

namespace battletest {

inline void dropEffectTables() {
    BattleSkillMap::destroyInstance();
    BattleEffectMap::destroyInstance();
    BattleShakeMap::destroyInstance();
    NewBattleBuffMap::destroyInstance();
    BattleBuffEffectMap::destroyInstance();
}

}  // namespace battletest
