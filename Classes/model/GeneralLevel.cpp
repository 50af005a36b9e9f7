/*
 * Keeps the growth state of generals and troops in two lazily reached singletons, each holding
 * records by unit id: level, experience, and for generals also rank, rarity, equipment, skills and
 * limit break. Server texts are cut into number records, filtered by length and item type, and
 * then written over the stored ones. Order matters: the inventory and experience lists replace a
 * general's whole record, while the general, skill and rank lists overwrite just their own fields
 * and so must be applied afterwards. Getters mostly fall back to defaults or unit tables when no
 * record exists, while some setters create one. Training prices are computed here, and experience
 * gain for both kinds of unit runs through one shared loop.
 */
#include "model/GeneralLevel.h"

#include <algorithm>
#include <climits>

#include "base/Singleton.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/ModelText.h"
#include "base/CLanguage.h"

namespace {
hollin::Singleton<GeneralLevel> gGenerals{"GeneralLevel", hollin::ResetOrder::GeneralLevel};
hollin::Singleton<TroopLevel> gTroops{"TroopLevel", hollin::ResetOrder::TroopLevel};

// Indexed by rank, and each text is also the key handed to CLanguage. The list must stay at
// kMaxOfficialPos + 1 entries: a shorter one still compiles but leaves null pointers at the end.
const char* const kOfficialTitles[GeneralLevel::kMaxOfficialPos + 1] = {
    "校尉一阶", "校尉二阶", "偏将军一阶", "偏将军二阶", "偏将军三阶", "太尉一阶", "太尉二阶",
    "太尉三阶", "太尉四阶", "丞相一阶",   "丞相二阶",   "丞相三阶",   "丞相四阶",
};

// Training prices are summed over at most this many levels, so a level that
// arrives broken from the server cannot turn the sum into an endless loop.
constexpr int kMaxPricedLevels = 1000;

// An id missing from the item table yields -1, which lets the filters below pass it over instead
// of dereferencing a null row.
int itemType(int id) {
    const CItem* row = GameData::ItemData()->getElementByID(id);
    return row ? row->getItemType() : -1;
}

// The inventory entries of one item type: (id, count).
template <class Fn>
void forEachInventoryEntry(const modeltext::Records& inventory, ItemType type, Fn fn) {
    // An entry must have three values although just the first two are passed on. Entries of
    // another item type are skipped without a log, because one inventory text serves both generals
    // and troops.
    for (const auto& entry : inventory) {
        if (entry.size() < 3) {
            modeltext::logSkipped("inventory entry of " + std::to_string(entry.size()) + " values skipped");
            continue;
        }
        if (itemType(entry[0]) == type) fn(entry[0], entry[1]);
    }
}

std::vector<_SkillLevelInfo> emptySkills() { return std::vector<_SkillLevelInfo>(_GeneralLevelInfo::kSkillSlots); }

// The first copy is the general itself and the further ones count as breaks: 1 held gives 0, 3
// held give 2, limited by kMaxLimitBreak. The lower bound keeps a count of 0 from giving -1.
int limitBreakOf(int heldCount) { return std::clamp(heldCount - 1, 0, GeneralLevel::kMaxLimitBreak); }

// The records of a text with at least `values` numbers each whose first number
// is a general; the others are logged and skipped.
template <class Fn>
void forEachGeneralRecord(const modeltext::Records& records, size_t values, const char* what, Fn fn) {
    // The length check comes first because the type check already reads r[0]. Callbacks can
    // therefore index up to `values` - 1 freely, and an id that is no general never reaches
    // entry(), which would create a record for it.
    for (const auto& r : records) {
        if (r.size() < values) {
            modeltext::logSkipped(std::string(what) + " of " + std::to_string(r.size()) + " values skipped");
            continue;
        }
        if (itemType(r[0]) != ItemType_General) {
            modeltext::logSkipped(std::string(what) + " of unknown general " + std::to_string(r[0]) + " skipped");
            continue;
        }
        fn(r);
    }
}
}  // namespace

