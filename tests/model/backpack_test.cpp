// The inventory: loading, the reward sink with its currency routing and
// bookkeeping per item type, removal, lists, the exchange check and sorting.
#include <gmock/gmock.h>

#include <algorithm>
#include <climits>

#include "ModelFixture.h"
#include "model/SystemSetup.h"
#include "support/CaseNames.h"
#include "base/Singleton.h"

namespace {

// Shared by the plain and the parameterised inventory tests. The marker hook writes into markers_,
// so each test can check which new-item markers its rewards raised and in what order.
class BackpackTest : public modeltest::ModelTest {
protected:
    // The base fixture is set up first, and the hook and the level cap are put on top of it. The
    // cap of 30 is what the experience test relies on when it sets level 30 and expects a further
    // reward to do nothing.
    void SetUp() override {
        ModelTest::SetUp();
        Backpack::newMarkerRaised() = [this](int type) { markers_.push_back(type); };
        DB_User::GetData()->setMaxLevel(30);
    }
    // Builds a reward record. Time and conversion id default to 0, as most tests look only at the
    // count; callers pass the same id here and to add_Item.
    static _ItemInfo reward(int id, int count, int time = 0, int conversion = 0) {
        _ItemInfo info;
        info.itemId = id;
        info.count = count;
        info.time = time;
        info.conversionId = conversion;
        return info;
    }
    std::vector<int> markers_;
};

// Login text is id,count,time with "#" between items. A repeated id overwrites instead of adding,
// so 101 ends with count 2 and not 3, and a second init call leaves the items of the first in
// place. Loaded entries are not new, unlike those from rewards.
TEST_F(BackpackTest, LoadingReplacesRepeatedIdsAndKeepsEarlierEntries) {
    Backpack* b = Backpack::pSelf();
    b->init("101,1,100#101,2,200");
    b->init("102,5,7");
    ASSERT_NE(b->findItemByID(101), nullptr);
    EXPECT_EQ(b->getItemCount(101), 2);
    EXPECT_EQ(b->findItemByID(101)->time, 200);
    EXPECT_EQ(b->getItemCount(102), 5);
    EXPECT_FALSE(b->findItemByID(101)->isNew);
}

// Every currency id changes the profile and is booked as an entry too.
struct CurrencyCase {
    const char* name;
    int id;
    std::function<long long()> value;
    long long expected;
    const char* notification;
    // The held count afterwards: the entry's, but for item 10 the money (held
    // within the int range), which the inventory reads for it.
    long long held = 50;
};

class CurrencyRewardTest : public BackpackTest, public ::testing::WithParamInterface<CurrencyCase> {};

// Starting values make the sums telling: gems go from 10 to 60, and energy goes from a full 100 to
// 150, so a reward may pass the maximum.
TEST_P(CurrencyRewardTest, RoutesToTheProfile) {
    const auto& c = GetParam();
    DB_User* user = DB_User::GetData();
    user->setUserMoney(3000000000LL);  // beyond 32 bits
    user->setUserRMB(10);
    user->setMaxEnergy(100);
    user->setEnergy(100);
    // The log is created after the profile setters, so that it counts only what the reward itself
    // posts. The exact count of one ItemCountChange depends on this.
    modeltest::NotificationLog log({"SYSTEM_USERINFO_CHANGE", "COSTCHANGE", "ItemCountChange"});
    // True means that a new entry was made, which holds for currencies as well, since nothing was
    // booked under the id before.
    EXPECT_TRUE(Backpack::pSelf()->add_Item(c.id, reward(c.id, 50), "test"));
    EXPECT_EQ(c.value(), c.expected);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(c.id), c.held) << "the currency is booked as an entry as well";
    EXPECT_EQ(log.count("ItemCountChange"), 1);
    if (c.notification) {
        EXPECT_GE(log.count(c.notification), 1);
    }
}

