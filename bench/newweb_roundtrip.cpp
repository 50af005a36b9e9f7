// One request round trip through the request layer against the local game
// server in-process, measured beside raw libcurl doing the same round trip
// (same server, same URL, same body, one reused handle) in the same run.
//
// BM_NewWebRoundTrip covers body building and encoding, the HTTP client's
// hand-off to its transfer thread, the server's decoding and reply, the
// classification and the callback on the main thread, with the frame pump
// that delivers it. Every iteration makes one round trip of each kind, the
// two in alternating order, so that whatever the machine does in between hits
// both alike; both are checked (the callback saw a success with the server's
// payload, raw libcurl got status 200 and the same reply). The iteration time
// is the request layer's round trip; the counters are the medians of both
// ("newweb_us", "raw_us") and their ratio "vs_raw". The argument is the
// number of parameters of the request (short player texts that need
// encoding). Frames advance no game time, so the request watchdog never
// fires.
//
// What each loop includes; both wait the same way, asleep in the kernel
// until there is something to do. Raw: curl_easy_perform on the main thread,
// which writes the request, sleeps in poll until the reply and reads it.
// Request layer: NewWeb::request (parameters, body, request object; the
// transfer starts and the request is written on the main thread), the main
// thread asleep in waitForWork, where it waits on the transfer's socket
// itself, reading the reply and queuing the completion, and one frame that
// delivers it to the callback. The layer's extra is its own work and that of
// the HTTP client around libcurl (the request and response objects, the
// socket set it keeps for its worker thread, the hand-over through the
// main-thread queue). The frame itself adds nothing measurable: a frame of
// this rig with nothing to deliver takes about 0.1 us.
// (A main thread that spun instead of sleeping would take a core from the
// server and the transfer thread, which on a busy machine costs whole
// scheduler time slices.)
//
// BM_NewWebTwoTogether sends two requests at once (as the login sends
// "User/binddevice" and "User/GetInfo") and waits for both, alternating with
// a single round trip; "vs_single" is the ratio of their medians: near 1 when
// the two travel side by side, near 2 when the second waits for the first.
// The argument is the number of processors the whole process runs on (the
// first ones it may use; with fewer the benchmark is skipped): on one, the
// server, the transfer thread and the main thread take turns; on four, each
// has one.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "core/DevServer.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/support/FileUtils.h"
#include "host/HostLoop.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "support/RoundTrip.h"
#include "support/SideBySide.h"

