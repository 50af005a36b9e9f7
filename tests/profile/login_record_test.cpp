// The login record: a full record from the sample data fills the profile and
// every model it feeds, in the fixed order; broken records never crash and
// the rest of the record still applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "ProfileFixture.h"
#include "model/PVPManager.h"
#include "model/CExpeditionConfig.h"
#include "model/GameEventsManager.h"
#include "model/TaskManager.h"
#include "model/Backpack.h"
#include "model/CFormationConfig.h"
#include "model/CStrategyConfig.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/PVEManager.h"
#include "model/PushManager.h"
#include "newBattle/NewBattleData.h"
#include "model/ServiceCalls.h"
#include "model/SystemSetup.h"
#include "model/FriendsManage.h"
#include "support/PumpUntil.h"
#include "support/Journal.h"
#include "support/CaseNames.h"
#include "base/Singleton.h"

namespace profiletest {
namespace {

using devserver::LoginField;

class LoginRecordTest : public ProfileTest {};

TEST_F(LoginRecordTest, FullRecordFillsTheProfileAndEveryModel) {
    DB_User* user = DB_User::GetData();
    user->parseUserInfo(sampleRecord().build());

    // The profile's own fields, amounts in 64 bits.
    EXPECT_EQ(user->getName(), "Tester");
    EXPECT_EQ(user->getLevel(), 12);
    EXPECT_EQ(user->getExp(), 5000000000LL);
    EXPECT_EQ(user->getMoney(), 3000000000LL);
    EXPECT_EQ(user->getRMB(), 500);
    EXPECT_TRUE(user->getSex());
    EXPECT_EQ(user->getEnergy(), 40);
    EXPECT_EQ(user->getMaxEnergy(), 71);
    EXPECT_EQ(user->getMaxLevel(), 30);  // "maxPlayerLevel" of the sample configuration
    EXPECT_EQ(user->getTimeDifference(), 100);
    EXPECT_EQ(user->getTime(), kNow - 100);
    EXPECT_EQ(user->getEnergyChackTime(), 1100);
    EXPECT_EQ(user->getUserID(), 4000000000u);
    EXPECT_EQ(user->getEnergyRestoreCount(), 2);
    EXPECT_EQ(user->getNextEnergyTime(), kNow + 3600);  // stored without the difference
    EXPECT_EQ(user->getCurAchievement(), 77);
    EXPECT_EQ(user->getTutorial(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(user->getPokerPatternCount(0), 0);
    EXPECT_EQ(user->getPokerPatternCount(19), 19);
    EXPECT_EQ(user->getPokerPatternCount(20), -1);
    EXPECT_EQ(user->getVipLevel(), 3);
    EXPECT_EQ(user->getVipPoint(), 400);
    user->setVipPoint(user->getVipPoint());
    EXPECT_EQ(user->getVipLevel(), 3) << "the sample's points lie within VIP 3 of the sample table";
    EXPECT_EQ(user->getDaysForMonthlyCard(), 12);
    EXPECT_EQ(user->getVipPackStatus(), "0,1,0");
    EXPECT_EQ(user->getBuyTotal(), 1);
    EXPECT_EQ(user->getMintTimes(), 4);
    EXPECT_TRUE(user->haveSetName());
    EXPECT_EQ(user->getEventClearTimes(), 5);
    EXPECT_EQ(user->getBuyEventTimes(), 6);
    EXPECT_EQ(user->getPillageBattleCount(), 2);
    EXPECT_EQ(user->getPVPBattleCount(), 30);
    EXPECT_EQ(user->getPVPBattleSuccessCount(), 20);
    EXPECT_EQ(user->getEnergyLeftCount(), 2);
    EXPECT_EQ(user->getBattleMoney(), 66);
    EXPECT_EQ(user->getQuestCount(), 7);
    EXPECT_EQ(user->getCost(), 9);
    EXPECT_EQ(user->getWeekBattleSelectedIndex(), 0);
    EXPECT_NE(user->getEnergyObserverId(), 0);

    // Inventory and progress.
    Backpack* pack = Backpack::pSelf();
    EXPECT_EQ(pack->getItemCount(120001), 3);
    EXPECT_EQ(pack->getItemCount(180001), 15);
    GeneralLevel* generals = GeneralLevel::Self();
    EXPECT_EQ(generals->getGeneralLevel(110001), 5);
    EXPECT_EQ(generals->getGeneralOfficialPos(110001), 1);
    EXPECT_EQ(generals->getGeneralRarity(110001), 2);
    EXPECT_EQ(generals->getGeneralLevel(110011), 3);
    EXPECT_EQ(generals->GetGeneralSkill(110001, 0).level, 2);
    EXPECT_EQ(generals->GetGeneralSkill(110001, 0).exp, 10);
    EXPECT_TRUE(TroopLevel::Self()->hasTroop(120001));
    EXPECT_TRUE(GeneralInfoManager::Self()->isOwned(110001));
    EXPECT_TRUE(GeneralInfoManager::Self()->isOwned(110011));

    // Legions, campaign, loadout.
    EXPECT_EQ(CFormationConfig::Self()->getFocusFormationIndex(), 1);
    EXPECT_EQ(CFormationConfig::Self()->getLeaderID(), 110011);
    EXPECT_TRUE(PVEManager::Self()->isBattleClear(10101));
    EXPECT_TRUE(PVEManager::Self()->isObtainCup(10101));
    EXPECT_EQ(PVEManager::Self()->getBattleRunCount(50101), 2);
    EXPECT_EQ(PVEManager::Self()->getBattleBuyCount(50101), 1);
    EXPECT_EQ(CStrategyConfig::Self()->getCounselor(), 190001);

    // The neighbouring models.
    EXPECT_EQ(FriendsManage::Self()->getFriends(), (std::vector<int>{100002, 100003}));
    EXPECT_EQ(testsupport::journal("TaskManager::init tasks-state").size(), 1u);
    EXPECT_EQ(testsupport::journal("GameEventsManager::init events-state").size(), 1u);
    ASSERT_NE(PVPManager::Self()->getPVPRanks(), nullptr);
    EXPECT_EQ(PVPManager::Self()->getPVPRanks()->getUserRank(), 321);
    EXPECT_EQ(NewBattleData::getInstance()->getBattleCheckValue(), "check-43");
    EXPECT_FALSE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_PVPATTACK));
    EXPECT_TRUE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_INFORMATION));
}

