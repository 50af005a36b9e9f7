// The push poll against the local server, and the host's local notifications.
#include <gtest/gtest.h>

#include <memory>

#include "WebFixture.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "model/PushManager.h"
#include "support/PumpUntil.h"
#include "base/Singleton.h"

using webtest::WebTest;

namespace {

// The route serves both for scripting replies and for counting polls, so the two cannot drift
// apart.
const char* const kPush = "user/push";

class PushTest : public WebTest {
protected:
    // Observers append "<name>:<value>" (tagged with their own letter).
    std::shared_ptr<std::vector<std::string>> heard_ = std::make_shared<std::vector<std::string>>();

    // Returns the id given by addObserver, where 0 means refused. With keep false the observer is
    // dropped after its first record. The callback holds its own shared_ptr to the list, so it
    // stays valid even if the manager outlives the fixture.
    int listen(const std::string& name, const std::string& who, bool keep) {
        auto heard = heard_;
        return PushManager::getInstance()->addObserver(
            name,
            [heard, who](PushObserverInfo& info, const std::string& value) {
                heard->push_back(who + ":" + info.name + "=" + value);
            },
            keep);
    }
    // The frame length is also the precision of the times in sentAt, so the interval checks allow
    // one step of error.
    static constexpr float kStep = 0.05f;
    // Runs `seconds` of frames, each answered before the next; notes the
    // frame time at which each poll reached the server.
    void stepFor(float seconds, std::vector<float>& sentAt) {
        // Adding 0.5 rounds to the nearest frame: 8 s at 0.05 s is 160 frames, and plain
        // truncation could lose one if the float division came out just below 160.
        for (int frames = static_cast<int>(seconds / kStep + 0.5f); frames > 0; --frames) {
            size_t before = server_.requestsTo(kPush).size();
            // A failed ASSERT leaves only this function, which is why it returns void and fills
            // sentAt through a reference.
            ASSERT_TRUE(testsupport::tickAndAnswer(kStep));
            clock_ += kStep;
            // The count is compared before and after the frame, so two polls arriving in one frame
            // are noted as two equal times.
            for (size_t n = server_.requestsTo(kPush).size(); before < n; ++before) sentAt.push_back(clock_);
        }
    }
    // Runs on across calls of stepFor, so times from separate calls can be subtracted from each
    // other.
    float clock_ = 0.f;
    // Returns once at least n polls have arrived and drainHttp() has succeeded. More than n also
    // passes, so tests that need an exact number check it themselves.
    bool waitForRequests(size_t n) {
        return testsupport::pumpUntil([this, n] { return server_.requestsTo(kPush).size() >= n; }) && drainHttp();
    }
};

}  // namespace

TEST_F(PushTest, PollBodyAndPeriod) {
    signIn("1001", "pw");
    PushManager* push = PushManager::getInstance();
    EXPECT_TRUE(push->isRunning());
    // A route answers each poll alike, whereas a queued reply would serve only one of them.
    server_.addRoute(
        kPush, [](const devserver::ReceivedRequest&, devserver::GameState&) { return devserver::RouteReply{"1#4#1"}; });
    // Nineteen half-second frames stop just short of the 10 s period, and the single frame after
    // the check completes it.
    pump(19, 0.5f);  // 9.5 s
    ASSERT_TRUE(drainHttp());
    EXPECT_TRUE(server_.requestsTo(kPush).empty());
    pump(1, 0.5f);
    ASSERT_TRUE(waitForRequests(1));
    auto seen = server_.requestsTo(kPush);
    ASSERT_EQ(seen.size(), 1u);
    // The whole body is compared as text, so the order of the fields is fixed along with their
    // values.
    EXPECT_EQ(seen[0].rawBody, "userid=1001&pwd=pw&clientver=2&time=1700000000&key=1700000000");
    EXPECT_EQ(push->getSequence(), 1);
    pump(20, 0.5f);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(push->getSequence(), 2);
}

TEST_F(PushTest, RecordsReachObserversInRegistrationOrder) {
    // Ids start at 1 or above and rise by one for each registration, whatever name is observed.
    const int first = listen("4", "A", true);
    EXPECT_GE(first, 1);
    EXPECT_EQ(listen("6", "B", true), first + 1);
    EXPECT_EQ(listen("4", "C", false), first + 2);
    // After "1#" the records are split at '|'. "4#15" goes to A and then C, "6#1,2,3,4" goes to B,
    // and the records with no name, no value or too many fields are skipped. "4#20" reaches A
    // alone, because C was removed after its first record.
    server_.queueReply(kPush, "1#4#15|6#1,2,3,4|bad|#|||a#b#c|4#|4#20||");
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(*heard_, (std::vector<std::string>{"A:4=15", "C:4=15", "B:6=1,2,3,4", "A:4=20"}))
        << "malformed records skipped, the one-shot observer fired once";
    EXPECT_EQ(PushManager::getInstance()->observerCount(), 2u);
}