GeneralLevel* GeneralLevel::Self() { return gGenerals.get(); }

void GeneralLevel::reset() { gGenerals.drop(); }

// Finds the record or creates one titled as rank 0. The title cache is passed in so that a loop
// over many records shares its language lookups.
_GeneralLevelInfo& GeneralLevel::entry(int id, OfficialTitles& titles) {
    auto it = generals_.find(id);
    if (it == generals_.end()) {
        _GeneralLevelInfo info;
        info.id = id;
        info.officialName = titles.of(0);
        it = generals_.emplace(id, std::move(info)).first;
    }
    return it->second;
}

_GeneralLevelInfo& GeneralLevel::entry(int id) {
    OfficialTitles titles;
    return entry(id, titles);
}

// Unlike entry(), this never creates a record, which is why the const getters use it and supply
// their own defaults.
const _GeneralLevelInfo* GeneralLevel::find(int id) const {
    auto it = generals_.find(id);
    return it == generals_.end() ? nullptr : &it->second;
}

const _GeneralLevelInfo* GeneralLevel::getGeneralInfo(int id) const { return find(id); }

void GeneralLevel::init(const std::string& inventoryText) { init(modeltext::records(inventoryText, "#", ",")); }

// Replaces the record of each general listed, so level, rank, equipment and skills set earlier are
// lost; generals not listed keep theirs. Run it before the lists that fill in those fields.
void GeneralLevel::init(const modeltext::Records& inventory) {
    OfficialTitles titles;
    forEachInventoryEntry(inventory, ItemType_General, [this, &titles](int id, int count) {
        _GeneralLevelInfo info;
        info.id = id;
        info.officialName = titles.of(0);
        info.skills = emptySkills();
        info.limitBreak = limitBreakOf(count);
        generals_.insert_or_assign(id, std::move(info));
    });
}

void GeneralLevel::setGeneralInfo(const std::string& generalRecords) {
    setGeneralInfo(modeltext::records(generalRecords, "#", ","));
}

void GeneralLevel::setGeneralInfo(const modeltext::Records& generalRecords) {
    OfficialTitles titles;
    // Layout: id, level, rank, six slot flags (3 to 8), the equipment's attack, defence and hp (9
    // to 11), rarity (12). Since index 12 is read, kGeneralRecordValues must not drop below 13.
    forEachGeneralRecord(generalRecords, kGeneralRecordValues, "general record", [&](const modeltext::Record& r) {
        // The whole record is rejected before entry() is called, so a bad one neither creates a
        // general nor leaves one half updated.
        if (r[12] < kMinRarity || r[12] > kMaxRarity || r[2] < 0 || r[2] > kMaxOfficialPos || r[1] < 1) {
            modeltext::logSkipped("general record of " + std::to_string(r[0]) + " out of range skipped");
            return;
        }
        // Experience, skills and limit break are not in this text and keep their stored values.
        _GeneralLevelInfo& info = entry(r[0], titles);
        info.level = r[1];
        info.officialPos = r[2];
        info.officialName = titles.of(r[2]);
        info.equipStatus.assign(r.begin() + 3, r.begin() + 9);
        info.equipAttack = r[9];
        info.equipDefense = r[10];
        info.equipHP = r[11];
        info.rarity = r[12];
    });
}

void GeneralLevel::setGeneralSkilllv(const std::string& skillRecords) {
    const modeltext::Records records = modeltext::records(skillRecords, "#", ",");
    OfficialTitles titles;
    forEachGeneralRecord(records, kSkillRecordValues, "skill record", [&](const modeltext::Record& r) {
        _GeneralLevelInfo& info = entry(r[0], titles);
        if (info.skills.size() < _GeneralLevelInfo::kSkillSlots) info.skills.resize(_GeneralLevelInfo::kSkillSlots);
        // After the id come pairs of level and experience: slot 0 reads values 1 and 2, slot 1
        // reads 3 and 4. kSkillRecordValues has to cover the id plus two values per slot.
        for (size_t i = 0; i < _GeneralLevelInfo::kSkillSlots; ++i) info.skills[i] = {r[2 * i + 1], r[2 * i + 2]};
    });
}

