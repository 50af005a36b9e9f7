/*
 * Keeps the player's legion formations as texts and edits one of them in a live room. A text
 * splits into legions at '#', positions at '$' and ids at ','. Focusing a configuration builds the
 * room from its stored text, edits then touch the room alone, and save() writes the room back as
 * text. The room holds each id twice, once in its position and once in a flat list, and edits must
 * keep both in step. Strength figures are computed on each call from the general and troop tables
 * and the generals' own records.
 */
#include "model/CFormationConfig.h"

#include <algorithm>

#include "base/Singleton.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/ModelText.h"
#include "base/StringHelpers.h"

namespace {
hollin::Singleton<CFormationConfig> gConfig{"CFormationConfig", hollin::ResetOrder::CFormationConfig};

const char* const kTroopRequirements[CFormationRoom::kTroopsPerPosition] = {"21", "22", "23"};
// One general id followed by the troop ids, so this must stay 1 + kTroopsPerPosition: the readers
// index ids[1] to ids[3] without a size check.
constexpr size_t kPositionValues = 4;

const CGeneral* generalRow(int id) { return GameData::GeneralData()->getElementByID(id); }
const CTroop* troopRow(int id) { return GameData::TroopData()->getElementByID(id); }

// The positions of a legion text, each four ids. A position of another
// number of values is logged; missing values read as empty slots.
std::vector<std::vector<int>> parsePositions(const std::string& text) {
    std::vector<std::vector<int>> out;
    if (text.empty()) return out;
    for (const std::string& position : split(text, "$")) {
        std::vector<int> ids = split_int(position, ",");
        if (ids.size() != kPositionValues)
            modeltext::logSkipped("legion position \"" + position + "\" has " + std::to_string(ids.size()) + " values");
        // Cuts extra values as well as padding missing ones: "7,30" becomes 7,30,0,0 and
        // "7,30,31,32,33" loses the 33. Callers can therefore rely on exactly four ids.
        ids.resize(kPositionValues, 0);
        out.push_back(ids);
    }
    return out;
}

// Sums attack, defense and hit points over several generals. The sums are long long and are
// narrowed to int only when handed out.
struct Strength {
    long long attack = 0, defense = 0, hp = 0;
    // Adds the general's table row plus the troops recorded for it in GeneralInfoManager. The
    // troop slots of a formation are not consulted, so changing them leaves these sums alone. An
    // id without a row adds nothing.
    void addGeneral(int id) {
        const CGeneral* row = generalRow(id);
        if (!row) return;
        attack += row->getAttacks();
        defense += row->getDefenses();
        hp += row->getHP();
        for (const TroopInfo& troop : GeneralInfoManager::Self()->getGeneralInfoByID(id).troops) {
            attack += troop.attack;
            defense += troop.defense;
            hp += troop.hp;
        }
    }
    // Hit points weigh a quarter, with the remainder dropped: attack 100, defense 80 and hp 50
    // give 100 + 80 + 12 = 192.
    int power() const { return static_cast<int>(attack + defense + hp / 4); }
};
}  // namespace

posInfo::posInfo() : general("0"), troops{CRequirement("21"), CRequirement("22"), CRequirement("23")} {}

// --- the live room -----------------------------------------------------------

void CFormationRoom::setFormationRoom(const std::string& text) {
    positions_.clear();
    generals_.clear();
    troops_.clear();
    for (const auto& ids : parsePositions(text)) {
        posInfo position;
        position.general.setPeopleID(ids[0]);
        for (int t = 0; t < kTroopsPerPosition; ++t) position.troops[t].setPeopleID(ids[1 + t]);
        positions_.push_back(position);
        generals_.push_back(position.general);
        for (const auto& troop : position.troops) troops_.push_back(troop);
    }
    updateOpenPosStatus();
}

// Pads the room with default positions up to kPositions, extending the flat lists in the same
// order. It never removes a position, so a longer text keeps its extra ones.
void CFormationRoom::updateOpenPosStatus() {
    openPosCount_ = kPositions;
    while (static_cast<int>(positions_.size()) < kPositions) {
        posInfo position;
        positions_.push_back(position);
        generals_.push_back(position.general);
        for (const auto& troop : position.troops) troops_.push_back(troop);
    }
}

// The inverse of setFormationRoom: empty slots are written as 0 and every position is included,
// which keeps the place of each one when the text is read again.
std::string CFormationRoom::getFormationRoomInfo() const {
    std::string text;
    for (size_t i = 0; i < positions_.size(); ++i) {
        const posInfo& p = positions_[i];
        if (i) text += "$";
        text += IntToString(p.general.getPeopleID());
        for (const auto& troop : p.troops) text += "," + IntToString(troop.getPeopleID());
    }
    return text;
}

