/*
 * Builds and refreshes the display records of generals by joining table rows, backpack counts and
 * the progress kept by GeneralLevel. The login text fills the owned records; later changes go
 * through update, which recomputes just the parts its kind touches and reads progress and backpack
 * as they stand, so those must be booked first. Telling the listeners is a separate step,
 * onUpdate. Reading a general who is not owned yields a cached placeholder, kept apart from the
 * owned records.
 */
#include "model/GeneralInfoManager.h"

#include <algorithm>

#include "base/Singleton.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/GeneralLevel.h"
#include "model/ModelText.h"
#include "base/StringHelpers.h"

namespace {
hollin::Singleton<GeneralInfoManager> gManager{"GeneralInfoManager", hollin::ResetOrder::GeneralInfoManager};

// How many following troops the training and promotion rebuilds refresh.
constexpr size_t kLeadTroops = 3;

const CGeneral* generalRow(int id) { return GameData::GeneralData()->getElementByID(id); }
const CItem* itemRow(int id) { return GameData::ItemData()->getElementByID(id); }

// Rebuilds the list for one rank. `allFitted` overrides the flags; otherwise piece i is fitted
// when flag i is nonzero, and a null or short flag list leaves it unfitted.
void fillRequirements(GeneralInfo& info, const CGeneral& row, int position, const std::vector<int>* fitted,
                      bool allFitted) {
    info.requirements.clear();
    const std::vector<int>& pieces = row.getEquipList(position);
    info.requirements.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        RequirementEquipInfo piece;
        piece.itemId = pieces[i];
        piece.count = Backpack::pSelf()->getItemCount(pieces[i]);
        piece.fitted = allFitted || (fitted && i < fitted->size() && (*fitted)[i] != 0);
        const CItem* item = itemRow(pieces[i]);
        piece.exchangeable = item && item->getExchangeID() != 0;
        info.requirements.push_back(piece);
    }
}

// Touches the counts alone, so the fitted flags survive a change in the backpack.
void refreshHeldCounts(GeneralInfo& info) {
    for (RequirementEquipInfo& piece : info.requirements) piece.count = Backpack::pSelf()->getItemCount(piece.itemId);
}

void fillTroopStats(TroopInfo& troop, const CGeneral& general) {
    const CTroop* row = GameData::TroopData()->getElementByID(troop.troopId);
    // Without a table row the troop keeps the stats it had, which are the defaults for a newly
    // made one.
    if (!row) return;
    const CPeople::Stats stats = row->getStats(general);
    troop.attack = stats.attack;
    troop.defense = stats.defense;
    troop.hp = stats.hp;
}

// `level` is just the number shown with the troop. The stats are worked out from the general and
// do not use it.
void fillTroops(GeneralInfo& info, const CGeneral& row, int level) {
    info.troops.clear();
    info.troops.reserve(row.getFollowingTroopList().size());
    for (int troopId : row.getFollowingTroopList()) {
        TroopInfo troop;
        troop.troopId = troopId;
        troop.level = level;
        fillTroopStats(troop, row);
        info.troops.push_back(std::move(troop));
    }
}

// A null `level` keeps the shown levels and renews the stats only, as a promotion needs. The min
// keeps a general with fewer than three troops in bounds.
void refreshLeadTroops(GeneralInfo& info, const CGeneral& general, const int* level) {
    for (size_t i = 0; i < std::min(kLeadTroops, info.troops.size()); ++i) {
        if (level) info.troops[i].level = *level;
        fillTroopStats(info.troops[i], general);
    }
}

void fillFragments(GeneralInfo& info, const CGeneral& row) {
    info.fragId = row.getFragID();
    // If the fragment has no item row, the earlier count stays.
    if (itemRow(info.fragId)) info.fragCount = Backpack::pSelf()->getItemCount(info.fragId);
}

// Needs info.level to be set already, since the price is that of the level after it.
void fillLevelCost(GeneralInfo& info, int id) {
    GeneralLevel* progress = GeneralLevel::Self();
    info.maxLevel = progress->getMaxLevel(id);
    info.levelUpMoney = progress->getLevelUpMoney(id, GeneralLevel::levelAfter(info.level, 1));
}