// Troops show the two bookings apart: the profile's count stays at 0 under its cap while the
// inventory entry still holds 50. Money is the one case with its own held value, because
// 3000000050 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Currencies, CurrencyRewardTest,
    ::testing::Values(
        CurrencyCase{"Money", 10, [] { return DB_User::GetData()->getMoney(); }, 3000000050LL, "SYSTEM_USERINFO_CHANGE",
                     2147483647LL},
        CurrencyCase{"Experience", 20, [] { return DB_User::GetData()->getExp(); }, 50, "SYSTEM_USERINFO_CHANGE"},
        CurrencyCase{"EnergyBeyondTheCap", 30, [] { return (long long)DB_User::GetData()->getEnergy(); }, 150,
                     "SYSTEM_USERINFO_CHANGE"},
        CurrencyCase{"TroopsCapped", 40, [] { return (long long)DB_User::GetData()->getTroop(); }, 0,
                     "SYSTEM_USERINFO_CHANGE"},
        CurrencyCase{"Gems", 80, [] { return DB_User::GetData()->getRMB(); }, 60, "SYSTEM_USERINFO_CHANGE"},
        CurrencyCase{"ArenaCurrency", 81, [] { return (long long)DB_User::GetData()->getBattleMoney(); }, 50,
                     "SYSTEM_USERINFO_CHANGE"},
        CurrencyCase{"Cost", 82, [] { return (long long)DB_User::GetData()->getCost(); }, 50, "COSTCHANGE"}),
    testsupport::caseNames(&CurrencyCase::name));

// Level 2 takes its 100 from the 450 gained and 350 stay as experience. The maximum energy already
// uses the new level: 60 + 2 - 1 = 61.
TEST_F(BackpackTest, ExperienceRewardRaisesAtMostOneLevel) {
    DB_User* user = DB_User::GetData();
    user->setLevel(1);
    user->setEnergy(5);
    Backpack::pSelf()->add_Item(20, reward(20, 450), "battle");  // level 2 needs 100, level 3 needs 400
    EXPECT_EQ(user->getLevel(), 2);
    EXPECT_EQ(user->getExp(), 350);
    EXPECT_TRUE(user->isLevelUP());
    EXPECT_EQ(user->getMaxEnergy(), 60 + 1) << "baseMaxPower + level - 1";
    // At level 2 the integer division 2 div 10 gives 0, so only the base of 10 is added to the 5
    // energy held.
    EXPECT_EQ(user->getEnergy(), 5 + 10) << "baseLvUpPower + 10 x (level div 10)";
    user->setLevel(30);
    // The level is forced to the cap set in SetUp; the 350 left from the first reward shows
    // whether any of this one is added.
    Backpack::pSelf()->add_Item(20, reward(20, 999999), "battle");
    EXPECT_EQ(user->getLevel(), 30);
    EXPECT_EQ(user->getExp(), 350) << "nothing changes at the max level";
}

// New and existing entries of every item type: the progress models, the
// markers and the display records.
struct ItemTypeCase {
    const char* name;
    int id;
    int marker;  // -1 for none
    bool general, troop;
};

class ItemTypeRewardTest : public BackpackTest, public ::testing::WithParamInterface<ItemTypeCase> {};

// The first add creates the entry and returns true. The second returns false, adds its count (3 +
// 2 = 5), but replaces time and conversion id and clears the new flag.
TEST_P(ItemTypeRewardTest, NewThenExisting) {
    const auto& c = GetParam();
    Backpack* b = Backpack::pSelf();
    EXPECT_TRUE(b->add_Item(c.id, reward(c.id, 3, 100), "mail"));
    const _ItemInfo* entry = b->findItemByID(c.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isNew);
    EXPECT_EQ(entry->count, 3);
    // Comparing the whole list, not just its last element, also catches a second marker raised for
    // the same reward.
    EXPECT_EQ(markers_, c.marker < 0 ? std::vector<int>{} : std::vector<int>{c.marker});
    NewItemRecord* record = NewItemRecord::pSelf();
    EXPECT_EQ(record->haveNewGeneral(), c.marker == 11);
    EXPECT_EQ(record->haveNewTroop(), c.marker == 10);
    EXPECT_EQ(record->haveNewFormation(), c.marker == 12);
    EXPECT_EQ(record->haveNewItem(), c.marker == 13);
    // All ten slots are checked, so a marker that sets a wrong or an additional slot fails; for
    // cases outside equipment, every slot must stay unset.
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(record->haveNewEquip(slot), c.marker == slot) << slot;
    EXPECT_EQ(GeneralLevel::Self()->hasGeneral(c.id), c.general);
    EXPECT_EQ(GeneralInfoManager::Self()->isOwned(c.id), c.general);
    EXPECT_EQ(TroopLevel::Self()->hasTroop(c.id), c.troop);

    EXPECT_FALSE(b->add_Item(c.id, reward(c.id, 2, 200, 555), "mail"));
    entry = b->findItemByID(c.id);
    EXPECT_EQ(entry->count, 5);
    EXPECT_EQ(entry->time, 200);
    EXPECT_EQ(entry->conversionId, 555);
    EXPECT_FALSE(entry->isNew);
    EXPECT_EQ(markers_.size(), c.marker < 0 ? 0u : 1u) << "markers only for new entries";
}

