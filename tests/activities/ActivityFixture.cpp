#include "ActivityFixture.h"

#include <httplib.h>

#include <fstream>

#include "base/CLanguage.h"
#include "base/Singleton.h"
#include "base/TimeManager.h"
#include "core/Form.h"
#include "core/PlayerState.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "shell/GameScene.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"

namespace activitytest {

namespace {
// Frames pumped while a transfer runs move the game's timers only a little.
constexpr float kWaitFrame = 1e-4f;
const char* const kPassword = "quest-secret";
}  // namespace

void ActivityTest::SetUp() {
    EngineTest::SetUp();
    wall_ = static_cast<double>(kServerNow);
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
    server_.withState([&](devserver::GameState& s) { s = std::move(state); });
    ASSERT_TRUE(server_.start(0));

    std::ofstream(writableDir_ + "server.xml")
        << "<servers><server server_id=\"1\" name=\"Local\" ip=\"127.0.0.1\" indexURL=\"" << server_.baseUrl()
        << "\" checkVerURL=\"\" downloadURL=\"\" status=\"3\"/></servers>";
    // Texts show their Chinese source, so the cases can name them.
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "zh");
    CLanguage::Self()->initLanguageEngine();
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({writableDir_, std::string(HOLLIN_ASSET_DIR) + "/Data/"});
    files->purgeCachedEntries();
    hollin::SingletonRegistry::reset({hollin::ResetOrder::ServerManage});
    GameSave::setUserKey(std::string("1#") + kPlayer + "#" + kPassword);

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

std::string ActivityTest::serverProfile(const std::string& key) {
    std::string value;
    server_.withState([&](devserver::GameState& s) { value = s.accounts.at(kPlayer).profile[key]; });
    return value;
}

void ActivityTest::login() {
    bool done = false;
    DB_User::GetData()->initUserData([&](bool ok) { done = ok; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    settle();
    ASSERT_TRUE(TimeManager::getInstance()->isStarted()) << "the login record starts the clock";
    // No tutorial guide stands over the windows under test (a cleared
    // village gate starts the next guide).
    hollin::SingletonRegistry::reset({hollin::ResetOrder::NewGameGuideManager});
    NewGameGuideManager::Self()->setPendingGuides({});
}

void ActivityTest::advance(long seconds) {
    wall_ += static_cast<double>(seconds);
    server_.withState([&](devserver::GameState& s) { s.fixedNow += seconds; });
}

bool ActivityTest::settle() {
    return testsupport::pumpUntil(
        [] {
            return engine::HttpClient::getInstance()->pendingCount() == 0 && NewWeb::getInstance()->pendingCount() == 0;
        },
        5.0, kWaitFrame);
}

bool ActivityTest::waitFor(const std::string& route, size_t count) {
    return testsupport::pumpUntil(
        [&] {
            return server_.requestsTo(route).size() >= count &&
                   engine::HttpClient::getInstance()->pendingCount() == 0 && NewWeb::getInstance()->pendingCount() == 0;
        },
        5.0, kWaitFrame);
}

std::string ActivityTest::post(const std::string& route, const std::map<std::string, std::string>& params) {
    std::string body =
        std::string("userid=") + kPlayer + "&pwd=" + devserver::percentEncode(kPassword) + "&clientver=2";
    for (const auto& [k, v] : params) body += "&" + devserver::percentEncode(k) + "=" + devserver::percentEncode(v);
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(5, 0);
    auto r = client.Post(("/" + route).c_str(), body, "application/x-www-form-urlencoded");
    return r ? r->body : "<no answer>";
}

std::vector<std::map<std::string, std::string>> ActivityTest::sentTo(const std::string& route) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : server_.requestsTo(route)) {
        auto params = r.params;
        for (const char* k : {"userid", "pwd", "clientver", "key"}) params.erase(k);
        out.push_back(params);
    }
    return out;
}

void ActivityTest::tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    engine::Vec2 middle(node->getContentSize().width / 2, node->getContentSize().height / 2);
    director()->getTouchDispatcher()->tap(node->convertToWorldSpace(middle));
}

engine::Node* ActivityTest::find(engine::Node* root, const std::string& name) {
    return root ? engine::findByName(root, name) : nullptr;
}

engine::Node* ActivityTest::path(const std::string& names) {
    engine::Node* node = director()->getRunningScene();
    size_t from = 0;
    while (node && from <= names.size()) {
        size_t to = names.find('/', from);
        node = find(node, names.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return node;
}

std::vector<std::string> ActivityTest::takeToasts() {
    std::vector<std::string> out;
    engine::Scene* scene = WindowManager::Self()->getRunScene();
    if (!scene) return out;
    std::vector<engine::Node*> toasts;
    for (engine::Node* child : scene->getChildren())
        if (dynamic_cast<CLayerSearchPlayerAlert*>(child)) toasts.push_back(child);
    for (engine::Node* toast : toasts) {
        if (auto* label = dynamic_cast<engine::LabelTTF*>(find(toast, "text"))) out.push_back(label->getString());
        toast->removeFromParent();
    }
    return out;
}

engine::Layer* ActivityTest::top() {
    auto& stack = WindowManager::Self()->getWindowStack(WindowManager::Self()->getCurrentScene());
    engine::Layer* layer = stack.empty() ? nullptr : stack.back()->getWindow();
    return layer == hub_ ? nullptr : layer;
}

}  // namespace activitytest
