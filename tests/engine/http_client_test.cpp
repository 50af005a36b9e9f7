// The HTTP client against a real server on loopback: bodies, methods, statuses,
// transport failures, main-thread delivery, ordering, connection reuse and
// tear-down with transfers in flight.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/HttpClient.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"
#include "support/PumpUntil.h"
#include "host/HostLoop.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testsupport::LoopbackServer;
using testsupport::pumpUntil;
using testsupport::waitUntil;

namespace {

struct Outcome {
    bool done = false;
    int calls = 0;
    bool succeed = false;
    long status = -1;
    int error = -1;
    std::string errorText;
    std::string body;
    std::string tag;
    std::vector<std::string> headers;
    std::thread::id thread;
};

bool hasHeader(const std::vector<std::string>& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

class HttpClientTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server_ = std::make_unique<LoopbackServer>([](LoopbackServer& s) {
            s.on("*", "/echo", [](const httplib::Request& req, httplib::Response& res) {
                res.set_header("X-Echo-Method", req.method);
                res.set_content(req.body, "application/octet-stream");
            });
            s.on("*", R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
                res.status = std::stoi(req.matches[1]);
                // A 204 has no body by definition.
                if (res.status != 204) res.set_content("status " + std::string(req.matches[1]), "text/plain");
            });
            s.on("*", "/hold", [&s](const httplib::Request&, httplib::Response& res) {
                s.hold();
                res.set_content("late", "text/plain");
            });
            s.on("*", "/meet", [&s](const httplib::Request&, httplib::Response& res) {
                bool met = waitUntil([&s] { return s.seenCount() >= 2; }, 3.0);
                res.set_content(met ? "together" : "alone", "text/plain");
            });
        });
        ASSERT_TRUE(server_->ok());
    }

    void TearDown() override {
        // The client first: it abandons transfers the server still holds.
        host::stopTransfers();
        server_.reset();
        EngineTest::TearDown();
    }

    HttpClient* client() { return HttpClient::getInstance(); }

    std::shared_ptr<Outcome> send(HttpRequest::Type type, const std::string& url, const std::string& body = "",
                                  const std::string& tag = "", const std::vector<std::string>& headers = {}) {
        auto out = std::make_shared<Outcome>();
        auto* request = HttpRequest::create();
        request->setHeaders(headers);
        request->setRequestType(type);
        request->setUrl(url);
        request->setRequestData(body);
        request->setTag(tag);
        request->setResponseCallback([out](HttpClient*, HttpResponse* r) {
            out->done = true;
            ++out->calls;
            out->succeed = r->isSucceed();
            out->status = r->getResponseCode();
            out->error = r->getErrorCode();
            out->errorText = r->getErrorBuffer();
            out->body = r->getResponseDataString();
            out->tag = r->getHttpRequest()->getTag();
            out->headers = r->getResponseHeader();
            out->thread = std::this_thread::get_id();
        });
        client()->send(request);
        return out;
    }

    std::shared_ptr<Outcome> post(const std::string& path, const std::string& body) {
        return send(HttpRequest::Type::Post, server_->url(path), body);
    }

    bool finish(const std::shared_ptr<Outcome>& out) {
        return pumpUntil([&] { return out->done; });
    }

    std::unique_ptr<LoopbackServer> server_;
};

std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

TEST_F(HttpClientTest, PostBodyArrivesWholeAndEchoesBack) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> headers;
    };
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"form text with separators", "userid=7&pwd=a=b&&clientver=2&key=%41+x", {}},
        {"binary with NUL bytes", std::string("a\0b\0\0&=\r\n", 10), {}},
        {"non-ASCII", "name=\xe5\xbc\xa0\xe4\xb8\x89&title=\xc3\xa9t\xc3\xa9", {}},
        {"every byte value", allBytes(), {}},
        // The test server caps form-encoded bodies; a megabyte goes as raw bytes.
        {"large body", std::string(1 << 20, 'x') + "&end=1", {"Content-Type: application/octet-stream"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = server_->seenCount();
        auto out = send(HttpRequest::Type::Post, server_->url("/echo"), c.body, "", c.headers);
        ASSERT_TRUE(finish(out));
        EXPECT_TRUE(out->succeed);
        EXPECT_EQ(out->status, 200);
        EXPECT_EQ(out->error, 0);
        auto seen = server_->seen();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().method, "POST");
        EXPECT_TRUE(seen.back().body == c.body)
            << "server got " << seen.back().body.size() << " bytes of " << c.body.size();
        EXPECT_TRUE(out->body == c.body) << "echo has " << out->body.size() << " bytes of " << c.body.size();
    }
}

