// The request layer end to end: real HTTP client, in-process local server.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>

#include "WebFixture.h"
#include "base/Singleton.h"
#include "engine/inspect/Inspect.h"
#include "model/GameSave.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerLoading.h"
#include "shell/RequestScreens.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"
#include "support/CaseNames.h"

using webtest::WebTest;

namespace {

// Sends requests through NewWeb and the real HTTP client to the in-process server, and checks the
// body on the wire, the completion handed to the callback, the log and the busy indicator. Two
// clocks matter: pump() advances game time, which drives the watchdog and the resend pauses, while
// a scripted reply delay is real time, so the watchdog can fire long before an answer arrives. A
// callback that passes a failure to alert() asks for a resend under the same id, unless the
// failure is final. The constant is the one-time key, made from the fixture's fixed time.
const std::string kTimeKey = "key=1700000000";

}  // namespace

TEST_F(WebTest, BodyCarriesPrefixParametersInKeyOrderAndOneTimeKey) {
    struct Case {
        bool account;
        std::string expected;
    };
    // clientver belongs to the prefix; the rest is in map order, so the time key lands between id
    // and zone. Without an account the prefix has no credentials and the body starts with '&'. The
    // password s3cr&t goes out as s3cr%26t, or its '&' would end the parameter early.
    const Case cases[] = {
        {false, "&clientver=2&count=3&id=7&" + kTimeKey + "&zone=9"},
        {true, "userid=1001&pwd=s3cr%26t&clientver=2&count=3&id=7&" + kTimeKey + "&zone=9"},
    };
    unsigned expectedId = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        server_.clearRequests();
        // The account stays signed in, so the case without one has to come first.
        if (c.account) signIn("1001", "s3cr&t");
        server_.queueReply("User/Test", "1#");
        auto calls = requestOnce("User/Test", {{"id", "7"}, {"zone", "9"}, {"count", "3"}, {"", "dropped"}});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].id, ++expectedId) << "ids count from 1 and are never reused";
        auto seen = server_.requestsTo("User/Test");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].rawBody, c.expected);
        EXPECT_EQ(seen[0].params.count(""), 0u);
        if (c.account) {
            EXPECT_EQ(seen[0].params.at("pwd"), "s3cr&t");
        }
    }
}

TEST_F(WebTest, CallersOwnKeyGoesOutAloneWithOnlyTheLogLine) {
    testsupport::startLoadingScene(writableDir_);
    pumpFor(1.5f);
    engine::LogCapture log;
    server_.queueReply("User/Gift", "1#");
    auto calls = requestOnce("User/Gift", {{"key", "GIFT-42"}, {"a", "1"}, {"z", "2"}});
    ASSERT_EQ(calls.size(), 1u);
    auto seen = server_.requestsTo("User/Gift");
    ASSERT_EQ(seen.size(), 1u);
    // GIFT-42 takes the place of the time key instead of being sent beside it. The parameter a
    // follows clientver, which shows that clientver is not sorted with the rest.
    EXPECT_EQ(seen[0].rawBody, "&clientver=2&a=1&key=GIFT-42&z=2");
    EXPECT_EQ(log.count("@@ HTTPD: Original param shall not contain 'key' as a key."), 1u);
    EXPECT_TRUE(testsupport::toastTexts().empty()) << "the gift code is a feature, not a bug";
}

