// HTTP round trips against a loopback server: through the engine's HttpClient
// (send, then tick the director until the callback ran) and through raw
// libcurl (one reused easy handle, same URL, same POST body, same headers).
//
// The argument is the body size. Every iteration makes one round trip of each
// kind, in alternating order, so that the machine's noise hits both alike;
// counter "vs_raw" is the client's median round trip over raw libcurl's: the
// cost factor of the client (its socket set and hand-over through the
// main-thread queue, the frame that delivers).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/network/HttpClient.h"
#include "support/LoopbackServer.h"
#include "support/RoundTrip.h"
#include "host/HostLoop.h"
#include "support/SideBySide.h"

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

// Sends one request through the client and runs frames until its callback
// ran; false when no answer came within a few seconds. Between frames the
// thread sleeps until a completion is queued (waiting on the transfer
// itself), as raw libcurl sleeps in its poll until the reply.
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
    auto* queue = director->getMainThreadQueue();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done) {
        if (queue->pending() == 0 && !queue->waitForWork(deadline)) break;
        director->tick(0.f);
    }
    return done && ok;
}

const std::vector<std::string> kHeaders = {kContentType};

void BM_HttpClientRoundTrip(benchmark::State& state) {
    auto body = bodyOf(static_cast<size_t>(state.range(0)));
    auto url = server().url("/echo");
    benchsupport::RawCurl raw(url, body, kHeaders);
    // The worker thread and both connections are up before timing.
    if (!clientRoundTrip(url, body) || !raw.roundTrip(body)) {
        state.SkipWithError("the loopback server did not answer");
        return;
    }
    bool rawFailed = false;
    double client = 0, base = 0;
    if (benchsupport::alternate(
            state, [&] { return clientRoundTrip(url, body); }, [&] { return !(rawFailed = !raw.roundTrip(body)); },
            [&] { return rawFailed ? std::string("raw round trip failed") : std::string("client round trip failed"); },
            client, base)) {
        state.SetItemsProcessed(state.iterations());
        state.counters["client_us"] = client * 1e6;
        state.counters["raw_us"] = base * 1e6;
        state.counters["vs_raw"] = client / base;
    }
    host::shutdownEngine();
}

// The client's time per round trip (manual time); its raw libcurl baseline
// runs in the same loop and shows in the counters.
BENCHMARK(BM_HttpClientRoundTrip)->Arg(64)->Arg(4096)->Arg(65536)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
