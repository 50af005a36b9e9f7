// The server list: reading "server.xml", the choice and its fallbacks, and a
// list that gives no server sending nothing.
#include <gtest/gtest.h>

#include "WebFixture.h"
#include "model/GameSave.h"
#include "model/PushManager.h"
#include "model/ServerManage.h"
#include "support/CaseNames.h"
#include "base/Singleton.h"
#include "host/HostLoop.h"

using webtest::WebTest;

namespace {

// The servers can be told apart by ip, which is also the value stored as the player's choice. The
// middle entry leaves out most attributes to exercise the defaults, and the first and last are the
// two possible fallbacks.
const char* const kThree =
    "<servers>"
    "<server server_id=\"7\" name=\"North\" ip=\"n\" indexURL=\"http://n/\" checkVerURL=\"http://n/v\" "
    "downloadURL=\"http://n/d/\" status=\"1\"/>"
    "<server name=\"Middle\" ip=\"m\"/>"
    "<server server_id=\"9\" name=\"South\" ip=\"s\" indexURL=\"http://s/\" status=\"2\"/>"
    "</servers>";

class ServerListTest : public testsupport::EngineTest {
protected:
    std::string lastJoin() { return engine::UserDefault::getInstance()->getStringForKey("LastJoinServer", "<none>"); }
};

}  // namespace

TEST_F(ServerListTest, ReadsEveryServerWithDefaultsForAbsentAttributes) {
    webtest::writeServerXml(writableDir_, kThree);
    const auto& list = ServerManage::Self()->getList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].server_id, 7);
    EXPECT_EQ(list[0].name, "North");
    EXPECT_EQ(list[0].checkVerURL, "http://n/v");
    EXPECT_EQ(list[0].downloadURL, "http://n/d/");
    EXPECT_EQ(list[0].status, 1);
    // Absent numbers read as 0 and absent text as empty. A server without a status is therefore
    // treated as status 0, which StateLooks shows as "(Maintenance)".
    EXPECT_EQ(list[1].server_id, 0);
    EXPECT_EQ(list[1].indexURL, "");
    EXPECT_EQ(list[1].status, 0);
    // The default server is the last one in the list, not the first.
    EXPECT_EQ(ServerManage::Self()->getDefaultServer()->ip, "s");
}

// A stored ip that is in the list wins. Otherwise the account decides: with one, the first server
// is used and the stored value is left alone; without one, the last server is used and stored.
TEST_F(ServerListTest, ChoiceAndFallbacks) {
    struct Case {
        const char* name;
        bool account;
        const char* stored;  // nullptr: nothing stored before the list is read
        const char* chosen;
        const char* storedAfter;
    };
    const Case cases[] = {
        {"first start takes the last server", false, nullptr, "s", "s"},
        {"a listed choice is kept", true, "m", "m", "m"},
        {"unknown ip with an account: first server, choice kept", true, "gone", "n", "gone"},
        {"unknown ip without an account: last server, stored", false, "gone", "s", "s"},
        {"account without a choice: first server", true, nullptr, "n", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are cleared because cases leave values behind: the fourth stores "s", which
        // would give the fifth a choice it must not have.
        engine::UserDefault::getInstance()->deleteValueForKey("LastJoinServer");
        engine::UserDefault::getInstance()->deleteValueForKey("userID");
        // The account and the stored choice are set before the list is written and read, since the
        // choice of server depends on both.
        if (c.account) GameSave::setUserKey("1#1001#pw");
        if (c.stored) engine::UserDefault::getInstance()->setStringForKey("LastJoinServer", c.stored);
        webtest::writeServerXml(writableDir_, kThree);
        const auto* server = ServerManage::Self()->getLastJoinServer();
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->ip, c.chosen);
        EXPECT_EQ(lastJoin(), c.storedAfter);
    }
}