TEST_F(HttpClientTest, MethodsHeadersAndBodiesReachTheServer) {
    struct Case {
        HttpRequest::Type type;
        const char* method;
        std::string body;
    };
    const std::vector<Case> cases = {
        {HttpRequest::Type::Get, "GET", ""},
        {HttpRequest::Type::Post, "POST", "p=1"},
        {HttpRequest::Type::Put, "PUT", "u=2&v=3"},
        {HttpRequest::Type::Delete, "DELETE", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto out = std::make_shared<Outcome>();
        auto* request = HttpRequest::create();
        request->setRequestType(c.type);
        request->setUrl(server_->url("/echo"));
        request->setRequestData(c.body);
        request->setHeaders({"X-Hollin-Check: yes", "Accept: text/plain"});
        request->setResponseCallback([out](HttpClient*, HttpResponse* r) {
            out->done = true;
            out->succeed = r->isSucceed();
            out->body = r->getResponseDataString();
            out->headers = r->getResponseHeader();
        });
        client()->send(request);
        ASSERT_TRUE(finish(out));
        EXPECT_TRUE(out->succeed);
        EXPECT_EQ(out->body, c.body);
        EXPECT_TRUE(hasHeader(out->headers, std::string("X-Echo-Method: ") + c.method));
        EXPECT_TRUE(hasHeader(out->headers, "HTTP/1.1 200 OK"));
        auto seen = server_->seen().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.body);
        bool custom = false;
        for (const auto& h : seen.headers) custom |= (h.first == "X-Hollin-Check" && h.second == "yes");
        EXPECT_TRUE(custom);
    }
}

// The client keeps the header lists of the header lines it has sent and
// shares them between requests with the same lines; every request must still
// carry exactly its own lines, also past the number of lists kept and when
// the lines of several requests differ only in part.
TEST_F(HttpClientTest, EachRequestCarriesItsOwnHeaderLines) {
    std::vector<std::vector<std::string>> sets = {{}, {"X-Hollin-Set: a"}, {"X-Hollin-Set: a", "X-Hollin-More: 1"}};
    for (int i = 0; i < 12; ++i) sets.push_back({"X-Hollin-Set: n" + std::to_string(i)});
    auto linesSeen = [&](const LoopbackServer::Seen& seen) {
        std::vector<std::string> lines;
        for (const auto& h : seen.headers)
            if (h.first.rfind("X-Hollin-", 0) == 0) lines.push_back(h.first + ": " + h.second);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // Every set twice, in two rounds, so that later requests meet kept lists.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < sets.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", set " + std::to_string(i));
            auto out = send(HttpRequest::Type::Post, server_->url("/echo"), "h", "", sets[i]);
            ASSERT_TRUE(finish(out));
            EXPECT_TRUE(out->succeed);
            auto expected = sets[i];
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(linesSeen(server_->seen().back()), expected);
        }
    }
}

