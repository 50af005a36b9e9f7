// The static tables: one table file replaced by the input, as an update
// package would replace it, then every table loaded, the values derived from
// their rows computed, and a player logged in over them (the profile and the
// models read the tables as they fill).
//
// Input: the first byte chooses the file (kFiles), the rest is its contents.
#include <algorithm>

#include "data/GameData.h"
#include "data/CSkillData.h"
#include "data/CVipLevelData.h"
#include "model/GeneralInfoManager.h"
#include "model/ServerManage.h"
#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "shell/CLayerLoadingPage.h"
#include "base/FilterManager.h"
#include "base/UIConfig.h"
#include "support/FuzzSupport.h"

namespace {

// Where each file stands in an update package.
const char* const kFiles[] = {
    "Data/t_general.xml",
    "Data/t_troops.xml",
    "Data/t_iteminfo.xml",
    "Data/t_battleinfo.xml",
    "Data/t_enemy.xml",
    "Data/t_battlefieldInfo.xml",
    "Data/t_eventbattlefield.xml",
    "Data/t_dailybattlefield.xml",
    "Data/t_skillInfo.xml",
    "Data/t_strategy.xml",
    "Data/buff_config.xml",
    "Data/animation.xml",
    "Data/t_accountLevel.xml",
    "Data/system_open.xml",
    "Data/pvpPointReward.xml",
    "Data/pvpRankReward.xml",
    "Data/t_exchange.xml",
    "Data/t_generalpve.xml",
    "Data/t_equipPos.xml",
    "Data/t_vipinfo.xml",
    "Data/t_payInfo.xml",
    "Data/t_notice.xml",
    "Data/globalConfig.xml",
    "Data/Language.xml",
    "Data/UIConfig_en.xml",
    "Data/UIConfig_zh.xml",
    "Data/t_loadingtips.xml",
    "Data/t_filter.txt",
    "Data/server.xml",
    "audio.xml",
};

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
    fuzzsupport::putChosenFile(kFiles, data, size);
    textTables();
    derivedValues();
    // The player logs in over the tables; no request may reach a server the input lists.
    fuzzsupport::putServerList();
    fuzzsupport::logIn();
    GeneralInfoManager::Self()->update(0, GeneralInfoUpdate_AccountLevel);
    derivedValues();
    return 0;
}
