// Display records of the generals: building from the login record, the
// rebuild of every change kind, placeholders, listeners and the red dot.
#include <gmock/gmock.h>

#include <memory>

#include "ModelFixture.h"
#include "support/CaseNames.h"
#include "base/Singleton.h"

namespace {

// The tests change the progress, inventory or account models, ask GeneralInfoManager to rebuild
// its records with update(), and pass the result to onUpdate(), which calls the listeners.
// Recorder objects write what they are told into one shared list of Call entries, so the list
// shows both who was called and in which order. The sequence matters: a change comes before
// update(), and update() before onUpdate(), because update() itself calls no listener. The last
// group runs the red dot check over rebuilt records.
struct Call {
    int listener;
    GeneralInfoUpdate kind;
    const GeneralInfo* record;
};

// Several recorders can share one vector, so its order is the order of the calls across all of
// them. The vector must outlive the recorders, which is why the tests declare it first.
struct Recorder : GeneralInfoDelegate {
    Recorder(int tag, std::vector<Call>* calls) : tag(tag), calls(calls) {}
    void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) override {
        calls->push_back({tag, kind, record});
    }
    int tag;
    std::vector<Call>* calls;
};

class GeneralInfoTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Account level 20 with a maximum of 30: the lower of the two caps the generals, so
        // maxLevel in a fresh record is 20.
        setAccount(20, 30);
    }
    GeneralInfoManager* records() { return GeneralInfoManager::Self(); }
};

TEST_F(GeneralInfoTest, LoginRecordBuildsTheWholeRecord) {
    // Both pieces are held, but only slot 0 is marked as fitted in the record below. Slot 1 must
    // stay unfitted although 130101 is in the backpack, so fitted comes from the record and count
    // from the inventory.
    hold({130001, 130101}, 2);
    Backpack::pSelf()->init("180001,6,0");
    own(110001, 5, 0, 2, {1, 0, 0, 0, 0, 0}, 12, 0, 0);
    const GeneralInfo& info = records()->getGeneralInfoByID(110001);
    EXPECT_EQ(info.name, GameData::ItemData()->getElementByID(110001)->getName());
    EXPECT_EQ(info.level, 5);
    EXPECT_EQ(info.rarity, 2);
    EXPECT_EQ(info.officialName, "校尉一阶");
    ASSERT_EQ(info.requirements.size(), 6u);
    EXPECT_EQ(info.requirements[0].itemId, 130001);
    EXPECT_TRUE(info.requirements[0].fitted);
    EXPECT_EQ(info.requirements[0].count, 2);
    EXPECT_FALSE(info.requirements[1].fitted);
    EXPECT_FALSE(info.requirements[0].exchangeable) << "130001 has no exchange id";
    EXPECT_EQ(info.equipAttack, 12);
    EXPECT_EQ(info.fragId, 180001);
    EXPECT_EQ(info.fragCount, 6);
    EXPECT_EQ(info.fragsNeeded, 30) << "\"fragsNeededToBreak\" at index 2";
    const CGeneral* g = general(110001);
    EXPECT_EQ(info.attack, g->getAttacks());
    EXPECT_EQ(info.nextLevelAttack, g->getAttacks(6, 0));
    EXPECT_EQ(info.nextRarityAttack, g->getNextRarityAttacks());
    EXPECT_EQ(info.maxLevel, 20);
    EXPECT_EQ(info.levelUpMoney, GeneralLevel::levelUpCost(5));
    ASSERT_EQ(info.troops.size(), 3u);
    EXPECT_EQ(info.troops[0].attack, troop(120001)->getAttacks(110001));
    EXPECT_EQ(info.troops[0].level, 0);
}

TEST_F(GeneralInfoTest, RarityOutsideTheFragmentListNeedsNone) {
    // The list ends at index 5, so rarity 6 is one past its end and -1 one before its start; both
    // answer -1 instead of reading outside it.
    EXPECT_EQ(GeneralInfoManager::fragsNeeded(6), -1);
    EXPECT_EQ(GeneralInfoManager::fragsNeeded(5), 120);
    EXPECT_EQ(GeneralInfoManager::fragsNeeded(-1), -1);
    own(110001, 1, 0, 6);
    EXPECT_EQ(records()->getGeneralInfoByID(110001).fragsNeeded, -1);
}

