/*
 * Keeps the account's holdings as a map from item id to entry, and answers the list queries and
 * comparisons built on that map. Gains arrive through `addItem` or straight at `add_Item`, which
 * credits the profile for currency ids, books the entry and then informs the models and listeners.
 * Spending goes through `remove_Item`, which lowers a count but keeps the entry, so being held and
 * having a positive count are two separate conditions. The kind of an id is not stored with the
 * entry but looked up in the item table whenever it is needed. The comparison functions at the end
 * take their keys from the same instance, the tables and the level models.
 */
#include "model/Backpack.h"

#include <algorithm>
#include <climits>

#include "base/Singleton.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/CFormationConfig.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/ModelText.h"
#include "base/CLanguage.h"
#include "base/GameListener.h"
#include "base/StringHelpers.h"
#include "model/SystemSetup.h"

namespace {
hollin::Singleton<Backpack> gBackpack{"Backpack", hollin::ResetOrder::Backpack};


const CItem* itemRow(int id) { return GameData::ItemData()->getElementByID(id); }
const CGeneral* generalRow(int id) { return GameData::GeneralData()->getElementByID(id); }
const CTroop* troopRow(int id) { return GameData::TroopData()->getElementByID(id); }
// Gives null both for an id without a table row and for a row of another kind, because
// `dynamic_cast` passes null through. Callers therefore need just one check.
const CEquip* equipRow(int id) { return dynamic_cast<const CEquip*>(itemRow(id)); }

// An id missing from the item table yields -1, so callers can compare the result with item types
// without testing for a row first.
int typeOf(int id) {
    const CItem* row = itemRow(id);
    return row ? row->getItemType() : -1;
}

// Both ends are included. The test relies on the equipment types forming one unbroken range of
// values.
bool isEquipType(int type) { return type >= ItemType_EquipFirst && type <= ItemType_EquipLast; }

// Raises the "new" marker of the kind of a newly booked entry.
void raiseNewMarker(int type) {
    NewItemRecord* markers = NewItemRecord::pSelf();
    if (type == ItemType_General)
        markers->setGeneralNewFlag(true);
    else if (type == ItemType_Troop)
        markers->setTroopNewFlag(true);
    else if (type == ItemType_Formation)
        markers->setFormationNewFlag(true);
    else if (type == ItemType_Consumable)
        markers->setItemNewFlag(true);
    else if (isEquipType(type))
        markers->setEquipNewFlag(type, true);
    // The flag is set before the hook runs, so a hook that reads the marker record already finds
    // the new state.
    Backpack::newMarkerRaised()(type);
}

// Sums are formed in `long long` and narrowed here, so they stop at the limits instead of
// wrapping: 2147483647 + 1 becomes 2147483648 and is cut back to 2147483647.
int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

const CFormationRoom& focusedRoom() { return CFormationConfig::Self()->getFocusFormationRoom(); }

// Compares two ids by a key, greater first.
template <class Key>
bool byKey(int a, int b, Key key) {
    // The comparison is strict: equal keys give false in both directions, as the standard sorts
    // require, and a stable sort then keeps such ids in their earlier order.
    return key(a) > key(b);
}
}  // namespace

hollin::Seam<void(int)>& Backpack::newMarkerRaised() {
    static hollin::Seam<void(int)> seam{"Backpack newMarkerRaised", nullptr};
    return seam;
}

Backpack* Backpack::pSelf() { return gBackpack.get(); }

bool Backpack::hasInstance() { return gBackpack.exists(); }

void Backpack::reset() { gBackpack.drop(); }

// Cuts the text into entries at '#' and into numbers at ',', then leaves the checks to the other
// overload.
void Backpack::init(const std::string& text) { init(modeltext::records(text, "#", ",")); }

void Backpack::init(const modeltext::Records& entries) {
    for (const auto& entry : entries) {
        if (entry.size() < 3) {
            modeltext::logSkipped("inventory entry of " + std::to_string(entry.size()) + " values skipped");
            continue;
        }
        // A fresh record is built for each entry, so fields the text doesn't carry, such as the
        // use count, go back to their defaults when an id is loaded again. Loading
        // "101,5,0#101,7,0" leaves item 101 with a count of 7, not 12. No marker is raised and no
        // notification posted on this path.
        _ItemInfo info;
        info.itemId = entry[0];
        info.count = entry[1];
        info.time = entry[2];
        items_[entry[0]] = info;
    }
}

