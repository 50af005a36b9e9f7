// The shared static tables, each created (and its file loaded) on the first
// call of its accessor and kept for the process. The registry drops them
// (SingletonRegistry::reset with ResetScope::Tables, or the process reset),
// and the next use reads the files again.
#pragma once

#include "data/CBattle.h"
#include "data/CGlobalConfig.h"
#include "data/CItem.h"
#include "data/CPeople.h"
#include "data/CProgressData.h"
#include "data/CScreenplay.h"
#include "data/CSkillData.h"
#include "data/CVipLevelData.h"

class GameData {
public:
    static CTroopData* TroopData();
    static CGeneralData* GeneralData();
    static CBattleData* BattleData();
    static CItemData* ItemData();
    static CScreenplayData* ScreenplayData();
    static CEventScreenplayData* EventScreenplayData();
    static CSystemUnlockData* SystemUnlockData();
    static CAccountLevelUpExpData* LevelUpExpData();
    static CPVPPointRewardData* PVPPointRewardData();
    static CPVPRankRewardData* PVPRankRewardData();
    static CExchangeData* ExchangeData();
    static CEnemyData* EnemyData();
    static CSkillData* SkillData();

    GameData() = delete;
};
