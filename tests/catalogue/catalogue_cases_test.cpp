// Catalogue behaviour beyond one reply per outcome: account creation against
// the server's own routes, the refusal texts by code, the time-out of a
// recharge, skill training replies that lack fields, and the answers reaching
// the real window manager, payment lock, coordinator and battle model.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "core/LoginRecord.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "newBattle/NewBattleData.h"
#include "base/CLanguage.h"
#include "model/ServiceCalls.h"
#include "base/StringHelpers.h"
#include "model/PublishManager.h"
#include "shell/WindowManager.h"
#include "support/ShellScene.h"
#include "widgets/CommonUtils.h"
#include "support/Journal.h"

namespace cataloguetest {
namespace {

using Catalogue = CatalogueFixture;

// Follows one chain without scripted replies: CreatUser is answered, the account is stored, the
// device is bound, and the initUserData hook sends GetInfo, whose answer arrives as a
// notification.
TEST_F(Catalogue, CreatedAccountIsStoredBoundAndLoggedInWith) {
    // A new device: no stored account, the server creates one.
    engine::UserDefault::getInstance()->setStringForKey("userID", "");
    // Drops the recording hooks, so that the default setUserKey really stores the new account. The
    // two hooks this test needs are set again below.
    CWeb::resetHooks();
    // Uses ids other than the fixture's, so the parameters checked below can only come from this
    // call.
    PublishManager::getInstance()->_JNI_GetDeviceIdCallback("13", "Pixel", "imei-7", "mac-7", "dev-7", "", "");
    bool analysed = false;
    // GetInfo goes out from here, after the account was stored, so it logs in with the new id and
    // password.
    CWeb::hooks().initUserData = [&](std::function<void(bool)> done) {
        CWeb::Request()->GetInfo();
        done(true);
    };
    CWeb::hooks().userDataAnalysis = [&] { analysed = true; };
    // Hides the fixture's record() inside this test. Its address also serves as the observer's
    // key, which is why the observer is removed before the string goes out of scope.
    std::string record;
    engine::NotificationCenter::getInstance()->addObserver(
        &record, "GetInfoSuccess", [&](engine::Ref* o) { record = static_cast<engine::String*>(o)->getString(); });

    CWeb::Request()->CreatUser();
    // GetInfo is sent only from the hook above, so once it is answered CreatUser has been answered
    // too.
    ASSERT_TRUE(waitForAnswers("User/GetInfo", 1));

    auto created = server.requestsTo("User/CreatUser");
    ASSERT_EQ(created.size(), 1u);
    // rfind with position 0 is a prefix test: the body must open with the client version, with no
    // userid or pwd in front of it.
    EXPECT_EQ(created[0].rawBody.rfind("&clientver=2&", 0), 0u) << "no account yet: " << created[0].rawBody;
    EXPECT_EQ(created[0].params.at("DeviceUniqueId"), "dev-7");

    std::string userId = GameSave::getLoginID();
    EXPECT_NE(userId, "");
    // Rules out that the fixture's stored account was simply used again.
    EXPECT_NE(userId, kUserId);
    EXPECT_NE(GameSave::getLoginPassword(), "");
    EXPECT_TRUE(analysed);

    auto bound = server.requestsTo("User/binddevice");
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].params.at("userid"), userId) << "the device is bound to the new account";
    EXPECT_EQ(bound[0].params.at("pwd"), GameSave::getLoginPassword());
    // The descriptors are the host's, as the bridge last heard them.
    EXPECT_EQ(bound[0].params.at("vVersion"), "13");
    EXPECT_EQ(bound[0].params.at("vModel"), "Pixel");
    EXPECT_EQ(bound[0].params.at("vIMEI"), "imei-7");
    EXPECT_EQ(bound[0].params.at("vMac"), "mac-7");
    EXPECT_EQ(bound[0].params.at("vUID"), "dev-7");
    // The bridge was given an empty value, yet the parameter must still be sent: at() throws if
    // the key is missing.
    EXPECT_EQ(bound[0].params.at("vIDFA"), "");

    auto fields = split(record, "%");
    // The count is asserted first, because a shorter record would let the index below run past the
    // end.
    ASSERT_EQ(fields.size(), 55u) << record;
    EXPECT_EQ(fields[static_cast<int>(devserver::LoginField::UserId)], userId);
    engine::NotificationCenter::getInstance()->removeAllObservers(&record);
}

// The binding is answered with a 500. A resend would show in the request count, and a report would
// show as an extra entry after the three events of account creation.
TEST_F(Catalogue, DeviceBindingIsNeitherResentNorReported) {
    server.queueReply("User/CreatUser", "1#100002#pw");
    server.queueReply("User/binddevice", devserver::ScriptedReply{"", 500});
    CWeb::Request()->CreatUser();
    ASSERT_TRUE(waitForAnswers("User/binddevice", 1));
    pump(5);
    EXPECT_EQ(server.requestsTo("User/binddevice").size(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"userKey 1#100002#pw", "initUserData", "userDataAnalysis"}));
}