void CFormationRoom::generalChange(int position, int id) {
    if (position < 0 || position >= static_cast<int>(positions_.size())) return;
    positions_[position].general.setPeopleID(id);
    generals_[position].setPeopleID(id);
    changed_ = true;
}

// Takes an index into the flat troop list: with three troops per position, slot 7 is troop 1 of
// position 2.
void CFormationRoom::troopChange(int slot, int id) {
    if (slot < 0) return;
    troopChange(slot / kTroopsPerPosition, slot % kTroopsPerPosition, id);
}

void CFormationRoom::troopChange(int position, int troop, int id) {
    if (position < 0 || position >= static_cast<int>(positions_.size()) || troop < 0 || troop >= kTroopsPerPosition)
        return;
    positions_[position].troops[troop].setPeopleID(id);
    troops_[position * kTroopsPerPosition + troop].setPeopleID(id);
    changed_ = true;
}

// Sets ids to 0 but keeps the positions and their requirement objects, so the list sizes and the
// flat indexing still hold.
void CFormationRoom::clearFocusLegion() {
    for (auto& p : positions_) {
        p.general.setPeopleID(0);
        for (auto& troop : p.troops) troop.setPeopleID(0);
    }
    for (auto& g : generals_) g.setPeopleID(0);
    for (auto& t : troops_) t.setPeopleID(0);
}

int CFormationRoom::idleGeneral() const {
    return static_cast<int>(
        std::count_if(generals_.begin(), generals_.end(), [](const CRequirement& r) { return r.getPeopleID() == 0; }));
}

int CFormationRoom::idleTroop() const {
    return static_cast<int>(
        std::count_if(troops_.begin(), troops_.end(), [](const CRequirement& r) { return r.getPeopleID() == 0; }));
}

bool CFormationRoom::isIdleGeneral(int id) const {
    return std::none_of(generals_.begin(), generals_.end(),
                        [id](const CRequirement& r) { return r.getPeopleID() == id; });
}

int CFormationRoom::getPlyaerCount(int troopId) const {
    return static_cast<int>(std::count_if(troops_.begin(), troops_.end(),
                                          [troopId](const CRequirement& r) { return r.getPeopleID() == troopId; }));
}

// Compares copies owned with copies placed in this room: with 3 owned and 2 placed one is left,
// with 2 and 2 none. Other configurations do not count.
bool CFormationRoom::isIdleTroop(int troopId) const {
    return Backpack::pSelf()->getItemCount(troopId) - getPlyaerCount(troopId) > 0;
}

int CFormationRoom::getFirstGeneralID() const {
    for (const auto& g : generals_)
        if (g.getPeopleID() != 0) return g.getPeopleID();
    return 0;
}

void CFormationRoom::getGeneralList(std::vector<int>& list) const {
    list.clear();
    for (const auto& g : generals_)
        if (g.getPeopleID() != 0) list.push_back(g.getPeopleID());
}

// The general's id is looked up in the item table, which is where the image name comes from. An
// empty room, or an id without an item row, gives an empty string unless the table has a row 0.
std::string CFormationRoom::getGeneralAvatar() const {
    const CItem* item = GameData::ItemData()->getElementByID(getFirstGeneralID());
    return item ? item->getItemImageName() : std::string();
}

namespace {
Strength roomStrength(const std::vector<posInfo>& positions) {
    Strength s;
    for (const auto& p : positions)
        if (p.general.getPeopleID() != 0) s.addGeneral(p.general.getPeopleID());
    return s;
}
}  // namespace

int CFormationRoom::getAttack() const { return static_cast<int>(roomStrength(positions_).attack); }
int CFormationRoom::getDefense() const { return static_cast<int>(roomStrength(positions_).defense); }
int CFormationRoom::getTroop() const { return static_cast<int>(roomStrength(positions_).hp); }
int CFormationRoom::getPower() const { return roomStrength(positions_).power(); }

// Unlike the strength figures, this counts the troops standing in the slots: each general's table
// HP plus the required troop number of each placed troop.
int CFormationRoom::getMaxTroops() const {
    int sum = 0;
    for (const auto& g : generals_)
        if (const CGeneral* row = generalRow(g.getPeopleID())) sum += row->getHP();
    for (const auto& t : troops_)
        if (const CTroop* row = troopRow(t.getPeopleID())) sum += row->getRequireTroop();
    return sum;
}