// The hand-overs of the login parse, in the order the record is applied.
TEST_F(LoginRecordTest, ModelsAreCalledInTheFixedOrder) {
    devserver::LoginRecordBuilder record = sampleRecord();
    DB_User::GetData()->parseUserInfo(record.build());

    const std::vector<std::string> expected = {
        "Backpack::init",
        "GeneralLevel::init",
        "TroopLevel::init",
        "CFormationConfig::initWithConfigInfo",
        "CFormationConfig::setFocusFormationRoom",
        "PVEManager::initBattleCup",
        "PVEManager::initClearBattle",
        "GeneralLevel::setGeneralInfo",
        "GeneralInfoManager::init",
        "CStrategyConfig::initWithConfigInfo",
        "CStrategyConfig::setCurConfig",
        "TaskManager::init",
        "GameEventsManager::init",
        "EveryDay::updateItemList",
        "PVEManager::initEliteRunInfo",
        "PVEManager::initEliteBuyInfo",
        "PVPManager::init",
        "PvPTeam::parseTeam",
        "PvPTeam::parseTeam",
        "PVPRanks::setUserRank",
        "CExpeditionConfig::initWithInfo",
        "CExpeditionConfig::setFreeResetTimes",
        "GeneralLevel::setGeneralSkilllv",
        "NewGameGuideManager::initGuide",
    };
    std::vector<std::string> calls;
    for (const std::string& entry : testsupport::journal()) {
        std::string name = entry.substr(0, entry.find(' '));
        if (std::find(expected.begin(), expected.end(), name) != expected.end()) calls.push_back(name);
    }
    EXPECT_EQ(calls, expected);

    // Each receiver got its own field.
    auto has = [](const std::string& entry) {
        const auto& j = testsupport::journal();
        return std::find(j.begin(), j.end(), entry) != j.end();
    };
    EXPECT_TRUE(has("Backpack::init " + record.get(LoginField::Inventory)));
    EXPECT_TRUE(has("CFormationConfig::setFocusFormationRoom 1"));
    EXPECT_TRUE(has("PVEManager::initBattleCup 10101"));
    EXPECT_TRUE(has("PVEManager::initClearBattle 10000,10101"));
    EXPECT_TRUE(has("GeneralInfoManager::init " + record.get(LoginField::Generals)));
    EXPECT_TRUE(has("CStrategyConfig::setCurConfig 190001"));
    EXPECT_TRUE(has("PvPTeam::parseTeam " + record.get(LoginField::ArenaDefenceTeam)));
    EXPECT_TRUE(has("CExpeditionConfig::setFreeResetTimes 1"));
}

