// The shop model against the local game server: the refresh table's rules,
// the store texts it reads and refuses, purchases and manual refreshes with
// every refusal, and the refresh hours that fetch the stores again while a
// screen reads store 0.
#include <gtest/gtest.h>

#include <fstream>

#include "FlowFixture.h"
#include "base/TimeManager.h"
#include "core/Battle.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/ShopManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"

namespace {

using Profile = std::map<std::string, std::string>;

// Writes a store in the form of the server's text, "count,hour_id,stock,currency,price,discount",
// so an expected value can be compared with a payload as it stands. A missing store becomes a text
// of its own and fails the comparison instead of crashing the test.
std::string goodsText(const Store* store) {
    if (!store) return "(no store)";
    std::string out = std::to_string(store->getResteCount()) + "," + std::to_string(store->getUpdataTime());
    for (const Goods& g : store->getGoods())
        out += "_" + std::to_string(g.itemId) + "," + std::to_string(g.stock) + "," + std::to_string(g.currency) + "," +
               std::to_string(g.price) + "," + std::to_string(g.discount);
    return out;
}

class ShopTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        server_.withState([](devserver::GameState& s) {
            s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
        });
    }
    // The stream is a temporary, so the file is flushed and closed at the end of its statement,
    // before the cached entries are purged. The purge keeps a remembered lookup from hiding the
    // new file. The table's test calls this before it first takes the table's instance.
    void writeTable(const std::string& xml) {
        std::ofstream(writableDir_ + "t_shopinfo.xml") << xml;
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // Logs in and fetches the stores; the outcome of getShopData.
    StoreError openShop(const Profile& player) {
        // EXPECT and not ASSERT, since gtest's ASSERT can only leave functions that return void.
        // The outcome starts as StoreError_Stale, so a callback that never ran cannot pass for the
        // StoreError_None the callers want.
        EXPECT_TRUE(login(player));
        StoreError got = StoreError_Stale;
        bool answered = false;
        ShopManager::Self()->getShopData([&](StoreError e) {
            got = e;
            answered = true;
        });
        // The callback writes to locals of this function, so the answer has to be in before it
        // returns.
        settle();
        EXPECT_TRUE(answered);
        return got;
    }
    // From server time `at`, the clocks move by each step's seconds; each step
    // fetches the stores once (their refresh hour came) and arms the next hour.
    void refreshesCome(long at, const std::vector<std::pair<long, int>>& steps) {
        // Counted before the clocks move, so each step waits for one request more than the last.
        // The comparison is exact: an hour that fetched twice would push the count past the next
        // step's target, and that wait would fail.
        size_t fetched = server_.requestsTo("User/GetStore").size();
        for (const auto& [wait, armed] : steps) {
            // Waits are relative to the step before: from 09:00, the steps 3 h and 9 h reach 12:00
            // and then 21:00. The client's wall clock and the server's fixed time move by the same
            // amount, or the server would answer with stores of another hour.
            at += wait;
            wallClock_ += static_cast<double>(wait);
            server_.withState([at](devserver::GameState& s) { s.fixedNow = at; });
            ASSERT_TRUE(testsupport::pumpUntil([&] {
                return server_.requestsTo("User/GetStore").size() == fetched + 1;
            })) << "the refresh before hour "
                << armed;
            ++fetched;
            settle();
            // Read after settle, because the next hour follows from the refresh hour in the
            // answer, not from the request.
            EXPECT_EQ(ShopManager::Self()->getArmedHours(), std::vector<int>{armed});
        }
    }
    // Money, gems, battle money: the same order as RuleCase::balances and as the server's reset
    // answer.
    std::string balances() {
        DB_User* u = DB_User::GetData();
        return std::to_string(u->getMoney()) + "," + std::to_string(u->getRMB()) + "," +
               std::to_string(u->getBattleMoney());
    }
};

// ---------------------------------------------------------------- the refresh table