TEST_F(WebTest, PlayerTextIsPercentEncodedAndCannotAddParameters) {
    struct Case {
        std::string value;
        std::string encoded;
    };
    const Case cases[] = {
        {"a&admin=1", "a%26admin%3D1"},
        {"x=y", "x%3Dy"},
        {"100%", "100%25"},
        {"1+1", "1%2B1"},
        {"#tag", "%23tag"},
        {"two words", "two%20words"},
        {"\xe4\xb8\xad", "%E4%B8%AD"},
        {"safe-._~", "safe-._~"},
    };
    std::map<std::string, std::string> params;
    for (size_t i = 0; i < std::size(cases); ++i) params["v" + std::to_string(i)] = cases[i].value;
    // Names are encoded as well as values, since a raw '&' or '=' in a name would split the pair.
    params["k&=#"] = "keyed";
    server_.queueReply("User/SetName", "1#");
    requestOnce("User/SetName", params);
    auto seen = server_.requestsTo("User/SetName");
    ASSERT_EQ(seen.size(), 1u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        // The '&' added to the body gives the last parameter an end too, so the search matches
        // whole pairs: v3 is looked for as "&v3=1%2B1&".
        EXPECT_NE((seen[0].rawBody + "&").find("&v" + std::to_string(i) + "=" + cases[i].encoded + "&"),
                  std::string::npos)
            << seen[0].rawBody;
        EXPECT_EQ(seen[0].params.at("v" + std::to_string(i)), cases[i].value);
    }
    EXPECT_EQ(seen[0].params.at("k&=#"), "keyed");
    EXPECT_EQ(seen[0].params.count("admin"), 0u);
    // Eight values, the odd name, clientver and key make 11; a value that broke out of its pair
    // would raise the count.
    EXPECT_EQ(seen[0].params.size(), params.size() + 2) << "the parameters, clientver and key";
}

// The body is built by the layer's own encoder; what goes on the wire stays
// what libcurl's escape gave for every byte.
TEST(WebFormEncodeTest, EveryByteIsEncodedAsLibcurlEscapesIt) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        std::string one(1, static_cast<char>(c));
        // The length 1 is passed explicitly: with 0 libcurl would measure the text itself and take
        // the zero byte for an empty string.
        char* byCurl = curl_easy_escape(nullptr, one.data(), 1);
        ASSERT_NE(byCurl, nullptr);
        EXPECT_EQ(webFormEncode(one), byCurl) << "byte " << c;
        curl_free(byCurl);
        all += one;
    }
    char* byCurl = curl_easy_escape(nullptr, all.data(), static_cast<int>(all.size()));
    EXPECT_EQ(webFormEncode(all), byCurl);
    curl_free(byCurl);
    EXPECT_EQ(webFormEncode(""), "");
}

// A scripted reply, with the type, payload and raw text that the request layer must make of it.
struct ClassifyCase {
    const char* name;
    devserver::ScriptedReply reply;
    WebErrorType type;
    std::string payload;  // "<url>" stands for the request URL
    std::string raw;
};

class WebClassifyTest : public WebTest, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(WebClassifyTest, ReplyIsClassified) {
    const ClassifyCase& c = GetParam();
    server_.queueReply("User/Probe", c.reply);
    auto calls = requestOnce("User/Probe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, c.type);
    std::string payload = c.payload == "<url>" ? server_.baseUrl() + "User/Probe" : c.payload;
    // A transport failure puts its error code in the payload. The number can depend on how the
    // connection broke, so the test asks just for a code that is not empty and not 0.
    if (c.payload == "<code>") {
        EXPECT_FALSE(calls[0].payload.empty());
        EXPECT_NE(calls[0].payload, "0");
    } else {
        EXPECT_EQ(calls[0].payload, payload);
    }
    EXPECT_EQ(calls[0].raw, c.raw);
    EXPECT_EQ(NewWeb::getInstance()->pendingCount(), 0u) << "a completion that is not resent leaves the table";
    EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0);
}

// The payload is what follows the first two characters, so 1#12#34 gives 12#34. A body too short
// to hold a status and '#' is treated as "0#", a refusal. With an HTTP status other than 200 the
// body is ignored and raw stays empty: 201 and 503 give their number as payload, 404 gives the URL
// and 500 nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, WebClassifyTest,
    ::testing::Values(ClassifyCase{"Ok", {"1#12#34"}, WEB_OK, "12#34", "1#12#34"},
                      ClassifyCase{"OkEmpty", {"1#"}, WEB_OK, "", "1#"},
                      ClassifyCase{"Message", {"2#hello"}, WEB_MESSAGE, "hello", "2#hello"},
                      ClassifyCase{"Refused", {"0#3#more"}, WEB_REFUSED, "3#more", "0#3#more"},
                      ClassifyCase{"TooOld", {"3#"}, WEB_CLIENT_TOO_OLD, "", "3#"},
                      ClassifyCase{"EmptyBody", {""}, WEB_REFUSED, "", "0#"},
                      ClassifyCase{"OneCharacter", {"1"}, WEB_REFUSED, "", "0#"},
                      ClassifyCase{"UnknownStatus", {"x#y"}, WEB_BAD_STATUS, "x#y", ""},
                      ClassifyCase{"NotFound", {"1#ignored", 404}, WEB_NOT_FOUND, "<url>", ""},
                      ClassifyCase{"ServerError", {"boom", 500}, WEB_SERVER_ERROR, "", ""},
                      ClassifyCase{"OtherStatus", {"1#", 503}, WEB_HTTP_ERROR, "503", ""},
                      ClassifyCase{"Created", {"1#", 201}, WEB_HTTP_ERROR, "201", ""},
                      ClassifyCase{"DroppedConnection", {"1#abcdef", 200, 0, true}, WEB_TRANSPORT_ERROR, "<code>", ""}),
    testsupport::caseNames(&ClassifyCase::name));