TEST_F(HttpClientTest, StatusesComeThroughWithSucceedOnlyFor2xx) {
    struct Case {
        int status;
        bool succeed;
    };
    const std::vector<Case> cases = {{200, true},  {201, true},  {204, true},  {302, false},
                                     {403, false}, {404, false}, {500, false}, {503, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto out = post("/status/" + std::to_string(c.status), "x=1");
        ASSERT_TRUE(finish(out));
        EXPECT_EQ(out->status, c.status);
        EXPECT_EQ(out->succeed, c.succeed);
        EXPECT_EQ(out->error, 0);  // the transport worked
        EXPECT_EQ(out->body, c.status == 204 ? "" : "status " + std::to_string(c.status));
    }
}

TEST_F(HttpClientTest, TransportFailuresReportTheLibcurlCodeAndTheClientCarriesOn) {
    testsupport::StalledListener stalled;
    ASSERT_GT(stalled.port(), 0);
    struct Case {
        const char* name;
        std::string url;
        double connectTimeout;
        double readTimeout;
        int code;
    };
    // Each timeout case leaves the other timeout far beyond the pump's bound,
    // so only the timeout named can end the transfer in time.
    const std::vector<Case> cases = {
        {"nothing listening", "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/x", 30, 30,
         7},
        {"no answer within the read timeout", server_->url("/hold"), 30, 0.3, 28},
        {"no connection within the connect timeout", "http://127.0.0.1:" + std::to_string(stalled.port()) + "/x", 0.3,
         30, 28},
        {"unsupported scheme", "nosuch://127.0.0.1/x", 30, 30, 1},
        {"empty URL", "", 30, 30, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client()->setTimeoutForConnect(c.connectTimeout);
        client()->setTimeoutForRead(c.readTimeout);
        auto out = send(HttpRequest::Type::Post, c.url, "a=1");
        ASSERT_TRUE(finish(out));
        EXPECT_EQ(out->error, c.code) << out->errorText;
        EXPECT_FALSE(out->succeed);
        EXPECT_EQ(out->status, 0);
        EXPECT_FALSE(out->errorText.empty());
        // The same client still works afterwards.
        auto next = post("/echo", "after");
        ASSERT_TRUE(finish(next));
        EXPECT_TRUE(next->succeed);
        EXPECT_EQ(next->body, "after");
    }
}

TEST_F(HttpClientTest, CompletionRunsOnTheMainThreadOnlyWhenFramesArePumped) {
    auto out = post("/echo", "hello");
    // The transfer finishes on the worker and its completion waits in the
    // main-thread queue; without a tick no callback runs.
    auto* queue = director()->getMainThreadQueue();
    ASSERT_TRUE(waitUntil([&] { return queue->pending() > 0; }));
    EXPECT_FALSE(out->done);
    EXPECT_EQ(client()->pendingCount(), 1u);
    pump(1);
    ASSERT_TRUE(out->done);
    EXPECT_EQ(out->thread, std::this_thread::get_id());
    EXPECT_EQ(out->body, "hello");
    EXPECT_EQ(client()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, ManyRequestsEachCompleteOnceWithTheirOwnReply) {
    const int n = 24;
    std::vector<std::string> order;
    for (int i = 0; i < n; ++i) {
        auto* request = HttpRequest::create();
        request->setRequestType(HttpRequest::Type::Post);
        request->setUrl(server_->url("/echo"));
        request->setRequestData("i=" + std::to_string(i));
        request->setTag("r" + std::to_string(i));
        request->setResponseCallback([&order](HttpClient*, HttpResponse* r) {
            EXPECT_EQ(r->getResponseDataString(), "i=" + r->getHttpRequest()->getTag().substr(1));
            order.push_back(r->getHttpRequest()->getTag());
        });
        client()->send(request);
    }
    ASSERT_TRUE(pumpUntil([&] { return order.size() == static_cast<size_t>(n); }));
    pump(5);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(std::unique(order.begin(), order.end()), order.end()) << "a request completed twice";
    EXPECT_EQ(order.size(), static_cast<size_t>(n));
    auto seen = server_->seen();
    EXPECT_EQ(seen.size(), static_cast<size_t>(n));
    std::set<int> connections;
    for (const auto& s : seen) connections.insert(s.remotePort);
    // At most six connections are open at a time and each carries several
    // requests (the test server closes one after its fifth).
    EXPECT_LT(connections.size(), static_cast<size_t>(n / 2)) << "the transfers did not share their connections";
    EXPECT_EQ(client()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, TransfersSentTogetherAreInFlightTogether) {
    // The server answers "together" only when the other request reached it
    // while this one waits: transfers run one after another would each meet
    // nobody and answer "alone".
    auto out1 = post("/meet", "a");
    auto out2 = post("/meet", "b");
    ASSERT_TRUE(finish(out1) && finish(out2));
    EXPECT_EQ(out1->body, "together");
    EXPECT_EQ(out2->body, "together");
    auto seen = server_->seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].remotePort, seen[1].remotePort) << "two transfers at once need two connections";
    // Both connections stay open for later transfers.
    auto third = post("/echo", "c");
    ASSERT_TRUE(finish(third));
    int port = server_->seen().back().remotePort;
    EXPECT_TRUE(port == seen[0].remotePort || port == seen[1].remotePort) << "a new connection was opened";
}

TEST_F(HttpClientTest, AHungTransferDelaysNoOtherAndCompletionsComeInTheOrderTheyFinish) {
    std::vector<std::string> order;
    auto sendTagged = [&](const std::string& path, const std::string& tag) {
        auto* request = HttpRequest::create();
        request->setRequestType(HttpRequest::Type::Post);
        request->setUrl(server_->url(path));
        request->setTag(tag);
        request->setResponseCallback([&order](HttpClient*, HttpResponse* r) {
            order.push_back(r->getHttpRequest()->getTag() + ":" + r->getResponseDataString());
        });
        client()->send(request);
    };
    sendTagged("/hold", "hung");
    ASSERT_TRUE(waitUntil([&] { return server_->heldCount() == 1; }));
    for (int i = 0; i < 3; ++i) sendTagged("/echo", "quick" + std::to_string(i));
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(server_->heldCount(), 1) << "the quick requests completed while the first one hung";
    for (const auto& o : order) EXPECT_EQ(o.substr(0, 5), "quick");
    server_->release();
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order.back(), "hung:late");
}

TEST_F(HttpClientTest, SequentialRequestsReuseTheConnection) {
    auto first = post("/echo", "one");
    ASSERT_TRUE(finish(first));
    auto second = post("/echo", "two");
    ASSERT_TRUE(finish(second));
    auto seen = server_->seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[0].remotePort, 0);
    EXPECT_EQ(seen[0].remotePort, seen[1].remotePort) << "a new connection was opened for the second request";
}

