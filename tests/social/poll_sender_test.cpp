// The polls' own sender against the local server: how each outcome of a
// transfer is classified, what the body carries, and that answers reach a
// callback at most once and never after the sender is gone.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "SocialFixture.h"
#include "engine/engine.h"
#include "model/PollSender.h"
#include "model/ServerManage.h"
#include "support/LoopbackServer.h"
#include "support/PumpUntil.h"
#include "base/Singleton.h"

namespace socialtest {
namespace {

// Sends requests through a PollSender to the local server, whose replies are scripted per case,
// and records in a shared Outcome how often the callback ran and with what. sendOnce returns after
// settle, so a count of 0 then means the answer was withheld, not that it is still coming. The
// Outcome is shared because the callback holds its own copy of the pointer and may outlive the
// function that made it.
struct Outcome {
    int calls = 0;
    WebResponseInfo last;
};

class PollSenderTest : public SocialTest {
protected:
    // Sends one request and waits until the transfer is over.
    std::shared_ptr<Outcome> sendOnce(PollSender& sender, const std::string& path = "User/GetMail") {
        auto outcome = std::make_shared<Outcome>();
        sender.send(path,
                    [outcome](const WebResponseInfo& r) {
                        ++outcome->calls;
                        outcome->last = r;
                    },
                    {{"time", "0"}});
        settle();
        return outcome;
    }
};

// When delivered is false the callback must not run, and type, payload and raw are not compared.
struct ReplyCase {
    const char* name;
    devserver::ScriptedReply reply;
    bool delivered;
    WebErrorType type;
    const char* payload;  // "<url>" for the request URL
    // The body as it came for status 200; empty for an HTTP error, even where the 500 case sends
    // oops.
    const char* raw;
};

TEST_F(PollSenderTest, EveryOutcomeIsClassifiedWithTheRequestLayersTable) {
    // A body splits at #: 1#abc is status 1 with payload abc. With an unknown status the payload
    // is the status itself, so x#y gives x. HTTP errors differ: an empty payload for 500, the
    // request URL for 404 and the code for 503.
    const std::vector<ReplyCase> cases = {
        {"success", {"1#abc"}, true, WEB_OK, "abc", "1#abc"},
        {"success without payload", {"1#"}, true, WEB_OK, "", "1#"},
        {"server message", {"2#note"}, true, WEB_MESSAGE, "note", "2#note"},
        {"refusal", {"0#3"}, true, WEB_REFUSED, "3", "0#3"},
        {"client too old", {"3#"}, false, WEB_OK, "", ""},
        {"unknown status", {"x#y"}, true, WEB_BAD_STATUS, "x", "x#y"},
        {"empty body", {""}, true, WEB_BAD_STATUS, "", ""},
        {"HTTP 500", {"oops", 500}, true, WEB_SERVER_ERROR, "", ""},
        {"HTTP 404", {"", 404}, true, WEB_NOT_FOUND, "<url>", ""},
        {"HTTP 503", {"", 503}, true, WEB_HTTP_ERROR, "503", ""},
    };
    PollSender sender;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.queueReply("User/GetMail", c.reply);
        auto outcome = sendOnce(sender);
        EXPECT_EQ(sender.pendingCount(), 0u) << "nothing stays pending";
        ASSERT_EQ(outcome->calls, c.delivered ? 1 : 0);
        if (!c.delivered) continue;
        EXPECT_EQ(outcome->last.type, c.type);
        std::string payload = c.payload;
        if (payload == "<url>") payload = server_.baseUrl() + "User/GetMail";
        EXPECT_EQ(outcome->last.payload, payload);
        EXPECT_EQ(outcome->last.raw, c.raw);
    }
}

TEST_F(PollSenderTest, TransportFailuresKeepTheirCodes) {
    PollSender sender;
    // A connection cut in the middle of the answer: some other transport code.
    server_.queueReply("User/GetMail", devserver::ScriptedReply{"1#abc", 200, 0, true});
    auto cut = sendOnce(sender);
    ASSERT_EQ(cut->calls, 1);
    EXPECT_EQ(cut->last.type, WEB_TRANSPORT_ERROR);
    EXPECT_NE(cut->last.payload, "");
    EXPECT_NE(cut->last.payload, "0");

    // An answer later than the read time-out: code 28.
    engine::HttpClient::getInstance()->setTimeoutForRead(0.3);
    server_.queueReply("User/GetMail", devserver::ScriptedReply{"1#late", 200, 1500});
    auto late = sendOnce(sender);
    ASSERT_EQ(late->calls, 1);
    EXPECT_EQ(late->last.type, WEB_TIMEOUT);

    // Nobody listening: code 7.
    std::ofstream(writableDir_ + "server.xml")
        << "<servers><server server_id=\"1\" name=\"Gone\" ip=\"127.0.0.1\" indexURL=\"http://127.0.0.1:"
        << testsupport::unusedLoopbackPort() << "/\" status=\"3\"/></servers>";
    // The file stream is a temporary and closes at the end of its statement, so the list is
    // written out before the reset. The reset drops the ServerManage that holds the old address,
    // and the sender, made before, picks up the new one.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::ServerManage});
    auto refused = sendOnce(sender);
    ASSERT_EQ(refused->calls, 1);
    EXPECT_EQ(refused->last.type, WEB_CONNECT_FAILED);
}

TEST_F(PollSenderTest, TheBodyIsTheAccountPrefixAndEncodedParametersWithoutTimeKey) {
    PollSender sender;
    sender.send("User/getMessage", {}, {{"time", "5"}, {"", "dropped"}, {"text", "a&b=c#%+ 赵"}});
    settle();
    auto seen = server_.requestsTo("User/getMessage");
    ASSERT_EQ(seen.size(), 1u);
    // The empty-named parameter is gone and time follows text though given first. A plus becomes
    // %2B and a space %20, so the two stay apart when decoded.
    EXPECT_EQ(seen[0].rawBody, "userid=100001&pwd=a-secret&clientver=2&text=a%26b%3Dc%23%25%2B%20%E8%B5%B5&time=5");
    EXPECT_EQ(seen[0].params.count("key"), 0u);
    EXPECT_EQ(seen[0].params.at("text"), "a&b=c#%+ 赵");
}

TEST_F(PollSenderTest, IdsCountFromOneAndAnswersAfterTheSenderIsGoneAreDropped) {
    auto calls = std::make_shared<int>(0);
    {
        PollSender sender;
        EXPECT_EQ(sender.getNewRequestId(), 1u);
        // The 200 ms delay keeps the answer out until the block has ended and the sender is
        // destroyed.
        server_.queueReply("User/GetMail", devserver::ScriptedReply{"1#x", 200, 200});
        EXPECT_EQ(sender.send("User/GetMail", [calls](const WebResponseInfo&) { ++*calls; }, {}), 2u);
        ASSERT_NE(sender.pendingRequest(2), nullptr);
        EXPECT_EQ(sender.pendingRequest(2)->path, "User/GetMail");
    }
    settle();
    EXPECT_EQ(*calls, 0);
}

}  // namespace
}  // namespace socialtest
