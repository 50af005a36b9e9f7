/*
 * Runs the game client against an in-process server and records what the client announces. SetUp
 * puts the device clock, the server clock and the client's server time on the same second, starts
 * the server with the two accounts, then subscribes the fixture to the bus and the notification
 * centre. Both sources append to events_ in arrival order, and takeEvents drains it. Access to
 * accounts and the server clock goes through withState. The screen variant builds on that set-up
 * with a running scene and a hub window.
 */
#include "SocialFixture.h"

#include "engine/engine.h"
#include "model/DB_User.h"
#include "shell/GameScene.h"
#include "shell/WindowManager.h"
#include "support/LocalGame.h"
#include "support/ShellScene.h"

namespace socialtest {

const char* const kPlayerA = "100001";
const char* const kPlayerB = "100002";

namespace {

const char* const kPasswordA = "a-secret";
const char* const kPasswordB = "b-secret";

// Tests compare takeEvents with exact lists, so adding or removing an id here changes what those
// comparisons see.
const int kBusIds[] = {31, 33, 35, 36,    39,    40,    41,    70,    71,    72,    73,
                       75, 77, 78, 10023, 10025, 10026, 10076, 10081, 10087, 10088, 10089};
const char* const kNotifications[] = {"system_chatnote_list_update", "MailboxRemindNotice"};

}  // namespace

void SocialTest::SetUp() {
    EngineTest::SetUp();
    wall_ = static_cast<double>(kServerNow);
    // The callback reads wall_ at each call, so changing the member is enough to move the device
    // time.
    engine::platform::setWallClock([this] { return wall_; });

    devserver::GameState state;
    state.fixedNow = kServerNow;
    state.profile = {{"level", "12"}, {"name", ""}};
    auto account = [&](const char* id, const char* pwd, const char* name, const char* level) {
        // Each account starts from a copy of state.profile, and the two assignments below replace
        // the name and level in that copy.
        devserver::Account a{id, pwd, "", state.profile};
        a.profile["name"] = name;
        a.profile["level"] = level;
        state.accounts[id] = a;
    };
    account(kPlayerA, kPasswordA, "Aster", "12");
    account(kPlayerB, kPasswordB, "Bram", "20");
    ASSERT_TRUE(testsupport::serveInChinese(server_, state, writableDir_, kPlayerA, kPasswordA));
    DB_User::GetData()->setServerTime(kServerNow);
    DB_User::GetData()->setUserID(100001);

    // Listening starts after the server set-up, so events posted during that step never reach
    // events_.
    for (int id : kBusIds) EventRegistry::registerListener(id, this);
    for (const char* name : kNotifications) {
        std::string n = name;
        // The lambda holds its own copy of n, because the loop variable is gone by the time a
        // notification arrives.
        engine::NotificationCenter::getInstance()->addObserver(this, n,
                                                               [this, n](engine::Ref*) { events_.push_back(n); });
    }
}

void SocialTest::TearDown() {
    // The bus and the notification centre refer to this fixture, so it leaves both before the
    // engine is torn down.
    EventRegistry::removeListenerEverywhere(this);
    if (engine::NotificationCenter::getInstance()) engine::NotificationCenter::getInstance()->removeAllObservers(this);
    EngineTest::TearDown();
    server_.stop();
}

// The space is written even when the payload is empty, so such an event reads "10025 " with a
// trailing blank.
void SocialTest::handleMessage(int id, std::string payload) { events_.push_back(std::to_string(id) + " " + payload); }

// Pumping frames does not change wall_; a test that needs both timers and timestamps to move calls
// this and pumpFor.
void SocialTest::advance(long seconds) {
    wall_ += static_cast<double>(seconds);
    server_.withState([&](devserver::GameState& s) { s.fixedNow += seconds; });
}

long SocialTest::now() const { return DB_User::GetData()->getTime(); }

bool SocialTest::settle() { return testsupport::settleTransfers(); }

bool SocialTest::waitFor(const std::string& path, size_t count) {
    return testsupport::waitForRoute(server_, path, count);
}

std::string SocialTest::postAs(const std::string& userId, const std::string& path,
                               const std::map<std::string, std::string>& params) {
    std::string password;
    // The password comes from the server's own account table; at() throws for an id that has no
    // account.
    server_.withState([&](devserver::GameState& s) { password = s.accounts.at(userId).password; });
    return testsupport::postAs(server_, userId, password, path, params);
}

std::string SocialTest::serverProfile(const std::string& userId, const std::string& key) {
    std::string value;
    server_.withState([&](devserver::GameState& s) { value = s.accounts.at(userId).profile[key]; });
    return value;
}

std::vector<std::map<std::string, std::string>> SocialTest::sentTo(const std::string& path) {
    return testsupport::paramsSentTo(server_, path);
}

// The swap leaves events_ empty, so the next call returns just what came in between.
std::vector<std::string> SocialTest::takeEvents() {
    std::vector<std::string> out;
    out.swap(events_);
    return out;
}

void SocialScreenTest::SetUp() {
    SocialTest::SetUp();
    DB_User::GetData()->setLevel(12);
    director()->runWithScene(GameScene::getInstance());
    testsupport::quietLoginScreen();
    WindowManager::Self()->switchTo(GAME_SCENE_LOADING);
    pumpFor(1.5f);
    // With the flag at "No" the chat poll sends no requests, which keeps the request counts of
    // screen tests predictable.
    engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", "No");
    hub_ = WindowManager::Self()->addWindow([](engine::Ref*, int) { return engine::Layer::create(); });
}

engine::Layer* SocialScreenTest::top() { return testsupport::topWindowAbove(hub_); }

// One is taken off for the hub, so a stack of two counts as one window. The hub must be on the
// stack.
size_t SocialScreenTest::windows() { return WindowManager::Self()->getWindowStackCount() - 1; }

void SocialScreenTest::tap(engine::Node* node) {
    // A fatal assertion here ends this helper alone; the calling test carries on after it.
    ASSERT_NE(node, nullptr);
    testsupport::tapMiddle(node);
}

engine::Node* SocialScreenTest::find(engine::Node* root, const std::string& name) {
    return root ? engine::findByName(root, name) : nullptr;
}

std::vector<std::string> SocialScreenTest::takeToasts() { return testsupport::takeToasts(); }

}  // namespace socialtest