// Empty fields that mean "leave it as it is".
TEST_F(LoginRecordTest, EmptyOptionalFieldsLeaveTheirModelsAlone) {
    SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_PVPATTACK, true);
    CExpeditionConfig::Self()->initWithInfo("1$0$1$10,1,2$20,3,4$0$0");
    testsupport::clearJournal();
    devserver::LoginRecordBuilder record = sampleRecord();
    record.set(LoginField::FriendIds, "")
        .set(LoginField::PlayerSwitches, "")
        .set(LoginField::ExpeditionState, "")
        .set(LoginField::SkillRecords, "")
        .set(LoginField::HandTypeCounts, "1,2,3");
    DB_User::GetData()->parseUserInfo(record.build());

    EXPECT_FALSE(FriendsManage::hasInstance());
    // An empty expedition field empties the rows: no account keeps another's.
    EXPECT_TRUE(CExpeditionConfig::Self()->getExpeditionItemPage(0).empty());
    EXPECT_TRUE(testsupport::journal("GeneralLevel::setGeneralSkilllv").empty());
    EXPECT_TRUE(testsupport::journal("request User/setup").empty());
    EXPECT_TRUE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_PVPATTACK));
    // Fewer than 20 hand-type counts: nothing stored.
    EXPECT_EQ(DB_User::GetData()->getPokerPatternCount(0), -1);
}

// The record's switches 1 and 4 replace the local ones and go back to the
// server in one "User/setup" carrying both new values, whatever the device
// held before: a send with the new switch 1 beside the old switch 4 could,
// resent late, leave the server with the old value.
TEST_F(LoginRecordTest, TheRecordsServerSwitchesAreStoredAndSentOnceTogether) {
    struct Case {
        bool localPvp, localInfo;
        const char* record;
        const char* wantInfo;
    };
    const Case cases[] = {
        {true, true, "0,0", "0,0"},  {false, false, "1,1", "1,1"}, {true, false, "0,1", "0,1"},
        {false, true, "1,0", "1,0"}, {true, true, "1,1", "1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_PVPATTACK, c.localPvp);
        SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_INFORMATION, c.localInfo);
        std::vector<std::string> sent;
        ServiceCalls::sender() = [&sent](const ServiceRequest& r, ServiceCalls::Answer) {
            if (r.path == "User/setup") sent.push_back(r.params.count("info") ? r.params.at("info") : "(none)");
        };
        DB_User::GetData()->parseUserInfo(sampleRecord().set(LoginField::PlayerSwitches, c.record).build());
        EXPECT_EQ(sent, std::vector<std::string>{c.wantInfo});
        EXPECT_EQ(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_PVPATTACK), c.wantInfo[0] == '1');
        EXPECT_EQ(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_INFORMATION), c.wantInfo[2] == '1');
        ServiceCalls::sender() = nullptr;
    }
}

struct BrokenRecord {
    const char* name;
    std::string record;
    bool restIsWhole = false;  // every field but the broken one is the sample's
};

// The sample record with one field broken.
BrokenRecord oneField(const char* name, LoginField f, const std::string& v) {
    return {name, sampleRecord().set(f, v).build(), true};
}

