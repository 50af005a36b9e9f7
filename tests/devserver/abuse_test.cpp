// The local server holds under clients that misbehave: slow senders hold no
// worker and are closed when their request is late, one address holds only
// so many connections, a body without a length or over the limit is refused
// at once, the request log stays bounded, and the control routes exist only
// when the server is started with them.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "RawSocket.h"
#include "core/DevServer.h"
#include "core/Form.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"

namespace {

using devservertest::answerStatus;
using devservertest::closedByPeer;
using devservertest::connectTo;
using devservertest::exchange;
using devservertest::sendAll;

class AbuseTest : public ::testing::Test {
protected:
    void start(devserver::ServerOptions options = {}) {
        server = std::make_unique<devserver::Server>(devserver::GameState{}, std::move(options));
        ASSERT_TRUE(server->start(0));
    }
    void TearDown() override {
        for (int fd : fds) ::close(fd);
        if (server) server->stop();
    }
    int open(double timeoutSeconds = 10.0) {
        int fd = connectTo(server->port(), timeoutSeconds);
        if (fd >= 0) fds.push_back(fd);
        return fd;
    }
    // A real client's ping, on a connection of its own.
    bool ping() {
        httplib::Client c("127.0.0.1", server->port());
        c.set_connection_timeout(10, 0);
        c.set_read_timeout(10, 0);
        auto r = c.Post("/__ping", "", "text/plain");
        return r && r->body == "1#pong";
    }

    std::unique_ptr<devserver::Server> server;
    std::vector<int> fds;
};

// A hundred clients that send a request a byte at a time hold no worker: a
// real client is answered meanwhile, and each slow one is closed once its
// request has taken longer than the request limit.
TEST_F(AbuseTest, SlowClientsHoldNoWorkerAndAreClosedWhenLate) {
    devserver::ServerOptions options;
    options.http.requestMs = 1500;
    options.http.maxWorkers = 4;
    options.http.connectionsPerAddress = 200;
    start(options);
    const std::string request = "POST /__ping HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    std::vector<int> slow;
    for (int i = 0; i < 100; ++i) {
        int fd = open();
        ASSERT_GE(fd, 0);
        slow.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread dribbler([&] {
        for (size_t at = 0; at + 1 < request.size() && !stop; ++at) {
            for (int fd : slow) sendAll(fd, request.substr(at, 1));
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return rounds >= 2; }, 30.0));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(ping()) << "ping " << i << " while the slow clients send";
    // Late: each is answered 408 and closed, long before its request would end.
    for (int fd : slow) EXPECT_EQ(answerStatus(fd), 408);
    stop = true;
    dribbler.join();
    EXPECT_TRUE(ping());
}

// One address holds at most so many connections: a new one closes the
// longest idle of them, or is closed itself when all of them are sending.
TEST_F(AbuseTest, OneAddressHoldsOnlySoManyConnections) {
    devserver::ServerOptions options;
    options.http.connectionsPerAddress = 4;
    start(options);
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(open());
        ASSERT_TRUE(exchange(idle.back(), "__ping", "1#pong"));
    }
    int fifth = open();
    ASSERT_TRUE(exchange(fifth, "__ping", "1#pong")) << "the longest idle made room";
    EXPECT_TRUE(closedByPeer(idle[0]));

    // Four connections in the middle of a request: a fifth finds no room.
    for (int fd : {idle[1], idle[2], idle[3], fifth}) ASSERT_TRUE(sendAll(fd, "POST /__ping HTTP/1.1\r\n"));
    int refused = open();
    ASSERT_GE(refused, 0);
    EXPECT_TRUE(closedByPeer(refused));
}

// What cannot be taken is refused at once, well before the request limit
// (here a minute) could end it, and the connection closed.
struct RefusalCase {
    const char* name;
    std::string request;
    int status;
};

class RefusedRequestTest : public AbuseTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedRequestTest, IsAnsweredAtOnce) {
    devserver::ServerOptions options;
    options.http.requestMs = 60000;
    options.http.maxBodyBytes = 1000;
    options.http.maxHeaderBytes = 2000;
    start(options);
    int fd = open(30.0);
    ASSERT_TRUE(sendAll(fd, GetParam().request));
    EXPECT_EQ(answerStatus(fd), GetParam().status);
    EXPECT_TRUE(closedByPeer(fd));
    EXPECT_EQ(server->requestCount(), 0u);
    EXPECT_TRUE(ping());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedRequestTest,
    ::testing::Values(
        RefusalCase{"PostWithoutALength", "POST /__ping HTTP/1.1\r\nHost: x\r\n\r\nuserid=1", 411},
        RefusalCase{"ChunkedBody", "POST /__ping HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
                    411},
        RefusalCase{"BodyOverTheLimit", "POST /__ping HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n", 413},
        RefusalCase{"LengthThatIsNoNumber", "POST /__ping HTTP/1.1\r\nHost: x\r\nContent-Length: 1e3\r\n\r\n", 400},
        RefusalCase{"TwoLengths",
                    "POST /__ping HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        RefusalCase{"HeadersOverTheLimit", "GET /__ping HTTP/1.1\r\nX-Long: " + std::string(2100, 'a'), 431}),
    testsupport::caseNames(&RefusalCase::name));

// Huge bodies leave nothing behind: over the limit they are refused unread,
// under it the request log keeps only their start, and only the most recent
// requests.
TEST_F(AbuseTest, TheRequestLogStaysBounded) {
    devserver::ServerOptions options;
    options.requestLogEntries = 10;
    options.requestLogBodyBytes = 64;
    start(options);
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(10, 0);
    const std::string huge(5 * 1024 * 1024, 'x');
    for (int i = 0; i < 20; ++i) {
        auto r = c.Post("/User/GetInfo", "userid=1&pwd=" + huge, "application/x-www-form-urlencoded");
        EXPECT_TRUE(!r || r->status == 413) << "refused";
    }
    EXPECT_EQ(server->requestCount(), 0u);

    // (A form body over 8 KB is refused by the request parser itself.)
    const std::string large = "userid=1&pwd=" + std::string(7000, 'p') + "&key=3";
    auto r = c.Post("/User/GetInfo", large, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "0#99") << "the route still read the whole body";
    auto seen = server->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rawBody, large.substr(0, 64));
    EXPECT_EQ(seen[0].bodySize, large.size());
    size_t kept = 0;
    for (const auto& [key, value] : seen[0].params) kept += key.size() + value.size();
    EXPECT_LE(kept, 64u);

    for (int i = 0; i < 25; ++i) ASSERT_TRUE(c.Post("/__ping", "n=" + std::to_string(i), "text/plain"));
    seen = server->requests();
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.front().rawBody, "n=15") << "the oldest went first";
    EXPECT_EQ(seen.back().rawBody, "n=24");
}

