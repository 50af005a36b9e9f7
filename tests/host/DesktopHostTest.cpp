/*
 * Checks the desktop host that stands behind HostActivity, the game's way of asking its platform
 * for logins, payments, device ids, notifications and closing. Most tests follow one path: set the
 * wanted outcome in the host's configuration, make the request, see that nothing has been answered
 * yet, pump, then compare what the handlers gathered in answers_. The host's own records, such as
 * the orders and notifications it received, are checked beside the answers. Log captures are
 * opened before the calls they watch, both to find expected warnings and to prove that credentials
 * stay out.
 */
#include <filesystem>
#include <limits>

#include "HostFixture.h"
#include "support/CaseNames.h"
#include "host/HostLoop.h"

namespace hosttest {
namespace {

using host::DesktopHost;
using host::HostOutcome;

// ---- Device ids: the host's part of a guest login -------------------------

TEST_F(HostTest, DeviceIdsArriveOnlyInsideAFrame) {
    HostActivity::doGetDeviceIds();
    // The second request before any frame shows that requests are not merged: each gets its own
    // answer, and a single pump delivers both.
    HostActivity::doGetDeviceIds();
    EXPECT_TRUE(answers_.deviceIds.empty()) << "the host answers later, never inside the request";
    pump(1);
    ASSERT_EQ(answers_.deviceIds.size(), 2u);
    EXPECT_EQ(answers_.deviceIds[0].systemVersion, "Linux");
    EXPECT_EQ(answers_.deviceIds[0].model, "hollin-desktop");
    EXPECT_EQ(answers_.deviceIds[0].uniqueId, answers_.deviceIds[1].uniqueId);
    EXPECT_EQ(desktop()->deviceIdRequests(), 2);
}

// 'd' a decimal digit, 'H' an upper-case and 'h' a lower-case hex digit, 'v'
// one of 8, 9, a, b; anything else stands for itself.
bool matchesShape(const std::string& value, const std::string& shape) {
    // Comparing the lengths first keeps value[i] in range in the loop and rejects a value that
    // merely begins with the right shape.
    if (value.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = value[i];
        const bool digit = c >= '0' && c <= '9';
        bool ok;
        switch (shape[i]) {
            case 'd': ok = digit; break;
            case 'H': ok = digit || (c >= 'A' && c <= 'F'); break;
            case 'h': ok = digit || (c >= 'a' && c <= 'f'); break;
            case 'v': ok = c == '8' || c == '9' || c == 'a' || c == 'b'; break;
            // Separators such as ':' and '-' and the fixed '4' are matched here. The letters d, H,
            // h and v cannot be asked for literally.
            default: ok = c == shape[i];
        }
        if (!ok) return false;
    }
    return true;
}

// The advertising id has the form of a random (version 4) UUID: the third group starts with 4 and
// the fourth with 8, 9, a or b.
TEST_F(HostTest, DeviceIdsHaveTheirShapes) {
    const host::DeviceIds ids = desktop()->deviceIds();
    const struct {
        const char* what;
        std::string value;
        const char* shape;
    } cases[] = {
        {"imei", ids.imei, "ddddddddddddddd"},
        {"mac", ids.mac, "HH:HH:HH:HH:HH:HH"},
        {"unique id", ids.uniqueId, "hhhhhhhhhhhhhhhh"},
        {"advertising id", ids.advertisingId, "hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh"},
        {"attribution id", ids.attributionId, "ddddddddddddd-ddddddddddddddddddd"},
    };
    for (const auto& c : cases) EXPECT_TRUE(matchesShape(c.value, c.shape)) << c.what << ": " << c.value;

    // The serial number carries a valid check digit.
    int sum = 0;
    for (size_t i = 0; i < ids.imei.size(); ++i) {
        int d = ids.imei[i] - '0';
        // This is the Luhn sum. Because && stops early, only digits at odd indexes are doubled,
        // and a result above 9 loses 9: 7 becomes 14 and then 5, while 4 becomes 8 and stays. With
        // 15 digits the check digit sits at index 14 and is not doubled.
        if (i % 2 == 1 && (d *= 2) > 9) d -= 9;
        sum += d;
    }
    EXPECT_EQ(sum % 10, 0) << ids.imei;
    // The hardware address is locally administered and unicast.
    const int firstByte = std::stoi(ids.mac.substr(0, 2), nullptr, 16);
    // Bit 1 marks a locally administered address and bit 0 a multicast one, so of the two only bit
    // 1 may be set: 02 passes, while 00 and 03 fail.
    EXPECT_EQ(firstByte & 0x03, 0x02) << ids.mac;
}

TEST_F(HostTest, DeviceIdsSurviveARestartAndDifferPerDevice) {
    // Kept as a copy, because the host it came from is replaced below.
    const host::DeviceIds first = desktop()->deviceIds();

    // Restart: the settings store is read again from its file, the host is new.
    host::reopenSettings();
    // Without a new host the ids could come from the old one's memory, and the test would not show
    // that they were stored.
    host::resetHost();
    HostActivity::doGetDeviceIds();
    pump(1);
    ASSERT_EQ(answers_.deviceIds.size(), 1u);
    const host::DeviceIds& again = answers_.deviceIds[0];
    EXPECT_EQ(again.imei, first.imei);
    EXPECT_EQ(again.mac, first.mac);
    EXPECT_EQ(again.uniqueId, first.uniqueId);
    EXPECT_EQ(again.advertisingId, first.advertisingId);
    EXPECT_EQ(again.attributionId, first.attributionId);

    // Another device (an empty writable folder) gets ids of its own.
    const std::string other = testsupport::makeTempDir("other-device");
    // The open store belongs to the first device, so it is dropped before the writable path
    // changes. The next read then starts from the empty folder.
    host::reopenSettings();
    engine::FileUtils::getInstance()->setWritablePath(other);
    // A temporary host is enough here, and the one installed for the test is left alone.
    const host::DeviceIds second = DesktopHost().deviceIds();
    EXPECT_NE(second.uniqueId, first.uniqueId);
    EXPECT_NE(second.imei, first.imei);
    // Lets go of the store read from the other folder before that folder is deleted.
    host::reopenSettings();
    std::filesystem::remove_all(other);
}

TEST_F(HostTest, MalformedStoredIdsAreReplacedAndGoodOnesKept) {
    auto* settings = engine::UserDefault::getInstance();
    settings->setStringForKey(host::kDeviceUniqueIdKey, "0123456789abcdef");  // well formed: kept
    // Each value breaks its shape in a different way: too few digits, a G that is no hex digit,
    // plain text, and a last number one digit too long.
    const struct {
        const char* key;
        const char* stored;
    } broken[] = {
        {host::kDeviceImeiKey, "12345"},
        {host::kDeviceMacKey, "02:00:00:00:00:0G"},
        {host::kDeviceAdvertisingIdKey, "not-an-id"},
        {host::kDeviceAttributionIdKey, "1234567890123-12345678901234567890"},
    };
    for (const auto& b : broken) settings->setStringForKey(b.key, b.stored);
    // The values must be in place before the ids are first asked for below, as that is when they
    // are checked and replaced.
    settings->flush();

    engine::LogCapture log;
    const host::DeviceIds ids = desktop()->deviceIds();
    EXPECT_EQ(ids.uniqueId, "0123456789abcdef");
    for (const auto& b : broken) {
        EXPECT_NE(settings->getStringForKey(b.key), b.stored) << b.key;
        EXPECT_TRUE(log.contains(std::string("stored ") + b.key + " is malformed")) << b.key;
    }
    // Four in total means one report for each broken id and none for the well-formed one.
    EXPECT_EQ(log.count("is malformed"), 4u);

    // The replacements were written to the file.
    host::reopenSettings();
    // The store was reopened, so this value comes from the file. It must equal the id handed out
    // earlier, or the device would change its identity at the next start.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(host::kDeviceImeiKey), ids.imei);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(host::kDeviceMacKey), ids.mac);
}

// ---- Social login and logout ----------------------------------------------

struct LoginCase {
    // Also names the generated test, through caseNames below.
    const char* name;
    HostOutcome outcome;
    int status;
    const char* source;
    const char* userId;
    const char* token;  // the message in place of the token on failure
    bool loggedInAfter;
};

// Each LoginCase in the instantiation below becomes a test of its own with a fresh fixture.
class SocialLoginTest : public HostTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(SocialLoginTest, AnswersAsConfigured) {
    const LoginCase& c = GetParam();
    // A reference to the live configuration, so the assignments below take effect without being
    // set back. The id and token are filled in for failure and cancel too, which shows that those
    // answers do not pass them on.
    auto& answer = desktop()->config().socialLogin;
    answer.outcome = c.outcome;
    answer.userId = "fb-777";
    answer.token = "tok-secret-1";
    answer.extra = "x";

