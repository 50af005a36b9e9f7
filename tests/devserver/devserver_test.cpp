// The local game server's own behaviour: form decoding, scripted replies,
// route fallbacks, the control interface and scenarios.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unzip.h>

#include <filesystem>
#include <future>
#include <thread>
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "RawSocket.h"
#include "core/DevServer.h"
#include "core/Form.h"
#include "core/HttpServer.h"
#include "core/PlayerState.h"
#include "support/PumpUntil.h"
#include "core/UpdatePackages.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/PumpUntil.h"

namespace {

// A form body and the exact map it has to decode to.
struct DecodeCase {
    const char* body;
    std::map<std::string, std::string> expected;
};

// Pairs are split before their escapes are decoded, so %26 and %3D can stand inside a value. Empty
// pairs are skipped, a key without '=' gets an empty value, and a broken escape such as %zz or a
// cut-off %4 stays as it was written.
TEST(DevServerForm, DecodesBodies) {
    const std::vector<DecodeCase> cases = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"name=%E5%90%8D&x=a%26b%3Dc", {{"name", "名"}, {"x", "a&b=c"}}},
        {"plus=a+b&pct=100%25", {{"plus", "a b"}, {"pct", "100%"}}},
        {"&&lonely&k=", {{"lonely", ""}, {"k", ""}}},
        {"bad=%zz%4", {{"bad", "%zz%4"}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(devserver::parseForm(c.body), c.expected) << c.body;
    // Encoding has to cover the form's own separators, the space, '%', '+' and UTF-8 bytes, or the
    // text would not come back unchanged.
    EXPECT_EQ(devserver::percentDecode(devserver::percentEncode("a&b=c %#+名")), "a&b=c %#+名");
}

// The control routes over HTTP are on for these tests, as hollin-devserver
// --control turns them on.
devserver::ServerOptions withControlRoutes() {
    devserver::ServerOptions options;
    options.controlRoutes = true;
    return options;
}

// Runs a real server on the loopback address and talks to it over HTTP, while the tests also reach
// into the same server object to queue replies and read what it recorded.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port. The number is known only after the start, so
        // the client is created afterwards.
        ASSERT_TRUE(server.start(0));
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        // Five seconds without data fail the request instead of hanging the test.
        client->set_read_timeout(5, 0);
    }
    // Adds the leading slash here, because the queue and the request records name paths without
    // it.
    httplib::Result post(const std::string& path, const std::string& body) {
        return client->Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded");
    }
    // Declared before the client, so the client is destroyed first and the server outlives it.
    devserver::Server server{{}, withControlRoutes()};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(DevServerTest, ScriptedRepliesComeFirstAndInOrder) {
    server.queueReply("User/GetInfo", "1#first");
    // An empty body with status 500 plays a server error between two normal answers.
    server.queueReply("User/GetInfo", devserver::ScriptedReply{"", 500});
    auto r1 = post("User/GetInfo", "userid=7&key=1");
    auto r2 = post("User/GetInfo", "userid=7&key=2");
    auto r3 = post("User/GetInfo", "userid=7&key=3");
    ASSERT_TRUE(r1 && r2 && r3);
    EXPECT_EQ(r1->status, 200);
    EXPECT_EQ(r1->body, "1#first");
    EXPECT_EQ(r2->status, 500);
    EXPECT_EQ(r3->status, 200) << "the route answers once the scripted replies are used up";
    // No account was set up, so the real route has nobody to match userid 7 with.
    EXPECT_EQ(r3->body, "0#99") << "the route refuses unknown credentials";

    auto seen = server.requestsTo("User/GetInfo");
    // Requests answered from the script are recorded just like the one the route answered.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].params.at("userid"), "7");
    EXPECT_EQ(seen[2].rawBody, "userid=7&key=3");
}

TEST_F(DevServerTest, DroppedConnectionFailsTheTransfer) {
    // The fields are the body, the status, the delay in milliseconds and whether to drop the
    // connection.
    server.queueReply("x", devserver::ScriptedReply{"1#never", 200, 0, true});
    auto r = post("x", "");
    // A dropped connection may give no result at all; the check of r comes first so that its body
    // is read only when there is one.
    EXPECT_FALSE(r && r->body == "1#never");
}

TEST_F(DevServerTest, ControlInterfaceOverHttp) {
    // Both values are percent-encoded because the '&' in 1#a&b would otherwise end the body field
    // early.
    auto q = post("__control/queue",
                  "path=" + devserver::percentEncode("User/Ping") + "&body=" + devserver::percentEncode("1#a&b"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->body, "ok");
    auto r = post("User/Ping", "k=v");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "1#a&b");
    auto list = client->Get("/__control/requests");
    ASSERT_TRUE(list);
    // The list has one line for each request: the path, a tab and the raw body.
    EXPECT_EQ(list->body, "User/Ping\tk=v\n") << "control calls are not recorded as game requests";
    post("__control/reset", "");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DevServerTest, AHeldReplyWaitsUntilReleasedOrTheServerStops) {
    // Queued over the control interface; released by it or in-process, or
    // ended by the stop. A release returns once the answer has left its hold,
    // so that a caller going on at once never finds it still counted as held.
    enum End { ByControl, ByCall, ByStop };
    // The stop comes last because the server is not started again for another round.
    for (End end : {ByControl, ByCall, ByStop}) {
        SCOPED_TRACE(end == ByControl ? "released by control" : end == ByCall ? "released" : "stopped");
        // The body is 1#late with its '#' written as %23; hang=1 keeps the answer back until it is
        // released.
        ASSERT_TRUE(post("__control/queue", "path=User%2FHang&body=1%23late&hang=1"));
        std::promise<httplib::Result> answer;
        // The asker blocks until its answer comes, so it has its own thread and its own client;
        // the fixture's client stays free to send the release.
        std::thread asker([this, &answer] {
            httplib::Client own("127.0.0.1", server.port());
            own.set_read_timeout(10, 0);
            answer.set_value(own.Post("/User/Hang", "", "application/x-www-form-urlencoded"));
        });
        // The release must not be sent before the request has reached its hold, or there would be
        // nothing to release yet.
        ASSERT_TRUE(testsupport::waitUntil([this] { return server.heldReplies() == 1; }));
        auto result = answer.get_future();
        // The request is already counted as held; this shows that no answer reaches the asker in
        // the meantime.
        EXPECT_EQ(result.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "held";
        if (end == ByControl) {
            ASSERT_TRUE(post("__control/release", ""));
            EXPECT_EQ(server.heldReplies(), 0u) << "released when the control call is answered";
        } else if (end == ByCall) {
            server.releaseHeldReplies();
            EXPECT_EQ(server.heldReplies(), 0u) << "released when the call returns";
        } else {
            server.stop();
        }
        // The thread uses the promise and the server, so it has to end before this round's
        // variables go away.
        asker.join();
        auto r = result.get();
        // After a stop the asker may get an error or some answer, so only the two releases promise
        // the body.
        if (end != ByStop) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->body, "1#late");
        }
        EXPECT_EQ(server.heldReplies(), 0u);
    }
}

