// Player-side switches and markers kept in the settings store, each write
// flushed at once: the six settings switches, the "new" flags of the
// inventory, and the lock markers of the legion editor. All three live for the
// process.
#pragma once

#include <map>

#include "base/Singleton.h"

enum SYSTEMSETUPTYPE : int {
    SYSTEMSETUPTYPE_ENERGYMAX = 0,    // local notice when the energy will be full
    SYSTEMSETUPTYPE_PVPATTACK = 1,    // server-side preference
    SYSTEMSETUPTYPE_GETENERGY = 2,    // local notice when the daily energy can be claimed
    SYSTEMSETUPTYPE_SHOPUPDATE = 3,   // local notice when the shop refreshes
    SYSTEMSETUPTYPE_INFORMATION = 4,  // server-side preference
    SYSTEMSETUPTYPE_SOUND = 5,        // music and effects
};

class SystemSetup {
public:
    // The switches, read on first use.
    static SystemSetup* Self();
    // Drops the record (process reset in tests; the game keeps it).
    static void destroyInstance();

    // Empties the map and reads the six switches (absent = on).
    void init();
    bool checkOpen(SYSTEMSETUPTYPE type);
    // Sets, stores and flushes the switch. Sound on opens music and effects and
    // plays "hollin_02" and "click_01"; sound off closes both. Switches 1 and 4
    // are sent to the server ("User/setup", "info" = "<1>,<4>").
    void setSystemSetup(SYSTEMSETUPTYPE type, bool on);
    // The login record's values of switches 1 and 4: both are set and stored,
    // then sent once with both new values. (One at a time would first send
    // the new switch 1 beside the old local switch 4; if that send failed and
    // its resend came after the second, the server would keep the old value.)
    void setServerSwitches(bool pvpAttack, bool information);

private:
    friend class hollin::Singleton<SystemSetup>;
    SystemSetup() = default;
    void store(SYSTEMSETUPTYPE type, bool on);
    void sendServerSwitches();
    std::map<int, bool> switches_;
};

class NewItemRecord {
public:
    static NewItemRecord* pSelf();
    static void destroyInstance();

    // Reads every flag from the settings store (absent = false).
    void init();
    void setFormationNewFlag(bool on);
    void setGeneralNewFlag(bool on);
    void setTroopNewFlag(bool on);
    void setItemNewFlag(bool on);
    // Index 0 to 9; any other index is ignored.
    void setEquipNewFlag(int index, bool on);

    bool haveNewFormation() const { return formation_; }
    bool haveNewGeneral() const { return general_; }
    bool haveNewTroop() const { return troop_; }
    bool haveNewEquip(int index) const;
    bool haveNewItem() const { return item_; }
    bool haveNewLegionItem() const { return formation_ || general_ || troop_; }
    bool haveNewEquipAndItem() const;

private:
    friend class hollin::Singleton<NewItemRecord>;
    NewItemRecord() = default;
    bool formation_ = false, general_ = false, troop_ = false, item_ = false;
    bool equip_[10] = {};
};

class systemUnlockRecord {
public:
    static systemUnlockRecord* pSelf();
    static void destroyInstance();

    // Each pair reads an entry (-1 for an index outside 0 to 9) and sets it:
    // in range, the value is stored under its key and flushed, and the setter
    // returns true; otherwise it returns false and nothing changes. The stored
    // values are not read back when the record is created.

    // General positions ("GeneralLock" + index), values 0 to 3: 0 nothing to
    // show, 1 newly unlocked, 2 seen, 3 newly unlocked and to be scrolled to.
    int getGeneralPosLockStatus(int index) const;
    bool setGeneralPosLockStatus(int index, int value);
    // Equipment slots ("EquipLock" + index), values 0 to 3.
    int getEquipLockStatus(int index) const;
    bool setEquipLockStatus(int index, int value);
    // Features, values 0 to 2.
    int getChangeEquipLockStatus() const { return changeEquip_; }
    bool setChangeEquipLockStatus(int value);
    int getTrainLockStatus() const { return train_; }
    bool setTrainLockStatus(int value);
    int getEventLockStatus() const { return event_; }
    bool setEventLockStatus(int value);
    int getExchangeLockStatus() const { return exchange_; }
    bool setExchangeLockStatus(int value);
    int getLegionLockStatus() const { return legion_; }
    bool setLegionLockStatus(int value);

private:
    friend class hollin::Singleton<systemUnlockRecord>;
    systemUnlockRecord() = default;
    int equip_[10] = {};
    int changeEquip_ = 0, train_ = 0, event_ = 0, exchange_ = 0, legion_ = 0;
    int generalPos_[10] = {};
};
