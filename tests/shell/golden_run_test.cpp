// A scripted run checked as a maintainer checks it, in this process: the
// game against the local game server as scripts/run plays it, ending with the
// server check (hollin-desktop --check-server). Its golden lines (the
// requests and their answers, the scenes and windows shown, the rewards
// booked, the script's taps, the check) and the server's state at the end
// must be those of tests/golden/<run>.log; scripts/golden --rewrite takes a
// change that is meant. The same run as a fault run (every tenth new request
// booked and then answered HTTP 500) ends with no difference between client
// and server and with the server's state of the plain run: every resend was
// answered from the resend memory, nothing was booked twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "WholeRunSetup.h"
#include "app/AppDelegate.h"
#include "app/ScriptWindows.h"
#include "base/StringHelpers.h"
#include "core/StateReport.h"
#include "engine/engine.h"
#include "host/DeviceClock.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/ServerCheck.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/GameReset.h"
#include "support/GoldenLog.h"
#include "support/PumpUntil.h"

namespace {

struct GoldenRun {
    const char* name;      // the golden file's name
    const char* scenario;  // under the scenarios folder
    const char* script;
};

void PrintTo(const GoldenRun& r, std::ostream* out) { *out << r.name; }

constexpr const char* kStatePrefix = "state ";

// The server check's lines of a run.
std::string checkLines(const std::vector<std::string>& golden) {
    std::string out;
    for (const std::string& line : golden)
        if (line.rfind("@@ CHECK: ", 0) == 0) out += line + "\n";
    return out;
}

struct Outcome {
    std::vector<std::string> golden;  // the log's golden lines, then the server's state lines
    std::vector<std::string> state;   // the server's state lines alone
    std::vector<std::string> log;
    int checks = 0;
    int differences = 0;
    bool checkFailed = false;
};

class ScriptedRunTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::resetGame();
    }

    // The run to its end: the script, the server check after it, and every
    // request answered. Each frame's transfers are answered before the next
    // frame, so the run's game time does not depend on this machine's speed.
    Outcome play(const GoldenRun& run, const devserver::ServerOptions& options) {
        Outcome out;
        shelltest::WholeRunSetup setup;
        devserver::ServerOptions withControl = options;
        withControl.controlRoutes = true;
        if (!shelltest::prepareWholeRun(run.scenario, run.script, writableDir_, false, setup, withControl)) return out;
        // A script that does not check the server itself is checked after it.
        if (std::none_of(setup.commands.begin(), setup.commands.end(),
                         [](const host::InputCommand& c) { return c.kind == host::InputCommand::CheckServer; })) {
            host::InputCommand check;
            check.kind = host::InputCommand::CheckServer;
            check.seconds = host::kDefaultWaitForSeconds;
            setup.commands.push_back(check);
        }
        {
            engine::LogCapture log;
            rendererInit(1136, 640);
            // The device clock follows the frames, as in a fast run of the
            // desktop host, and a script's `clock` moves it and the server's.
            host::installDeviceClock(true);
            devserver::Server* server = setup.server.get();
            host::InputScriptPlayer input(
                std::move(setup.commands), hollin::openScriptWindow, servercheck::checkAgainstServer,
                [server](long seconds, std::function<void(bool)> done) {
                    server->withState([&](devserver::GameState& s) { s.clockAdvance += seconds; });
                    host::moveDeviceClock(seconds);
                    done(true);
                });
            input.start();
            const float frame = 1.f / 30.f;
            EXPECT_TRUE(testsupport::pumpUntil(
                [&] {
                    EXPECT_TRUE(testsupport::tickAndAnswer(frame));
                    return input.finished() && NewWeb::getInstance()->pendingCount() == 0;
                },
                600.0, 0.f))
                << log.joined();
            EXPECT_FALSE(input.failed()) << log.joined();
            out.checks = input.checksRun();
            out.differences = input.serverDifferences();
            out.checkFailed = input.checkFailed();
            out.log = log.lines();
        }
        host::removeDeviceClock();
        out.golden = testsupport::goldenLines(out.log);
        const std::string userId = std::to_string(DB_User::GetData()->getUserID());
        std::string report;
        setup.server->withState([&](devserver::GameState& s) { devserver::writeStateReport(s, userId, report); });
        forEachField(report, "\n", [&](std::string_view line) {
            if (!line.empty()) out.state.push_back(kStatePrefix + std::string(line));
        });
        out.golden.insert(out.golden.end(), out.state.begin(), out.state.end());
        host::stopTransfers();
        setup.server->stop();
        return out;
    }
};

class GoldenRunTest : public ScriptedRunTest, public ::testing::WithParamInterface<GoldenRun> {};

TEST_P(GoldenRunTest, MatchesItsGoldenLogAndTheServer) {
    const Outcome run = play(GetParam(), {});
    EXPECT_EQ(run.checks, 1);
    EXPECT_EQ(run.differences, 0) << checkLines(run.golden);
    EXPECT_FALSE(run.checkFailed);
    EXPECT_TRUE(testsupport::matchesGolden(GetParam().name, run.golden));
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenRunTest,
                         ::testing::Values(GoldenRun{"tutorial-battle", "new-guest.json", "tutorial-battle.input"},
                                           GoldenRun{"whole-game", "whole-game.json", "whole-game.input"}),
                         testsupport::caseNames(&GoldenRun::name));

// The fault run of scripts/run (every tenth new request), and one that loses
// the answer of every third, so that the bookings of a short run are among
// the lost answers too.
struct FaultRun {
    const char* name;
    GoldenRun run;
    int every;
};

void PrintTo(const FaultRun& r, std::ostream* out) { *out << r.name; }

class FaultRunTest : public ScriptedRunTest, public ::testing::WithParamInterface<FaultRun> {};

const FaultRun kFaultRuns[] = {
    {"tutorial_every_tenth", {"tutorial-battle", "new-guest.json", "tutorial-battle.input"}, 10},
    {"tutorial_every_third", {"tutorial-battle", "new-guest.json", "tutorial-battle.input"}, 3},
    {"whole_game_every_tenth", {"whole-game", "whole-game.json", "whole-game.input"}, 10},
};

TEST_P(FaultRunTest, BooksNothingTwiceAndEndsWithNoDifference) {
    const FaultRun& fault = GetParam();
    devserver::ServerOptions options;
    options.faultEvery = fault.every;
    const Outcome run = play(fault.run, options);
    size_t lost = 0;
    for (const std::string& line : run.golden)
        if (line.find(" answered failed: HTTP 500") != std::string::npos) ++lost;
    EXPECT_GT(lost, 0u) << "the fault run lost answers";
    EXPECT_EQ(run.checks, 1);
    EXPECT_EQ(run.differences, 0) << checkLines(run.golden);
    EXPECT_FALSE(run.checkFailed);
    // The server ends as the plain run left it.
    std::vector<std::string> plain;
    std::ifstream in(testsupport::goldenFile(fault.run.name));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kStatePrefix, 0) == 0) plain.push_back(line);
    EXPECT_EQ(testsupport::unifiedDiff(plain, run.state, "the plain run's server", "the fault run's server"), "");
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultRunTest, ::testing::ValuesIn(kFaultRuns), testsupport::caseNames(&FaultRun::name));

}  // namespace
