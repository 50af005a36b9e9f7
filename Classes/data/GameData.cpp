/*
 * Binds each GameData accessor to a singleton holder that is private to this file, so other code
 * reaches these holders through the accessors or the registry. A holder carries the table's name
 * and its own ResetOrder entry, and get() supplies the instance. Since a reset destroys the
 * tables, callers should ask the accessor again instead of keeping a table or row pointer across
 * one.
 */
#include "data/GameData.h"

namespace {
// A further table needs a holder here with its own ResetOrder value, plus an accessor declared in
// GameData.
hollin::Singleton<CTroopData> gTroops{"CTroopData", hollin::ResetOrder::CTroopData};
hollin::Singleton<CGeneralData> gGenerals{"CGeneralData", hollin::ResetOrder::CGeneralData};
hollin::Singleton<CBattleData> gBattles{"CBattleData", hollin::ResetOrder::CBattleData};
hollin::Singleton<CItemData> gItems{"CItemData", hollin::ResetOrder::CItemData};
hollin::Singleton<CScreenplayData> gScreenplays{"CScreenplayData", hollin::ResetOrder::CScreenplayData};
hollin::Singleton<CEventScreenplayData> gEventScreenplays{"CEventScreenplayData",
                                                          hollin::ResetOrder::CEventScreenplayData};
hollin::Singleton<CSystemUnlockData> gUnlocks{"CSystemUnlockData", hollin::ResetOrder::CSystemUnlockData};
hollin::Singleton<CAccountLevelUpExpData> gLevels{"CAccountLevelUpExpData", hollin::ResetOrder::CAccountLevelUpExpData};
hollin::Singleton<CPVPPointRewardData> gPointRewards{"CPVPPointRewardData", hollin::ResetOrder::CPVPPointRewardData};
hollin::Singleton<CPVPRankRewardData> gRankRewards{"CPVPRankRewardData", hollin::ResetOrder::CPVPRankRewardData};
hollin::Singleton<CExchangeData> gExchanges{"CExchangeData", hollin::ResetOrder::CExchangeData};
hollin::Singleton<CEnemyData> gEnemies{"CEnemyData", hollin::ResetOrder::CEnemyData};
// CSkillData offers no Self(), so this holder is what makes one instance shared.
hollin::Singleton<CSkillData> gSkills{"CSkillData", hollin::ResetOrder::CSkillData};
}  // namespace

// Returns a plain pointer that stays owned by the holder; callers must not delete it.
CTroopData* GameData::TroopData() { return gTroops.get(); }
CGeneralData* GameData::GeneralData() { return gGenerals.get(); }
CBattleData* GameData::BattleData() { return gBattles.get(); }
CItemData* GameData::ItemData() { return gItems.get(); }
CScreenplayData* GameData::ScreenplayData() { return gScreenplays.get(); }
CEventScreenplayData* GameData::EventScreenplayData() { return gEventScreenplays.get(); }
CSystemUnlockData* GameData::SystemUnlockData() { return gUnlocks.get(); }
CAccountLevelUpExpData* GameData::LevelUpExpData() { return gLevels.get(); }
CPVPPointRewardData* GameData::PVPPointRewardData() { return gPointRewards.get(); }
CPVPRankRewardData* GameData::PVPRankRewardData() { return gRankRewards.get(); }
CExchangeData* GameData::ExchangeData() { return gExchanges.get(); }
CEnemyData* GameData::EnemyData() { return gEnemies.get(); }
CSkillData* GameData::SkillData() { return gSkills.get(); }
