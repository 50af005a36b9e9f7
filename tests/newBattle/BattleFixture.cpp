/*
 * Runs battle tests against a real local server: it starts one with a single prepared account,
 * points the client at it and adds the battle layer to the running scene. By default the layer's
 * signals and fight starts are caught in file-level variables for tests to read; showBattleScene
 * gives the hooks back and lets the window manager show the layer instead. Setup order matters,
 * since the server's address is known only once it runs and the client needs it in server.xml
 * before loading.
 */
#include "BattleFixture.h"

#include <fstream>

#include "engine/engine.h"
#include "host/HostLoop.h"
#include "model/CFormationConfig.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"

namespace battletest {

const char* const kUserId = "100001";
const char* const kPassword = "s3cret";
// Five legions split by '$', four numbers each, the last three all zeros. The server account and
// the client's formation both use this text, so the two sides agree from the start.
const char* const kLegions = "110001,120001,120002,120003$110002,120002,120003,120004$0,0,0,0$0,0,0,0$0,0,0,0";

namespace {
// Kept at file level because the hooks and accessors are not tied to a fixture object; SetUp
// therefore clears both for each test.
std::vector<ReceivedSignal> gSignals;
int gStartFights = 0;
}  // namespace

const std::vector<ReceivedSignal>& receivedSignals() { return gSignals; }
int startFightCount() { return gStartFights; }

void BattleServerTest::SetUp() {
    EngineTest::SetUp();
    devserver::GameState state;
    state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    // A fixed seed keeps battles repeatable from run to run.
    state.battleSeed = 7;
    devserver::Account account{kUserId, kPassword, "", {}};
    account.profile = {{"legions", kLegions}, {"focusLegion", "0"},         {"energy", "60"},       {"money", "1000"},
                       {"exp", "0"},          {"friends", "100007,100008"}, {"clearedBattles", ""}, {"medals", ""}};
    state.accounts[kUserId] = account;
    server.withState([&](devserver::GameState& s) { s = state; });
    // Port 0 lets the system pick a free port, so baseUrl() is usable only after this.
    ASSERT_TRUE(server.start(0));
    {
        // The enclosing block closes the stream, so the file is fully written before the loading
        // scene starts.
        std::ofstream list(writableDir_ + "server.xml");
        list << "<servers><server server_id=\"1\" name=\"Local\" ip=\"127.0.0.1\" indexURL=\"" << server.baseUrl()
             << "\" checkVerURL=\"\" downloadURL=\"\" status=\"3\"/></servers>";
    }
    testsupport::startLoadingScene(writableDir_);
    pumpFor(1.5f);
    GameSave::setUserKey(std::string("1#") + kUserId + "#" + kPassword);
    CFormationConfig::Self()->initWithConfigInfo(kLegions);
    CFormationConfig::Self()->setFocusFormationRoom(0);
    gSignals.clear();
    gStartFights = 0;
    // Only integer arguments are kept, copied by value. Others are skipped, so an index into
    // integers need not match the argument's position.
    NewBattleLayer::signalSink() = [](int signal, const std::vector<engine::Ref*>& arguments) {
        ReceivedSignal received{signal, {}};
        for (engine::Ref* argument : arguments)
            if (auto* number = dynamic_cast<engine::Integer*>(argument))
                received.integers.push_back(number->getValue());
        gSignals.push_back(received);
    };
    NewBattleLayer::fightStarter() = [] { ++gStartFights; };
    engine::Director::getInstance()->getRunningScene()->addChild(NewBattleLayer::getInstance());
}

void BattleServerTest::showBattleScene() {
    NewBattleLayer::signalSink().restore();
    NewBattleLayer::fightStarter().restore();
    // A node has one parent, so the layer leaves the one SetUp gave it before the window manager
    // places the same instance.
    NewBattleLayer::getInstance()->removeFromParent();
    WindowManager::screens().battleLayer = []() -> engine::Node* { return NewBattleLayer::getInstance(); };
    WindowManager::screens().currentBattle = [] { return NewBattleData::getInstance()->getBattle(); };
}

void BattleServerTest::TearDown() {
    // The client's kept-alive connections close first, so the server's stop
    // does not wait for them to time out.
    host::stopTransfers();
    server.stop();
    EngineTest::TearDown();
}

bool BattleServerTest::waitForAnswers(const std::string& path, size_t requests) {
    // Both conditions are needed: nothing is pending before a request goes out, and a request may
    // have reached the server while its answer is still on the way.
    return testsupport::pumpUntil(
        [&] { return NewWeb::getInstance()->pendingCount() == 0 && server.requestsTo(path).size() >= requests; });
}

std::string BattleServerTest::profile(const std::string& key) {
    std::string value;
    // Copies the value out while the state is held; a key the profile lacks reads as an empty
    // string.
    server.withState([&](devserver::GameState& s) { value = s.accounts[kUserId].profile[key]; });
    return value;
}

}  // namespace battletest
