/*
 * Keeps battle progress as two id lists, cleared battles and medals, plus one record per battle,
 * grouped by campaign map, by elite map and in a flat weekly list. Login loads the medals first,
 * then the cleared ids, which builds the records from the data tables and opens what the clears
 * lead to. During play clearBattle and battleCup change the id lists and the records together.
 * Lookups hand out pointers into those records, and rebuilding the maps makes them invalid. Elite
 * runs and bought resets sit in a separate count map, and buying a reset goes through NewWeb.
 */
#include "model/PVEManager.h"

#include <algorithm>

#include "base/Singleton.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/DB_User.h"
#include "model/ModelText.h"
#include "model/NewWeb.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"

namespace {
hollin::Singleton<PVEManager> gPve{"PVEManager", hollin::ResetOrder::PVEManager};

// The values are compared with the battle table's type. A type outside this list wins no medal,
// and findRecord looks for it in the weekly list, as it does for kPillage.
enum BattleType { kCampaign = 1, kPillage = 3, kElite = 5 };

const CBattle* battleRow(int id) { return GameData::BattleData()->getElementByID(id); }
// An id without a table row gives 0, which equals none of the BattleType values, so the type
// checks of the callers simply fail.
int battleType(int id) {
    const CBattle* row = battleRow(id);
    return row ? row->getBattleType() : 0;
}

bool contains(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// Only a battle without a predecessor (last battle 0) starts open. The others are opened later,
// through the next-battle lists of cleared battles. An id without a table row still gets a record,
// but a closed one.
BattleEnabledInfo makeRecord(int battleId, int mapId, int index, bool elite) {
    BattleEnabledInfo info;
    info.battleId = battleId;
    info.mapId = mapId;
    const CBattle* row = battleRow(battleId);
    info.open = row && row->getLastBattle() == 0;
    info.elite = elite;
    info.index = index;
    return info;
}

void postRunsChanged(int id) {
    engine::NotificationCenter::getInstance()->postNotification("resetEliteRunInfo", engine::Integer::create(id));
}

// Applies "battleId,count#..." through `apply`; items without two numbers
// are logged and skipped.
template <class Fn>
void forEachDayCount(const std::string& text, Fn apply) {
    // Entries are parted by "#" and their values by ",": "501,2#502,1" calls apply(501, 2) and
    // then apply(502, 1). Values after the second are ignored.
    for (const auto& item : modeltext::records(text, "#", ",")) {
        if (item.size() < 2) {
            modeltext::logSkipped("elite count item of " + std::to_string(item.size()) + " values skipped");
            continue;
        }
        apply(item[0], item[1]);
    }
}
}  // namespace

PVEManager* PVEManager::Self() { return gPve.get(); }

void PVEManager::reset() { gPve.drop(); }

// --- filling -----------------------------------------------------------------

void PVEManager::initBattleCup(const std::string& text) {
    // Must run before initClearBattle: buildMaps copies the medals into the records' cup flags, so
    // ids loaded afterwards would be seen by isObtainCup but not by the records.
    cups_.clear();
    if (text.empty()) return;
    for (int id : split_int(text, ",")) cups_.push_back(id);
}

void PVEManager::initClearBattle(const std::string& text) {
    if (!text.empty())
        for (int id : split_int(text, ",")) cleared_.push_back(id);
    // The records have to exist before the loop below, because findRecord searches the maps built
    // here.
    buildMaps();
    for (int id : cleared_) {
        BattleEnabledInfo* record = findRecord(id);
        // A record is found only for an id that has a table row, so battleRow(id) is not null
        // further down. Cleared ids without a record stay in cleared_ but flag nothing.
        if (!record) continue;
        record->clear = true;
        record->open = true;
        for (int next : battleRow(id)->getNextBattle()) {
            if (next == 0) continue;
            // Login sets only the open flag. isNew and the two ToShow flags stay false, so
            // progress from earlier sessions is not presented as new; clearBattle and battleCup
            // set them for wins of this session.
            if (BattleEnabledInfo* opened = findRecord(next)) opened->open = true;
        }
    }
}

// Rebuilds all three record sets from the tables, which invalidates every BattleEnabledInfo
// pointer handed out before. The cleared flags are not set here; initClearBattle adds them
// afterwards.
void PVEManager::buildMaps() {
    campaign_.clear();
    elite_.clear();
    weekly_.clear();
    CScreenplayData* chapters = GameData::ScreenplayData();
    std::vector<int> ids;
    chapters->getAllScreenplay(ids);
    for (int mapId : ids) {
        const CScreenplay* chapter = chapters->getElementByID(mapId);
        // Indexing creates the map's entry even when the chapter has no battles; isClearAll then
        // answers true for it and getFocusBattleMapID passes over it.
        auto& normal = campaign_[mapId];
        const auto& battles = chapter->getBattleList();
        // A stage's record carries the medal the login named as won.
        for (size_t i = 0; i < battles.size(); ++i) {
            normal.push_back(makeRecord(battles[i], mapId, static_cast<int>(i), false));
            normal.back().cup = isObtainCup(battles[i]);
        }
        auto& elite = elite_[mapId];
        const auto& eliteBattles = chapter->getEliteBattleList();
        for (size_t i = 0; i < eliteBattles.size(); ++i) {
            elite.push_back(makeRecord(eliteBattles[i], mapId, static_cast<int>(i), true));
            elite.back().cup = isObtainCup(eliteBattles[i]);
        }
    }
    newBattleMap_ = 0;
    for (const WeekScreenplay& set : CWeekScreenplayData::Self()->getElementByAll()) {
        for (size_t i = 0; i < set.battleList.size(); ++i) {
            // In a weekly record mapId holds the id of the weekly set, not of a campaign map.
            // getEventBattleList selects by it.
            BattleEnabledInfo record = makeRecord(set.battleList[i], set.id, static_cast<int>(i), false);
            record.cup = isObtainCup(set.battleList[i]);
            weekly_.push_back(record);
        }
    }
}

void PVEManager::initEliteRunInfo(const std::string& text) {
    forEachDayCount(text, [this](int id, int runs) {
        // emplace leaves an existing pair alone, so only the run count changes and a bought count
        // already loaded survives. The two login texts can therefore arrive in either order.
        auto it = eliteCounts_.emplace(id, std::make_pair(0, 0)).first;
        it->second.first = runs;
    });
}

void PVEManager::initEliteBuyInfo(const std::string& text) {
    forEachDayCount(text, [this](int id, int buys) {
        auto it = eliteCounts_.emplace(id, std::make_pair(0, 0)).first;
        it->second.second = buys;
    });
}

// --- booking -----------------------------------------------------------------

void PVEManager::clearBattle(int id) {
    // The tutorial battle leaves no trace in the progress: no clear, no count and nothing opened.
    if (id == kTutorialBattle) return;
    int type = battleType(id);
    // Runs and pillage wins are counted before the check for an earlier clear, because repeated
    // wins count too. Everything below that check happens on the first clear only.
    if (type == kElite) addEliteRunCount(id, 1);
    if (type == kPillage) DB_User::GetData()->addPillageBattleCount();
    if (isBattleClear(id)) return;
    // The id is stored even if no record or table row is found for it, so isBattleClear answers
    // true from here on.
    cleared_.push_back(id);
    if (BattleEnabledInfo* record = findRecord(id)) {
        record->isNew = false;
        record->clear = true;
        record->clearToShow = true;
    }
    const CBattle* row = battleRow(id);
    if (!row) return;
    for (int next : row->getNextBattle()) {
        if (next == 0) continue;
        BattleEnabledInfo* opened = findRecord(next);
        if (!opened) continue;
        opened->isNew = true;
        opened->open = true;
        // An opened elite battle is marked new but does not announce a campaign map.
        if (opened->elite) continue;
        auto map = campaign_.find(opened->mapId);
        // A map counts as newly reached only when the opened battle is the first one in it.
        // Opening the third battle of map 4 leaves newBattleMap_ as it was; opening its first sets
        // it to 4.
        if (map != campaign_.end() && !map->second.empty() && map->second.front().battleId == next) {
            newBattleMap_ = opened->mapId;
            isNewBattleMap_ = true;
        }
    }
}

void PVEManager::battleCup(int id) {
    int type = battleType(id);
    // Medals exist for campaign, pillage and elite battles only. An id without a table row has
    // type 0 and is turned away here as well.
    if (id == kTutorialBattle || (type != kCampaign && type != kPillage && type != kElite)) return;
    if (isObtainCup(id)) return;
    cups_.push_back(id);
    if (BattleEnabledInfo* record = findRecord(id)) {
        record->cup = true;
        record->cupToShow = true;
    }
}

void PVEManager::addEliteRunCount(int id, int n) {
    // The first run of a battle creates its pair with no bought resets; later runs add to the
    // existing pair.
    auto it = eliteCounts_.emplace(id, std::make_pair(0, 0)).first;
    it->second.first += n;
    postRunsChanged(id);
}

void PVEManager::addEliteBuyCount(int id) {
    auto it = eliteCounts_.emplace(id, std::make_pair(0, 0)).first;
    it->second.second += 1;
}

void PVEManager::resetEliteRunInfo(int id) {
    auto it = eliteCounts_.find(id);
    // A battle without an entry already counts as 0 runs, so nothing changes and no notification
    // is posted.
    if (it == eliteCounts_.end()) return;
    it->second.first = 0;
    postRunsChanged(id);
}

// --- queries -----------------------------------------------------------------

bool PVEManager::isBattleClear(int id) const { return contains(cleared_, id); }
bool PVEManager::isObtainCup(int id) const { return contains(cups_, id); }

// Answers from the battle table and the cleared ids, not from a record's open flag, so it also
// works for battles that are in none of the maps.
bool PVEManager::isBattleOpen(int id) const {
    const CBattle* row = battleRow(id);
    return row && (row->getLastBattle() == 0 || isBattleClear(row->getLastBattle()));
}

BattleEnabledInfo* PVEManager::findIn(MapList& maps, int id) {
    for (auto& entry : maps)
        for (auto& record : entry.second)
            if (record.battleId == id) return &record;
    return nullptr;
}

// The battle's type picks the container: campaign, elite, or the weekly list for every other type.
// The pointer leads into that container and must not be kept across buildMaps.
BattleEnabledInfo* PVEManager::findRecord(int id) {
    const CBattle* row = battleRow(id);
    if (!row) return nullptr;
    if (row->getBattleType() == kCampaign) return findIn(campaign_, id);
    if (row->getBattleType() == kElite) return findIn(elite_, id);
    for (auto& record : weekly_)
        if (record.battleId == id) return &record;
    return nullptr;
}

const BattleEnabledInfo* PVEManager::findRecord(int id) const { return const_cast<PVEManager*>(this)->findRecord(id); }

BattleEnabledInfo* PVEManager::getBattleEnabledInfo(int id) { return findRecord(id); }

// Map 1 is open from the start, and maps listed in the "testCampaigns" setting are open without
// any progress. Any other map needs the last battle of the map numbered one below it: map 5 opens
// when the last battle of map 4 is cleared. If that map is unknown or empty, the answer is false.
bool PVEManager::isBattleMapOpen(int mapId) const {
    if (mapId == 1) return true;
    const std::string test = CGlobalConfig::Self()->getData("testCampaigns");
    if (!test.empty() && contains(split_int(test, ","), mapId)) return true;
    auto previous = campaign_.find(mapId - 1);
    if (previous == campaign_.end() || previous->second.empty()) return false;
    return isBattleClear(previous->second.back().battleId);
}

bool PVEManager::isUnlockElite(int mapId) const {
    auto it = elite_.find(mapId);
    if (it == elite_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [](const BattleEnabledInfo& r) { return r.open; });
}

bool PVEManager::isClearAll(int mapId) const {
    auto it = campaign_.find(mapId);
    // An unknown map counts as fully cleared, as does one without battles.
    if (it == campaign_.end()) return true;
    return std::all_of(it->second.begin(), it->second.end(), [](const BattleEnabledInfo& r) { return r.clear; });
}

// The map is ordered by id, so this is the lowest map id with an uncleared battle, or 0 when
// nothing is left.
int PVEManager::getFocusBattleMapID() const {
    for (const auto& entry : campaign_)
        if (!isClearAll(entry.first)) return entry.first;
    return 0;
}

int PVEManager::getBattleMapFirstUnfinishedBattleId(int mapId) const {
    const CScreenplay* chapter = GameData::ScreenplayData()->getElementByID(mapId);
    if (!chapter) return -1;
    const auto& battles = chapter->getBattleList();
    for (int id : battles)
        if (!isBattleClear(id)) return id;
    // With everything cleared the last battle is returned, so -1 means only an unknown or an empty
    // chapter.
    return battles.empty() ? -1 : battles.back();
}

namespace {
// Walks the maps in ascending id and the battles in table order, and goes by the clear flag alone;
// the open flag is not looked at.
BattleEnabledInfo* firstUncleared(std::map<int, std::vector<BattleEnabledInfo>>& maps) {
    for (auto& entry : maps)
        for (auto& record : entry.second)
            if (!record.clear) return &record;
    return nullptr;
}
}  // namespace

BattleEnabledInfo* PVEManager::getNewOpenBattle() { return firstUncleared(campaign_); }
BattleEnabledInfo* PVEManager::getNewOpenEliteBattle() { return firstUncleared(elite_); }

int PVEManager::getEventBattleList(int eventId, std::vector<BattleEnabledInfo*>& list) {
    // The pointers lead into weekly_ and become invalid when buildMaps refills it.
    for (auto& record : weekly_)
        if (record.mapId == eventId) list.push_back(&record);
    return static_cast<int>(list.size());
}

int PVEManager::getBattleRunCount(int id) const {
    auto it = eliteCounts_.find(id);
    return it == eliteCounts_.end() ? 0 : it->second.first;
}

int PVEManager::getBattleBuyCount(int id) const {
    auto it = eliteCounts_.find(id);
    return it == eliteCounts_.end() ? 0 : it->second.second;
}

// The number of resets already bought is the index into the table: after three resets the next
// costs kPrices[3], 100, and from the seventh on it is 400. A negative count is read as 0.
int PVEManager::getBuyEliteMoney(int id) const {
    static const int kPrices[] = {20, 50, 50, 100, 100, 200, 200};
    int bought = getBattleBuyCount(id);
    if (bought < 0) bought = 0;
    return bought < 7 ? kPrices[bought] : 400;
}

// --- buying a reset ----------------------------------------------------------

void PVEManager::BuyEliteCount(int id, std::function<void(bool)> /*callback*/) {
    NewWeb::getInstance()->request(
        "User/BuyElite",
        [id](const WebResponseInfo& response) {
            if (response.type == WEB_OK) {
                PVEManager* pve = PVEManager::Self();
                // The run count and the bought count change only on a successful answer, so a
                // refusal leaves both as they were.
                pve->resetEliteRunInfo(id);
                pve->addEliteBuyCount(id);
                // The first value is not used here; the second is the money and the third, if
                // present, the gems. "1#5000#120" sets the money to 5000 and the gems to 120.
                std::vector<int> values = split_int(response.payload, "#");
                if (values.size() >= 2)
                    DB_User::GetData()->setUserMoney(values[1]);
                else
                    modeltext::logSkipped("elite reset answer \"" + response.payload + "\" without the money");
                // The reset is paid in gems: the balance after it follows the money.
                if (values.size() >= 3) DB_User::GetData()->setUserRMB(values[2]);
                modeltext::toast("重置关卡成功");
            } else if (response.type == WEB_REFUSED) {
                CLanguage* texts = CLanguage::Self();
                switch (StringToInt(response.payload)) {
                    case 0:
                        modeltext::showToast()(formatText(texts->getData("%s不足"), {texts->getData("宝石")}));
                        break;
                    case 1: modeltext::toast("可重置次数已用完"); break;
                    case 2: modeltext::toast("当前重置次数满，不能重置"); break;
                    default: break;
                }
            } else {
                // A resend keeps the request id, so this same callback runs again for the next
                // answer. That is why it captures only the battle id, by value.
                NewWeb::getInstance()->alert(response);
            }
        },
        {{"id", IntToString(id)}}, true);
}
