/*
 * Serves the store and gem purchase routes from text records kept in the account's profile. A
 * store request first goes through currentStores, which parses those records, restocks the stores
 * whose refresh hour has come and writes them back; the route then works on the parsed copy, so a
 * change lasts only once keepStores has run. Refusals come before the request's own charges, so a
 * refused request costs nothing. The two purchase routes skip the stores: they read a purchase
 * record, book its order id on the account and only then credit gems and VIP points.
 */
#include "core/ShopRoutes.h"

#include <array>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/PlayerState.h"
#include "core/SocialRoutes.h"

namespace devserver {

// The arena store (id 0): goods of battle money, gems and money, one at a discount.
const char* const kSeedStores =
    "0,9_110001,5,2,100,10000_110002,5,2,150,8000_120001,1,1,50,10000_130001,10,0,2000,10000_"
    "110003,3,2,200,10000_30,60,1,40,10000";

namespace {

constexpr int64_t kServerOffset = 8 * 3600;
constexpr int64_t kDay = 24 * 3600;
constexpr const char* kProductPrefix = "com.vintrels.kvtm.t";
// Gems of the pay items 0-5 (the sample pay table's names); item 6 is the monthly card.
constexpr int64_t kPayGems[] = {60, 300, 980, 1980, 3280, 6480};
// Also the upper bound in payItemOf, so an accepted item is either this one or a valid index into
// kPayGems.
constexpr int kMonthlyCard = 6;
constexpr int64_t kMonthlyCardDays = 30;
constexpr int64_t kMonthlyCardPoints = 300;
// One flag for each entry of kPayGems; the item number indexes both, so the two must grow
// together.
constexpr size_t kPackFlags = 6;
// The kind of an item record in a purchase answer.
constexpr const char* kItemKind = "5";
// Gems and VIP points of a purchase record booked through "User/AddGold".
constexpr int64_t kRechargeGems = 60;

// Reads the text through a one-entry profile, so numbers inside records parse by the same rules as
// profile values.
int64_t number(const std::string& text) { return profileInt(Profile{{"v", text}}, "v"); }

std::string joined(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : "") + parts[i];
    return out;
}

using Slot = std::array<int64_t, 5>;  // item, stock, currency, price, discount

// The parsed form of one store text. A store's id is its position in the list, and `hour` is only
// shown to the client: the restock decision uses the "storeRefreshedAt" keys.
struct StoreState {
    int64_t resetCount = 0;
    int64_t hour = 0;
    std::vector<Slot> goods;
};

// "0,9_110001,5,2,100,10000" gives resetCount 0, hour 9 and one slot of 5 pieces of item 110001 at
// 100 battle money. An empty text gives a store without goods.
StoreState parseStore(const std::string& text) {
    StoreState s;
    auto parts = splitText(text, '_', false);
    if (parts.empty()) return s;
    auto header = splitText(parts[0], ',');
    s.resetCount = number(header[0]);
    if (header.size() > 1) s.hour = number(header[1]);
    for (size_t i = 1; i < parts.size(); ++i) {
        auto f = splitText(parts[i], ',');
        // Fields missing from a short record keep these defaults; a discount of 10000 means full
        // price. Fields past the fifth are dropped and are gone once the store is written back.
        Slot slot{0, 0, 0, 0, 10000};
        for (size_t k = 0; k < slot.size() && k < f.size(); ++k) slot[k] = number(f[k]);
        s.goods.push_back(slot);
    }
    return s;
}

std::string storeText(const StoreState& s) {
    std::vector<std::string> parts{std::to_string(s.resetCount) + "," + std::to_string(s.hour)};
    for (const Slot& g : s.goods) {
        std::vector<std::string> f;
        for (int64_t v : g) f.push_back(std::to_string(v));
        parts.push_back(joined(f, ','));
    }
    return joined(parts, '_');
}

// Fills in missing store texts before reading the list under `key`. The seeds are copied from the
// stores here, before a first purchase can empty a slot, so a later restock brings back the full
// goods.
std::vector<StoreState> storesOf(Account& a, const char* key) {
    Profile& p = a.profile;
    if (p["stores"].empty()) p["stores"] = kSeedStores;
    if (p["storeSeeds"].empty()) p["storeSeeds"] = p["stores"];
    std::vector<StoreState> out;
    for (const std::string& t : splitText(p[key], '%')) out.push_back(parseStore(t));
    return out;
}

// Writes the whole list, since positions are ids; leaving a store out would renumber those after
// it. The seeds stay untouched.
void keepStores(Account& a, const std::vector<StoreState>& stores) {
    std::vector<std::string> texts;
    for (const auto& s : stores) texts.push_back(storeText(s));
    a.profile["stores"] = joined(texts, '%');
}

// A store without its own row takes the hours, prices and refresh limit of shop 0. The pointer
// refers into state.tables and is null when shop 0 has no row either.
const BattleTables::ShopRow* rowOf(const GameState& state, size_t store) {
    auto it = state.tables.shops.find(static_cast<int>(store));
    if (it == state.tables.shops.end()) it = state.tables.shops.find(0);
    return it == state.tables.shops.end() ? nullptr : &it->second;
}

// The last refresh moment at or before `now` (server time, UTC+8) and its
// hour; false without refresh hours.
bool lastRefresh(const BattleTables::ShopRow& row, int64_t now, int64_t& at, int64_t& hour) {
    const int64_t local = now + kServerOffset;
    // Midnight in UTC+8, expressed in server time. For now = 100000, local is 128800, 42400
    // seconds into its day, so today is 128800 - 42400 - 28800 = 57600. The second modulo keeps
    // the remainder from going negative.
    const int64_t today = (local - ((local % kDay) + kDay) % kDay) - kServerOffset;
    bool found = false;
    // Yesterday counts too: with hours 9 and 21, the last refresh at 08:00 was yesterday's 21:00.
    // Taking the largest match means the row's hours need no order.
    for (int64_t day : {today - kDay, today}) {
        for (int h : row.hours) {
            const int64_t t = day + int64_t{h} * 3600;
            if (t <= now && (!found || t > at)) {
                at = t;
                hour = h;
                found = true;
            }
        }
    }
    return found;
}

// Restocks every store whose refresh hour has come since its last refresh.
std::vector<StoreState> currentStores(const GameState& state, Account& a) {
    std::vector<StoreState> stores = storesOf(a, "stores");
    const std::vector<StoreState> seeds = storesOf(a, "storeSeeds");
    const int64_t now = serverNow(state);
    for (size_t n = 0; n < stores.size(); ++n) {
        const BattleTables::ShopRow* row = rowOf(state, n);
        int64_t at = 0, hour = 0;
        if (!row || !lastRefresh(*row, now, at, hour)) continue;
        // Each store has its own refresh time, since its row may name other hours.
        const std::string key = "storeRefreshedAt" + std::to_string(n);
        if (!a.profile.count(key)) {
            // The stores as seeded count as refreshed at the last refresh hour.
            stores[n].hour = hour;
        } else if (profileInt(a.profile, key) < at) {
            // Goods are replaced, not topped up, and several missed hours make one restock. A
            // store added without a seed keeps its goods but still gets its manual refreshes back.
            if (n < seeds.size()) stores[n].goods = seeds[n].goods;
            stores[n].resetCount = 0;
            stores[n].hour = hour;
        }
        // Stores the refresh moment rather than `now`; later requests compute the same moment
        // until the next hour comes, so the goods are not restocked again.
        setProfileInt(a.profile, key, at);
    }
    keepStores(a, stores);
    return stores;
}

std::string balances(const Profile& p) {
    return std::to_string(profileInt(p, "money")) + "#" + std::to_string(profileInt(p, "gems")) + "#" +
           std::to_string(profileInt(p, "battleMoney"));
}

// A currency outside 0-2 has no balance to pay from; storeBuy answers it like a balance too low.
const char* currencyKey(int64_t currency) {
    switch (currency) {
        case 0: return "money";
        case 1: return "gems";
        case 2: return "battleMoney";
        default: return nullptr;
    }
}

// A store's purchase record (JSON): its "productId" and "orderId" members, ""
// where the record names none or is no JSON object.
struct PurchaseRecord {
    std::string product;
    std::string order;
};

PurchaseRecord readPurchase(const std::string& data) {
    PurchaseRecord out;
    rapidjson::Document doc;
    doc.Parse(data.c_str(), data.size());
    if (doc.HasParseError() || !doc.IsObject()) return out;
    // A member of another type, such as a numeric order id, reads as "". FindMember needs an
    // object, hence the check above.
    auto member = [&doc](const char* name) {
        auto it = doc.FindMember(name);
        return it != doc.MemberEnd() && it->value.IsString()
                   ? std::string(it->value.GetString(), it->value.GetStringLength())
                   : std::string();
    };
    out.product = member("productId");
    out.order = member("orderId");
    return out;
}

// The pay item of a product "com.vintrels.kvtm.t<n>", or -1.
int payItemOf(const std::string& product) {
    const std::string prefix = kProductPrefix;
    if (product.compare(0, prefix.size(), prefix) != 0) return -1;
    int64_t id = -1;
    if (!boundedInt(product.substr(prefix.size()), 0, kMonthlyCard, id)) return -1;
    return static_cast<int>(id);
}

// Notes the order as booked on the account; false when it was booked before.
bool bookOrder(Account& a, const std::string& order) { return a.bookedOrders.insert(order).second; }

}  // namespace

