// The host bridge against the local game server and the desktop host: the
// guest login, the publisher login with its bind check and the two questions,
// the logout, the device identifiers, the store purchase report, and host
// answers that nobody asked for.
#include "WebFixture.h"
#include "engine/inspect/Inspect.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "host/HostCallbacks.h"
#include "model/GameSave.h"
#include "model/PayController.h"
#include "model/PublishManager.h"
#include "shell/BaseDialog.h"
#include "base/CLanguage.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/Journal.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"
#include "widgets/CommonUtils.h"
#include "base/Singleton.h"

namespace {

using host::HostOutcome;

// Drives the login, logout, device id and purchase paths of PublishManager and PayController
// against an in-process game server and a desktop host, and judges them by what those two were
// asked. A test sets the host's outcome and queues the server's replies first, then starts the
// action, then calls settle(), because answers reach the bridge on later frames. Results gather in
// logins_ through the callback of recordLogin(), in failures_ through a notification, and in the
// journal for game resets. A question on the screen holds the login back until answer() clicks it.
class BridgeTest : public webtest::WebTest {
protected:
    // The loading scene comes first because dialogs() searches the running scene. Clearing the
    // journal is the last step, so resets() counts from zero whatever the start of the scene may
    // have written there.
    void SetUp() override {
        WebTest::SetUp();
        testsupport::startLoadingScene(writableDir_);
        pumpFor(1.5f);
        engine::NotificationCenter::getInstance()->addObserver(
            this, PublishManager::kLoginFailedNotification,
            [this](engine::Ref* reason) { failures_.push_back(static_cast<engine::String*>(reason)->getString()); });
        bridge();
        testsupport::clearJournal();
    }
    void TearDown() override {
        // The observer's lambda holds a raw pointer to the fixture; removing it before the base
        // tear-down keeps a notification sent during tear-down from reaching it.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        WebTest::TearDown();
    }

    // Asks for the instance at each use. A pointer kept across a registry reset would dangle, and
    // AnAnswerThatArrivesAfterAResetIsDropped removes the manager in the middle of a test.
    PublishManager* bridge() { return PublishManager::getInstance(); }
    host::DesktopHost* desk() { return HostActivity::desktop(); }

    std::vector<BaseDialog*> dialogs() {
        return engine::findAllOfType<BaseDialog>(WindowManager::Self()->getRunScene());
    }
    // Answers the one question on the screen.
    void answer(bool ok) {
        auto shown = dialogs();
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // and its later checks fail as well.
        ASSERT_EQ(shown.size(), 1u);
        if (ok)
            shown[0]->clickOK();
        else
            shown[0]->clickCancel();
        // The click can send a further request, such as the binding of a guest, so frames and
        // traffic run to their end before the caller looks at results.
        pumpFor(1.f);
        settle();
    }
    // The callback appends instead of overwriting, so the size of logins_ shows whether the bridge
    // called back not at all, once or twice.
    std::function<void(const PublishLoginInfo&)> recordLogin() {
        return [this](const PublishLoginInfo& info) { logins_.push_back(info); };
    }
    // Journal entries add up over a test, so a test that causes several resets has to compare with
    // a count taken before.
    size_t resets() { return testsupport::journal("GameManage::resetGame").size(); }
    // Takes the stored form of a guest, with status, id and password joined by '#': "1#555#pw5" is
    // account 555 with password pw5.
    void storeGuest(const std::string& account) { bridge()->setGuestData(account); }