// A reply starting with "2" is put whole on bus id 2. No account hook runs and no device is bound.
TEST_F(Catalogue, ServerMessageOnAccountCreationGoesToTheBus) {
    server.queueReply("User/CreatUser", "2#maintenance until noon");
    CWeb::Request()->CreatUser();
    ASSERT_TRUE(waitForAnswers("User/CreatUser", 1));
    EXPECT_EQ(events, (std::vector<std::string>{"bus 2 2#maintenance until noon"}));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), touchBase_) << "the request's own block is released";
    EXPECT_EQ(server.requestsTo("User/binddevice").size(), 0u);
}

// One scripted refusal and the exact events it must cause, in order.
struct RefusalCase {
    const char* path;
    const char* reply;
    std::vector<std::string> events;
};

TEST_F(Catalogue, RefusalTextsFollowTheirCodes) {
    // The code picks the text, then the whole payload follows as a second toast: "0#2#5" shows the
    // text for code 2 and then "2#5". A code without a text, such as 9 for BuyEn, shows the
    // payload alone.
    const std::vector<RefusalCase> cases = {
        {"User/BuyEn", "0#1", {"toast 满能量", "toast 1"}},
        {"User/BuyEn", "0#2#5", {"toast 购买体力次数达到上限", "toast 2#5"}},
        {"User/BuyEn", "0#3", {"toast 元宝不足", "toast 3"}},
        {"User/BuyEn", "0#9", {"toast 9"}},
        {"User/BuyEn", "0", {"toast "}},  // a one-character reply reads as "0#"
        // The sweep window lifts its own touch lock once it hears the answer.
        {"User/MopUp", "0#1", {"toast 未完成", "toast 1", "answered 1"}},
        {"User/MopUp", "0#2", {"toast VIP等级不足", "toast 2", "answered 2"}},
        {"User/MopUp", "0#3", {"toast 只能扫荡普通战斗或每日战斗", "toast 3", "answered 3"}},
        {"User/MopUp", "0#4", {"toast 4", "answered 4"}},
        {"User/MopUp", "0#5", {"toast en不足", "toast 5", "answered 5"}},
        {"User/MopUp", "0#6", {"toast 劫粮库次数不足", "toast 6", "answered 6"}},
        {"User/MopUp", "0#7#x", {"toast 精英关次数不足", "toast 7#x", "answered 7#x"}},
        {"User/MopUp", "0#8", {"toast 8", "answered 8"}},
        {"user/Sp", "0#2", {"goBack", "resumeTouch"}},
        {"user/Sp", "0#", {"goBack", "resumeTouch"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.reply);
        // Only the list is emptied. The count of releases already seen carries on, so a release
        // from one case is not reported again in the next.
        events.clear();
        server.clearRequests();
        server.queueReply(c.path, c.reply);
        // A std::string makes the comparisons below compare text; with the plain pointers they
        // would compare addresses.
        std::string path = c.path;
        if (path == "User/BuyEn")
            CWeb::Request()->RaiseEnergy();
        else if (path == "User/MopUp")
            CWeb::Request()->Battle_MopUp(
                1, 1, [this](const WebResponseInfo& r) { events.push_back("answered " + r.payload); });
        else
            CWeb::Request()->friendAttack(1, 2, 3);
        ASSERT_TRUE(waitForAnswers(c.path, 1));
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(server.requestsTo(c.path).size(), 1u) << "a refusal is not resent";
    }
}

// Checks that a recharge given up by the client is sent again with an identical body and is booked
// once.
TEST_F(Catalogue, TimedOutRechargeIsRetriedUnderItsId) {
    // The first answer comes too late: the watchdog (driven by frames) gives up
    // first, the recharge is retried, and the retry's answer books it.
    server.queueReply("User/AddGold", devserver::ScriptedReply{"1#160#4#60#1#0", 200, 1500});
    server.queueReply("User/AddGold", "1#160#4#60#1#0");
    CWeb::Request()->recharge("4", "receipt");
    pump(1);
    // Sixteen frames of one second each move the frame clock on by 16 seconds in far less real
    // time, so the watchdog runs out before the delayed answer arrives.
    pump(16, 1.0f);
    // Taking the pause from NewWeb keeps this step right if the constant changes.
    pump(1, NewWeb::kFirstResendPause);  // the retry's pause
    // The layer clock stands still from here: the retry waits behind the late
    // transfer on the HTTP worker and must not time out again.
    ASSERT_TRUE(waitForAnswers("User/AddGold", 2, 0.f));
    // The time-out lifts the payment lock and the retry's answer raises bus 84. If the late first
    // answer were booked as well, 84 would appear twice.
    EXPECT_EQ(events, (std::vector<std::string>{"resumeChargeTouch", "bus 84 1#160#4#60#1#0"}));
    auto seen = server.requestsTo("User/AddGold");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].rawBody, seen[1].rawBody) << "same parameters, same key";
}

