/*
 * Gives web tests a local server, a server list that names it, and helpers to send requests and
 * wait for them. SetUp starts the server before writing the list, because the list needs its port.
 * The waiting helpers separate transfers, which finish in real time, from resends, which need
 * frames to pass.
 */
#include "WebFixture.h"

#include <fstream>

#include "base/Singleton.h"
#include "model/GameSave.h"
#include "support/PumpUntil.h"

namespace webtest {

void writeServerXml(const std::string& dir, const std::string& text) {
    std::ofstream(dir + "server.xml", std::ios::binary) << text;
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({dir, ""});
    // Drops the object that may hold the earlier list, so the new file is read when it is next
    // needed.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::ServerManage});
}

std::string serverXmlFor(const std::vector<std::string>& urls) {
    std::string xml = "<servers>\n";
    int n = 0;
    for (const auto& url : urls) {
        // Numbers start at 1: two URLs give servers 1 and 2, named S1 and S2, with ip1 and ip2.
        // URLs go in unescaped and must suit an XML attribute.
        ++n;
        xml += "  <server server_id=\"" + std::to_string(n) + "\" name=\"S" + std::to_string(n) + "\" ip=\"ip" +
               std::to_string(n) + "\" indexURL=\"" + url + "\" status=\"3\"/>\n";
    }
    return xml + "</servers>\n";
}

void WebTest::SetUp() {
    EngineTest::SetUp();
    engine::platform::setWallClock([] { return kNow; });
    ASSERT_TRUE(server_.start(0));
    useServerUrl(server_.baseUrl());
}

void WebTest::TearDown() {
    // The client side goes down first, since stopping the server waits for connections that are
    // still open.
    EngineTest::TearDown();
    server_.stop();
}

void WebTest::useServerUrl(const std::string& url) { writeServerXml(writableDir_, serverXmlFor({url})); }

void WebTest::signIn(const std::string& id, const std::string& password) {
    GameSave::setUserKey("1#" + id + "#" + password);
}

bool WebTest::drainHttp() {
    return testsupport::pumpUntil([] { return engine::HttpClient::getInstance()->pendingCount() == 0; });
}

void WebTest::settle() {
    // An answer handled in the first round may send a new request; the second round picks that up.
    for (int i = 0; i < 2; ++i) {
        drainHttp();
        pump(10);
        // A resend waits for its pause on the frame clock.
        testsupport::pumpUntilResendsSent();
        drainHttp();
    }
}

std::vector<WebResponseInfo> WebTest::requestOnce(const std::string& path, std::map<std::string, std::string> params,
                                                  bool alertOnFailure) {
    // Shared with the callback, so an answer that arrives after the wait has given up still finds
    // its vector.
    auto calls = std::make_shared<std::vector<WebResponseInfo>>();
    NewWeb::getInstance()->request(
        path,
        [calls, alertOnFailure](const WebResponseInfo& r) {
            calls->push_back(r);
            if (alertOnFailure) NewWeb::getInstance()->alert(r);
        },
        std::move(params));
    testsupport::pumpUntil([calls] { return !calls->empty(); });
    // Lets a further callback show up, so a test can check that there was exactly one. An empty
    // result means no answer came in time.
    drainHttp();
    return *calls;
}

}  // namespace webtest
