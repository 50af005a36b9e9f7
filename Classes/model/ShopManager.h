// The shop model: the client's copy of the stores the game server keeps for
// the player, and the shops' refresh table ("t_shopinfo.xml").
//
// Every store offers goods, each with a stock, a currency and a price. The
// server refreshes the stores at the daily hours of the refresh table (server
// time, UTC+8); the model fetches all stores in one "User/GetStore", keeps
// them until the next refresh hour, buys goods ("User/BuyItem") and resets a
// store by hand ("User/ResetStore"). The store with id 0 is the arena store.
//
// A refresh keeps the stores it had until the answer replaces them, so a
// screen that reads store 0 meanwhile still finds it; goods are read by index
// with a bounds check. Screens still look a store up by id every time: an
// answer replaces the Store objects. The refresh observers are armed again
// after every refresh and, counted from the clock, at every login, so that
// every refresh hour fires every day; a login marks the stores it kept
// stale. The model lives for the process.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Singleton.h"

// The outcome of every shop operation.
enum StoreError : int {
    StoreError_None = 0,       // done
    StoreError_NotEnough = 1,  // the balance of the goods' currency is below the price
    StoreError_SoldOut = 2,    // sold out (for a reset: no reset left today)
    StoreError_DataError = 3,  // shop data error: any other refusal, or an answer that cannot be read
    StoreError_Stale = 4,      // the client's shop data is stale; the shop is asked for again
};

// One store slot.
struct Goods {
    // Currencies of a slot; another value has a balance of 0.
    static constexpr int kMoney = 0;
    static constexpr int kGems = 1;
    static constexpr int kBattleMoney = 2;
    static constexpr int kFullPrice = 10000;  // the discount of a slot at full price

    int itemId = 0;
    int stock = 0;  // 0 or less: sold out
    int currency = 0;
    int price = 0;
    int discount = kFullPrice;
    int storeId = 0;  // filled by the parser

    // The player's balance of a currency (0 for another value).
    static long long balanceOf(int currency);
    // The price the store screens show and the player pays:
    // price x (discount / 100) / 100, in whole numbers.
    long long shownPrice() const;
};

class Store {
public:
    using GoodsCallback = std::function<void(StoreError, const std::vector<Goods>&)>;

    explicit Store(int id) : id_(id) {}
    virtual ~Store() = default;

    // The manual refreshes the server counts for the store.
    virtual int getResteCount() const { return resetCount_; }
    virtual void setResteCount(int count) { resetCount_ = count; }

    int getID() const { return id_; }
    // The refresh hour (0-23) the server reports for the store.
    int getUpdataTime() const { return refreshHour_; }
    const std::vector<Goods>& getGoods() const { return goods_; }
    // The slot at that index, or null for an index outside the list.
    Goods* getGoodsInfo(int index);

    // Calls back at once with 0 and the goods.
    void getGoodsList(const GoodsCallback& callback) const;
    // Replaces the header and the goods from a store text
    // "count,hour_item,stock,currency,price,discount_..."; an empty text is a
    // store without goods. A header under two numbers or a slot under five
    // fields is a data error: logged, false, the store unchanged.
    bool parseStortData(const std::string& text);
    // The manual refresh: "User/ResetStore"; the callback gets the outcome and
    // the goods afterwards. Failures other than a refusal are sent again.
    void resetStore(GoodsCallback callback);
    // Buys the slot at that index: refused at once (1, nothing sent) when the
    // balance is below the shown price; otherwise "User/BuyItem". Failures
    // other than a refusal are sent again.
    void buyGoods(int index, std::function<void(StoreError)> callback);

private:
    int resetCount_ = 0;
    std::vector<Goods> goods_;
    int refreshHour_ = 0;
    int id_;
};

class ShopManager {
public:
    static ShopManager* Self();
    // Drops the model (the process reset).
    static void destroyInstance();

    // Answers 0 at once from the stores it has while they are current;
    // otherwise asks "User/GetStore", builds the stores, arms the refresh
    // observers and answers 0. A refusal or an unreadable answer answers 3;
    // other failures are sent again without an answer.
    void getShopData(std::function<void(StoreError)> callback);
    // The store with that id, or null.
    Store* getStore(int id);
    // Deletes every store.
    void clearShop();
    // A refresh hour came: asks "User/GetStore" again; its answer replaces
    // the stores and arms the observers again. Nobody is called back.
    void autoUpdateData();
    // Removes the refresh observers and arms one for each distinct next
    // refresh hour of the stores (the refresh row of shop 0 serves every
    // store).
    void setUpdate();
    // A login (the clock has just started): stores kept from before it, the
    // previous account's or those of the day before, are stale (the next
    // getShopData asks again), and the next refresh hour after the clock's
    // hour is armed, so that every refresh hour fires on every day. Nothing
    // when the stores were never fetched.
    void loggedIn();
    // Builds the stores from a "User/GetStore" payload (store texts joined
    // by '%'; the n-th is the store with id n) in place of the current ones.
    // False (logged, nothing changed) when a store text cannot be read.
    bool setStoreData(const std::string& payload);

    bool needsUpdate() const { return needsUpdate_; }
    const std::vector<int>& getArmedHours() const { return armedHours_; }

private:
    friend class hollin::Singleton<ShopManager>;
    ShopManager() = default;
    // Arms one refresh observer for each distinct hour (a negative hour is
    // none) in place of the armed ones.
    void armHours(const std::vector<int>& hours);

    std::vector<std::unique_ptr<Store>> stores_;
    bool needsUpdate_ = true;
    std::vector<int> armedHours_;
    std::vector<unsigned> observerIds_;
};

// One row of "t_shopinfo.xml".
struct ShopRefreshData {
    int shopId = 0;
    int refreshCount = 0;     // "refreshCount"; kept with the row
    int leadingPrice = 0;     // the number before '#' in "refreshPrice"; kept with the row
    std::vector<int> prices;  // the price of the 1st, 2nd, ... manual refresh
    std::vector<int> hours;   // the daily refresh hours, ascending
};

class ShopRefreshDataManager {
public:
    // The table; read from "t_shopinfo.xml" on first use.
    static ShopRefreshDataManager* Self();
    // Drops the table (the process reset).
    static void destroyInstance();

    void init();
    // The first refresh hour of the shop's list, in list order, that is
    // greater than the hour; when none is, the list's first hour (the next
    // day's first refresh). -1 for a shop without a row or without hours.
    int getRefreshTime(int shopId, int hour) const;
    // The price of the shop's manual refresh n (from 0); the last price for
    // n past the end or negative; 0 for a shop without a row or prices.
    int getRefreshPrice(int shopId, int n) const;
    const ShopRefreshData* getRow(int shopId) const;

private:
    friend class hollin::Singleton<ShopRefreshDataManager>;
    ShopRefreshDataManager() = default;
    std::map<int, ShopRefreshData> rows_;
};