TEST_F(WebTest, RefusedConnectionIsConnectFailed) {
    // Port 1 of loopback: privileged, and nothing listens there.
    useServerUrl("http://127.0.0.1:1/");
    auto calls = requestOnce("User/Probe");
    ASSERT_EQ(calls.size(), 1u);
    // A refused connection has a type of its own and no payload, unlike a connection dropped in
    // mid-reply, which reports a code.
    EXPECT_EQ(calls[0].type, WEB_CONNECT_FAILED);
    EXPECT_EQ(calls[0].payload, "");
}

TEST_F(WebTest, TransportTimeOutIsTimeout) {
    // 0.2 seconds is well under the reply's 800 milliseconds, so the transfer itself times out
    // rather than the request layer's watchdog.
    engine::HttpClient::getInstance()->setTimeoutForRead(0.2);
    server_.queueReply("User/Slow", devserver::ScriptedReply{"1#late", 200, 800});
    auto calls = requestOnce("User/Slow");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, WEB_TIMEOUT);
}

TEST_F(WebTest, WatchdogCompletesOnceAndIgnoresTheLateAnswer) {
    engine::LogCapture log;
    server_.queueReply("User/Slow", devserver::ScriptedReply{"1#late", 200, 600});
    auto calls = std::make_shared<std::vector<WebResponseInfo>>();
    NewWeb::getInstance()->request("User/Slow", [calls](const WebResponseInfo& r) { calls->push_back(r); });
    EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 1);
    pump(15, 1.0f);  // clock 15.0: not yet past send time + 15
    EXPECT_TRUE(calls->empty());
    // The 16th frame takes the clock to 16.0, past the limit of 15, and the watchdog completes the
    // request although the transfer is still open.
    pump(1, 1.0f);
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ((*calls)[0].type, WEB_TIMEOUT);
    EXPECT_EQ(log.count("@@ HTTPD: Request Timeout."), 1u);
    EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0);
    // The callback did not ask for a resend, so the entry is gone and the late answer finds no
    // request to complete.
    EXPECT_EQ(NewWeb::getInstance()->pendingCount(), 0u);
    pump(20, 1.0f);
    ASSERT_TRUE(drainHttp());
    EXPECT_EQ(calls->size(), 1u) << "the late answer is ignored";
}