TEST_F(ServerListTest, JoinServerStoresTheChoice) {
    webtest::writeServerXml(writableDir_, kThree);
    GameSave::setUserKey("1#1001#pw");
    ServerManage::Self()->joinServer("m");
    // Reopening the settings shows that the choice was really saved. Middle is neither the first
    // nor the last server, so no fallback could produce it by accident.
    host::reopenSettings();
    EXPECT_EQ(ServerManage::Self()->getLastJoinServer()->name, "Middle");
}

TEST_F(ServerListTest, SampleListParses) {
    engine::FileUtils::getInstance()->setSearchPaths({"Data"});
    const auto& list = ServerManage::Self()->getList();
    ASSERT_FALSE(list.empty());
    for (const auto& server : list) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(server.indexURL.rfind("http://127.0.0.1:", 0), 0u) << server.indexURL;
        EXPECT_EQ(server.indexURL.back(), '/');
    }
}

TEST_F(ServerListTest, StateLooks) {
    struct Case {
        int status;
        std::string text;
        int r, g, b;
    };
    // Values outside 0 to 3, here 4 and -1, get no text and share the colour of status 3.
    const Case cases[] = {{0, "(Maintenance)", 98, 93, 93}, {1, "(New)", 54, 117, 0}, {2, "(Full)", 157, 0, 8},
                          {3, "(Normal)", 199, 117, 1},     {4, "", 199, 117, 1},     {-1, "", 199, 117, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        ServerStateLook look = serverStateLook(c.status);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.r, c.r);
        EXPECT_EQ(look.g, c.g);
        EXPECT_EQ(look.b, c.b);
    }
    HollinCommonData::ServerData server;
    // The percent sign must come through unchanged, so the name cannot be treated as a format
    // string. The label is the name, a space and the status text.
    server.name = "100% North";
    server.status = 2;
    EXPECT_EQ(serverLabelText(server), "100% North (Full)");
}

// A list that gives no server: nothing is ever sent, by the request layer or
// the push poll.
class NoServerTest : public WebTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoServerTest, SendsNothing) {
    std::string text = GetParam();
    if (text == "<missing>") {
        // Pointing the search path at a folder without the list is not enough: ServerManage is
        // reset too, so that no list read earlier is used.
        engine::FileUtils::getInstance()->setSearchPaths({writableDir_ + "nowhere/"});
        hollin::SingletonRegistry::reset({hollin::ResetOrder::ServerManage});
    } else {
        webtest::writeServerXml(writableDir_, text);
    }
    // Capturing starts before the first use of the list, so the message about nothing being sent
    // cannot be missed.
    engine::LogCapture log;
    EXPECT_TRUE(ServerManage::Self()->getList().empty());
    EXPECT_EQ(ServerManage::Self()->getLastJoinServer(), nullptr);
    EXPECT_EQ(ServerManage::Self()->getDefaultServer(), nullptr);

    // The list is shared with the callback, which may run in a later frame.
    auto calls = std::make_shared<std::vector<WebResponseInfo>>();
    NewWeb::getInstance()->request("User/GetInfo", [calls](const WebResponseInfo& r) {
        calls->push_back(r);
        NewWeb::getInstance()->alert(r);
    });
    PushManager::getInstance()->requestPush(0);
    EXPECT_TRUE(log.contains("nothing sent"));
    // Sixteen one-second frames are enough for the request to end with WEB_TIMEOUT once, but not
    // for the resend to time out as well.
    pump(16, 1.0f);
    ASSERT_EQ(calls->size(), 1u) << "the watchdog ends the request, and a resend waits for it again";
    EXPECT_EQ(calls->at(0).type, WEB_TIMEOUT);
    ASSERT_TRUE(drainHttp());
    // Checked after drainHttp(), so a request still on its way would have been counted.
    EXPECT_EQ(server_.requestCount(), 0u);
}

// Unclosed, childless, malformed and missing lists must all behave alike: no server, no crash and
// nothing sent.
INSTANTIATE_TEST_SUITE_P(Lists, NoServerTest,
                         ::testing::Values("", "<servers>", "<servers></servers>", "not xml at all <<<", "<missing>"),
                         testsupport::caseNames());
