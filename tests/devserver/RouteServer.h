// A local game server on a free loopback port with the sample tables and one
// account ("7", password "pw"), and a client that posts game requests to it
// as that account. Tests of the server's routes start one per case.
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include "core/DevServer.h"

namespace devservertest {

class RouteServer {
public:
    // A fresh server whose state the sample tables, the account's profile
    // and then `configure` make.
    bool start(const devserver::Profile& profile, const std::function<void(devserver::GameState&)>& configure = {},
               devserver::ServerOptions options = {});
    // The reply body of a request with the account's credentials and `params` ("&k=v...").
    std::string post(const std::string& path, const std::string& params = "");
    // The same as another account: `account` is its "userid=...&pwd=..." prefix ("" the account "7").
    std::string postAs(const std::string& account, const std::string& path, const std::string& params = "");
    // A profile value of an account of the server's state.
    std::string profile(const std::string& user, const std::string& key);

    std::unique_ptr<devserver::Server> server;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace devservertest