void GeneralLevel::setGenExpList(const std::string& text) {
    const modeltext::Records records = modeltext::records(text, "#", ",");
    forEachGeneralRecord(records, 3, "experience record", [this](const modeltext::Record& r) {
        const CGeneral* row = GameData::GeneralData()->getElementByID(r[0]);
        _GeneralLevelInfo info;
        info.id = r[0];
        info.level = r[1];
        info.exp = r[2];
        // The text carries no rank, so the general starts from the table's start level, clamped to
        // the valid titles. A later rank list can correct it.
        info.officialPos = row ? std::clamp(row->getStartLevel(), 0, kMaxOfficialPos) : 0;
        info.officialName = getOfficialName(info.officialPos);
        info.skills = emptySkills();
        // The limit break is derived from the number held in the backpack, so the backpack must be
        // filled before this list is read.
        info.limitBreak = limitBreakOf(Backpack::pSelf()->getItemCount(r[0]));
        // Assigns the whole record, so rarity and equipment taken from an earlier general record
        // are dropped.
        generals_[r[0]] = info;
    });
}

void GeneralLevel::setGenOfficialPosList(const std::string& text) {
    forEachGeneralRecord(modeltext::records(text, "#", ","), 2, "rank record", [this](const modeltext::Record& r) {
        // setGeneralOfficialPos stores the number unchecked while the title lookup falls back to
        // rank 0, so an out-of-range rank would leave number and title disagreeing.
        if (r[1] < 0 || r[1] > kMaxOfficialPos) {
            modeltext::logSkipped("rank record of " + std::to_string(r[0]) + " out of range skipped");
            return;
        }
        setGeneralOfficialPos(r[0], r[1]);
    });
}

bool GeneralLevel::addNewGeneral(int id, int /*count*/) {
    // A general already present keeps its progress; the false result tells the caller that nothing
    // was added.
    if (generals_.count(id)) return false;
    const CGeneral* row = GameData::GeneralData()->getElementByID(id);
    _GeneralLevelInfo info;
    info.id = id;
    info.officialPos = row ? row->getStartLevel() : 0;
    info.officialName = getOfficialName(info.officialPos);
    info.rarity = row ? row->getRarity() : 0;
    info.skills = emptySkills();
    generals_.emplace(id, info);
    return true;
}

int GeneralLevel::getGeneralLevel(int id) const {
    const auto* info = find(id);
    return info ? info->level : 1;
}

// Creates the record when there is none and stores the level without a range check.
void GeneralLevel::setGeneralLevel(int id, int level) { entry(id).level = level; }

int GeneralLevel::getGeneralExp(int id) const {
    const auto* info = find(id);
    return info ? info->exp : 0;
}

void GeneralLevel::setGeneralExp(int id, int exp) { entry(id).exp = exp; }

// The id plays no part: a general may not pass the user's own level, nor the user's maximum. With
// user level 30 and maximum 80 the cap is 30.
int GeneralLevel::getMaxLevel(int) const {
    DB_User* user = DB_User::GetData();
    return std::min(user->getLevel(), user->getMaxLevel());
}

// The product is formed in double precision, where it is exact as long as
// the int product of the formula would be, so its float is the same; a price
// beyond the int range (a level far above any table's cap) stops at the limit.
int GeneralLevel::levelUpCost(int k) {
    // The cast drops the fraction, so the multiplier rises by one every ten levels: k = 9 gives 1,
    // k = 10 gives 2. The price then jumps from 100 * 9 * 1 * 10 / 20 + 40 = 490 to 100 * 10 * 2 *
    // 11 / 20 + 40 = 1140.
    int t = static_cast<int>(static_cast<float>(k) / 10.0f + 1.0f);
    float cost = static_cast<float>(100.0 * k * t) * static_cast<float>(static_cast<long long>(k) + 1) / 20.0f + 40.0f;
    // Casting a float outside the int range is undefined, so both limits are tested before the
    // cast. The negated form also catches a value that is not a number.
    if (!(cost < 2147483648.0f)) return INT_MAX;
    if (!(cost >= -2147483648.0f)) return INT_MIN;
    return static_cast<int>(cost);
}