TEST_F(ShopTest, RefreshHoursAndPricesFollowTheTable) {
    // Shop 0 appears twice, and the second entry carries a different element name; a row without a
    // shopid follows. Neither may change the first row's hours or prices. Shop 2 has a row with
    // empty lists, and shop 7 has no row at all: both must give the fallback values.
    writeTable(R"(<root>
        <row shopid="0" refreshCount="8" refreshPrice="7#10,20,50" time="5,12,21"/>
        <shop shopid="0" refreshCount="1" refreshPrice="1#1" time="1"/>
        <row refreshPrice="1#99" time="3"/>
        <row shopid="2" refreshPrice="" time=""/>
    </root>)");
    ShopRefreshDataManager* table = ShopRefreshDataManager::Self();
    struct Case {
        int shop, hour, refresh;
    };
    // The result is the first hour strictly after the given one: 4 gives 5, but 5 itself gives 12.
    // Past the last hour it wraps to the next day's first, so 21 and 23 both give 5. No hours or
    // no row gives -1.
    const Case hours[] = {{0, 21, 5}, {0, 12, 21}, {0, 4, 5}, {0, 5, 12}, {0, 23, 5}, {2, 3, -1}, {7, 3, -1}};
    for (const auto& c : hours) EXPECT_EQ(table->getRefreshTime(c.shop, c.hour), c.refresh) << c.shop << " " << c.hour;
    struct PriceCase {
        int shop, n, price;
    };
    // n counts the refreshes already made and picks from the list after the '#': 0 gives 10, 1
    // gives 20. An index outside the list, 9 or -1, gives the last price, 50. An empty list or an
    // unknown shop costs 0.
    const PriceCase prices[] = {{0, 0, 10}, {0, 1, 20}, {0, 2, 50}, {0, 9, 50}, {0, -1, 50}, {2, 0, 0}, {7, 0, 0}};
    for (const auto& c : prices) EXPECT_EQ(table->getRefreshPrice(c.shop, c.n), c.price) << c.shop << " " << c.n;
    ASSERT_NE(table->getRow(0), nullptr);
    EXPECT_EQ(table->getRow(0)->refreshCount, 8) << "the first row of a shop stays";
    // The number before the '#' is kept apart and is not the first price of the list.
    EXPECT_EQ(table->getRow(0)->leadingPrice, 7);
}

// ---------------------------------------------------------------- store texts

struct TextCase {
    const char* name;
    const char* payload;
    bool read;
    // Left empty in the refused cases, where the test compares with the stores held before
    // instead.
    std::vector<std::string> stores;  // each store as "count,hour_goods..."
};

class StoreTextTest : public ShopTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(StoreTextTest, BuildsTheStoresOrRefusesTheText) {
    const TextCase& c = GetParam();
    ShopManager* shop = ShopManager::Self();
    // A known store goes in first, so that a refusal can be told from an answer that emptied the
    // stores.
    ASSERT_TRUE(shop->setStoreData("4,9_110001,5,2,100,10000"));
    const std::string before = goodsText(shop->getStore(0));
    EXPECT_EQ(shop->setStoreData(c.payload), c.read);
    std::vector<std::string> stores;
    // Ids run from 0 without gaps and getStore gives null past the last one, which ends the loop.
    for (int id = 0; shop->getStore(id); ++id) stores.push_back(goodsText(shop->getStore(id)));
    if (c.read) {
        EXPECT_EQ(stores, c.stores);
        // The text carries no store id: a store's place in the text is its id, and each of its
        // goods must carry the same one.
        for (int id = 0; shop->getStore(id); ++id)
            for (const Goods& g : shop->getStore(id)->getGoods()) EXPECT_EQ(g.storeId, id);
    } else {
        // A refusal is all or nothing. In "1,9%1,9_30,60" the first store is readable, but it may
        // not replace the old one either, so exactly the store from before is left.
        EXPECT_EQ(stores, std::vector<std::string>{before}) << "an unreadable answer keeps the stores";
    }
}