// Seconds of processor time the whole process has used.
double processSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

TEST_F(HttpClientTest, AKeptConnectionTheServerClosesWhileIdleCostsNothingAndTheNextRequestWorks) {
    // A server that closes a connection after a second without a request.
    LoopbackServer closing([](LoopbackServer& s) {
        s.raw().set_keep_alive_timeout(1);
        s.on("*", "/echo",
             [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
    });
    ASSERT_TRUE(closing.ok());
    auto first = send(HttpRequest::Type::Post, closing.url("/echo"), "before");
    ASSERT_TRUE(finish(first));
    // The connection is kept, and the server closes it within the window. A
    // client that kept waking for the closed socket would spend the rest of
    // the window on it.
    double before = processSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_LT(processSeconds() - before, 0.3) << "the client was busy while idle";
    auto second = send(HttpRequest::Type::Post, closing.url("/echo"), "after");
    ASSERT_TRUE(finish(second));
    EXPECT_EQ(second->body, "after");
    auto seen = closing.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].remotePort, seen[1].remotePort) << "the closed connection was not replaced";
}

class CountedReceiver : public engine::Ref {
public:
    explicit CountedReceiver(int* destroyed) : destroyed_(destroyed) {}
    ~CountedReceiver() override { ++*destroyed_; }
    void onResponse(HttpClient* client, HttpResponse* response) {
        ++calls;
        lastBody = response->getResponseDataString();
        lastClient = client;
    }
    int calls = 0;
    std::string lastBody;
    HttpClient* lastClient = nullptr;

private:
    int* destroyed_;
};

TEST_F(HttpClientTest, TargetSelectorCallbackKeepsItsTargetAliveUntilDelivered) {
    int destroyed = 0;
    auto* receiver = new CountedReceiver(&destroyed);
    auto* request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::Post);
    request->setUrl(server_->url("/echo"));
    request->setRequestData("sel");
    request->setResponseCallback(receiver, &CountedReceiver::onResponse);
    client()->send(request);
    engine::RefPtr<CountedReceiver> watch(receiver);
    receiver->release();  // only the request and the watch hold it now
    ASSERT_TRUE(pumpUntil([&] { return watch->calls > 0; }));
    EXPECT_EQ(watch->calls, 1);
    EXPECT_EQ(watch->lastBody, "sel");
    EXPECT_EQ(watch->lastClient, client());
    watch.reset();
    pump(1);  // the response and request leave the autorelease pool
    EXPECT_EQ(destroyed, 1);
}

// Destroying the client and cancelling its transfers both abandon what is in
// flight, answered but not delivered, or not yet sent: no callback runs, the
// libcurl state and the requests are freed at once, and the next request works.
struct AbandonCase {
    const char* name;
    bool destroy;  // destroyInstance, else cancelAll
};

class HttpClientAbandonTest : public HttpClientTest, public ::testing::WithParamInterface<AbandonCase> {};

