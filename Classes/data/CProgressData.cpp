/*
 * Turns rows of XML tables into objects that the game looks up by number. For five of the tables,
 * readXmlData passes load a create function, which builds one heap object per row, and a lambda
 * that reads the key back from it. Exchange recipes are instead grouped by team in a map of raw
 * pointers, while a second list owns the objects. The table constructors call readXmlData
 * themselves, so a table is filled as soon as it exists.
 */
#include "data/CProgressData.h"

#include "base/StringHelpers.h"

using tables::readInt;
using tables::readLocalised;
using tables::readText;

namespace {
const char* const kExchangeFile = "t_exchange.xml";
}

CAccountLevelUpExp* CAccountLevelUpExp::create(const tables::Row& e) {
    auto* row = new CAccountLevelUpExp();
    row->level_ = readInt(e, "toLevel");
    row->exp_ = readInt(e, "exp");
    return row;
}

void CAccountLevelUpExpData::readXmlData() {
    // The key is read from the finished object, so create has to set level_ before it returns.
    load("t_accountLevel.xml", CAccountLevelUpExp::create, [](const CAccountLevelUpExp& r) { return r.getLevel(); });
}

CSystemUnlock* CSystemUnlock::create(const tables::Row& e) {
    auto* row = new CSystemUnlock();
    row->id_ = readInt(e, "array_id");
    row->openLevel_ = readInt(e, "open_lv");
    row->name_ = readLocalised(e, "open_name");
    return row;
}

void CSystemUnlockData::readXmlData() {
    load("system_open.xml", CSystemUnlock::create, [](const CSystemUnlock& r) { return r.getID(); });
}

// Parses reward_ anew on each call and carries over only the id and count. With "101,5#102,3" the
// caller gets two items, 101 times 5 and 102 times 3.
void CPVPRewardRow::getRewardItemList(std::vector<_ItemInfo>& items) const {
    items.clear();
    for (const _CReward& reward : tables::parseRewardList(reward_, false)) {
        _ItemInfo item;
        item.itemId = reward.itemId;
        item.count = reward.count;
        items.push_back(item);
    }
}

CPVPPointReward* CPVPPointReward::create(const tables::Row& e) {
    auto* row = new CPVPPointReward();
    // The shared base field key_ holds points here and a rank in CPVPRankReward; getPoint and
    // getRank give it its meaning.
    row->key_ = readInt(e, "pvpPoint");
    row->reward_ = readText(e, "reward");
    return row;
}

CPVPRankReward* CPVPRankReward::create(const tables::Row& e) {
    auto* row = new CPVPRankReward();
    row->key_ = readInt(e, "untilRank");
    row->reward_ = readText(e, "reward");
    return row;
}

void CPVPPointRewardData::readXmlData() {
    load("pvpPointReward.xml", CPVPPointReward::create, [](const CPVPPointReward& r) { return r.getPoint(); });
}

void CPVPRankRewardData::readXmlData() {
    load("pvpRankReward.xml", CPVPRankReward::create, [](const CPVPRankReward& r) { return r.getRank(); });
}

// Keeps the items twice: items by column position, materials packed. With item1 "101,2", item2 "0"
// and item3 "205,1", items[1] stays zero and materials holds two entries.
ExchangeData* ExchangeData::CreateExchange(const tables::Row& e) {
    auto* row = new ExchangeData();
    row->exchange_id = readInt(e, "exchange_id");
    // Needs one name per slot; raising kItemCount alone would leave null names at the end.
    const char* const names[kItemCount] = {"item1", "item2", "item3", "item4", "item5"};
    for (int i = 0; i < kItemCount; ++i) {
        std::string text = readText(e, names[i]);
        // "0", and an absent or empty text, leave the item empty.
        if (text.empty() || text == "0") continue;
        std::vector<int> values = split_int(text, ",");
        // Only this item is dropped and the recipe stays. Values after the second are ignored.
        if (values.size() < 2) {
            tables::logBadData(kExchangeFile, "recipe " + std::to_string(row->exchange_id) + ": " + names[i] + " \"" +
                                                  text + "\" without a count skipped");
            continue;
        }
        row->items[i].itemId = values[0];
        row->items[i].count = values[1];
        row->materials.push_back(row->items[i]);
    }
    row->team = readInt(e, "team");
    row->get_item = readInt(e, "get_item");
    return row;
}

CExchangeData::CExchangeData() { readXmlData(); }

// Adds to both containers without clearing them, and the constructor has already run it, so
// another call would list each recipe twice.
void CExchangeData::readXmlData() {
    tables::forEachRow(kExchangeFile, [this](const tables::Row& e) {
        ExchangeData* recipe = ExchangeData::CreateExchange(e);
        // The raw pointer in teams_ stays valid when owned_ grows, because only the unique_ptr
        // moves and not the recipe.
        owned_.emplace_back(recipe);
        teams_[recipe->team].push_back(recipe);
    });
}

// An id found in both team 2 and team 4 gives the recipe of team 2. Recipes of team 10 are outside
// this search.
ExchangeData* CExchangeData::getElementByID(const int& exchangeId) const {
    for (int team = 1; team <= 5; ++team) {
        auto it = teams_.find(team);
        if (it == teams_.end()) continue;
        for (ExchangeData* recipe : it->second)
            if (recipe->exchange_id == exchangeId) return recipe;
    }
    return nullptr;
}

// Looks at the first slot only. An empty item1 has id 0, so a troopId of 0 matches such a recipe.
ExchangeData* CExchangeData::getElementByTroopID(const int& troopId) const {
    auto it = teams_.find(ExchangeData::kTroopTeam);
    if (it == teams_.end()) return nullptr;
    for (ExchangeData* recipe : it->second)
        if (recipe->items[0].itemId == troopId) return recipe;
    return nullptr;
}

// The copied pointers still belong to this table and must not be deleted by the caller.
std::vector<ExchangeData*> CExchangeData::getElementByTeam(const int& team) { return teams_[team]; }

CFriendGeneral* CFriendGeneral::create(const tables::Row& e) {
    auto* row = new CFriendGeneral();
    row->id_ = readInt(e, "general_id");
    row->headImage_ = readInt(e, "headimage");
    row->name_ = readText(e, "general_name");
    row->hp_ = readInt(e, "hp");
    row->atk_ = readInt(e, "atk");
    row->def_ = readInt(e, "def");
    // Same column as headImage_, so both fields hold the same number.
    row->headImage2_ = readInt(e, "headimage");
    row->nation_ = readInt(e, "type1");
    row->troopType_ = readInt(e, "type2");
    row->skill_ = readText(e, "Skill");
    row->skillSeq_[0] = readText(e, "SkillSeq1");
    row->skillSeq_[1] = readText(e, "SkillSeq2");
    row->skillSeq_[2] = readText(e, "SkillSeq3");
    row->animType_ = readInt(e, "animtype");
    return row;
}

namespace {
hollin::Singleton<CFriendGeneralData> gCFriendGeneralData{"CFriendGeneralData", hollin::ResetOrder::CFriendGeneralData};
}  // namespace

CFriendGeneralData* CFriendGeneralData::Self() { return gCFriendGeneralData.get(); }
void CFriendGeneralData::reset() { gCFriendGeneralData.drop(); }
void CFriendGeneralData::readXmlData() {
    load("t_generalpve.xml", CFriendGeneral::create, [](const CFriendGeneral& r) { return r.getID(); });
}