// '%' parts the stores, '_' parts a store's header from its slots, and ',' parts the numbers.
// Empty parts count: "1,9%%2,12" is three stores, the middle one "0,0", so the last keeps id 2. A
// header needs at least two numbers and a slot five; a third header number is dropped.
const TextCase kTextCases[] = {
    {"EmptyAnswerIsOneEmptyStore", "", true, {"0,0"}},
    {"HeaderOnly", "3,12", true, {"3,12"}},
    {"TwoStoresByPosition",
     "1,9_110001,5,2,100,8000%0,21_30,60,1,40,10000",
     true,
     {"1,9_110001,5,2,100,8000", "0,21_30,60,1,40,10000"}},
    {"AnEmptyStoreBetween", "1,9%%2,12", true, {"1,9", "0,0", "2,12"}},
    {"ExtraHeaderNumbersAreAccepted", "1,9,4_110001,5,2,100,8000", true, {"1,9_110001,5,2,100,8000"}},
    {"HeaderUnderTwoNumbers", "3_110001,5,2,100,8000", false, {}},
    {"SlotUnderFiveFields", "1,9_110001,5,2,100", false, {}},
    {"OneBadStoreSpoilsTheAnswer", "1,9%1,9_30,60", false, {}},
};
INSTANTIATE_TEST_SUITE_P(Texts, StoreTextTest, ::testing::ValuesIn(kTextCases),
                         testsupport::caseNames(&TextCase::name));

// ---------------------------------------------------------------- purchases and manual refreshes

enum class Act { Buy, Reset };

struct RuleCase {
    const char* name;
    const char* stores;  // the server's stores when the shop opens
    Profile player;      // money, gems and battle money at login
    Act act;
    // Read only for Act::Buy; the reset cases pass 0 as a filler.
    int index;
    // Makes the client and the server disagree before the action. Empty means the server still has
    // what the client saw.
    Profile serverAfter;  // changed on the server once the client has the stores
    StoreError outcome;
    // 0 means the client refused by itself, 1 that the server was asked and its answer decided.
    size_t sent;           // requests of the action
    std::string store;     // store 0 afterwards
    std::string balances;  // money, gems, battle money afterwards
};

class ShopRuleTest : public ShopTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ShopRuleTest, OutcomeRequestsAndBalances) {
    const RuleCase& c = GetParam();
    // The case's profile is const and keeps the stores in a field of their own, so they are put
    // together in a copy for the login.
    Profile player = c.player;
    player["stores"] = c.stores;
    ASSERT_EQ(openShop(player), StoreError_None);
    // Has to come after openShop: changed earlier, the client would read the new values and there
    // would be nothing to disagree about.
    setServerProfile(c.serverAfter);
    // Drops the requests of the login and of the first fetch, so the counts below hold only what
    // the action sent.
    server_.clearRequests();
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    int staleNotes = 0;
    // Only the address of owner matters, as the key under which the observer is removed. That has
    // to happen before the test returns, since the callback refers to staleNotes on this stack
    // frame.
    int owner = 0;
    centre->addObserver(&owner, "ShopDataUpdate", [&](engine::Ref*) { ++staleNotes; });

    Store* store = ShopManager::Self()->getStore(0);
    ASSERT_NE(store, nullptr);
    // A list and not a single value, so an outcome reported twice fails as well as one never
    // reported.
    std::vector<StoreError> outcomes;
    const char* path = c.act == Act::Buy ? "User/BuyItem" : "User/ResetStore";
    if (c.act == Act::Buy)
        store->buyGoods(c.index, [&](StoreError e) { outcomes.push_back(e); });
    else
        store->resetStore([&](StoreError e, const std::vector<Goods>&) { outcomes.push_back(e); });
    settle();
    centre->removeAllObservers(&owner);

