// The local game server's scenario file (JSON): whatever it holds, reading
// it never fails but with its reason, a refused file leaves the state as it
// was, and an accepted one gives every account it names the records the
// scenario's push list starts each account with.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/GameState.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::processFolder();
    devserver::GameState state;
    state.accounts["1"] = devserver::Account{"1", "p", "", {{"level", "3"}}};
    state.startingPush = {"4#10"};
    const devserver::GameState before = state;
    std::string error;
    const bool read = devserver::parseScenario(fuzzsupport::text(data, size), state, &error);
    if (!read) {
        if (error.empty() || state.accounts.size() != before.accounts.size() ||
            state.accounts.at("1").profile != before.accounts.at("1").profile ||
            state.startingPush != before.startingPush || state.nextUserId != before.nextUserId ||
            state.fixedNow != before.fixedNow) {
            std::fprintf(stderr, "scenario: a refused file changed the state\n");
            std::abort();
        }
        return 0;
    }
    // Every account the file names starts with the scenario's push records.
    for (const auto& [id, account] : state.accounts) {
        const bool untouched = id == "1" && account.profile == before.accounts.at("1").profile && account.push.empty();
        const auto& first = state.startingPush;
        if (untouched) continue;
        if (id != account.userId || account.push.size() < first.size() ||
            !std::equal(first.begin(), first.end(), account.push.begin())) {
            std::fprintf(stderr, "scenario: account %s does not start as the scenario says\n", id.c_str());
            std::abort();
        }
    }
    return 0;
}
