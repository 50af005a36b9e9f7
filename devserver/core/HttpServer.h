// The HTTP side of the local game server: cpp-httplib's request parsing and
// routing, with connections handled here.
//
// - One poller thread holds every connection that is not being answered, and
//   reads what its clients send. Only a request that has arrived whole (its
//   headers and the body its Content-Length names) is handed to a worker, so
//   a slow client holds no worker however slowly it sends: a request must
//   arrive whole within the request limit of its first byte, or the
//   connection is closed (HTTP 408). A connection that stays silent between
//   requests for the idle limit is closed.
// - Requests the server cannot take are refused by the poller at once and the
//   connection closed: a body without a Content-Length (a POST without one,
//   or a chunked body; HTTP 411), a body over the body limit (413), headers
//   over the header limit (431) or malformed (400). An "Expect: 100-continue"
//   is answered by the poller.
// - One client address holds at most so many connections: a new one beyond
//   that closes the address's longest idle connection, or is closed itself
//   when none of them is idle.
// - Workers are started as they are needed, up to a cap, so slow handlers
//   (scripted delays) do not hold back the others. A worker answers the
//   requests the connection has sent whole and hands it back to the poller.
// - An answer is collected whole and sent in one write on a socket with
//   TCP_NODELAY: headers and body leave together, with no wait for the
//   client's acknowledgement in between.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/HttpLimits.h"

namespace devserver {

// How far a connection's buffered bytes make a request.
enum class RequestFraming {
    Incomplete,       // more bytes are to come
    Complete,         // a whole request (headers and body) is buffered
    NoLength,         // a body without a Content-Length (411)
    TooLarge,         // a body over the limit (413)
    HeadersTooLarge,  // headers over the limit (431)
    Malformed,        // a Content-Length that is no number, or two that differ (400)
};

struct RequestFrame {
    RequestFraming framing = RequestFraming::Incomplete;
    size_t size = 0;               // Complete: the request's bytes, headers and body
    bool headersComplete = false;  // the blank line after the headers has arrived
    // The "Expect: 100-continue" line, [expectBegin, expectEnd) with its line
    // break, when the headers have one (expectEnd 0 otherwise).
    size_t expectBegin = 0, expectEnd = 0;
};

// Reads the start of `input` as an HTTP/1.1 request.
RequestFrame frameRequest(const std::string& input, const HttpLimits& limits);

class HttpServer : public httplib::Server {
public:
    using Limits = HttpLimits;

    explicit HttpServer(Limits limits);
    HttpServer() : HttpServer(Limits{}) {}
    // Closes every connection and joins the poller and the workers. Call
    // stop() and let the accept loop end first.
    ~HttpServer() override;

    // Binds 127.0.0.1:port (0 picks a free port) with a listen queue long
    // enough for bursts of connections; the port, or -1.
    int bindLoopback(int port);

    // Connections accepted and not closed yet, held by the poller or being served.
    size_t openConnections() const { return open_.load(); }
    size_t workerCount() const;

private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    // Called by the accept loop for each new connection: hands it to the poller.
    bool process_and_close_socket(socket_t sock) override;

    void park(std::unique_ptr<Connection> connection);
    void close(std::unique_ptr<Connection> connection);
    // Sends a short final answer with this status and closes the connection.
    void refuse(std::unique_ptr<Connection> connection, int status);
    void pollLoop();
    void workerLoop();
    // Reads what the client sent; false when it closed or failed.
    bool receive(Connection& connection);
    // A connection beyond its address's limit: makes room, or closes it.
    void admit(std::unique_ptr<Connection> connection, std::vector<std::unique_ptr<Connection>>& held);
    // Answers the requests the connection has sent whole; false when it is to be closed.
    bool serve(Connection& connection);
    void wakePoller();

    const Limits limits_;
    int stopPipe_[2] = {-1, -1};  // readable once the server stops
    int wakePipe_[2] = {-1, -1};  // wakes the poller for new connections

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Connection>> arriving_;  // for the poller, not yet seen by it
    std::deque<std::unique_ptr<Connection>> readable_;   // a whole request each, waiting for a worker
    std::vector<std::thread> workers_;
    size_t idleWorkers_ = 0;
    std::atomic<size_t> open_{0};
    std::thread poller_;

    // Open connections by client address.
    std::mutex addressMutex_;
    std::map<std::string, size_t> perAddress_;
};

}  // namespace devserver
