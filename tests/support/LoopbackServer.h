// A real HTTP server on 127.0.0.1 for tests and benchmarks that exercise the
// network path end to end.
//
// The routes are registered by the function given to the constructor (with
// `on`), before the server starts accepting; the server binds a free port,
// then accepts on its own thread until it is destroyed. Every request that
// reached a handler is recorded (method, path, body, headers, the client's
// port) in arrival order, before the handler runs.
//
// A handler may call `hold()` to keep its answer back until `release()` (or
// the server's destruction, or a bound of a few seconds), which lets a test
// keep a transfer in flight or let a client's timeout expire.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackServer {
public:
    struct Seen {
        std::string method;
        std::string path;
        std::string body;
        int remotePort = -1;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    explicit LoopbackServer(const std::function<void(LoopbackServer&)>& routes);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Registers a handler for a method ("GET", "POST", "PUT", "DELETE" or "*"
    // for all four) and a path pattern; only while the routes function runs.
    void on(const std::string& method, const std::string& pattern, httplib::Server::Handler handler);
    httplib::Server& raw() { return server_; }

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (path starts with '/').
    std::string url(const std::string& path) const;

    // Requests recorded so far (a copy, thread-safe).
    std::vector<Seen> seen() const;
    size_t seenCount() const;

    // Called from a handler: blocks it until release(), destruction or `maxSeconds`.
    void hold(double maxSeconds = 5.0);
    // Handlers currently blocked in hold().
    int heldCount() const;
    void release();

private:
    void record(const httplib::Request& req);
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<Seen> seen_;
    int held_ = 0;
    bool releasing_ = false;
};

// A loopback port with nothing listening on it (bound once, then closed).
int unusedLoopbackPort();

// A loopback port whose listener never accepts and whose backlog is already
// full, so a new connection attempt neither completes nor is refused: what a
// client sees of a host that does not answer.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = -1;
    std::vector<int> fillers_;
};

}  // namespace testsupport