TEST_F(DevServerTest, ControlQueueTakesStatusesAndDelaysOnlyWithinTheirLimits) {
    // An empty status or delay means that the field is left out of the request, not sent empty.
    struct Case {
        const char* status;
        const char* delayMs;
        bool accepted;
    };
    // Accepted are statuses from 100 to 599 and delays from 0 to 600000 ms, each tried at its
    // edges and just outside. 4294967496 is 2^32 + 200 and would turn into a valid 200 if it were
    // cut to 32 bits; the twenty nines do not fit 64 bits either. Signs, spaces, letters after the
    // digits and exponents are refused too.
    const std::vector<Case> cases = {
        {"", "", true},
        {"100", "", true},
        {"599", "0", true},
        {"503", "600000", true},
        {"99", "", false},
        {"600", "", false},
        {"0", "", false},
        {"-200", "", false},
        {"abc", "", false},
        {"200x", "", false},
        {" 200", "", false},
        {"4294967496", "", false},
        {"99999999999999999999", "", false},
        {"200", "-1", false},
        {"200", "600001", false},
        {"200", "1e3", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string("status '") + c.status + "' delay '" + c.delayMs + "'");
        // A path for each case keeps a reply queued by one from being counted for the next.
        std::string path = "case" + std::to_string(i);
        std::string body = "path=" + path + "&body=1%23x";
        // The status is encoded so that the leading space of one case reaches the server as part
        // of the value.
        if (*c.status) body += std::string("&status=") + devserver::percentEncode(c.status);
        if (*c.delayMs) body += std::string("&delay_ms=") + c.delayMs;
        auto r = post("__control/queue", body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.accepted ? 200 : 400);
        // Looks at the queue instead of asking for the reply, so the case with the ten-minute
        // delay does not have to be waited out.
        EXPECT_EQ(server.scriptedRepliesLeft(path), c.accepted ? 1u : 0u);
    }
    // Accepting a status is not enough; this one is fetched to show that it is really sent.
    post("__control/queue", "path=answer&body=1%23x&status=503");
    auto r = post("answer", "");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
}

