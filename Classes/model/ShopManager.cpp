/*
 * Keeps the stores as the server last described them, carries out resets and purchases, and
 * fetches the stores anew at their refresh hours. getShopData asks only while the model is marked
 * for update; setStoreData replaces the stores and clears the mark, and setUpdate then arms the
 * clock for the next hours from the refresh table. When such an hour comes, the observer sets the
 * mark and fetches. Answers may arrive after the stores were replaced, so the handlers find their
 * store again by id.
 */
#include "model/ShopManager.h"

#include <cstdio>

#include "base/Numbers.h"
#include "base/Singleton.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"
#include "data/TableLoader.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"

namespace {
hollin::Singleton<ShopManager> gShop{"ShopManager", hollin::ResetOrder::ShopManager};
// The refresh table reads its file as soon as it is created, so a lookup through Self finds the
// rows loaded.
hollin::Singleton<ShopRefreshDataManager> gRefresh{"ShopRefreshDataManager",
                                                   hollin::ResetOrder::ShopRefreshDataManager,
                                                   {[](ShopRefreshDataManager& made) { made.init(); }}};

constexpr const char* kGetStore = "User/GetStore";
constexpr const char* kResetStore = "User/ResetStore";
constexpr const char* kBuyItem = "User/BuyItem";
// The source text of what a purchase adds to the inventory.
constexpr const char* kPurchaseSource = "购买";

int toInt(const std::string& text) { return hollin::toInteger<int>(text); }

// The leading number of a refusal: its code.
int refusalCode(const WebResponseInfo& r) { return toInt(r.payload); }

// A store text is read into this first, so that one that fails halfway leaves the Store as it was.
struct ParsedStore {
    int resetCount = 0;
    int refreshHour = 0;
    std::vector<Goods> goods;
};

// A store text: "count,hour" then slots "item,stock,currency,price,discount",
// joined by '_'. False (logged) for a header under two numbers or a slot
// under five fields.
bool parseStoreText(const std::string& text, int storeId, ParsedStore& out) {
    out = ParsedStore{};
    // An empty text is a valid store without goods, its count and hour 0.
    if (text.empty()) return true;
    const std::vector<std::string> parts = split(text, "_");
    const std::vector<std::string> header = split(parts[0], ",");
    if (header.size() < 2) {
        engine::log("@@ SHOP: store %d: header \"%s\" needs two numbers; shop data error", storeId, parts[0].c_str());
        return false;
    }
    // Further header numbers are only reported; the first two are used all the same.
    if (header.size() > 2) NewWeb::screens().debugAlert("商店刷新数据异常" + text);
    out.resetCount = toInt(header[0]);
    out.refreshHour = toInt(header[1]);
    // Part 0 is the header. "3,12_101,1,2,500,8000" gives count 3, hour 12 and one slot: item 101,
    // stock 1, currency 2, price 500, discount 8000. Fields after the fifth are ignored.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::vector<std::string> f = split(parts[i], ",");
        if (f.size() < 5) {
            engine::log("@@ SHOP: store %d: slot \"%s\" needs five fields; shop data error", storeId, parts[i].c_str());
            return false;
        }
        Goods g;
        g.itemId = toInt(f[0]);
        g.stock = toInt(f[1]);
        g.currency = toInt(f[2]);
        g.price = toInt(f[3]);
        g.discount = toInt(f[4]);
        g.storeId = storeId;
        out.goods.push_back(g);
    }
    return true;
}


// Money, gems and battle money from three fields from `first` on.
void setBalances(const std::vector<std::string>& f, size_t first) {
    // The fields are read without a size test, so callers check first: from field 0 that takes
    // three fields, from field 1, behind a refusal code, four.
    DB_User* user = DB_User::GetData();
    user->setUserMoney(hollin::toInteger<long long>(f[first]));
    user->setUserRMB(hollin::toInteger<long long>(f[first + 1]));
    user->setBattleMoney(toInt(f[first + 2]));
}

void post(const char* name) { engine::NotificationCenter::getInstance()->postNotification(name); }

}  // namespace

// An unknown currency has the balance 0, so buyGoods turns down a slot with a shown price above 0
// in it as not affordable.
long long Goods::balanceOf(int currency) {
    DB_User* user = DB_User::GetData();
    switch (currency) {
        case Goods::kMoney: return user->getMoney();
        case Goods::kGems: return user->getRMB();
        case Goods::kBattleMoney: return user->getBattleMoney();
        default: return 0;
    }
}

// The discount counts in hundredths of a percent, 10000 being the full price, and is cut to whole
// percents first. Price 500 at 8000 gives 500 * 80 / 100 = 400; price 33 at 8500 gives 28, rounded
// down. The product is 64-bit, so a large price does not overflow.
long long Goods::shownPrice() const { return static_cast<long long>(price) * (discount / 100) / 100; }