// Ids 130001 and 130501 differ in the digit that selects the slot. Strategy, fragment and
// counselor items raise no marker, and 999999 shows that an id without an item row is still booked
// as an entry.
INSTANTIATE_TEST_SUITE_P(Types, ItemTypeRewardTest,
                         ::testing::Values(ItemTypeCase{"General", 110003, 11, true, false},
                                           ItemTypeCase{"Troop", 120005, 10, false, true},
                                           ItemTypeCase{"EquipmentSlot0", 130001, 0, false, false},
                                           ItemTypeCase{"EquipmentSlot5", 130501, 5, false, false},
                                           ItemTypeCase{"Formation", 160001, 12, false, false},
                                           ItemTypeCase{"Consumable", 210001, 13, false, false},
                                           ItemTypeCase{"Strategy", 151001, -1, false, false},
                                           ItemTypeCase{"Fragment", 180001, -1, false, false},
                                           ItemTypeCase{"Counselor", 190001, -1, false, false},
                                           ItemTypeCase{"NoItemRow", 999999, -1, false, false}),
                         testsupport::caseNames(&ItemTypeCase::name));

// The recorder stores pointers to the display records and no copies, so each fragment count is
// checked right after the change that caused it, before a later call can alter the record.
TEST_F(BackpackTest, NewGeneralAndFragmentsTellTheDisplayRecords) {
    struct Recorder : GeneralInfoDelegate {
        std::vector<std::pair<int, const GeneralInfo*>> calls;
        void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) override {
            calls.emplace_back(kind, record);
        }
    } recorder;
    GeneralInfoManager::Self()->addDelegate(&recorder, GeneralInfoUpdate_All);
    Backpack* b = Backpack::pSelf();
    b->add_Item(180002, reward(180002, 4), "mail");  // fragment of 110002, not held yet
    EXPECT_TRUE(recorder.calls.empty());
    // Gaining the general makes one NewGeneral call and no separate fragment call. Its record
    // already holds the 4 fragments that were booked earlier without a call.
    b->add_Item(110002, reward(110002, 1), "mail");
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, GeneralInfoUpdate_NewGeneral);
    ASSERT_NE(recorder.calls[0].second, nullptr);
    EXPECT_EQ(recorder.calls[0].second->fragCount, 4);
    b->add_Item(180002, reward(180002, 3), "mail");
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].first, GeneralInfoUpdate_Fragment);
    EXPECT_EQ(recorder.calls[1].second->fragCount, 7);
    // Removal is reported like a gain, with the remaining total: 7 - 5 = 2.
    b->remove_Item(180002, 5);
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[2].second->fragCount, 2);
}

// Pieces are split by "|" and fields by "#"; in a piece the id, count and time follow a leading
// field. So 0#10#500#9 gives 500 money, while 0#120001 has no count and is dropped without
// stopping the pieces behind it.
TEST_F(BackpackTest, RewardTextSkipsItsFirstPieceAndShortPieces) {
    DB_User::GetData()->setUserMoney(0);
    Backpack::pSelf()->addItem("1#2#3|0#10#500#9|0#120001|0#120002#2#77", "sweep");
    EXPECT_EQ(DB_User::GetData()->getMoney(), 500);
    EXPECT_FALSE(Backpack::pSelf()->isHave(120001));
    EXPECT_EQ(Backpack::pSelf()->getItemCount(120002), 2);
    EXPECT_EQ(Backpack::pSelf()->findItemByID(120002)->time, 77);
    EXPECT_FALSE(Backpack::pSelf()->isHave(1));
}