// Fills empty positions from front to back, each with the first candidate in sort_General_Fighting
// order that meets its requirement. True means there was an empty position and at least one
// candidate, not that a general was placed.
bool CFormationRoom::fillGeneral() {
    if (idleGeneral() == 0) return false;
    std::vector<int> candidates;
    Backpack::pSelf()->getGeneralForAll(candidates, true);
    if (candidates.empty()) return false;
    std::stable_sort(candidates.begin(), candidates.end(), sort_General_Fighting);
    for (size_t i = 0; i < positions_.size(); ++i) {
        if (positions_[i].general.getPeopleID() != 0) continue;
        const std::string& require = positions_[i].general.getRequireText();
        auto pick = std::find_if(candidates.begin(), candidates.end(), [&](int id) {
            const CGeneral* row = generalRow(id);
            return row && row->isCompliance(require);
        });
        if (pick == candidates.end()) continue;
        positions_[i].general.setPeopleID(*pick);
        generals_[i].setPeopleID(*pick);
        // A placed general leaves the candidates, otherwise the next position could pick it again.
        candidates.erase(pick);
        changed_ = true;
    }
    return true;
}

// Overwrites the troops of each position with its general's following list, using 0 where that
// list is short. It stops at the first position without a known general: with position 2 empty, 0
// and 1 are filled, later ones stay as they were, and the result is false.
bool CFormationRoom::fillTroopUseGeneralInfo() {
    for (size_t i = 0; i < positions_.size(); ++i) {
        const CGeneral* row = generalRow(positions_[i].general.getPeopleID());
        if (!row) return false;
        std::vector<int> following = row->getFollowingTroopList();
        for (int t = 0; t < kTroopsPerPosition; ++t) {
            int id = t < static_cast<int>(following.size()) ? following[t] : 0;
            positions_[i].troops[t].setPeopleID(id);
            troops_[i * kTroopsPerPosition + t].setPeopleID(id);
        }
    }
    return true;
}

bool CFormationRoom::autofill() {
    // Generals go first because the troops are derived from them. Both results are stored before
    // the ||, so the troop step runs whatever the first one returned.
    bool generals = fillGeneral();
    bool troops = fillTroopUseGeneralInfo();
    return generals || troops;
}

int CFormationRoom::generalAt(int position) const {
    if (position < 0 || position >= static_cast<int>(positions_.size())) return 0;
    return positions_[position].general.getPeopleID();
}

// Percentage one troop adds to its general. A level 12 troop gives 3 (3.6 cut), rarity 3 gives 5
// and official position 1 gives 2 * (1 + 1) = 4, so 12; a matching troop type adds 5 and a
// matching nation 3, making 20. An unknown general or troop gives 0.
float CFormationRoom::getPowerUpRatio(int position, int troop) const {
    if (troop < 0 || troop >= kTroopsPerPosition) return 0.f;
    // generalAt turns a position out of range into id 0, so indexing positions_ below relies on id
    // 0 having no general row.
    const CGeneral* general = generalRow(generalAt(position));
    if (!general) return 0.f;
    int troopId = positions_[position].troops[troop].getPeopleID();
    const CTroop* row = troopRow(troopId);
    if (!row) return 0.f;
    int rarityBonus = 2;
    switch (row->getRarity()) {
        case 2: rarityBonus = 3; break;
        case 3: rarityBonus = 5; break;
        case 4: rarityBonus = 6; break;
        default: break;
    }
    float b = static_cast<float>(static_cast<int>(TroopLevel::Self()->getTroopLevel(troopId) * 0.3)) + rarityBonus +
              2.f * (GeneralLevel::Self()->getGeneralOfficialPos(general->getID()) + 1);
    if (general->getTroopType() == row->getTroopType()) b += 5;
    if (general->getNation() == row->getNation()) b += 3;
    return b;
}

float CFormationRoom::getPowerUpRatio(int position) const {
    float sum = 0;
    for (int t = 0; t < kTroopsPerPosition; ++t) sum += getPowerUpRatio(position, t);
    return sum;
}

// Adds the summed percentage of the position's three troops, cutting the fraction: 205 at 45
// percent gains 92 (92.25) and becomes 297.
int CFormationRoom::boosted(int position, int value) const {
    return value + static_cast<int>(getPowerUpRatio(position) * value / 100);
}

namespace {
template <class Fn>
int generalValue(int id, Fn fn) {
    const CGeneral* row = generalRow(id);
    return row ? fn(*row) : 0;
}
}  // namespace

