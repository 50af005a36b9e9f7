// The thin models' requests reach the game server through the request layer:
// what their answer callback receives for each outcome, and that a failure is
// resent rather than answered.
#include <gtest/gtest.h>

#include <optional>

#include "WebFixture.h"
#include "shell/CLayerLoading.h"
#include "model/ServiceCalls.h"
#include "support/PumpUntil.h"
#include "support/Journal.h"

using webtest::WebTest;

namespace {

// Signs in a user before each test, since requests carry the account's id. The sender is shared
// static state that one test empties, so it is restored on both sides of a test.
class ServiceCallsTest : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        ServiceCalls::sender().restore();
        // The journal outlives a single test, and the exact comparisons below would see entries
        // left by an earlier one.
        testsupport::clearJournal();
        signIn("1001", "pw");
    }
    void TearDown() override {
        ServiceCalls::sender().restore();
        testsupport::clearJournal();
        WebTest::TearDown();
    }
};

TEST_F(ServiceCallsTest, DefaultSenderCarriesRequestsToTheServer) {
    struct Case {
        const char* name;
        std::vector<devserver::ScriptedReply> replies;
        bool ok;
        std::string payload;
    };
    // The text before the first # is the verdict and the rest is the payload: "1#3#4" succeeds
    // with "3#4" and "0#2" refuses with "2". A refusal is an answer, while status 500 or 404 is a
    // failure that makes the layer ask again.
    const Case cases[] = {
        {"success", {{"1#3#4"}}, true, "3#4"},
        {"refusal", {{"0#2"}}, false, "2"},
        {"client too old", {{"3#"}}, false, ""},
        {"server error, then success", {{"", 500}, {"1#ok"}}, true, "ok"},
        {"not found, then refusal", {{"", 404}, {"0#9"}}, false, "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.clearRequests();
        testsupport::clearJournal();
        // Each request takes one queued reply, so a case with two replies needs a resend to reach
        // its answer.
        for (const auto& r : c.replies) server_.queueReply("User/GetEveryDayView", r);
        int answers = 0;
        std::optional<std::pair<bool, std::string>> last;
        ServiceCalls::send("User/GetEveryDayView", {{"day", "3"}}, true, [&](bool ok, const std::string& payload) {
            ++answers;
            last = {ok, payload};
        });
        EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 1) << "the busy indicator shows while it runs";
        // Waiting for the pending count too makes sure the request has been put away before the
        // indicator and the requests are checked.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return answers > 0 && NewWeb::getInstance()->pendingCount() == 0; }));
        drainHttp();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(last->first, c.ok);
        EXPECT_EQ(last->second, c.payload);
        // The journal holds one entry even when the request went out twice, because a resend
        // happens below the sender.
        EXPECT_EQ(testsupport::journal("request "), std::vector<std::string>{"request User/GetEveryDayView"});
        auto seen = server_.requestsTo("User/GetEveryDayView");
        ASSERT_EQ(seen.size(), c.replies.size()) << "a failure is resent, an answer is final";
        EXPECT_EQ(seen.back().params.at("day"), "3");
        EXPECT_EQ(seen.back().params.at("userid"), "1001");
        EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0);
    }
}

TEST_F(ServiceCallsTest, EmptySenderRecordsOnly) {
    // With no sender, send() still writes its journal entry but hands the request to nobody, so
    // the callback is not called.
    ServiceCalls::sender() = nullptr;
    bool answered = false;
    ServiceCalls::send("User/GetExplore", {}, true, [&](bool, const std::string&) { answered = true; });
    pump(10);
    EXPECT_FALSE(answered);
    EXPECT_EQ(testsupport::journal(), std::vector<std::string>{"request User/GetExplore"});
    // When the web layer has no instance, nothing can be pending and the count is taken as zero.
    EXPECT_EQ(NewWeb::hasInstance() ? NewWeb::getInstance()->pendingCount() : 0u, 0u);
    EXPECT_TRUE(server_.requestsTo("User/GetExplore").empty());
}

}  // namespace
