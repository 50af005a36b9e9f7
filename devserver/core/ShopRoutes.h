// Routes of the stores and of store purchases of gems, answered from the
// account's profile and the shops' refresh rows ("t_shopinfo.xml", in
// BattleTables::shops).
//
//   "User/GetStore"          the account's stores, store texts joined by '%':
//                            resetCount,refreshHour_item,stock,currency,price,discount_...
//                            A store is restocked from its seed at each of its refresh hours (server time,
//                            UTC+8; the row of the store's id, else of shop 0); its header then names that
//                            hour and no manual refresh. Stores as seeded name the last refresh hour.
//   "User/ResetStore" {"id"} a manual refresh for the gems of the next refresh price:
//                            1#<money>#<gems>#<battleMoney>#<store text>; refusals 1 gems, 2 no refresh left
//                            today (the row's refreshCount), 3 no such store
//   "User/BuyItem" {"id", "itemindex", "iteminfo"}  buys a slot's whole stock at its discounted price:
//                            1#<money>#<gems>#<battleMoney>|5#<item>#<count>#<time>#0; refusals
//                            1#<money>#<gems>#<battleMoney> balance too low, 3 sold out, 4 "iteminfo" is not
//                            the slot's "item,stock,currency,price,discount", 5 no such store or slot
//   "User/GooglePay" {"inapp_purchase_data", "inapp_data_signature"}  books the store purchase of pay item n
//                            (the purchase data is the store's JSON record: product "com.vintrels.kvtm.t<n>"
//                            in "productId", the order in "orderId"): gems (doubled on the item's first
//                            purchase) and VIP points, the first-purchase flag, the monthly card for item 6,
//                            and queues the recharge push "6#<gems>,<cardDays>,<vipPoints>,<vipLevel>,<n>"
//                            for the account (the pay item last, so the client books its first-purchase
//                            flag): 1#; refusals 2 an order booked before, 3 a purchase without an order id.
//                            Purchase data that names no pay item, or no known account, passes the check and
//                            books nothing: 1#
//   "User/AddGold" {"data"}  books a stored purchase record once: 60 gems and VIP points:
//                            1#<gems>#<rechargeId>#<vipPoints>#<vipLevel>#0; refusals 4 no record, 8 a record
//                            booked before. The record's order is its "orderId" when it is a JSON record
//                            naming one, else the record text itself.
//
// Both purchase routes book an order once by its id (Account::bookedOrders, shared by the two).
//
// Profile keys: "stores" (the store texts as above), "storeSeeds" (the goods a refresh restocks, the same
// texts; absent: the stores' first goods), "storesRefreshedAt" (the server time of the last refresh),
// "packFlags" (the first-purchase flags).
#pragma once

#include "core/DevServer.h"
#include "core/GameState.h"

namespace devserver {

// The stores a new account starts with.
extern const char* const kSeedStores;

RouteReply storeList(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply storeReset(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply storeBuy(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply storePurchase(const ReceivedRequest& req, GameState& state);
RouteReply rechargeRecord(const ReceivedRequest& req, GameState& state, Account& account);

// The VIP level the points reach from `level`, as the game counts it: a level
// row's points are what that level takes, so the level rises while the next
// row's points are reached, never past 15 or a missing row and never down.
int64_t vipLevelFor(const BattleTables& tables, int64_t level, int64_t points);

}  // namespace devserver