// The clock control moves time on for every route: the login record's
// server time, from a fixed clock, and each move adds to the last.
TEST_F(DevServerTest, TheClockControlMovesTheServerClockOn) {
    server.withState([](devserver::GameState& s) {
        s.fixedNow = 1700020800;
        s.accounts.emplace("100001", devserver::Account("100001", "p"));
    });
    // Logs in and returns the record's field 13, counted from 0. A refused login or a short record
    // gives a readable text instead, which then shows up in the failed comparison.
    auto loginClock = [this] {
        auto r = post("User/GetInfo", "userid=100001&pwd=p");
        if (!r || r->body.compare(0, 2, "1#") != 0) return std::string("(no record)");
        std::vector<std::string> fields;
        // The extra '%' closes the last field, so the loop needs no special case for it: a%b
        // becomes a%b% and gives a and b.
        std::string rest = r->body.substr(2) + "%";
        for (size_t at = 0, end; (end = rest.find('%', at)) != std::string::npos; at = end + 1)
            fields.push_back(rest.substr(at, end - at));
        return fields.size() > 13 ? fields[13] : std::string("(short record)");
    };
    EXPECT_EQ(loginClock(), "1700020800");
    auto moved = post("__control/clock", "advance=3600");
    ASSERT_TRUE(moved);
    // The answer names the new time: 1700020800 + 3600 = 1700024400.
    EXPECT_EQ(moved->body, "ok 1700024400");
    EXPECT_EQ(loginClock(), "1700024400");
    ASSERT_TRUE(post("__control/clock", "advance=60"));
    // 60 seconds on top of the first move, not on top of the starting time.
    EXPECT_EQ(loginClock(), "1700024460") << "moves add up";
}

class DevServerClockRefusalTest : public DevServerTest, public ::testing::WithParamInterface<const char*> {};

// Besides the status 400, the clock is read back from the state, so a move that was applied and
// then refused would be noticed.
TEST_P(DevServerClockRefusalTest, AMoveOutOfRangeIsRefusedAndTheClockStays) {
    server.withState([](devserver::GameState& s) { s.fixedNow = 1700020800; });
    auto r = post("__control/clock", GetParam());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    int64_t now = 0;
    server.withState([&](devserver::GameState& s) { now = devserver::serverNow(s); });
    EXPECT_EQ(now, 1700020800);
}

// Missing, empty, zero, negative, not a plain number, 366 days and one second, and a number too
// large for 64 bits.
INSTANTIATE_TEST_SUITE_P(DevServer, DevServerClockRefusalTest,
                         ::testing::Values("", "advance=", "advance=0", "advance=-3600", "advance=1h",
                                           "advance=31622401", "advance=99999999999999999999"),
                         testsupport::caseNames());

