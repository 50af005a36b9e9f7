/*
 * Connects one client account to an in-process server and checks on both ends. serveAccount comes
 * first, since logIn relies on the server list and the credentials it stores; stopServing comes
 * last. Account values are read and written through withState, while the waits pump frames until
 * the request layer is idle.
 */
#include "support/ServerAccount.h"

#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "support/EngineFixture.h"
#include "support/PumpUntil.h"
#include "support/ServerList.h"

namespace testsupport {

bool serveAccount(devserver::Server& server, const devserver::GameState& state, const std::string& folder,
                  const std::string& userId, const std::string& password) {
    // The state goes in before the start, so the first request already meets it.
    server.withState([&](devserver::GameState& s) { s = state; });
    if (!server.start(0)) return false;
    // Must follow the start: port 0 leaves the choice to the system, so the base URL is not known
    // earlier.
    useServerList(folder, server.baseUrl());
    // User "u" with password "p" is stored as "1#u#p".
    GameSave::setUserKey("1#" + userId + "#" + password);
    return true;
}

void stopServing(devserver::Server& server) {
    resetEngine();
    server.stop();
}

void setAccountProfile(devserver::Server& server, const std::string& userId,
                       const std::map<std::string, std::string>& values) {
    server.withState([&](devserver::GameState& s) {
        for (const auto& [k, v] : values) s.accounts[userId].profile[k] = v;
    });
}

std::string accountProfile(devserver::Server& server, const std::string& userId, const std::string& key) {
    std::string out;
    server.withState([&](devserver::GameState& s) { out = s.accounts[userId].profile[key]; });
    return out;
}

bool logIn() {
    // Two flags, so that a refused login ends the wait as well instead of running into the time
    // bound.
    bool done = false, ok = false;
    DB_User::GetData()->initUserData([&](bool result) {
        done = true;
        ok = result;
    });
    // The login's follow-up requests (sign-in state, switches, the friends'
    // records) are answered too.
    return pumpUntil([&] { return done && NewWeb::getInstance()->pendingCount() == 0; }) && ok;
}

// Unlike waitForRoute, this looks at the request layer alone and runs full 1/60 s frames, so game
// timers advance while it waits.
bool waitForRequests(const devserver::Server& server, const std::string& path, size_t count) {
    return pumpUntil(
        [&] { return server.requestsTo(path).size() >= count && NewWeb::getInstance()->pendingCount() == 0; });
}

}  // namespace testsupport