// ---------------------------------------------------------------- Store

Goods* Store::getGoodsInfo(int index) {
    // The pointer leads into the goods and is good only until the next store text replaces them.
    if (index < 0 || index >= static_cast<int>(goods_.size())) return nullptr;
    return &goods_[static_cast<size_t>(index)];
}

// Answers at once from the goods held; no request goes out.
void Store::getGoodsList(const GoodsCallback& callback) const {
    if (callback) callback(StoreError_None, goods_);
}

// The members change only after the whole text was read, so a broken one keeps the old count, hour
// and goods.
bool Store::parseStortData(const std::string& text) {
    ParsedStore parsed;
    if (!parseStoreText(text, id_, parsed)) return false;
    resetCount_ = parsed.resetCount;
    refreshHour_ = parsed.refreshHour;
    goods_ = std::move(parsed.goods);
    return true;
}

// A success brings "money#gems#battle money#store text". The callback runs on a success or a
// refusal; other outcomes go to alert and leave the caller waiting.
void Store::resetStore(GoodsCallback callback) {
    // The handler keeps the id instead of `this`, which would dangle once setStoreData has
    // replaced the stores.
    const int id = id_;
    NewWeb::getInstance()->request(
        kResetStore,
        [id, callback](const WebResponseInfo& r) {
            // The stores may have been replaced while the request was out.
            Store* store = ShopManager::Self()->getStore(id);
            const std::vector<Goods> none;
            // The goods are fetched when the answer is given, so after a good parse the caller
            // sees the new ones. Without a store it gets an empty list.
            auto answer = [&](StoreError e) {
                if (callback) callback(e, store ? store->getGoods() : none);
            };
            if (r.type == WEB_REFUSED) {
                const int code = refusalCode(r);
                answer(code == 1 ? StoreError_NotEnough : code == 2 ? StoreError_SoldOut : StoreError_DataError);
                return;
            }
            if (r.type != WEB_OK) {
                NewWeb::getInstance()->alert(r);
                return;
            }
            const std::vector<std::string> f = split(r.payload, "#");
            if (f.size() < 4) {
                engine::log("@@ SHOP: reset of store %d: \"%s\" needs four fields; shop data error", id,
                            r.payload.c_str());
                answer(StoreError_DataError);
                return;
            }
            // Booked before the store is looked at, because the balances hold even when the store
            // is gone or its text is broken.
            setBalances(f, 0);
            if (!store) {
                engine::log("@@ SHOP: store %d was refreshed while its reset was out", id);
                answer(StoreError_DataError);
                return;
            }
            answer(store->parseStortData(f[3]) ? StoreError_None : StoreError_DataError);
        },
        {{"id", std::to_string(id)}}, true);
}

// Checks the slot and the balance locally first, so a missing slot or too little money costs no
// request. The store is changed only once the server has answered.
void Store::buyGoods(int index, std::function<void(StoreError)> callback) {
    const Goods* slot = getGoodsInfo(index);
    if (!slot) {
        engine::log("@@ SHOP: store %d has no slot %d to buy", id_, index);
        if (callback) callback(StoreError_DataError);
        return;
    }
    // The player pays the price the store shows, the discount taken off.
    if (Goods::balanceOf(slot->currency) < slot->shownPrice()) {
        if (callback) callback(StoreError_NotEnough);
        return;
    }
    // The slot as the client holds it, sent along with its index. Five ints of at most 11
    // characters, four commas and the closing zero take 60 bytes, so 96 are enough.
    char info[96];
    std::snprintf(info, sizeof info, "%d,%d,%d,%d,%d", slot->itemId, slot->stock, slot->currency, slot->price,
                  slot->discount);
    const int id = id_;
    // Looks up store and slot again at the time of the answer and does nothing when either is
    // gone.
    auto soldOut = [id, index] {
        if (Store* store = ShopManager::Self()->getStore(id))
            if (Goods* g = store->getGoodsInfo(index)) g->stock = 0;
    };
    NewWeb::getInstance()->request(
        kBuyItem,
        [id, soldOut, callback](const WebResponseInfo& r) {
            auto answer = [&](StoreError e) {
                if (callback) callback(e);
            };
            if (r.type == WEB_REFUSED) {
                const std::vector<std::string> f = split(r.payload, "#");
                const int code = toInt(f[0]);
                if (code == 1) {
                    // This refusal can bring the server's balances behind its code,
                    // "1#money#gems#battle money", which then replace the client's.
                    if (f.size() >= 4) setBalances(f, 1);
                    answer(StoreError_NotEnough);
                } else if (code == 3) {
                    soldOut();
                    answer(StoreError_SoldOut);
                } else if (code == 4) {
                    ShopManager::Self()->getShopData([](StoreError e) {
                        if (e == StoreError_None) post("ShopDataUpdate");
                    });
                    answer(StoreError_Stale);
                } else {
                    answer(StoreError_DataError);
                }
                return;
            }
            if (r.type != WEB_OK) {
                NewWeb::getInstance()->alert(r);
                return;
            }
            // One purchase empties the slot. This comes before the payload is checked, since the
            // purchase has gone through even if its answer can't be read.
            soldOut();
            const std::vector<std::string> parts = split(r.payload, "|");
            const std::vector<std::string> balances = split(parts[0], "#");
            const std::vector<std::string> item = parts.size() > 1 ? split(parts[1], "#") : std::vector<std::string>{};
            // "900#50#0|0#101#2#0#0" books the balances 900, 50 and 0 and two of item 101. The
            // item part needs five fields although the first is not used.
            if (balances.size() < 3 || item.size() < 5) {
                engine::log("@@ SHOP: purchase in store %d: \"%s\" is not balances|item; shop data error", id,
                            r.payload.c_str());
                // Good balances are kept even when the item part is too short; only the item is
                // then not booked.
                if (balances.size() >= 3) setBalances(balances, 0);
                answer(StoreError_DataError);
                return;
            }
            setBalances(balances, 0);
            _ItemInfo gained;
            gained.itemId = toInt(item[1]);
            gained.count = toInt(item[2]);
            gained.time = toInt(item[3]);
            gained.extraInt2 = toInt(item[4]);
            Backpack::pSelf()->add_Item(gained.itemId, gained, kPurchaseSource);
            DB_User::GetData()->getNewItemSuccess(0);
            answer(StoreError_None);
        },
        {{"id", std::to_string(id_)}, {"itemindex", std::to_string(index)}, {"iteminfo", info}}, true);
}

