// What the local server books belongs to one account and is booked once:
// each account polls its own push records, a store order is booked once by
// its id, and counts are checked before they multiply what a request takes.
#include <gtest/gtest.h>

#include <string>

#include "RouteServer.h"
#include "core/Form.h"
#include "core/PlayerState.h"
#include "support/CaseNames.h"

namespace {

const std::string kPurchase = R"({"orderId":"GPA.1","productId":"com.vintrels.kvtm.t0","purchaseState":0})";

class BookingRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const devserver::Profile profile{
            {"gems", "500"}, {"vipPoints", "0"}, {"vipLevel", "0"}, {"energy", "33"}, {"packFlags", "0,0,0,0,0,0"}};
        ASSERT_TRUE(routes.start(profile, [&](devserver::GameState& s) {
            s.accounts["8"] = devserver::Account{"8", "pw8", "", profile};
        }));
    }
    // A request of account 7, or of another ("userid=...&pwd=..." prefix).
    std::string post(const std::string& path, const std::string& params = "", const std::string& account = "") {
        return routes.postAs(account, path, params);
    }
    std::string profile(const std::string& user, const std::string& key) { return routes.profile(user, key); }
    static std::string storePurchase(const std::string& data) {
        return "&inapp_purchase_data=" + devserver::percentEncode(data) + "&inapp_data_signature=sig";
    }

    devservertest::RouteServer routes;
};

