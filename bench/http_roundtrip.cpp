// HTTP round trips against a loopback server: through the engine's HttpClient
// (send, then tick the director until the callback ran) and through raw
// libcurl (one reused easy handle, same URL, same POST body, same headers).
//
// Reading the ratio: both benchmarks take the body size as argument, so
// BM_HttpClientRoundTrip/N and BM_RawCurlRoundTrip/N describe the same
// request; their time per iteration divided is the cost factor of the client
// (worker hand-off, main-thread queue, frame pump). The client benchmark also
// reports it directly: counter "vs_raw" = client time per round trip / raw
// libcurl time per round trip, the latter measured just before the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/network/HttpClient.h"
#include "support/LoopbackServer.h"
#include "support/RoundTrip.h"

namespace {

// Raw bytes: the test server caps form-encoded bodies below the largest size here.
const char* const kContentType = "Content-Type: application/octet-stream";

testsupport::LoopbackServer& server() {
    static testsupport::LoopbackServer s([](testsupport::LoopbackServer& srv) {
        srv.on("POST", "/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "application/octet-stream");
        });
    });
    return s;
}

std::string bodyOf(size_t size) {
    std::string body = "userid=1&pwd=secret&clientver=2&key=1700000000";
    body.resize(size, 'x');
    return body;
}

// Sends one request through the client and ticks until its callback ran;
// false when no answer came within a few seconds.
bool clientRoundTrip(const std::string& url, const std::string& body) {
    bool done = false;
    bool ok = false;
    auto* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setUrl(url);
    request->setRequestData(body);
    request->setHeaders({kContentType});
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* r) {
        done = true;
        ok = r->isSucceed() && r->getResponseData().size() == body.size();
    });
    engine::HttpClient::getInstance()->send(request);
    auto* director = engine::Director::getInstance();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (unsigned n = 0; !done; ++n) {
        director->tick(1.f / 60.f);
        if ((n & 1023) == 0 && std::chrono::steady_clock::now() > deadline) break;
    }
    return done && ok;
}

const std::vector<std::string> kHeaders = {kContentType};

void BM_RawCurlRoundTrip(benchmark::State& state) {
    auto body = bodyOf(static_cast<size_t>(state.range(0)));
    benchsupport::RawCurl raw(server().url("/echo"), body, kHeaders);
    benchsupport::timedLoop(state, [&] { return raw.roundTrip(body); }, [] { return "raw round trip failed"; });
    state.SetItemsProcessed(state.iterations());
}

void BM_HttpClientRoundTrip(benchmark::State& state) {
    auto body = bodyOf(static_cast<size_t>(state.range(0)));
    auto url = server().url("/echo");
    double rawSeconds = 0;
    {
        benchsupport::RawCurl raw(url, body, kHeaders);
        rawSeconds = benchsupport::secondsPer(200, [&] { return raw.roundTrip(body); });
    }
    clientRoundTrip(url, body);  // the worker thread and its connection are up before timing
    double clientSeconds =
        benchsupport::timedLoop(state, [&] { return clientRoundTrip(url, body); }, [] { return "client round trip failed"; });
    state.SetItemsProcessed(state.iterations());
    if (rawSeconds > 0 && clientSeconds > 0) state.counters["vs_raw"] = clientSeconds / rawSeconds;
    engine::HttpClient::destroyInstance();
    engine::Director::destroyInstance();
}

// Wall time for both: the raw transfer waits in poll, the client spins the frame loop.
BENCHMARK(BM_RawCurlRoundTrip)->Arg(64)->Arg(4096)->Arg(65536)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpClientRoundTrip)->Arg(64)->Arg(4096)->Arg(65536)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