    EXPECT_EQ(outcomes, std::vector<StoreError>{c.outcome});
    EXPECT_EQ(server_.requestsTo(path).size(), c.sent);
    EXPECT_EQ(goodsText(ShopManager::Self()->getStore(0)), c.store);
    EXPECT_EQ(balances(), c.balances);
    EXPECT_EQ(server_.requestsTo("User/GetStore").size(), 0u) << "the stores are current: none is asked again";
    // The note goes out once for a stale offer and for no other outcome, refusals included.
    EXPECT_EQ(staleNotes, c.outcome == StoreError_Stale ? 1 : 0);
}

const Profile kPurse{{"money", "1000"}, {"gems", "100"}, {"battleMoney", "300"}};
// The standard purse with one balance replaced, to set a player exactly at a limit or one below
// it.
Profile purse(const char* key, const char* value) {
    Profile p = kPurse;
    p[key] = value;
    return p;
}

// Currency 1 is paid in gems and 2 in battle money, and a purchase takes the whole slot: 300 - 150
// leaves 150 and stock 5 becomes 0. A purchase the client sees it cannot pay is refused without a
// request, but a reset is sent even with 9 gems for a price of 10. A refusal can still update the
// client: SoldOutOnTheServer takes over stock 0 and TheServerSeesFewerGems takes over 40 gems,
// while a stale offer leaves the old price of 100 on show.
const RuleCase kRuleCases[] = {
    // Shown price: 100 x 80 / 100 = 80 gems.
    {"BuysAtTheShownPrice",
     "0,21_110001,5,1,100,8000",
     purse("gems", "80"),
     Act::Buy,
     0,
     {},
     StoreError_None,
     1,
     "0,21_110001,0,1,100,8000",
     "1000,0,300"},
    {"BelowTheShownPriceSendsNothing",
     "0,21_110001,5,1,100,8000",
     purse("gems", "79"),
     Act::Buy,
     0,
     {},
     StoreError_NotEnough,
     0,
     "0,21_110001,5,1,100,8000",
     "1000,79,300"},
    {"ExactlyTheFullPrice",
     "0,21_110001,5,1,100,10000",
     kPurse,
     Act::Buy,
     0,
     {},
     StoreError_None,
     1,
     "0,21_110001,0,1,100,10000",
     "1000,0,300"},
    {"OneGemShort",
     "0,21_110001,5,1,100,10000",
     purse("gems", "99"),
     Act::Buy,
     0,
     {},
     StoreError_NotEnough,
     0,
     "0,21_110001,5,1,100,10000",
     "1000,99,300"},
    {"BattleMoneyPaysTheSecondSlot",
     "0,21_30,60,1,40,10000_110002,5,2,150,10000",
     kPurse,
     Act::Buy,
     1,
     {},
     StoreError_None,
     1,
     "0,21_30,60,1,40,10000_110002,0,2,150,10000",
     "1000,100,150"},
    {"AnotherCurrencyHasNoBalance",
     "0,21_110001,5,5,10,10000",
     kPurse,
     Act::Buy,
     0,
     {},
     StoreError_NotEnough,
     0,
     "0,21_110001,5,5,10,10000",
     "1000,100,300"},
    {"ASlotPastTheEnd",
     "0,21_110001,5,1,10,10000",
     kPurse,
     Act::Buy,
     3,
     {},
     StoreError_DataError,
     0,
     "0,21_110001,5,1,10,10000",
     "1000,100,300"},
    {"SoldOutOnTheServer",
     "0,21_110001,5,2,100,10000",
     kPurse,
     Act::Buy,
     0,
     {{"stores", "0,21_110001,0,2,100,10000"}},
     StoreError_SoldOut,
     1,
     "0,21_110001,0,2,100,10000",
     "1000,100,300"},
    {"StaleOfferAsksNothingWhileCurrent",
     "0,21_110001,5,2,100,10000",
     kPurse,
     Act::Buy,
     0,
     {{"stores", "0,21_110001,5,2,120,10000"}},
     StoreError_Stale,
     1,
     "0,21_110001,5,2,100,10000",
     "1000,100,300"},
    {"TheServerSeesFewerGems",
     "0,21_110001,5,1,100,10000",
     kPurse,
     Act::Buy,
     0,
     {{"gems", "40"}},
     StoreError_NotEnough,
     1,
     "0,21_110001,5,1,100,10000",
     "1000,40,300"},
    // Sample table: the first manual refresh costs 10 gems, ten a day.
    {"ResetRestocksAndCharges",
     "0,21_110001,0,2,100,10000",
     kPurse,
     Act::Reset,
     0,
     {{"storeSeeds", "0,21_110001,5,2,100,10000"}},
     StoreError_None,
     1,
     "1,21_110001,5,2,100,10000",
     "1000,90,300"},
    {"ResetWithoutTheGems",
     "0,21_110001,0,2,100,10000",
     purse("gems", "9"),
     Act::Reset,
     0,
     {},
     StoreError_NotEnough,
     1,
     "0,21_110001,0,2,100,10000",
     "1000,9,300"},
    {"NoResetLeftToday",
     "10,21_110001,0,2,100,10000",
     kPurse,
     Act::Reset,
     0,
     {},
     StoreError_SoldOut,
     1,
     "10,21_110001,0,2,100,10000",
     "1000,100,300"},
};
INSTANTIATE_TEST_SUITE_P(Rules, ShopRuleTest, ::testing::ValuesIn(kRuleCases), testsupport::caseNames(&RuleCase::name));

