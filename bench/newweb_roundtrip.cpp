// One request round trip through the request layer against the local game
// server in-process, beside raw libcurl doing the same round trip (same URL,
// same body, one reused handle) in the same run.
//
// BM_NewWebRoundTrip covers body building and encoding, the HTTP client's
// hand-off to its transfer thread, the server's decoding and reply, the
// classification and the callback on the main thread, with the frame pump
// that delivers it. Frames advance no game time, so the request watchdog
// never fires; every iteration checks that the callback saw the success and
// the server's payload. Its counter "vs_raw" is its time per round trip over
// raw libcurl's, measured just before it on the same server. The argument is
// the number of parameters of the request (short player texts that need
// encoding).
//
// BM_NewWebTwoTogether sends two requests at once (as the login sends
// "User/binddevice" and "User/GetInfo") and waits for both; "vs_single" is
// its time over one round trip's: near 1 when the two travel side by side,
// near 2 when the second waits for the first.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/Singleton.h"
#include "core/DevServer.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/support/FileUtils.h"
#include "host/HostLoop.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"

namespace {

const char* const kPath = "User/Bench";

// The local server with a route that answers with the number of parameters
// it decoded, and the game pointed at it with a stored account.
class Rig {
public:
    Rig() {
        engine::setLogSink([](const std::string&) {});
        if (!server_.start(0)) return;
        server_.addRoute(kPath, [](const devserver::ReceivedRequest& r, devserver::GameState&) {
            return devserver::RouteReply{"1#" + std::to_string(r.params.size())};
        });
        dir_ = std::filesystem::temp_directory_path() / ("hollin-bench-newweb-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "server.xml") << "<servers><server name=\"B\" ip=\"b\" indexURL=\"" << server_.baseUrl()
                                           << "\" status=\"3\"/></servers>";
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
            NewWeb::getInstance()->request(kPath, [&](const WebResponseInfo& r) {
                ++done;
                good = good && r.type == WEB_OK && r.payload == expected;
            }, params, false);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (unsigned n = 0; done < count; ++n) {
            director_->tick(0.f);
            if ((n & 1023) == 0 && std::chrono::steady_clock::now() > deadline) return false;
        }
        return good && done == count;
    }

private:
    devserver::Server server_;
    std::filesystem::path dir_;
    engine::Director* director_ = nullptr;
    bool ok_ = false;
};

std::map<std::string, std::string> paramsOf(int count) {
    std::map<std::string, std::string> params;
    for (int i = 0; i < count; ++i) params["p" + std::to_string(i)] = "player text & more #" + std::to_string(i);
    return params;
}

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Raw libcurl: one reused handle posting the body the request layer sent.
class RawCurl {
public:
    RawCurl(const std::string& url, const std::string& body) : body_(body) {
        easy_ = curl_easy_init();
        headers_ = curl_slist_append(nullptr, "Expect:");
        headers_ = curl_slist_append(headers_, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_PROXY, "");
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &reply_);
    }
    ~RawCurl() {
        curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }
    bool roundTrip(const std::string& expected) {
        reply_.clear();
        long status = 0;
        bool ok = curl_easy_perform(easy_) == CURLE_OK;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        return ok && status == 200 && reply_ == expected;
    }

private:
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string body_;
    std::string reply_;
};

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

double rawSecondsPerRoundTrip(const std::string& url, const std::string& body, const std::string& expected) {
    RawCurl raw(url, body);
    raw.roundTrip(expected);  // the connection is up before timing
    const int calibration = 300;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calibration; ++i)
        if (!raw.roundTrip(expected)) return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calibration;
}

void BM_RawCurlRoundTrip(benchmark::State& state) {
    Rig rig;
    auto params = paramsOf(static_cast<int>(state.range(0)));
    std::string url, body;
    if (!rig.ok() || !capture(rig, params, url, body)) {
        state.SkipWithError("the local server did not answer the request layer");
        return;
    }
    const std::string expected = "1#" + std::to_string(params.size() + 4);
    RawCurl raw(url, body);
    for (auto _ : state) {
        if (!raw.roundTrip(expected)) {
            state.SkipWithError("raw round trip failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NewWebRoundTrip(benchmark::State& state) {
    Rig rig;
    auto params = paramsOf(static_cast<int>(state.range(0)));
    std::string url, body;
    if (!rig.ok() || !capture(rig, params, url, body)) {
        state.SkipWithError("the local server did not answer the request layer");
        return;
    }
    double raw = rawSecondsPerRoundTrip(url, body, "1#" + std::to_string(params.size() + 4));
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!rig.roundTrips(params, 1)) {
            state.SkipWithError("a round trip through the request layer failed");
            break;
        }
    }
    double mine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.SetItemsProcessed(state.iterations());
    if (raw > 0) state.counters["vs_raw"] = mine / raw;
}

void BM_NewWebTwoTogether(benchmark::State& state) {
    Rig rig;
    auto params = paramsOf(2);
    if (!rig.ok() || !rig.roundTrips(params, 2)) {
        state.SkipWithError("the local server did not answer the request layer");
        return;
    }
    const int calibration = 300;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calibration; ++i)
        if (!rig.roundTrips(params, 1)) {
            state.SkipWithError("a round trip through the request layer failed");
            return;
        }
    double single = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calibration;
    start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!rig.roundTrips(params, 2)) {
            state.SkipWithError("two requests sent together did not both succeed");
            break;
        }
    }
    double pair = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                  static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.SetItemsProcessed(2 * state.iterations());
    state.counters["vs_single"] = pair / single;
}

}  // namespace

// Wall time: both sides wait for the server.
BENCHMARK(BM_RawCurlRoundTrip)->Arg(1)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewWebRoundTrip)->Arg(1)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewWebTwoTogether)->UseRealTime()->Unit(benchmark::kMicrosecond);
