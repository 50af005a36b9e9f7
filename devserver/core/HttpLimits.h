// What the local server's HTTP side allows a connection and a request
// (core/HttpServer.h says how each is used).
#pragma once

#include <cstddef>

namespace devserver {

struct HttpLimits {
    int idleMs = 5000;     // a connection without a new request is closed after this
    int requestMs = 5000;  // a request must have arrived whole within this of its first byte
    int writeMs = 5000;    // the answer must have left within this
    size_t requestsPerConnection = 100;
    size_t maxWorkers = 64;
    // Open connections of one client address; a new one beyond it closes the
    // address's longest idle connection, or is itself closed when none is idle.
    size_t connectionsPerAddress = 64;
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxBodyBytes = 1024 * 1024;
};

}  // namespace devserver
