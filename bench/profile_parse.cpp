// Parsing the login record of a well-developed account: 500 inventory entries
// and 100 general records (with their skill records), handed to every model
// the profile fills. The general and item tables are the sample ones with the
// first general cloned up to 100 ids, so each record names a known general.
//
// Beside it, in the same run and in alternating order, each timed on the
// thread's CPU clock: a bare split of the same record into its numbers, the
// least any reader of the record does. Both are checked every time (the
// models hold every general and item as booked; the split read every number).
// Counters: "parse_ms", "split_ms" and "vs_split", the ratio of their medians.
#include <benchmark/benchmark.h>

#include <vector>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/Links.h"
#include "model/CPVPPokerHandData.h"
#include "base/Singleton.h"
#include "model/GameEventsManager.h"
#include "model/TaskManager.h"
#include "core/LoginRecord.h"
#include "data/CGlobalConfig.h"
#include "data/CSkillData.h"
#include "data/CVipLevelData.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/ServiceCalls.h"
#include "support/BareNumbers.h"
#include "support/SideBySide.h"

namespace {

constexpr int kGenerals = 100;
constexpr int kItems = 500;
constexpr int kFirstGeneral = 110001;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `file` of the sample data into `dir` with its row of general 110001
// cloned under the ids 110014 to 110100 (`attr` holds the id).
void extendTable(const std::string& dir, const std::string& file, const std::string& attr) {
    std::string sample = readFile(std::string(HOLLIN_ASSET_DIR) + "/Data/" + file);
    const std::string idAttr = attr + "=\"110001\"";
    size_t at = sample.find(idAttr);
    size_t start = sample.rfind("<row ", at);
    std::string row = sample.substr(start, sample.find('\n', start) - start);
    std::string clones;
    for (int id = kFirstGeneral + 13; id < kFirstGeneral + kGenerals; ++id) {
        std::string copy = row;
        copy.replace(copy.find(idAttr), idAttr.size(), attr + "=\"" + std::to_string(id) + "\"");
        clones += "  " + copy + "\n";
    }
    sample.insert(sample.rfind("</root>"), clones);
    std::ofstream(dir + file, std::ios::binary) << sample;
}

// A folder with the general and item tables holding kGenerals generals,
// searched before the sample data.
std::string makeGeneralTables() {
    std::string dir = (std::filesystem::temp_directory_path() / "hollin-bench-profile").string() + "/";
    std::filesystem::create_directories(dir);
    extendTable(dir, "t_general.xml", "general_id");
    extendTable(dir, "t_iteminfo.xml", "itemID");
    return dir;
}

// The item ids of the record's inventory entries (some ids repeat).
int inventoryId(int i) {
    return i < kGenerals ? kFirstGeneral + i : 130000 + 100 * (i % 6) + 1 + i % 3 + 1000 * (i / 18);
}

std::string buildRecord() {
    using devserver::LoginField;
    std::string items, generals, skills;
    for (int i = 0; i < kItems; ++i) {
        int id = inventoryId(i);
        if (!items.empty()) items += '#';
        items += std::to_string(id) + "," + std::to_string(1 + i % 7) + ",0";
    }
    for (int i = 0; i < kGenerals; ++i) {
        std::string id = std::to_string(kFirstGeneral + i);
        if (i) generals += '#', skills += '#';
        generals += id + "," + std::to_string(1 + i % 30) + ",1,1,0,1,0,1,0,40,30,200," + std::to_string(1 + i % 6);
        skills += id + ",2,10,1,0,3,5,1,0";
    }
    devserver::LoginRecordBuilder r;
    r.set(LoginField::Name, "Bench")
        .set(LoginField::Level, 30)
        .set(LoginField::Money, 123456789)
        .set(LoginField::Inventory, items)
        .set(LoginField::Generals, generals)
        .set(LoginField::SkillRecords, skills)
        .set(LoginField::Legions, "110001,120001,120002,0$110002,120001,0,0#110003,0,0,0")
        .set(LoginField::ClearedBattles, "10000,10101,10102,10103")
        .set(LoginField::ServerNow, 1700000000)
        .set(LoginField::HandTypeCounts, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20")
        .set(LoginField::TutorialIds, "1,2,3,4,5,6,7,8,9,10");
    return r.build();
}

// What the parse of the record must leave: "" when the models hold it, else
// the first thing missing. Every general is booked with its record, its three
// troops, its six pieces and its skills, and every inventory entry is held.
std::string parseOutcomeProblem() {
    std::set<int> itemIds;
    for (int i = 0; i < kItems; ++i) itemIds.insert(inventoryId(i));
    const auto& items = Backpack::pSelf()->getAllItems();
    if (items.size() != itemIds.size()) return "inventory of " + std::to_string(items.size()) + " items";
    for (int id : itemIds)
        if (!items.count(id)) return "item " + std::to_string(id) + " not held";
    const auto& owned = GeneralInfoManager::Self()->getOwnedRecords();
    const auto& progress = GeneralLevel::Self()->getAllGenerals();
    if (owned.size() != kGenerals || progress.size() != kGenerals)
        return std::to_string(owned.size()) + " display records, " + std::to_string(progress.size()) +
               " progress entries";
    for (int i = 0; i < kGenerals; ++i) {
        const int id = kFirstGeneral + i;
        auto record = owned.find(id);
        auto entry = progress.find(id);
        if (record == owned.end() || entry == progress.end()) return "general " + std::to_string(id) + " not booked";
        const GeneralInfo& g = record->second;
        const _GeneralLevelInfo& p = entry->second;
        if (g.level != 1 + i % 30 || p.level != g.level || g.rarity != 1 + i % 6 || p.rarity != g.rarity ||
            g.equipAttack != 40 || p.equipHP != 200 || g.troops.size() != 3 || g.requirements.size() != 6 ||
            g.attack <= 0 || g.troops[0].attack <= 0 || g.officialName.empty() || p.skills.size() != 4 ||
            p.skills[0].level != 2 || p.skills[2].level != 3 || p.skills[2].exp != 5)
            return "general " + std::to_string(id) + " booked wrongly";
    }
    if (DB_User::GetData()->getName() != "Bench" || DB_User::GetData()->getLevel() != 30) return "the profile's values";
    return "";
}

void BM_ParseUserInfo(benchmark::State& state) {
    // The profile hands over to the tutorial, the badges and the battle as in the game.
    hollin::installLinks();
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    files->setSearchPaths({makeGeneralTables(), std::string(HOLLIN_ASSET_DIR) + "/Data/"});
    hollin::SingletonRegistry::reset({hollin::ResetScope::Tables});
    // Nothing leaves for a server and nothing is written out: what is timed
    // is the parse and the models it fills.
    ServiceCalls::sender() = nullptr;
    engine::discardLog();
    const std::string record = buildRecord();
    // The tables every login reads, loaded once as the game loads them.
    DB_User::GetData()->parseUserInfo(record);
    hollin::SingletonRegistry::reset({hollin::ResetScope::GameModels});
    benchsupport::BareNumbers bare, expected;
    expected.read(record);
    std::string problem;
    double parse = 0, split = 0;
    benchsupport::alternate(
        state,
        [&] {
            DB_User::GetData()->parseUserInfo(record);
            return true;
        },
        [&] {
            bare.read(record);
            if (bare.sameAs(expected)) return true;
            problem = "the bare split read other numbers";
            return false;
        },
        [&] { return problem; }, parse, split, benchsupport::Clock::ThreadCpu,
        [&] {
            // What the parse left is checked, then every model goes back to
            // empty and the tables kept: the timed part is the parse and the
            // models it fills.
            const std::string left = parseOutcomeProblem();
            if (!left.empty()) {
                problem = "the parse left " + left;
                return false;
            }
            hollin::SingletonRegistry::reset({hollin::ResetScope::GameModels});
            return true;
        });
    state.counters["generals"] = static_cast<double>(kGenerals);
    state.counters["items"] = static_cast<double>(kItems);
    state.counters["numbers"] = static_cast<double>(expected.numbers.size());
    state.counters["parse_ms"] = parse * 1e3;
    state.counters["split_ms"] = split * 1e3;
    state.counters["vs_split"] = split > 0 ? parse / split : 0;
    engine::setLogSink({});
    hollin::SingletonRegistry::resetAll();
}
BENCHMARK(BM_ParseUserInfo)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
