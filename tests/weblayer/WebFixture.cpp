#include "WebFixture.h"

#include <fstream>

#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/PushManager.h"
#include "model/ServerManage.h"
#include "base/CLanguage.h"
#include "shell/CLayerLoading.h"
#include "shell/GameScene.h"
#include "shell/ShellHooks.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"

namespace webtest {

void resetServerLink() {
    NewWeb::reset();
    PushManager::reset();
    PushNotificationManager::reset();
    ServerManage::reset();
    CLayerLoading::destroyInstance();
    WindowManager::reset();
    GameScene::destroyInstance();
    CLanguage::reset();
    DB_User::reset();
    ShellHooks::reset();
}

void writeServerXml(const std::string& dir, const std::string& text) {
    std::ofstream(dir + "server.xml", std::ios::binary) << text;
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({dir, ""});
    ServerManage::reset();
}

std::string serverXmlFor(const std::vector<std::string>& urls) {
    std::string xml = "<servers>\n";
    int n = 0;
    for (const auto& url : urls) {
        ++n;
        xml += "  <server server_id=\"" + std::to_string(n) + "\" name=\"S" + std::to_string(n) + "\" ip=\"ip" +
               std::to_string(n) + "\" indexURL=\"" + url + "\" status=\"3\"/>\n";
    }
    return xml + "</servers>\n";
}

void WebTest::SetUp() {
    EngineTest::SetUp();
    resetServerLink();
    engine::platform::setWallClock([] { return kNow; });
    ASSERT_TRUE(server_.start(0));
    useServerUrl(server_.baseUrl());
}

void WebTest::TearDown() {
    resetServerLink();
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
    auto calls = std::make_shared<std::vector<WebResponseInfo>>();
    NewWeb::getInstance()->request(
        path,
        [calls, alertOnFailure](const WebResponseInfo& r) {
            calls->push_back(r);
            if (alertOnFailure) NewWeb::getInstance()->alert(r);
        },
        std::move(params));
    testsupport::pumpUntil([calls] { return !calls->empty(); });
    drainHttp();
    return *calls;
}

}  // namespace webtest
