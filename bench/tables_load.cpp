// Loading every table of the sample set, beside tinyxml2 alone reading and
// parsing the same files: the ratio shows what building the rows costs on top
// of the parse. Each iteration checks that every table holds rows (and that
// every file parsed).
#include <benchmark/benchmark.h>

#include <tinyxml2.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/engine.h"
#include "base/CLanguage.h"
#include "base/Singleton.h"

namespace {

const char* const kFiles[] = {
    "t_general.xml",          "t_troops.xml",           "t_iteminfo.xml",   "t_battleinfo.xml",
    "t_battlefieldInfo.xml",  "t_eventbattlefield.xml", "system_open.xml",  "t_accountLevel.xml",
    "pvpPointReward.xml",     "pvpRankReward.xml",      "t_exchange.xml",   "t_enemy.xml",
    "t_skillInfo.xml",        "t_strategy.xml",         "animation.xml",    "buff_config.xml",
    "t_dailybattlefield.xml", "globalConfig.xml",       "t_generalpve.xml", "t_vipinfo.xml",
    "t_payInfo.xml",          "t_notice.xml",           "t_equipPos.xml",
};

void useSampleData() {
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    files->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/"});
}

// Loads every table; true when each holds rows.
bool loadEveryTable() {
    bool ok = GameData::TroopData()->size() > 0 && GameData::GeneralData()->size() > 0 &&
              GameData::BattleData()->size() > 0 && GameData::ItemData()->size() > 0 &&
              GameData::ScreenplayData()->size() > 0 && GameData::EventScreenplayData()->size() > 0 &&
              GameData::SystemUnlockData()->size() > 0 && GameData::LevelUpExpData()->size() > 0 &&
              GameData::PVPPointRewardData()->size() > 0 && GameData::PVPRankRewardData()->size() > 0 &&
              GameData::ExchangeData()->getElementByID(1002) != nullptr && GameData::EnemyData()->size() > 0 &&
              GameData::SkillData()->size() > 0 && CStrategyData::Self()->size() > 0 &&
              CCharacterAnimationData::Self()->size() > 0 && BufferConfig::Self()->size() > 0 &&
              !CWeekScreenplayData::Self()->getElementByAll().empty() &&
              !CGlobalConfig::Self()->getData("maxPlayerLevel").empty() && CFriendGeneralData::Self()->size() > 0 &&
              CVipLevelData::Self()->size() > 0 && CPayInfoData::Self()->size() > 0 && CNoticeData::Self()->size() > 0;
    CEquipPoint points;
    benchmark::DoNotOptimize(points);
    return ok;
}

// Reads and parses every file, nothing more; true when each parsed.
bool parseEveryFile() {
    auto* files = engine::FileUtils::getInstance();
    bool ok = true;
    for (const char* name : kFiles) {
        std::vector<uint8_t> data = files->getFileData(files->fullPathForFilename(name));
        tinyxml2::XMLDocument doc;
        ok = doc.Parse(reinterpret_cast<const char*>(data.data()), data.size()) == tinyxml2::XML_SUCCESS &&
             doc.RootElement() && ok;
    }
    return ok;
}

// Counter "vs_parse": the time of the loads over the time tinyxml2 takes to
// read and parse the same files, measured beside each load (outside the
// benchmark's own timing) so that both see the same load of the machine.
void BM_LoadEveryTable(benchmark::State& state) {
    useSampleData();
    engine::discardLog();
    CLanguage::Self();  // the text table is there before any table loads
    using Clock = std::chrono::steady_clock;
    double loading = 0, parsing = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        bool ok = loadEveryTable();
        loading += std::chrono::duration<double>(Clock::now() - start).count();
        // The tables go again outside the timing: freeing rows is not loading them.
        state.PauseTiming();
        hollin::SingletonRegistry::reset({hollin::ResetScope::Tables});
        start = Clock::now();
        ok = parseEveryFile() && ok;
        parsing += std::chrono::duration<double>(Clock::now() - start).count();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("a table loaded no rows, or a file did not parse");
            break;
        }
    }
    if (parsing > 0) state.counters["vs_parse"] = loading / parsing;
    hollin::SingletonRegistry::resetAll();
    engine::setLogSink({});
}
BENCHMARK(BM_LoadEveryTable)->Unit(benchmark::kMicrosecond);

// The same files read through the file utilities and parsed, nothing more.
void BM_ParseEveryFileWithTinyxml2(benchmark::State& state) {
    useSampleData();
    for (auto _ : state) {
        if (!parseEveryFile()) {
            state.SkipWithError("a file did not parse");
            break;
        }
    }
}
BENCHMARK(BM_ParseEveryFileWithTinyxml2)->Unit(benchmark::kMicrosecond);

}  // namespace
