/*
 * Runs the game client against a local development server so that tests can work with its windows
 * as a player would. SetUp() resets the game, gives the server one account and a fixed time, then
 * starts language, audio, scene and resources in that order. A test calls login() next, which
 * writes a login record into the server's account, lets the client load it and enters the main
 * scene; openDetail() then puts the window on the stack. The remaining helpers tap nodes, wait for
 * requests, and read server values and toasts.
 */
#include "DetailFixture.h"

#include "core/PlayerState.h"
#include "generals/CLayerTrainSecPage.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "shell/GameScene.h"
#include "base/ResourceManager.h"
#include "model/ServiceCalls.h"
#include "shell/WindowManager.h"
#include "support/GameReset.h"
#include "support/PumpUntil.h"
#include "support/ServerList.h"
#include "support/Taps.h"
#include "widgets/CommonUtils.h"

namespace gendevtest {

namespace {

// The same id keys the server's account, fills the login record and is part of the client's user
// key; the three have to agree.
constexpr const char* kUserId = "100001";
constexpr const char* kPassword = "pw-1";
// Serves as the client's wall clock, the server's time and the time in the login record, so no
// time passes between them and results that depend on time stay the same.
constexpr long kNow = 1700000000;

}  // namespace

// `flags` goes in as it stands, so it may carry several comma-separated fields. Level 5, post 2,
// flags "0" and rarity 3 give the general's id followed by ",5,2,0,10,10,100,3".
std::string generalRecord(int level, int post, const std::string& flags, int rarity) {
    return std::to_string(kGeneral) + "," + std::to_string(level) + "," + std::to_string(post) + "," + flags +
           ",10,10,100," + std::to_string(rarity);
}

void DetailTest::SetUp() {
    EngineTest::SetUp();
    testsupport::resetGame();
    // The thin models' requests (the hub's on entering the main scene) are
    // recorded and left unanswered; the development requests go to the server.
    ServiceCalls::sender() = nullptr;
    engine::platform::setWallClock([] { return static_cast<double>(kNow); });

    devserver::GameState state;
    state.accounts[kUserId] = devserver::Account{kUserId, kPassword, "", {}};
    state.fixedNow = kNow;
    state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    // The state is complete before the server starts, so even the first request finds the account
    // and the battle tables.
    server_.withState([&](devserver::GameState& s) { s = state; });
    // A fatal failure in SetUp() makes gtest skip the test body, so no test runs without a server.
    ASSERT_TRUE(server_.start(0));

    // The language rebuilds the search paths; the server list goes first after
    // it. As at the launch, the text table's first read (before the language
    // folders are chosen) finds its file in the data folder.
    engine::FileUtils::getInstance()->addSearchPath("Data");
    CLanguage::Self()->initLanguageEngine();
    CAudio::Self()->initAudio();
    director()->runWithScene(GameScene::getInstance());
    ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_COMMON, {});
    engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/generals/");
    // Without guides, so that no tutorial step takes over the windows.
    engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/screens/no-tutorial/", true);
    // The address is asked for only now, when the server is running.
    testsupport::useServerList(writableDir_, server_.baseUrl());
    GameSave::setUserKey(std::string("1#") + kUserId + "#" + kPassword);
}

// The client is reset while the server still runs; the base fixture comes last, in the reverse
// order of SetUp().
void DetailTest::TearDown() {
    testsupport::resetEngine();
    server_.stop();
    EngineTest::TearDown();
}

// Overwrites only the keys given and leaves the rest of the profile as it was.
void DetailTest::setServerProfile(const std::map<std::string, std::string>& values) {
    server_.withState([&](devserver::GameState& s) {
        for (const auto& [k, v] : values) s.accounts[kUserId].profile[k] = v;
    });
}

std::string DetailTest::serverProfile(const std::string& key) {
    std::string out;
    // Looking up an unknown key adds it with an empty value, so a missing key and an empty one
    // both come back as "".
    server_.withState([&](devserver::GameState& s) { out = s.accounts[kUserId].profile[key]; });
    return out;
}

