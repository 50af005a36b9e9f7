// The battle model talking to an in-process local game server that fights
// with the sample tables: a stored account whose focused legion is general
// 110001 with troops 120001 to 120003 (and 110002 with 120002 to 120004),
// the server list pointing at the server, the shell's scene for toasts and
// the battle layer on screen so that its clock runs.
#pragma once

#include <string>
#include <vector>

#include "core/DevServer.h"
#include "newBattle/NewBattleData.h"
#include "support/EngineFixture.h"

namespace battletest {

extern const char* const kUserId;
extern const char* const kPassword;
extern const char* const kLegions;

// What the model told the battle layer: a signal and its integer arguments.
struct ReceivedSignal {
    int signal = 0;
    std::vector<int> integers;
};

class BattleServerTest : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pumps frames until no request is pending and `path` has seen at least
    // `requests` requests; false on the real-time bound.
    bool waitForAnswers(const std::string& path, size_t requests);
    // The server's profile value of the account.
    std::string profile(const std::string& key);
    static NewBattleData* data() { return NewBattleData::getInstance(); }
    // The whole battle screen instead: the real state machine and playback,
    // and the battle scene showing the layer.
    void showBattleScene();
    // The battle layer's signals and fight starts are taken by the fixture,
    // so that the model is seen alone.

    devserver::Server server;
};

// The battle layer's signals and fight starts since the test began: the
// fixture takes them, so that the model is seen alone.
const std::vector<ReceivedSignal>& receivedSignals();
int startFightCount();

}  // namespace battletest