TEST_P(HttpClientAbandonTest, TransfersInFlightGoWithoutCallbacksAndLeaveNothingBehind) {
    pump(1);
    long baseline = engine::Ref::liveObjectCount();
    int callbacks = 0;
    int destroyed = 0;
    const int hung = 3, answered = 5;
    for (int i = 0; i < hung; ++i) {
        auto* held = HttpRequest::create();
        held->setRequestType(HttpRequest::Type::Get);
        held->setUrl(server_->url("/hold"));
        held->setResponseCallback([&callbacks](HttpClient*, HttpResponse*) { ++callbacks; });
        auto* receiver = new CountedReceiver(&destroyed);
        held->setUserObject(receiver);
        receiver->release();
        client()->send(held);
    }
    for (int i = 0; i < answered; ++i) {
        auto* quick = HttpRequest::create();
        quick->setRequestType(HttpRequest::Type::Post);
        quick->setUrl(server_->url("/echo"));
        quick->setRequestData("q");
        quick->setResponseCallback([&callbacks](HttpClient*, HttpResponse*) { ++callbacks; });
        client()->send(quick);
    }
    ASSERT_TRUE(waitUntil([&] {
        return server_->heldCount() == hung && server_->seenCount() == hung + answered &&
               client()->liveTransferCount() == static_cast<size_t>(hung);
    }));
    // One more that the worker may not even have started.
    auto* late = HttpRequest::create();
    late->setUrl(server_->url("/echo"));
    late->setResponseCallback([&callbacks](HttpClient*, HttpResponse*) { ++callbacks; });
    client()->send(late);

    if (GetParam().destroy) {
        host::stopTransfers();
        EXPECT_FALSE(HttpClient::hasInstance());
    } else {
        client()->cancelAll();
        EXPECT_TRUE(HttpClient::hasInstance());
        EXPECT_EQ(client()->liveTransferCount(), 0u) << "libcurl state of a cancelled transfer is still alive";
        EXPECT_EQ(client()->pendingCount(), 0u);
    }
    // The client did not wait for the held answers: the server still holds them.
    EXPECT_EQ(server_->heldCount(), hung);
    pump(10);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(destroyed, hung);
    EXPECT_EQ(engine::Ref::liveObjectCount(), baseline);
    // The client works at once.
    auto out = post("/echo", "again");
    ASSERT_TRUE(finish(out));
    EXPECT_EQ(out->body, "again");
    EXPECT_EQ(callbacks, 0);
}