int64_t vipLevelFor(const BattleTables& tables, int64_t level, int64_t points) {
    constexpr int64_t kMaxVipLevel = 15;
    while (level < kMaxVipLevel) {
        auto next = tables.vipNeedPoints.find(static_cast<int>(level + 1));
        // Points are compared, not used up: with rows 1, 2 and 3 at 100, 300 and 800, 500 points
        // lift level 0 to 2.
        if (next == tables.vipNeedPoints.end() || points < next->second) break;
        ++level;
    }
    return level;
}

RouteReply storeList(const ReceivedRequest&, GameState& state, Account& a) {
    // Called for its effect on the profile: it leaves the refreshed text that is returned below.
    currentStores(state, a);
    return ok(a.profile["stores"]);
}

RouteReply storeReset(const ReceivedRequest& req, GameState& state, Account& a) {
    std::vector<StoreState> stores = currentStores(state, a);
    int64_t id = -1;
    if (!boundedInt(param(req, "id"), 0, static_cast<int64_t>(stores.size()) - 1, id)) return refuse(3);
    StoreState& store = stores[static_cast<size_t>(id)];
    const BattleTables::ShopRow* row = rowOf(state, static_cast<size_t>(id));
    // The count was set back to 0 by currentStores if a refresh hour has passed, so the limit
    // covers the time since that hour.
    if (!row || store.resetCount >= row->refreshCount) return refuse(2);
    int64_t price = 0;
    // The last price repeats once the list runs out: with prices 10, 20 and 50, the first refresh
    // costs 10, the third and later ones 50. An empty list makes the refresh free.
    if (!row->prices.empty())
        price = row->prices[std::min(static_cast<size_t>(store.resetCount), row->prices.size() - 1)];
    Profile& p = a.profile;
    if (profileInt(p, "gems") < price) return refuse(1);
    setProfileInt(p, "gems", profileInt(p, "gems") - price);
    const std::vector<StoreState> seeds = storesOf(a, "storeSeeds");
    if (static_cast<size_t>(id) < seeds.size()) store.goods = seeds[static_cast<size_t>(id)].goods;
    store.resetCount += 1;
    keepStores(a, stores);
    return ok(balances(p) + "#" + storeText(store));
}