TEST_F(WebTest, WatchdogResendIsCompletedByTheFirstAnswer) {
    // Both sends are in flight at once; whichever answer arrives first
    // completes the request and the other is ignored.
    struct Case {
        const char* name;
        int firstDelayMs, resendDelayMs;
        const char* payload;
    };
    // Delays run in real time from the arrival of each send. With 400 and 1200 the old transfer
    // wins; with 1200 and 0 the resend overtakes it.
    const std::vector<Case> cases = {
        {"the first send's answer first", 400, 1200, "first"},
        {"the resend's answer first", 1200, 0, "second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.clearRequests();
        server_.queueReply("User/Slow", devserver::ScriptedReply{"1#first", 200, c.firstDelayMs});
        server_.queueReply("User/Slow", devserver::ScriptedReply{"1#second", 200, c.resendDelayMs});
        auto calls = std::make_shared<std::vector<WebResponseInfo>>();
        NewWeb::getInstance()->request("User/Slow", [calls](const WebResponseInfo& r) {
            calls->push_back(r);
            // For the timeout this asks for the resend; for the WEB_OK that follows it sends
            // nothing more.
            NewWeb::getInstance()->alert(r);
        });
        // Scripted replies are handed out in order, so the first send must have reached the server
        // before a resend can take the second one.
        ASSERT_TRUE(testsupport::waitUntil([this] { return server_.requestsTo("User/Slow").size() == 1; }));
        pump(16, 1.0f);
        ASSERT_EQ(calls->size(), 1u);
        EXPECT_EQ((*calls)[0].type, WEB_TIMEOUT);
        EXPECT_EQ(NewWeb::getInstance()->pendingCount(), 1u) << "the resent request stays pending";
        ASSERT_TRUE(drainHttp());
        ASSERT_EQ(calls->size(), 2u);
        EXPECT_EQ((*calls)[1].type, WEB_OK);
        EXPECT_EQ((*calls)[1].payload, c.payload);
        EXPECT_EQ((*calls)[1].id, (*calls)[0].id);
        EXPECT_EQ(NewWeb::getInstance()->pendingCount(), 0u);
        EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0);
        auto seen = server_.requestsTo("User/Slow");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].rawBody, seen[1].rawBody);
    }
}

TEST_F(WebTest, ResetWithRequestsInFlightFreesTheirTransfers) {
    pump(1);
    // Taken before the requests exist, so a counted object of theirs that survives the reset shows
    // as a difference at the end.
    long baseline = engine::Ref::liveObjectCount();
    server_.queueReply("User/Hung", devserver::ScriptedReply{"1#late", 200, 1000});
    server_.queueReply("User/Hung", devserver::ScriptedReply{"1#late", 200, 1000});
    int calls = 0;
    for (int i = 0; i < 2; ++i)
        NewWeb::getInstance()->request("User/Hung", [&calls](const WebResponseInfo&) { ++calls; });
    // The pointer is used again after resetAll(), which relies on the HTTP client outliving that
    // reset.
    auto* client = engine::HttpClient::getInstance();
    // Both requests have to be at the server, so that the reset meets transfers in progress and
    // not ones still waiting to start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.requestsTo("User/Hung").size() == 2; }));
    EXPECT_EQ(client->liveTransferCount(), 2u);
    hollin::SingletonRegistry::resetAll();
    EXPECT_EQ(client->liveTransferCount(), 0u) << "a transfer outlived the reset";
    EXPECT_EQ(client->pendingCount(), 0u);
    pump(5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engine::Ref::liveObjectCount(), baseline);
}

TEST_F(WebTest, AHungRequestDelaysNoOther) {
    server_.queueReply("User/Hung", devserver::ScriptedReply{"1#late", 200, 1000});
    server_.queueReply("User/Quick", "1#now");
    std::vector<WebResponseInfo> hung, quick;
    NewWeb::getInstance()->request("User/Hung", [&hung](const WebResponseInfo& r) { hung.push_back(r); });
    // The hung request must have reached the server before the quick one is sent, or the test
    // would not show that they overlap.
    ASSERT_TRUE(testsupport::waitUntil([this] { return server_.requestsTo("User/Hung").size() == 1; }));
    NewWeb::getInstance()->request("User/Quick", [&quick](const WebResponseInfo& r) { quick.push_back(r); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !quick.empty(); }, 5.0, 0.f));
    EXPECT_EQ(quick[0].type, WEB_OK);
    EXPECT_EQ(quick[0].payload, "now");
    EXPECT_TRUE(hung.empty()) << "the quick request waited for the hung one";
    // Frames of no game time: the answer, not the watchdog, completes it.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !hung.empty(); }, 5.0, 0.f));
    EXPECT_EQ(hung[0].type, WEB_OK);
    EXPECT_EQ(hung[0].payload, "late");
    // A hung transfer ends no later than the request layer stops waiting for it.
    EXPECT_DOUBLE_EQ(engine::HttpClient::getInstance()->getTimeoutForRead(), NewWeb::kRequestTimeout);
}