    engine::LogCapture log;
    HostActivity::doPublishLogin();
    // The answer must not arrive inside the call, so a caller can finish its own work before its
    // handler runs.
    EXPECT_TRUE(answers_.logins.empty());
    pump(1);
    ASSERT_EQ(answers_.logins.size(), 1u);
    const LoginAnswer& got = answers_.logins[0];
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.source, c.source);
    EXPECT_EQ(got.userId, c.userId);
    EXPECT_EQ(got.token, c.token);
    EXPECT_EQ(HostActivity::doIsFacebookLoggedIn(), c.loggedInAfter);
    EXPECT_FALSE(log.contains("tok-secret-1")) << "the login token is a credential";
}

// Success has status 0 and carries the configured id and token. The other two have their own
// status codes, an empty source and user id, and a message where the token would be.
INSTANTIATE_TEST_SUITE_P(Outcomes, SocialLoginTest,
                         ::testing::Values(LoginCase{"success", HostOutcome::Success, 0, "12", "fb-777", "tok-secret-1",
                                                     true},
                                           LoginCase{"failure", HostOutcome::Failure, host::kDesktopStatusFailure, "",
                                                     "", "Login failed", false},
                                           LoginCase{"cancel", HostOutcome::Cancel, host::kDesktopStatusCancelled, "",
                                                     "", "Login cancelled", false}),
                         testsupport::caseNames(&LoginCase::name));

TEST_F(HostTest, LogoutAnswersAndEndsTheSocialSession) {
    HostActivity::doPublishLogin();
    pump(1);
    ASSERT_TRUE(HostActivity::doIsFacebookLoggedIn());
    HostActivity::doPublishLogout();
    // The session ends with the request itself, while the answer waits for the next frame. In
    // between the player already counts as logged out.
    EXPECT_FALSE(HostActivity::doIsFacebookLoggedIn());
    EXPECT_EQ(answers_.logouts, 0);
    pump(1);
    EXPECT_EQ(answers_.logouts, 1);
    EXPECT_EQ(desktop()->logoutRequests(), 1);
}

// ---- Payments ---------------------------------------------------------------

struct PayCase {
    // Names the generated tests as well. One table serves both payment paths, since they share
    // their status codes.
    const char* name;
    HostOutcome outcome;
    int status;
};

class PaymentTest : public HostTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(PaymentTest, OrderPaymentAnswersAsConfigured) {
    desktop()->config().payment = GetParam().outcome;
    HostActivity::doPay("ORDER-1");
    // Two orders are open at once, so the check below expects one answer for each and the orders
    // recorded in the sequence they were made. They are recorded even if the payment fails or is
    // cancelled.
    HostActivity::doPay("ORDER-2");
    EXPECT_TRUE(answers_.pays.empty());
    pump(1);
    EXPECT_EQ(answers_.pays, (std::vector<int>{GetParam().status, GetParam().status}));
    EXPECT_EQ(desktop()->payOrders(), (std::vector<std::string>{"ORDER-1", "ORDER-2"}));
}

TEST_P(PaymentTest, StorePurchaseAnswersAsConfigured) {
    auto& answer = desktop()->config().storePurchase;
    answer.outcome = GetParam().outcome;
    answer.purchaseData = "{\"orderId\":\"GPA.1\"}";
    answer.signature = "c2lnbmF0dXJl";
    engine::LogCapture log;
    HostActivity::doPayGooglePlay("gem_60");
    pump(1);
    ASSERT_EQ(answers_.store.size(), 1u);
    EXPECT_EQ(answers_.store[0].status, GetParam().status);
    // Only a successful purchase may hand out its data and signature. Both are configured in every
    // case, so the empty strings expected otherwise show that the host holds them back.
    const bool ok = GetParam().outcome == HostOutcome::Success;
    EXPECT_EQ(answers_.store[0].data, ok ? answer.purchaseData : "");
    EXPECT_EQ(answers_.store[0].signature, ok ? answer.signature : "");
    EXPECT_EQ(desktop()->storeProducts(), std::vector<std::string>{"gem_60"});
    EXPECT_FALSE(log.contains("c2lnbmF0dXJl")) << "purchase proofs stay out of the log";
    // The order id is part of the purchase data, so finding it in the log would mean that the data
    // had leaked there.
    EXPECT_FALSE(log.contains("GPA.1"));
}

// Every case runs through both PaymentTest bodies, which gives six tests.
INSTANTIATE_TEST_SUITE_P(Outcomes, PaymentTest,
                         ::testing::Values(PayCase{"success", HostOutcome::Success, 0},
                                           PayCase{"failure", HostOutcome::Failure, host::kDesktopStatusFailure},
                                           PayCase{"cancel", HostOutcome::Cancel, host::kDesktopStatusCancelled}),
                         testsupport::caseNames(&PayCase::name));

TEST_F(HostTest, StorePurchaseRecordNamesTheProductSafely) {
    HostActivity::doPayGooglePlay("gem\"60\\");
    HostActivity::doPayGooglePlay("gem_300");
    pump(1);
    ASSERT_EQ(answers_.store.size(), 2u);
    EXPECT_EQ(answers_.store[0].data,
              "{\"orderId\":\"DESKTOP.1\",\"productId\":\"gem\\\"60\\\\\",\"purchaseState\":0}");
    EXPECT_EQ(answers_.store[1].data, "{\"orderId\":\"DESKTOP.2\",\"productId\":\"gem_300\",\"purchaseState\":0}");
    EXPECT_EQ(answers_.store[1].signature, "desktop-signature");
}

// ---- Local notifications ----------------------------------------------------

TEST_F(HostTest, NotificationsAreRecordedAndCancelled) {
    // A fixed clock makes the times exact: 1700000000 plus a delay of 3600 seconds gives the
    // 1700003600 expected below.
    engine::platform::setWallClock([] { return 1700000000.0; });
    const int energy = HostActivity::sendNotification("体力已满", 3600.f);
    const int shop = HostActivity::sendNotification("商店已刷新", 90.5f);
    EXPECT_GT(energy, 0);
    EXPECT_NE(energy, shop);

    // Cancelled before the capture starts, so the two lines counted below belong to the repeated
    // and the unknown id. Neither is an error to the caller; each just leaves a log line.
    HostActivity::cancelNotification(energy);
    engine::LogCapture log;
    HostActivity::cancelNotification(energy);  // already cancelled
    HostActivity::cancelNotification(4242);    // never scheduled
    EXPECT_EQ(log.count("that is not scheduled"), 2u);

    const auto& all = desktop()->notifications();
    // Cancelling marks an entry and keeps it in the list, so both are still here. Only
    // pendingNotifications leaves the cancelled one out.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, "体力已满");
    EXPECT_TRUE(all[0].cancelled);
    EXPECT_EQ(all[0].fireAt, 1700003600);
    EXPECT_EQ(all[1].scheduledAt, 1700000000);
    EXPECT_FLOAT_EQ(all[1].delaySeconds, 90.5f);
    const auto pending = desktop()->pendingNotifications();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, shop);
}

