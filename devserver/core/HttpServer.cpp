#include "core/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

// Runs the accept loop's task at once: parking a connection does not block.
class InlineQueue : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Waits until `sock` has `events` or the server stops; true for the former.
bool waitFor(int sock, short events, int stopFd, int timeoutMs) {
    pollfd fds[2] = {{sock, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || (fds[1].revents & POLLIN)) return false;
        return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

void addressOf(int sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                  : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    ip.clear();
    port = -1;
    if (rc != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

}  // namespace

struct HttpServer::Connection {
    int sock = -1;
    std::string input;  // bytes received and not yet read by the parser
    size_t served = 0;
    Clock::time_point idleSince = Clock::now();
};

namespace {

// The stream the request parser reads from and the answer is written to:
// reads come from the connection's buffer and the socket; writes collect
// until flush() sends them in one go.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int sock, std::string& input, int stopFd, int readMs, int writeMs)
        : sock_(sock), input_(input), stopFd_(stopFd), readMs_(readMs), writeMs_(writeMs) {}

    bool is_readable() const override { return !input_.empty() || waitFor(sock_, POLLIN, stopFd_, readMs_); }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        // Whatever was written so far goes out before waiting for more (an
        // interim "100 Continue" reaches the client before its body is read).
        if (!flush()) return -1;
        if (input_.empty()) {
            if (!waitFor(sock_, POLLIN, stopFd_, readMs_)) return -1;
            char chunk[16384];
            ssize_t n = ::recv(sock_, chunk, sizeof chunk, 0);
            if (n <= 0) return n;
            input_.append(chunk, static_cast<size_t>(n));
        }
        size_t n = std::min(size, input_.size());
        input_.copy(ptr, n);
        input_.erase(0, n);
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        output_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(sock_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(sock_, false, ip, port); }
    socket_t socket() const override { return sock_; }

    // Sends what was written; false when the client is gone or too slow.
    bool flush() {
        size_t sent = 0;
        while (sent < output_.size()) {
            ssize_t n = ::send(sock_, output_.data() + sent, output_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (!waitFor(sock_, POLLOUT, stopFd_, writeMs_)) break;
            } else {
                break;
            }
        }
        bool all = sent == output_.size();
        output_.clear();
        return all;
    }

private:
    int sock_;
    std::string& input_;
    int stopFd_;
    int readMs_, writeMs_;
    std::string output_;
};

}  // namespace

HttpServer::HttpServer(Limits limits) : limits_(limits) {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0 || ::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        closeFd(stopPipe_[0]);
        closeFd(stopPipe_[1]);
    }
    new_task_queue = [] { return new InlineQueue(); };
    set_tcp_nodelay(true);
    // What the answers' keep-alive header announces.
    set_keep_alive_max_count(limits_.requestsPerConnection);
    set_keep_alive_timeout(std::max(1, limits_.idleMs / 1000));
    poller_ = std::thread([this] { pollLoop(); });
}

HttpServer::~HttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (stopPipe_[1] >= 0) (void)!::write(stopPipe_[1], "x", 1);
    ready_.notify_all();
    wakePoller();
    if (poller_.joinable()) poller_.join();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : arriving_) close(std::move(c));
    for (auto& c : readable_) close(std::move(c));
    arriving_.clear();
    readable_.clear();
    closeFd(stopPipe_[0]);
    closeFd(stopPipe_[1]);
    closeFd(wakePipe_[0]);
    closeFd(wakePipe_[1]);
}

int HttpServer::bindLoopback(int port) {
    int bound = port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
    // The library listens with a queue of five: further connections of a
    // burst would wait a second for the handshake to be repeated.
    if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

size_t HttpServer::workerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return workers_.size();
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto connection = std::make_unique<Connection>();
    connection->sock = sock;
    ++open_;
    if (stopPipe_[0] < 0) {
        close(std::move(connection));
        return false;
    }
    park(std::move(connection));
    return true;
}

void HttpServer::park(std::unique_ptr<Connection> connection) {
    connection->idleSince = Clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            arriving_.push_back(std::move(connection));
            connection = nullptr;
        }
    }
    if (connection)
        close(std::move(connection));
    else
        wakePoller();
}

void HttpServer::close(std::unique_ptr<Connection> connection) {
    if (!connection || connection->sock < 0) return;
    ::shutdown(connection->sock, SHUT_RDWR);
    ::close(connection->sock);
    connection->sock = -1;
    --open_;
}

void HttpServer::wakePoller() {
    if (wakePipe_[1] >= 0) (void)!::write(wakePipe_[1], "x", 1);
}

void HttpServer::pollLoop() {
    std::vector<std::unique_ptr<Connection>> parked;
    std::vector<pollfd> fds;
    const auto idle = std::chrono::milliseconds(limits_.idleMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            for (auto& c : arriving_) parked.push_back(std::move(c));
            arriving_.clear();
        }
        // Silent too long: closed.
        auto now = Clock::now();
        for (auto& c : parked)
            if (now - c->idleSince >= idle) close(std::move(c));
        parked.erase(std::remove(parked.begin(), parked.end(), nullptr), parked.end());

        fds.assign(1, pollfd{wakePipe_[0], POLLIN, 0});
        auto next = now + idle;
        for (auto& c : parked) {
            fds.push_back(pollfd{c->sock, POLLIN, 0});
            next = std::min(next, c->idleSince + idle);
        }
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
        int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(1, wait)));
        if (n < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wakePipe_[0], drain, sizeof drain) > 0) {}
        }
        // Bytes (or the client's close) arrived: a worker takes the connection.
        std::vector<std::unique_ptr<Connection>> woken;
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents) woken.push_back(std::move(parked[i - 1]));
        if (woken.empty()) continue;
        parked.erase(std::remove(parked.begin(), parked.end(), nullptr), parked.end());
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& c : woken) readable_.push_back(std::move(c));
        while (idleWorkers_ < readable_.size() && workers_.size() < limits_.maxWorkers) {
            workers_.emplace_back([this] { workerLoop(); });
            ++idleWorkers_;
        }
        ready_.notify_all();
    }
    for (auto& c : parked) close(std::move(c));
}

void HttpServer::workerLoop() {
    for (;;) {
        std::unique_ptr<Connection> connection;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !readable_.empty(); });
            if (stopping_) {
                --idleWorkers_;
                return;
            }
            connection = std::move(readable_.front());
            readable_.pop_front();
            --idleWorkers_;
        }
        bool keep = serve(*connection);
        if (keep)
            park(std::move(connection));
        else
            close(std::move(connection));
        std::lock_guard<std::mutex> lock(mutex_);
        ++idleWorkers_;
    }
}

bool HttpServer::serve(Connection& connection) {
    // Answers every request already received in full; a client that sends the
    // next one only after this answer is parked again in between.
    do {
        bool last = connection.served + 1 >= limits_.requestsPerConnection;
        bool closedByClient = false;
        ConnectionStream stream(connection.sock, connection.input, stopPipe_[0], limits_.readMs, limits_.writeMs);
        bool ok = process_request(stream, last, closedByClient, nullptr);
        bool sent = stream.flush();
        ++connection.served;
        if (!ok || !sent || closedByClient || last) return false;
    } while (!connection.input.empty());
    return true;
}

}  // namespace devserver
