/*
 * Builds a small running game around an in-process server for each test and wraps the support
 * helpers with this test's server and account. SetUp() starts the server with its account and then
 * shows the loading scene, but does not log in: a test may first change the profile with
 * setProfile() and then call login(). The server's state is reached through withState(). Device
 * and server time both start at kServerNow and move only through advance().
 */
#include "ActivityFixture.h"

#include "base/Singleton.h"
#include "base/TimeManager.h"
#include "core/PlayerState.h"
#include "model/DB_User.h"
#include "shell/GameScene.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "support/LocalGame.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"

namespace activitytest {

namespace {
const char* const kPassword = "quest-secret";
}  // namespace

void ActivityTest::SetUp() {
    EngineTest::SetUp();
    wall_ = static_cast<double>(kServerNow);
    // The clock reads wall_ through this at each call, so a later change to wall_ is seen at once.
    engine::platform::setWallClock([this] { return wall_; });

    devserver::GameState state;
    state.fixedNow = kServerNow;
    state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    devserver::Account a{kPlayer, kPassword, "", {}};
    a.profile = {{"name", "Aster"},
                 {"level", "12"},
                 {"vipLevel", "4"},
                 {"gems", "100"},
                 {"money", "1000"},
                 {"energy", "60"},
                 {"maxEnergy", "60"},
                 {"inventory", "110001,1,0#110002,1,0#110005,1,0"},
                 {"legions", "110001,120001,0,0"},
                 {"focusLegion", "0"}};
    state.accounts[kPlayer] = a;
    ASSERT_TRUE(testsupport::serveInChinese(server_, state, writableDir_, kPlayer, kPassword));

    // The scene has to run before windows are switched and frames pumped. The empty layer added
    // last becomes hub_, the mark above which top() looks for a window.
    director()->runWithScene(GameScene::getInstance());
    testsupport::quietLoginScreen();
    WindowManager::Self()->switchTo(GAME_SCENE_LOADING);
    pumpFor(1.5f);
    hub_ = WindowManager::Self()->addWindow([](engine::Ref*, int) { return engine::Layer::create(); });
}

void ActivityTest::TearDown() {
    EngineTest::TearDown();
    server_.stop();
}

void ActivityTest::setProfile(const std::string& key, const std::string& value) {
    server_.withState([&](devserver::GameState& s) { s.accounts.at(kPlayer).profile[key] = value; });
}

// A key the profile lacks reads as "" and is added to the profile with that value.
std::string ActivityTest::serverProfile(const std::string& key) {
    std::string value;
    server_.withState([&](devserver::GameState& s) { value = s.accounts.at(kPlayer).profile[key]; });
    return value;
}

void ActivityTest::login() {
    bool done = false;
    // A login that reports failure leaves done false, so it shows up as the wait below running
    // out, not as an error of its own.
    DB_User::GetData()->initUserData([&](bool ok) { done = ok; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    settle();
    ASSERT_TRUE(TimeManager::getInstance()->isStarted()) << "the login record starts the clock";
    // No tutorial guide stands over the windows under test (a cleared
    // village gate starts the next guide).
    hollin::SingletonRegistry::reset({hollin::ResetOrder::NewGameGuideManager});
    NewGameGuideManager::Self()->setPendingGuides({});
}

// Both clocks move by the same amount, so they stay in step: advance(3600) from the start puts
// both at 1700003600. No frame is pumped here, so scheduled code notices only when the test pumps
// next.
void ActivityTest::advance(long seconds) {
    wall_ += static_cast<double>(seconds);
    server_.withState([&](devserver::GameState& s) { s.fixedNow += seconds; });
}

bool ActivityTest::settle() { return testsupport::settleTransfers(); }

bool ActivityTest::waitFor(const std::string& route, size_t count) {
    return testsupport::waitForRoute(server_, route, count);
}

std::string ActivityTest::post(const std::string& route, const std::map<std::string, std::string>& params) {
    return testsupport::postAs(server_, kPlayer, kPassword, route, params);
}

std::vector<std::map<std::string, std::string>> ActivityTest::sentTo(const std::string& route) {
    std::vector<std::map<std::string, std::string>> out = testsupport::paramsSentTo(server_, route);
    for (auto& params : out) params.erase("key");
    return out;
}

// The assertion leaves only this method: with a null node the test is marked failed, yet its next
// lines still run unless it checks for that.
void ActivityTest::tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    testsupport::tapMiddle(node);
}

// A null root gives null, so lookups can be nested without a check between them.
engine::Node* ActivityTest::find(engine::Node* root, const std::string& name) {
    return root ? engine::findByName(root, name) : nullptr;
}

engine::Node* ActivityTest::path(const std::string& names) {
    return testsupport::findPath(director()->getRunningScene(), names);
}

std::vector<std::string> ActivityTest::takeToasts() { return testsupport::takeToasts(); }

engine::Layer* ActivityTest::top() { return testsupport::topWindowAbove(hub_); }

}  // namespace activitytest
