/*
 * Accepts connections on the library's listen thread, gathers their requests on one poller thread
 * and answers them on worker threads. A Connection is passed along by unique_ptr: park() puts it
 * in arriving_, pollLoop() holds it until frameRequest() finds a whole request, readable_ hands it
 * to a worker, and serve() runs the library's parser over the buffered bytes before the connection
 * is parked again or closed. mutex_ guards the two queues, the stop flag and the worker counts,
 * while addressMutex_ guards the counts per address. Where both are held, mutex_ is taken first.
 */
#include "core/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

// Runs the accept loop's task at once: parking a connection does not block.
class InlineQueue : public httplib::TaskQueue {
public:
    // The library calls this from its accept loop, so process_and_close_socket() runs on that
    // thread; the default queue would be a thread pool of the library's own.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// Leaves -1 behind, so closing the same descriptor variable twice does nothing the second time.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Waits until `sock` has `events` or the server stops; true for the former.
bool waitFor(int sock, short events, int stopFd, int timeoutMs) {
    pollfd fds[2] = {{sock, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        // The stop pipe is polled next to the socket so that a worker waiting on a slow client
        // wakes as soon as the server stops. Its byte is never read, so it stays readable for
        // every waiter.
        int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || (fds[1].revents & POLLIN)) return false;
        // A hang-up or error counts as ready: the caller's next send() then fails and reports it,
        // instead of the wait running to its timeout.
        return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

// Gives the numeric address and port of either end of the socket. When the call fails or the
// family is neither IPv4 nor IPv6, `ip` is empty and `port` is -1.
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

// Has one owner at a time: arriving_, the poller's list, readable_ or a worker. It changes threads
// only through queues guarded by mutex_, which is why its fields are used without a lock.
struct HttpServer::Connection {
    int sock = -1;
    std::string address;  // the client's address
    std::string input;    // bytes received and not yet read by the parser
    // Requests answered so far, compared with requestsPerConnection in serve().
    size_t served = 0;
    // Restarted by park(), so the idle limit runs from the last answer and not from the accept.
    Clock::time_point idleSince = Clock::now();
    // When the first byte of the request being received arrived; unset
    // (time_point{}) between requests.
    Clock::time_point requestSince{};
    bool continued = false;    // the poller answered this request's "Expect: 100-continue"
    bool overLimit = false;    // accepted beyond its address's limit
    bool inputClosed = false;  // the client sent its last byte
};

namespace {

// `a` points into the receive buffer and has no terminator, so the lengths are compared first. The
// casts matter because tolower() is undefined for negative char values.
bool equalsIgnoringCase(const char* a, size_t n, const char* b) {
    if (std::strlen(b) != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Strips spaces and tabs from [begin, end). A value of blanks only becomes empty, which the
// Content-Length check then rejects.
std::string trimmedValue(const std::string& text, size_t begin, size_t end) {
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(begin, end - begin);
}

const char* reasonOf(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

}  // namespace

// Works on the buffer alone and changes nothing, so it can be run again each time bytes arrive.
// For "GET / HTTP/1.1\r\nHost: a\r\n\r\n" the blank line is found at 23, so headerSize is 27, and
// without a Content-Length that is the whole request.
RequestFrame frameRequest(const std::string& input, const HttpLimits& limits) {
    RequestFrame f;
    const size_t end = input.find("\r\n\r\n");
    // The limit includes the four bytes that end the headers: with 16384, an `end` of 16380 still
    // passes and 16381 does not. Without an end, the headers are given up once the buffer itself
    // has outgrown the limit.
    if (end == std::string::npos || end + 4 > limits.maxHeaderBytes) {
        f.framing = input.size() > limits.maxHeaderBytes ? RequestFraming::HeadersTooLarge : RequestFraming::Incomplete;
        if (end != std::string::npos) f.framing = RequestFraming::HeadersTooLarge;
        return f;
    }
    f.headersComplete = true;
    const size_t headerSize = end + 4;
    const size_t lineEnd = input.find("\r\n");
    const std::string method = input.substr(0, std::min(input.find(' '), lineEnd));
    bool haveLength = false, chunked = false;
    unsigned long long length = 0;
    // Starts after the request line. The last header's line break is at `end`, so `at` reaches end
    // + 2 after it and the loop stops; a request without headers skips the loop.
    for (size_t at = lineEnd + 2; at < end + 2;) {
        size_t next = input.find("\r\n", at);
        const size_t colon = input.find(':', at);
        // A colon at or beyond `next` belongs to a later line, so a line without one is passed
        // over.
        if (colon != std::string::npos && colon < next) {
            const char* name = input.data() + at;
            const size_t nameSize = colon - at;
            const std::string value = trimmedValue(input, colon + 1, next);
            if (equalsIgnoringCase(name, nameSize, "content-length")) {
                // Eighteen digits always fit an unsigned long long, so std::stoull below can
                // neither throw nor overflow. Signs, inner blanks and an empty value are
                // malformed.
                if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos) {
                    f.framing = RequestFraming::Malformed;
                    return f;
                }
                const unsigned long long v = std::stoull(value);
                // A repeated header with the same number is accepted. 5 followed by 6 is not,
                // since the end of the body would depend on which one is believed.
                if (haveLength && v != length) {
                    f.framing = RequestFraming::Malformed;
                    return f;
                }
                haveLength = true;
                length = v;
            } else if (equalsIgnoringCase(name, nameSize, "transfer-encoding")) {
                // Set for any Transfer-Encoding value, and it outweighs a Content-Length that is
                // also present.
                chunked = true;
            } else if (equalsIgnoringCase(name, nameSize, "expect") &&
                       equalsIgnoringCase(value.data(), value.size(), "100-continue")) {
                // The range takes in the line break, so erasing it leaves a well-formed header
                // block.
                f.expectBegin = at;
                f.expectEnd = next + 2;
            }
        }
        at = next + 2;
    }
    // Only a body whose length is named up front is taken: the server never
    // waits for the end of a body it cannot see.
    const bool mayHaveBody = method == "POST" || method == "PUT" || method == "PATCH";
    // Other methods without a Content-Length, such as GET, are framed as headers only.
    if (chunked || (!haveLength && mayHaveBody)) {
        f.framing = RequestFraming::NoLength;
        return f;
    }
    // Tested before the sum below and before the body has arrived, so an oversized request is
    // refused on its headers alone.
    if (length > limits.maxBodyBytes) {
        f.framing = RequestFraming::TooLarge;
        return f;
    }
    f.size = headerSize + static_cast<size_t>(length);
    // Bytes beyond f.size belong to the next request and do not keep this one from being complete.
    f.framing = input.size() >= f.size ? RequestFraming::Complete : RequestFraming::Incomplete;
    return f;
}

namespace {

// The stream the request parser reads from and the answer is written to:
// reads come from the connection's buffer, which holds the whole request;
// writes collect until flush() sends them in one go.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int sock, std::string& input, int stopFd, int writeMs)
        : sock_(sock), input_(input), stopFd_(stopFd), writeMs_(writeMs) {}

    bool is_readable() const override { return !input_.empty(); }
    bool is_writable() const override { return true; }

    // Removes what it hands out from the connection's own buffer, so whatever the parser leaves
    // there is the start of the next request.
    ssize_t read(char* ptr, size_t size) override {
        // The poller handed over a whole request: there is nothing to wait for.
        if (input_.empty()) return -1;
        size_t n = std::min(size, input_.size());
        input_.copy(ptr, n);
        input_.erase(0, n);
        return static_cast<ssize_t>(n);
    }

    // Only collects, so it reports success even if the client has gone; flush() is where a failed
    // send shows.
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
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, which
            // would end the process. MSG_DONTWAIT keeps the waiting in waitFor(), where a stop can
            // interrupt it.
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
    int writeMs_;
    std::string output_;
};

// Sends a short text without waiting; what does not fit now is dropped.
void sendNow(int sock, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = ::send(sock, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (!(n < 0 && errno == EINTR))
            return;
    }
}

}  // namespace

// Sets up the pipes and the library's options first and starts the poller last, because pollLoop()
// uses them from its first pass.
HttpServer::HttpServer(Limits limits) : limits_(limits) {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0 || ::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without both pipes the stop pipe is left at -1, the mark by which
        // process_and_close_socket() turns new connections away.
        closeFd(stopPipe_[0]);
        closeFd(stopPipe_[1]);
    }
    new_task_queue = [] { return new InlineQueue(); };
    set_tcp_nodelay(true);
    // The same body limit the poller applies, so the library does not reject a body that framing
    // let through.
    set_payload_max_length(limits_.maxBodyBytes);
    // What the answers' keep-alive header announces.
    set_keep_alive_max_count(limits_.requestsPerConnection);
    // The header counts whole seconds: 5000 ms gives 5, and 500 ms would give 0 and is raised to
    // 1.
    set_keep_alive_timeout(std::max(1, limits_.idleMs / 1000));
    poller_ = std::thread([this] { pollLoop(); });
}

HttpServer::~HttpServer() {
    {
        // Set under the lock so that a worker between its test and its wait cannot miss the
        // notification below.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Frees workers that are waiting in flush() for a slow client; the notification reaches only
    // those waiting for work.
    if (stopPipe_[1] >= 0) (void)!::write(stopPipe_[1], "x", 1);
    ready_.notify_all();
    wakePoller();
    // The poller is joined first because it is the thread that adds to workers_; after that the
    // vector can be walked without the lock.
    if (poller_.joinable()) poller_.join();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Connections that were queued when the threads ended have no other owner left to close them.
    for (auto& c : arriving_) close(std::move(c));
    for (auto& c : readable_) close(std::move(c));
    arriving_.clear();
    readable_.clear();
    // The pipes go last, since the joined threads were still polling and writing them.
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

// Counts the threads started so far. Workers stay until the server is destroyed, so the number
// does not fall when they are idle.
size_t HttpServer::workerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return workers_.size();
}

// Takes ownership of the socket but, despite its name, leaves it open for the poller in the normal
// case. Both counters are raised before any close(), which lowers them again.
bool HttpServer::process_and_close_socket(socket_t sock) {
    int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto connection = std::make_unique<Connection>();
    connection->sock = sock;
    int port = 0;
    addressOf(sock, true, connection->address, port);
    ++open_;
    {
        std::lock_guard<std::mutex> lock(addressMutex_);
        // The count includes this connection: with a limit of 64, the 65th is marked. The poller
        // decides its fate later, because only it can see which others are idle.
        connection->overLimit = ++perAddress_[connection->address] > limits_.connectionsPerAddress;
    }
    if (stopPipe_[0] < 0) {
        close(std::move(connection));
        return false;
    }
    park(std::move(connection));
    return true;
}

// Used for new connections and for those a worker has answered. After the stop flag is set nobody
// would collect the connection, so it is closed here instead of queued.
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

// Does nothing for a null or already closed connection, so each one is counted down once. It takes
// addressMutex_, so the caller must not hold that lock.
void HttpServer::close(std::unique_ptr<Connection> connection) {
    if (!connection || connection->sock < 0) return;
    ::shutdown(connection->sock, SHUT_RDWR);
    ::close(connection->sock);
    connection->sock = -1;
    --open_;
    std::lock_guard<std::mutex> lock(addressMutex_);
    auto it = perAddress_.find(connection->address);
    // The entry goes with its last connection, so the map holds only addresses that have one open.
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

void HttpServer::refuse(std::unique_ptr<Connection> connection, int status) {
    sendNow(connection->sock, "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // The answer leaves before the close; what the client still sends is not read.
    ::shutdown(connection->sock, SHUT_WR);
    close(std::move(connection));
}

void HttpServer::wakePoller() {
    // The result can be ignored: the pipe is non-blocking, and a write fails for lack of room only
    // when unread bytes are there to wake the poller anyway.
    if (wakePipe_[1] >= 0) (void)!::write(wakePipe_[1], "x", 1);
}

// Reads until the socket is empty. An orderly close by the client returns true with inputClosed
// set, because the buffer may still hold a whole request to answer.
bool HttpServer::receive(Connection& c) {
    const size_t most = limits_.maxHeaderBytes + limits_.maxBodyBytes;
    char chunk[16384];
    // The last chunk may take the buffer past `most`, but a request within both limits fits in it,
    // so a fuller buffer is never Incomplete.
    while (c.input.size() <= most) {
        ssize_t n = ::recv(c.sock, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            // The first byte after an empty buffer starts the request's time limit; later chunks
            // do not extend it.
            if (c.input.empty()) c.requestSince = Clock::now();
            c.input.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            c.inputClosed = true;
            return true;
        }
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

// Runs on the poller thread, since it picks from `held`. Connections being answered are not in
// there and so cannot be evicted.
void HttpServer::admit(std::unique_ptr<Connection> connection, std::vector<std::unique_ptr<Connection>>& held) {
    connection->overLimit = false;
    {
        // Others of the address may have closed since it was accepted.
        std::lock_guard<std::mutex> lock(addressMutex_);
        auto it = perAddress_.find(connection->address);
        if (it != perAddress_.end() && it->second <= limits_.connectionsPerAddress) {
            held.push_back(std::move(connection));
            return;
        }
    }
    // The address's longest idle connection makes room for the new one.
    std::unique_ptr<Connection>* oldest = nullptr;
    // Slots emptied by an earlier admit() in the same pass are still in the list as null, hence
    // the test of `c`.
    for (auto& c : held)
        if (c && c->address == connection->address && c->input.empty() &&
            (!oldest || c->idleSince < (*oldest)->idleSince))
            oldest = &c;
    if (!oldest) {
        close(std::move(connection));
        return;
    }
    close(std::move(*oldest));
    held.push_back(std::move(connection));
}

void HttpServer::pollLoop() {
    std::vector<std::unique_ptr<Connection>> held;
    std::vector<pollfd> fds;
    const auto idle = std::chrono::milliseconds(limits_.idleMs);
    const auto request = std::chrono::milliseconds(limits_.requestMs);
    for (;;) {
        std::vector<std::unique_ptr<Connection>> arrived;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            // Takes the whole queue in one swap, so the accept loop and the workers are kept off
            // the lock only briefly.
            arrived.swap(arriving_);
        }
        for (auto& c : arrived) {
            if (c->overLimit)
                admit(std::move(c), held);
            else
                held.push_back(std::move(c));
        }
        held.erase(std::remove(held.begin(), held.end(), nullptr), held.end());

        // What each connection's bytes make of it: a whole request goes to a
        // worker, one that cannot be taken is refused, a late one closed.
        auto now = Clock::now();
        std::vector<std::unique_ptr<Connection>> whole;
        for (auto& c : held) {
            if (c->input.empty()) {
                // With no bytes buffered and none to come, a closed input leaves nothing to
                // answer.
                if (c->inputClosed || now - c->idleSince >= idle) close(std::move(c));
                continue;
            }
            RequestFrame f = frameRequest(c->input, limits_);
            if (f.expectEnd > 0) {
                // Answered here: the request parser must not answer it again.
                if (f.framing == RequestFraming::Incomplete && !c->continued) {
                    sendNow(c->sock, "HTTP/1.1 100 Continue\r\n\r\n");
                    c->continued = true;
                }
                c->input.erase(f.expectBegin, f.expectEnd - f.expectBegin);
                // Framed again because the erased line has shifted every offset and the size.
                f = frameRequest(c->input, limits_);
            }
            switch (f.framing) {
                case RequestFraming::Complete: whole.push_back(std::move(c)); break;
                case RequestFraming::Incomplete:
                    // The missing bytes can no longer come, so there is no use in waiting for the
                    // time limit.
                    if (c->inputClosed)
                        close(std::move(c));
                    else if (now - c->requestSince >= request)
                        refuse(std::move(c), 408);
                    break;
                case RequestFraming::NoLength: refuse(std::move(c), 411); break;
                case RequestFraming::TooLarge: refuse(std::move(c), 413); break;
                case RequestFraming::HeadersTooLarge: refuse(std::move(c), 431); break;
                case RequestFraming::Malformed: refuse(std::move(c), 400); break;
            }
        }
        held.erase(std::remove(held.begin(), held.end(), nullptr), held.end());
        if (!whole.empty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& c : whole) readable_.push_back(std::move(c));
            // Starts threads until the idle ones match the waiting requests: three requests and
            // one idle worker start two. At the cap the rest wait in readable_ for a worker to
            // come free.
            while (idleWorkers_ < readable_.size() && workers_.size() < limits_.maxWorkers) {
                workers_.emplace_back([this] { workerLoop(); });
                ++idleWorkers_;
            }
            ready_.notify_all();
        }

        // Slot 0 is the wake pipe and slot i is held[i - 1], so `held` must not be reordered or
        // shrunk until the results have been read.
        fds.assign(1, pollfd{wakePipe_[0], POLLIN, 0});
        auto next = now + idle;
        for (auto& c : held) {
            fds.push_back(pollfd{c->sock, POLLIN, 0});
            // The earliest deadline of any connection bounds the sleep: the idle limit when its
            // buffer is empty, the request limit otherwise.
            next = std::min(next, c->input.empty() ? c->idleSince + idle : c->requestSince + request);
        }
        // The cast drops fractions, so 4.7 ms becomes 4 and then 5. Without the added one the
        // poller would wake just before the deadline and go round with nothing due.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
        int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(1, wait)));
        if (n < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Emptied before the next pass swaps arriving_, while park() queues before it writes;
            // a connection queued after the swap therefore leaves a byte that ends the next poll.
            while (::read(wakePipe_[0], drain, sizeof drain) > 0) {}
        }
        // Bytes (or the client's close) arrived.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            // A closed connection leaves a null in its slot, which keeps the indexes matching
            // until the erase below.
            if (!receive(*held[i - 1])) close(std::move(held[i - 1]));
        }
        held.erase(std::remove(held.begin(), held.end(), nullptr), held.end());
    }
    for (auto& c : held) close(std::move(c));
}

void HttpServer::workerLoop() {
    for (;;) {
        std::unique_ptr<Connection> connection;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !readable_.empty(); });
            // Stopping comes before waiting requests; the destructor closes those left in the
            // queue.
            if (stopping_) {
                --idleWorkers_;
                return;
            }
            connection = std::move(readable_.front());
            readable_.pop_front();
            --idleWorkers_;
        }
        // Runs without mutex_, so a slow handler holds up neither the poller nor the other
        // workers.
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
    // Answers every request already received whole; the rest of a next one
    // is gathered by the poller.
    do {
        // With a limit of 100 the request served after 99 others is the last; the library is told
        // so and can announce the close in its answer.
        bool last = connection.served + 1 >= limits_.requestsPerConnection;
        bool closedByClient = false;
        ConnectionStream stream(connection.sock, connection.input, stopPipe_[0], limits_.writeMs);
        bool ok = process_request(stream, last, closedByClient, nullptr);
        bool sent = stream.flush();
        ++connection.served;
        connection.continued = false;
        if (!ok || !sent || closedByClient || last) return false;
        // A client may send several requests without waiting, so the next one may already be whole
        // in the buffer.
        RequestFrame next = frameRequest(connection.input, limits_);
        if (next.expectEnd > 0) break;  // the poller answers its "Expect" first
        if (next.framing != RequestFraming::Complete) break;
    } while (true);
    // Bytes left over from a next request get their full time from here, not from when they
    // arrived during the handler.
    connection.requestSince = Clock::now();
    // A client that has stopped sending but left bytes behind goes back to the poller, which
    // frames them and answers or closes.
    return !connection.inputClosed || !connection.input.empty();
}

}  // namespace devserver
