// Loading every table of the sample set, beside tinyxml2 alone parsing the
// same files from memory: the ratio shows what building the rows costs on
// top of the parse.
#include <benchmark/benchmark.h>

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/engine.h"
#include "base/CLanguage.h"

namespace {

const char* const kFiles[] = {
    "t_general.xml",       "t_troops.xml",         "t_iteminfo.xml",   "t_battleinfo.xml",
    "t_battlefieldInfo.xml", "t_eventbattlefield.xml", "system_open.xml", "t_accountLevel.xml",
    "pvpPointReward.xml",  "pvpRankReward.xml",    "t_exchange.xml",   "t_enemy.xml",
    "t_skillInfo.xml",     "t_strategy.xml",       "animation.xml",    "buff_config.xml",
    "t_dailybattlefield.xml", "globalConfig.xml",  "t_generalpve.xml", "t_vipinfo.xml",
    "t_payInfo.xml",       "t_notice.xml",         "t_equipPos.xml",
};

void useSampleData() {
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    files->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/"});
}

void loadEveryTable() {
    GameData::resetAllTables();
    benchmark::DoNotOptimize(GameData::TroopData());
    benchmark::DoNotOptimize(GameData::GeneralData());
    benchmark::DoNotOptimize(GameData::BattleData());
    benchmark::DoNotOptimize(GameData::ItemData());
    benchmark::DoNotOptimize(GameData::ScreenplayData());
    benchmark::DoNotOptimize(GameData::EventScreenplayData());
    benchmark::DoNotOptimize(GameData::SystemUnlockData());
    benchmark::DoNotOptimize(GameData::LevelUpExpData());
    benchmark::DoNotOptimize(GameData::PVPPointRewardData());
    benchmark::DoNotOptimize(GameData::PVPRankRewardData());
    benchmark::DoNotOptimize(GameData::ExchangeData());
    benchmark::DoNotOptimize(GameData::EnemyData());
    benchmark::DoNotOptimize(GameData::SkillData());
    benchmark::DoNotOptimize(CStrategyData::Self());
    benchmark::DoNotOptimize(CCharacterAnimationData::Self());
    benchmark::DoNotOptimize(BufferConfig::Self());
    benchmark::DoNotOptimize(CWeekScreenplayData::Self());
    benchmark::DoNotOptimize(CGlobalConfig::Self());
    benchmark::DoNotOptimize(CFriendGeneralData::Self());
    benchmark::DoNotOptimize(CVipLevelData::Self());
    benchmark::DoNotOptimize(CPayInfoData::Self());
    benchmark::DoNotOptimize(CNoticeData::Self());
    CEquipPoint points;
    benchmark::DoNotOptimize(points);
}

void BM_LoadEveryTable(benchmark::State& state) {
    useSampleData();
    engine::setLogSink([](const std::string&) {});
    CLanguage::Self();  // the text table is there before any table loads
    for (auto _ : state) loadEveryTable();
    GameData::resetAllTables();
    CLanguage::reset();
    engine::setLogSink({});
}
BENCHMARK(BM_LoadEveryTable)->Unit(benchmark::kMicrosecond);

// The same files read through the file utilities and parsed, nothing more.
void BM_ParseEveryFileWithTinyxml2(benchmark::State& state) {
    useSampleData();
    auto* files = engine::FileUtils::getInstance();
    for (auto _ : state) {
        for (const char* name : kFiles) {
            std::vector<uint8_t> data = files->getFileData(files->fullPathForFilename(name));
            tinyxml2::XMLDocument doc;
            doc.Parse(reinterpret_cast<const char*>(data.data()), data.size());
            benchmark::DoNotOptimize(doc.RootElement());
        }
    }
}
BENCHMARK(BM_ParseEveryFileWithTinyxml2)->Unit(benchmark::kMicrosecond);

}  // namespace