TEST_F(ShopTest, APurchaseBooksTheItemAndTheBalances) {
    Profile player = kPurse;
    player["stores"] = "0,21_110002,5,2,150,8000";
    ASSERT_EQ(openShop(player), StoreError_None);
    // Taken after the login and before the purchase, so the check below measures only the five
    // bought items.
    const int before = Backpack::pSelf()->getItemCount(110002);
    StoreError got = StoreError_Stale;
    ShopManager::Self()->getStore(0)->buyGoods(0, [&](StoreError e) { got = e; });
    settle();
    EXPECT_EQ(got, StoreError_None);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(110002), before + 5);
    // 150 x 8000 / 10000 = 120 battle money, so 300 - 120 = 180. The last line checks that the
    // server booked the same sum.
    EXPECT_EQ(balances(), "1000,100,180");
    // The request carries the slot as the client showed it, with stock, price and discount, beside
    // its index. This lets a server compare the offer with its own and report it as stale.
    EXPECT_EQ(sentParams("User/BuyItem", "iteminfo"), std::vector<std::string>{"110002,5,2,150,8000"});
    EXPECT_EQ(sentParams("User/BuyItem", "itemindex"), std::vector<std::string>{"0"});
    EXPECT_EQ(serverProfile("battleMoney"), "180");
}

TEST_F(ShopTest, AResetRefusedOtherwiseKeepsTheGoods) {
    Profile player = kPurse;
    player["stores"] = "0,21_110001,0,2,100,10000";
    ASSERT_EQ(openShop(player), StoreError_None);
    // Replaces the server's own answer with a refusal whose code is not one of the rule cases'
    // outcomes.
    server_.queueReply("User/ResetStore", "0#7");
    std::vector<std::string> got;
    ShopManager::Self()->getStore(0)->resetStore([&](StoreError e, const std::vector<Goods>& goods) {
        got.push_back(std::to_string(e) + " " + std::to_string(goods.size()) + " " + std::to_string(goods[0].stock));
    });
    settle();
    // Outcome 3 is the data error. The callback still gets the store's one slot, with its stock of
    // 0 unchanged, so a screen can go on showing it.
    EXPECT_EQ(got, std::vector<std::string>{"3 1 0"});
    EXPECT_EQ(goodsText(ShopManager::Self()->getStore(0)), "0,21_110001,0,2,100,10000");
}