    std::vector<PublishLoginInfo> logins_;
    std::vector<std::string> failures_;
};

// ---------------------------------------------------------------------------
// The guest login.

TEST_F(BridgeTest, AFirstGuestLoginCreatesTheAccountAndKeepsItAsTheGuest) {
    bridge()->doGuestLogin();
    EXPECT_GE(CommonUtils::getTouchBlockCount(), 1) << "touch is locked while the account is made";
    settle();

    auto creates = server_.requestsTo("User/CreatUser");
    ASSERT_GE(creates.size(), 2u) << "the account request, then the account creation of the catalogue";
    EXPECT_EQ(creates[0].params.count("userid"), 0u) << "no account on a first start";
    EXPECT_EQ(creates[0].params.at("platform"), "android");
    EXPECT_EQ(creates[0].params.at("DeviceUniqueId"), "") << "sent before the host's first answer";
    EXPECT_EQ(creates[0].params.count("idfa"), 1u);
    EXPECT_EQ(creates[0].params.count("from"), 0u);

    const std::string id = GameSave::getLoginID();
    ASSERT_FALSE(id.empty());
    // The guest record is built from the new account: id 1002 with password abc would be kept as
    // "1#1002#abc", the same form storeGuest() takes.
    EXPECT_EQ(bridge()->getGuestData(), "1#" + id + "#" + GameSave::getLoginPassword());
    // The catalogue's creation carries what the host answered meanwhile.
    EXPECT_EQ(creates[1].params.at("DeviceUniqueId"), desk()->deviceIds().uniqueId);
    // This parameter is filled from the host's attribution id, whereas getvIDFA() returns the
    // advertising id; the two are not interchangeable.
    EXPECT_EQ(creates[1].params.at("idfa"), desk()->deviceIds().attributionId);
    EXPECT_EQ(creates[1].params.at("from"), "") << "no publisher login in this process";
    auto bound = server_.requestsTo("User/binddevice");
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].params.at("userid"), GameSave::getLoginID());
    EXPECT_EQ(bound[0].params.at("vUID"), desk()->deviceIds().uniqueId);
    EXPECT_EQ(server_.requestsTo("User/GetInfo").size(), 1u) << "then the profile";
    // The game goes on to the hub; once its scene has loaded nothing is locked.
    EXPECT_TRUE(testsupport::pumpUntil([] { return CommonUtils::getTouchBlockCount() == 0; }));

    // The guest account carries the password: it is kept in the protected store only.
    engine::UserDefault::getInstance()->flush();
    // The file is read after the flush, since values still held in memory would let the two
    // searches below pass without proving anything.
    std::string plain;
    engine::FileUtils::readFile(engine::UserDefault::getInstance()->filePath(), plain);
    EXPECT_EQ(plain.find(PublishManager::kGuestDataKey), std::string::npos);
    EXPECT_EQ(plain.find(GameSave::getLoginPassword()), std::string::npos);
}

TEST_F(BridgeTest, AStoredGuestLogsInWithItsOwnAccount) {
    // Puts account 555 on the server with the same password the stored guest holds, so both sides
    // agree; the profile is copied from the server's present state.
    server_.withState([](devserver::GameState& s) {
        devserver::Account a;
        a.userId = "555";
        a.password = "pw5";
        a.profile = s.profile;
        s.accounts["555"] = a;
    });
    storeGuest("1#555#pw5");
    engine::LogCapture log;
    bridge()->doGuestLogin();
    settle();
    EXPECT_TRUE(log.contains("Has guest data! "));
    EXPECT_FALSE(log.contains("pw5")) << "the password never reaches the log";
    auto creates = server_.requestsTo("User/CreatUser");
    ASSERT_FALSE(creates.empty());
    EXPECT_EQ(creates[0].params.at("userid"), "555");
    EXPECT_EQ(creates[0].params.at("pwd"), "pw5");
    EXPECT_EQ(GameSave::getLoginID(), "555");
}

// One scripted course of a guest login: what the server answers to User/CreatUser and how the
// login must end.
struct GuestFailure {
    const char* name;
    // Used up in order, one per request. Requests beyond the list get the server's own answer,
    // which is how a login can still succeed after a scripted error.
    std::vector<devserver::ScriptedReply> replies;
    size_t requests;
    bool loginFails;
};