TEST_F(GeneralInfoTest, PlaceholderForAGeneralNotOwnedIsBuiltOnce) {
    engine::LogCapture log;
    const GeneralInfo& info = records()->getGeneralInfoByID(110002);
    EXPECT_TRUE(log.contains("@@ DEBUG - FALSE INFO GENERATED."));
    // The placeholder claims rarity 6, for which no fragments are needed, so fragsNeeded is -1 by
    // the same rule as for an owned general of that rarity.
    EXPECT_EQ(info.rarity, 6);
    EXPECT_EQ(info.fragsNeeded, -1);
    EXPECT_EQ(info.attack, 1);
    EXPECT_EQ(info.levelUpMoney, 1);
    for (const auto& piece : info.requirements) EXPECT_TRUE(piece.fitted);
    for (const auto& t : info.troops) EXPECT_EQ(t.level, 1);
    // The placeholder is stored, yet it must not make the general count as owned.
    EXPECT_FALSE(records()->isOwned(110002));
    log.clear();
    records()->getGeneralInfoByID(110002);
    EXPECT_FALSE(log.contains("FALSE INFO"));
}

// One rebuild per kind, seen by a listener of that kind and one of kind 0.
struct KindCase {
    const char* name;
    GeneralInfoUpdate kind;
    int id;  // 0 for kinds that concern every general
    std::function<void()> change;
    std::function<void(const GeneralInfo&)> check;
};

class RebuildKindTest : public GeneralInfoTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(RebuildKindTest, RebuildsAndTellsTheListeners) {
    const auto& c = GetParam();
    // The starting point of every case: level 5, post 0, rarity 2, slots 0 and 1 fitted and an
    // attack bonus of 10. A check that finds another value sees the work of the change or the
    // rebuild.
    own(110001, 5, 0, 2, {1, 1, 0, 0, 0, 0}, 10, 0, 0);
    hold({180001}, 4);
    std::vector<Call> calls;
    Recorder ofKind(1, &calls), ofAll(2, &calls), other(3, &calls);
    // Must differ from the kind under test, so Training stands in for all others and RarityUp for
    // Training itself. A call to this listener would raise the total above two.
    GeneralInfoUpdate otherKind =
        c.kind == GeneralInfoUpdate_Training ? GeneralInfoUpdate_RarityUp : GeneralInfoUpdate_Training;
    // Registered before the listener of the kind, so that the expected order cannot come from the
    // order of registration.
    records()->addDelegate(&ofAll, GeneralInfoUpdate_All);
    records()->addDelegate(&ofKind, c.kind);
    records()->addDelegate(&other, otherKind);
    modeltest::NotificationLog posts({"GeneralPartRemindNotice"});