TEST_F(BookingRoutesTest, EachAccountPollsOnlyItsOwnPushRecords) {
    routes.server->withState([](devserver::GameState& s) {
        s.accounts["7"].push = {"1#3,5"};
        s.accounts["8"].push = {"3#7"};
    });
    // B's store purchase queues B's recharge record, for B.
    ASSERT_EQ(post("User/GooglePay", storePurchase(kPurchase), "userid=8&pwd=pw8"), "1#");

    // Without a valid account a poll gets nothing, and takes nothing from anyone.
    EXPECT_EQ(post("user/push", "&time=1", "userid=8&pwd=wrong"), "0#99");
    EXPECT_EQ(post("user/push", "&time=1", "userid=&pwd="), "0#99");
    auto anonymous = routes.client->Post("/user/push", "&clientver=2&time=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->body, "0#99");

    EXPECT_EQ(post("user/push", "&time=1"), "1#1#3,5") << "A's own record only";
    EXPECT_EQ(post("user/push", "&time=1", "userid=8&pwd=pw8"), "1#3#7|6#620,0,60,1,0") << "B's, with B's recharge";
    EXPECT_EQ(post("user/push", "&time=2"), "1#4#33") << "A's queue is empty: its energy";
    EXPECT_EQ(profile("7", "gems"), "500") << "A's gems never moved";
}

TEST_F(BookingRoutesTest, APushRecordOfTheScenarioWaitsForEveryAccount) {
    devserver::GameState state;
    ASSERT_TRUE(devserver::parseScenario(
        R"({"push":["1#9"],"accounts":[{"userid":"3","pwd":"p","push":["5#x"]},{"userid":"4","pwd":"q"}]})", state));
    EXPECT_EQ(state.accounts.at("3").push, (std::vector<std::string>{"1#9", "5#x"}));
    EXPECT_EQ(state.accounts.at("4").push, std::vector<std::string>{"1#9"});
    EXPECT_EQ(devserver::createAccount(state, "device").push, std::vector<std::string>{"1#9"});
}

struct OrderCase {
    const char* name;
    const char* path;
    std::string first, second;  // the purchase record of two requests (keys differ)
    const char* firstReply;
    const char* secondReply;
    const char* gems;  // after both
};

class OrderTest : public BookingRoutesTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderTest, AnOrderIsBookedOnceAndOnlyWithAnId) {
    const OrderCase& c = GetParam();
    auto params = [&c](const std::string& record, int key) {
        const std::string k = "&key=" + std::to_string(key);
        return std::string(c.path) == "User/GooglePay" ? storePurchase(record) + k
                                                       : "&data=" + devserver::percentEncode(record) + k;
    };
    EXPECT_EQ(post(c.path, params(c.first, 1)), c.firstReply);
    EXPECT_EQ(post(c.path, params(c.second, 2)), c.secondReply);
    EXPECT_EQ(profile("7", "gems"), c.gems);
}

const std::string kNoOrder = R"({"productId":"com.vintrels.kvtm.t0"})";
const std::string kEmptyOrder = R"({"orderId":"","productId":"com.vintrels.kvtm.t0"})";
const std::string kOtherOrder = R"({"orderId":"GPA.2","productId":"com.vintrels.kvtm.t0"})";
const std::string kSameOrderOtherText = R"({"productId":"com.vintrels.kvtm.t0", "orderId":"GPA.1"})";

INSTANTIATE_TEST_SUITE_P(
    Purchases, OrderTest,
    ::testing::Values(
        // The first purchase of pay item 0 doubles its 60 gems; the second is 60.
        OrderCase{"StorePurchaseTwoOrders", "User/GooglePay", kPurchase, kOtherOrder, "1#", "1#", "680"},
        OrderCase{"StorePurchaseTheSameOrderAgain", "User/GooglePay", kPurchase, kSameOrderOtherText, "1#", "0#2",
                  "620"},
        OrderCase{"StorePurchaseWithoutAnOrderId", "User/GooglePay", kNoOrder, kNoOrder, "0#3", "0#3", "500"},
        OrderCase{"StorePurchaseWithAnEmptyOrderId", "User/GooglePay", kEmptyOrder, kEmptyOrder, "0#3", "0#3", "500"},
        OrderCase{"RechargeTwoRecords", "User/AddGold", "receipt-1", "receipt-2", "1#560#1#60#1#0", "1#620#2#120#2#0",
                  "620"},
        OrderCase{"RechargeTheSameRecordAgain", "User/AddGold", "receipt-1", "receipt-1", "1#560#1#60#1#0", "0#8",
                  "560"},
        OrderCase{"RechargeTheSameOrderInAnotherRecord", "User/AddGold", kPurchase, kSameOrderOtherText,
                  "1#560#1#60#1#0", "0#8", "560"},
        OrderCase{"RechargeWithoutARecord", "User/AddGold", "", "", "0#4", "0#4", "500"}),
    testsupport::caseNames(&OrderCase::name));

// A count is checked before it multiplies what a request takes: a count whose
// product does not fit is refused with nothing booked (recipe 5001 takes ten
// of item 180001 for one general 110001).
TEST_F(BookingRoutesTest, ExchangeCountsAreCheckedBeforeTheyMultiply) {
    struct Case {
        const char* count;
        const char* reply;  // its beginning
        const char* inventory;
    };
    const Case cases[] = {
        {"922337203685477581", "0#2", "180001,40,0"},
        {"9223372036854775807", "0#2", "180001,40,0"},
        {"2147483648", "0#2", "180001,40,0"},
        {"0", "0#2", "180001,40,0"},
        {"-4", "0#2", "180001,40,0"},
        {"abc", "0#2", "180001,40,0"},
        {"5", "0#2", "180001,40,0"},
        {"4", "1#6#180001#40|5#110001#4#", "180001,0,0#110001,4,"},
        {"", "1#6#180001#10|5#110001#1#", "180001,30,0#110001,1,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        routes.server->withState([](devserver::GameState& s) {
            s.accounts["7"].profile["inventory"] = "180001,40,0";
            s.accounts["7"].profile["generals"] = "";
        });
        const std::string reply =
            post("User/Exchange", std::string("&id=5001") + (*c.count ? "&count=" : "") + c.count);
        EXPECT_EQ(reply.rfind(c.reply, 0), 0u) << reply;
        EXPECT_EQ(profile("7", "inventory").rfind(c.inventory, 0), 0u) << profile("7", "inventory");
    }
}

}  // namespace
