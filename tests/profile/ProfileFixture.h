// A clean player model and a local game server: every model the profile fills
// starts empty, the server runs in-process on a free loopback port with an
// account the client has stored, the device clock stands still at kNow, and
// toasts (shown without a scene) are read from the log.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "core/LoginRecord.h"
#include "engine/engine.h"
#include "support/EngineFixture.h"

namespace profiletest {

constexpr const char* kUserId = "100001";
constexpr const char* kPassword = "pw-1";
constexpr long kNow = 1700000000;

// A full login record built from the sample tables (the server's writer).
devserver::LoginRecordBuilder sampleRecord();

class ProfileTest : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The server's account profile (its values under the login record's keys).
    void setServerProfile(const std::map<std::string, std::string>& values);
    std::string serverProfile(const std::string& key);
    // Gives the server's account the record's values and logs in with the
    // login request; false when no answer came.
    bool loginWith(const devserver::LoginRecordBuilder& record);
    // Pumps until nothing is pending in the request layer and `path` has seen
    // `count` requests.
    bool waitForRequests(const std::string& path, size_t count);
    // The toast texts shown since the last call (localised).
    std::vector<std::string> takeToasts();
    // The localised text of a Chinese source text.
    static std::string text(const std::string& source);

    devserver::Server server_;
    engine::LogCapture log_;
};

}  // namespace profiletest
