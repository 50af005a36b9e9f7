// The push poll against the local server, and the host's local notifications.
#include <gtest/gtest.h>

#include <memory>

#include "WebFixture.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "model/PushManager.h"
#include "support/PumpUntil.h"

using webtest::WebTest;

namespace {

const char* const kPush = "user/push";

class PushTest : public WebTest {
protected:
    // Observers append "<name>:<value>" (tagged with their own letter).
    std::shared_ptr<std::vector<std::string>> heard_ = std::make_shared<std::vector<std::string>>();

    int listen(const std::string& name, const std::string& who, bool keep) {
        auto heard = heard_;
        return PushManager::getInstance()->addObserver(
            name, [heard, who](PushObserverInfo& info, const std::string& value) {
                heard->push_back(who + ":" + info.name + "=" + value);
            },
            keep);
    }
    bool waitForRequests(size_t n) {
        return testsupport::pumpUntil([this, n] { return server_.requestsTo(kPush).size() >= n; }) && drainHttp();
    }
};

}  // namespace

TEST_F(PushTest, PollBodyAndPeriod) {
    signIn("1001", "pw");
    PushManager* push = PushManager::getInstance();
    EXPECT_TRUE(push->isRunning());
    server_.addRoute(kPush, [](const devserver::ReceivedRequest&, devserver::GameState&) {
        return devserver::RouteReply{"1#4#1"};
    });
    pump(19, 0.5f);  // 9.5 s
    ASSERT_TRUE(drainHttp());
    EXPECT_TRUE(server_.requestsTo(kPush).empty());
    pump(1, 0.5f);
    ASSERT_TRUE(waitForRequests(1));
    auto seen = server_.requestsTo(kPush);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rawBody, "userid=1001&pwd=pw&clientver=2&time=1700000000&key=1700000000");
    EXPECT_EQ(push->getSequence(), 1);
    pump(20, 0.5f);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(push->getSequence(), 2);
}

TEST_F(PushTest, RecordsReachObserversInRegistrationOrder) {
    EXPECT_EQ(listen("4", "A", true), 1);
    EXPECT_EQ(listen("6", "B", true), 2);
    EXPECT_EQ(listen("4", "C", false), 3);
    server_.queueReply(kPush, "1#4#15|6#1,2,3,4|bad|#|||a#b#c|4#|4#20||");
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(*heard_, (std::vector<std::string>{"A:4=15", "C:4=15", "B:6=1,2,3,4", "A:4=20"}))
        << "malformed records skipped, the one-shot observer fired once";
    EXPECT_EQ(PushManager::getInstance()->observerCount(), 2u);
}

TEST_F(PushTest, ObserverAddedDuringDispatchHearsOnlyLaterAnswers) {
    auto heard = heard_;
    PushManager::getInstance()->addObserver(
        "4",
        [this, heard](PushObserverInfo&, const std::string& value) {
            heard->push_back("first=" + value);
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
    EXPECT_EQ(heard_->back(), "late:4=3");
}

TEST_F(PushTest, AnswerToAnOlderPollIsDropped) {
    listen("4", "A", true);
    // The older poll's answer comes last, after the newer one was handled.
    server_.queueReply(kPush, devserver::ScriptedReply{"1#4#old", 200, 300});
    server_.queueReply(kPush, "1#4#new");
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(testsupport::waitUntil([this] { return server_.requestsTo(kPush).size() == 1; }));
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(*heard_, (std::vector<std::string>{"A:4=new"}));
}

TEST_F(PushTest, FailuresAreResentUntilSuccessThenThePeriodResumes) {
    listen("4", "A", true);
    server_.queueReply(kPush, devserver::ScriptedReply{"", 500});
    server_.queueReply(kPush, "1#");  // nothing after the separator: a failure
    server_.queueReply(kPush, "0#1");
    server_.queueReply(kPush, "1#4#9");
    PushManager* push = PushManager::getInstance();
    push->requestPush(0);
    ASSERT_TRUE(waitForRequests(4));
    auto seen = server_.requestsTo(kPush);
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& r : seen) EXPECT_EQ(r.rawBody, seen[0].rawBody) << "the resend repeats the last body";
    EXPECT_EQ(*heard_, (std::vector<std::string>{"A:4=9"}));
    EXPECT_EQ(push->getSequence(), 1) << "a resend keeps the poll's tag";
    EXPECT_FALSE(push->isResendPending());
    EXPECT_TRUE(push->isRunning());

    server_.queueReply(kPush, "1#4#10");
    pump(21, 0.5f);
    ASSERT_TRUE(waitForRequests(5));
    EXPECT_EQ(heard_->back(), "A:4=10");
}

TEST_F(PushTest, PausedWhileAResendIsOutAndStoppedPollsRefuseObservers) {
    server_.queueReply(kPush, devserver::ScriptedReply{"", 500});
    server_.queueReply(kPush, devserver::ScriptedReply{"1#4#1", 200, 300});
    PushManager* push = PushManager::getInstance();
    push->requestPush(0);
    ASSERT_TRUE(testsupport::pumpUntil([push] { return push->isResendPending(); }));
    EXPECT_FALSE(push->isRunning());
    EXPECT_EQ(push->addObserver("4", [](PushObserverInfo&, const std::string&) {}, true), 0);
    push->requestPush(0);  // ignored while the resend is out
    ASSERT_TRUE(drainHttp());
    EXPECT_EQ(server_.requestsTo(kPush).size(), 2u);
    EXPECT_TRUE(push->isRunning());

    push->stopPush();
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
    ASSERT_EQ(desktop->notifications().size(), 1u);
    EXPECT_EQ(desktop->notifications()[0].text, "Energy is full");
    EXPECT_FLOAT_EQ(desktop->notifications()[0].delaySeconds, 3600.f);
}