TEST_F(HostTest, NotificationDelaysThatAreNoTimeFireAtOnce) {
    engine::platform::setWallClock([] { return 1000.0; });
    // Negative, NaN and infinite delays are recorded as 0 and fire at the current time, 1000. The
    // largest float is a real number and is recorded as it is, but its fire time stops at 1e12
    // seconds ahead, because the full value would not fit into 64 bits.
    const struct {
        float delay;
        float recorded;
        int64_t fireAt;
    } cases[] = {
        {-5.f, 0.f, 1000},
        {std::numeric_limits<float>::quiet_NaN(), 0.f, 1000},
        {std::numeric_limits<float>::infinity(), 0.f, 1000},
        {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 1000 + int64_t(1e12)},
    };
    for (const auto& c : cases) {
        const int id = HostActivity::sendNotification("t", c.delay);
        // Fetched anew in each round, since the list grows with every notification and an older
        // reference could be left dangling.
        const auto& n = desktop()->notifications().back();
        EXPECT_EQ(n.id, id);
        EXPECT_FLOAT_EQ(n.delaySeconds, c.recorded) << c.delay;
        EXPECT_EQ(n.fireAt, c.fireAt) << c.delay;
    }
}

// ---- Web pages, close, version ------------------------------------------------

TEST_F(HostTest, WebPagesAreRecorded) {
    HostActivity::openWebsite("https://social.example/page");
    // An empty address is recorded like any other; it is not filtered out.
    HostActivity::openWebsite("");
    EXPECT_EQ(desktop()->openedWebsites(), (std::vector<std::string>{"https://social.example/page", ""}));
}

