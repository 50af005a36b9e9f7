// The simple login layer against the local game server: a new player gets a
// guest account and a profile, a returning one signs in with the stored one.
#include "WebFixture.h"
#include "base/Singleton.h"
#include "shell/GameListener.h"
#include "widgets/CommonUtils.h"
#include "login/UpdateLayer.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"

namespace {

class GuestSignInTest : public webtest::WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        useServerUrl(server_.baseUrl());
        UpdateLayer::setSignInEnabled(true);
    }
    void TearDown() override {
        testsupport::stopShellScene();
        WebTest::TearDown();
    }
    bool profileArrived() {
        return testsupport::pumpUntil([&] { return !server_.requestsTo("User/GetInfo").empty() && drainHttp(); });
    }
};

TEST_F(GuestSignInTest, NewPlayerGetsAGuestAccountAndItsProfile) {
    testsupport::startLoadingScene(writableDir_);
    ASSERT_TRUE(profileArrived());
    ASSERT_EQ(server_.requestsTo("User/CreatUser").size(), 1u);
    EXPECT_FALSE(GameSave::getLoginID().empty());
    auto login = server_.requestsTo("User/GetInfo").front();
    EXPECT_EQ(login.params.at("userid"), GameSave::getLoginID());
    EXPECT_EQ(std::to_string(DB_User::GetData()->getUserID()), GameSave::getLoginID());
}

TEST_F(GuestSignInTest, StoredAccountSignsInWithoutANewOne) {
    testsupport::startLoadingScene(writableDir_);
    ASSERT_TRUE(profileArrived());
    std::string id = GameSave::getLoginID();
    testsupport::stopShellScene();
    server_.clearRequests();

    testsupport::startLoadingScene(writableDir_);
    ASSERT_TRUE(profileArrived());
    EXPECT_TRUE(server_.requestsTo("User/CreatUser").empty());
    EXPECT_EQ(server_.requestsTo("User/GetInfo").front().params.at("userid"), id);
}

// The one reset after a whole sign-in: every singleton gone, and nothing that
// the game registered (bus listeners, observers, timers, updates, touch locks,
// scene nodes) left behind.
TEST_F(GuestSignInTest, TheGameResetAfterASignInLeavesNothingBehind) {
    auto* scheduler = director()->getScheduler();
    auto* notifications = engine::NotificationCenter::getInstance();
    const size_t timersBefore = scheduler->timerCount();
    const size_t updatesBefore = scheduler->updateCount();
    const size_t observersBefore = notifications->observerCount();
    testsupport::startLoadingScene(writableDir_);
    ASSERT_TRUE(profileArrived());
    CommonUtils::blockTouch();
    // The sign-in built models and registered their listeners, observers and timers.
    EXPECT_GE(hollin::SingletonRegistry::existing().size(), 20u);
    EXPECT_GT(EventRegistry::listenerCount(), 0u);
    EXPECT_GT(notifications->observerCount(), observersBefore);
    EXPECT_GT(scheduler->timerCount() + scheduler->updateCount(), timersBefore + updatesBefore);

    hollin::SingletonRegistry::resetAll();

    EXPECT_EQ(hollin::SingletonRegistry::existing(), std::vector<std::string>{});
    EXPECT_EQ(EventRegistry::listenerCount(), 0u);
    EXPECT_EQ(notifications->observerCount(), observersBefore);
    EXPECT_EQ(scheduler->timerCount(), timersBefore);
    EXPECT_EQ(scheduler->updateCount(), updatesBefore);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_FALSE(CommonUtils::isChargeTouchBlocked());
    EXPECT_TRUE(director()->getRunningScene()->getChildren().empty());
}

}  // namespace
