// The arena screens' set-up: the local game server in-process with the
// new-guest scenario's profile for one signed-in account, the shell running
// with the Chinese texts (toasts read as their sources), a fixed wall clock
// that tests move, and the main scene with the hub as its first window, over
// which the tests open the arena windows as the hub will.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "engine/engine.h"
#include "support/EngineFixture.h"

class ArenaTest : public testsupport::EngineTest {
protected:
    static constexpr const char* kUserId = "100001";
    static constexpr const char* kPassword = "pw-arena";
    static constexpr long kNow = 1700000000;  // 2023-11-15 06:13:20 in UTC+8

    void SetUp() override;
    void TearDown() override;

    // A player with seven generals (110001 to 110006 and 110013), the five poker skills
    // (210101 to 210105, costs 20, 15, 10, 8 and 5) and this cost.
    static std::map<std::string, std::string> arenaPlayer(int cost);

    // Logs in with these profile values on the server and enters the main
    // scene; false when no answer came.
    bool enterGame(const std::map<std::string, std::string>& values = {});
    void setServerProfile(const std::map<std::string, std::string>& values);
    std::string serverProfile(const std::string& key);
    // Moves the server's clock and the device's together.
    void setNow(long now);
    // Pumps until no request is pending.
    bool settle();
    size_t requests(const std::string& path) const;
    // A request of the account straight to the server; the reply body.
    std::string post(const std::string& path, const std::map<std::string, std::string>& params);
    std::vector<std::string> sentParams(const std::string& path, const std::string& key) const;

    // The named node below the running scene (depth first), or null.
    engine::Node* find(const std::string& path) const;
    // Taps the node of that name path and settles; false when it is not shown.
    bool tap(const std::string& path);
    // The toasts shown since the last call.
    std::vector<std::string> takeToasts();
    // The top window of the main scene.
    engine::Layer* topWindow() const;
    size_t windowCount() const;

    devserver::Server server_;
    double wall_ = static_cast<double>(kNow);
};