TEST_F(HostTest, CloseRequestEndsTheGameInsideFrames) {
    runScene();
    HostActivity::closeApp();
    EXPECT_EQ(desktop()->closeRequests(), 1);
    // The request is counted at once, but the game ends only while frames run, so the code that
    // asked for the close can return first.
    EXPECT_FALSE(director()->isEnded());
    pump(2);
    EXPECT_TRUE(director()->isEnded());
}

TEST_F(HostTest, CloseRequestGoesToTheGameHandlerOrIsOnlyRecorded) {
    int handled = 0;
    // An installed handler takes the place of the default ending: it is called once and the
    // director keeps running.
    host::HostCallbacks::setCloseAppHandler([&handled] { ++handled; });
    HostActivity::closeApp();
    pump(2);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(director()->isEnded());

    // With this off the request reaches neither the handler nor the director. The handler count
    // stays at 1 while the host still counts a second request.
    desktop()->config().closeEndsGame = false;
    HostActivity::closeApp();
    pump(2);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(desktop()->closeRequests(), 2);
}

TEST_F(HostTest, VersionAndMethodsAreOffered) {
    EXPECT_EQ(HostActivity::doGetApkVersion(), 1);
    // The version is read from the configuration at each call, so the change shows without a new
    // host.
    desktop()->config().apkVersion = 37;
    EXPECT_EQ(HostActivity::doGetApkVersion(), 37);
    // Walks the host's own method table, so a method added there is covered without touching this
    // test.
    for (const auto* m = host::hostMethodsBegin(); m != host::hostMethodsEnd(); ++m)
        EXPECT_TRUE(HostActivity::hasMethod(m->name)) << m->name;
    EXPECT_FALSE(HostActivity::hasMethod("showWebview"));
    EXPECT_FALSE(HostActivity::hasMethod(""));
}