// Counts saturate instead of wrapping. Adding INT_MAX twice stays at INT_MAX; the three removals
// give 0, then -INT_MAX, and then would pass the lower limit and stop at INT_MIN. The arena
// currency in the profile has the same upper stop.
TEST_F(BackpackTest, CountsFromRewardsStopAtTheirLimits) {
    Backpack* b = Backpack::pSelf();
    for (int i = 0; i < 2; ++i) b->add_Item(120001, reward(120001, INT_MAX), "mail");
    EXPECT_EQ(b->getItemCount(120001), INT_MAX);
    b->remove_Item(120001, INT_MAX);
    b->remove_Item(120001, INT_MAX);
    b->remove_Item(120001, INT_MAX);
    EXPECT_EQ(b->getItemCount(120001), INT_MIN);
    for (int i = 0; i < 2; ++i) b->add_Item(81, reward(81, INT_MAX), "arena");
    EXPECT_EQ(DB_User::GetData()->getBattleMoney(), INT_MAX);
}

// Removal does not check the amount held: 1 - 3 leaves -2, and the entry survives. False is
// returned only because 130002 has no entry, and a count query for such an id gives 0.
TEST_F(BackpackTest, RemovingBelowZeroKeepsTheEntry) {
    Backpack* b = Backpack::pSelf();
    b->init("130001,1,0");
    EXPECT_TRUE(b->remove_Item(130001, 3));
    EXPECT_TRUE(b->isHave(130001));
    EXPECT_EQ(b->getItemCount(130001), -2);
    EXPECT_FALSE(b->remove_Item(130002, 1));
    EXPECT_EQ(b->getItemCount(130002), 0);
}

// Requirements are item id and count pairs; times is how often the held items can pay for all of
// them together.
struct ExchangeCase {
    const char* name;
    std::vector<_CReward> requirements;
    int times;
};

class ExchangeCheckTest : public BackpackTest, public ::testing::WithParamInterface<ExchangeCase> {};

// Held are 10 of item 7 and 3 of item 9. For {7, 3} and {9, 2} the integer quotients are 3 and 1,
// and the smaller one counts. A zero count is left out, which avoids a division by zero, and if no
// requirement remains the answer is 0.
TEST_P(ExchangeCheckTest, SmallestQuotient) {
    Backpack::pSelf()->init("7,10,0#9,3,0");
    EXPECT_EQ(Backpack::pSelf()->checkExchangeItem(GetParam().requirements), GetParam().times);
}

INSTANTIATE_TEST_SUITE_P(Requirements, ExchangeCheckTest,
                         ::testing::Values(ExchangeCase{"TwoMaterials", {{7, 3}, {9, 2}}, 1},
                                           ExchangeCase{"NotHeld", {{7, 3}, {8, 1}}, 0}, ExchangeCase{"Empty", {}, 0},
                                           ExchangeCase{"ZeroCountSkipped", {{7, 0}, {7, 5}}, 2},
                                           ExchangeCase{"OnlyZeroCounts", {{7, 0}}, 0}),
                         testsupport::caseNames(&ExchangeCase::name));

// The queries differ on entries with count 0: getEquipMents lists 130101 although none is held,
// whereas getItemByType and the strategy list leave such ids out. They append to the list passed
// in, so it is cleared between calls.
TEST_F(BackpackTest, ListQueriesByTypeAndUnitColumns) {
    Backpack* b = Backpack::pSelf();
    b->init("110001,1,0#110002,1,0#120001,3,0#120005,1,0#130001,2,0#130101,0,0#151001,1,0#151002,0,0#210001,1,0");
    std::vector<int> list;
    EXPECT_EQ(b->getEquipMents(list), 2);
    EXPECT_EQ(list, (std::vector<int>{130001, 130101}));
    list = {42};
    b->getItemByType(0, list);
    EXPECT_EQ(list, (std::vector<int>{42, 130001})) << "appends, count > 0 only";
    list.clear();
    EXPECT_EQ(b->getStratagemForAll(list), 1);
    list.clear();
    EXPECT_EQ(b->getConsumablesForAll(list), 1);
    list.clear();
    b->getGeneralList(list, general(110001)->getNation(), 0, 0);
    EXPECT_THAT(list, ::testing::Contains(110001));
    EXPECT_THAT(list, ::testing::Not(::testing::Contains(120001)));
    list.clear();
    b->getTroopList(list, 0, 0, 22);
    EXPECT_EQ(list, (std::vector<int>{120005})) << "property 22";
    list.clear();
    // Counts distinct ids, not units: 120001 is held three times but appears once next to 120005.
    EXPECT_EQ(b->getTroopForAll(list, false), 2);
}