// ---------------------------------------------------------------- ShopManager

ShopManager* ShopManager::Self() { return gShop.get(); }

void ShopManager::destroyInstance() { gShop.drop(); }

// A store's id is its position among the parts joined by '%', from 0. The new stores are built
// aside, and one broken text drops them: the old stores and the mark for update stay. A success
// destroys the old stores, and pointers from getStore with them.
bool ShopManager::setStoreData(const std::string& payload) {
    const std::vector<std::string> texts = split(payload, "%");
    std::vector<std::unique_ptr<Store>> built;
    for (size_t n = 0; n < texts.size(); ++n) {
        auto store = std::make_unique<Store>(static_cast<int>(n));
        if (!store->parseStortData(texts[n])) return false;
        built.push_back(std::move(store));
    }
    stores_ = std::move(built);
    needsUpdate_ = false;
    return true;
}

// Without the mark the callback runs at once, before this returns; otherwise it waits for the
// answer. A refusal or a broken payload leaves the mark set, so the next call asks again.
void ShopManager::getShopData(std::function<void(StoreError)> callback) {
    if (!needsUpdate_) {
        if (callback) callback(StoreError_None);
        return;
    }
    NewWeb::getInstance()->request(kGetStore, [callback](const WebResponseInfo& r) {
        if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
            // A refusal is final: the caller ends its flow.
            engine::log("@@ SHOP: the stores were refused (%s)", r.payload.c_str());
            if (callback) callback(StoreError_DataError);
            return;
        }
        if (r.type != WEB_OK) {
            NewWeb::getInstance()->alert(r);
            return;
        }
        ShopManager* shop = ShopManager::Self();
        if (!shop->setStoreData(r.payload)) {
            if (callback) callback(StoreError_DataError);
            return;
        }
        // Armed before the callback runs, so the caller finds the next refresh already planned.
        shop->setUpdate();
        if (callback) callback(StoreError_None);
    });
}

// Null for an unknown id; callers must test for it, since a fetch may bring fewer stores than
// before.
Store* ShopManager::getStore(int id) {
    for (auto& store : stores_)
        if (store->getID() == id) return store.get();
    return nullptr;
}

void ShopManager::clearShop() { stores_.clear(); }

// Asks whether or not the mark is set, and tells no caller. Only a payload that parses clears the
// mark and arms the next hours.
void ShopManager::autoUpdateData() {
    NewWeb::getInstance()->request(kGetStore, [](const WebResponseInfo& r) {
        if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
            // Still marked for update: the next getShopData asks again.
            engine::log("@@ SHOP: the refreshed stores were refused (%s)", r.payload.c_str());
            return;
        }
        if (r.type != WEB_OK) {
            NewWeb::getInstance()->alert(r);
            return;
        }
        ShopManager* shop = ShopManager::Self();
        if (shop->setStoreData(r.payload)) shop->setUpdate();
    });
}

