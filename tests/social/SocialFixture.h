// The social tests' set-up: the local game server in-process with two
// accounts, the player A (signed in on the client) and B (a second player who
// acts on the server's state through its own HTTP requests), a server list
// pointing at it, a fixed device clock that tests move, and a recorder of the
// social bus ids and notifications.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "base/GameListener.h"
#include "engine/engine.h"
#include "support/EngineFixture.h"

namespace socialtest {

extern const char* const kPlayerA;
extern const char* const kPlayerB;

class SocialTest : public testsupport::EngineTest, public GameListener {
protected:
    static constexpr long kServerNow = 1700000000;

    void SetUp() override;
    void TearDown() override;
    void handleMessage(int id, std::string payload) override;

    // Moves the device clock (and with it the server time the client reads)
    // and the server's clock.
    void advance(long seconds);
    long now() const;
    // Pumps until no request of the client is in flight; false on the bound.
    bool settle();
    // Pumps until `path` has seen `count` requests and nothing is in flight.
    bool waitFor(const std::string& path, size_t count);
    // A request of account B (or another known account), as its client would
    // send it; returns the reply body.
    std::string postAs(const std::string& userId, const std::string& path,
                       const std::map<std::string, std::string>& params = {});
    // The server's profile value of an account.
    std::string serverProfile(const std::string& userId, const std::string& key);
    // The decoded parameters of the requests to a path (without the account prefix).
    std::vector<std::map<std::string, std::string>> sentTo(const std::string& path);
    // Bus events "id payload" and notifications "name" seen since the last call.
    std::vector<std::string> takeEvents();

    devserver::Server server_;
    double wall_ = 0;
    std::vector<std::string> events_;
};

// The same with the root scene running the loading scene, where the tests
// open the social windows over a first window that stands for the hub (the
// window manager gives the first two windows of a stack the same priority),
// and a player of level 12.
class SocialScreenTest : public SocialTest {
protected:
    void SetUp() override;

    // Taps the middle of a node (a touch area: its position).
    void tap(engine::Node* node);
    // The node of that name under the root, or null.
    static engine::Node* find(engine::Node* root, const std::string& name);
    // The toasts on the running scene, oldest first; they are taken away.
    std::vector<std::string> takeToasts();
    // The top window's layer, or null over the hub.
    engine::Layer* top();
    // Windows above the hub.
    size_t windows();

    engine::Layer* hub_ = nullptr;
};

}  // namespace socialtest