TEST_F(WebTest, ALateAnswerDuringTheResendPauseCompletesTheRequest) {
    server_.queueReply("User/Slow", devserver::ScriptedReply{"1#first", 200, 300});
    server_.queueReply("User/Slow", "1#second");
    auto calls = std::make_shared<std::vector<WebResponseInfo>>();
    NewWeb::getInstance()->request("User/Slow", [calls](const WebResponseInfo& r) {
        calls->push_back(r);
        NewWeb::getInstance()->alert(r);
    });
    pump(16, 1.0f);  // the watchdog gives up; the resend waits for its pause
    ASSERT_EQ(calls->size(), 1u);
    // The request is still in the table but has no second transfer yet, and the late answer to the
    // first send must find it there.
    ASSERT_EQ(NewWeb::getInstance()->waitingResends(), 1u);
    ASSERT_TRUE(testsupport::tickAndAnswer(0.f));  // the late answer, with the clock standing still
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ((*calls)[1].payload, "first");
    // Three seconds of game time are more than the first pause of half a second, so a resend that
    // had not been cancelled would go out here.
    pump(3, 1.0f);
    EXPECT_EQ(server_.requestsTo("User/Slow").size(), 1u) << "the answered request is not sent again";
    EXPECT_EQ(NewWeb::getInstance()->pendingCount(), 0u);
    EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0);
}

TEST_F(WebTest, AlertResendsUnderTheSameIdAndKeyWithCurrentCredentials) {
    engine::LogCapture log;
    signIn("1001", "old");
    server_.queueReply("User/Flaky", devserver::ScriptedReply{"", 500});
    server_.queueReply("User/Flaky", devserver::ScriptedReply{"", 404});
    server_.queueReply("User/Flaky", "1#done");
    auto calls = std::make_shared<std::vector<WebResponseInfo>>();
    int id = NewWeb::getInstance()->request("User/Flaky",
                                            [calls](const WebResponseInfo& r) {
                                                calls->push_back(r);
                                                if (calls->size() == 1) GameSave::setUserKey("1#1002#new");
                                                NewWeb::getInstance()->alert(r);
                                            },
                                            {{"id", "5"}});
    ASSERT_TRUE(testsupport::pumpUntil([calls] { return calls->size() == 3; }));
    ASSERT_TRUE(drainHttp());
    ASSERT_EQ(calls->size(), 3u);
    EXPECT_EQ((*calls)[0].type, WEB_SERVER_ERROR);
    EXPECT_EQ((*calls)[1].type, WEB_NOT_FOUND);
    EXPECT_EQ((*calls)[2].type, WEB_OK);
    for (const auto& r : *calls) EXPECT_EQ(r.id, static_cast<unsigned>(id));
    auto seen = server_.requestsTo("User/Flaky");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].rawBody, "userid=1001&pwd=old&clientver=2&id=5&" + kTimeKey);
    // Credentials are read anew for each send, so the resends carry 1002 and new, while the
    // parameters and the time key stay as they were.
    EXPECT_EQ(seen[1].rawBody, "userid=1002&pwd=new&clientver=2&id=5&" + kTimeKey);
    EXPECT_EQ(seen[2].rawBody, seen[1].rawBody);
    EXPECT_EQ(log.count("@@ HTTPD: Sending retry request without dialog on " + std::to_string(id) + "."), 2u);
    EXPECT_TRUE(log.contains("@@ HTTPD: Web Error Callback - 7, original rFR: Y"));
    EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0);
    EXPECT_EQ(NewWeb::getInstance()->pendingCount(), 0u);
}

TEST_F(WebTest, RefusalAndClientTooOldAreNeverResent) {
    for (const std::string reply : {"0#1", "3#"}) {
        SCOPED_TRACE(reply);
        server_.clearRequests();
        server_.queueReply("User/BuyEn", reply);
        // Bait for a wrong resend, which would take this reply and raise the request count to 2.
        server_.queueReply("User/BuyEn", "1#should-not-be-asked");
        auto calls = requestOnce("User/BuyEn", {}, true);
        pump(5);
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(server_.requestsTo("User/BuyEn").size(), 1u);
        EXPECT_EQ(NewWeb::getInstance()->pendingCount(), 0u);
        EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0);
        // The bait is still queued; left there, it would answer the next round's request in place
        // of that round's own reply.
        server_.clearScriptedReplies();
    }
}

