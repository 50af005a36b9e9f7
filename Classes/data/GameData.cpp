#include "data/GameData.h"

using tables::TableSlot;

CTroopData* GameData::TroopData() { return TableSlot<CTroopData>::get(); }
CGeneralData* GameData::GeneralData() { return TableSlot<CGeneralData>::get(); }
CBattleData* GameData::BattleData() { return TableSlot<CBattleData>::get(); }
CItemData* GameData::ItemData() { return TableSlot<CItemData>::get(); }
CScreenplayData* GameData::ScreenplayData() { return TableSlot<CScreenplayData>::get(); }
CEventScreenplayData* GameData::EventScreenplayData() { return TableSlot<CEventScreenplayData>::get(); }
CSystemUnlockData* GameData::SystemUnlockData() { return TableSlot<CSystemUnlockData>::get(); }
CAccountLevelUpExpData* GameData::LevelUpExpData() { return TableSlot<CAccountLevelUpExpData>::get(); }
CPVPPointRewardData* GameData::PVPPointRewardData() { return TableSlot<CPVPPointRewardData>::get(); }
CPVPRankRewardData* GameData::PVPRankRewardData() { return TableSlot<CPVPRankRewardData>::get(); }
CExchangeData* GameData::ExchangeData() { return TableSlot<CExchangeData>::get(); }
CEnemyData* GameData::EnemyData() { return TableSlot<CEnemyData>::get(); }
CSkillData* GameData::SkillData() { return TableSlot<CSkillData>::get(); }

void GameData::reset() {
    TableSlot<CTroopData>::drop();
    TableSlot<CGeneralData>::drop();
    TableSlot<CBattleData>::drop();
    TableSlot<CItemData>::drop();
    TableSlot<CScreenplayData>::drop();
    TableSlot<CEventScreenplayData>::drop();
    TableSlot<CSystemUnlockData>::drop();
    TableSlot<CAccountLevelUpExpData>::drop();
    TableSlot<CPVPPointRewardData>::drop();
    TableSlot<CPVPRankRewardData>::drop();
    TableSlot<CExchangeData>::drop();
    TableSlot<CEnemyData>::drop();
    TableSlot<CSkillData>::drop();
}

void GameData::resetAllTables() {
    reset();
    CStrategyData::reset();
    CCharacterAnimationData::reset();
    BufferConfig::reset();
    CWeekScreenplayData::reset();
    CFriendGeneralData::reset();
    CVipLevelData::reset();
    CPayInfoData::reset();
    CNoticeData::reset();
    CGlobalConfig::reset();
}