// Current, next-level and next-rarity values.
void fillValues(GeneralInfo& info, const CGeneral& row) {
    // The current values come from the row's own getStats, while the next-level ones use the
    // record's level and rank. Both fields must therefore be filled before this runs, or the
    // preview is worked out for the wrong level.
    const CPeople::Stats now = row.getStats();
    info.attack = now.attack;
    info.defense = now.defense;
    info.hp = now.hp;
    const CPeople::Stats next = row.getStats(GeneralLevel::levelAfter(info.level, 1), info.officialPos);
    info.nextLevelAttack = next.attack;
    info.nextLevelDefense = next.defense;
    info.nextLevelHP = next.hp;
    const CPeople::Stats rarity = row.getNextRarityStats();
    info.nextRarityAttack = rarity.attack;
    info.nextRarityDefense = rarity.defense;
    info.nextRarityHP = rarity.hp;
}

// `title` is the title of the rank `position`.
void fillIdentity(GeneralInfo& info, const CGeneral& row, int position, const std::string& title) {
    // The item with the same id as the general supplies the shown name; the general's own row is
    // the fallback.
    const CItem* item = itemRow(row.getID());
    info.name = item ? item->getName() : row.getName();
    info.skillText = row.getSkillText();
    info.officialPos = position;
    info.officialName = title;
    info.officialTexts = row.getOfficialPostText();
}

// The fragments each rarity needs to rise ("fragsNeededToBreak"), and the
// number for one rarity (-1 beyond the list).
std::vector<int> fragsNeededList() { return split_int(CGlobalConfig::Self()->getData("fragsNeededToBreak"), ","); }

// The needs "10,20,30" give 20 for rarity 1 and -1 for rarity 3. Negative values are turned away
// before the cast, which would make them huge indexes.
int fragsNeededOf(const std::vector<int>& needs, int rarity) {
    if (rarity > 5 || rarity < 0) return -1;
    return static_cast<size_t>(rarity) < needs.size() ? needs[static_cast<size_t>(rarity)] : -1;
}

// A record from one general record of the login record (13 values).
GeneralInfo recordFromLogin(const CGeneral& row, const modeltext::Record& r, const std::vector<int>& fragsNeeded,
                            GeneralLevel::OfficialTitles& titles) {
    // Reads by position: 1 level, 2 rank, 3 to 8 the fitted flags, 9 to 11 the equipment bonuses,
    // 12 rarity. It checks neither length nor ranges; init does both before calling. Level and
    // rank are set first because the values and the price below depend on them.
    GeneralInfo info;
    info.level = r[1];
    fillIdentity(info, row, r[2], titles.of(r[2]));
    // The end is exclusive, so this takes the six values 3 to 8, one per equipment slot.
    std::vector<int> fitted(r.begin() + 3, r.begin() + 9);
    fillRequirements(info, row, r[2], &fitted, false);
    info.equipAttack = r[9];
    info.equipDefense = r[10];
    info.equipHP = r[11];
    info.rarity = r[12];
    fillTroops(info, row, 0);
    fillFragments(info, row);
    info.fragsNeeded = fragsNeededOf(fragsNeeded, info.rarity);
    fillValues(info, row);
    fillLevelCost(info, row.getID());
    return info;
}

// A new general's record: level 1 at the official rank his progress holds
// (the row's starting rank, as a new general's progress entry and the
// general record of the login both have it).
GeneralInfo freshRecord(const CGeneral& row) {
    GeneralInfo info;
    info.level = 1;
    // The clamp keeps the rank within the range used for the title and the equipment list below.
    const int position =
        std::clamp(GeneralLevel::Self()->getGeneralOfficialPos(row.getID()), 0, GeneralLevel::kMaxOfficialPos);
    fillIdentity(info, row, position, GeneralLevel::getOfficialName(position));
    // No flags and no override: a new general starts with every piece unfitted.
    fillRequirements(info, row, position, nullptr, false);
    info.rarity = row.getRarity();
    fillTroops(info, row, 0);
    fillFragments(info, row);
    info.fragsNeeded = GeneralInfoManager::fragsNeeded(info.rarity);
    fillValues(info, row);
    fillLevelCost(info, row.getID());
    return info;
}

