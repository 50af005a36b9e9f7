/*
 * Runs an HTTP server on a background thread and logs what reaches its handlers; handler threads
 * and the test thread share the log and the hold state under one mutex. Construction goes routes,
 * bind, accept thread, and destruction goes release, stop, join. on() wraps each handler so that
 * it records first, after which the handler may park in hold() until release() sets a flag.
 * Separately, bindLoopback serves the two helpers that give a port which refuses connections and
 * one which leaves them hanging.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testsupport {

LoopbackServer::LoopbackServer(const std::function<void(LoopbackServer&)>& routes) {
    // Answers go out at once rather than waiting on Nagle and delayed ACKs.
    server_.set_tcp_nodelay(true);
    // Routes are in place before any request can be dispatched. The port is not known yet, so
    // url() is of use inside a handler but not directly in the routes function.
    if (routes) routes(*this);
    // A failed bind gives a port that is not positive: no thread starts, and ok() stays false.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from here on; connections wait in its backlog until
    // the accept loop runs.
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
    // Handlers parked in hold() have to leave first, or the join would wait for them until their
    // time bound.
    release();
    server_.stop();
    // The thread is not joinable when the bind failed. Otherwise the join makes sure the accept
    // loop has ended before the members it uses are destroyed.
    if (thread_.joinable()) thread_.join();
}

void LoopbackServer::on(const std::string& method, const std::string& pattern, httplib::Server::Handler handler) {
    if (method == "*") {
        for (const char* m : {"GET", "POST", "PUT", "DELETE"}) on(m, pattern, handler);
        return;
    }
    // Recorded before the handler runs, so a held request is already visible.
    httplib::Server::Handler wrapped = [this, handler](const httplib::Request& req, httplib::Response& res) {
        record(req);
        // An empty handler is allowed and makes a route that just records.
        if (handler) handler(req, res);
    };
    if (method == "GET")
        server_.Get(pattern, wrapped);
    else if (method == "POST")
        server_.Post(pattern, wrapped);
    else if (method == "PUT")
        server_.Put(pattern, wrapped);
    else if (method == "DELETE")
        server_.Delete(pattern, wrapped);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::record(const httplib::Request& req) {
    Seen s;
    s.method = req.method;
    s.path = req.path;
    s.body = req.body;
    s.remotePort = req.remote_port;
    for (const auto& h : req.headers) s.headers.emplace_back(h.first, h.second);
    // The copy is built before locking, so the mutex covers just the append; entries stand in the
    // order in which handlers got the lock.
    std::lock_guard<std::mutex> l(mutex_);
    seen_.push_back(std::move(s));
}

std::vector<LoopbackServer::Seen> LoopbackServer::seen() const {
    std::lock_guard<std::mutex> l(mutex_);
    return seen_;
}

size_t LoopbackServer::seenCount() const {
    std::lock_guard<std::mutex> l(mutex_);
    return seen_.size();
}

void LoopbackServer::hold(double maxSeconds) {
    std::unique_lock<std::mutex> l(mutex_);
    // Counted under the lock, so once a test reads heldCount() == 2, two handlers are inside
    // hold(). The wait gives the mutex up, which lets other requests be recorded meanwhile.
    ++held_;
    // The flag is not set back after release(), so a later hold() returns at once.
    released_.wait_for(l, std::chrono::duration<double>(maxSeconds), [this] { return releasing_; });
    --held_;
}

int LoopbackServer::heldCount() const {
    std::lock_guard<std::mutex> l(mutex_);
    return held_;
}

void LoopbackServer::release() {
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Set under the mutex, so a handler between testing the flag and falling asleep cannot
        // miss the notification.
        releasing_ = true;
    }
    released_.notify_all();
}

namespace {

// Binds a new TCP socket to a free loopback port; returns the socket and sets `port`.
int bindLoopback(int& port, sockaddr_in& addr) {
    // The port stays -1 when a later step fails, although the returned socket may still be open;
    // the caller closes it in either case.
    port = -1;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // Port 0 lets the system choose. getsockname then writes the choice back into addr, which
    // StalledListener needs to connect to itself.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

int unusedLoopbackPort() {
    int port;
    sockaddr_in addr;
    int fd = bindLoopback(port, addr);
    if (fd >= 0) ::close(fd);
    return port;
}

StalledListener::StalledListener() {
    sockaddr_in addr;
    listener_ = bindLoopback(port_, addr);
    if (listener_ < 0 || port_ < 0 || ::listen(listener_, 0) != 0) {
        port_ = -1;
        return;
    }
    // Fill the accept queue; later attempts have their SYNs dropped.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so connect returns at once even when the queue is full. Its result does
        // not matter, but the sockets must stay open until the destructor to keep their places.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) continue;
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers_.push_back(fd);
    }
}

StalledListener::~StalledListener() {
    for (int fd : fillers_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
}

}  // namespace testsupport
