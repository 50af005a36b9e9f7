// The shell on a signed-in account of an in-process local game server: the
// server on a free loopback port with the new-guest scenario's profile, a
// server list pointing at it, the account's credentials stored, and a login
// that fetches and parses the real login record. Screens tests that need the
// player model or server answers (the tutorial, purchases) build on it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "core/DevServer.h"

class FlowTest : public ScreensTest {
protected:
    static constexpr const char* kUserId = "100001";
    static constexpr const char* kPassword = "pw-flow";
    static constexpr long kNow = 1700000000;

    void SetUp() override;
    void TearDown() override;

    // Gives the account these profile values (login record keys) on the server.
    void setServerProfile(const std::map<std::string, std::string>& values);
    std::string serverProfile(const std::string& key);
    // Logs in with the profile request; false when no answer came.
    bool login(const std::map<std::string, std::string>& values = {});
    // Pumps until no request is pending; false on the real-time bound.
    bool settle();
    // Switches to the main scene as a player who has seen the prologue.
    void enterMainScene();
    // Pumps until nothing is pending in the request layer and `path` has seen `count` requests.
    bool waitForRequests(const std::string& path, size_t count);
    // Values of the parameter in the requests to the path, in order.
    std::vector<std::string> sentParams(const std::string& path, const std::string& key);

    // The localised text of a Chinese source text.
    static std::string text(const std::string& source);
    // Toasts on the running scene, then taken off it.
    std::vector<std::string> takeToasts();
    // Taps a point of the scene.
    void tapAt(float x, float y);

    devserver::Server server_;
};