// Stands in for a general the player does not own: level and rank from his maximum values, top
// rarity and all pieces shown as fitted. Stats, price and level cap are a plain 1 and not
// computed, so they must not be used for real decisions.
GeneralInfo placeholderRecord(const CGeneral& row) {
    std::vector<std::string> maxValues = row.getMaxValues();
    // A value beyond the end of the list reads as 0, so a short list gives level 0 and rank 0.
    auto maxValue = [&](size_t i) { return i < maxValues.size() ? StringToInt(maxValues[i]) : 0; };
    GeneralInfo info;
    info.level = maxValue(1);
    int position = std::clamp(maxValue(4), 0, GeneralLevel::kMaxOfficialPos);
    fillIdentity(info, row, position, GeneralLevel::getOfficialName(position));
    fillRequirements(info, row, position, nullptr, true);
    info.rarity = GeneralLevel::kMaxRarity;
    fillTroops(info, row, 1);
    info.fragId = row.getFragID();
    info.fragsNeeded = -1;
    info.attack = info.defense = info.hp = 1;
    info.nextLevelAttack = info.nextLevelDefense = info.nextLevelHP = 1;
    info.nextRarityAttack = info.nextRarityDefense = info.nextRarityHP = 1;
    info.levelUpMoney = 1;
    info.maxLevel = 1;
    return info;
}
}  // namespace

GeneralInfoDelegate::~GeneralInfoDelegate() {
    // The check lets a listener outlive the manager: after a reset its destructor leaves the
    // manager alone instead of asking for it again.
    if (GeneralInfoManager::hasInstance()) GeneralInfoManager::Self()->removeDelegate(this);
}

GeneralInfoManager* GeneralInfoManager::Self() { return gManager.get(); }

bool GeneralInfoManager::hasInstance() { return gManager.exists(); }

void GeneralInfoManager::reset() { gManager.drop(); }

int GeneralInfo::getFighting() const {
    // Health counts a quarter, rounded down for the general and for each troop separately: 100, 50
    // and 203 give 100 + 50 + 50 = 200. The sum is kept in a wider type and narrowed once at the
    // end.
    auto power = [](long long a, long long d, long long h) { return a + d + h / 4; };
    long long total = power(attack, defense, hp);
    for (const TroopInfo& t : troops) total += power(t.attack, t.defense, t.hp);
    return static_cast<int>(total);
}

int GeneralInfoManager::fragsNeeded(int rarity) { return fragsNeededOf(fragsNeededList(), rarity); }

void GeneralInfoManager::init(const std::string& generalRecords) {
    // An empty text leaves the present records alone; any other text replaces them all.
    if (generalRecords.empty()) return;
    init(modeltext::records(generalRecords, "#", ","));
}

void GeneralInfoManager::init(const modeltext::Records& generalRecords) {
    owned_.clear();
    // Parsed once for the whole login list; the titles object is likewise shared by all records.
    const std::vector<int> needs = fragsNeededList();
    GeneralLevel::OfficialTitles titles;
    for (const auto& r : generalRecords) {
        if (r.size() < GeneralLevel::kGeneralRecordValues) continue;  // logged by GeneralLevel
        const CItem* item = itemRow(r[0]);
        const CGeneral* row = generalRow(r[0]);
        if (!item || item->getItemType() != ItemType_General || !row) continue;
        // Rarity, rank and level are checked here because recordFromLogin uses them unchecked. A
        // bad record is dropped and the others still load.
        if (r[12] < GeneralLevel::kMinRarity || r[12] > GeneralLevel::kMaxRarity || r[2] < 0 ||
            r[2] > GeneralLevel::kMaxOfficialPos || r[1] < 1)
            continue;
        // If an id appears twice, the later record wins.
        owned_.insert_or_assign(r[0], recordFromLogin(*row, r, needs, titles));
    }
}

// Owned records are looked up first, so a placeholder made earlier no longer shows once the
// general is owned. A placeholder is built and logged once per id, then reused; an id without a
// table row gets an empty record.
const GeneralInfo& GeneralInfoManager::getGeneralInfoByID(int id) {
    auto owned = owned_.find(id);
    if (owned != owned_.end()) return owned->second;
    auto placeholder = placeholders_.find(id);
    if (placeholder != placeholders_.end()) return placeholder->second;
    engine::logLine("@@ DEBUG - FALSE INFO GENERATED.");
    const CGeneral* row = generalRow(id);
    return placeholders_[id] = row ? placeholderRecord(*row) : GeneralInfo();
}

