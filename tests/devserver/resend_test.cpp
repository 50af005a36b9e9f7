// The local server tells a resend from a new request: a request with its
// "key" again is answered as the first time without being run again, per
// account and for a while; and the scripted faults that run the request
// first leave it booked, so that the resend must be recognised.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>

#include "RouteServer.h"
#include "core/PlayerState.h"
#include "support/CaseNames.h"

namespace {

using Clock = devserver::ResendMemory::Clock;

class ResendTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void start(devserver::ServerOptions options) {
        options.clock = [this] { return now_; };
        const devserver::Profile profile{
            {"energy", "10"}, {"maxEnergy", "500"}, {"gems", "1000"}, {"energyBuyLimit", "100"}};
        ASSERT_TRUE(routes.start(
            profile,
            [&](devserver::GameState& s) {
                s.accounts["8"] = devserver::Account{"8", "pw8", "", profile};
            },
            options));
    }
    // One energy purchase of account 7 (the price rises with each one booked).
    std::string buy(const std::string& key) { return routes.post("User/BuyEn", key.empty() ? "" : "&key=" + key); }
    std::string gems(const std::string& user = "7") {
        std::string out;
        routes.server->withState([&](devserver::GameState& s) { out = s.accounts[user].profile["gems"]; });
        return out;
    }

    devservertest::RouteServer routes;
    Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
};

TEST_F(ResendTest, TheSameRequestWithItsKeyIsAnsweredAgainWithoutBeingRun) {
    const std::string first = buy("1700000000");
    ASSERT_EQ(first, "1#70#950#1");
    EXPECT_EQ(buy("1700000000"), first) << "the resend gets the first answer";
    EXPECT_EQ(gems(), "950") << "and books nothing";
    EXPECT_EQ(buy("1700000001"), "1#130#900#2") << "another key is another purchase";
    EXPECT_EQ(gems(), "900");

    // Without a key every request runs: nothing tells a resend.
    EXPECT_EQ(buy(""), "1#190#800#3");
    EXPECT_EQ(buy(""), "1#250#700#4");
    // Nor with a key of the caller's own that is no time (the gift code's).
    EXPECT_EQ(buy("CODE-1"), "1#310#600#5");
    EXPECT_EQ(buy("CODE-1"), "1#370#500#6");

    // Each account keeps its own answers: the same parameters and key of
    // another account are that account's own purchase.
    auto other = routes.client->Post("/User/BuyEn", "userid=8&pwd=pw8&clientver=2&key=1700000000",
                                     "application/x-www-form-urlencoded");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "1#70#950#1");
    EXPECT_EQ(gems("8"), "950");
    EXPECT_EQ(gems(), "500");
    EXPECT_EQ(routes.server->keptAnswers("7"), 2u);
    EXPECT_EQ(routes.server->keptAnswers("8"), 1u);
}

TEST_F(ResendTest, AnswersAreKeptForAWhileAndOnlySoMany) {
    devserver::ServerOptions options;
    options.resends.keep = std::chrono::seconds(60);
    options.resends.perAccount = 3;
    start(options);
    ASSERT_EQ(buy("1"), "1#70#950#1");
    now_ += std::chrono::seconds(59);
    EXPECT_EQ(buy("1"), "1#70#950#1") << "within the while";
    now_ += std::chrono::seconds(2);
    EXPECT_EQ(buy("1"), "1#130#900#2") << "after it, the request is run as a new one";

    // Three newer answers push the oldest out.
    for (const char* key : {"2", "3", "4"}) ASSERT_EQ(buy(key).substr(0, 2), "1#") << key;
    EXPECT_EQ(routes.server->keptAnswers("7"), 3u);
    EXPECT_EQ(buy("4"), "1#310#600#5") << "kept";
    EXPECT_EQ(buy("1"), "1#370#500#6") << "forgotten";
}

// Each fault that runs the request first: the request is booked whatever the
// client got, and its resend gets the answer the server kept.
struct FaultCase {
    const char* name;
    devserver::ScriptedReply fault;
    int status;            // what the client sees: 0 no answer (the transfer broke off)
    const char* received;  // its body, when it came
};

class ResendAfterFaultTest : public ResendTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ResendAfterFaultTest, TheResendGetsTheBookedAnswer) {
    const FaultCase& c = GetParam();
    routes.server->queueReply("User/BuyEn", c.fault);
    auto r =
        routes.client->Post("/User/BuyEn", "userid=7&pwd=pw&clientver=2&key=5", "application/x-www-form-urlencoded");
    if (c.status == 0) {
        EXPECT_FALSE(r && r->status == 200 && r->body == "1#70#950#1") << "the answer is lost";
    } else {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.received);
    }
    EXPECT_EQ(gems(), "950") << "booked";
    EXPECT_EQ(buy("5"), "1#70#950#1") << "the resend";
    EXPECT_EQ(gems(), "950") << "booked once";
    EXPECT_EQ(routes.server->scriptedRepliesLeft("User/BuyEn"), 0u);
}

devserver::ScriptedReply ranThen(int status, bool drop, int delayMs = 0) {
    devserver::ScriptedReply r{"", status, delayMs, drop};
    r.run = true;
    return r;
}

INSTANTIATE_TEST_SUITE_P(Faults, ResendAfterFaultTest,
                         ::testing::Values(FaultCase{"AnswerDropped", ranThen(200, true), 0, ""},
                                           FaultCase{"ServerError", ranThen(500, false), 500, ""},
                                           FaultCase{"DelayedAnswer", ranThen(200, false, 50), 200, "1#70#950#1"}),
                         testsupport::caseNames(&FaultCase::name));

TEST_F(ResendTest, TheControlQueueScriptsTheFaultsThatRunTheRequestFirst) {
    devserver::ServerOptions options;
    options.controlRoutes = true;
    start(options);
    auto q = routes.client->Post("/__control/queue", "path=User%2FBuyEn&status=500&run=1",
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(q);
    ASSERT_EQ(q->body, "ok");
    auto r =
        routes.client->Post("/User/BuyEn", "userid=7&pwd=pw&clientver=2&key=9", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(gems(), "950");
    EXPECT_EQ(buy("9"), "1#70#950#1");
}

}  // namespace