std::vector<BrokenRecord> brokenRecords() {
    const std::string full = sampleRecord().build();
    std::vector<BrokenRecord> rows = {
        {"empty", ""},
        {"one field", "Tester"},
        {"cut in the middle", full.substr(0, full.size() / 2)},
        {"cut before the last field", full.substr(0, full.rfind('%'))},
        {"only separators", std::string(54, '%')},
        {"more than 55 fields", full + "%extra%fields", true},
        oneField("non-numbers", LoginField::Level, "abc"),
        oneField("huge level", LoginField::Level, "99999999999999999999"),
        oneField("level at the 32-bit limit", LoginField::Level, "2147483647"),
        oneField("level above the cap", LoginField::Level, "31"),
        oneField("general level at the 32-bit limit", LoginField::Generals,
                 "110001,2147483647,1,1,0,0,0,0,0,10,10,100,2#110011,3,0,0,0,0,0,0,0,0,0,0,1"),
        oneField("general level far above the cap", LoginField::Generals,
                 "110001,15011,1,1,0,0,0,0,0,10,10,100,2#110011,3,0,0,0,0,0,0,0,0,0,0,1"),
        oneField("huge experience", LoginField::Experience, "99999999999999999999999"),
        oneField("negative money", LoginField::Money, "-9223372036854775808"),
        oneField("huge server clock", LoginField::ServerNow, "9999999999999999999"),
        oneField("far negative server clock", LoginField::ServerNow, "-9999999999999999999"),
        oneField("huge amounts", LoginField::Gems, "9223372036854775807"),
        oneField("huge energy check", LoginField::EnergyCheckTime, "2147483647"),
        oneField("short general record", LoginField::Generals, "110001,5,1"),
        oneField("rarity out of range", LoginField::Generals, "110001,5,1,1,0,0,0,0,0,0,0,0,9"),
        oneField("unknown general", LoginField::Generals, "999999,5,1,1,0,0,0,0,0,0,0,0,2"),
        oneField("short skill record", LoginField::SkillRecords, "110001,2,10"),
        oneField("broken inventory", LoginField::Inventory, "110001#,,#abc,1,2#120001,x"),
        oneField("broken legions", LoginField::Legions, "$$,#,,,,,,,#x"),
        oneField("focused legion out of range", LoginField::FocusedLegion, "77"),
        oneField("one switch", LoginField::PlayerSwitches, "1"),
        oneField("broken arena team", LoginField::ArenaAttackTeam, "1#2#3#4#5#6"),
        oneField("broken expedition", LoginField::ExpeditionState, "$$$|#|$#$"),
        oneField("huge hand counts", LoginField::HandTypeCounts, std::string(40, '9') + std::string(25, ',')),
        oneField("separators in texts", LoginField::Tasks, "#|$,^_("),
    };
    return rows;
}

class BrokenRecordTest : public ProfileTest, public ::testing::WithParamInterface<BrokenRecord> {};

TEST_P(BrokenRecordTest, ParsesWithoutACrashAndAppliesTheRest) {
    DB_User* user = DB_User::GetData();
    user->parseUserInfo(GetParam().record);
    if (GetParam().restIsWhole) {
        // The broken field is skipped; the fields after it still apply.
        EXPECT_EQ(user->getName(), "Tester");
        EXPECT_EQ(user->getCost(), 9);
        EXPECT_EQ(user->getQuestCount(), 7);
        EXPECT_EQ(CStrategyConfig::Self()->getCounselor(), 190001);
        // Rewards after an extreme record stay at the limits.
        _ItemInfo one;
        one.count = 1;
        Backpack::pSelf()->add_Item(80, one, "test");
        Backpack::pSelf()->add_Item(10, one, "test");
        EXPECT_GE(user->getRMB(), 0);
        // The calls that follow a login: experience gains and VIP points move
        // the levels only within their caps, and every value and training
        // price of a general is one.
        int level = user->getLevel();
        _ItemInfo exp;
        exp.count = 1000000;
        Backpack::pSelf()->add_Item(20, exp, "test");
        user->addExp(1);
        EXPECT_GE(user->getLevel(), std::min(level, 1));
        EXPECT_LE(user->getLevel(), std::max(level, user->getMaxLevel()));
        user->setVipPoint(user->getVipPoint());
        for (const auto& [id, info] : GeneralInfoManager::Self()->getOwnedRecords()) {
            EXPECT_GE(info.attack, 0) << id;
            EXPECT_GE(info.nextLevelHP, 0) << id;
            EXPECT_GE(info.levelUpMoney, 0) << id;
            EXPECT_GE(GeneralLevel::Self()->getLevelUpMoney(id, INT_MAX), 0) << id;
        }
    }
    // A second login into the same profile still works.
    user->parseUserInfo(sampleRecord().build());
    EXPECT_EQ(user->getName(), "Tester");
    EXPECT_EQ(user->getCost(), 9);
    EXPECT_TRUE(GeneralInfoManager::Self()->isOwned(110001));
}