void ShopManager::setUpdate() {
    ShopRefreshDataManager* table = ShopRefreshDataManager::Self();
    std::vector<int> hours;
    // The hours come from the table's row for shop 0 whichever store is asked about; only the hour
    // to count from is the store's own.
    for (const auto& store : stores_) hours.push_back(table->getRefreshTime(0, store->getUpdataTime()));
    armHours(hours);
}

void ShopManager::loggedIn() {
    // Never fetched in this process: nothing to mark, nothing to refresh.
    if (stores_.empty()) return;
    // The old stores stay in place until the next getShopData has fetched new ones.
    needsUpdate_ = true;
    // The stores' own refresh hours are those of their last fetch, maybe
    // days ago: the next refresh is counted from the clock instead.
    const int hour = TimeManager::getInstance()->getCurrentTime().hour;
    armHours({ShopRefreshDataManager::Self()->getRefreshTime(0, hour)});
}

// Replaces the earlier observers instead of adding to them, so repeated fetches don't pile up
// refreshes.
void ShopManager::armHours(const std::vector<int>& hours) {
    TimeManager* clock = TimeManager::getInstance();
    for (unsigned id : observerIds_) clock->removeObserver(id);
    observerIds_.clear();
    armedHours_.clear();
    for (const int hour : hours) {
        // getRefreshTime gives -1 when the table has no hours; such a store gets no refresh.
        if (hour < 0) continue;
        bool armed = false;
        // Stores often share an hour: {12, 12, 18} arms 12 once and 18 once, and so sends one
        // request at 12 rather than two.
        for (int h : armedHours_) armed |= h == hour;
        if (armed) continue;
        TimeFormat at;
        at.year = at.month = at.day = -1;
        at.hour = hour;
        const unsigned id = clock->addObserver(
            [](TimeFormat) {
                // The model is asked for when the hour comes and not captured, so the observer
                // holds no pointer to one dropped meanwhile.
                ShopManager* shop = ShopManager::Self();
                // Set before the fetch: should that be refused, the next getShopData still asks
                // the server.
                shop->needsUpdate_ = true;
                shop->autoUpdateData();
            },
            at, TimeObserverType_Pattern, false);
        // The clock is not running (before the login): armed when it starts.
        if (id == 0) continue;
        armedHours_.push_back(hour);
        observerIds_.push_back(id);
    }
}

// ---------------------------------------------------------------- refresh table

ShopRefreshDataManager* ShopRefreshDataManager::Self() { return gRefresh.get(); }

void ShopRefreshDataManager::destroyInstance() { gRefresh.drop(); }

void ShopRefreshDataManager::init() {
    rows_.clear();
    tables::forEachRow("t_shopinfo.xml", [this](const tables::Row& e) {
        // Tested as text, which tells a row without an id from one for shop 0.
        if (tables::readText(e, "shopid").empty()) return;
        ShopRefreshData row;
        row.shopId = tables::readInt(e, "shopid");
        row.refreshCount = tables::readInt(e, "refreshCount");
        // "5#10,20,50" gives the leading price 5 and the prices 10, 20 and 50. Without a '#' only
        // the leading price is set.
        const std::vector<std::string> price = split(tables::readText(e, "refreshPrice"), "#");
        row.leadingPrice = toInt(price[0]);
        if (price.size() > 1) row.prices = hollin::readInts(price[1], ",", hollin::kIntFields);
        const std::string_view hours = tables::readView(e, "time");
        if (!hours.empty()) row.hours = hollin::readInts(hours, ",", hollin::kIntFields);
        // The first row of a shop stays.
        rows_.emplace(row.shopId, std::move(row));
    });
}

const ShopRefreshData* ShopRefreshDataManager::getRow(int shopId) const {
    auto it = rows_.find(shopId);
    return it == rows_.end() ? nullptr : &it->second;
}

int ShopRefreshDataManager::getRefreshTime(int shopId, int hour) const {
    const ShopRefreshData* row = getRow(shopId);
    if (!row || row->hours.empty()) {
        engine::log("@@ SHOP: shop %d has no refresh hours", shopId);
        return -1;
    }
    // The first hour strictly after `hour`, which relies on the table listing them in ascending
    // order. With 9, 12 and 18, hour 12 gives 18, and hour 18 wraps round to 9, the first of the
    // next day.
    for (int h : row->hours)
        if (h > hour) return h;
    return row->hours.front();
}

int ShopRefreshDataManager::getRefreshPrice(int shopId, int n) const {
    const ShopRefreshData* row = getRow(shopId);
    if (!row || row->prices.empty()) return 0;
    // An `n` outside the list takes the last price: with 10, 20 and 50, n = 1 costs 20, while n =
    // 5 and n = -1 both cost 50. A shop without a row or prices costs 0.
    if (n < 0 || n >= static_cast<int>(row->prices.size())) return row->prices.back();
    return row->prices[static_cast<size_t>(n)];
}