int GeneralLevel::getLevelUpMoney(int id, int targetLevel) const {
    int maxLevel = DB_User::GetData()->getMaxLevel();
    int level = getGeneralLevel(id);
    // Levels are clamped to the cap the tables give ("maxPlayerLevel") first:
    // no level above it can be trained, and a level from the server far above
    // it must not reach the price formula.
    if (maxLevel > 0) {
        level = std::min(level, maxLevel);
        targetLevel = std::min(targetLevel, maxLevel);
    }
    if (level < INT_MAX && level + 1 == maxLevel) return 0;
    long long sum = 0;
    // The upper bound is chosen without computing level + kMaxPricedLevels when that would
    // overflow.
    int last = std::min(targetLevel, level < INT_MAX - kMaxPricedLevels ? level + kMaxPricedLevels : INT_MAX);
    // Each step is priced by the level it starts from, so the target itself is not charged: from 9
    // to 11 with a far higher cap costs 490 + 1140 = 1630. A target at or below the level costs 0.
    // The sum is 64-bit because many steps can pass the int range before the final limit is
    // applied.
    for (int k = std::max(level, 0); k < last; ++k) sum += levelUpCost(k);
    return static_cast<int>(std::min<long long>(sum, INT_MAX));
}

int GeneralLevel::getGeneralOfficialPos(int id) const {
    if (const auto* info = find(id)) return info->officialPos;
    // A general without a record is shown at the rank the table starts him with, or 0 if the table
    // lacks him too.
    const CGeneral* row = GameData::GeneralData()->getElementByID(id);
    return row ? row->getStartLevel() : 0;
}

// Rank and title are stored together, so change the rank through here to keep them in step.
void GeneralLevel::setGeneralOfficialPos(int id, int position) {
    _GeneralLevelInfo& info = entry(id);
    info.officialPos = position;
    info.officialName = getOfficialName(position);
}

std::string GeneralLevel::getGeneralOfficialName(int id) const {
    if (const auto* info = find(id)) return info->officialName;
    const CGeneral* row = GameData::GeneralData()->getElementByID(id);
    return row ? getOfficialName(row->getStartLevel()) : std::string();
}

std::string GeneralLevel::getOfficialName(int position) {
    if (position < 0 || position > kMaxOfficialPos) position = 0;
    return CLanguage::Self()->getData(kOfficialTitles[position]);
}

// Looks each title up once on first use and then serves it from titles_. The callers copy the
// returned reference into the record, since the cache is a local of the reading function.
const std::string& GeneralLevel::OfficialTitles::of(int position) {
    if (position < 0 || position > kMaxOfficialPos) position = 0;
    if (!known_[position]) {
        titles_[position] = getOfficialName(position);
        known_[position] = true;
    }
    return titles_[position];
}

int GeneralLevel::getGeneralRarity(int id) const {
    const auto* info = find(id);
    return info ? info->rarity : 0;
}

// Does nothing for a general without a record, unlike the level, experience and rank setters.
void GeneralLevel::setGeneralRarity(int id, int rarity) {
    auto it = generals_.find(id);
    if (it != generals_.end()) it->second.rarity = rarity;
}

bool GeneralLevel::addEquip(int id, int slot, int attack, int defence, int hp) {
    auto it = generals_.find(id);
    if (it == generals_.end() || slot < 0 || slot >= _GeneralLevelInfo::kEquipSlots) return false;
    if (attack < 0 || defence < 0 || hp < 0) return false;
    _GeneralLevelInfo& info = it->second;
    // Records made from the inventory have no slot flags yet, so the list is widened before it is
    // indexed.
    if (info.equipStatus.size() < _GeneralLevelInfo::kEquipSlots)
        info.equipStatus.resize(_GeneralLevelInfo::kEquipSlots);
    // A slot that is already fitted is refused before the totals are touched, so a repeated call
    // cannot add the same piece's values twice.
    if (info.equipStatus[slot] == 1) return false;
    info.equipStatus[slot] = 1;
    info.equipAttack += attack;
    info.equipDefense += defence;
    info.equipHP += hp;
    return true;
}