INSTANTIATE_TEST_SUITE_P(Records, BrokenRecordTest, ::testing::ValuesIn(brokenRecords()),
                         testsupport::caseNames(&BrokenRecord::name));

// The login record's server clock sets the difference to the device clock;
// an absurd clock is held at 2^40 seconds either way, so the difference and
// every time computed from it stay in range.
TEST_F(LoginRecordTest, ServerClockOfTheRecordIsHeldWithinItsLimit) {
    struct Case {
        const char* clock;
        long long serverTime;
    };
    const long long limit = 1LL << 40;
    for (const Case& c : {Case{"1700000000", 1700000000LL}, Case{"0", 0}, Case{"9999999999999999999", limit},
                          Case{"-9999999999999999999", -limit}, Case{"1099511627777", limit}}) {
        SCOPED_TRACE(c.clock);
        DB_User* user = DB_User::GetData();
        user->parseUserInfo(sampleRecord().set(LoginField::ServerNow, c.clock).build());
        EXPECT_EQ(static_cast<long long>(user->getTime()), c.serverTime);
        EXPECT_EQ(static_cast<long long>(user->getTimeDifference()), kNow - c.serverTime);
    }
}

// A record whose fields after a broken one still apply, field by field.
TEST_F(LoginRecordTest, ShortRecordKeepsTheFieldsItHas) {
    const std::string full = sampleRecord().build();
    // Up to and including field 20 (the event score).
    size_t cut = 0;
    for (int i = 0; i <= 20; ++i) cut = full.find('%', cut + 1);
    DB_User* user = DB_User::GetData();
    user->parseUserInfo(full.substr(0, cut));
    EXPECT_EQ(user->getLevel(), 12);
    EXPECT_EQ(user->getCurAchievement(), 77);
    EXPECT_EQ(user->getCost(), 0);
    EXPECT_TRUE(log_.contains("@@ PROFILE: login record of 21 fields"));
}

TEST_F(LoginRecordTest, LoginRequestFetchesAndParsesTheServersRecord) {
    ASSERT_TRUE(loginWith(sampleRecord()));
    EXPECT_EQ(DB_User::GetData()->getName(), "Tester");
    // The server writes its own user id and clock into the record.
    EXPECT_EQ(DB_User::GetData()->getUserID(), 100001u);
    EXPECT_EQ(DB_User::GetData()->getTimeDifference(), 0);
    ASSERT_EQ(server_.requestsTo("User/GetInfo").size(), 1u);
    EXPECT_EQ(server_.requestsTo("User/GetInfo")[0].params.count("DeviceUniqueId"), 1u);
}

TEST_F(LoginRecordTest, FailedLoginReportsFalseAndIsSentAgainUnlessTheClientIsTooOld) {
    server_.queueReply("User/GetInfo", devserver::ScriptedReply{"", 500});
    std::vector<bool> outcomes;
    DB_User::GetData()->initUserData([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcomes.size() >= 2; }));
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
    EXPECT_EQ(server_.requestsTo("User/GetInfo").size(), 2u);

    outcomes.clear();
    server_.queueReply("User/GetInfo", "3#");
    DB_User::GetData()->initUserData([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !outcomes.empty(); }));
    pump(30);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(server_.requestsTo("User/GetInfo").size(), 3u);
}

}  // namespace
}  // namespace profiletest

namespace profiletest {
namespace {

// A second login into the same profile replaces the profile's push observers
// instead of adding to them, so one push is applied once.
TEST_F(LoginRecordTest, SecondLoginKeepsOnePushObserverPerKey) {
    DB_User* user = DB_User::GetData();
    user->parseUserInfo(sampleRecord().build());
    size_t afterFirst = PushManager::getInstance()->observerCount();
    int energyObserver = user->getEnergyObserverId();
    user->parseUserInfo(sampleRecord().build());
    EXPECT_EQ(PushManager::getInstance()->observerCount(), afterFirst);
    EXPECT_NE(user->getEnergyObserverId(), energyObserver);
}

}  // namespace
}  // namespace profiletest

