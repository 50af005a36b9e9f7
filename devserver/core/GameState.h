// The server's in-memory state of the world: accounts, the player profile it
// turns into login records, and queued push records. Seeded from a scenario.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver {

struct Account {
    std::string userId;
    std::string password;
};

struct GameState {
    std::map<std::string, Account> accounts;  // by user id
    int64_t nextUserId = 100001;
    // Named values of the player profile the routes read and change.
    std::map<std::string, std::string> profile;
    // Push records waiting for the next poll.
    std::vector<std::string> pushRecords;
    // Fixed replies per path from the scenario (used when no route exists).
    std::map<std::string, std::string> cannedReplies;
};

// Reads a scenario file (JSON):
//   { "accounts": [{"userid": "...", "pwd": "..."}], "nextUserId": 100001,
//     "profile": {"name": "value", ...}, "push": ["record", ...],
//     "replies": {"path": "1#payload", ...} }
// Unknown members are ignored; a broken file gives false and leaves `out` as
// it was, with the reason in `error`.
bool loadScenario(const std::string& file, GameState& out, std::string* error = nullptr);
bool parseScenario(const std::string& json, GameState& out, std::string* error = nullptr);

}  // namespace devserver