int GeneralLevel::getEquipAttack(int id) const {
    const auto* info = find(id);
    return info ? info->equipAttack : 0;
}

int GeneralLevel::getEquipDefense(int id) const {
    const auto* info = find(id);
    return info ? info->equipDefense : 0;
}

int GeneralLevel::getEquipHP(int id) const {
    const auto* info = find(id);
    return info ? info->equipHP : 0;
}

std::vector<int> GeneralLevel::getEquipStatus(int id) const {
    const auto* info = find(id);
    return info ? info->equipStatus : std::vector<int>();
}

// Clears the flags alone. The summed attack, defence and hp stay, so earlier pieces still count
// while addEquip accepts new ones in the same slots.
void GeneralLevel::resetEquipStatus(int id) {
    auto it = generals_.find(id);
    if (it != generals_.end()) it->second.equipStatus.assign(_GeneralLevelInfo::kEquipSlots, 0);
}

// Not const, because asking for a general without a record creates one through entry(). An index
// out of range returns a blank skill and creates nothing.
_SkillLevelInfo GeneralLevel::GetGeneralSkill(int id, int index) {
    if (index < 0 || index >= _GeneralLevelInfo::kSkillSlots) return {};
    _GeneralLevelInfo& info = entry(id);
    if (info.skills.size() < static_cast<size_t>(index) + 1) {
        // Appending a full set of slots covers any valid index, whatever the previous size was.
        info.skills.insert(info.skills.end(), _GeneralLevelInfo::kSkillSlots, _SkillLevelInfo{});
        info.skills[index] = {};
    }
    return info.skills[index];
}

std::vector<_SkillLevelInfo> GeneralLevel::getSkillInfo(int id) {
    _GeneralLevelInfo& info = entry(id);
    if (info.skills.empty()) info.skills = emptySkills();
    return info.skills;
}

void GeneralLevel::UpdateGeneralSkill(int id, int index, int level, int exp) {
    if (index < 0 || index >= _GeneralLevelInfo::kSkillSlots) return;
    _GeneralLevelInfo& info = entry(id);
    if (info.skills.size() < _GeneralLevelInfo::kSkillSlots) info.skills.resize(_GeneralLevelInfo::kSkillSlots);
    info.skills[index] = {level, exp};
    // Posted after the slot is stored, so an observer that reads the skill back sees the new
    // values. It carries the slot index, not the general's id.
    engine::NotificationCenter::getInstance()->postNotification("SkillLevelChange", engine::Integer::create(index));
}

// Codes other than these three show nothing.
void GeneralLevel::UpdateGeneralSkill_Err(int code) {
    if (code == 5 || code == 6)
        modeltext::toast("物品不足");
    else if (code == 7)
        modeltext::toast("等级到达上限");
}

namespace {

// Generals and troops level the same way: experience raises the level while it
// reaches the next level's need; at the cap the experience becomes 0.
template <class Model, class Info>
void addLevelledExp(const Model& model, int id, Info& info, int exp) {
    info.exp += exp;
    // One gain can cross several levels. If the needs were 100 and then 150, a total of 280 at the
    // first level leaves 180, then 30 two levels up, provided the next need is above 30. The cap
    // is tested only once a need is reached, so a capped unit can still hold experience below that
    // need.
    while (info.exp >= model.calLevelUpExp(info.level)) {
        if (model.FullLevelOrNot(id, info.level)) {
            info.exp = 0;
            break;
        }
        info.exp -= model.calLevelUpExp(info.level);
        ++info.level;
    }
}

}  // namespace

