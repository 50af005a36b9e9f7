// The shared static tables, each created (and its file loaded) on the first
// call of its accessor and kept for the process. `reset` drops them all so
// that the next use reads the files again (used between test cases).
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

    // Deletes the thirteen tables above.
    static void reset();
    // Deletes every static table of the game, those above and the ones behind
    // their own Self(): strategies, figures, buffs, weekday sets, assist
    // generals, VIP levels, pay items, notices and the configuration.
    static void resetAllTables();

    GameData() = delete;
};
