/*
 * Opens loopback connections and speaks HTTP over them by hand, so a test decides which bytes
 * leave and when. The caller owns the descriptor from connectTo and must close it. Its receive
 * timeout bounds each recv, so a silent server ends in a failure and not in a hang.
 */
#include "RawSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace devservertest {

int connectTo(int port, double timeoutSeconds) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    // Splits the seconds: 1.5 becomes 1 s and 500000 µs.
    timeval tv{static_cast<time_t>(timeoutSeconds),
               static_cast<suseconds_t>((timeoutSeconds - int(timeoutSeconds)) * 1e6)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
        // test process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool exchange(int fd, const std::string& path, const std::string& expected) {
    if (!sendAll(fd, "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n")) return false;
    std::string got;
    char buf[4096];
    // The size test comes first because the unsigned subtraction would wrap on a short answer.
    while (got.size() < expected.size() || got.compare(got.size() - expected.size(), expected.size(), expected) != 0) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        got.append(buf, static_cast<size_t>(n));
    }
    return true;
}

int answerStatus(int fd) {
    std::string got;
    char buf[256];
    while (got.find("\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return 0;
        got.append(buf, static_cast<size_t>(n));
    }
    // "HTTP/1.1 411 Length Required"
    const size_t space = got.find(' ');
    if (space == std::string::npos || got.size() < space + 4) return 0;
    int status = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (got[i] < '0' || got[i] > '9') return 0;
        status = status * 10 + (got[i] - '0');
    }
    return status;
}

bool closedByPeer(int fd) {
    char c;
    for (;;) {
        // Unread bytes are drained first; 0 then means an orderly close, while a timeout or reset
        // gives false.
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 0) return true;
        if (n < 0) return false;
    }
}

}  // namespace devservertest
