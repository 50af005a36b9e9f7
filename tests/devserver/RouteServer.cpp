/*
 * Runs a game server inside the test process, posts to it over HTTP and reads its state directly
 * through withState. start must succeed first, since the other methods use the server and client
 * it creates.
 */
#include "RouteServer.h"

#include "core/PlayerState.h"

namespace devservertest {

bool RouteServer::start(const devserver::Profile& profile, const std::function<void(devserver::GameState&)>& configure,
                        devserver::ServerOptions options) {
    // The old client goes before the server it talks to is replaced.
    client.reset();
    server = std::make_unique<devserver::Server>(devserver::GameState{}, std::move(options));
    devserver::GameState state;
    state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    state.accounts["7"] = devserver::Account{"7", "pw", "", profile};
    if (configure) configure(state);
    // The state is put in place before the server starts, so the first request already sees it.
    server->withState([&](devserver::GameState& s) { s = state; });
    if (!server->start(0)) return false;
    // Port 0 lets the system choose, so the number is known only after start.
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    client->set_read_timeout(5, 0);
    return true;
}

std::string RouteServer::post(const std::string& path, const std::string& params) {
    auto r =
        client->Post(("/" + path).c_str(), "userid=7&pwd=pw&clientver=2" + params, "application/x-www-form-urlencoded");
    return r ? r->body : "no answer";
}

std::string RouteServer::postAs(const std::string& account, const std::string& path, const std::string& params) {
    if (account.empty()) return post(path, params);
    auto r = client->Post(("/" + path).c_str(), account + "&clientver=2" + params, "application/x-www-form-urlencoded");
    return r ? r->body : "no answer";
}

std::string RouteServer::profile(const std::string& user, const std::string& key) {
    std::string out;
    // Indexing gives empty text for a missing value.
    server->withState([&](devserver::GameState& s) { out = s.accounts[user].profile[key]; });
    return out;
}

}  // namespace devservertest