TEST_F(WebTest, ResendsWaitAPauseThatDoublesUpToItsLongest) {
    // Six fast failures of different kinds, then the answer.
    for (devserver::ScriptedReply fault :
         {devserver::ScriptedReply{"", 500}, devserver::ScriptedReply{"", 404}, devserver::ScriptedReply{"x#garbage"},
          devserver::ScriptedReply{"", 500}, devserver::ScriptedReply{"", 503}, devserver::ScriptedReply{"", 500}})
        server_.queueReply("User/Flaky", fault);
    server_.queueReply("User/Flaky", "1#done");
    auto calls = std::make_shared<std::vector<WebResponseInfo>>();
    NewWeb::getInstance()->request("User/Flaky", [calls](const WebResponseInfo& r) {
        calls->push_back(r);
        NewWeb::getInstance()->alert(r);
    });
    const float dt = 0.05f;
    std::vector<float> sentAt;
    float clock = 0.f;
    // The pauses add up to 15.5 seconds, so 30 leaves ample room and still ends the loop if no
    // success comes.
    while (clock < 30.f && (calls->empty() || calls->back().type != WEB_OK)) {
        size_t before = server_.requestsTo("User/Flaky").size();
        // Outstanding answers are waited for within the frame, so the measured gaps hold the
        // pauses and not the real time of the network.
        ASSERT_TRUE(testsupport::tickAndAnswer(dt));
        clock += dt;
        for (size_t n = server_.requestsTo("User/Flaky").size(); before < n; ++before) sentAt.push_back(clock);
    }
    ASSERT_EQ(calls->size(), 7u);
    EXPECT_EQ(calls->back().payload, "done");
    ASSERT_EQ(sentAt.size(), 7u);
    // Seven sends give six gaps: the pause doubles from 0.5 to 4 and then stays there, whatever
    // the kind of failure.
    const float pauses[] = {0.5f, 1.f, 2.f, 4.f, 4.f, 4.f};
    for (size_t i = 0; i < std::size(pauses); ++i) {
        SCOPED_TRACE(i);
        // The first gap may be 0.499 to 0.601 seconds: up to two frames late because sends are
        // noticed frame by frame, and a thousandth for float rounding.
        EXPECT_GE(sentAt[i + 1] - sentAt[i], pauses[i] - 0.001f) << "never sooner than the pause";
        EXPECT_LE(sentAt[i + 1] - sentAt[i], pauses[i] + 2 * dt + 0.001f) << "and not much later";
    }
    EXPECT_EQ(NewWeb::getInstance()->pendingCount(), 0u);
    EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0) << "the busy indicator is closed during each pause";
}

TEST_F(WebTest, ALayerResetDropsTheAnswersOfItsRequests) {
    // The old answer comes first, so without the drop it would complete the
    // new layer's request that got the same id.
    server_.queueReply("User/Old", devserver::ScriptedReply{"1#stale", 200, 200});
    server_.queueReply("User/New", devserver::ScriptedReply{"1#fresh", 200, 800});
    auto old = std::make_shared<std::vector<WebResponseInfo>>();
    auto fresh = std::make_shared<std::vector<WebResponseInfo>>();
    NewWeb::getInstance()->request("User/Old", [old](const WebResponseInfo& r) { old->push_back(r); });
    ASSERT_TRUE(testsupport::waitUntil([this] { return !server_.requestsTo("User/Old").empty(); }));
    // Resets the request layer alone; the HTTP client keeps its transfer, so the stale answer
    // still comes in.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::NewWeb});
    int id = NewWeb::getInstance()->request("User/New", [fresh](const WebResponseInfo& r) { fresh->push_back(r); });
    EXPECT_EQ(id, 1) << "the new layer counts from 1 again";
    ASSERT_TRUE(testsupport::tickAndAnswer(0.f));  // both answers, with the clocks standing still
    EXPECT_TRUE(old->empty());
    ASSERT_EQ(fresh->size(), 1u);
    EXPECT_EQ((*fresh)[0].payload, "fresh");
}