void GeneralLevel::addGeneralExp(int id, int exp) {
    auto it = generals_.find(id);
    if (it != generals_.end()) addLevelledExp(*this, id, it->second, exp);
}

void GeneralLevel::levelUpGeneralRarity(int id) {
    auto it = generals_.find(id);
    // The last step taken is from 5 to 6; at 6 the call changes nothing.
    if (it != generals_.end() && it->second.rarity <= 5) ++it->second.rarity;
}

bool GeneralLevel::addLimitBreak(int id, int n) {
    auto it = generals_.find(id);
    if (it == generals_.end() || n < 0 || it->second.limitBreak >= kMaxLimitBreak) return false;
    // Any surplus over the cap is dropped and the call still succeeds: one below the cap, adding 3
    // raises it by 1. Only a general already at the cap is refused.
    it->second.limitBreak = std::min(it->second.limitBreak + n, kMaxLimitBreak);
    return true;
}

int GeneralLevel::getLimitBreakNum(int id) const {
    const auto* info = find(id);
    return info ? info->limitBreak : 0;
}

int GeneralLevel::getFullBreakMoney(int id) const {
    const auto* info = find(id);
    // Zero until the limit break is full; after that rarity 3 gives 3 * 3 * 10000 = 90000.
    if (!info || info->limitBreak < kMaxLimitBreak) return 0;
    return info->rarity * info->rarity * 10000;
}

// ---------------------------------------------------------------------------

TroopLevel* TroopLevel::Self() { return gTroops.get(); }

void TroopLevel::reset() { gTroops.drop(); }

void TroopLevel::init(const std::string& inventoryText) { init(modeltext::records(inventoryText, "#", ",")); }

void TroopLevel::init(const modeltext::Records& inventory) {
    // Puts each listed troop back to level 1 with no experience, so the troop experience list has
    // to be read after this.
    forEachInventoryEntry(inventory, ItemType_Troop, [this](int id, int) { troops_[id] = {id, 1, 0}; });
}

bool TroopLevel::addNewTroop(int id) {
    if (troops_.count(id)) return false;
    troops_[id] = {id, 1, 0};
    return true;
}

int TroopLevel::getTroopLevel(int id) const {
    auto it = troops_.find(id);
    return it == troops_.end() ? 1 : it->second.level;
}

int TroopLevel::getTroopExp(int id) const {
    auto it = troops_.find(id);
    return it == troops_.end() ? 0 : it->second.exp;
}

void TroopLevel::setTroopLevel(int id, int level) {
    // emplace leaves an existing record alone and returns it, so one path serves both known and
    // new troops.
    auto& info = troops_.emplace(id, _TroopLevelInfo{id, 1, 0}).first->second;
    info.level = level;
}

void TroopLevel::setTroopExp(int id, int exp) {
    auto& info = troops_.emplace(id, _TroopLevelInfo{id, 1, 0}).first->second;
    info.exp = exp;
}

int TroopLevel::getMaxLevel(int id) const {
    const CTroop* row = GameData::TroopData()->getElementByID(id);
    // Rarity 3 gives a cap of 40; a troop missing from the table counts as rarity 0 and gets 10.
    return (row ? row->getRarity() : 0) * 10 + 10;
}

// Reads records of id, level and experience and stores them; it returns nothing. Ids are not
// checked against the item table, so an unfamiliar one gets a record too.
void TroopLevel::getTroopExpList(const std::string& text) {
    for (const auto& r : modeltext::records(text, "#", ",")) {
        if (r.size() < 3) {
            modeltext::logSkipped("troop experience record of " + std::to_string(r.size()) + " values skipped");
            continue;
        }
        setTroopLevel(r[0], r[1]);
        setTroopExp(r[0], r[2]);
    }
}

void TroopLevel::addTroopExp(int id, int exp) {
    auto it = troops_.find(id);
    // Experience for a troop without a record is dropped.
    if (it != troops_.end()) addLevelledExp(*this, id, it->second, exp);
}