TEST_F(DevServerTest, ScenarioRepliesAndRoutes) {
    devserver::GameState state;
    // The unknown key does not make the scenario fail.
    ASSERT_TRUE(devserver::parseScenario(
        R"({"accounts":[{"userid":"100001","pwd":"p"}],"replies":{"user/Getannouncement":"1#hello#world"},
            "push":["1$a"],"unknown":true})",
        state));
    EXPECT_EQ(state.accounts.at("100001").password, "p");
    // The same state is passed to the broken scenario on purpose: the announcement loaded before
    // must still be answered below.
    EXPECT_FALSE(devserver::parseScenario("{broken", state));
    server.withState([&](devserver::GameState& s) { s = state; });
    auto r = post("user/Getannouncement", "");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "1#hello#world");
    auto ping = post("__ping", "");
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->body, "1#pong");
}

// The names of a zip's entries, in archive order.
std::vector<std::string> zipEntryNames(const std::string& bytes) {
    const std::string file = testsupport::makeTempDir("zipnames") + "p.zip";
    // The unzip library opens a path, so the bytes go to a file first. The stream is a temporary
    // and closes at the end of this statement, which completes the file before it is opened.
    std::ofstream(file, std::ios::binary) << bytes;
    std::vector<std::string> names;
    unzFile zip = unzOpen64(file.c_str());
    // Bytes that are no zip give an empty list, which fails the caller's comparison.
    if (!zip) return names;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512] = {};
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(zip);
    return names;
}

TEST_F(DevServerTest, AScenarioOffersAnUpdateBuiltFromAPackageFolder) {
    const std::string dir = testsupport::makeTempDir("scenario");
    // The package folder is written relative to the scenario's own folder, so loading has to
    // resolve it from there and not from the working directory.
    const std::string packages =
        std::filesystem::relative(std::string(HOLLIN_TEST_DATA_DIR) + "/update", dir).generic_string();
    std::ofstream(dir + "s.json") << R"({"update":{"dataVersion":2,"imageVersion":3,"size":4096,"packages":")"
                                  << packages << R"("}})";
    devserver::GameState state;
    std::string error;
    ASSERT_TRUE(devserver::loadScenario(dir + "s.json", state, &error)) << error;
    server.withState([&](devserver::GameState& s) { s = state; });

    auto version = client->Get("/version?ver=1&platform=android");
    ASSERT_TRUE(version);
    // The data version, the image version and the size, as the scenario gives them.
    EXPECT_EQ(version->body, "2#3#4096");
    auto seen = server.requestsTo("version");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].query, "ver=1&platform=android");
    EXPECT_EQ(seen[0].params.at("ver"), "1");

    auto data = client->Get("/download/xml.zip");
    ASSERT_TRUE(data);
    EXPECT_EQ(zipEntryNames(data->body), (std::vector<std::string>{"Data/", "Data/t_notice.xml", "Language.xml"}));
    auto image = client->Get("/download/android/3.zip");
    ASSERT_TRUE(image);
    // The folders have entries of their own, each listed before what lies inside it.
    EXPECT_EQ(zipEntryNames(image->body), (std::vector<std::string>{"Loading/", "Loading/deep/", "Loading/deep/nested/",
                                                                    "Loading/deep/nested/icon.png"}));
    // Asks for everything from byte 10 on, as a resumed download does; the answer must be partial
    // content that continues the full file exactly.
    auto rest = client->Get("/download/xml.zip", {{"Range", "bytes=10-"}});
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->status, 206);
    EXPECT_EQ(rest->body, data->body.substr(10));
    // Only image version 3 is offered, so the path for version 4 does not exist.
    auto missing = client->Get("/download/android/4.zip");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // Without a size the offer names the image packages' kilobytes.
    devserver::UpdateOffer computed;
    ASSERT_TRUE(devserver::loadUpdatePackages(std::string(HOLLIN_TEST_DATA_DIR) + "/update", computed));
    size_t imageBytes = 0;
    for (const auto& [path, zip] : computed.packages)
        if (path.rfind("download/android/", 0) == 0) imageBytes += zip.size();
    // Rounds up to whole kilobytes: 1024 bytes give 1 and 1025 give 2.
    EXPECT_EQ(computed.size, static_cast<int64_t>((imageBytes + 1023) / 1024));
    EXPECT_FALSE(devserver::loadUpdatePackages(dir + "absent", computed));
}

