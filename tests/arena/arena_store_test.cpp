// The arena store screens against the local game server: the goods of store
// 0 in their grid with the shown prices, badges and the next refresh, buying
// with every answer, the paid refresh, a store that cannot be fetched, and a
// refresh hour that replaces the stores while the store and the buy window
// are open.
#include <gtest/gtest.h>

#include "ArenaFixture.h"
#include "arena/PVPStoreView.h"
#include "model/DB_User.h"
#include "model/ShopManager.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"

namespace {

// The seeded arena store: 110001 (5, arena currency 100), 110002 (5, arena
// currency 150 at 80%), 120001 (1, gems 50), 130001 (10, money 2000), 110003
// (3, arena currency 200), 30 (60, gems 40).
constexpr int kSoloGoods = 2;

class ArenaStoreTest : public ArenaTest {
protected:
    PVPStoreView* openStore(const std::map<std::string, std::string>& values = {}) {
        if (!enterGame(values)) return nullptr;
        WindowManager::Self()->pushWindow(PVPStoreView::create);
        settle();
        pump(1);
        return dynamic_cast<PVPStoreView*>(topWindow());
    }
    GoodsCell* cell(PVPStoreView* store, size_t i) {
        return store && i < store->getCells().size() ? store->getCells()[i] : nullptr;
    }
};

TEST_F(ArenaStoreTest, ShowsTheArenaStoreInTwoRows) {
    PVPStoreView* store = openStore({{"battleMoney", "120"}, {"gems", "45"}});
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->getCells().size(), 6u);
    // Two rows, three columns: 0 and 1 in the first column, 4 and 5 in the third.
    EXPECT_EQ(cell(store, 0)->getPosition(), engine::Vec2(0, GoodsCell::kHeight));
    EXPECT_EQ(cell(store, 1)->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(cell(store, 4)->getPosition(), engine::Vec2(2 * (GoodsCell::kWidth + 44), GoodsCell::kHeight));
    auto price = [&](size_t i) {
        return static_cast<engine::LabelTTF*>(engine::findByName(cell(store, i), "price"))->getString();
    };
    EXPECT_EQ(price(1), "120") << "150 at 80% shows 120";
    EXPECT_NE(engine::findByName(cell(store, 1), "discount"), nullptr);
    EXPECT_EQ(engine::findByName(cell(store, 0), "discount"), nullptr) << "full price has no badge";
    // Red where the balance is below the shown price: 120 arena currency buys
    // the discounted goods (120) but not those of 200; 45 gems buy the 40-gem
    // goods but not the 50-gem ones; 10000 money buy the 2000-money goods.
    const bool red[] = {false, false, true, false, true, false};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(cell(store, i)->isPriceRed(), red[i]) << i;
    // 06:13 in UTC+8: the server last restocked at 21:00, so the next
    // refresh is today at 9.
    EXPECT_EQ(store->getRefreshText(), "今日9:00");
}

TEST_F(ArenaStoreTest, BuyingAndSoldOut) {
    PVPStoreView* store = openStore({{"gems", "500"}, {"battleMoney", "500"}});
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(tap("PVPStoreView/goods2/background"));
    ASSERT_NE(dynamic_cast<GoodsBuyView*>(topWindow()), nullptr);
    ASSERT_TRUE(tap("GoodsBuyView/confirm"));
    EXPECT_EQ(dynamic_cast<GoodsBuyView*>(topWindow()), nullptr) << "a purchase closes the buy window";
    EXPECT_EQ(requests("User/BuyItem"), 1u);
    EXPECT_EQ(DB_User::GetData()->getRMB(), 450);
    EXPECT_TRUE(cell(store, kSoloGoods)->isSoldOut());
    // Sold out: a tap opens nothing.
    ASSERT_TRUE(tap("PVPStoreView/goods2/background"));
    EXPECT_EQ(topWindow(), store);

    // The server sold the goods out meanwhile: the window stays with its toast.
    ASSERT_TRUE(tap("PVPStoreView/goods0/background"));
    server_.queueReply("User/BuyItem", "0#3");
    takeToasts();
    ASSERT_TRUE(tap("GoodsBuyView/confirm"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"该道具已售出"});
    EXPECT_NE(dynamic_cast<GoodsBuyView*>(topWindow()), nullptr);
    ASSERT_TRUE(tap("GoodsBuyView/cancel"));
    EXPECT_TRUE(cell(store, 0)->isSoldOut());
}

TEST_F(ArenaStoreTest, TooLittleOfTheCurrencySendsNothing) {
    PVPStoreView* store = openStore({{"gems", "49"}});
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(tap("PVPStoreView/goods2/background"));
    ASSERT_TRUE(tap("GoodsBuyView/confirm"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"宝石不足"});
    EXPECT_EQ(requests("User/BuyItem"), 0u);
}

struct BuyCase {
    const char* name;
    const char* reply;  // "" for the server's own answer
    std::vector<std::string> toasts;
    bool buyWindowStays;
    size_t windowsAfter;  // the hub is one
};

class BuyAnswerTest : public ArenaStoreTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyAnswerTest, AnswersOfAPurchase) {
    const BuyCase& c = GetParam();
    ASSERT_NE(openStore({{"battleMoney", "1000"}}), nullptr);
    ASSERT_TRUE(tap("PVPStoreView/goods0/background"));
    if (*c.reply) server_.queueReply("User/BuyItem", c.reply);
    takeToasts();
    ASSERT_TRUE(tap("GoodsBuyView/confirm"));
    settle();
    EXPECT_EQ(takeToasts(), c.toasts);
    EXPECT_EQ(dynamic_cast<GoodsBuyView*>(topWindow()) != nullptr, c.buyWindowStays);
    EXPECT_EQ(windowCount(), c.windowsAfter);
}