// A refresh that arrives while a reset is out may leave the store out: the
// reset's answer books the balances and reports a data error.
TEST_F(ShopTest, AResetWhoseStoreWasRefreshedAwayIsADataError) {
    Profile player = kPurse;
    player["stores"] = "0,21%0,21_30,60,1,40,10000";
    ASSERT_EQ(openShop(player), StoreError_None);
    server_.queueReply("User/ResetStore",
                       devserver::ScriptedReply{"1#1000#90#300#1,21_30,60,1,40,10000", 200, 0, false, true});
    // Records the outcome and the number of goods only: with the store gone the list is empty, and
    // reading goods[0] here would be undefined.
    std::vector<std::string> got;
    ShopManager::Self()->getStore(1)->resetStore([&](StoreError e, const std::vector<Goods>& goods) {
        got.push_back(std::to_string(e) + " " + std::to_string(goods.size()));
    });
    // The reply has to be held before the stores change. Only then is it certain that the reset
    // was sent while store 1 existed and is answered after it is gone.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server_.heldReplies() == 1; }));
    // One store only, so id 1 no longer exists when the reset's answer arrives.
    ASSERT_TRUE(ShopManager::Self()->setStoreData("0,21"));
    server_.releaseHeldReplies();
    settle();
    EXPECT_EQ(got, std::vector<std::string>{"3 0"});
    // The 90 gems come from the reply's own balance fields: the server has charged, so they must
    // be booked although there is no store to put the goods in.
    EXPECT_EQ(balances(), "1000,90,300");
}

TEST_F(ShopTest, TheSecondLookAnswersFromTheStores) {
    ASSERT_EQ(openShop(kPurse), StoreError_None);
    int answers = 0;
    // Adds 1 only for StoreError_None, so a refusal leaves the count at 0 just as no answer would.
    ShopManager::Self()->getShopData([&](StoreError e) { answers += e == StoreError_None; });
    // Checked before settle on purpose: with current stores the callback runs inside getShopData,
    // and a screen can fill itself in the same frame.
    EXPECT_EQ(answers, 1) << "at once";
    settle();
    EXPECT_EQ(server_.requestsTo("User/GetStore").size(), 1u);
}

TEST_F(ShopTest, ARefusedShopIsADataErrorAndNotAskedAgain) {
    ASSERT_TRUE(login(kPurse));
    // The login's requests are dropped, so the one request counted below is the refused fetch.
    server_.clearRequests();
    server_.queueReply("User/GetStore", "0#7");
    std::vector<StoreError> outcomes;
    ShopManager::Self()->getShopData([&](StoreError e) { outcomes.push_back(e); });
    settle();
    // Gives an automatic retry two seconds to show itself; without it, a second request sent a
    // little later would go unnoticed.
    pumpFor(2.f);
    EXPECT_EQ(outcomes, std::vector<StoreError>{StoreError_DataError});
    EXPECT_EQ(server_.requestsTo("User/GetStore").size(), 1u);
    EXPECT_TRUE(ShopManager::Self()->needsUpdate()) << "the next look asks again";
}

// ---------------------------------------------------------------- refresh hours