// The profile part and the inventory part both run: the switch doesn't return, so a currency id is
// credited to the profile and then gets an entry below as well. For money, `getItemCount` reads
// the profile and not that entry.
bool Backpack::add_Item(int id, const _ItemInfo& info, const std::string& source) {
    DB_User* user = DB_User::GetData();
    const int n = info.count;
    // One line per reward booked, in a form that stays the same from run to run.
    engine::log("@@ BOOK: item %d %+d (%s)", id, n, source.c_str());
    switch (id) {
        case kMoneyId: user->addMoney(n); break;
        case kExpId: user->addExp(n); break;
        case kEnergyId: user->addEnergy(n, true); break;
        case kTroopsId: user->addTroop(n); break;
        case kGemsId:
            user->addRMB(n);
            // The gain is recorded after the gems are added, so the balance passed along already
            // includes them.
            GameSave::gain(source, CLanguage::Self()->getData("宝石"), n, clampToInt(user->getRMB()));
            break;
        case kBattleMoneyId:
            user->setBattleMoney(clampToInt(static_cast<long long>(user->getBattleMoney()) + n));
            break;
        case kCostId:
            user->addCost(n);
            // Posted once the cost has been added, so listeners that read the profile see the new
            // value.
            engine::NotificationCenter::getInstance()->postNotification("COSTCHANGE");
            break;
        default: break;
    }

    const int type = typeOf(id);
    bool created = false;
    auto it = items_.find(id);
    if (it == items_.end()) {
        // The entry is a copy of the caller's record, filed under the `id` argument. The `itemId`
        // inside it is whatever the caller filled in.
        _ItemInfo entry = info;
        entry.isNew = true;
        items_[id] = entry;
        created = true;
        // The entry is already in the map when the level model and the profile are told, so code
        // they run finds the general as held. This branch is reached just for an id without an
        // entry, which keeps a later gain of the same general from setting up its level a second
        // time.
        if (type == ItemType_General) {
            GeneralLevel::Self()->addNewGeneral(id, n);
            user->getNewGeneralSuccess(id);
            raiseNewMarker(type);
        } else if (type == ItemType_Troop) {
            TroopLevel::Self()->addNewTroop(id);
            raiseNewMarker(type);
        } else if (isEquipType(type) || type == ItemType_Formation || type == ItemType_Consumable) {
            // Types outside these branches are booked without raising a marker.
            raiseNewMarker(type);
        }
    } else {
        // An entry whose count has dropped to 0 still exists and takes this path, so regaining a
        // used-up item raises no marker and returns false.
        _ItemInfo& entry = it->second;
        entry.count = clampToInt(static_cast<long long>(entry.count) + n);
        // The time is replaced while the count is summed: 3 held plus a gain of 2 makes 5, with
        // the time of the latest gain.
        entry.time = info.time;
        entry.isNew = false;
        entry.conversionId = info.conversionId;
    }
    // Runs for new and held fragments alike, after the count has changed. `remove_Item` makes the
    // same call, so the profile hears of changes in both directions.
    if (type == ItemType_Fragment) user->getGeneralFragSuccess(id);
    engine::NotificationCenter::getInstance()->postNotification("ItemCountChange");
    return created;
}

void Backpack::addItem(const std::string& rewardText, const std::string& source) {
    std::vector<std::string> pieces = split(rewardText, "|");
    // Starts at 1 because the text before the first '|' is not a reward; a text without '|' books
    // nothing.
    for (size_t i = 1; i < pieces.size(); ++i) {
        std::vector<int> values = split_int(pieces[i], "#");
        if (values.size() < 4) {
            modeltext::logSkipped("reward piece \"" + pieces[i] + "\" skipped");
            continue;
        }
        // The first number of a piece is not used here. "5#101#2#0" books 2 of item 101 with time
        // 0.
        _ItemInfo info;
        info.itemId = values[1];
        info.count = values[2];
        info.time = values[3];
        add_Item(values[1], info, source);
    }
}

bool Backpack::remove_Item(int id, int n) {
    // Money is not an inventory entry: spending item 10 (a recipe's money)
    // takes it from the profile, as rewards of item 10 are booked there.
    if (id == kMoneyId) {
        // Widening before negating keeps even the smallest int from overflowing. The result is
        // true whatever the balance is, so it doesn't tell a caller whether the money was enough.
        DB_User::GetData()->addMoney(-static_cast<long long>(n));
        return true;
    }
    auto it = items_.find(id);
    if (it == items_.end()) return false;
    // The count may go negative: 2 held minus 5 leaves -3, and `isHave` stays true. False is
    // returned just for an id without an entry. This path doesn't post "ItemCountChange" itself.
    it->second.count = clampToInt(static_cast<long long>(it->second.count) - n);
    if (typeOf(id) == ItemType_Fragment) DB_User::GetData()->getGeneralFragSuccess(id);
    return true;
}