TEST_F(Catalogue, SkillTrainingRepliesWithoutSixFieldsChangeNothing) {
    // An empty payload, five numbers instead of six, and text that is not a number. All three
    // start with "1", so they take the success path and fail only on their fields.
    for (const char* reply : {"1#", "1#7#8#9#10#11", "1#garbage"}) {
        SCOPED_TRACE(reply);
        events.clear();
        server.queueReply("user/skilllevelup", reply);
        CWeb::Request()->SKILL_TRAIN(7, 12, 11, 8);
        ASSERT_TRUE(waitForAnswers("user/skilllevelup", 1));
        // The message is evaluated only when the check fails, that is when events is not empty, so
        // front() has an element to return.
        EXPECT_TRUE(events.empty()) << events.front();
        // Without this the earlier request would already satisfy the next pass's wait.
        server.clearRequests();
    }
}

// With the default ties, answers act on the real classes: the toast lands on
// the running scene, the picker window closes, the payment lock lifts, the
// coordinator continues and the battle model gets its answers.
class CatalogueDefaults : public CatalogueFixture {
protected:
    // The hooks are reset after the base SetUp, which installs the recording ones. The bus and
    // notification recorders stay attached. The scene is then given 1.5 seconds of frames before a
    // test starts.
    void SetUp() override {
        CatalogueFixture::SetUp();
        CWeb::resetHooks();
        testsupport::clearJournal();
        testsupport::startLoadingScene(writableDir_);
        pumpFor(1.5f);
    }
};

TEST_F(CatalogueDefaults, AnswersReachTheRealClasses) {
    // arrange runs just before call, and check runs once the answers are in. The number of replies
    // is also the number of requests waited for, which is why the failed recharge lists two: the
    // 500 and the answer to its resend.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(CWeb*)> call;
        const char* path;
        std::vector<devserver::ScriptedReply> replies;
        std::function<void()> check;
    };
    // Declared outside the cases because two of their callbacks share it by reference: arrange
    // writes it and check reads it.
    size_t windowsBefore = 0;
    const std::vector<Case> cases = {
        {"refusal texts are toasts on the scene",
         [] {},
         [](CWeb* w) { w->RaiseEnergy(); },
         "User/BuyEn",
         {{"0#3#x"}},
         [] {
             // The text is looked up by its key, so the check follows whatever the language table
             // holds.
             EXPECT_EQ(testsupport::toastTexts(),
                       (std::vector<std::string>{CLanguage::Self()->getData("元宝不足"), "3#x"}));
         }},
        {"a refused assist closes the picker",
         [&] {
             // Gives the refusal a window to close. The stack is counted after the window is
             // added, hence the minus one in the check.
             WindowManager::Self()->addWindow([](engine::Ref*, int) { return engine::Layer::create(); });
             windowsBefore = WindowManager::Self()->getWindowStackCount();
         },
         [](CWeb* w) { w->friendAttack(1, 2, 3); },
         "user/Sp",
         {{"0#2"}},
         [&] { EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), windowsBefore - 1); }},
        {"a failed recharge lifts the payment lock",
         [] { CommonUtils::blockChargeTouch(); },
         [](CWeb* w) { w->recharge("r-1", "receipt"); },
         "User/AddGold",
         {{"", 500}, {"1#160"}},
         [] { EXPECT_FALSE(CommonUtils::isChargeTouchBlocked()); }},
        {"a created account is stored and the game continues",
         [] { CWeb::hooks().initUserData = [](std::function<void(bool)> done) { done(true); }; },
         [](CWeb* w) { w->CreatUser(); },
         "User/CreatUser",
         {{"1#100077#pw77"}},
         [] {
             // From "1#100077#pw77" the second field becomes the id and the third the password.
             EXPECT_EQ(GameSave::getLoginID(), "100077");
             EXPECT_EQ(GameSave::getLoginPassword(), "pw77");
             EXPECT_EQ(testsupport::journal("GameManage::userDataAnalysis").size(), 1u);
         }},
        {"challenge battle answers go to the battle model",
         [] {},
         [](CWeb* w) { w->createChallengeBattle_Pve(9); },
         "User/CreateChallengeBattle_Pve",
         {{"0#1"}},
         [this] {
             // Refusal 1 (a battle is still open): the model asks for the open battle.
             EXPECT_TRUE(waitForAnswers("User/GetBattle", 1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        for (const auto& r : c.replies) server.queueReply(c.path, r);
        c.arrange();
        c.call(CWeb::Request());
        ASSERT_TRUE(waitForAnswers(c.path, c.replies.size()));
        c.check();
        // toastTexts() would otherwise still hold this case's toasts when a later case checks its
        // own.
        testsupport::clearToasts();
    }
}

}  // namespace
}  // namespace cataloguetest
