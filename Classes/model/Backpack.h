// The player's inventory: every item, general, troop, equipment piece,
// strategy and fragment the account holds, by item id. Every reward any screen
// receives goes through `add_Item`, which also routes the currency ids to the
// profile. Next to the items it keeps equipment enhancements and cool-downs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "model/ModelText.h"
#include "base/Singleton.h"
#include "data/RewardRecords.h"

class Backpack {
public:
    // Currency ids of rewards.
    static constexpr int kMoneyId = 10;
    static constexpr int kExpId = 20;
    static constexpr int kEnergyId = 30;
    static constexpr int kTroopsId = 40;
    static constexpr int kGemsId = 80;
    static constexpr int kBattleMoneyId = 81;
    static constexpr int kCostId = 82;

    // A new entry of a general, troop, equipment slot, formation or
    // consumable raises the "new" marker of its kind (NewItemRecord); this
    // hook is then called with the item type as well. Empty by default.
    // Told the item type of every "new" marker raised (a seam, base/Seam.h;
    // the game does nothing more).
    static hollin::Seam<void(int itemType)>& newMarkerRaised();

    static Backpack* pSelf();
    static bool hasInstance();
    static void reset();

    // The inventory text "id,count,time#...": each entry replaces an earlier
    // one of the same id; the map is not cleared first. Entries without three
    // numbers are logged and skipped.
    void init(const std::string& text);
    // The same from the inventory text already cut into records.
    void init(const modeltext::Records& entries);

    // The reward sink: routes currency ids to the profile, books the entry
    // (a new one, or count and time added to a held one), tells the progress
    // models and the display records, and posts "ItemCountChange". True when
    // a new entry was created.
    bool add_Item(int id, const _ItemInfo& info, const std::string& source);
    // A reward text: '|' pieces after the first, each "a#id#count#time".
    void addItem(const std::string& rewardText, const std::string& source);
    // Subtracts n from a held entry (which stays, also at 0 or below).
    bool remove_Item(int id, int n);

    bool isHave(int id) const { return items_.count(id) != 0; }
    const _ItemInfo* findItemByID(int id) const;
    int getItemCount(int id) const;
    int getIdleItemCount(int id) const { return getItemCount(id); }
    void setUseCount(int id, int n);
    void addUseCount(int id, int n);
    void removeUseCount(int id, int n);

    // List queries: ids appended in ascending order; the new size returned.
    int getEquipMents(std::vector<int>& list) const;
    int getGeneralForAll(std::vector<int>& list, bool idleOnly) const;
    int getGenerals(std::vector<int>& list, const std::string& filter, bool idleOnly) const;
    int getGenerals(std::vector<int>& matching, std::vector<int>& others, const std::string& filter,
                    bool idleOnly) const;
    int getGeneralList(std::vector<int>& list, int nation, int troopType, int property) const;
    int getTroopList(std::vector<int>& list, int nation, int troopType, int property) const;
    int getConsumablesForAll(std::vector<int>& list) const;
    int getEquipByType(int type, std::vector<int>& list, bool flag) const;
    void getItemByType(int type, std::vector<int>& list) const;
    int getTroopForAll(std::vector<int>& list, bool idleOnly) const;
    int getStratagemForAll(std::vector<int>& list) const;

    // How many times the requirements can be met with what is held: the
    // smallest held div required. Requirements of count 0 or less ask for
    // nothing and are skipped; an empty list gives 0.
    int checkExchangeItem(const std::vector<_CReward>& requirements) const;

    const IntensifyInfo* getIntensifyInfo(int id) const;
    void addIntensifyInfo(int id, int attack, int defence, int hp, int material);
    void initIntensifyInfo(const std::string& text);
    int getItemCoolDown(int id) const;
    void setItemCoolDown(int id, int value) { coolDowns_[id] = value; }
    void initCoolDownInfo(const std::string& text);

    const std::map<int, _ItemInfo>& getAllItems() const { return items_; }

private:
    friend class hollin::Singleton<Backpack>;
    Backpack() = default;
    ~Backpack() = default;
    Backpack(const Backpack&) = delete;
    Backpack& operator=(const Backpack&) = delete;

    std::map<int, _ItemInfo> items_;
    std::map<int, IntensifyInfo> intensify_;
    std::map<int, int> coolDowns_;
};

// Comparisons of two ids for the list screens' stable sorts: true when a
// comes first, that is when its key is greater.
bool sort_default(int a, int b);
bool sort_equip_attack(int a, int b);
bool sort_equip_Defatlts(int a, int b);
bool sort_equip_Luck(int a, int b);
bool sort_equip_Sum(int a, int b);
bool sort_General_Troops(int a, int b);
bool sort_General_Attack(int a, int b);
bool sort_General_Defatlts(int a, int b);
bool sort_General_Level(int a, int b);
bool sort_General_Fighting(int a, int b);
bool sort_General_Rarity(int a, int b);
bool sort_Troops_Fighting(int a, int b);
bool sort_Troops_Attack(int a, int b);
bool sort_Troops_Defatlts(int a, int b);
bool sort_Troops_Troops(int a, int b);
bool sort_Troops_Level(int a, int b);
bool sort_Troop_Rarity(int a, int b);
bool sort_time(int a, int b);
bool sort_count(int a, int b);
bool sort_checkExchangeItem(int a, int b);
