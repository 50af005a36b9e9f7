// The static tables: one table file replaced by the input, as an update
// package would replace it, then every table loaded, the values derived from
// their rows computed, and a player logged in over them (the profile and the
// models read the tables as they fill).
//
// Input: the first byte chooses the file (kFiles), the rest is its contents.
#include <algorithm>
#include <iterator>

#include "data/GameData.h"
#include "data/CSkillData.h"
#include "data/CVipLevelData.h"
#include "model/CExpeditionConfig.h"
#include "model/GameEventsManager.h"
#include "model/GeneralInfoManager.h"
#include "model/TaskManager.h"
#include "model/ServerManage.h"
#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "shell/CLayerLoadingPage.h"
#include "base/FilterManager.h"
#include "base/UIConfig.h"
#include "support/FuzzSupport.h"

namespace {

using hollin::ResetOrder;
using hollin::ResetScope;

// Where each file stands in an update package, and what reads it: those are
// read again from the input and once more from the sample file afterwards.
// The text table's language column chooses the language of every table and
// of the layout values.
struct TableFile {
    const char* name;
    fuzzsupport::Readers readers;
};
const TableFile kFiles[] = {
    {"Data/t_general.xml", {{ResetOrder::CGeneralData}, {}}},
    {"Data/t_troops.xml", {{ResetOrder::CTroopData}, {}}},
    {"Data/t_iteminfo.xml", {{ResetOrder::CItemData}, {}}},
    {"Data/t_battleinfo.xml", {{ResetOrder::CBattleData}, {}}},
    {"Data/t_enemy.xml", {{ResetOrder::CEnemyData}, {}}},
    {"Data/t_battlefieldInfo.xml", {{ResetOrder::CScreenplayData}, {}}},
    {"Data/t_eventbattlefield.xml", {{ResetOrder::CEventScreenplayData}, {}}},
    {"Data/t_dailybattlefield.xml", {{ResetOrder::CWeekScreenplayData}, {}}},
    {"Data/t_skillInfo.xml", {{ResetOrder::CSkillData}, {}}},
    {"Data/t_strategy.xml", {{ResetOrder::CStrategyData}, {}}},
    {"Data/buff_config.xml", {{ResetOrder::BufferConfig}, {}}},
    {"Data/animation.xml", {{ResetOrder::CCharacterAnimationData}, {}}},
    {"Data/t_accountLevel.xml", {{ResetOrder::CAccountLevelUpExpData}, {}}},
    {"Data/system_open.xml", {{ResetOrder::CSystemUnlockData}, {}}},
    {"Data/pvpPointReward.xml", {{ResetOrder::CPVPPointRewardData}, {}}},
    {"Data/pvpRankReward.xml", {{ResetOrder::CPVPRankRewardData}, {}}},
    {"Data/t_exchange.xml", {{ResetOrder::CExchangeData}, {}}},
    {"Data/t_generalpve.xml", {{ResetOrder::CFriendGeneralData}, {}}},
    // Read at every use.
    {"Data/t_equipPos.xml", {}},
    {"Data/t_vipinfo.xml", {{ResetOrder::CVipLevelData}, {}}},
    {"Data/t_payInfo.xml", {{ResetOrder::CPayInfoData}, {}}},
    {"Data/t_notice.xml", {{ResetOrder::CNoticeData}, {}}},
    {"Data/globalConfig.xml", {{ResetOrder::CGlobalConfig}, {}}},
    {"Data/Language.xml", {{}, {ResetScope::Texts, ResetScope::Tables}}},
    {"Data/UIConfig_en.xml", {{ResetOrder::UIConfig}, {}}},
    {"Data/UIConfig_zh.xml", {{ResetOrder::UIConfig}, {}}},
    {"Data/t_loadingtips.xml", {{ResetOrder::LoadingTips}, {}}},
    {"Data/t_filter.txt", {{ResetOrder::FilterManager}, {}}},
    {"Data/server.xml", {{ResetOrder::ServerManage}, {}}},
    {"audio.xml", {{ResetOrder::CAudioData}, {}}},
    {"Data/t_dayquest.xml", {{ResetOrder::TaskData}, {}}},
    {"Data/t_questlist.xml", {{ResetOrder::TaskData}, {}}},
    {"Data/t_event_list.xml", {{ResetOrder::GameEventsData}, {}}},
    {"Data/t_event_quest.xml", {{ResetOrder::GameEventsData}, {}}},
    {"Data/expedition.xml", {{ResetOrder::ExpeditionData}, {}}},
};

// Every table a file above feeds; once they are loaded this reads nothing.
void readTables() {
    GameData::GeneralData();
    GameData::TroopData();
    GameData::ItemData();
    GameData::BattleData();
    GameData::EnemyData();
    GameData::ScreenplayData();
    GameData::EventScreenplayData();
    GameData::SkillData();
    GameData::LevelUpExpData();
    GameData::SystemUnlockData();
    GameData::PVPPointRewardData();
    GameData::PVPRankRewardData();
    GameData::ExchangeData();
    CWeekScreenplayData::Self();
    CStrategyData::Self();
    BufferConfig::Self();
    CCharacterAnimationData::Self();
    CFriendGeneralData::Self();
    CVipLevelData::Self();
    CPayInfoData::Self();
    CNoticeData::Self();
    CGlobalConfig::Self();
    CLanguage::Self();
    UIConfig::Self();
    FilterManager::Self();
    CAudioData::Self();
    TaskData::getInstance();
    GameEventsData::Self();
    ExpeditionData::Self();
}

void derivedValues() {
    for (const auto& [id, g] : GameData::GeneralData()->getAllElement()) {
        g->getFighting();
        g->getNextRarityFighting();
        g->getLastRarityFighting();
        g->getFighting(g->getStartLevel(), 0);
        g->getTroopPassiveAllRatio();
        g->getMaxValues();
        for (int post = 0; post < CGeneral::kPostCount; ++post) g->getEquipList(post);
        for (int i = 0; i < CGeneral::kSkillCount; ++i) g->getSkillID(i);
        for (int troop : g->getFollowingTroopList())
            if (const CTroop* t = GameData::TroopData()->getElementByID(troop)) t->getFighting(id);
    }
    for (const auto& [id, t] : GameData::TroopData()->getAllElement()) t->getFighting();
    for (const auto& [id, item] : GameData::ItemData()->getAllElement())
        if (const auto* equip = dynamic_cast<const CEquip*>(item)) equip->getFighting();
    for (int level = 0; level <= 16; ++level)
        if (const CVipLevel* vip = CVipLevelData::Self()->getElementByID(level)) vip->getNeedPoint();
    CVipLevelData::Self()->getOpenQuestVIPLevel();
}

void textTables() {
    CLanguage::Self()->getData("宝石");
    UIConfig::Self()->getData("UpdateLayer_StartButton");
    FilterManager::Self()->FilterText("a text with words");
    CAudio::Self()->initAudio();
    CAudio::Self()->playEffect("click_normal");
    ServerManage::Self()->init();
    ServerManage::Self()->getDefaultServer();
    for (int k = 0; k < std::min(CLayerLoadingPage::tipCount(), 8); ++k) CLayerLoadingPage::tipFor(k, "en");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzsupport::Run run;
    const TableFile& file = kFiles[data[0] % std::size(kFiles)];
    fuzzsupport::Readers readers = file.readers;
    readers.reread = readTables;
    fuzzsupport::putFile(file.name, fuzzsupport::text(data + 1, size - 1), readers);
    textTables();
    derivedValues();
    // The player logs in over the tables; no request may reach a server the input lists.
    fuzzsupport::putServerList();
    fuzzsupport::logIn();
    GeneralInfoManager::Self()->update(0, GeneralInfoUpdate_AccountLevel);
    derivedValues();
    return 0;
}