    c.change();
    GeneralInfo* record = records()->update(c.id, c.kind);
    // Id 0 rebuilds the records of all generals, so there is no single record to return.
    EXPECT_EQ(record == nullptr, c.id == 0);
    records()->onUpdate(c.kind, record);
    c.check(records()->getGeneralInfoByID(110001));

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].listener, 1) << "the kind's own listeners first";
    EXPECT_EQ(calls[1].listener, 2);
    EXPECT_EQ(calls[1].kind, c.kind);
    EXPECT_EQ(calls[1].record, record);
    EXPECT_EQ(posts.count("GeneralPartRemindNotice"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RebuildKindTest,
    ::testing::Values(
        KindCase{"Training", GeneralInfoUpdate_Training, 110001,
                 [] { GeneralLevel::Self()->setGeneralLevel(110001, 9); },
                 [](const GeneralInfo& i) {
                     EXPECT_EQ(i.level, 9);
                     EXPECT_EQ(i.troops[0].level, 9);
                     EXPECT_EQ(i.levelUpMoney, GeneralLevel::levelUpCost(9));
                     EXPECT_EQ(i.attack, GameData::GeneralData()->getElementByID(110001)->getAttacks(9, 0));
                     EXPECT_EQ(i.troops[0].attack, GameData::TroopData()->getElementByID(120001)->getAttacks(110001));
                 }},
        KindCase{"RarityUp", GeneralInfoUpdate_RarityUp, 110001,
                 [] { GeneralLevel::Self()->setGeneralRarity(110001, 3); },
                 [](const GeneralInfo& i) {
                     EXPECT_EQ(i.rarity, 3);
                     EXPECT_EQ(i.fragsNeeded, 50);
                     EXPECT_EQ(i.fragCount, 4);
                     EXPECT_EQ(i.attack, GameData::GeneralData()->getElementByID(110001)->getAttacks());
                 }},
        KindCase{"Promotion", GeneralInfoUpdate_Promotion, 110001,
                 [] {
                     GeneralLevel::Self()->setGeneralOfficialPos(110001, 5);
                     // Clears the flags of slots 0 and 1 that the set-up fitted. The new rank asks
                     // for other pieces, and the old flags would show those as fitted.
                     GeneralLevel::Self()->resetEquipStatus(110001);
                 },
                 [](const GeneralInfo& i) {
                     EXPECT_EQ(i.officialPos, 5);
                     EXPECT_EQ(i.officialName, "太尉一阶");
                     ASSERT_EQ(i.requirements.size(), 6u);
                     EXPECT_EQ(i.requirements[0].itemId, 130002) << "the new rank's pieces";
                     for (const auto& p : i.requirements) EXPECT_FALSE(p.fitted);
                     EXPECT_EQ(i.equipAttack, 10) << "the bonuses stay";
                 }},
        KindCase{"Equipment", GeneralInfoUpdate_Equipment, 110001,
                 [] {
                     // Fits slot 3 with +4 attack, +5 defence and +6 hit points. The attack bonus
                     // adds to the 10 already there, 10 + 4 = 14, while the hit points start from
                     // 0.
                     GeneralLevel::Self()->addEquip(110001, 3, 4, 5, 6);
                     Backpack::pSelf()->init("130001,7,0");
                 },
                 [](const GeneralInfo& i) {
                     EXPECT_TRUE(i.requirements[3].fitted);
                     EXPECT_TRUE(i.requirements[0].fitted);
                     EXPECT_FALSE(i.requirements[2].fitted);
                     EXPECT_EQ(i.equipAttack, 14);
                     EXPECT_EQ(i.equipHP, 6);
                     EXPECT_EQ(i.requirements[0].count, 7);
                 }},
        KindCase{"Exchange", GeneralInfoUpdate_Exchange, 0, [] { Backpack::pSelf()->init("130101,3,0"); },
                 [](const GeneralInfo& i) { EXPECT_EQ(i.requirements[1].count, 3); }},
        KindCase{"AccountLevel", GeneralInfoUpdate_AccountLevel, 0, [] { DB_User::GetData()->setLevel(8); },
                 [](const GeneralInfo& i) { EXPECT_EQ(i.maxLevel, 8); }},
        KindCase{"NewGeneral", GeneralInfoUpdate_NewGeneral, 110001,
                 [] { GeneralLevel::Self()->setGeneralLevel(110001, 1); },
                 [](const GeneralInfo& i) {
                     // The change touches just the level, yet the bonus falls from 10 to 0 and the
                     // rarity from 2 to 1: this kind starts the record afresh from the general's
                     // row instead of copying the progress.
                     EXPECT_EQ(i.level, 1);
                     EXPECT_EQ(i.officialPos, 0);
                     EXPECT_EQ(i.equipAttack, 0);
                     EXPECT_EQ(i.rarity, 1) << "the row's rarity";
                     // Level 1 costs 5 x 1 x 2 x 1 + 40 = 50.
                     EXPECT_EQ(i.levelUpMoney, 50);
                 }},
        KindCase{"Fragment", GeneralInfoUpdate_Fragment, 110001, [] { Backpack::pSelf()->init("180001,9,0"); },
                 [](const GeneralInfo& i) { EXPECT_EQ(i.fragCount, 9); }},
        KindCase{"NewItem", GeneralInfoUpdate_NewItem, 0, [] { Backpack::pSelf()->init("130201,2,0"); },
                 [](const GeneralInfo& i) { EXPECT_EQ(i.requirements[2].count, 2); }}),
    testsupport::caseNames(&KindCase::name));

// A general not owned gets an empty record that is not counted as owned.
TEST_F(GeneralInfoTest, UpdateOfAGeneralNotOwnedGivesAnEmptyRecord) {
    const size_t owned = records()->getOwnedRecords().size();
    struct Case {
        int id;
        GeneralInfoUpdate kind;
    };
    for (const Case& c : {Case{110004, GeneralInfoUpdate_Training}, Case{110004, GeneralInfoUpdate_RarityUp},
                          Case{110004, GeneralInfoUpdate_Promotion}, Case{110004, GeneralInfoUpdate_Equipment},
                          Case{110004, GeneralInfoUpdate_Fragment}, Case{110004, GeneralInfoUpdate_Exchange},
                          Case{999999, GeneralInfoUpdate_NewGeneral}}) {
        SCOPED_TRACE(std::to_string(c.id) + " kind " + std::to_string(c.kind));
        GeneralInfo* record = records()->update(c.id, c.kind);
        // With an id other than 0 the caller gets a record it can write to, even for 999999, which
        // has no general row; null is kept for id 0.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, "");
        EXPECT_EQ(record->level, 0);
        EXPECT_TRUE(record->troops.empty());
        EXPECT_FALSE(records()->isOwned(c.id));
    }
    EXPECT_EQ(records()->getOwnedRecords().size(), owned);
    // A caller's writes to the empty record do not carry over to the next one.
    records()->update(110004, GeneralInfoUpdate_Equipment)->level = 7;
    EXPECT_EQ(records()->update(110004, GeneralInfoUpdate_Equipment)->level, 0);
    EXPECT_EQ(records()->update(0, GeneralInfoUpdate_Exchange), nullptr) << "every general: no record";
}

TEST_F(GeneralInfoTest, ListenerRegistrationsAndRemoval) {
    std::vector<Call> calls;
    Recorder a(1, &calls);
    records()->addDelegate(&a, GeneralInfoUpdate_Equipment);
    records()->addDelegate(&a, GeneralInfoUpdate_Equipment);
    records()->onUpdate(GeneralInfoUpdate_Equipment, nullptr);
    EXPECT_EQ(calls.size(), 2u) << "registered twice, told twice";
    records()->removeDelegate(&a, GeneralInfoUpdate_Equipment);
    EXPECT_EQ(records()->delegateCount(GeneralInfoUpdate_Equipment), 0u) << "one removal drops both";

    calls.clear();
    records()->addDelegate(&a, GeneralInfoUpdate_Training);
    records()->addDelegate(&a, GeneralInfoUpdate_All);
    // The listener is now in the Training list and in the list for kind 0. A notification of kind
    // 0 must not walk that list twice, once as its own list and again as the list for everything.
    records()->onUpdate(GeneralInfoUpdate_All, nullptr);
    EXPECT_EQ(calls.size(), 1u) << "kind 0 itself reaches the kind-0 list once";
    // Without a kind the listener leaves every list. If either entry remained, the Training
    // notification below would add a call.
    records()->removeDelegate(&a);
    records()->onUpdate(GeneralInfoUpdate_Training, nullptr);
    EXPECT_EQ(calls.size(), 1u);
    records()->addDelegate(&a, GeneralInfoUpdate_Training);
    records()->removeDelegateAll();
    EXPECT_EQ(records()->delegateCount(GeneralInfoUpdate_Training), 0u);
}

TEST_F(GeneralInfoTest, DestroyedListenersUnregisterThemselves) {
    std::vector<Call> calls;
    auto gone = std::make_unique<Recorder>(1, &calls);
    Recorder stays(2, &calls);
    records()->addDelegate(gone.get(), GeneralInfoUpdate_Promotion);
    records()->addDelegate(gone.get(), GeneralInfoUpdate_All);
    records()->addDelegate(&stays, GeneralInfoUpdate_All);
    // Destruction has to take the listener out of both lists. An entry left behind would make
    // onUpdate() call through a dangling pointer.
    gone.reset();
    records()->onUpdate(GeneralInfoUpdate_Promotion, nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].listener, 2);
    // Destroys the manager while stays is still alive. The next Self() call creates a fresh one.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::GeneralInfoManager});
    // A listener outliving the manager must not recreate or touch it.
    auto late = std::make_unique<Recorder>(3, &calls);
    GeneralInfoManager::Self()->addDelegate(late.get(), GeneralInfoUpdate_All);
    hollin::SingletonRegistry::reset({hollin::ResetOrder::GeneralInfoManager});
    late.reset();
    // If the destructor of late went through Self(), it would bring the manager back and this
    // would fail.
    EXPECT_FALSE(GeneralInfoManager::hasInstance());
}