// The login is at 06:13:20 server time (UTC+8) while the test runs in New
// York. The sample table refreshes at 9, 12 and 21: the server's stores last
// refreshed at 21 yesterday, so 09:00 is armed.
TEST_F(ShopTest, EveryRefreshHourFetchesTheStoresAgainWhileStoreZeroStaysReadable) {
    ASSERT_EQ(openShop(kPurse), StoreError_None);
    EXPECT_EQ(ShopManager::Self()->getStore(0)->getUpdataTime(), 21);
    EXPECT_EQ(ShopManager::Self()->getArmedHours(), std::vector<int>{9});

    // 09:00: the answer is held while a screen reads store 0.
    const long toNine = 9 * 3600 - (6 * 3600 + 13 * 60 + 20);
    wallClock_ += toNine;
    // Queued before the next frame runs, since the frame is what notices the new hour and sends
    // the request. The answer is scripted, so the server's own clock can stay behind until
    // refreshesCome moves it.
    server_.queueReply("User/GetStore", devserver::ScriptedReply{"1#0,9_110001,5,2,100,10000", 200, 0, false, true});
    // The first of the two requests is the one openShop made.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server_.requestsTo("User/GetStore").size() == 2; }));
    // While the answer is out the stores count as stale, yet they remain readable, as the next
    // lines check.
    EXPECT_TRUE(ShopManager::Self()->needsUpdate());
    Store* store = ShopManager::Self()->getStore(0);
    ASSERT_NE(store, nullptr) << "the old stores stay until the answer replaces them";
    EXPECT_NE(store->getGoodsInfo(0), nullptr);
    // The size is the first index past the end. It and -1 give null, so a screen can ask for a
    // slot without checking the range first.
    EXPECT_EQ(store->getGoodsInfo(static_cast<int>(store->getGoods().size())), nullptr);
    EXPECT_EQ(store->getGoodsInfo(-1), nullptr);
    server_.releaseHeldReplies();
    settle();
    // The store is looked up anew, not read through the pointer from before: the answer has
    // replaced the stores.
    EXPECT_EQ(goodsText(ShopManager::Self()->getStore(0)), "0,9_110001,5,2,100,10000");
    EXPECT_FALSE(ShopManager::Self()->needsUpdate());
    EXPECT_EQ(ShopManager::Self()->getArmedHours(), std::vector<int>{12});

    // 12:00 and 21:00 each fetch once more, from the server's own refreshes; 21:00 arms the next day's 09:00.
    refreshesCome(kNow + toNine, {{3 * 3600, 21}, {9 * 3600, 9}});
}

// The first login at 06:13:20 fetches the stores (last refreshed at 21
// yesterday); after a reset the player logs in again at 09:30. The stores the
// model kept are stale, and the rest of the day's hours still come: 12:00,
// 21:00, then the next day's 09:00.
TEST_F(ShopTest, ASecondLoginMarksTheStoresStaleAndArmsTheRestOfTheDay) {
    ASSERT_EQ(openShop(kPurse), StoreError_None);
    hollin::SingletonRegistry::resetForNewGame();
    // 09:30 is 34200 s into the day, 11800 s after the first login at 22400 s. The clocks move
    // only after the reset, so the 09:00 armed by the first login is already gone and cannot fetch
    // here.
    long at = kNow + (9 * 3600 + 30 * 60) - (6 * 3600 + 13 * 60 + 20);
    wallClock_ += static_cast<double>(at - kNow);
    server_.withState([at](devserver::GameState& s) { s.fixedNow = at; });
    ASSERT_TRUE(login(kPurse));
    EXPECT_TRUE(ShopManager::Self()->needsUpdate()) << "the stores of the first login are stale";
    // 09:00 has passed at 09:30, so the next hour is 12 and not the 9 that the first login armed.
    EXPECT_EQ(ShopManager::Self()->getArmedHours(), std::vector<int>{12});

    // 2 h 30 min leads from 09:30 to 12:00, which arms 21; nine hours more lead to 21:00, which
    // arms the next day's 9.
    refreshesCome(at, {{2 * 3600 + 30 * 60, 21}, {9 * 3600, 9}});
    // The stores are current again: a look answers from them.
    const size_t fetched = server_.requestsTo("User/GetStore").size();
    int answers = 0;
    ShopManager::Self()->getShopData([&](StoreError e) { answers += e == StoreError_None; });
    EXPECT_EQ(answers, 1);
    settle();
    EXPECT_EQ(server_.requestsTo("User/GetStore").size(), fetched);
}