INSTANTIATE_TEST_SUITE_P(HttpClient, HttpClientAbandonTest,
                         ::testing::Values(AbandonCase{"Destroy", true}, AbandonCase{"CancelAll", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, CallbacksMaySendAgainOrDestroyTheClient) {
    // A callback that sends a follow-up request.
    auto followUp = std::make_shared<Outcome>();
    auto* first = HttpRequest::create();
    first->setRequestType(HttpRequest::Type::Post);
    first->setUrl(server_->url("/echo"));
    first->setRequestData("first");
    first->setResponseCallback([this, followUp](HttpClient* c, HttpResponse*) {
        auto* again = HttpRequest::create();
        again->setRequestType(HttpRequest::Type::Post);
        again->setUrl(server_->url("/echo"));
        again->setRequestData("second");
        again->setResponseCallback([followUp](HttpClient*, HttpResponse* r) {
            followUp->done = true;
            followUp->body = r->getResponseDataString();
        });
        c->send(again);
    });
    client()->send(first);
    ASSERT_TRUE(finish(followUp));
    EXPECT_EQ(followUp->body, "second");

    // A callback that destroys the client while other completions wait.
    int later = 0;
    auto* killer = HttpRequest::create();
    killer->setUrl(server_->url("/echo"));
    killer->setResponseCallback([](HttpClient*, HttpResponse*) { host::stopTransfers(); });
    client()->send(killer);
    // Completions are delivered in the order the transfers finished: the
    // killer's finishes before the others are sent.
    ASSERT_TRUE(waitUntil([&] { return server_->seenCount() == 3 && client()->liveTransferCount() == 0; }));
    for (int i = 0; i < 3; ++i) {
        auto* r = HttpRequest::create();
        r->setUrl(server_->url("/echo"));
        r->setResponseCallback([&later](HttpClient*, HttpResponse*) { ++later; });
        client()->send(r);
    }
    ASSERT_TRUE(waitUntil([&] { return server_->seenCount() == 6 && client()->liveTransferCount() == 0; }));
    ASSERT_TRUE(pumpUntil([] { return !HttpClient::hasInstance(); }));
    pump(5);
    EXPECT_EQ(later, 0);
}

// While the main thread sleeps in waitForWork with transfers out, it waits on
// them itself: a reply, a timeout or a post from another thread ends the
// wait, the callback runs at the next tick, and a transfer still out when the
// wait ends goes on without the main thread (the worker has it again).
class HttpClientIdleWaitTest : public HttpClientTest {
protected:
    using Clock = std::chrono::steady_clock;
    engine::MainThreadQueue* queue() { return director()->getMainThreadQueue(); }
    // One wait of at most `seconds`; its result, and how long it took.
    bool waitForWork(double seconds, double& took) {
        auto start = Clock::now();
        bool pending = queue()->waitForWork(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
        took = std::chrono::duration<double>(Clock::now() - start).count();
        return pending;
    }
};

TEST_F(HttpClientIdleWaitTest, AReplyEndsTheWaitAndItsCallbackRunsAtTheNextTick) {
    pump(1);
    struct Case {
        const char* name;
        int requests;
    };
    // The second request of a pair is answered while the main thread waits
    // again after the first one's tick, or in between by the worker.
    for (const Case& c : {Case{"one", 1}, Case{"two together", 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<Outcome>> outs;
        for (int i = 0; i < c.requests; ++i) outs.push_back(post("/echo", "wait" + std::to_string(i)));
        for (int delivered = 0; delivered < c.requests;) {
            double took = 0;
            ASSERT_TRUE(waitForWork(20, took)) << "no reply ended the wait";
            EXPECT_LT(took, 10);
            int before = 0;
            for (const auto& o : outs) before += o->done;
            EXPECT_EQ(before, delivered) << "a callback ran outside a tick";
            director()->tick(0.f);
            delivered = 0;
            for (const auto& o : outs) delivered += o->done;
            EXPECT_GT(delivered, before) << "the tick after the wait delivered nothing";
        }
        for (int i = 0; i < c.requests; ++i) {
            EXPECT_TRUE(outs[i]->succeed);
            EXPECT_EQ(outs[i]->body, "wait" + std::to_string(i));
            EXPECT_EQ(outs[i]->thread, std::this_thread::get_id());
        }
        EXPECT_EQ(client()->pendingCount(), 0u);
    }
    // The connection of the first transfer served the later ones.
    auto seen = server_->seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1].remotePort == seen[0].remotePort || seen[2].remotePort == seen[0].remotePort);
}

TEST_F(HttpClientIdleWaitTest, APostFromAnotherThreadEndsTheWaitWhileATransferIsOut) {
    auto held = post("/hold", "h");
    ASSERT_TRUE(waitUntil([&] { return server_->heldCount() == 1; }));
    pump(1);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        bool ran = false;
        std::thread poster([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 2));
            engine::runOnMainThread([&ran] { ran = true; });
        });
        double took = 0;
        EXPECT_TRUE(waitForWork(20, took));
        // The server holds the reply back for 5 s at most: a wait that the
        // post did not end lasts until then.
        EXPECT_LT(took, 2.5) << "the post did not end the wait";
        poster.join();
        pump(1);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(held->done);
        EXPECT_EQ(client()->liveTransferCount(), 1u);
    }
    server_->release();
    ASSERT_TRUE(finish(held));
    EXPECT_EQ(held->body, "late");
}

TEST_F(HttpClientIdleWaitTest, ATransferStillOutWhenTheWaitEndsCompletesWithoutTheMainThreadWaiting) {
    auto held = post("/hold", "h");
    ASSERT_TRUE(waitUntil([&] { return server_->heldCount() == 1; }));
    pump(1);
    double took = 0;
    EXPECT_FALSE(waitForWork(0.05, took)) << "the wait ended with nothing to do";
    EXPECT_GE(took, 0.05);
    server_->release();
    // Nobody waits in waitForWork now: the reply is read on the worker.
    ASSERT_TRUE(waitUntil([&] { return queue()->pending() > 0; })) << "the transfer stopped with the wait";
    EXPECT_FALSE(held->done);
    pump(1);
    ASSERT_TRUE(held->done);
    EXPECT_EQ(held->body, "late");
}