TEST_F(DevServerTest, WithoutAnOfferTheVersionCheckAnnouncesNothing) {
    auto version = client->Get("/version?ver=0&platform=android");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->body, "0#0#0");
}

}  // namespace

namespace {

// A server stopped straight after it started must not hang the stop.
TEST(DevServerLifecycle, StopRightAfterStart) {
    // Whether the stop meets the server still starting depends on timing, so the pair is repeated.
    for (int i = 0; i < 20; ++i) {
        devserver::Server server;
        ASSERT_TRUE(server.start(0));
        server.stop();
    }
}

// A stop ends a scripted wait at once instead of waiting it out (the test
// would otherwise hang for ten minutes).
TEST(DevServerLifecycle, StopEndsAScriptedDelayInFlight) {
    devserver::Server server;
    ASSERT_TRUE(server.start(0));
    server.queueReply("slow", devserver::ScriptedReply{"1#late", 200, 600000});
    std::thread client([&] {
        httplib::Client c("127.0.0.1", server.port());
        // The client waits as long as the scripted delay of 600000 ms, so its own timeout does not
        // end the request early and hide a stop that failed to.
        c.set_read_timeout(600, 0);
        c.Post("/slow", "", "text/plain");
    });
    // The request is counted before its delay is over, so the stop below meets it in flight.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount() == 1; }));
    server.stop();
    client.join();
}

using devservertest::closedByPeer;
using devservertest::connectTo;
using devservertest::exchange;

TEST(DevServerConnections, ManyIdleConnectionsDoNotStarveARealClient) {
    devserver::Server server;
    ASSERT_TRUE(server.start(0));
    // Half of them never send a byte; the others send one request and keep
    // their connection open without a second.
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        int fd = connectTo(server.port(), 3.0);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        // Odd connections, 100 of the 200, make one exchange and then stay open; the even ones
        // stay silent from the start.
        if (i % 2) {
            ASSERT_TRUE(exchange(fd, "__ping", "1#pong")) << "connection " << i;
        }
    }
    httplib::Client real("127.0.0.1", server.port());
    // Short timeouts turn a starved client into a failed request within seconds.
    real.set_connection_timeout(3, 0);
    real.set_read_timeout(3, 0);
    for (int i = 0; i < 3; ++i) {
        auto r = real.Post("/__ping", "", "text/plain");
        ASSERT_TRUE(r) << "the real client got no answer";
        EXPECT_EQ(r->body, "1#pong");
    }
    // Closed only after the real client has its answers, so all 200 were open while it asked.
    for (int fd : idle) ::close(fd);
    server.stop();
}

// Uses the HTTP server class directly, because the idle limit is set through its own limits.
TEST(DevServerConnections, SilentConnectionsCloseAfterTheIdleLimitAndLiveOnesAreReused) {
    devserver::HttpServer::Limits limits;
    limits.idleMs = 1000;
    devserver::HttpServer http(limits);
    http.Post("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("1#x", "text/plain"); });
    int port = http.bindLoopback(0);
    ASSERT_GT(port, 0);
    // Listening blocks, so it gets a thread. The port is bound before that, which lets the
    // connections below be made without waiting for the thread.
    std::thread accept([&] { http.listen_after_bind(); });

    // One connection carries several requests, each after the last answer.
    std::vector<int> fds{connectTo(port, 5.0)};
    ASSERT_GE(fds[0], 0);
    // All three requests use one socket, which works only if the server keeps it open after an
    // answer.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(exchange(fds[0], "x", "1#x")) << "request " << i;
    // A burst of connections that never send a byte.
    for (int i = 0; i < 50; ++i) {
        fds.push_back(connectTo(port, 5.0));
        ASSERT_GE(fds.back(), 0);
    }
    // The test closes nothing itself here; the count reaches zero only when the server has ended
    // all 51 connections.
    ASSERT_TRUE(testsupport::waitUntil([&] { return http.openConnections() == 0; }));
    for (int fd : fds) {
        // Checks the same from the client's side: each socket must see the other end closed.
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
    }
    // The stop makes the listening call return; joining first would wait for ever.
    http.stop();
    accept.join();
}

}  // namespace