const BuyCase kBuyCases[] = {
    {"Bought", "", {}, false, 2},
    {"NotEnoughOnTheServer", "0#1#0#0#0", {"令牌不足"}, true, 3},
    {"SoldOut", "0#3", {"该道具已售出"}, true, 3},
    {"DataErrorGoesBackToTheHub", "0#9", {"商店数据错误"}, false, 1},
    {"StaleDataIsFetchedAgainQuietly", "0#4", {}, true, 3},
};
INSTANTIATE_TEST_SUITE_P(Store, BuyAnswerTest, ::testing::ValuesIn(kBuyCases), testsupport::caseNames(&BuyCase::name));

TEST_F(ArenaStoreTest, PaidRefreshAndItsRefusals) {
    PVPStoreView* store = openStore({{"gems", "15"}});
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(tap("PVPStoreView/refresh"));
    ASSERT_TRUE(tap("BaseDialog/ok"));
    pumpFor(0.5f);
    settle();
    EXPECT_EQ(requests("User/ResetStore"), 1u);
    EXPECT_EQ(DB_User::GetData()->getRMB(), 5) << "the first refresh costs 10 gems";
    EXPECT_EQ(store->getCells().size(), 6u);

    takeToasts();
    ASSERT_TRUE(tap("PVPStoreView/refresh"));
    ASSERT_TRUE(tap("BaseDialog/ok"));
    pumpFor(0.5f);
    settle();
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"宝石不足"}) << "the second costs 20";

    server_.queueReply("User/ResetStore", "0#2");
    ASSERT_TRUE(tap("PVPStoreView/refresh"));
    ASSERT_TRUE(tap("BaseDialog/ok"));
    pumpFor(0.5f);
    settle();
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"刷新次数已达上限"});
}

TEST_F(ArenaStoreTest, AStoreThatCannotBeFetchedClosesWithAToast) {
    ASSERT_TRUE(enterGame());
    server_.queueReply("User/GetStore", "0#1");
    WindowManager::Self()->pushWindow(PVPStoreView::create);
    settle();
    pump(1);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"连接错误"});
    EXPECT_EQ(windowCount(), 1u);
}

TEST_F(ArenaStoreTest, RefreshHourWhileTheStoreAndTheBuyWindowAreOpen) {
    PVPStoreView* store = openStore({{"battleMoney", "1000"}});
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(tap("PVPStoreView/goods4/background"));
    ASSERT_NE(dynamic_cast<GoodsBuyView*>(topWindow()), nullptr);
    // The server restocks a store of one goods at 12:00 (UTC+8).
    server_.withState([](devserver::GameState& s) {
        for (auto& [id, account] : s.accounts) {
            account.profile["storeSeeds"] = "0,12_30,7,1,40,10000";
            account.profile["stores"] = "";
        }
    });
    const size_t fetched = requests("User/GetStore");
    const long noon = 1700020800;  // 12:00 UTC+8
    setNow(noon + 1);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return requests("User/GetStore") > fetched; }));
    settle();
    pump(2);
    ASSERT_NE(ShopManager::Self()->getStore(0), nullptr);
    ASSERT_EQ(ShopManager::Self()->getStore(0)->getGoods().size(), 1u);
    // The buy window's goods (index 4) are gone: it reads the new store,
    // sends nothing and closes.
    takeToasts();
    ASSERT_TRUE(tap("GoodsBuyView/confirm"));
    EXPECT_EQ(requests("User/BuyItem"), 0u);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"商店数据错误"});
    EXPECT_EQ(topWindow(), store);
    // The cells read the new store at their next redraw: goods 30 stands where
    // 110001 stood, the other places are gone and show as sold out.
    engine::NotificationCenter::getInstance()->postNotification("GoodsDataUpdate");
    ASSERT_EQ(store->getCells().size(), 6u);
    EXPECT_FALSE(store->getCells()[0]->isSoldOut());
    for (size_t i = 1; i < 6; ++i) EXPECT_TRUE(store->getCells()[i]->isSoldOut()) << i;
    ASSERT_TRUE(tap("PVPStoreView/goods3/background"));
    EXPECT_EQ(topWindow(), store) << "goods that are gone open nothing";
    ASSERT_TRUE(tap("PVPStoreView/goods0/background"));
    ASSERT_NE(dynamic_cast<GoodsBuyView*>(topWindow()), nullptr);
    ASSERT_TRUE(tap("GoodsBuyView/confirm"));
    EXPECT_EQ(requests("User/BuyItem"), 1u) << "the new goods are bought";
}

}  // namespace
