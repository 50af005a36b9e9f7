/*
 * Prepares a run in a fixed order: the scenario is loaded and its clock checked, the state moves
 * into the server, and the started server's URL goes into the list written for the game. A missing
 * input returns false with a test failure, while the clock checks only mark the test failed and
 * let the setup go on.
 */
#include "WholeRunSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Battle.h"
#include "core/GameState.h"
#include "engine/engine.h"

namespace shelltest {

bool prepareWholeRun(const char* scenario, const char* script, const std::string& writable, bool realTime,
                     WholeRunSetup& out, const devserver::ServerOptions& options) {
    devserver::GameState state;
    std::string error;
    if (!devserver::loadScenario(std::string(HOLLIN_ASSET_DIR "/scenarios/") + scenario, state, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    EXPECT_NE(state.fixedNow, 0) << "the scenario fixes the server clock";
    // A fixedNow of 1700000000 gives 22400, or 06:13:20, which is 4400 s from the reset and
    // passes.
    const int64_t secondsOfDay = (state.fixedNow + 8 * 3600) % 86400;  // server time is UTC+8
    EXPECT_GT(std::abs(secondsOfDay - 5 * 3600), 3600) << "an hour or more away from the 05:00 reset";
    state.tables = devserver::loadBattleTables(HOLLIN_ASSET_DIR "/Data", &error);
    out.server = std::make_unique<devserver::Server>(std::move(state), options);
    if (!out.server->start(0)) {
        ADD_FAILURE() << "the local game server did not start";
        return false;
    }
    out.config.assetDir = HOLLIN_ASSET_DIR;
    out.config.writableDir = writable;
    out.config.realTime = realTime;
    host::bootEngine(out.config);
    out.base = out.server->baseUrl();
    const std::string& base = out.base;
    std::string text;
    // The steps stop at the first failure, so the script is parsed only once it was read. The
    // folder is joined as it stands and must end in a separator.
    if (!engine::FileUtils::writeFileAtomically(
            writable + "Update/server.xml",
            "<servers><server server_id=\"1\" name=\"Local\" ip=\"127.0.0.1\" indexURL=\"" + base +
                "\" checkVerURL=\"" + base + "version?ver=\" downloadURL=\"" + base +
                "download/\" status=\"1\"/></servers>") ||
        !host::readInputScriptFile(std::string(HOLLIN_ASSET_DIR "/scenarios/") + script, text, &error) ||
        !host::parseInputScript(text, out.commands, &error)) {
        ADD_FAILURE() << "the server list or the script " << script << ": " << error;
        return false;
    }
    return true;
}


}  // namespace shelltest
