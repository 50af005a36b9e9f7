// The static tables: one table file replaced by the input, as an update
// package would replace it, then every table loaded, the values derived from
// their rows computed, and a player logged in over them (the profile and the
// models read the tables as they fill).
//
// Input: the first byte chooses the file (kFiles), the rest is its contents.
//
// Of the texts, the derived values and the login, an input runs those that
// read the file it replaced: the others read only sample tables, and run as
// they would for every other input. What each file feeds is written down
// beside it, and checked once per process: a step that reads a table whose
// file does not name it stops the target.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameData.h"
#include "data/CItem.h"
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
#include "base/TableRows.h"
#include "base/UIConfig.h"
#include "support/FuzzSupport.h"

namespace {

using hollin::ResetOrder;
using hollin::ResetScope;

// What reads a file's rows besides its own table: the texts and settings
// the shell reads at start (textTables), the values derived from the rows
// (derivedValues), the login with the derived values after it (logIn), the
// equipment positions, read where they are asked for.
enum Feeds : unsigned {
    kOwnTable = 0,
    kTexts = 1u << 0,
    kDerived = 1u << 1,
    kLogin = 1u << 2,
    kEquipPoints = 1u << 3,
};

// Where each file stands in an update package, what reads it (read again from
// the input and once more from the sample file afterwards), and what it feeds.
// The text table's language column chooses the language of the layout values
// and of every table: those read again when the input chooses another. The
// server list the input puts is replaced by the run's before the login.
struct TableFile {
    const char* name;
    fuzzsupport::Readers readers;
    unsigned feeds;
};
const TableFile kFiles[] = {
    {"Data/t_general.xml", {{ResetOrder::CGeneralData}, {}}, kDerived | kLogin},
    {"Data/t_troops.xml", {{ResetOrder::CTroopData}, {}}, kDerived | kLogin},
    {"Data/t_iteminfo.xml", {{ResetOrder::CItemData}, {}}, kDerived | kLogin},
    {"Data/t_battleinfo.xml", {{ResetOrder::CBattleData}, {}}, kLogin},
    {"Data/t_enemy.xml", {{ResetOrder::CEnemyData}, {}}, kOwnTable},
    {"Data/t_battlefieldInfo.xml", {{ResetOrder::CScreenplayData}, {}}, kLogin},
    {"Data/t_eventbattlefield.xml", {{ResetOrder::CEventScreenplayData}, {}}, kOwnTable},
    {"Data/t_dailybattlefield.xml", {{ResetOrder::CWeekScreenplayData}, {}}, kLogin},
    {"Data/t_skillInfo.xml", {{ResetOrder::CSkillData}, {}}, kOwnTable},
    {"Data/t_strategy.xml", {{ResetOrder::CStrategyData}, {}}, kOwnTable},
    {"Data/buff_config.xml", {{ResetOrder::BufferConfig}, {}}, kOwnTable},
    {"Data/animation.xml", {{ResetOrder::CCharacterAnimationData}, {}}, kOwnTable},
    {"Data/t_accountLevel.xml", {{ResetOrder::CAccountLevelUpExpData}, {}}, kOwnTable},
    {"Data/system_open.xml", {{ResetOrder::CSystemUnlockData}, {}}, kLogin},
    {"Data/pvpPointReward.xml", {{ResetOrder::CPVPPointRewardData}, {}}, kOwnTable},
    {"Data/pvpRankReward.xml", {{ResetOrder::CPVPRankRewardData}, {}}, kOwnTable},
    {"Data/t_exchange.xml", {{ResetOrder::CExchangeData}, {}}, kOwnTable},
    {"Data/t_generalpve.xml", {{ResetOrder::CFriendGeneralData}, {}}, kOwnTable},
    // Read at every use.
    {"Data/t_equipPos.xml", {}, kEquipPoints},
    {"Data/t_vipinfo.xml", {{ResetOrder::CVipLevelData}, {}}, kDerived | kLogin},
    {"Data/t_payInfo.xml", {{ResetOrder::CPayInfoData}, {}}, kOwnTable},
    {"Data/t_notice.xml", {{ResetOrder::CNoticeData}, {}}, kOwnTable},
    {"Data/globalConfig.xml", {{ResetOrder::CGlobalConfig}, {}}, kLogin},
    // The tables are read again too when the input's language is another (kLanguage).
    {"Data/Language.xml", {{}, {ResetScope::Texts}}, kTexts | kDerived | kLogin},
    {"Data/UIConfig_en.xml", {{ResetOrder::UIConfig}, {}}, kTexts},
    {"Data/UIConfig_zh.xml", {{ResetOrder::UIConfig}, {}}, kTexts},
    {"Data/t_loadingtips.xml", {{ResetOrder::LoadingTips}, {}}, kTexts},
    {"Data/t_filter.txt", {{ResetOrder::FilterManager}, {}}, kTexts},
    {"Data/server.xml", {{ResetOrder::ServerManage}, {}}, kTexts},
    {"audio.xml", {{ResetOrder::CAudioData}, {}}, kTexts},
    {"Data/t_dayquest.xml", {{ResetOrder::TaskData}, {}}, kOwnTable},
    {"Data/t_questlist.xml", {{ResetOrder::TaskData}, {}}, kOwnTable},
    {"Data/t_event_list.xml", {{ResetOrder::GameEventsData}, {}}, kLogin},
    {"Data/t_event_quest.xml", {{ResetOrder::GameEventsData}, {}}, kLogin},
    {"Data/expedition.xml", {{ResetOrder::ExpeditionData}, {}}, kLogin},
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

// The language of the sample text table, which every table is read in.
const std::string& sampleLanguage() {
    static const std::string language = tables::currentLanguage();
    return language;
}

void equipPoints() { CEquipPoint().getElementByID("110001"); }

// The player logs in over the tables; no request may reach a server the input lists.
void logIn() {
    fuzzsupport::putServerList();
    fuzzsupport::logIn();
    GeneralInfoManager::Self()->update(0, GeneralInfoUpdate_AccountLevel);
    derivedValues();
}

struct Step {
    Feeds feeds;
    const char* name;
    void (*run)();
    // A file the step puts in place of the input's before it reads it.
    const char* ownFile = nullptr;
};
// In the order an input runs them.
const Step kSteps[] = {
    {kTexts, "the texts", textTables},
    {kDerived, "the derived values", derivedValues},
    {kLogin, "the login", logIn, "Data/server.xml"},
    {kEquipPoints, "the equipment positions", equipPoints},
};

// Whether the registry entry is a table read from `file`.
bool readBy(const TableFile& file, const hollin::Resettable& entry) {
    const std::vector<ResetOrder>& slots = file.readers.slots;
    const std::vector<ResetScope>& scopes = file.readers.scopes;
    return std::find(slots.begin(), slots.end(), entry.order()) != slots.end() ||
           std::find(scopes.begin(), scopes.end(), hollin::scopeOf(entry.order())) != scopes.end();
}

// The registry's entries of the tables read from the files of kFiles that
// stay from input to input (the run drops the server list), once every one
// of them was read.
std::vector<const hollin::Resettable*>& fileTables() {
    static std::vector<const hollin::Resettable*> tables;
    return tables;
}

// Whether every table read from a file but `file` is there (read from its
// sample file, since an input's tables are dropped after it) and those of
// `file` are not: the tables as they are once the input's file is put, and
// so as every input of that file finds them.
bool readButFor(const TableFile& file) {
    for (const hollin::Resettable* table : fileTables())
        if (table->exists() == readBy(file, *table)) return false;
    return true;
}

// Once per process: each step runs over freshly read sample tables, and every
// table it reads must be fed by a file that names the step. So a step an
// input leaves out reads nothing of the input's file.
void checkFeeds() {
    for (const Step& step : kSteps) {
        fuzzsupport::Run run;
        hollin::SingletonRegistry::reset({ResetScope::Texts, ResetScope::Tables});
        const std::vector<std::string> before = hollin::SingletonRegistry::existing();
        step.run();
        for (const hollin::Resettable* entry : hollin::SingletonRegistry::entries()) {
            if (!entry->exists() || std::find(before.begin(), before.end(), entry->name()) != before.end()) continue;
            for (const TableFile& file : kFiles) {
                if ((file.feeds & step.feeds) || (step.ownFile && std::string(step.ownFile) == file.name) ||
                    !readBy(file, *entry))
                    continue;
                std::fprintf(stderr, "tables: %s read %s (%s), which does not name it in kFiles\n", step.name,
                             entry->name(), file.name);
                std::abort();
            }
        }
        readTables();
        sampleLanguage();
    }
    for (const hollin::Resettable* entry : hollin::SingletonRegistry::entries())
        if (hollin::scopeOf(entry->order()) != ResetScope::Services &&
            std::any_of(std::begin(kFiles), std::end(kFiles),
                        [entry](const TableFile& file) { return readBy(file, *entry); }))
            fileTables().push_back(entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool checked = (checkFeeds(), true);
    (void)checked;
    fuzzsupport::Run run;
    const TableFile& file = kFiles[data[0] % std::size(kFiles)];
    // The tables the last input dropped are read from their sample files
    // before this one's file goes in, so that every input starts from the
    // same tables. An input of the same file as the last (the fuzzer mutates
    // one input several times in a row) finds them as they must be.
    if (!readButFor(file)) readTables();
    const std::string contents = fuzzsupport::text(data + 1, size - 1);
    fuzzsupport::putFile(file.name, contents, file.readers);
    if (std::string_view(file.name) == "Data/Language.xml" && tables::currentLanguage() != sampleLanguage()) {
        // Every table read in the input's language, and dropped after it.
        fuzzsupport::putFile(file.name, contents, {{}, {ResetScope::Tables}});
    }
    readTables();
    for (const Step& step : kSteps)
        if (file.feeds & step.feeds) step.run();
    return 0;
}
