// The "key" a request goes out with. The game server takes a request alike
// to one it answered (same path, parameters and key) for that one's resend,
// and answers it as before without running it. A new request therefore gets a
// key that no request alike went out with: the time, or one second past the
// last key of a request alike when that one went out in this same second.
//
// The memory belongs to the process, not to the game: like the server's
// memory of its answers it outlives every reset of the game.
#pragma once

#include <cstdint>
#include <string>

class RequestKeys {
public:
    // The key for `request` (a text that names the request without its key:
    // its path and parameters) at the time `now` in seconds, noted as used.
    static int64_t next(const std::string& request, int64_t now);
    // Forgets every key (a test's fresh process).
    static void forget();
};