TEST_F(WebTest, ClientTooOldShowsTheVersionDialogAndStillCallsBack) {
    engine::Scene* scene = runScene();
    server_.queueReply("User/GetInfo", "3#");
    // Alerting on failure is not asked for here, so the dialog comes from the request layer
    // itself, and the callback must still get its completion.
    auto calls = requestOnce("User/GetInfo");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, WEB_CLIENT_TOO_OLD);
    BaseDialog* dialog = nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* d = dynamic_cast<BaseDialog*>(child)) dialog = d;
    ASSERT_NE(dialog, nullptr) << engine::dumpTree(scene);
    EXPECT_EQ(dialog->getZOrder(), 0x7ffffffe);
    // 0x80000003 is too large for a positive int; converted, it is -2147483645, three above the
    // lowest value.
    EXPECT_EQ(dialog->getDialogPriority(), static_cast<int>(0x80000003u));

    // Built apart from the dialog on the screen, to read the texts and run the button's function
    // directly.
    DialogData* data = RequestScreens::makeVersionDialogData();
    EXPECT_EQ(data->text, "客户端版本太旧，请下载新版客户端使用！");
    EXPECT_EQ(data->title, "版本更新");
    EXPECT_EQ(data->okLabel, "关闭");
    ASSERT_TRUE(data->okFunction);
    data->okFunction();
    EXPECT_TRUE(director()->isEnded()) << "the dialog's button closes the game";
}

TEST_F(WebTest, LogMasksCredentialsAndSplitsLongReplies) {
    engine::LogCapture log;
    signIn("1001", "Pw-Secret-77");
    server_.queueReply("User/CreatUser", "1#1002#NewPass-99");
    requestOnce("User/CreatUser", {{"token", "TOKEN-abc"}, {"from", "12"}});
    // 2 + 1598 characters make 1600, exactly two pieces of 800.
    std::string longBody = "1#" + std::string(1598, 'x');
    server_.queueReply("User/Long", longBody);
    requestOnce("User/Long");

    std::string all = log.joined();
    for (const char* secret : {"Pw-Secret-77", "NewPass-99", "TOKEN-abc"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    // The mask has the secret's length, 12 for this password and 10 for the one in the reply
    // below. The expected text stops at key=, before the time and the token, which sorts after
    // key.
    EXPECT_TRUE(log.contains("@@ HTTPD: User/CreatUser - userid=1001&pwd=************&clientver=2&from=12&key="));
    EXPECT_TRUE(log.contains("@@ HTTPD: Server response: 1#1002#**********"));
    size_t at = 0;
    const auto& lines = log.lines();
    // at stays 0 when the line is missing. The first request has logged lines before this one, so
    // 0 cannot be a real hit.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "@@ HTTPD: Server response: " + longBody.substr(0, 800)) at = i;
    ASSERT_GT(at, 0u);
    ASSERT_GT(lines.size(), at + 2);
    EXPECT_EQ(lines[at + 1], longBody.substr(800, 800));
    EXPECT_EQ(lines[at + 2], "") << "a body of twice the piece size ends with an empty piece";
}

TEST_F(WebTest, PurchaseDataNeverReachesTheLog) {
    struct Case {
        const char* path;
        std::map<std::string, std::string> params;
    };
    // The two requests name their purchase data differently, so the masking has to cover three
    // parameter names.
    const Case cases[] = {
        {"User/AddGold", {{"data", "ORDER-4471-receipt"}}},
        {"User/GooglePay", {{"inapp_purchase_data", "ORDER-4471-receipt"}, {"inapp_data_signature", "SIG-9f2e"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        engine::LogCapture log;
        server_.queueReply(c.path, "1#");
        requestOnce(c.path, c.params);
        auto seen = server_.requestsTo(c.path);
        ASSERT_FALSE(seen.empty());
        for (const auto& [key, value] : c.params) {
            EXPECT_EQ(seen.back().params.at(key), value) << "the server gets the value itself";
            EXPECT_EQ(log.joined().find(value), std::string::npos) << key;
        }
        // Proves that the request was logged at all; without a log line the searches above would
        // pass for nothing.
        EXPECT_TRUE(log.contains(std::string("@@ HTTPD: ") + c.path + " - &clientver=2&"));
    }
}