// An observer may register another from inside its callback. The newcomer must not join the answer
// being handed out, even for records that come later in it.
TEST_F(PushTest, ObserverAddedDuringDispatchHearsOnlyLaterAnswers) {
    auto heard = heard_;
    PushManager::getInstance()->addObserver(
        "4",
        [this, heard](PushObserverInfo&, const std::string& value) {
            heard->push_back("first=" + value);
            // The value is pushed first, so the size is 1 only on the first call and "late" is
            // registered once.
            if (heard->size() == 1) listen("4", "late", true);
        },
        true);
    server_.queueReply(kPush, "1#4#1|4#2");
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(*heard_, (std::vector<std::string>{"first=1", "first=2"}));
    server_.queueReply(kPush, "1#4#3");
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(waitForRequests(2));
    // The third record goes to both observers, and "late" comes last because it registered last.
    EXPECT_EQ(heard_->back(), "late:4=3");
}

TEST_F(PushTest, APollAskedForWhileOneIsOutGoesAfterItsAnswerAndNothingIsDropped) {
    listen("4", "A", true);
    // The server hands its records to the poll that reads them; a second poll
    // sent at once would overtake the slow first one and drop its records.
    server_.queueReply(kPush, devserver::ScriptedReply{"1#4#old", 200, 300});
    server_.queueReply(kPush, "1#4#new");
    PushManager::getInstance()->requestPush(0);
    // Waiting for the poll to arrive makes sure the next two calls find it still unanswered.
    ASSERT_TRUE(testsupport::waitUntil([this] { return server_.requestsTo(kPush).size() == 1; }));
    PushManager::getInstance()->requestPush(0);
    PushManager::getInstance()->requestPush(0);  // asked for twice while out: one more poll
    ASSERT_TRUE(waitForRequests(2));
    // Both answers are heard, in the order of the polls, so the waiting poll did not overtake the
    // slow one.
    EXPECT_EQ(*heard_, (std::vector<std::string>{"A:4=old", "A:4=new"}));
    EXPECT_EQ(server_.requestsTo(kPush).size(), 2u);
}

TEST_F(PushTest, FailuresAreResentAfterAGrowingPauseUntilSuccessThenThePeriodResumes) {
    listen("4", "A", true);
    server_.queueReply(kPush, devserver::ScriptedReply{"", 500});
    server_.queueReply(kPush, "1#");  // nothing after the separator: a failure
    server_.queueReply(kPush, "");    // an empty body: a failure
    server_.queueReply(kPush, "1#4#9");
    PushManager* push = PushManager::getInstance();
    push->requestPush(0);
    std::vector<float> sentAt;
    // The three pauses add up to 3.5 s, so all four sends fit in 8 s while the next regular poll
    // is still to come.
    stepFor(8.f, sentAt);
    auto seen = server_.requestsTo(kPush);
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& r : seen) EXPECT_EQ(r.rawBody, seen[0].rawBody) << "the resend repeats the last body";
    ASSERT_EQ(sentAt.size(), 4u);
    // The pause doubles with each failure in a row: 0.5, 1 and 2 s. Send times are known only to
    // the frame, hence the tolerance of one step plus a little for float error.
    EXPECT_NEAR(sentAt[1] - sentAt[0], 0.5f, kStep + 0.001f);
    EXPECT_NEAR(sentAt[2] - sentAt[1], 1.f, kStep + 0.001f);
    EXPECT_NEAR(sentAt[3] - sentAt[2], 2.f, kStep + 0.001f);
    EXPECT_EQ(*heard_, (std::vector<std::string>{"A:4=9"}));
    EXPECT_EQ(push->getSequence(), 1) << "a resend keeps the poll's tag";
    EXPECT_FALSE(push->isResendPending());
    EXPECT_TRUE(push->isRunning());

    // The success started the pauses afresh: the next failure waits half a second again.
    server_.queueReply(kPush, devserver::ScriptedReply{"", 500});
    server_.queueReply(kPush, "1#4#10");
    sentAt.clear();
    // Twelve seconds hold one regular poll, which fails, and its resend half a second later, but
    // not another full period.
    stepFor(12.f, sentAt);
    ASSERT_EQ(sentAt.size(), 2u);
    EXPECT_NEAR(sentAt[1] - sentAt[0], 0.5f, kStep + 0.001f);
    EXPECT_EQ(heard_->back(), "A:4=10");
}

