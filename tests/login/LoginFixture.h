// The login and update screen as the game shows it: the library booted
// through its renderer entry (the launch, the root scene, the loading scene
// and its screen), the local game server in-process with an update offer, a
// server list in the update folder pointing at it, the desktop host, and the
// English text table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "login/UpdateLayer.h"
#include "support/EngineFixture.h"

namespace logintest {

// The sample package folder of the tests (tests/data/update).
std::string packageFolder();

class LoginTest : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the version check announces, and the packages (by request path)
    // it serves; before boot().
    void offer(int dataVersion, int imageVersion, std::map<std::string, std::string> packages = {});
    // The fixture folder's packages, zipped by Info-ZIP.
    std::map<std::string, std::string> samplePackages();
    // A server list of the local server, then of `extra` servers (the last is chosen at first).
    void writeServerList(const std::vector<std::string>& extraUrls = {});

    // Launches the game and pumps until the login screen's check has run.
    void boot();
    UpdateLayer* screen();
    std::string status();
    // The names of the menu's buttons, in order.
    std::vector<std::string> buttons();
    bool shown(const std::string& path);
    // Taps the node at the name path below the running scene; false when it is not shown.
    bool tap(const std::string& path);
    // Pumps frames, noting every new text of the status label, until `done`
    // (or `seconds` of real time).
    bool pumpNoting(const std::function<bool()>& done, double seconds = 10.0);
    // Lets the transfers and posted answers of the moment complete.
    void settle();
    // The question dialog on the running scene (tag 3405), or none.
    engine::Node* question();
    void answerQuestion(bool ok);

    devserver::Server server_;
    std::vector<std::string> statusTexts_;
};

}  // namespace logintest