class GuestFailureTest : public BridgeTest, public ::testing::WithParamInterface<GuestFailure> {};

TEST_P(GuestFailureTest, EndsOrResendsAsTheAnswerSays) {
    const GuestFailure& c = GetParam();
    for (const auto& r : c.replies) server_.queueReply("User/CreatUser", r);
    bridge()->doGuestLogin();
    settle();
    auto creates = server_.requestsTo("User/CreatUser");
    EXPECT_EQ(creates.size(), c.requests);
    EXPECT_EQ(failures_.size(), c.loginFails ? 1u : 0u);
    // A login that went through goes on to the hub, whose scene loads first.
    EXPECT_TRUE(testsupport::pumpUntil([] { return CommonUtils::getTouchBlockCount() == 0; }))
        << "the start buttons work again";
    // A failed login must leave no half-made account behind, neither as the current login nor as
    // the stored guest, or a later login would start from it.
    if (c.loginFails) {
        EXPECT_TRUE(GameSave::getLoginID().empty());
        EXPECT_FALSE(bridge()->checkGuestData());
    }
}

// The first three rows stop after one request, because the server did answer. "1#" is a failure
// too: a success status without an id and password gives nothing to sign in with.
INSTANTIATE_TEST_SUITE_P(
    Answers, GuestFailureTest,
    ::testing::Values(GuestFailure{"Refused", {devserver::ScriptedReply{"0#3"}}, 1, true},
                      GuestFailure{"ClientTooOld", {devserver::ScriptedReply{"3#"}}, 1, true},
                      GuestFailure{"NoAccountInTheReply", {devserver::ScriptedReply{"1#"}}, 1, true},
                      // A server error is sent again; the answer to the resend creates the
                      // account, then the catalogue's creation follows.
                      GuestFailure{"ServerErrorThenAccount", {devserver::ScriptedReply{"", 500}}, 3, false}),
    testsupport::caseNames(&GuestFailure::name));

// ---------------------------------------------------------------------------
// The publisher login.

struct PublisherCase {
    const char* name;
    HostOutcome outcome;
    bool success;
    const char* text;
};

class PublisherLoginTest : public BridgeTest, public ::testing::WithParamInterface<PublisherCase> {};

