// Plain TCP clients of the local game server for the connection tests: what
// a misbehaving or slow client sends, byte by byte if need be.
#pragma once

#include <string>

namespace devservertest {

// A client connection to 127.0.0.1:port whose reads wait at most `timeoutSeconds`; -1 when it fails.
int connectTo(int port, double timeoutSeconds);
// Sends all of `bytes`; false when the connection failed.
bool sendAll(int fd, const std::string& bytes);
// Sends one keep-alive request for `path` and reads until the answer ends
// with `expected`; false when it did not come.
bool exchange(int fd, const std::string& path, const std::string& expected);
// The status of the answer that arrives on the connection (0 when none
// came before it closed or the read timed out).
int answerStatus(int fd);
// True once the server has closed the connection.
bool closedByPeer(int fd);

}  // namespace devservertest
