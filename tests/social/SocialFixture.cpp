#include "SocialFixture.h"
#include "base/Singleton.h"

#include <httplib.h>

#include <fstream>

#include "core/Form.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "model/ServerManage.h"
#include "base/CLanguage.h"
#include "shell/GameScene.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"

namespace socialtest {

const char* const kPlayerA = "100001";
const char* const kPlayerB = "100002";

namespace {

// Frames pumped while a transfer runs move the game's timers only a little,
// so that no poll timer fires while a test waits for an answer.
constexpr float kWaitFrame = 1e-4f;

const char* const kPasswordA = "a-secret";
const char* const kPasswordB = "b-secret";

const int kBusIds[] = {31, 33, 35, 36,    39,    40,    41,    70,    71,    72,    73,
                       75, 77, 78, 10023, 10025, 10026, 10076, 10081, 10087, 10088, 10089};
const char* const kNotifications[] = {"system_chatnote_list_update", "MailboxRemindNotice"};

}  // namespace

void SocialTest::SetUp() {
    EngineTest::SetUp();
    wall_ = static_cast<double>(kServerNow);
    engine::platform::setWallClock([this] { return wall_; });

    devserver::GameState state;
    state.fixedNow = kServerNow;
    state.profile = {{"level", "12"}, {"name", ""}};
    auto account = [&](const char* id, const char* pwd, const char* name, const char* level) {
        devserver::Account a{id, pwd, "", state.profile};
        a.profile["name"] = name;
        a.profile["level"] = level;
        state.accounts[id] = a;
    };
    account(kPlayerA, kPasswordA, "Aster", "12");
    account(kPlayerB, kPasswordB, "Bram", "20");
    server_.withState([&](devserver::GameState& s) { s = state; });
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
    GameSave::setUserKey(std::string("1#") + kPlayerA + "#" + kPasswordA);
    DB_User::GetData()->setServerTime(kServerNow);
    DB_User::GetData()->setUserID(100001);

    for (int id : kBusIds) EventRegistry::registerListener(id, this);
    for (const char* name : kNotifications) {
        std::string n = name;
        engine::NotificationCenter::getInstance()->addObserver(this, n,
                                                               [this, n](engine::Ref*) { events_.push_back(n); });
    }
}

void SocialTest::TearDown() {
    EventRegistry::removeListenerEverywhere(this);
    if (engine::NotificationCenter::getInstance()) engine::NotificationCenter::getInstance()->removeAllObservers(this);
    EngineTest::TearDown();
    server_.stop();
}

void SocialTest::handleMessage(int id, std::string payload) { events_.push_back(std::to_string(id) + " " + payload); }

void SocialTest::advance(long seconds) {
    wall_ += static_cast<double>(seconds);
    server_.withState([&](devserver::GameState& s) { s.fixedNow += seconds; });
}

long SocialTest::now() const { return DB_User::GetData()->getTime(); }

bool SocialTest::settle() {
    return testsupport::pumpUntil(
        [] {
            return engine::HttpClient::getInstance()->pendingCount() == 0 && NewWeb::getInstance()->pendingCount() == 0;
        },
        5.0, kWaitFrame);
}

bool SocialTest::waitFor(const std::string& path, size_t count) {
    return testsupport::pumpUntil(
        [&] {
            return server_.requestsTo(path).size() >= count && engine::HttpClient::getInstance()->pendingCount() == 0 &&
                   NewWeb::getInstance()->pendingCount() == 0;
        },
        5.0, kWaitFrame);
}

std::string SocialTest::postAs(const std::string& userId, const std::string& path,
                               const std::map<std::string, std::string>& params) {
    std::string password;
    server_.withState([&](devserver::GameState& s) { password = s.accounts.at(userId).password; });
    std::string body = "userid=" + userId + "&pwd=" + devserver::percentEncode(password) + "&clientver=2";
    for (const auto& [k, v] : params) body += "&" + devserver::percentEncode(k) + "=" + devserver::percentEncode(v);
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(5, 0);
    auto r = client.Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded");
    return r ? r->body : "<no answer>";
}

std::string SocialTest::serverProfile(const std::string& userId, const std::string& key) {
    std::string value;
    server_.withState([&](devserver::GameState& s) { value = s.accounts.at(userId).profile[key]; });
    return value;
}

std::vector<std::map<std::string, std::string>> SocialTest::sentTo(const std::string& path) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : server_.requestsTo(path)) {
        auto params = r.params;
        for (const char* k : {"userid", "pwd", "clientver"}) params.erase(k);
        out.push_back(params);
    }
    return out;
}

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
    engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", "No");
    hub_ = WindowManager::Self()->addWindow([](engine::Ref*, int) { return engine::Layer::create(); });
}

engine::Layer* SocialScreenTest::top() {
    auto& stack = WindowManager::Self()->getWindowStack(WindowManager::Self()->getCurrentScene());
    engine::Layer* layer = stack.empty() ? nullptr : stack.back()->getWindow();
    return layer == hub_ ? nullptr : layer;
}

size_t SocialScreenTest::windows() { return WindowManager::Self()->getWindowStackCount() - 1; }

void SocialScreenTest::tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    engine::Vec2 middle(node->getContentSize().width / 2, node->getContentSize().height / 2);
    director()->getTouchDispatcher()->tap(node->convertToWorldSpace(middle));
}

engine::Node* SocialScreenTest::find(engine::Node* root, const std::string& name) {
    return root ? engine::findByName(root, name) : nullptr;
}

std::vector<std::string> SocialScreenTest::takeToasts() {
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

}  // namespace socialtest