// An older host lacks some methods: it says so, and a call of one reports that
// it reached nothing, and nothing answers it.
TEST_F(HostTest, MethodsTheHostLacksReachNothingAndAreNeverAnswered) {
    desktop()->config().missingMethods = {"doPublishLogin", "doPublishLogout", "doPay", "doPayGooglePlay"};
    for (const char* name : {"doPublishLogin", "doPublishLogout", "doPay", "doPayGooglePlay"})
        EXPECT_FALSE(HostActivity::hasMethod(name)) << name;
    EXPECT_TRUE(HostActivity::hasMethod("doGetDeviceIds"));
    // The false result is the caller's only sign that nothing will come back, so code that waits
    // for an answer has to look at it.
    EXPECT_FALSE(HostActivity::doPublishLogin());
    EXPECT_FALSE(HostActivity::doPublishLogout());
    EXPECT_FALSE(HostActivity::doPay("ORDER-1"));
    EXPECT_FALSE(HostActivity::doPayGooglePlay("gem_60"));
    pump(2);
    EXPECT_TRUE(answers_.logins.empty());
    EXPECT_EQ(answers_.logouts, 0);
    EXPECT_TRUE(answers_.pays.empty());
    EXPECT_TRUE(answers_.store.empty());
    // The order never got as far as the host's records, which sets this apart from a payment that
    // was received and failed.
    EXPECT_TRUE(desktop()->payOrders().empty());

    desktop()->config().missingMethods.clear();
    EXPECT_TRUE(HostActivity::doPay("ORDER-2"));
    pump(1);
    // Exactly one answer: the refused ORDER-1 was not queued for later, so it does not turn up
    // once the method exists.
    EXPECT_EQ(answers_.pays.size(), 1u);
}

// ---- Answers with no handler ------------------------------------------------

TEST_F(HostTest, AnswersWithoutAHandlerAreDroppedWithALogLine) {
    // Takes away the handlers while the requests still go through, so five answers are due with
    // nobody to receive them.
    host::HostCallbacks::clearHandlers();
    engine::LogCapture log;
    HostActivity::doPublishLogin();
    HostActivity::doGetDeviceIds();
    HostActivity::doPay("o");
    HostActivity::doPayGooglePlay("p");
    HostActivity::doPublishLogout();
    pump(1);
    // Each of the five kinds of answer must check for its handler by itself, hence one log line
    // for each request above.
    EXPECT_EQ(log.count("answer dropped, no handler installed"), 5u);
}

// The names must match exactly: a capital letter, an empty text or a longer word such as
// "cancelled" is refused.
TEST_F(HostTest, OutcomeNamesParse) {
    const struct {
        const char* text;
        bool ok;
        HostOutcome outcome;
    } cases[] = {
        {"success", true, HostOutcome::Success}, {"failure", true, HostOutcome::Failure},
        {"cancel", true, HostOutcome::Cancel},   {"Success", false, HostOutcome::Success},
        {"", false, HostOutcome::Success},       {"cancelled", false, HostOutcome::Success},
    };
    for (const auto& c : cases) {
        HostOutcome out = HostOutcome::Success;
        EXPECT_EQ(host::parseHostOutcome(c.text, out), c.ok) << c.text;
        // After a refused text the value of out is left unchecked, so the outcome given in those
        // rows is only a filler.
        if (c.ok) {
            EXPECT_EQ(out, c.outcome) << c.text;
        }
    }
}

}  // namespace
}  // namespace hosttest