// Works in two passes: first the kinds that touch every owned record or create one, then the kinds
// that change the record of `id`. It informs no listener. The result is null for id 0, otherwise a
// record that can be read.
GeneralInfo* GeneralInfoManager::update(int id, GeneralInfoUpdate kind) {
    GeneralLevel* progress = GeneralLevel::Self();
    const CGeneral* row = generalRow(id);

    switch (kind) {
        case GeneralInfoUpdate_Exchange:
        case GeneralInfoUpdate_NewItem:
            // Any general may need the item that changed, so all owned records are counted again.
            for (auto& entry : owned_) refreshHeldCounts(entry.second);
            break;
        case GeneralInfoUpdate_AccountLevel:
            for (auto& entry : owned_) fillLevelCost(entry.second, entry.first);
            break;
        case GeneralInfoUpdate_NewGeneral:
            // Replaces a record already there. The second switch has no case for this kind, so the
            // fresh record is returned as built.
            if (row) owned_[id] = freshRecord(*row);
            break;
        default: break;
    }

    // Id 0 names no single general; the work on the whole list is already done by now.
    if (id == 0) return nullptr;
    auto it = owned_.find(id);
    if (it == owned_.end()) {
        // These three kinds have done their work on the list above, so an id that is not owned is
        // no mistake for them and is not logged.
        if (kind != GeneralInfoUpdate_Exchange && kind != GeneralInfoUpdate_NewItem &&
            kind != GeneralInfoUpdate_AccountLevel)
            modeltext::logSkipped("display record update " + std::to_string(kind) + " of general " +
                                  std::to_string(id) + " that is not owned");
        // Callers that go on to read the record find it empty, never missing.
        GeneralInfo& empty = unowned_[id];
        // Emptied on each call, so nothing an earlier caller wrote into it shows up again. It
        // lives outside the owned records and does not make the general owned.
        empty = GeneralInfo();
        return &empty;
    }
    GeneralInfo& info = it->second;
    // Without a table row nothing can be recomputed, so the record goes back unchanged.
    if (!row) return &info;

    switch (kind) {
        case GeneralInfoUpdate_Training: {
            // The new level must come first: the troops, the price and the next-level values below
            // are all derived from it.
            info.level = progress->getGeneralLevel(id);
            refreshLeadTroops(info, *row, &info.level);
            fillLevelCost(info, id);
            fillValues(info, *row);
            break;
        }
        case GeneralInfoUpdate_RarityUp:
            fillFragments(info, *row);
            // Set before the fragment need, which is looked up by the new rarity.
            info.rarity = progress->getGeneralRarity(id);
            info.fragsNeeded = fragsNeeded(info.rarity);
            fillValues(info, *row);
            break;
        case GeneralInfoUpdate_Promotion:
            // The new rank decides which pieces are required, so the list is rebuilt with none
            // fitted, and the next-level values are worked out for that rank.
            info.officialPos = progress->getGeneralOfficialPos(id);
            info.officialName = progress->getGeneralOfficialName(id);
            fillRequirements(info, *row, info.officialPos, nullptr, false);
            info.equipAttack = progress->getEquipAttack(id);
            info.equipDefense = progress->getEquipDefense(id);
            info.equipHP = progress->getEquipHP(id);
            fillValues(info, *row);
            refreshLeadTroops(info, *row, nullptr);
            break;
        case GeneralInfoUpdate_Equipment: {
            // Flags are matched to pieces by position; a piece beyond the end of the status list
            // counts as not fitted.
            std::vector<int> status = progress->getEquipStatus(id);
            for (size_t i = 0; i < info.requirements.size(); ++i)
                info.requirements[i].fitted = i < status.size() && status[i] != 0;
            info.equipAttack = progress->getEquipAttack(id);
            info.equipDefense = progress->getEquipDefense(id);
            info.equipHP = progress->getEquipHP(id);
            fillValues(info, *row);
            // A piece used up here may also be required by other generals, so every owned record
            // gets new counts.
            for (auto& entry : owned_) refreshHeldCounts(entry.second);
            break;
        }
        case GeneralInfoUpdate_Fragment: fillFragments(info, *row); break;
        default: break;
    }
    return &info;
}

