/*
 * Runs the arena screens' client against an in-process game server. SetUp resets the shared game
 * state, starts the shell and serves one guest account; enterGame then writes a profile to that
 * server, logs in and switches to the main scene. The order matters: profile values written after
 * the login reach the client only when it asks the server again. The tap and window helpers work
 * on the running client, while the profile, request and post helpers look at or talk to the
 * server, so a test can compare both sides.
 */
#include "ArenaFixture.h"

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/ResourceManager.h"
#include "core/Battle.h"
#include "model/NewWeb.h"
#include "shell/GameScene.h"
#include "shell/WindowManager.h"
#include "support/GameReset.h"
#include "support/LocalGame.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"
#include "support/ShellScene.h"
#include "support/Taps.h"

void ArenaTest::SetUp() {
    EngineTest::SetUp();
    testsupport::resetGame();
    // The callback reads wall_ at each call, so setNow moves the device clock without registering
    // it again.
    engine::platform::setWallClock([this] { return wall_; });
    testsupport::quietLoginScreen();
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "zh");
    CLanguage::Self()->initLanguageEngine();
    CAudio::Self()->initAudio();
    director()->runWithScene(GameScene::getInstance());
    ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_COMMON, {});

    devserver::GameState state;
    std::string error;
    // A fatal failure here skips the test body, but googletest still runs TearDown.
    ASSERT_TRUE(testsupport::newGuestState(state, kUserId, kPassword, kNow, &error)) << error;
    state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    ASSERT_TRUE(testsupport::serveAccount(server_, state, writableDir_, kUserId, kPassword));
}

void ArenaTest::TearDown() {
    testsupport::stopServing(server_);
    testsupport::resetGame();
    EngineTest::TearDown();
}

// Builds '#'-separated records for the profile. General 110013 is left out of the inventory
// because enterGame appends it; adding it here too would list it twice.
std::map<std::string, std::string> ArenaTest::arenaPlayer(int cost) {
    std::string generals, inventory;
    for (int id : {110001, 110002, 110003, 110004, 110005, 110006, 110013}) {
        generals += (generals.empty() ? "" : "#") + std::to_string(id) + ",1,1,0,0,0,0,0,0,0,0,0,1";
        if (id != 110013) inventory += (inventory.empty() ? "" : "#") + std::to_string(id) + ",1,0";
    }
    // The loop above has already filled the inventory, so the separator needs no check for an
    // empty string.
    for (int id = 210101; id <= 210105; ++id) inventory += "#" + std::to_string(id) + ",1,0";
    return {{"generals", generals}, {"inventory", inventory}, {"cost", std::to_string(cost)}};
}

bool ArenaTest::enterGame(const std::map<std::string, std::string>& values) {
    // A lord past the tutorial, whose guides would take the hub's touches
    // (the second guide ends with general 110013 in the inventory).
    std::map<std::string, std::string> profile = {{"tutorial", "1,2,3,4,6,7"}, {"level", "20"}};
    // The caller's values win over the defaults: a given level replaces 20.
    for (const auto& [key, value] : values) profile[key] = value;
    std::string& inventory = profile["inventory"];
    // Without an inventory from the caller the account's own is kept, since writing only 110013
    // would replace it.
    if (inventory.empty()) inventory = serverProfile("inventory");
    inventory += (inventory.empty() ? "" : "#") + std::string("110013,1,0");
    setServerProfile(profile);
    if (!testsupport::logIn()) return false;
    engine::UserDefault::getInstance()->setBoolForKey("XuZhang", true);
    engine::UserDefault::getInstance()->setBoolForKey("OpingAnimation", true);
    WindowManager::Self()->switchTo(GAME_SCENE_MAIN);
    pumpFor(1.5f);
    settle();
    // Toasts from the login and the scene change are dropped, so that a test's first takeToasts
    // holds only what it caused.
    takeToasts();
    return WindowManager::Self()->getCurrentScene() == GAME_SCENE_MAIN;
}

void ArenaTest::setServerProfile(const std::map<std::string, std::string>& values) {
    testsupport::setAccountProfile(server_, kUserId, values);
}

std::string ArenaTest::serverProfile(const std::string& key) {
    return testsupport::accountProfile(server_, kUserId, key);
}

void ArenaTest::setNow(long now) {
    wall_ = static_cast<double>(now);
    server_.withState([now](devserver::GameState& s) { s.fixedNow = now; });
}

bool ArenaTest::settle() {
    return testsupport::pumpUntil([] { return NewWeb::getInstance()->pendingCount() == 0; });
}

std::string ArenaTest::post(const std::string& path, const std::map<std::string, std::string>& params) {
    return testsupport::postAs(server_, kUserId, kPassword, path, params);
}

size_t ArenaTest::requests(const std::string& path) const { return server_.requestsTo(path).size(); }

std::vector<std::string> ArenaTest::sentParams(const std::string& path, const std::string& key) const {
    return testsupport::sentParams(server_, path, key);
}

engine::Node* ArenaTest::find(const std::string& path) const {
    return testsupport::findPath(engine::Director::getInstance()->getRunningScene(), path);
}

bool ArenaTest::tap(const std::string& path) {
    engine::Node* node = find(path);
    if (!node || !testsupport::tapNode(node)) return false;
    // One frame runs first so that a request started by the tap can become pending before settle
    // looks. True means the tap landed, not that an answer came.
    pump(1);
    settle();
    return true;
}

std::vector<std::string> ArenaTest::takeToasts() { return testsupport::takeToasts(); }

engine::Layer* ArenaTest::topWindow() const {
    auto& stack = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN);
    return stack.empty() ? nullptr : stack.back()->getWindow();
}

size_t ArenaTest::windowCount() const { return WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).size(); }
