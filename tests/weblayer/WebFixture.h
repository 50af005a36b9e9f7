// Shared set-up of the server-link tests: a clean game state (the base
// fixture's reset), the local game server in-process on a free loopback port, and a "server.xml"
// in the writable folder that points at it.
#pragma once

#include <string>
#include <vector>

#include "core/DevServer.h"
#include "model/NewWeb.h"
#include "support/EngineFixture.h"

namespace webtest {

// Writes "server.xml" into `dir` (which becomes the first search path) and
// forgets the list read so far.
void writeServerXml(const std::string& dir, const std::string& text);
// A list of one server per URL; the last one is the default choice.
std::string serverXmlFor(const std::vector<std::string>& urls);

class WebTest : public testsupport::EngineTest {
protected:
    static constexpr double kNow = 1700000000.0;

    void SetUp() override;
    void TearDown() override;

    // Points the server list at `url` only.
    void useServerUrl(const std::string& url);
    void signIn(const std::string& id, const std::string& password);
    // Pumps frames until every HTTP transfer has completed.
    bool drainHttp();
    // Lets every transfer, every answer posted to the main thread and every
    // resend waiting for its pause complete, twice over (an answer that sends
    // a request, and its answer).
    void settle();

    // Sends one request, records every completion, and pumps until the first.
    std::vector<WebResponseInfo> requestOnce(const std::string& path, std::map<std::string, std::string> params = {},
                                             bool alertOnFailure = false);

    devserver::Server server_;
};

}  // namespace webtest