// After a wait that its reply ended, the main thread is expected to wait for
// the next reply too; when it does not, the next transfer still ends without
// it, a reply or a timeout alike, soon after it is due.
TEST_F(HttpClientIdleWaitTest, ATransferSentAfterAnAnsweredWaitCompletesWithoutTheMainThreadWaiting) {
    struct Case {
        const char* name;
        const char* path;
        double readTimeout;
        int error;         // libcurl's code for the transfer
        const char* body;  // the reply, when it comes
        double within;     // seconds from the send to the completion at most
    };
    // The held reply comes after 5 s: a timeout not run by anybody ends later,
    // and a reply not read by anybody never comes. Half of that leaves a busy
    // machine room for a loopback reply.
    for (const Case& c :
         {Case{"reply", "/echo", 15, 0, "next", 2.5}, Case{"read timeout", "/hold", 0.3, 28, "", 2.5}}) {
        SCOPED_TRACE(c.name);
        auto first = post("/echo", "first");
        double took = 0;
        ASSERT_TRUE(waitForWork(20, took));
        pump(1);
        ASSERT_TRUE(first->done);
        client()->setTimeoutForRead(c.readTimeout);
        auto start = Clock::now();
        auto next = post(c.path, "next");
        ASSERT_TRUE(waitUntil([&] { return queue()->pending() > 0; })) << "the transfer never ended";
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), c.within);
        EXPECT_FALSE(next->done);
        pump(1);
        ASSERT_TRUE(next->done);
        EXPECT_EQ(next->error, c.error) << next->errorText;
        if (c.error == 0) {
            EXPECT_EQ(next->body, c.body);
        }
    }
}

TEST_F(HttpClientIdleWaitTest, AReadTimeoutEndsTheWait) {
    client()->setTimeoutForConnect(30);
    client()->setTimeoutForRead(0.3);
    // The timeout runs from the transfer's start, which may come well before
    // the wait on a busy machine: the wait is measured from the send.
    const auto sent = Clock::now();
    auto held = post("/hold", "h");
    double took = 0;
    ASSERT_TRUE(waitForWork(20, took));
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - sent).count(), 0.25) << "the wait ended before the timeout";
    // Else the wait lasts until the server lets the reply go (5 s).
    EXPECT_LT(took, 2.5) << "the timeout did not end the wait";
    pump(1);
    ASSERT_TRUE(held->done);
    EXPECT_EQ(held->error, 28) << held->errorText;
    // The connection of the transfer that timed out is closed; the next one works.
    auto next = post("/echo", "after");
    ASSERT_TRUE(waitForWork(20, took));
    pump(1);
    ASSERT_TRUE(next->done);
    EXPECT_EQ(next->body, "after");
}

TEST_F(HttpClientIdleWaitTest, TheClientInstallsItsWaitWhileItLives) {
    client();
    EXPECT_TRUE(queue()->hasIdleWait());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        host::stopTransfers();
        EXPECT_FALSE(queue()->hasIdleWait());
        // The queue sleeps by itself again (a wait left installed would be
        // called on the destroyed client).
        double took = 0;
        EXPECT_FALSE(waitForWork(0.03, took));
        EXPECT_GE(took, 0.03);
        auto out = post("/echo", "new client");
        EXPECT_TRUE(queue()->hasIdleWait());
        ASSERT_TRUE(waitForWork(20, took));
        pump(1);
        ASSERT_TRUE(out->done);
        EXPECT_EQ(out->body, "new client");
    }
}

TEST_F(HttpClientTest, NullRequestsAndRequestsWithoutCallbacksAreHarmless) {
    engine::LogCapture logs;
    client()->send(nullptr);
    EXPECT_TRUE(logs.contains("null request"));
    auto* silent = HttpRequest::create();
    silent->setRequestType(HttpRequest::Type::Post);
    silent->setUrl(server_->url("/echo"));
    silent->setRequestData("quiet");
    client()->send(silent);
    ASSERT_TRUE(pumpUntil([&] { return client()->pendingCount() == 0; }));
    EXPECT_EQ(server_->seen().back().body, "quiet");
}

}  // namespace