TEST_F(GeneralInfoTest, ListenerRemovingAnotherDuringTheCallIsNotCalled) {
    std::vector<Call> calls;
    Recorder second(2, &calls);
    struct Remover : GeneralInfoDelegate {
        GeneralInfoDelegate* victim = nullptr;
        void onGeneralInfoUpdate(GeneralInfoUpdate, const GeneralInfo*) override {
            GeneralInfoManager::Self()->removeDelegate(victim);
        }
    } first;
    first.victim = &second;
    // The order matters: first has to run before second for the removal to come in time. A walk
    // over a plain copy of the list would still call second.
    records()->addDelegate(&first, GeneralInfoUpdate_Exchange);
    records()->addDelegate(&second, GeneralInfoUpdate_Exchange);
    records()->onUpdate(GeneralInfoUpdate_Exchange, nullptr);
    EXPECT_TRUE(calls.empty());
}

struct RemindCase {
    const char* name;
    int post;
    std::string inventory;
    bool remind;
    long long money = 0;  // the recipe's coins (item 10) are the player's money
};

class RemindTest : public GeneralInfoTest, public ::testing::WithParamInterface<RemindCase> {};

// 110001 owned with every slot but slot 0 fitted; slot 0 needs 130001 (not
// exchangeable) at rank 0, 130002 (exchange 1002: 130001 x 1, 170001 x 4,
// money 10 x 4000) at rank 5.
TEST_P(RemindTest, RedDotOfTheGeneralsModule) {
    // Slot 0 is the one unfitted slot, so the dot can come just from its piece, from an exchange
    // for that piece, or from fragments of a general the player lacks.
    own(110001, 5, GetParam().post, 2, {0, 1, 1, 1, 1, 1});
    Backpack::pSelf()->init(GetParam().inventory);
    DB_User::GetData()->setUserMoney(GetParam().money);
    // The inventory and the money were set after the record was built, so the records are rebuilt
    // before the check.
    records()->update(0, GeneralInfoUpdate_Exchange);
    // Each limit is tested on both sides: 20 fragments against 19, 4 materials against 3, and 4000
    // coins against 3999. The 99 fragments of 110001 give no dot because that general is already
    // owned.
    EXPECT_EQ(records()->checkGeneralPartRemindStatus(), GetParam().remind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemindTest,
    ::testing::Values(RemindCase{"Nothing", 0, "", false}, RemindCase{"PieceHeld", 0, "130001,1,0", true},
                      RemindCase{"FragmentsReachTheSummonNeed", 0, "180002,20,0", true},
                      RemindCase{"FragmentsShort", 0, "180002,19,0", false},
                      RemindCase{"FragmentsOfAnOwnedGeneral", 0, "180001,99,0", false},
                      RemindCase{"ExchangeableAllMaterials", 5, "130001,1,0#170001,4,0", true, 4000},
                      RemindCase{"ExchangeableOneMaterialShort", 5, "130001,1,0#170001,3,0", false, 4000},
                      RemindCase{"ExchangeableCoinsShort", 5, "130001,1,0#170001,4,0", false, 3999}),
    testsupport::caseNames(&RemindCase::name));

}  // namespace