// With no guest stored there is nothing to bind, so the bridge skips User/checkfacebook and passes
// the host's answer straight to the callback.
TEST_P(PublisherLoginTest, WithoutAGuestTheHostsAnswerIsTheResult) {
    const PublisherCase& c = GetParam();
    desk()->config().socialLogin.outcome = c.outcome;
    bridge()->getPublishLogin(recordLogin());
    settle();
    ASSERT_EQ(logins_.size(), 1u);
    EXPECT_EQ(logins_[0].success, c.success);
    EXPECT_EQ(logins_[0].text, c.text);
    EXPECT_TRUE(server_.requestsTo("User/checkfacebook").empty());
    // The callback is dropped once it has run, so a second host answer finds nobody to call.
    EXPECT_FALSE(bridge()->hasLoginCallback()) << "called once";
    if (c.success) {
        EXPECT_EQ(bridge()->getPublishVersion(), "12");
        EXPECT_EQ(bridge()->getLoginUserId(), "desktop-player");
        EXPECT_EQ(bridge()->getPublishLoginToken(), "desktop-login-token");
    } else {
        EXPECT_EQ(bridge()->getPublishLoginToken(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(HostAnswers, PublisherLoginTest,
                         ::testing::Values(PublisherCase{"Success", HostOutcome::Success, true, "desktop-login-token"},
                                           PublisherCase{"Failure", HostOutcome::Failure, false, "Login failed"},
                                           PublisherCase{"Cancel", HostOutcome::Cancel, false, "Login cancelled"}),
                         testsupport::caseNames(&PublisherCase::name));

// One scripted course of the bind check that precedes a publisher login when a guest is stored.
struct BindCheckCase {
    const char* name;
    std::vector<devserver::ScriptedReply> replies;
    size_t requests;
    const char* question;  // "" when none is asked: the login ends on the login screen's failure text
};

class BindCheckTest : public BridgeTest, public ::testing::WithParamInterface<BindCheckCase> {};

// The host login succeeds first and supplies the token; the bridge then asks the server about that
// token, and the answer either picks the question or ends the login.
TEST_P(BindCheckTest, AStoredGuestIsCheckedBeforeTheLogin) {
    const BindCheckCase& c = GetParam();
    storeGuest("1#555#pw5");
    for (const auto& r : c.replies) server_.queueReply("User/checkfacebook", r);
    bridge()->getPublishLogin(recordLogin());
    settle();
    auto checks = server_.requestsTo("User/checkfacebook");
    ASSERT_EQ(checks.size(), c.requests);
    EXPECT_EQ(checks[0].params.at("token"), "desktop-login-token");
    // No touch lock may be left while a question is open, or the player could not press its
    // buttons.
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_TRUE(logins_.empty()) << "the result waits for the player's answer";
    auto shown = dialogs();
    EXPECT_EQ(failures_.size(), *c.question ? 0u : 1u) << "a check that ends the login says so";
    if (!*c.question) {
        EXPECT_TRUE(shown.empty());
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    // In the language of the text table.
    EXPECT_EQ(shown[0]->getTitleLabel()->getString(), CLanguage::Self()->getData("登陆FaceBook"));
    EXPECT_EQ(shown[0]->getTextLabel()->getString(), CLanguage::Self()->getData(c.question));
}

// After status 1, the value 1 means bound and 0 means not bound; another value such as 2 ends the
// login. For a refusal the code matters: 0#5 ends the login after one request, while 0#0 is asked
// again and the second reply 1#1 leads to the bound question, hence 2 requests.
INSTANTIATE_TEST_SUITE_P(
    Answers, BindCheckTest,
    ::testing::Values(
        BindCheckCase{"AlreadyBound", {devserver::ScriptedReply{"1#1"}}, 1, PublishManager::kBoundQuestion},
        BindCheckCase{"NotBound", {devserver::ScriptedReply{"1#0"}}, 1, PublishManager::kBindQuestion},
        BindCheckCase{"NeitherAnswer", {devserver::ScriptedReply{"1#2"}}, 1, ""},
        BindCheckCase{"Refused", {devserver::ScriptedReply{"0#5"}}, 1, ""},
        BindCheckCase{"RefusedWithCodeZeroIsAskedAgain",
                      {devserver::ScriptedReply{"0#0"}, devserver::ScriptedReply{"1#1"}},
                      2,
                      PublishManager::kBoundQuestion},
        BindCheckCase{"ServerErrorIsSentAgain",
                      {devserver::ScriptedReply{"", 500}, devserver::ScriptedReply{"1#0"}},
                      2,
                      PublishManager::kBindQuestion}),
    testsupport::caseNames(&BindCheckCase::name));

TEST_F(BridgeTest, AnAlreadyBoundAccountReplacesTheGuestWhenThePlayerAgrees) {
    storeGuest("1#555#pw5");
    // Signs the guest in as well as storing it. Without this the login id would be empty from the
    // start and the check on it below would prove nothing.
    GameSave::setUserKey("1#555#pw5");
    server_.queueReply("User/checkfacebook", "1#1");
    bridge()->getPublishLogin(recordLogin());
    settle();
    answer(true);
    ASSERT_EQ(logins_.size(), 1u);
    EXPECT_TRUE(logins_[0].success);
    EXPECT_EQ(logins_[0].text, "desktop-login-token");
    EXPECT_FALSE(bridge()->checkGuestData());
    EXPECT_TRUE(GameSave::getLoginID().empty()) << "the guest's account is forgotten";
    EXPECT_EQ(resets(), 0u);
}

TEST_F(BridgeTest, BindingTheGuestSendsItsAccountAndTheToken) {
    storeGuest("1#555#pw5");
    server_.queueReply("User/checkfacebook", "1#0");
    engine::LogCapture log;
    bridge()->getPublishLogin(recordLogin());
    settle();
    answer(true);
    auto binds = server_.requestsTo("User/bindingfacebookplayer");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].params.at("userid"), "555");
    EXPECT_EQ(binds[0].params.at("pwd"), "pw5");
    EXPECT_EQ(binds[0].params.at("from"), "12");
    EXPECT_EQ(binds[0].params.at("token"), "desktop-login-token");
    EXPECT_EQ(binds[0].params.at("replace"), "0");
    // The mask keeps the length: pw5 becomes three asterisks, while the id stays readable.
    EXPECT_TRUE(log.contains("PublishManager::bindingfacebook 1#555#***"));
    EXPECT_FALSE(log.contains("pw5"));
    EXPECT_FALSE(log.contains("desktop-login-token")) << "the token is masked";
    ASSERT_EQ(logins_.size(), 1u);
    EXPECT_TRUE(logins_[0].success);
    EXPECT_FALSE(bridge()->checkGuestData());
}

// A refusal is final, so the host login that came before has to be undone: the host is asked to
// log out, the token is cleared and the game is reset, without a login result.
TEST_F(BridgeTest, ARefusedBindingLogsThePublisherOutAndResetsTheGame) {
    storeGuest("1#555#pw5");
    server_.queueReply("User/checkfacebook", "1#0");
    server_.queueReply("User/bindingfacebookplayer", "0#1");
    bridge()->getPublishLogin(recordLogin());
    settle();
    answer(true);
    EXPECT_EQ(server_.requestsTo("User/bindingfacebookplayer").size(), 1u);
    EXPECT_EQ(desk()->logoutRequests(), 1);
    EXPECT_EQ(resets(), 1u);
    EXPECT_TRUE(logins_.empty());
    EXPECT_EQ(bridge()->getPublishLoginToken(), "");
}

TEST_F(BridgeTest, AFailedBindingIsSentAgainWithoutLoggingOut) {
    storeGuest("1#555#pw5");
    server_.queueReply("User/checkfacebook", "1#0");
    // The scripted 500 answers the first binding and the server's own acceptance the second, hence
    // 2 requests. A server error is no verdict on the account, so the host login must survive it.
    server_.queueReply("User/bindingfacebookplayer", devserver::ScriptedReply{"", 500});
    bridge()->getPublishLogin(recordLogin());
    settle();
    answer(true);
    EXPECT_EQ(server_.requestsTo("User/bindingfacebookplayer").size(), 2u);
    EXPECT_EQ(desk()->logoutRequests(), 0);
    ASSERT_EQ(logins_.size(), 1u);
    EXPECT_TRUE(logins_[0].success);
}

TEST_F(BridgeTest, DecliningEitherQuestionLogsThePublisherOutAndResetsTheGame) {
    for (const char* reply : {"1#1", "1#0"}) {
        storeGuest("1#555#pw5");
        server_.queueReply("User/checkfacebook", reply);
        // Logouts and resets add up over the two rounds, so each round compares with its own
        // starting counts.
        const int logoutsBefore = desk()->logoutRequests();
        const size_t resetsBefore = resets();
        bridge()->getPublishLogin(recordLogin());
        settle();
        answer(false);
        EXPECT_EQ(desk()->logoutRequests(), logoutsBefore + 1) << reply;
        EXPECT_EQ(resets(), resetsBefore + 1) << reply;
        EXPECT_TRUE(bridge()->checkGuestData()) << "the guest stays: " << reply;
        EXPECT_TRUE(server_.requestsTo("User/bindingfacebookplayer").empty());
    }
    EXPECT_TRUE(logins_.empty());
}

// ---------------------------------------------------------------------------
// Logout, device ids, and answers nobody asked for.

TEST_F(BridgeTest, LogoutWithoutASocialLoginResetsAtOnceAndKeepsTheGuest) {
    storeGuest("1#555#pw5");
    bridge()->logout();
    settle();
    EXPECT_EQ(resets(), 1u);
    EXPECT_EQ(desk()->logoutRequests(), 0);
    EXPECT_TRUE(bridge()->checkGuestData());
}

TEST_F(BridgeTest, LogoutOfASocialLoginForgetsTheGuestAndWaitsForTheHost) {
    bridge()->getPublishLogin(recordLogin());
    settle();
    ASSERT_TRUE(bridge()->isFacebookLoggedIn());
    // Stored after the login on purpose: a guest present earlier would send the login through the
    // bind check and open a question instead of finishing.
    storeGuest("1#555#pw5");
    bridge()->logout();
    EXPECT_EQ(resets(), 0u) << "the reset follows the host's answer";
    settle();
    EXPECT_EQ(desk()->logoutRequests(), 1);
    EXPECT_EQ(resets(), 1u);
    EXPECT_FALSE(bridge()->checkGuestData());
    EXPECT_EQ(bridge()->getPublishVersion(), "");
    EXPECT_EQ(bridge()->getLoginUserId(), "");
}

TEST_F(BridgeTest, DeviceIdsComeFromTheHostsAnswer) {
    EXPECT_EQ(bridge()->getDeviceId(), "");
    bridge()->getDeviceIds();
    EXPECT_EQ(bridge()->getDeviceId(), "") << "the answer arrives later";
    settle();
    const host::DeviceIds ids = desk()->deviceIds();
    EXPECT_EQ(bridge()->getvVersion(), ids.systemVersion);
    EXPECT_EQ(bridge()->getvModel(), ids.model);
    EXPECT_EQ(bridge()->getvIMEI(), ids.imei);
    EXPECT_EQ(bridge()->getvMac(), ids.mac);
    EXPECT_EQ(bridge()->getvUID(), ids.uniqueId);
    EXPECT_EQ(bridge()->getvIDFA(), ids.advertisingId);
    EXPECT_EQ(bridge()->getDeviceId(), bridge()->getvUID());
    EXPECT_EQ(bridge()->getAppflyerId(), ids.attributionId);
    EXPECT_EQ(bridge()->getPublishPlatform(), "android");
}

TEST_F(BridgeTest, AnswersNobodyAskedForChangeNothing) {
    // The host answers on its own, twice, and from another thread.
    std::thread hostThread([] {
        host::HostCallbacks::loginResult(0, "12", "u", "tok", "");
        host::HostCallbacks::logoutResult();
        host::HostCallbacks::payResult(0);
    });
    hostThread.join();
    host::HostCallbacks::logoutResult();
    settle();
    // The unasked login result carried the token tok, which must not be kept because no login was
    // waiting for it.
    EXPECT_EQ(bridge()->getPublishLoginToken(), "");
    EXPECT_EQ(resets(), 0u);
    EXPECT_TRUE(logins_.empty());

    // A login answered twice gives one result.
    bridge()->getPublishLogin(recordLogin());
    settle();
    // The login already has its answer from the desktop host, so this one must change neither the
    // number of results nor the stored user id.
    host::HostCallbacks::loginResult(0, "12", "u2", "tok2", "");
    settle();
    ASSERT_EQ(logins_.size(), 1u);
    EXPECT_EQ(bridge()->getLoginUserId(), "desktop-player");
}

TEST_F(BridgeTest, AnAnswerThatArrivesAfterAResetIsDropped) {
    bridge()->getPublishLogin(recordLogin());
    // The host's answer is on its way to the main thread; the bridge goes.
    pump(1);
    // Removes the bridge alone, while its login is still unanswered. From here on bridge() must
    // not be called, since asking for an instance would spoil the check that none exists.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::PublishManager});
    host::HostCallbacks::deviceIdsResult(host::DeviceIds{"a", "b", "c", "d", "e", "f", "g"});
    engine::LogCapture log;
    settle();
    EXPECT_TRUE(logins_.empty());
    EXPECT_FALSE(PublishManager::existing());
    // Either message will do, since an answer can be dropped for want of a handler or be
    // recognised as older than the reset.
    EXPECT_TRUE(log.contains("answer dropped, no handler installed") || log.contains("arrived after a reset"));
}

// ---------------------------------------------------------------------------
// The store purchase report.

struct StoreCase {
    const char* name;
    HostOutcome outcome;
    std::vector<devserver::ScriptedReply> replies;
    // Number of User/GooglePay requests, resends included; 0 when the store gave no purchase to
    // report.
    size_t reports;
    bool paid;
};

class StoreReportTest : public BridgeTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreReportTest, SuccessOnlyWhenTheServerHasThePurchase) {
    const StoreCase& c = GetParam();
    desk()->config().storePurchase.outcome = c.outcome;
    desk()->config().storePurchase.purchaseData = "{\"orderId\":\"GPA.1\"}";
    for (const auto& r : c.replies) server_.queueReply("User/GooglePay", r);
    std::vector<bool> results;
    PayController::buyItemGooglePlay(1, [&](bool ok) { results.push_back(ok); });
    engine::LogCapture log;
    settle();
    auto reports = server_.requestsTo("User/GooglePay");
    ASSERT_EQ(reports.size(), c.reports);
    if (!reports.empty()) {
        EXPECT_EQ(reports[0].params.at("inapp_purchase_data"), "{\"orderId\":\"GPA.1\"}");
        EXPECT_EQ(reports[0].params.at("inapp_data_signature"), "desktop-signature");
    }
    // Comparing whole vectors checks both the value and that the callback ran exactly once.
    EXPECT_EQ(results, std::vector<bool>{c.paid});
    EXPECT_FALSE(log.contains("GPA.1")) << "purchase data is masked";
    EXPECT_FALSE(log.contains("desktop-signature")) << "the signature is masked";
}

// A store failure or cancel leaves nothing to report to the server. With a 500 the first report
// fails and the resend gets the server's own acceptance, which makes 2 reports and a paid
// purchase.
INSTANTIATE_TEST_SUITE_P(
    Answers, StoreReportTest,
    ::testing::Values(
        StoreCase{"Accepted", HostOutcome::Success, {}, 1, true},
        StoreCase{"StoreFailed", HostOutcome::Failure, {}, 0, false},
        StoreCase{"StoreCancelled", HostOutcome::Cancel, {}, 0, false},
        StoreCase{"ServerRefused", HostOutcome::Success, {devserver::ScriptedReply{"0#2"}}, 1, false},
        StoreCase{"ServerErrorIsSentAgain", HostOutcome::Success, {devserver::ScriptedReply{"", 500}}, 2, true}),
    testsupport::caseNames(&StoreCase::name));

TEST_F(BridgeTest, APurchaseTheHostReportsTwiceIsReportedOnce) {
    std::vector<bool> results;
    PayController::buyItemGooglePlay(1, [&](bool ok) { results.push_back(ok); });
    // Two identical answers for order GPA.7 come on top of the purchase the desktop host makes
    // itself. Without the check for repeats there would be 3 reports; dropping the repeated order
    // leaves 2.
    host::HostCallbacks::googlePlayResult(0, "{\"orderId\":\"GPA.7\"}", "sig");
    host::HostCallbacks::googlePlayResult(0, "{\"orderId\":\"GPA.7\"}", "sig");
    settle();
    EXPECT_EQ(server_.requestsTo("User/GooglePay").size(), 2u) << "the desktop host's own purchase and GPA.7";
    EXPECT_EQ(results, std::vector<bool>{true}) << "one callback per purchase";
}

}  // namespace