// Listeners of the given kind are told first, then those registered for all kinds; one registered
// under both is told twice. `record` is handed on as it is and may be null, as after an update
// with id 0.
void GeneralInfoManager::onUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) {
    // A listener may remove itself or others while being told: each one is
    // called only while it is still registered under that kind.
    std::vector<GeneralInfoUpdate> lists{kind};
    if (kind != GeneralInfoUpdate_All) lists.push_back(GeneralInfoUpdate_All);
    for (GeneralInfoUpdate list : lists) {
        // A copy, because a callback may change the list being walked. The stored pointer is
        // compared with the current list before it is used, so a listener destroyed meanwhile is
        // not called.
        std::vector<GeneralInfoDelegate*> snapshot = delegates_[list];
        for (GeneralInfoDelegate* delegate : snapshot) {
            const auto& now = delegates_[list];
            if (std::find(now.begin(), now.end(), delegate) != now.end()) delegate->onGeneralInfoUpdate(kind, record);
        }
    }
    engine::NotificationCenter::getInstance()->postNotification("GeneralPartRemindNotice");
}

// The pointer is kept without ownership. Adding the same listener twice under one kind gets it
// called twice, while one removal drops both entries.
void GeneralInfoManager::addDelegate(GeneralInfoDelegate* delegate, GeneralInfoUpdate kind) {
    if (delegate) delegates_[kind].push_back(delegate);
}

void GeneralInfoManager::removeDelegate(GeneralInfoDelegate* delegate, GeneralInfoUpdate kind) {
    auto it = delegates_.find(kind);
    if (it == delegates_.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), delegate), list.end());
}

// Clears the listener from every kind; the delegate's destructor relies on this to leave no
// dangling pointer behind.
void GeneralInfoManager::removeDelegate(GeneralInfoDelegate* delegate) {
    for (auto& entry : delegates_)
        entry.second.erase(std::remove(entry.second.begin(), entry.second.end(), delegate), entry.second.end());
}

void GeneralInfoManager::removeDelegateAll() { delegates_.clear(); }

size_t GeneralInfoManager::delegateCount(GeneralInfoUpdate kind) const {
    auto it = delegates_.find(kind);
    return it == delegates_.end() ? 0 : it->second.size();
}

// True for either of two reasons: enough fragments to summon a general not yet owned, or an owned
// general for whom isheight holds.
bool GeneralInfoManager::checkGeneralPartRemindStatus() const {
    Backpack* backpack = Backpack::pSelf();
    std::vector<int> owned, others;
    backpack->getGenerals(owned, others, "0", false);

    std::vector<int> fragments;
    backpack->getItemByType(ItemType_Fragment, fragments);
    for (int fragment : fragments) {
        int general = StringToInt(itemRow(fragment)->getItemValue());
        // Fragments of a general already owned do not count towards a summon.
        if (std::find(owned.begin(), owned.end(), general) != owned.end()) continue;
        const CGeneral* row = generalRow(general);
        // Exactly the needed number is enough: 30 held with 30 needed gives true.
        if (row && backpack->getItemCount(fragment) >= row->getFragNeedToSummon()) return true;
    }

    for (const auto& entry : owned_)
        if (entry.second.isheight()) return true;
    return false;
}

// True as soon as one unfitted piece is held or can be exchanged for. Held pieces are read from
// the stored count, so the record must have been refreshed after a backpack change; materials are
// counted live.
bool GeneralInfo::isheight() const {
    Backpack* backpack = Backpack::pSelf();
    for (const RequirementEquipInfo& piece : requirements) {
        if (piece.fitted) continue;
        if (piece.count > 0) return true;
        if (!piece.exchangeable) continue;
        const ExchangeData* recipe = GameData::ExchangeData()->getElementByID(itemRow(piece.itemId)->getExchangeID());
        // An empty material list has to be skipped here, since all_of over nothing is true and
        // would report the piece as obtainable.
        if (!recipe || recipe->materials.empty()) continue;
        // Each material must be covered on its own: with 3 and 2 needed, holding 3 and 1 fails,
        // and the next piece is tried.
        bool enough = std::all_of(recipe->materials.begin(), recipe->materials.end(),
                                  [&](const _CReward& m) { return backpack->getItemCount(m.itemId) >= m.count; });
        if (enough) return true;
    }
    return false;
}
