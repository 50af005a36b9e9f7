// Buys one pay item (a row of "t_payInfo.xml") over one of two payment
// channels and reports the outcome, once, to the caller's callback: Google
// Play (the host's store purchase, reported to the server as "User/GooglePay")
// or the second channel (an order from "user/BuyGoldNew_zeph" that the host
// pays). The gems themselves reach the player through the server's recharge
// push and the profile.
//
// One purchase at a time: a new purchase replaces the pending callback, and
// the answers of a replaced purchase are dropped. A purchase ends, with the
// callback's false, when the host cannot be asked to pay (no answer would
// ever come) and when the order comes without an id.
#pragma once

#include <functional>
#include <string>

class PayController {
public:
    // Google Play product of pay item n: this prefix and n.
    static constexpr const char* kGooglePlayProductPrefix = "com.vintrels.kvtm.t";
    // Added to the chosen server's base URL: where the host's payment notifies the server.
    static constexpr const char* kPayPath = "user/AddGold_Android";
    static constexpr const char* kInfoError = "充值失败，充值信息错误！";
    static constexpr const char* kOrderError = "充值失败，订单号获取失败！";
    static constexpr const char* kPayFailed = "充值失败";

    static void buyItemGooglePlay(int payId, std::function<void(bool)> callback);
    static void buyItemZephPay(int payId, std::function<void(bool)> callback);
    // Hands ok to the pending callback and forgets it; nothing when none is pending.
    static void _doCallback(bool ok);

    static bool isPending();
    // What the last purchase that passed the checks was started with.
    static std::string getPayUrl();
    static std::string getUserAndItem();
    static std::string getProduct();
};