void DetailTest::login(const std::string& general, const std::string& inventory, long long money, int level,
                       const std::map<devserver::LoginField, std::string>& extra) {
    using devserver::LoginField;
    devserver::LoginRecordBuilder r;
    r.set(LoginField::Name, "Tester")
        .set(LoginField::Level, int64_t{level})
        .set(LoginField::Money, int64_t{money})
        .set(LoginField::Energy, int64_t{40})
        .set(LoginField::MaxEnergy, int64_t{60})
        .set(LoginField::Inventory, inventory)
        .set(LoginField::FocusedLegion, int64_t{0})
        .set(LoginField::Legions, "110001,0,0,0")
        .set(LoginField::ServerNow, int64_t{kNow})
        .set(LoginField::UserId, kUserId)
        .set(LoginField::Generals, general);
    // Applied after the defaults, so a test can replace any of them, for instance the energy of 40
    // out of 60.
    for (const auto& [field, value] : extra) r.set(field, value);
    std::map<std::string, std::string> profile;
    // Goes through all field numbers, not just those set above, so a second login also replaces
    // what the first one wrote.
    for (int i = 0; i < devserver::kLoginRecordFieldCount; ++i) {
        auto f = static_cast<LoginField>(i);
        profile[devserver::loginFieldKey(f)] = r.get(f);
    }
    setServerProfile(profile);
    // Two flags, so that an answer that never comes and a login that is refused fail at different
    // checks. Such a failure leaves only this function; the calling test goes on unless it checks
    // for it.
    bool done = false, ok = false;
    DB_User::GetData()->initUserData([&](bool result) {
        done = true;
        ok = result;
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    ASSERT_TRUE(ok);
    WindowManager::Self()->switchTo(GAME_SCENE_MAIN);
    pumpFor(1.5f);
    // The scene switch keeps only its own atlas sets; the captions come after it.
    if (testPictures_) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("generals.plist");
    // Throws away toasts raised during login, so a later call returns only what the test itself
    // caused.
    takeToasts();
}

// The window reads its arguments by position: the general, the touch priority, then the optional
// preview flag. The priority lies 100 below the opener's, so -200 becomes -300. Without withFlag
// the array has two entries and `preview` has no effect.
engine::Layer* DetailTest::openDetail(int general, int openerPriority, bool preview, bool withFlag) {
    auto* args = engine::Array::create();
    args->addObject(engine::Integer::create(general));
    args->addObject(engine::Integer::create(openerPriority - 100));
    if (withFlag) args->addObject(engine::Bool::create(preview));
    engine::Layer* layer = WindowManager::Self()->addWindow(CLayerTrainSecPage::create, args);
    pump(2);
    return layer;
}

engine::Layer* DetailTest::topWindow() {
    auto& stack = WindowManager::Self()->getWindowStack(WindowManager::Self()->getCurrentScene());
    return stack.empty() ? nullptr : stack.back()->getWindow();
}

void DetailTest::tapNode(engine::Node* node) {
    ASSERT_TRUE(testsupport::tapNode(node));
    pump(1);
}

// `count` is compared with everything sent() reports for the path, not with what is new since the
// call.
bool DetailTest::waitForRequests(const std::string& path, size_t count) {
    return testsupport::pumpUntilAnswered([&] { return sent(path) >= count; });
}

// Returns one entry per label, so a toast with two labels gives two. Each toast is removed once it
// is read and is not returned again.
std::vector<std::string> DetailTest::takeToasts() {
    std::vector<std::string> out;
    engine::Scene* scene = WindowManager::Self()->getRunScene();
    if (!scene) return out;
    for (auto* toast : engine::findAllOfType<CLayerSearchPlayerAlert>(scene)) {
        for (auto* l : engine::findAllOfType<engine::LabelTTF>(toast)) out.push_back(l->getString());
        toast->removeFromParent();
    }
    return out;
}

// Uses the game's own text table, so expected captions follow the language in use.
std::string DetailTest::tr(const std::string& source) { return CLanguage::Self()->getData(source); }

}  // namespace gendevtest
