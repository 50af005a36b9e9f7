// hollin-devserver: the local game server.
//
//   hollin-devserver [--port N] [--scenario FILE] [--data DIR] [--control]
//                    [--fault-every N]
//
// Port 0 (the default) picks a free loopback port. DIR holds the game's
// tables that battles are fought with (assets/Data); without it battles are
// refused. --control opens the "/__control/" routes (scripted replies, the
// request log) to any local process; without it they do not exist. The chosen port is
// printed as "listening on 127.0.0.1:<port>" once the server accepts
// connections. --fault-every N makes a fault run: every n-th new request of
// the game is booked and then answered HTTP 500, so that the game's resend
// must be answered from the resend memory. Stops on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/DevServer.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string scenario;
    std::string data;
    devserver::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--scenario") && i + 1 < argc)
            scenario = argv[++i];
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            data = argv[++i];
        else if (!std::strcmp(argv[i], "--control"))
            options.controlRoutes = true;
        else if (!std::strcmp(argv[i], "--fault-every") && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            options.faultEvery = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--port N] [--scenario FILE] [--data DIR] [--control] [--fault-every N]\n",
                         argv[0]);
            return 2;
        }
    }
    devserver::GameState state;
    if (!scenario.empty()) {
        std::string error;
        if (!devserver::loadScenario(scenario, state, &error)) {
            std::fprintf(stderr, "hollin-devserver: %s\n", error.c_str());
            return 1;
        }
    }
    if (!data.empty()) {
        std::string error;
        state.tables = devserver::loadBattleTables(data, &error);
        if (!error.empty()) std::fprintf(stderr, "hollin-devserver: %s\n", error.c_str());
    }
    devserver::Server server(std::move(state), options);
    if (!server.start(port)) {
        std::fprintf(stderr, "hollin-devserver: cannot listen on port %d\n", port);
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
