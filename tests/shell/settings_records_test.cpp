// The player-side records kept in the settings store: the six switches, the
// inventory's "new" markers and the legion editor's lock markers, each written
// through at once and (switches and markers) read back after a restart.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "model/SystemSetup.h"
#include "support/EngineFixture.h"
#include "base/Singleton.h"
#include "host/HostLoop.h"

namespace {

// Each test changes a record through its singleton, then checks both the getter and the key in the
// settings store. A restart is imitated by resetting the singletons and reopening the settings, so
// a record pointer taken earlier is stale and has to be fetched again. After that the switches
// show their stored state at once, the new markers only once init() has run, and the lock markers
// start at 0 although their values are still in the store.
class SettingsRecordTest : public testsupport::EngineTest {
protected:
    static void dropRecords() {
        hollin::SingletonRegistry::reset({hollin::ResetOrder::SystemSetup, hollin::ResetOrder::NewItemRecord,
                                          hollin::ResetOrder::SystemUnlockRecord});
    }
    // A restart: the records and the store are read again from the file.
    static void restart() {
        // The records are dropped before the store is reopened, so the next access builds a new
        // record on top of the reopened store.
        dropRecords();
        host::reopenSettings();
    }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
};

TEST_F(SettingsRecordTest, SwitchesStartOnAndSurviveARestart) {
    // SYSTEMSETUPTYPE_SOUND is taken as the last switch; a type added after it would not be
    // covered by this loop.
    for (int t = 0; t <= SYSTEMSETUPTYPE_SOUND; ++t)
        EXPECT_TRUE(SystemSetup::Self()->checkOpen(static_cast<SYSTEMSETUPTYPE>(t))) << t;
    SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_SHOPUPDATE, false);
    restart();
    EXPECT_FALSE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_SHOPUPDATE));
    EXPECT_TRUE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_ENERGYMAX));
    // The default of true is the opposite of the expected value, so a key that was never written
    // would fail here.
    EXPECT_FALSE(store()->getBoolForKey("SYSTEMSETUPTYPE_SHOPUPDATE", true));
}

TEST_F(SettingsRecordTest, NewMarkersAndTheirSums) {
    NewItemRecord* r = NewItemRecord::pSelf();
    // 10 and -1 lie just outside the slots. They are refused before the store is touched, which is
    // why no key appears.
    r->setEquipNewFlag(10, true);
    r->setEquipNewFlag(-1, true);
    EXPECT_FALSE(store()->hasKey("EquipNew10"));
    EXPECT_FALSE(store()->hasKey("EquipNew-1"));
    EXPECT_FALSE(r->haveNewEquipAndItem());
    EXPECT_FALSE(r->haveNewEquip(10));

    // The sum is an "or" of slots and item flag: slot 3 makes it true, the item flag keeps it true
    // once slot 3 is cleared, and clearing both makes it false.
    r->setEquipNewFlag(3, true);
    EXPECT_TRUE(r->haveNewEquipAndItem());
    r->setItemNewFlag(true);
    r->setEquipNewFlag(3, false);
    EXPECT_TRUE(r->haveNewEquipAndItem()) << "the item flag still counts";
    r->setItemNewFlag(false);
    EXPECT_FALSE(r->haveNewEquipAndItem());

    r->setFormationNewFlag(true);
    r->setGeneralNewFlag(true);
    r->setGeneralNewFlag(false);
    EXPECT_TRUE(r->haveNewLegionItem()) << "formation is still new";
    r->setFormationNewFlag(false);
    EXPECT_FALSE(r->haveNewLegionItem());

    r->setTroopNewFlag(true);
    r->setEquipNewFlag(9, true);
    restart();
    r = NewItemRecord::pSelf();
    EXPECT_FALSE(r->haveNewTroop()) << "a new record starts empty";
    r->init();
    EXPECT_TRUE(r->haveNewTroop());
    // Only the troop marker was set before the restart, so this also shows that it counts towards
    // the legion sum.
    EXPECT_TRUE(r->haveNewLegionItem());
    EXPECT_TRUE(r->haveNewEquip(9));
    EXPECT_TRUE(r->haveNewEquipAndItem());
    EXPECT_FALSE(r->haveNewGeneral());
}

// Setter and getter are wrapped so that locks with and without an index run through one loop; the
// index is fixed inside the lambda.
struct LockCase {
    const char* name;
    std::function<bool(systemUnlockRecord*, int)> set;
    std::function<int(systemUnlockRecord*)> get;
    const char* key;
    int highest;  // the largest value accepted
};

TEST_F(SettingsRecordTest, LockMarkersAcceptTheirRangeOnly) {
    const std::vector<LockCase> cases = {
        {"general position 2", [](auto* r, int v) { return r->setGeneralPosLockStatus(2, v); },
         [](auto* r) { return r->getGeneralPosLockStatus(2); }, "GeneralLock2", 3},
        {"equipment slot 9", [](auto* r, int v) { return r->setEquipLockStatus(9, v); },
         [](auto* r) { return r->getEquipLockStatus(9); }, "EquipLock9", 3},
        {"change equipment", [](auto* r, int v) { return r->setChangeEquipLockStatus(v); },
         [](auto* r) { return r->getChangeEquipLockStatus(); }, "ChangeEquipLock", 2},
        {"training", [](auto* r, int v) { return r->setTrainLockStatus(v); },
         [](auto* r) { return r->getTrainLockStatus(); }, "TrainLock", 2},
        {"event", [](auto* r, int v) { return r->setEventLockStatus(v); },
         [](auto* r) { return r->getEventLockStatus(); }, "EventLock", 2},
        {"exchange", [](auto* r, int v) { return r->setExchangeLockStatus(v); },
         [](auto* r) { return r->getExchangeLockStatus(); }, "ExchangeLock", 2},
        {"legion", [](auto* r, int v) { return r->setLegionLockStatus(v); },
         [](auto* r) { return r->getLegionLockStatus(); }, "LegionLock", 2},
    };
    systemUnlockRecord* r = systemUnlockRecord::pSelf();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(r), 0);
        EXPECT_TRUE(c.set(r, c.highest));
        EXPECT_EQ(c.get(r), c.highest);
        // -7 is no accepted value, so a missing key cannot pass for a stored one.
        EXPECT_EQ(store()->getIntegerForKey(c.key, -7), c.highest);
        // Both ends are tried: equipment slot 9 takes 3 but refuses 4 and -1.
        EXPECT_FALSE(c.set(r, c.highest + 1));
        EXPECT_FALSE(c.set(r, -1));
        EXPECT_EQ(c.get(r), c.highest) << "a refused value changes nothing";
        EXPECT_EQ(store()->getIntegerForKey(c.key, -7), c.highest);
    }
    // For a bad index the getters answer -1, which differs from 0, the real starting state of a
    // lock.
    for (int index : {-1, 10}) {
        EXPECT_EQ(r->getGeneralPosLockStatus(index), -1);
        EXPECT_EQ(r->getEquipLockStatus(index), -1);
        EXPECT_FALSE(r->setGeneralPosLockStatus(index, 1));
        EXPECT_FALSE(r->setEquipLockStatus(index, 1));
    }
    // Stored values are written, not read back: a new record starts at 0.
    restart();
    EXPECT_EQ(systemUnlockRecord::pSelf()->getGeneralPosLockStatus(2), 0);
    EXPECT_EQ(store()->getIntegerForKey("GeneralLock2"), 3);
}

}  // namespace
