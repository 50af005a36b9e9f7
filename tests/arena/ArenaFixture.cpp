#include "ArenaFixture.h"

#include <httplib.h>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/ResourceManager.h"
#include "core/Battle.h"
#include "core/Form.h"
#include "model/NewWeb.h"
#include "shell/GameScene.h"
#include "shell/WindowManager.h"
#include "support/GameReset.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"
#include "support/ShellScene.h"
#include "support/Taps.h"

namespace {

engine::Node* findPath(engine::Node* root, const std::string& path) {
    engine::Node* node = root;
    size_t from = 0;
    while (node && from <= path.size()) {
        size_t slash = path.find('/', from);
        std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        node = engine::findByName(node, name);
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return node;
}

}  // namespace

void ArenaTest::SetUp() {
    EngineTest::SetUp();
    testsupport::resetGame();
    engine::platform::setWallClock([this] { return wall_; });
    testsupport::quietLoginScreen();
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "zh");
    CLanguage::Self()->initLanguageEngine();
    CAudio::Self()->initAudio();
    director()->runWithScene(GameScene::getInstance());
    ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_COMMON, {});

    devserver::GameState state;
    std::string error;
    ASSERT_TRUE(devserver::loadScenario(std::string(HOLLIN_ASSET_DIR) + "/scenarios/new-guest.json", state, &error))
        << error;
    state.accounts[kUserId] = devserver::Account{kUserId, kPassword, "", state.profile};
    state.fixedNow = kNow;
    state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    ASSERT_TRUE(testsupport::serveAccount(server_, state, writableDir_, kUserId, kPassword));
}

void ArenaTest::TearDown() {
    testsupport::stopServing(server_);
    testsupport::resetGame();
    EngineTest::TearDown();
}

std::map<std::string, std::string> ArenaTest::arenaPlayer(int cost) {
    std::string generals, inventory;
    for (int id : {110001, 110002, 110003, 110004, 110005, 110006, 110013}) {
        generals += (generals.empty() ? "" : "#") + std::to_string(id) + ",1,1,0,0,0,0,0,0,0,0,0,1";
        if (id != 110013) inventory += (inventory.empty() ? "" : "#") + std::to_string(id) + ",1,0";
    }
    for (int id = 210101; id <= 210105; ++id) inventory += "#" + std::to_string(id) + ",1,0";
    return {{"generals", generals}, {"inventory", inventory}, {"cost", std::to_string(cost)}};
}

bool ArenaTest::enterGame(const std::map<std::string, std::string>& values) {
    // A lord past the tutorial, whose guides would take the hub's touches
    // (the second guide ends with general 110013 in the inventory).
    std::map<std::string, std::string> profile = {{"tutorial", "1,2,3,4,6,7"}, {"level", "20"}};
    for (const auto& [key, value] : values) profile[key] = value;
    std::string& inventory = profile["inventory"];
    if (inventory.empty()) inventory = serverProfile("inventory");
    inventory += (inventory.empty() ? "" : "#") + std::string("110013,1,0");
    setServerProfile(profile);
    if (!testsupport::logIn()) return false;
    engine::UserDefault::getInstance()->setBoolForKey("XuZhang", true);
    engine::UserDefault::getInstance()->setBoolForKey("OpingAnimation", true);
    WindowManager::Self()->switchTo(GAME_SCENE_MAIN);
    pumpFor(1.5f);
    settle();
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
    std::string body =
        std::string("userid=") + kUserId + "&pwd=" + devserver::percentEncode(kPassword) + "&clientver=2";
    for (const auto& [k, v] : params) body += "&" + devserver::percentEncode(k) + "=" + devserver::percentEncode(v);
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(5, 0);
    auto r = client.Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded");
    return r ? r->body : "<no answer>";
}

size_t ArenaTest::requests(const std::string& path) const { return server_.requestsTo(path).size(); }

std::vector<std::string> ArenaTest::sentParams(const std::string& path, const std::string& key) const {
    std::vector<std::string> out;
    for (const auto& request : server_.requestsTo(path)) {
        auto it = request.params.find(key);
        out.push_back(it == request.params.end() ? "(none)" : it->second);
    }
    return out;
}

engine::Node* ArenaTest::find(const std::string& path) const {
    return findPath(engine::Director::getInstance()->getRunningScene(), path);
}

bool ArenaTest::tap(const std::string& path) {
    engine::Node* node = find(path);
    if (!node || !testsupport::tapNode(node)) return false;
    pump(1);
    settle();
    return true;
}

std::vector<std::string> ArenaTest::takeToasts() {
    std::vector<std::string> out = testsupport::toastTexts();
    testsupport::clearToasts();
    return out;
}

engine::Layer* ArenaTest::topWindow() const {
    auto& stack = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN);
    return stack.empty() ? nullptr : stack.back()->getWindow();
}

size_t ArenaTest::windowCount() const { return WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).size(); }