TEST_F(AbuseTest, TheControlRoutesExistOnlyWhenTurnedOn) {
    start();
    httplib::Client c("127.0.0.1", server->port());
    auto queued = c.Post("/__control/queue", "path=__ping&body=1%23scripted", "application/x-www-form-urlencoded");
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->status, 404);
    EXPECT_EQ(server->scriptedRepliesLeft("__ping"), 0u);
    for (const char* path : {"/__control/requests", "/__control/release", "/__control/reset"}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
    }
    EXPECT_TRUE(ping()) << "not scripted";
}

// Turned on, the request list masks what the game's log masks.
TEST_F(AbuseTest, TheRequestListMasksPasswordsAndPurchaseData) {
    devserver::ServerOptions options;
    options.controlRoutes = true;
    start(options);
    httplib::Client c("127.0.0.1", server->port());
    const struct {
        const char* path;
        const char* body;
        const char* listed;
    } cases[] = {
        {"User/GetInfo", "userid=7&pwd=s%26cret&clientver=2&key=1", "userid=7&pwd=********&clientver=2&key=1"},
        {"User/AddGold", "userid=7&pwd=p&data=receipt&key=1", "userid=7&pwd=*&data=*******&key=1"},
        {"User/GooglePay", "pwd=p&inapp_purchase_data=%7B%7D&inapp_data_signature=sig",
         "pwd=*&inapp_purchase_data=******&inapp_data_signature=***"},
        {"User/binddevice", "token=abc&data=kept", "token=***&data=kept"},
    };
    std::string expected;
    for (const auto& k : cases) {
        ASSERT_TRUE(c.Post((std::string("/") + k.path).c_str(), k.body, "application/x-www-form-urlencoded"));
        expected += std::string(k.path) + "\t" + k.listed + "\n";
    }
    auto list = c.Get("/__control/requests");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, expected);
    EXPECT_EQ(server->requests()[0].params.at("pwd"), "s&cret") << "in process, the log is whole";
}

}  // namespace
