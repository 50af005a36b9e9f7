// A fixture for host tests: a fresh desktop host and handlers that record
// every answer the host hands to the game.
#pragma once

#include <string>
#include <vector>

#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "host/HostCallbacks.h"
#include "host/HostMethods.h"
#include "support/EngineFixture.h"

namespace hosttest {

struct LoginAnswer {
    int status;
    std::string source, userId, token, extra;
};

struct StoreAnswer {
    int status;
    std::string data, signature;
};

// What the host handed to the game, in arrival order per kind.
struct Answers {
    std::vector<LoginAnswer> logins;
    int logouts = 0;
    std::vector<host::DeviceIds> deviceIds;
    std::vector<int> pays;
    std::vector<StoreAnswer> store;
    int closes = 0;
};

class HostTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host::resetHost();
        installRecorders();
    }
    void TearDown() override {
        host::HostCallbacks::clearHandlers();
        host::resetHost();
        EngineTest::TearDown();
    }

    // Every handler but the close handler, whose default ends the director.
    void installRecorders() {
        using host::HostCallbacks;
        HostCallbacks::setLoginHandler(
            [this](int s, const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
                answers_.logins.push_back({s, a, b, c, d});
            });
        HostCallbacks::setLogoutHandler([this] { ++answers_.logouts; });
        HostCallbacks::setDeviceIdsHandler([this](const host::DeviceIds& ids) { answers_.deviceIds.push_back(ids); });
        HostCallbacks::setPayHandler([this](int s) { answers_.pays.push_back(s); });
        HostCallbacks::setGooglePlayHandler([this](int s, const std::string& d, const std::string& sig) {
            answers_.store.push_back({s, d, sig});
        });
    }

    host::DesktopHost* desktop() { return HostActivity::desktop(); }

    Answers answers_;
};

}  // namespace hosttest