TEST_F(ShopTest, TheFirstLookAfterANewLoginAsksForTheStoresAgain) {
    Profile player = kPurse;
    player["stores"] = "0,21_110001,5,2,100,10000";
    ASSERT_EQ(openShop(player), StoreError_None);
    hollin::SingletonRegistry::resetForNewGame();
    // Differs from the first login's store in each field but the hour, so kept old stores cannot
    // be mistaken for the new ones.
    player["stores"] = "2,21_110002,1,1,10,10000";
    ASSERT_EQ(openShop(player), StoreError_None);
    // One fetch per login: had the second look answered from the stores kept over the reset, the
    // count would be 1.
    EXPECT_EQ(server_.requestsTo("User/GetStore").size(), 2u);
    EXPECT_EQ(goodsText(ShopManager::Self()->getStore(0)), "2,21_110002,1,1,10,10000") << "the new login's stores";
}

// Stores that next refresh at the same hour share one observer, so that hour
// fetches once; each other hour gets its own.
TEST_F(ShopTest, StoresThatRefreshAtTheSameHourArmOneObserver) {
    ASSERT_TRUE(login(kPurse));
    const std::string goods = "_110001,5,2,100,10000";
    struct Case {
        const char* name;
        // The hour in each store's header; the hour to arm is the next one in the sample table (9,
        // 12, 21).
        std::vector<int> lastRefreshed;  // per store
        std::vector<int> armed;
    };
    // Hour 12 leads to 21, 9 to 12, and 21 wraps to 9. The armed hours stand in the order of the
    // stores that first need them: last refreshes at 12, 12 and 9 give 21 once and then 12.
    const Case cases[] = {
        {"OneStore", {12}, {21}},
        {"TwoAtOneHour", {12, 12}, {21}},
        {"TwoAtOneHourAndOneBefore", {12, 12, 9}, {21, 12}},
        {"AfterTheLastHourTomorrowsFirst", {21, 12}, {9, 21}},
    };
    // Set by the first case, which must stay the one with a single store. It also counts observers
    // that have nothing to do with the shop, so the later cases compare with it and not with a
    // fixed number.
    size_t oneStoreObservers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply = "1#";
        // Parts the stores with '%' and gives each a refresh count of 0: hours 12 and 9 give
        // "1#0,12_110001,...%0,9_110001,...".
        for (size_t n = 0; n < c.lastRefreshed.size(); ++n)
            reply += (n ? "%0," : "0,") + std::to_string(c.lastRefreshed[n]) + goods;
        server_.queueReply("User/GetStore", reply);
        // Fetches again although the stores may be current. The observers of the case before have
        // to be replaced, not added to, or the count below would grow from case to case.
        ShopManager::Self()->autoUpdateData();
        settle();
        const int stores = static_cast<int>(c.lastRefreshed.size());
        // Together the two lines pin the number of stores, so an answer that was refused and left
        // the previous case's stores is caught before the hours are compared.
        ASSERT_NE(ShopManager::Self()->getStore(stores - 1), nullptr);
        ASSERT_EQ(ShopManager::Self()->getStore(stores), nullptr);
        EXPECT_EQ(ShopManager::Self()->getArmedHours(), c.armed);
        const size_t observers = TimeManager::getInstance()->observerCount();
        if (oneStoreObservers == 0) oneStoreObservers = observers;
        // One armed hour is already in the base count, so two hours must give exactly one observer
        // more.
        EXPECT_EQ(observers, oneStoreObservers + c.armed.size() - 1) << "one observer per armed hour";
    }
}

TEST_F(ShopTest, TheLoginAfterTheDailyResetArmsTheRefreshAgain) {
    ASSERT_EQ(openShop(kPurse), StoreError_None);
    hollin::SingletonRegistry::resetForNewGame();
    // Checked between the two logins: were an old observer still there, the checks after the
    // second login could pass without a new one being armed.
    EXPECT_EQ(TimeManager::getInstance()->observerCount(), 0u) << "the stopped clock dropped the observers";
    ASSERT_TRUE(login(kPurse));
    EXPECT_EQ(ShopManager::Self()->getArmedHours(), std::vector<int>{9});
    // The list of armed hours alone does not show that the clock holds an observer for them. It is
    // a lower bound because others may observe the clock too.
    EXPECT_GE(TimeManager::getInstance()->observerCount(), 1u);
}

}  // namespace
