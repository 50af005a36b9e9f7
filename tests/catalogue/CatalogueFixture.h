// A game client talking to an in-process local game server: the server on a
// free loopback port, a server list pointing at it, a stored account the
// server knows, and a recorder of everything the catalogue does with an
// answer (bus ids, notifications, and the calls into other models), in order.
#pragma once

#include <string>
#include <vector>

#include "core/DevServer.h"
#include "model/CWeb.h"
#include "base/GameListener.h"
#include "support/EngineFixture.h"

namespace cataloguetest {

extern const char* const kUserId;
extern const char* const kPassword;

class CatalogueFixture : public testsupport::EngineTest, public GameListener {
protected:
    void SetUp() override;
    void TearDown() override;
    void handleMessage(int id, std::string payload) override;

    // Pumps frames until no request is pending and `path` has seen at least
    // `requests` requests; false on the real-time bound. Notes the touch lock
    // releases made by then.
    bool waitForAnswers(const std::string& path, size_t requests, float dt = 1.f / 60.f);
    // Appends an event, after a "resumeTouch" for every release of the touch
    // lock made since the last event.
    void record(const std::string& event);
    // The catalogue's own releases show as the lock's count falling below
    // where the fixture left it; the busy indicator's block and release
    // cancel out.
    void noteTouchReleases();
    // The decoded parameters of a request without the account prefix and the "key".
    static std::map<std::string, std::string> callerParams(const devserver::ReceivedRequest& request);

    devserver::Server server;
    std::vector<std::string> events;
    int touchBase_ = 0;
    int releasesSeen_ = 0;
};

}  // namespace cataloguetest