// In the formation text "$" separates units, each a general followed by three troops, with 0 for
// an empty place. Legion 0 thus uses general 110002, troop 120001 twice and troop 120002 twice. It
// has to be the focused one, as the idle queries subtract only what that legion uses.
TEST_F(BackpackTest, IdleQueriesLeaveOutWhatTheFocusedLegionUses) {
    Backpack* b = Backpack::pSelf();
    b->init("110001,1,0#110002,1,0#110003,1,0#120001,3,0#120002,2,0");
    CFormationConfig::Self()->setConfig(0, "110002,120001,120002,120002$0,120001,0,0");
    CFormationConfig::Self()->setFocusFormationRoom(0);
    std::vector<int> list;
    b->getGeneralForAll(list, true);
    EXPECT_EQ(list, (std::vector<int>{110001, 110003}));
    list.clear();
    b->getTroopForAll(list, true);
    EXPECT_EQ(list, (std::vector<int>{120001})) << "troop 120001 held 3, used twice; 120002 held 2, used twice";
    std::vector<int> matching, others;
    // The filter "0" accepts every general held here, so others would receive only those it
    // rejects. The busy 110002 passes the filter but is not idle.
    b->getGenerals(matching, others, "0", true);
    EXPECT_EQ(matching, (std::vector<int>{110001, 110003}));
    EXPECT_TRUE(others.empty()) << "accepted but busy goes to neither list";
}

// Each sort starts from the result of the one before, so ties keep that order and not the one of
// the initial list. Changing the order of the three sorts changes the expected lists.
TEST_F(BackpackTest, StableSortsKeepAscendingIdsOnEqualKeys) {
    Backpack::pSelf()->init("110001,1,5#110002,1,9#110003,1,9#110004,1,1");
    GeneralLevel::Self()->init("110001,1,5#110002,1,9#110003,1,9#110004,1,1");
    GeneralLevel::Self()->setGeneralLevel(110003, 4);
    GeneralLevel::Self()->setGeneralLevel(110004, 4);
    std::vector<int> ids{110001, 110002, 110003, 110004};
    std::stable_sort(ids.begin(), ids.end(), sort_General_Level);
    EXPECT_EQ(ids, (std::vector<int>{110003, 110004, 110001, 110002}));
    // Later times come first. 110002 and 110003 share time 9, and 110003 stays ahead because the
    // level sort had put it there.
    std::stable_sort(ids.begin(), ids.end(), sort_time);
    EXPECT_EQ(ids, (std::vector<int>{110003, 110002, 110001, 110004}));
    std::stable_sort(ids.begin(), ids.end(), sort_default);
    EXPECT_EQ(ids, (std::vector<int>{110004, 110003, 110002, 110001}));
}

// The equipment element belongs to the item table, yet its attack value includes the enhancement
// kept by the inventory, so the same pointer shows each change without being fetched again.
TEST_F(BackpackTest, EnhancementRecordsAddToTheEquipmentStats) {
    Backpack* b = Backpack::pSelf();
    b->init("170001,2,0");
    const auto* sword = dynamic_cast<const CEquip*>(GameData::ItemData()->getElementByID(130001));
    ASSERT_NE(sword, nullptr);
    int base = sword->getAttacks();
    // Enhancing uses up one unit of the material 170001, taking it from 2 to 1.
    b->addIntensifyInfo(130001, 5, 0, 0, 170001);
    EXPECT_EQ(sword->getAttacks(), base + 5);
    EXPECT_EQ(b->getItemCount(170001), 1);
    // Loading replaces the earlier record, giving base + 1 and not base + 6, and the malformed
    // piece is skipped.
    b->initIntensifyInfo("130001,1,2,3,170001#bad");
    EXPECT_EQ(sword->getAttacks(), base + 1);
    // The second piece has no duration, so item 5 gets no cooldown and reads -1, the answer for an
    // item without one.
    b->initCoolDownInfo("210001,30#5");
    EXPECT_EQ(b->getItemCoolDown(210001), 30);
    EXPECT_EQ(b->getItemCoolDown(5), -1);
    hollin::SingletonRegistry::reset({hollin::ResetOrder::Backpack});
    EXPECT_EQ(sword->getAttacks(), base) << "the bonus goes with the inventory";
}

}  // namespace
