// The payment controller through both channels against the local game server
// and the desktop host's success, failure and cancel answers: one callback
// per purchase, whatever the host answers and how often.
#include "WebFixture.h"
#include "data/CVipLevelData.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "host/HostCallbacks.h"
#include "model/DB_User.h"
#include "model/PayController.h"
#include "model/PublishManager.h"
#include "base/CLanguage.h"
#include "support/CaseNames.h"
#include "support/ShellScene.h"

namespace {

using host::HostOutcome;

// Each test starts a purchase with record() as its callback, calls settle() to let the server and
// host answer, then compares results_. Because each answer is appended, the vector shows the
// number and order of answers as well as their values.
class PayTest : public webtest::WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        testsupport::startLoadingScene(writableDir_);
        pumpFor(1.5f);
        // A fixed user id makes the later check of getUserAndItem() exact: buying item 3 must give
        // "100042,3".
        DB_User::GetData()->setUserID(100042);
        PublishManager::getInstance();
    }
    host::DesktopHost* desk() { return HostActivity::desktop(); }
    // The callback captures this, so it must not run after the fixture is destroyed.
    std::function<void(bool)> record() {
        return [this](bool ok) { results_.push_back(ok); };
    }
    std::vector<bool> results_;
};

// Pairs the answer the host is set to give with the bool the purchase callback must then receive.
struct ChannelCase {
    const char* name;
    bool googlePlay;
    HostOutcome outcome;
    bool paid;
};

class PayChannelTest : public PayTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(PayChannelTest, TheHostsAnswerIsReportedOnce) {
    const ChannelCase& c = GetParam();
    // Both host settings get the same outcome, so the steps below hold whichever one the chosen
    // channel reads.
    desk()->config().payment = c.outcome;
    desk()->config().storePurchase.outcome = c.outcome;
    if (c.googlePlay)
        PayController::buyItemGooglePlay(3, record());
    else
        PayController::buyItemZephPay(3, record());
    settle();
    // Comparing whole vectors also catches a repeated answer: a success reported twice would be
    // {true, true}, not {true}.
    EXPECT_EQ(results_, std::vector<bool>{c.paid});
    EXPECT_FALSE(PayController::isPending());
    EXPECT_EQ(PayController::getPayUrl(), server_.baseUrl() + "user/AddGold_Android");
    EXPECT_EQ(PayController::getUserAndItem(), "100042,3");
    if (c.googlePlay) {
        EXPECT_EQ(desk()->storeProducts(), std::vector<std::string>{"com.vintrels.kvtm.t3"});
        EXPECT_TRUE(desk()->payOrders().empty());
        // This channel contacts the server only after the host reports success, so a failed or
        // cancelled purchase leaves no request.
        EXPECT_EQ(server_.requestsTo("User/GooglePay").size(), c.paid ? 1u : 0u);
    } else {
        // Here the order is requested before the host is asked to pay, so exactly one request is
        // expected even when the host then fails or cancels.
        auto orders = server_.requestsTo("user/BuyGoldNew_zeph");
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(orders[0].params.at("type"), "3");
        EXPECT_EQ(PayController::getProduct(), CPayInfoData::Self()->getElementByID(3)->getNameText())
            << "the pay item's name";
        ASSERT_EQ(desk()->payOrders().size(), 1u);
        EXPECT_TRUE(desk()->storeProducts().empty());
    }
    // The host answering once more changes nothing.
    host::HostCallbacks::payResult(0);
    // Both host callbacks are called, so an answer arriving through the other channel is covered
    // too. With no purchase pending, neither may reach the recorder.
    host::HostCallbacks::googlePlayResult(1, "", "");
    settle();
    EXPECT_EQ(results_.size(), 1u);
}

// Each channel is run with all three outcomes, and only Success expects paid to be true.
INSTANTIATE_TEST_SUITE_P(Channels, PayChannelTest,
                         ::testing::Values(ChannelCase{"GooglePlaySuccess", true, HostOutcome::Success, true},
                                           ChannelCase{"GooglePlayFailure", true, HostOutcome::Failure, false},
                                           ChannelCase{"GooglePlayCancel", true, HostOutcome::Cancel, false},
                                           ChannelCase{"SecondChannelSuccess", false, HostOutcome::Success, true},
                                           ChannelCase{"SecondChannelFailure", false, HostOutcome::Failure, false},
                                           ChannelCase{"SecondChannelCancel", false, HostOutcome::Cancel, false}),
                         testsupport::caseNames(&ChannelCase::name));

TEST_F(PayTest, TheOrderIdIsTheFirstFieldOfTheReply) {
    // The order id is the text between the two separators: "1#ORD42#x" must hand ORD42 to the
    // host, without the leading 1 or the trailing x.
    server_.queueReply("user/BuyGoldNew_zeph", "1#ORD42#x");
    PayController::buyItemZephPay(2, record());
    settle();
    EXPECT_EQ(desk()->payOrders(), std::vector<std::string>{"ORD42"});
    EXPECT_EQ(results_, std::vector<bool>{true});
}

TEST_F(PayTest, AFailedOrderIsToldAndNotSentAgain) {
    // An error status with an empty body gives no order id, so the host must not be asked to pay.
    server_.queueReply("user/BuyGoldNew_zeph", devserver::ScriptedReply{"", 500});
    PayController::buyItemZephPay(2, record());
    settle();
    EXPECT_EQ(server_.requestsTo("user/BuyGoldNew_zeph").size(), 1u);
    EXPECT_TRUE(desk()->payOrders().empty());
    EXPECT_EQ(results_, std::vector<bool>{false});
    EXPECT_EQ(testsupport::toastTexts(),
              std::vector<std::string>{CLanguage::Self()->getData(PayController::kOrderError)});
}

// Results are checked straight after each call, before settle(), which proves that these failures
// call back synchronously.
TEST_F(PayTest, AnUnknownItemOrNoServerFailsAtOnce) {
    PayController::buyItemGooglePlay(99, record());
    EXPECT_EQ(results_, std::vector<bool>{false});
    PayController::buyItemZephPay(99, record());
    EXPECT_EQ(results_, (std::vector<bool>{false, false}));
    // Item 2 is bought successfully in other tests, so this third failure comes from the empty
    // server list, not from the item.
    webtest::writeServerXml(writableDir_, "<servers/>");
    PayController::buyItemZephPay(2, record());
    EXPECT_EQ(results_, (std::vector<bool>{false, false, false}));
    settle();
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_TRUE(desk()->storeProducts().empty());
    EXPECT_EQ(testsupport::toastTexts().size(), 3u);
    EXPECT_EQ(testsupport::toastTexts()[0], CLanguage::Self()->getData(PayController::kInfoError));
    EXPECT_FALSE(PayController::isPending());
}

TEST_F(PayTest, ASecondPurchaseReplacesTheFirst) {
    std::vector<bool> first;
    // No frame is run between the two calls, so the first order is still unanswered when the
    // second replaces it.
    PayController::buyItemZephPay(2, [&](bool ok) { first.push_back(ok); });
    PayController::buyItemZephPay(3, record());
    settle();
    EXPECT_TRUE(first.empty()) << "the replaced purchase is never answered";
    // Replacing a purchase does not recall its order: both requests reach the server, but only one
    // order goes on to the host.
    EXPECT_EQ(server_.requestsTo("user/BuyGoldNew_zeph").size(), 2u);
    EXPECT_EQ(desk()->payOrders().size(), 1u) << "only the purchase in force is paid";
    EXPECT_EQ(results_, std::vector<bool>{true});
}

}  // namespace
