// The HTTP side of the local game server: cpp-httplib's request parsing and
// routing, with connections handled here.
//
// - A connection that waits for its next request holds no worker: it is
//   parked with one poller thread, and handed to a worker only once bytes
//   arrive. A parked connection that stays silent for the idle limit is
//   closed, so idle keep-alive clients can neither starve the server nor pile
//   up.
// - A worker reads one request (each read waits at most the read limit),
//   answers it and parks the connection again. Workers are started as they are
//   needed, up to a cap, so slow handlers (scripted delays) and slow clients
//   do not hold back the others.
// - An answer is collected whole and sent in one write on a socket with
//   TCP_NODELAY: headers and body leave together, with no wait for the
//   client's acknowledgement in between.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

class HttpServer : public httplib::Server {
public:
    struct Limits {
        int idleMs = 5000;   // a parked connection without a new request is closed after this
        int readMs = 5000;   // one read of a request waits at most this
        int writeMs = 5000;  // the answer must have left within this
        size_t requestsPerConnection = 100;
        size_t maxWorkers = 64;
    };

    explicit HttpServer(Limits limits);
    HttpServer() : HttpServer(Limits{}) {}
    // Closes every connection and joins the poller and the workers. Call
    // stop() and let the accept loop end first.
    ~HttpServer() override;

    // Binds 127.0.0.1:port (0 picks a free port) with a listen queue long
    // enough for bursts of connections; the port, or -1.
    int bindLoopback(int port);

    // Connections accepted and not closed yet, parked or being served.
    size_t openConnections() const { return open_.load(); }
    size_t workerCount() const;

private:
    struct Connection;

    // Called by the accept loop for each new connection: parks it.
    bool process_and_close_socket(socket_t sock) override;

    void park(std::unique_ptr<Connection> connection);
    void close(std::unique_ptr<Connection> connection);
    void pollLoop();
    void workerLoop();
    // Answers the requests the connection has sent; false when it is to be closed.
    bool serve(Connection& connection);
    void wakePoller();

    const Limits limits_;
    int stopPipe_[2] = {-1, -1};  // readable once the server stops
    int wakePipe_[2] = {-1, -1};  // wakes the poller for new parked connections

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Connection>> arriving_;  // parked, not yet seen by the poller
    std::deque<std::unique_ptr<Connection>> readable_;   // waiting for a worker
    std::vector<std::thread> workers_;
    size_t idleWorkers_ = 0;
    std::atomic<size_t> open_{0};
    std::thread poller_;
};

}  // namespace devserver