// The pointer leads into the map. Entries are overwritten in place and not erased by the methods
// here, so it stays usable as long as the instance lives, and its values follow later bookings.
const _ItemInfo* Backpack::findItemByID(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
}

int Backpack::getItemCount(int id) const {
    // Money lives in the profile as a wider number, so balances beyond the int range are reported
    // as the limit.
    if (id == kMoneyId) return clampToInt(DB_User::GetData()->getMoney());
    const _ItemInfo* info = findItemByID(id);
    return info ? info->count : 0;
}

// An id that isn't held is ignored; no entry is created for it, which would make `isHave` true.
void Backpack::setUseCount(int id, int n) {
    auto it = items_.find(id);
    if (it != items_.end()) it->second.useCount = n;
}

void Backpack::addUseCount(int id, int n) {
    auto it = items_.find(id);
    if (it != items_.end()) it->second.useCount += n;
}

void Backpack::removeUseCount(int id, int n) {
    auto it = items_.find(id);
    // Stops at 0: releasing 5 of 2 in use leaves 0.
    if (it != items_.end()) it->second.useCount = std::max(0, it->second.useCount - n);
}

// --- list queries ------------------------------------------------------------

int Backpack::getEquipMents(std::vector<int>& list) const {
    // Counts are not looked at, so a piece whose count has reached 0 is still listed, unlike in
    // `getItemByType`. The returned size includes whatever the caller's list held before.
    for (const auto& [id, info] : items_)
        if (isEquipType(typeOf(id))) list.push_back(id);
    return static_cast<int>(list.size());
}

int Backpack::getGeneralForAll(std::vector<int>& list, bool idleOnly) const {
    for (const auto& [id, info] : items_) {
        // Generals are recognised by having a row in the general table, not by the item type.
        if (!generalRow(id)) continue;
        // Idle is judged against the formation room that has the focus at the time of the call, so
        // the result can change when the focus moves.
        if (idleOnly && !focusedRoom().isIdleGeneral(id)) continue;
        list.push_back(id);
    }
    return static_cast<int>(list.size());
}

int Backpack::getGenerals(std::vector<int>& list, const std::string& filter, bool idleOnly) const {
    for (const auto& [id, info] : items_) {
        const CGeneral* row = generalRow(id);
        if (!row || !row->isCompliance(filter)) continue;
        if (idleOnly && !focusedRoom().isIdleGeneral(id)) continue;
        list.push_back(id);
    }
    return static_cast<int>(list.size());
}

int Backpack::getGenerals(std::vector<int>& matching, std::vector<int>& others, const std::string& filter,
                          bool idleOnly) const {
    for (const auto& [id, info] : items_) {
        const CGeneral* row = generalRow(id);
        if (!row) continue;
        // The idle condition applies to matching generals alone: a matching general that is busy
        // lands in neither list, while one that fails the filter goes to `others` even if busy.
        // The returned size is that of `matching`.
        if (!row->isCompliance(filter))
            others.push_back(id);
        else if (!idleOnly || focusedRoom().isIdleGeneral(id))
            matching.push_back(id);
    }
    return static_cast<int>(matching.size());
}

namespace {
// A 0 in any of the three criteria means no restriction. Nation 2 with troop type 0 and property 0
// accepts every unit of nation 2.
bool unitMatches(const CPeople& row, int property, int nation, int troopType, int wantedProperty) {
    return (nation == 0 || row.getNation() == nation) && (troopType == 0 || row.getTroopType() == troopType) &&
           (wantedProperty == 0 || property == wantedProperty);
}
}  // namespace

int Backpack::getGeneralList(std::vector<int>& list, int nation, int troopType, int property) const {
    for (const auto& [id, info] : items_) {
        const CGeneral* row = generalRow(id);
        if (row && unitMatches(*row, row->getProperty(), nation, troopType, property)) list.push_back(id);
    }
    return static_cast<int>(list.size());
}

int Backpack::getTroopList(std::vector<int>& list, int nation, int troopType, int property) const {
    for (const auto& [id, info] : items_) {
        const CTroop* row = troopRow(id);
        if (row && unitMatches(*row, row->getProperty(), nation, troopType, property)) list.push_back(id);
    }
    return static_cast<int>(list.size());
}

