// The simple login layer against the local game server: a new player gets a
// guest account and a profile, a returning one signs in with the stored one.
#include "WebFixture.h"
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

}  // namespace