int CFormationRoom::getGeneralPower(int position) const {
    return boosted(position, generalValue(generalAt(position), [](const CGeneral& g) { return g.getFighting(); }));
}
int CFormationRoom::getGeneralAttack(int position) const {
    return boosted(position, generalValue(generalAt(position), [](const CGeneral& g) { return g.getAttacks(); }));
}
int CFormationRoom::getGeneralDefense(int position) const {
    return boosted(position, generalValue(generalAt(position), [](const CGeneral& g) { return g.getDefenses(); }));
}
int CFormationRoom::getGeneralTroop(int position) const {
    return boosted(position, generalValue(generalAt(position), [](const CGeneral& g) { return g.getHP(); }));
}

// --- the configurations ------------------------------------------------------

CFormationConfig::CFormationConfig() = default;

CFormationConfig* CFormationConfig::Self() { return gConfig.get(); }

void CFormationConfig::reset() { gConfig.drop(); }

// Configurations beyond the number of legions in the text keep what they held before.
void CFormationConfig::initWithConfigInfo(const std::string& text) {
    std::vector<std::string> legions = split(text, "#");
    if (legions.size() > kConfigCount)
        modeltext::logSkipped(std::to_string(legions.size()) + " legion texts, the ones after the fifth skipped");
    for (size_t i = 0; i < legions.size() && i < kConfigCount; ++i) setConfig(static_cast<int>(i), legions[i]);
}

// Stores the text as given and recounts its troops; the live room is not touched, even when index
// is the focused one.
void CFormationConfig::setConfig(int index, const std::string& text) {
    if (index < 0 || index >= kConfigCount) {
        modeltext::logSkipped("legion configuration " + std::to_string(index) + " skipped");
        return;
    }
    configs_[index] = text;
    std::map<int, int>& use = troopUse_[index];
    use.clear();
    // Starts at 1 to pass over the general. Empty slots are counted under id 0: "7,30,30,0" gives
    // two of 30 and one of 0.
    for (const auto& ids : parsePositions(text))
        for (int t = 1; t <= CFormationRoom::kTroopsPerPosition; ++t) ++use[ids[t]];
}

// Goes through setConfig so that the troop counts follow the new text. Until this runs, getConfig
// and the counting methods still answer from the text stored before.
void CFormationConfig::save() { setConfig(focus_, room_.getFormationRoomInfo()); }

std::string CFormationConfig::getConfig(int index) const {
    return index >= 0 && index < kConfigCount ? configs_[index] : std::string();
}

// Replaces the room with one built from the stored text, so room edits that should survive need
// save() first, while focus_ still names their configuration.
void CFormationConfig::setFocusFormationRoom(int index) {
    if (index < 0 || index >= kConfigCount) {
        modeltext::logSkipped("focused legion " + std::to_string(index) + " is no configuration; 0 focused");
        index = 0;
    }
    focus_ = index;
    room_ = CFormationRoom(configs_[index]);
}

// Zeros are kept, so an entry's index is its position in the text. A refused index leaves the list
// as it was.
bool CFormationConfig::getFormationGeneralList(int index, std::vector<int>& list) const {
    if (index < 0 || index >= kShownConfigs) return false;
    list.clear();
    for (const auto& ids : parsePositions(configs_[index])) list.push_back(ids[0]);
    return true;
}

// Works from the stored text, so unsaved edits in the room do not show here.
int CFormationConfig::getFormationFighting(int index) const {
    if (index < 0 || index >= kShownConfigs) return 0;
    Strength s;
    for (const auto& ids : parsePositions(configs_[index]))
        if (ids[0] != 0) s.addGeneral(ids[0]);
    return s.power();
}

// The largest use within a single configuration, not the total: 2 in one and 3 in another give 3.
int CFormationConfig::getItemMaxCount(int troopId) const {
    int most = 0;
    for (const auto& use : troopUse_) {
        auto it = use.find(troopId);
        if (it != use.end()) most = std::max(most, it->second);
    }
    return most;
}

int CFormationConfig::getCurLegionUseCount(int troopId) const {
    const auto& use = troopUse_[focus_];
    auto it = use.find(troopId);
    return it == use.end() ? 0 : it->second;
}

// Rises with the restore count up to a cap: 10 at count 0, 30 at 1, and 50 from 2 on.
int CFormationConfig::getRaiseTroopsMoney() const {
    return std::min(10 + 20 * DB_User::GetData()->getTroopRestoreCount(), 50);
}
