/*
 * Puts a local game server behind the shell screens and carries a test through a player's session.
 * SetUp serves a fresh guest account, login writes profile values to it and logs in, and
 * enterMainScene brings up the hub. After that, tests wait for requests and read back what was
 * sent. The server object is shared by all these steps, so a test can look at both ends of one
 * exchange.
 */
#include "FlowFixture.h"

#include "engine/engine.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "base/CLanguage.h"
#include "shell/WindowManager.h"
#include "support/LocalGame.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"
#include "support/ShellScene.h"

void FlowTest::SetUp() {
    ScreensTest::SetUp();
    devserver::GameState state;
    std::string error;
    ASSERT_TRUE(testsupport::newGuestState(state, kUserId, kPassword, kNow, &error)) << error;
    ASSERT_TRUE(testsupport::serveAccount(server_, state, writableDir_, kUserId, kPassword));
}

void FlowTest::TearDown() {
    // The server goes down before the shell is reset, the reverse of the order in SetUp.
    testsupport::stopServing(server_);
    ScreensTest::TearDown();
}

void FlowTest::setServerProfile(const std::map<std::string, std::string>& values) {
    testsupport::setAccountProfile(server_, kUserId, values);
}

std::string FlowTest::serverProfile(const std::string& key) {
    return testsupport::accountProfile(server_, kUserId, key);
}

bool FlowTest::login(const std::map<std::string, std::string>& values) {
    // The values go to the server first, so that the login answer already carries them.
    setServerProfile(values);
    return testsupport::logIn();
}

bool FlowTest::settle() {
    return testsupport::pumpUntil([] { return NewWeb::getInstance()->pendingCount() == 0; });
}

void FlowTest::enterMainScene() {
    // Both flags have to be stored before the switch, since they mark the prologue as seen when
    // the scene opens.
    engine::UserDefault::getInstance()->setBoolForKey("XuZhang", true);
    engine::UserDefault::getInstance()->setBoolForKey("OpingAnimation", true);
    switchAndSettle(GAME_SCENE_MAIN);
    settle();
}

bool FlowTest::waitForRequests(const std::string& path, size_t count) {
    return testsupport::waitForRequests(server_, path, count);
}

std::vector<std::string> FlowTest::sentParams(const std::string& path, const std::string& key) {
    return testsupport::sentParams(server_, path, key);
}

std::string FlowTest::text(const std::string& source) { return CLanguage::Self()->getData(source); }

std::vector<std::string> FlowTest::takeToasts() { return testsupport::takeToasts(); }

void FlowTest::tapAt(float x, float y) { director()->getTouchDispatcher()->tap(engine::Vec2(x, y)); }
