// The player profile. For now it only carries the server clock; the rest of
// the profile is added on top of this without changing these signatures.
#pragma once

#include <string>

class DB_User {
public:
    // The profile singleton, created on first use.
    static DB_User* GetData();
    // Deletes the profile; the next GetData creates a fresh one.
    static void reset();

    // The current server time in seconds since the epoch (UTC): the server's
    // clock at login advanced by the device clock since then. Calendar fields
    // of it are always taken in the server's zone, UTC+8.
    long getTime() const;

    // Device seconds minus server seconds, measured at login.
    long getTimeDifference() const { return timeDifference_; }
    void setTimeDifference(long difference) { timeDifference_ = difference; }
    // Takes the server's clock (the login record's "now") and learns the
    // difference to the device clock from it.
    void setServerTime(long serverNow);

    // ---- Player values that the inventory, progress, legion and campaign
    // models read and change (model/DB_UserValues.cpp). Amounts are 64-bit.
    // "SYSTEM_USERINFO_CHANGE" is posted by the writes the top bar shows.
    int getLevel() const { return level_; }
    void setLevel(int level);                       // posts
    int getMaxLevel() const { return maxLevel_; }
    void setMaxLevel(int level) { maxLevel_ = level; }

    long long getExp() const { return exp_; }
    void setExp(long long exp) { exp_ = exp; }      // silent
    // Adds experience; at most one level is gained per call (the surplus
    // stays as experience); nothing changes at the max level. Posts.
    long long addExp(long long amount);
    void minusExp(long long amount);                // posts
    // The experience to leave the current level (the account level table's
    // row for level + 1), or that of the given level's row; 0 without a row.
    long long getNextLevelExp() const;
    long long getNextLevelExp(int level) const;
    // After the level was raised: records the level-up, sets the new energy
    // cap, grants the level-up energy, posts bus id 10005, raises the
    // level-up flag and tells the general display records (kind 6).
    void upLevel();
    bool isLevelUP() const { return levelUpFlag_; }

    long long getMoney() const { return money_; }
    void setUserMoney(long long money);             // posts
    void addMoney(long long amount);                // posts
    void minusMoney(long long amount) { money_ -= amount; }

    long long getRMB() const { return gems_; }
    void setUserRMB(long long gems);                // posts
    long long addRMB(long long amount);             // posts
    long long minusRMB(long long amount);           // posts

    int getTroop() const { return troops_; }
    void setTroop(int troops) { troops_ = troops; }
    int getMaxTroopServer() const { return maxTroops_; }
    void addTroop(int amount);                      // capped at the troop maximum; posts

    int getEnergy() const { return energy_; }
    void setEnergy(int energy);                     // posts
    int getMaxEnergy() const { return maxEnergy_; }
    void setMaxEnergy(int energy) { maxEnergy_ = energy; }
    // beyondMax: rewards may exceed the cap; regeneration stops at it.
    int addEnergy(int amount, bool beyondMax);

    int getBattleMoney() const { return battleMoney_; }
    void setBattleMoney(int money);                 // posts
    int getCost() const { return cost_; }
    void addCost(int amount) { cost_ += amount; }

    int getVipLevel() const { return vipLevel_; }
    void setVipLevel(int level);                    // posts "VipLevelChange"

    int getTroopRestoreCount() const { return troopRestoreCount_; }
    void setTroopRestorrConnt(int count) { troopRestoreCount_ = count; }

    int getPillageBattleCount() const { return pillageBattleCount_; }
    void setPillageBattleCount(int count) { pillageBattleCount_ = count; }
    // Posts "PillageBattleCountCountChange".
    void addPillageBattleCount() { addPillageBattleCount(1); }
    void addPillageBattleCount(int n);

    // The display records of a new general (kind 7), of the general a new
    // fragment belongs to (kind 8, when that general is held) and of a new
    // item (kind 9) are rebuilt and their listeners told.
    void getNewGeneralSuccess(int id);
    void getGeneralFragSuccess(int itemId);
    void getNewItemSuccess(int id);
    // ---- end of the player values

private:
    DB_User() = default;
    DB_User(const DB_User&) = delete;
    DB_User& operator=(const DB_User&) = delete;

    long timeDifference_ = 0;

    // Player values (see above).
    int level_ = 1;
    int maxLevel_ = 1;
    long long exp_ = 0;
    long long money_ = 0;
    long long gems_ = 0;
    int troops_ = 0;
    int maxTroops_ = 0;
    int energy_ = 0;
    int maxEnergy_ = 0;
    int battleMoney_ = 0;
    int cost_ = 0;
    int vipLevel_ = 0;
    int troopRestoreCount_ = 0;
    int pillageBattleCount_ = 0;
    bool levelUpFlag_ = false;
    int levelUpRecord_[6] = {};
};
