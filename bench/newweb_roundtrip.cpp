// One request round trip through the request layer against the local game
// server in-process: body building and encoding, the HTTP client's worker
// hand-off, the server's form decoding and reply, classification and the
// callback on the main thread, with the frame pump that delivers it.
//
// The argument is the number of parameters of the request (each a short
// player text that needs encoding), so the cost of building larger bodies
// shows beside the fixed transport cost.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/DevServer.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/support/FileUtils.h"
#include "engine/support/Settings.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "model/ServerManage.h"
#include "shell/CLayerLoading.h"

namespace {

void BM_NewWebRoundTrip(benchmark::State& state) {
    engine::setLogSink([](const std::string&) {});
    devserver::Server server;
    if (!server.start(0)) {
        state.SkipWithError("the local server did not start");
        return;
    }
    server.addRoute("User/Bench", [](const devserver::ReceivedRequest& r, devserver::GameState&) {
        return devserver::RouteReply{"1#" + std::to_string(r.params.size())};
    });
    auto dir = std::filesystem::temp_directory_path() / ("hollin-bench-newweb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "server.xml") << "<servers><server name=\"B\" ip=\"b\" indexURL=\"" << server.baseUrl()
                                      << "\" status=\"3\"/></servers>";
    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(dir.string() + "/");
    files->setSearchPaths(std::vector<std::string>{dir.string() + "/"});
    engine::Director* director = engine::Director::getInstance();
    GameSave::setUserKey("1#1001#bench-password");

    std::map<std::string, std::string> params;
    for (int i = 0; i < state.range(0); ++i) params["p" + std::to_string(i)] = "player text & more #" + std::to_string(i);

    for (auto _ : state) {
        bool done = false;
        NewWeb::getInstance()->request("User/Bench", [&done](const WebResponseInfo& r) {
            done = true;
            benchmark::DoNotOptimize(r.payload);
        }, params, false);
        while (!done) director->tick(1.f / 60.f);
    }
    state.SetItemsProcessed(state.iterations());

    NewWeb::reset();
    ServerManage::reset();
    CLayerLoading::destroyInstance();
    engine::HttpClient::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::ProtectedStore::destroyInstance();
    engine::Director::destroyInstance();
    engine::FileUtils::destroyInstance();
    server.stop();
    std::filesystem::remove_all(dir);
    engine::setLogSink({});
}

}  // namespace

BENCHMARK(BM_NewWebRoundTrip)->Arg(1)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