RouteReply storeBuy(const ReceivedRequest& req, GameState& state, Account& a) {
    std::vector<StoreState> stores = currentStores(state, a);
    int64_t id = -1, index = -1;
    if (!boundedInt(param(req, "id"), 0, static_cast<int64_t>(stores.size()) - 1, id)) return refuse(5);
    StoreState& store = stores[static_cast<size_t>(id)];
    if (!boundedInt(param(req, "itemindex"), 0, static_cast<int64_t>(store.goods.size()) - 1, index)) return refuse(5);
    Slot& slot = store.goods[static_cast<size_t>(index)];
    // Tested before "iteminfo", because a slot just sold no longer matches the client's text and
    // would be refused with 4 instead of 3.
    if (slot[1] <= 0) return refuse(3);
    std::vector<std::string> shown;
    for (int64_t v : slot) shown.push_back(std::to_string(v));
    // The client sends back the slot as it saw it, so a restock or a changed price since then
    // stops the sale instead of charging an unexpected amount.
    if (param(req, "iteminfo") != joined(shown, ',')) return refuse(4);
    Profile& p = a.profile;
    const char* key = currencyKey(slot[2]);
    int64_t price = 0;
    // The discount is in ten-thousandths and is applied as whole percent: price 150 at 8000 gives
    // 150 * 80 = 12000, then 120 after the division below, rounded down. An overflowing or
    // negative product counts as not payable.
    const bool priced = multiplyChecked(slot[3], slot[4] / 100, price) && price >= 0;
    price /= 100;
    if (!key || !priced || profileInt(p, key) < price) return RouteReply{"0#1#" + balances(p)};
    setProfileInt(p, key, profileInt(p, key) - price);
    const int64_t item = slot[0], count = slot[1];
    // The sold slot stays in the list with stock 0, so the indexes of the other slots do not move.
    slot[1] = 0;
    keepStores(a, stores);
    const int64_t now = serverNow(state);
    // Must come before the balances are read for the answer, since the item bought may itself be a
    // currency.
    bookItem(a, item, count, now);
    return ok(balances(p) + "|" + kItemKind + "#" + std::to_string(item) + "#" + std::to_string(count) + "#" +
              std::to_string(now) + "#0");
}

