// What a whole run of hollin-desktop has before the launch, in process: the
// local game server with a scenario of assets/scenarios, the engine booted as
// hollin-desktop boots it on the sample assets and the writable folder, the
// server list naming the server, and a script's commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "host/HostLoop.h"
#include "host/InputScript.h"

namespace shelltest {

struct WholeRunSetup {
    std::unique_ptr<devserver::Server> server;
    host::HostConfig config;
    std::string base;  // the server's URL
    std::vector<host::InputCommand> commands;
};

// The scenario and the script are file names under the scenarios folder. The
// scenario must fix the server's clock an hour or more away from the 05:00
// reset. False (with the test failed) when something is missing. The
// server starts with `options` (its control routes, a fault run).
bool prepareWholeRun(const char* scenario, const char* script, const std::string& writable, bool realTime,
                     WholeRunSetup& out, const devserver::ServerOptions& options = {});

}  // namespace shelltest