int Backpack::getConsumablesForAll(std::vector<int>& list) const {
    for (const auto& [id, info] : items_)
        if (typeOf(id) == ItemType_Consumable) list.push_back(id);
    return static_cast<int>(list.size());
}

int Backpack::getEquipByType(int type, std::vector<int>& list, bool) const {
    getItemByType(type, list);
    return static_cast<int>(list.size());
}

void Backpack::getItemByType(int type, std::vector<int>& list) const {
    // Only ids with a positive count pass, so used-up entries that remain in the map don't show.
    for (const auto& [id, info] : items_)
        if (info.count > 0 && typeOf(id) == type) list.push_back(id);
}

int Backpack::getTroopForAll(std::vector<int>& list, bool idleOnly) const {
    for (const auto& [id, info] : items_) {
        if (!troopRow(id)) continue;
        if (!idleOnly) {
            list.push_back(id);
            continue;
        }
        const CFormationRoom& room = focusedRoom();
        if (!room.isIdleTroop(id)) continue;
        // Idle mode lists a troop once per free unit: with 5 held and 2 reported by the room, the
        // id is appended 3 times. A difference of 0 or less appends nothing. Without idle mode the
        // id appears once, whatever its count.
        int idle = info.count - room.getPlyaerCount(id);
        for (int i = 0; i < idle; ++i) list.push_back(id);
    }
    return static_cast<int>(list.size());
}

int Backpack::getStratagemForAll(std::vector<int>& list) const {
    getItemByType(ItemType_Strategy, list);
    return static_cast<int>(list.size());
}

int Backpack::checkExchangeItem(const std::vector<_CReward>& requirements) const {
    bool any = false;
    // Starts at the largest int so that the first real requirement sets the limit; `any` keeps
    // that start value from being returned when nothing was required.
    int times = INT_MAX;
    for (const _CReward& need : requirements) {
        if (need.count <= 0) continue;
        any = true;
        // Whole sets count, and the scarcest material decides: needing 3 and 2 with 10 and 5 held
        // gives min(3, 2) = 2. Money requirements work too, since `getItemCount` reads them from
        // the profile.
        times = std::min(times, getItemCount(need.itemId) / need.count);
    }
    return any ? times : 0;
}

// --- enhancements and cool-downs ---------------------------------------------

const IntensifyInfo* Backpack::getIntensifyInfo(int id) const {
    auto it = intensify_.find(id);
    return it == intensify_.end() ? nullptr : &it->second;
}

// Stores the record over any earlier one for the id, uses up one unit of the material, and raises
// the event last so that listeners see both changes.
void Backpack::addIntensifyInfo(int id, int attack, int defence, int hp, int material) {
    intensify_[id] = IntensifyInfo{attack, defence, hp, material};
    remove_Item(material, 1);
    Notification(GAME_EVENT_INTENSIFY_RECORD_ADDED);
}

void Backpack::initIntensifyInfo(const std::string& text) {
    for (const auto& r : modeltext::records(text, "#", ",")) {
        if (r.size() < 5) {
            modeltext::logSkipped("enhancement record of " + std::to_string(r.size()) + " values skipped");
            continue;
        }
        // Loading restores the record alone: no material is taken and no event raised.
        // "101,5,3,20,7" gives item 101 attack 5, defence 3, hp 20 and material 7.
        intensify_[r[0]] = IntensifyInfo{r[1], r[2], r[3], r[4]};
    }
}

// Returns -1 when there is no record, which keeps that case apart from a stored 0.
int Backpack::getItemCoolDown(int id) const {
    auto it = coolDowns_.find(id);
    return it == coolDowns_.end() ? -1 : it->second;
}

void Backpack::initCoolDownInfo(const std::string& text) {
    for (const auto& r : modeltext::records(text, "#", ",")) {
        if (r.size() < 2) {
            modeltext::logSkipped("cool-down record of " + std::to_string(r.size()) + " values skipped");
            continue;
        }
        setItemCoolDown(r[0], r[1]);
    }
}

// --- comparison family -------------------------------------------------------