namespace profiletest {
namespace {

// The full reset drops the push poll but keeps the profile: after a second
// login every one of the six keys has its one observer again, and a push of
// each reaches its model once.
TEST_F(LoginRecordTest, AResetThenASecondLoginKeepsAllSixPushObservers) {
    ASSERT_TRUE(loginWith(sampleRecord()));
    EXPECT_EQ(PushManager::getInstance()->observerCount(), 6u);
    hollin::SingletonRegistry::resetForNewGame();
    ASSERT_TRUE(loginWith(sampleRecord()));
    ASSERT_EQ(PushManager::getInstance()->observerCount(), 6u);

    testsupport::clearJournal();
    server_.queueReply("user/push", "1#1#t7|2#3,77|3#e8|4#37|5#a9|6#500,3,10,1");
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(testsupport::pumpUntil([] { return DB_User::GetData()->getEnergy() == 37; }));
    EXPECT_EQ(testsupport::journal("TaskManager push 1 t7").size(), 1u);
    EXPECT_EQ(testsupport::journal("GameEventsManager push 3 e8").size(), 1u);
    EXPECT_EQ(testsupport::journal("PVPManager push 5 a9").size(), 1u);
    EXPECT_EQ(DB_User::GetData()->getPokerPatternCount(3), 77);
    EXPECT_EQ(DB_User::GetData()->getVipPoint(), 10);
}

}  // namespace
}  // namespace profiletest

namespace profiletest {
namespace {

// The login request counts the record's fields once: a record that ends
// before the user id fails the login and leaves the profile alone; one that
// reaches it makes the profile, its missing fields read as empty (and the
// parse says how many came); fields beyond the 55th are not read.
struct FieldCountCase {
    const char* name;
    int fields;  // fields of the sample record the reply keeps; beyond 55, extra ones follow
    bool loggedIn;
};

class LoginFieldCountTest : public ProfileTest, public ::testing::WithParamInterface<FieldCountCase> {};

TEST_P(LoginFieldCountTest, TheRecordIsCountedOnceAndReadUpToItsEnd) {
    const FieldCountCase& c = GetParam();
    const std::string full = sampleRecord().build();
    std::string record = full;
    if (c.fields < devserver::kLoginRecordFieldCount) {
        size_t cut = 0;
        for (int i = 0; i < c.fields; ++i) cut = full.find('%', cut + (i ? 1 : 0));
        record = full.substr(0, cut);
    }
    for (int i = devserver::kLoginRecordFieldCount; i < c.fields; ++i) record += "%77";
    server_.queueReply("User/GetInfo", "1#" + record);
    std::vector<bool> outcomes;
    DB_User::GetData()->initUserData([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{c.loggedIn});

    DB_User* user = DB_User::GetData();
    EXPECT_EQ(log_.contains("@@ PROFILE: the login record ends before the user id"), !c.loggedIn) << log_.joined();
    const bool short_ = c.loggedIn && c.fields < devserver::kLoginRecordFieldCount;
    EXPECT_EQ(log_.contains("@@ PROFILE: login record of " + std::to_string(c.fields) + " fields, 55 expected"), short_)
        << log_.joined();
    EXPECT_EQ(user->getName(), c.loggedIn ? "Tester" : "");
    EXPECT_EQ(user->getUserID(), c.loggedIn ? 4000000000u : 0u);
    EXPECT_EQ(user->getCost(), c.fields >= devserver::kLoginRecordFieldCount ? 9 : 0) << "the last field";
}

INSTANTIATE_TEST_SUITE_P(Records, LoginFieldCountTest,
                         ::testing::Values(FieldCountCase{"only the name", 1, false},
                                           FieldCountCase{"ends before the user id", 14, false},
                                           FieldCountCase{"ends at the user id", 15, true},
                                           FieldCountCase{"one field short", 54, true},
                                           FieldCountCase{"whole", 55, true}, FieldCountCase{"longer", 58, true}),
                         testsupport::caseNames(&FieldCountCase::name));

}  // namespace
}  // namespace profiletest