// Unlike a failure, these answers end the attempt: there is no quick resend, and the poll timer
// goes on as usual.
TEST_F(PushTest, ARefusalOrClientTooOldWaitsForTheNextPeriod) {
    struct Case {
        const char* name;
        std::vector<devserver::ScriptedReply> replies;  // the last one is refused
    };
    const Case cases[] = {
        {"refused", {{"0#1"}}},
        {"too old", {{"3#"}}},
        {"refused resend", {{"", 500}, {"0#1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager starts each case with a full period ahead and no pause left from the case
        // before.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::PushManager});
        server_.clearRequests();
        server_.clearScriptedReplies();
        for (const auto& reply : c.replies) server_.queueReply(kPush, reply);
        // This good reply is left for the next period. If the refusal were resent, the resend
        // would use it up and the first count would be one too high.
        server_.queueReply(kPush, "1#4#1");
        PushManager* push = PushManager::getInstance();
        std::vector<float> sentAt;
        // The first poll goes out at 10 s, and the extra second leaves room for the resend at
        // about 10.5 s in the third case.
        stepFor(10.f + 1.f, sentAt);
        ASSERT_EQ(sentAt.size(), c.replies.size()) << "the refusal is not resent";
        EXPECT_TRUE(push->isRunning());
        EXPECT_FALSE(push->isResendPending());
        stepFor(10.f, sentAt);
        ASSERT_EQ(sentAt.size(), c.replies.size() + 1) << "the next period asks again";
        // The full period is counted from the last send, so in the third case it runs from the
        // resend and not from the first attempt.
        EXPECT_GE(sentAt.back() - sentAt[sentAt.size() - 2], 10.f - kStep - 0.001f);
    }
}

TEST_F(PushTest, ObserverIdsAreNeverReusedByTheNextPoll) {
    const int old = listen("4", "old", true);
    hollin::SingletonRegistry::reset({hollin::ResetOrder::PushManager});
    const int fresh = listen("4", "new", true);
    // If numbering restarted with the new manager, both ids could be equal and removing the old
    // one would take away the new observer.
    EXPECT_GT(fresh, old);
    // A model that outlived the reset takes its old registration away.
    PushManager::getInstance()->removeObserver(old);
    EXPECT_EQ(PushManager::getInstance()->observerCount(), 1u);
    server_.queueReply(kPush, "1#4#7");
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(*heard_, (std::vector<std::string>{"new:4=7"}));
}

TEST_F(PushTest, WithNoServerListedAResendGivesWayToThePeriodUntilAListNamesOne) {
    server_.queueReply(kPush, devserver::ScriptedReply{"", 500});
    PushManager* push = PushManager::getInstance();
    push->requestPush(0);
    ASSERT_TRUE(testsupport::pumpUntil([push] { return push->isResendPending(); }));
    webtest::writeServerXml(writableDir_, "<servers>\n</servers>\n");
    std::vector<float> sentAt;
    // One second outlasts the first pause of 0.5 s, so the resend falls due while the list names
    // no server.
    stepFor(1.f, sentAt);
    EXPECT_TRUE(push->isRunning()) << "the timer runs on";
    EXPECT_FALSE(push->isResendPending());
    stepFor(20.f, sentAt);
    // The list was never cleared, so this covers both stretches: the abandoned resend and the two
    // periods after it.
    EXPECT_TRUE(sentAt.empty());
    useServerUrl(server_.baseUrl());
    server_.queueReply(kPush, "1#4#3");
    listen("4", "A", true);
    stepFor(10.f, sentAt);
    ASSERT_EQ(sentAt.size(), 1u) << "polling resumed with the list read again";
    EXPECT_EQ(*heard_, (std::vector<std::string>{"A:4=3"}));
}

TEST_F(PushTest, PausedWhileAResendIsOutAndStoppedPollsRefuseObservers) {
    server_.queueReply(kPush, devserver::ScriptedReply{"", 500});
    server_.queueReply(kPush, devserver::ScriptedReply{"1#4#1", 200, 300});
    PushManager* push = PushManager::getInstance();
    push->requestPush(0);
    ASSERT_TRUE(testsupport::pumpUntil([push] { return push->isResendPending(); }));
    EXPECT_FALSE(push->isRunning());
    // While a resend is pending the manager is not running, and it refuses new observers by
    // returning 0, a value outside the valid ids.
    EXPECT_EQ(push->addObserver(
                  "4", [](PushObserverInfo&, const std::string&) {}, true),
              0);
    push->requestPush(0);  // ignored while the resend is out
    ASSERT_TRUE(testsupport::pumpUntil([push] { return push->isRunning(); }));
    ASSERT_TRUE(drainHttp());
    // Only the failed poll and its resend arrived. The request made in between was dropped, unlike
    // one made during an ordinary poll, which is sent afterwards.
    EXPECT_EQ(server_.requestsTo(kPush).size(), 2u);

    push->stopPush();
    // After stopPush() even an explicit request sends nothing, so the count stays at 2.
    push->requestPush(0);
    ASSERT_TRUE(drainHttp());
    EXPECT_EQ(server_.requestsTo(kPush).size(), 2u);
}

TEST_F(PushTest, LocalNotificationsAreCancelledOnlyForOwnIds) {
    PushNotificationManager* notes = PushNotificationManager::getInstance();
    int id = notes->fire("Energy is full", 3600.f);
    ASSERT_GE(id, 0);
    host::DesktopHost* desktop = HostActivity::desktop();
    ASSERT_NE(desktop, nullptr);
    notes->cancel(id + 100);
    EXPECT_EQ(desktop->pendingNotifications().size(), 1u) << "an id it never returned does not reach the host";
    notes->cancel(id);
    EXPECT_TRUE(desktop->pendingNotifications().empty());
    // The host's full record keeps a cancelled notification, while the pending list drops it.
    ASSERT_EQ(desktop->notifications().size(), 1u);
    EXPECT_EQ(desktop->notifications()[0].text, "Energy is full");
    EXPECT_FLOAT_EQ(desktop->notifications()[0].delaySeconds, 3600.f);
}