namespace {
// `which` picks attack, defence or hp, and any other value the sum of the three. An id that isn't
// equipment has key 0.
int equipKey(int id, int which) {
    const CEquip* row = equipRow(id);
    if (!row) return 0;
    switch (which) {
        case 0: return row->getAttacks();
        case 1: return row->getDefatlts();
        case 2: return row->getHp();
        default: return row->getAttacks() + row->getDefatlts() + row->getHp();
    }
}

// A missing row gives the zero value of the key's type, so ids without a row can be sorted without
// a check in each comparison.
template <class Row, class Fn>
auto rowKey(const Row* row, Fn fn) -> decltype(fn(*row)) {
    return row ? fn(*row) : decltype(fn(*row))();
}

// Takes a recipe id, not an item id. An unknown recipe counts as 0 possible exchanges.
int exchangeTimes(int exchangeId) {
    const ExchangeData* recipe = GameData::ExchangeData()->getElementByID(exchangeId);
    return recipe ? Backpack::pSelf()->checkExchangeItem(recipe->materials) : 0;
}
}  // namespace

bool sort_default(int a, int b) { return a > b; }
bool sort_equip_attack(int a, int b) {
    return byKey(a, b, [](int id) { return equipKey(id, 0); });
}
bool sort_equip_Defatlts(int a, int b) {
    return byKey(a, b, [](int id) { return equipKey(id, 1); });
}
// The key is the piece's hp value.
bool sort_equip_Luck(int a, int b) {
    return byKey(a, b, [](int id) { return equipKey(id, 2); });
}
bool sort_equip_Sum(int a, int b) {
    return byKey(a, b, [](int id) { return equipKey(id, 3); });
}

// The key is the general's HP from the table; the number of units held plays no part.
bool sort_General_Troops(int a, int b) {
    return byKey(a, b, [](int id) { return rowKey(generalRow(id), [](const CGeneral& g) { return g.getHP(); }); });
}
bool sort_General_Attack(int a, int b) {
    return byKey(a, b, [](int id) { return rowKey(generalRow(id), [](const CGeneral& g) { return g.getAttacks(); }); });
}
bool sort_General_Defatlts(int a, int b) {
    return byKey(a, b,
                 [](int id) { return rowKey(generalRow(id), [](const CGeneral& g) { return g.getDefenses(); }); });
}
bool sort_General_Level(int a, int b) {
    return byKey(a, b, [](int id) { return GeneralLevel::Self()->getGeneralLevel(id); });
}
bool sort_General_Fighting(int a, int b) {
    return byKey(a, b,
                 [](int id) { return rowKey(generalRow(id), [](const CGeneral& g) { return g.getFighting(); }); });
}
// A held general is ranked by the rarity in its account information, one not held by the rarity in
// the table, so both kinds can be sorted in one list.
bool sort_General_Rarity(int a, int b) {
    return byKey(a, b, [](int id) {
        if (Backpack::pSelf()->isHave(id)) return GeneralInfoManager::Self()->getGeneralInfoByID(id).rarity;
        return rowKey(generalRow(id), [](const CGeneral& g) { return g.getRarity(); });
    });
}
bool sort_Troops_Fighting(int a, int b) {
    return byKey(a, b, [](int id) { return rowKey(troopRow(id), [](const CTroop& t) { return t.getFighting(); }); });
}
bool sort_Troops_Attack(int a, int b) {
    return byKey(a, b, [](int id) { return rowKey(troopRow(id), [](const CTroop& t) { return t.getAttacks(); }); });
}
bool sort_Troops_Defatlts(int a, int b) {
    return byKey(a, b, [](int id) { return rowKey(troopRow(id), [](const CTroop& t) { return t.getDefenses(); }); });
}
bool sort_Troops_Troops(int a, int b) {
    return byKey(a, b, [](int id) { return rowKey(troopRow(id), [](const CTroop& t) { return t.getHP(); }); });
}
bool sort_Troops_Level(int a, int b) {
    return byKey(a, b, [](int id) { return TroopLevel::Self()->getTroopLevel(id); });
}
bool sort_Troop_Rarity(int a, int b) {
    return byKey(a, b, [](int id) { return rowKey(troopRow(id), [](const CTroop& t) { return t.getRarity(); }); });
}
bool sort_time(int a, int b) {
    return byKey(a, b, [](int id) {
        const _ItemInfo* info = Backpack::pSelf()->findItemByID(id);
        return info ? info->time : 0;
    });
}
bool sort_count(int a, int b) {
    return byKey(a, b, [](int id) { return Backpack::pSelf()->getItemCount(id); });
}
// The ids are recipes, ordered by how often each can be made now. The stock is read again at each
// comparison, so it must not change during a sort.
bool sort_checkExchangeItem(int a, int b) { return byKey(a, b, exchangeTimes); }
