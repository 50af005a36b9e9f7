/*
 * Gives each profile test a local game server with one stored account, a fixed clock and an engine
 * whose log can be read. SetUp builds the server state and starts serving before a test logs in,
 * and TearDown undoes this in reverse. A test normally takes sampleRecord, changes some fields and
 * passes it to loginWith, which writes the record into the server's account and then logs the
 * client in. From there the server's copy and the client's models can be changed and read apart
 * from each other, which lets tests set up disagreements between them. Toasts are recovered from
 * the shared log, so reading them also empties it.
 */
#include "ProfileFixture.h"

#include <fstream>

#include "model/PVPManager.h"
#include "model/CExpeditionConfig.h"
#include "model/GameEventsManager.h"
#include "model/TaskManager.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/CFormationConfig.h"
#include "model/CStrategyConfig.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "model/PushManager.h"
#include "model/ServerManage.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/StrategyManager.h"
#include "base/CLanguage.h"
#include "shell/GameTips.h"
#include "shell/NewGameGuideManager.h"
#include "model/ServiceCalls.h"
#include "shell/ShellHooks.h"
#include "model/SystemSetup.h"
#include "base/TimeManager.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"

namespace profiletest {

devserver::LoginRecordBuilder sampleRecord() {
    using devserver::LoginField;
    devserver::LoginRecordBuilder r;
    // Several numbers are chosen to be too wide for a signed 32-bit integer (5000000000,
    // 3000000000 and the user id 4000000000), so a narrowing anywhere on the way shows up.
    // ServerNow is 1699999900, 100 seconds behind the device clock.
    r.set(LoginField::Name, "Tester")
        .set(LoginField::Level, 12)
        .set(LoginField::Experience, int64_t{5000000000})
        .set(LoginField::Money, int64_t{3000000000})
        .set(LoginField::Gems, 500)
        .set(LoginField::Sex, 1)
        .set(LoginField::Energy, 40)
        .set(LoginField::MaxEnergy, 71)
        .set(LoginField::Inventory, "110001,1,0#110011,1,0#120001,3,0#130001,2,0#130101,1,0#180001,15,0")
        .set(LoginField::FocusedLegion, 1)
        .set(LoginField::Legions, "110001,120001,0,0#110011,120001,120001,0")
        .set(LoginField::ClearedBattles, "10000,10101")
        .set(LoginField::EnergyCheckTime, 1000)
        .set(LoginField::ServerNow, int64_t{kNow - 100})
        .set(LoginField::UserId, "4000000000")
        .set(LoginField::FriendIds, "100002,100003")
        .set(LoginField::Generals, "110001,5,1,1,0,0,0,0,0,10,10,100,2#110011,3,0,0,0,0,0,0,0,0,0,0,1")
        .set(LoginField::EnergyPurchasesToday, 2)
        .set(LoginField::NextFreeEnergyClaim, int64_t{kNow + 3600})
        .set(LoginField::EventScore, 77)
        .set(LoginField::Loadouts, "190001,151001,0,0,0")
        .set(LoginField::CurrentLoadout, 190001)
        .set(LoginField::TutorialIds, "1,3,5")
        .set(LoginField::HandTypeCounts, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19")
        .set(LoginField::Tasks, "tasks-state")
        .set(LoginField::VipLevel, 3)
        .set(LoginField::VipPoints, 400)
        .set(LoginField::MonthlyCardDays, 12)
        .set(LoginField::PurchaseFlags, "0,1,0")
        .set(LoginField::TimedEvents, "events-state")
        .set(LoginField::MintUsesToday, 4)
        .set(LoginField::NameChosen, 1)
        .set(LoginField::EventClearsToday, 5)
        .set(LoginField::EventTriesBought, 6)
        .set(LoginField::CampaignMedals, "10101")
        .set(LoginField::EliteRuns, "50101,2")
        .set(LoginField::ElitePurchases, "50101,1")
        .set(LoginField::PillageToday, 2)
        .set(LoginField::ArenaAttackTeam, "110001,210101#0,0#0,0#0,0#0,0")
        .set(LoginField::ArenaDefenceTeam, "110011,0#0,0#0,0#0,0#0,0")
        .set(LoginField::ArenaRank, 321)
        .set(LoginField::BattleCheckValue, "check-43")
        .set(LoginField::ArenaBattles, 30)
        .set(LoginField::ArenaWins, 20)
        .set(LoginField::FreeEnergyClaimsLeft, 2)
        .set(LoginField::PlayerSwitches, "0,1")
        .set(LoginField::ExpeditionState, "1$0$1$0,0,0$0,0,0$0$0|||")
        .set(LoginField::FreeExpeditionResets, 1)
        .set(LoginField::SkillRecords, "110001,2,10,1,0,1,0,1,0")
        .set(LoginField::BattleMoney, 66)
        .set(LoginField::QuestCount, 7)
        .set(LoginField::Cost, 9);
    return r;
}

void ProfileTest::SetUp() {
    EngineTest::SetUp();
    // Requests are recorded and left unanswered unless a case answers them.
    ServiceCalls::sender() = nullptr;
    // The lambda needs no capture because kNow is a compile-time constant, so the clock does not
    // depend on the fixture's lifetime.
    engine::platform::setWallClock([] { return static_cast<double>(kNow); });

    devserver::GameState state;
    state.accounts[kUserId] = devserver::Account{kUserId, kPassword, "", {}};
    // The server's clock is pinned to the same second as the device clock, so time-based results
    // do not vary between runs.
    state.fixedNow = kNow;
    engine::FileUtils::getInstance()->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/", ""});
    // A fatal failure here makes googletest skip the test body, so no case runs without a server.
    ASSERT_TRUE(testsupport::serveAccount(server_, state, writableDir_, kUserId, kPassword));
}

void ProfileTest::TearDown() {
    // The server stops while the engine is still up, the reverse of the order in SetUp.
    testsupport::stopServing(server_);
    EngineTest::TearDown();
}

void ProfileTest::setServerProfile(const std::map<std::string, std::string>& values) {
    testsupport::setAccountProfile(server_, kUserId, values);
}

std::string ProfileTest::serverProfile(const std::string& key) {
    return testsupport::accountProfile(server_, kUserId, key);
}

bool ProfileTest::loginWith(const devserver::LoginRecordBuilder& record) {
    std::map<std::string, std::string> profile;
    // The loop casts plain indices to LoginField, so the enumerators must run from 0 to
    // kLoginRecordFieldCount - 1 without gaps. Each field is written, including those the caller
    // never set, so values a previous login left under these keys are replaced.
    for (int i = 0; i < devserver::kLoginRecordFieldCount; ++i) {
        auto f = static_cast<devserver::LoginField>(i);
        profile[devserver::loginFieldKey(f)] = record.get(f);
    }
    // The profile has to be in place before the request goes out, because the login is answered
    // from it.
    setServerProfile(profile);
    return testsupport::logIn();
}

bool ProfileTest::waitForRequests(const std::string& path, size_t count) {
    return testsupport::waitForRequests(server_, path, count);
}

std::vector<std::string> ProfileTest::takeToasts() {
    static const std::string kPrefix = "@@ DEBUG: toast without a scene: ";
    std::vector<std::string> out;
    // Only lines that begin with the prefix count; for a line shorter than the prefix, compare
    // works on what there is and finds no match.
    for (const std::string& line : log_.lines())
        if (line.compare(0, kPrefix.size(), kPrefix) == 0) out.push_back(line.substr(kPrefix.size()));
    // Clearing drops the other log lines too, so a test that wants them must read log_ before it
    // asks for toasts.
    log_.clear();
    return out;
}

// The source text itself is the lookup key, so expected toasts are written in tests as their
// source strings and localised here.
std::string ProfileTest::text(const std::string& source) { return CLanguage::Self()->getData(source); }

}  // namespace profiletest