RouteReply storePurchase(const ReceivedRequest& req, GameState& state) {
    const PurchaseRecord purchase = readPurchase(param(req, "inapp_purchase_data"));
    const int item = payItemOf(purchase.product);
    // This route gets no account from its caller and finds it here, so that a request without one
    // can still be answered.
    Account* account = authenticate(state, req);
    // A purchase of no pay item, or of no account, passes the check and books nothing.
    if (item < 0 || !account) return ok();
    // Without its order id a purchase could not be told from the next one.
    if (purchase.order.empty()) return refuse(3);
    // The order is booked before anything is credited, so a repeated delivery stops here, also
    // when rechargeRecord booked the order first.
    if (!bookOrder(*account, purchase.order)) return refuse(2);
    Profile& p = account->profile;

    if (item == kMonthlyCard) {
        // The days are set, not added: a card bought with 5 days left gives 30, not 35.
        setProfileInt(p, "monthlyCardDays", kMonthlyCardDays);
        setProfileInt(p, "vipPoints", addCapped(profileInt(p, "vipPoints"), kMonthlyCardPoints));
    } else {
        std::vector<std::string> flags = splitText(p["packFlags"], ',');
        // Missing or empty flags become "0", so the item's index exists and a profile without
        // flags counts as having bought nothing.
        if (flags.size() < kPackFlags) flags.resize(kPackFlags, "0");
        for (auto& f : flags)
            if (f.empty()) f = "0";
        const bool first = number(flags[static_cast<size_t>(item)]) == 0;
        flags[static_cast<size_t>(item)] = "1";
        p["packFlags"] = joined(flags, ',');
        const int64_t gems = kPayGems[item];
        // Only the gems double: a first purchase of item 1 gives 600 gems but 300 VIP points, a
        // later one 300 of both.
        setProfileInt(p, "gems", addCapped(profileInt(p, "gems"), first ? 2 * gems : gems));
        setProfileInt(p, "vipPoints", addCapped(profileInt(p, "vipPoints"), gems));
    }
    setProfileInt(p, "vipLevel", vipLevelFor(state.tables, profileInt(p, "vipLevel"), profileInt(p, "vipPoints")));
    // Built last, so the push carries the totals after this purchase.
    account->push.push_back("6#" + std::to_string(profileInt(p, "gems")) + "," +
                            std::to_string(profileInt(p, "monthlyCardDays")) + "," +
                            std::to_string(profileInt(p, "vipPoints")) + "," +
                            std::to_string(profileInt(p, "vipLevel")) + "," + std::to_string(item));
    return ok();
}


RouteReply rechargeRecord(const ReceivedRequest& req, GameState& state, Account& a) {
    const std::string data = param(req, "data");
    if (data.empty()) return refuse(4);
    // The record's order id, or the record itself when it names none.
    const std::string order = readPurchase(data).order;
    // With the record text as the key, sending the identical text again is refused. An order id
    // shares its set with storePurchase, so whichever route comes first decides what is credited.
    if (!bookOrder(a, order.empty() ? data : order)) return refuse(8);
    Profile& p = a.profile;
    setProfileInt(p, "gems", addCapped(profileInt(p, "gems"), kRechargeGems));
    setProfileInt(p, "vipPoints", addCapped(profileInt(p, "vipPoints"), kRechargeGems));
    setProfileInt(p, "vipLevel", vipLevelFor(state.tables, profileInt(p, "vipLevel"), profileInt(p, "vipPoints")));
    // The counter belongs to the whole server and moves only for a booked record; refusals use up
    // no id.
    const int64_t rechargeId = state.nextOrderId++;
    return ok(std::to_string(profileInt(p, "gems")) + "#" + std::to_string(rechargeId) + "#" +
              std::to_string(profileInt(p, "vipPoints")) + "#" + std::to_string(profileInt(p, "vipLevel")) + "#0");
}

}  // namespace devserver
