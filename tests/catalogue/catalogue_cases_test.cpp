// Catalogue behaviour beyond one reply per outcome: account creation against
// the server's own routes, the refusal texts by code, the time-out of a
// recharge, and skill training replies that lack fields.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "core/LoginRecord.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "shell/StringHelpers.h"

namespace cataloguetest {
namespace {

using Catalogue = CatalogueFixture;

TEST_F(Catalogue, CreatedAccountIsStoredBoundAndLoggedInWith) {
    // A new device: no stored account, the server creates one.
    engine::UserDefault::getInstance()->setStringForKey("userID", "");
    CWeb::resetHooks();
    CWeb::hooks().publisherIdentity = [] { return CWeb::PublisherIdentity{"9", "", "android", "dev-7", ""}; };
    bool analysed = false;
    CWeb::hooks().initUserData = [&](std::function<void(bool)> done) {
        CWeb::Request()->GetInfo();
        done(true);
    };
    CWeb::hooks().userDataAnalysis = [&] { analysed = true; };
    std::string record;
    engine::NotificationCenter::getInstance()->addObserver(&record, "GetInfoSuccess", [&](engine::Ref* o) {
        record = static_cast<engine::String*>(o)->getString();
    });

    CWeb::Request()->CreatUser();
    ASSERT_TRUE(waitForAnswers("User/GetInfo", 1));

    auto created = server.requestsTo("User/CreatUser");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].rawBody.rfind("&clientver=2&", 0), 0u) << "no account yet: " << created[0].rawBody;
    EXPECT_EQ(created[0].params.at("DeviceUniqueId"), "dev-7");

    std::string userId = GameSave::getLoginID();
    EXPECT_NE(userId, "");
    EXPECT_NE(userId, kUserId);
    EXPECT_NE(GameSave::getLoginPassword(), "");
    EXPECT_TRUE(analysed);

    auto bound = server.requestsTo("User/binddevice");
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].params.at("userid"), userId) << "the device is bound to the new account";
    EXPECT_EQ(bound[0].params.at("pwd"), GameSave::getLoginPassword());

    auto fields = split(record, "%");
    ASSERT_EQ(fields.size(), 55u) << record;
    EXPECT_EQ(fields[static_cast<int>(devserver::LoginField::UserId)], userId);
    engine::NotificationCenter::getInstance()->removeAllObservers(&record);
}

TEST_F(Catalogue, DeviceBindingIsNeitherResentNorReported) {
    server.queueReply("User/CreatUser", "1#100002#pw");
    server.queueReply("User/binddevice", devserver::ScriptedReply{"", 500});
    CWeb::Request()->CreatUser();
    ASSERT_TRUE(waitForAnswers("User/binddevice", 1));
    pump(5);
    EXPECT_EQ(server.requestsTo("User/binddevice").size(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"userKey 1#100002#pw", "initUserData", "userDataAnalysis"}));
}

TEST_F(Catalogue, ServerMessageOnAccountCreationGoesToTheBus) {
    server.queueReply("User/CreatUser", "2#maintenance until noon");
    CWeb::Request()->CreatUser();
    ASSERT_TRUE(waitForAnswers("User/CreatUser", 1));
    EXPECT_EQ(events, (std::vector<std::string>{"resumeTouch", "bus 2 2#maintenance until noon"}));
    EXPECT_EQ(server.requestsTo("User/binddevice").size(), 0u);
}

struct RefusalCase {
    const char* path;
    const char* reply;
    std::vector<std::string> events;
};

TEST_F(Catalogue, RefusalTextsFollowTheirCodes) {
    const std::vector<RefusalCase> cases = {
        {"User/BuyEn", "0#1", {"toast 满能量", "toast 1"}},
        {"User/BuyEn", "0#2#5", {"toast 购买体力次数达到上限", "toast 2#5"}},
        {"User/BuyEn", "0#3", {"toast 元宝不足", "toast 3"}},
        {"User/BuyEn", "0#9", {"toast 9"}},
        {"User/BuyEn", "0", {"toast "}},  // a one-character reply reads as "0#"
        {"User/MopUp", "0#2", {"resumeTouch", "toast VIP等级不足", "toast 2"}},
        {"User/MopUp", "0#3", {"resumeTouch", "toast 只能扫荡普通战斗或每日战斗", "toast 3"}},
        {"User/MopUp", "0#4", {"resumeTouch", "toast 4"}},
        {"User/MopUp", "0#5", {"resumeTouch", "toast en不足", "toast 5"}},
        {"User/MopUp", "0#6", {"resumeTouch", "toast 劫粮库次数不足", "toast 6"}},
        {"User/MopUp", "0#7#x", {"resumeTouch", "toast 精英关次数不足", "toast 7#x"}},
        {"User/MopUp", "0#8", {"resumeTouch", "toast 8"}},
        {"user/Sp", "0#2", {"goBack", "resumeTouch"}},
        {"user/Sp", "0#", {"goBack", "resumeTouch"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.reply);
        events.clear();
        server.clearRequests();
        server.queueReply(c.path, c.reply);
        std::string path = c.path;
        if (path == "User/BuyEn")
            CWeb::Request()->RaiseEnergy();
        else if (path == "User/MopUp")
            CWeb::Request()->Battle_MopUp(1, 1);
        else
            CWeb::Request()->friendAttack(1, 2, 3);
        ASSERT_TRUE(waitForAnswers(c.path, 1));
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(server.requestsTo(c.path).size(), 1u) << "a refusal is not resent";
    }
}

TEST_F(Catalogue, TimedOutRechargeIsRetriedUnderItsId) {
    // The first answer comes too late: the watchdog (driven by frames) gives up
    // first, the recharge is retried, and the retry's answer books it.
    server.queueReply("User/AddGold", devserver::ScriptedReply{"1#160#4#60#1#0", 200, 1500});
    server.queueReply("User/AddGold", "1#160#4#60#1#0");
    CWeb::Request()->recharge("4", "receipt");
    pump(1);
    pump(16, 1.0f);
    // The layer clock stands still from here: the retry waits behind the late
    // transfer on the HTTP worker and must not time out again.
    ASSERT_TRUE(waitForAnswers("User/AddGold", 2, 0.f));
    EXPECT_EQ(events, (std::vector<std::string>{"resumeChargeTouch", "bus 84 1#160#4#60#1#0"}));
    auto seen = server.requestsTo("User/AddGold");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].rawBody, seen[1].rawBody) << "same parameters, same key";
}

TEST_F(Catalogue, SkillTrainingRepliesWithoutSixFieldsChangeNothing) {
    for (const char* reply : {"1#", "1#7#8#9#10#11", "1#garbage"}) {
        SCOPED_TRACE(reply);
        events.clear();
        server.queueReply("user/skilllevelup", reply);
        CWeb::Request()->SKILL_TRAIN(7, 12, 11, 8);
        ASSERT_TRUE(waitForAnswers("user/skilllevelup", 1));
        EXPECT_TRUE(events.empty()) << events.front();
        server.clearRequests();
    }
}

}  // namespace
}  // namespace cataloguetest
