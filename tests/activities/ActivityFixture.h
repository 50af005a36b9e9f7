// The expedition, task and event tests' set-up: the local game server
// in-process with the sample tables and one account (level 12, VIP 4, three
// generals), a server list pointing at it, a fixed device clock that tests
// move together with the server's, the loading scene with a first window
// standing for the hub, and taps by name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "engine/engine.h"
#include "support/EngineFixture.h"

namespace activitytest {

class ActivityTest : public testsupport::EngineTest {
protected:
    static constexpr long kServerNow = 1700000000;  // 2023-11-15 06:13:20 at UTC+8
    static constexpr const char* kPlayer = "100001";

    void SetUp() override;
    void TearDown() override;

    // The account's profile values before the login (the set-up's defaults
    // already stand).
    void setProfile(const std::string& key, const std::string& value);
    std::string serverProfile(const std::string& key);
    // Logs in through the client's login chain and waits for it.
    void login();
    // Moves the device clock and the server's.
    void advance(long seconds);
    // Pumps until no request is in flight.
    bool settle();
    // Pumps until `path` has seen `count` requests and nothing is in flight.
    bool waitFor(const std::string& path, size_t count);
    // One push poll now, its answer handed out until `heard()`; no game time
    // passes, so no periodic poll goes out and takes its place (the answer of
    // a poll a newer one overtook is dropped, and the server hands its
    // records out once). Waits first for the polls in flight.
    bool pollUntil(const std::function<bool()>& heard);
    // A request as the player's own client would send it; the reply body.
    std::string post(const std::string& path, const std::map<std::string, std::string>& params = {});
    // The decoded parameters of the requests to a path, without the account.
    std::vector<std::map<std::string, std::string>> sentTo(const std::string& path);

    // Taps the middle of a node; the named node below `root` (depth first).
    void tap(engine::Node* node);
    static engine::Node* find(engine::Node* root, const std::string& name);
    // A node by name path ("slot0/choose") on the running scene.
    engine::Node* path(const std::string& names);
    std::vector<std::string> takeToasts();
    engine::Layer* top();

    devserver::Server server_;
    double wall_ = 0;
    engine::Layer* hub_ = nullptr;
};

}  // namespace activitytest