namespace {

const char* const kPath = "User/Bench";

// The local server with a route that answers with the number of parameters
// it decoded, and the game pointed at it with a stored account.
class Rig {
public:
    Rig() {
        engine::discardLog();
        if (!server_.start(0)) return;
        server_.addRoute(kPath, [](const devserver::ReceivedRequest& r, devserver::GameState&) {
            return devserver::RouteReply{"1#" + std::to_string(r.params.size())};
        });
        dir_ = std::filesystem::temp_directory_path() / ("hollin-bench-newweb-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "server.xml")
            << "<servers><server name=\"B\" ip=\"b\" indexURL=\"" << server_.baseUrl() << "\" status=\"3\"/></servers>";
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(dir_.string() + "/");
        files->setSearchPaths(std::vector<std::string>{dir_.string() + "/"});
        director_ = engine::Director::getInstance();
        GameSave::setUserKey("1#1001#bench-password");
        ok_ = true;
    }
    ~Rig() {
        host::stopTransfers();
        hollin::SingletonRegistry::resetAll();
        host::shutdownEngine();
        server_.stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        engine::setLogSink({});
    }
    bool ok() const { return ok_; }
    devserver::Server& server() { return server_; }

    // Sends `count` requests at once and pumps frames of no game time until
    // all have answered; false unless each reached its callback once, as a
    // success with the server's payload, within a few seconds.
    bool roundTrips(const std::map<std::string, std::string>& params, int count) {
        int done = 0;
        bool good = true;
        const std::string expected = std::to_string(params.size() + 4);  // + userid, pwd, clientver, key
        for (int i = 0; i < count; ++i) {
            NewWeb::getInstance()->request(
                kPath,
                [&](const WebResponseInfo& r) {
                    ++done;
                    if (r.type == WEB_OK && r.payload == expected) return;
                    good = false;
                    failure_ = "answer of type " + std::to_string(r.type) + " with \"" + r.payload + "\"";
                },
                params, false);
        }
        // A frame runs once a completion waits for the main thread; in
        // between the thread sleeps until one is queued, as raw libcurl
        // sleeps in its poll until the reply.
        auto* queue = director_->getMainThreadQueue();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (done < count) {
            if (queue->pending() > 0 || queue->waitForWork(deadline)) {
                director_->tick(0.f);
            } else {
                failure_ = "no answer within 5 s";
                return false;
            }
        }
        return good && done == count;
    }
    // What went wrong in the last failed round trip.
    std::string failure() const { return "a round trip through the request layer failed: " + failure_; }

private:
    devserver::Server server_;
    std::filesystem::path dir_;
    engine::Director* director_ = nullptr;
    bool ok_ = false;
    std::string failure_;
};

std::map<std::string, std::string> paramsOf(int count) {
    std::map<std::string, std::string> params;
    for (int i = 0; i < count; ++i) params["p" + std::to_string(i)] = "player text & more #" + std::to_string(i);
    return params;
}

// The body and URL of the request layer's request, as the server received it.
bool capture(Rig& rig, const std::map<std::string, std::string>& params, std::string& url, std::string& body) {
    rig.server().clearRequests();
    if (!rig.roundTrips(params, 1)) return false;
    auto seen = rig.server().requestsTo(kPath);
    if (seen.size() != 1) return false;
    url = rig.server().baseUrl() + kPath;
    body = seen[0].rawBody;
    return true;
}

const std::vector<std::string> kFormHeaders = {"Content-Type: application/x-www-form-urlencoded"};

void BM_NewWebRoundTrip(benchmark::State& state) {
    Rig rig;
    auto params = paramsOf(static_cast<int>(state.range(0)));
    std::string url, body;
    if (!rig.ok() || !capture(rig, params, url, body)) {
        state.SkipWithError("the local server did not answer the request layer");
        return;
    }
    const std::string expected = "1#" + std::to_string(params.size() + 4);
    benchsupport::RawCurl raw(url, body, kFormHeaders);
    bool rawFailed = false;
    auto rawTrip = [&] { return !(rawFailed = !raw.roundTrip(expected)); };
    if (!rawTrip()) {  // its connection is up before timing, as the layer's is
        state.SkipWithError("raw libcurl got no answer from the local server");
        return;
    }
    double mine = 0, base = 0;
    auto why = [&] { return rawFailed ? std::string("a raw libcurl round trip failed") : rig.failure(); };
    if (!benchsupport::alternate(
            state, [&] { return rig.roundTrips(params, 1); }, rawTrip, why, mine, base))
        return;
    state.SetItemsProcessed(state.iterations());
    state.counters["newweb_us"] = mine * 1e6;
    state.counters["raw_us"] = base * 1e6;
    state.counters["vs_raw"] = mine / base;
}

// Keeps the whole process, every thread it has and every thread they start,
// on the first `cores` processors it may run on, while it lives.
class OnCores {
public:
    explicit OnCores(int cores) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
        saved_ = allowed;
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed)) continue;
            CPU_SET(cpu, &chosen);
            ++taken;
        }
        if (taken < cores) return;
        ok_ = apply(chosen);
    }
    ~OnCores() {
        if (ok_) apply(saved_);
    }
    bool ok() const { return ok_; }

private:
    static bool apply(const cpu_set_t& set) {
        bool all = true;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
            all = sched_setaffinity(tid, sizeof set, &set) == 0 && all;
        }
        return all;
    }
    cpu_set_t saved_;
    bool ok_ = false;
};

void BM_NewWebTwoTogether(benchmark::State& state) {
    const int cores = static_cast<int>(state.range(0));
    OnCores on(cores);
    if (!on.ok()) {
        state.SkipWithError(("needs " + std::to_string(cores) + " processors to run on").c_str());
        return;
    }
    Rig rig;
    auto params = paramsOf(2);
    if (!rig.ok() || !rig.roundTrips(params, 2)) {
        state.SkipWithError("the local server did not answer the request layer");
        return;
    }
    double pair = 0, single = 0;
    if (!benchsupport::alternate(
            state, [&] { return rig.roundTrips(params, 2); }, [&] { return rig.roundTrips(params, 1); },
            [&] { return rig.failure(); }, pair, single))
        return;
    state.SetItemsProcessed(2 * state.iterations());
    state.counters["cores"] = cores;
    state.counters["pair_us"] = pair * 1e6;
    state.counters["single_us"] = single * 1e6;
    state.counters["vs_single"] = pair / single;
}

}  // namespace

// Wall time of the request layer's side (both sides wait for the server).
BENCHMARK(BM_NewWebRoundTrip)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
// On one processor (the server, the transfer thread and the main thread take
// turns) and on four (each has its own).
BENCHMARK(BM_NewWebTwoTogether)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);
