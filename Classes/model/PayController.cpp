#include "model/PayController.h"

#include "base/Singleton.h"
#include "data/CVipLevelData.h"
#include "engine/base/Log.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PublishManager.h"
#include "model/ServerManage.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "model/ModelText.h"

namespace {

struct Purchase {
    std::function<void(bool)> callback;
    std::string payUrl;
    std::string userAndItem;
    int reserved = 0;
    std::string product;
    // Counts purchases, so that the answer of a replaced one is known.
    unsigned serial = 0;
};

Purchase& purchase() {
    static Purchase p;
    return p;
}

void forgetPurchase() { purchase() = Purchase{}; }
bool purchaseStarted() { return purchase().serial != 0 || purchase().callback; }

hollin::ResetHook s_purchaseReset{"PayController", hollin::ResetOrder::PayController, forgetPurchase, purchaseStarted};

void toast(const char* chinese) { modeltext::toast(chinese); }

// The host could not be asked to pay (it lacks the method, or the call failed
// in it): no answer will come, so the purchase ends here as a failure.
void hostNotAsked() {
    engine::log("@@ HOST: the host could not be asked to pay; the purchase fails");
    toast(PayController::kPayFailed);
    PayController::_doCallback(false);
}

// Steps 1 to 4 of both channels: false (the caller already told) when the
// server or the pay item is missing.
bool start(int payId, std::function<void(bool)> callback, bool googlePlay) {
    s_purchaseReset.touch();
    Purchase& p = purchase();
    p.callback = std::move(callback);
    ++p.serial;
    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    const CPayInfo* item = CPayInfoData::Self()->getElementByID(payId);
    if (!server || !item) {
        engine::log("@@ HOST: purchase of pay item %d without a server or a pay item", payId);
        toast(PayController::kInfoError);
        PayController::_doCallback(false);
        return false;
    }
    p.payUrl = server->indexURL + PayController::kPayPath;
    p.userAndItem = std::to_string(DB_User::GetData()->getUserID()) + "," + std::to_string(payId);
    p.reserved = 0;
    p.product = googlePlay ? PayController::kGooglePlayProductPrefix + std::to_string(payId) : item->getNameText();
    return true;
}

}  // namespace

void PayController::buyItemGooglePlay(int payId, std::function<void(bool)> callback) {
    if (!start(payId, std::move(callback), true)) return;
    if (!PublishManager::getInstance()->payGooglePlay(purchase().product)) hostNotAsked();
}

void PayController::buyItemZephPay(int payId, std::function<void(bool)> callback) {
    if (!start(payId, std::move(callback), false)) return;
    const unsigned serial = purchase().serial;
    NewWeb::getInstance()->request(
        "user/BuyGoldNew_zeph",
        [serial](const WebResponseInfo& r) {
            engine::log("@@ HOST: Payment callback!");
            const Purchase& p = purchase();
            if (p.serial != serial) {
                engine::log("@@ HOST: the order of a replaced purchase arrived, dropped");
                return;
            }
            const std::string orderId = r.type == WEB_OK ? split(r.payload, "#")[0] : std::string();
            if (!orderId.empty()) {
                if (!PublishManager::getInstance()->pay(p.reserved, p.product, 1, orderId, p.userAndItem, p.payUrl))
                    hostNotAsked();
                return;
            }
            // A refusal, or a success without an order to pay: no order id was had.
            toast(kOrderError);
            _doCallback(false);
        },
        {{"type", std::to_string(payId)}}, true, "");
}

void PayController::_doCallback(bool ok) {
    auto callback = std::move(purchase().callback);
    purchase().callback = nullptr;
    if (callback) callback(ok);
}

bool PayController::isPending() { return static_cast<bool>(purchase().callback); }
std::string PayController::getPayUrl() { return purchase().payUrl; }
std::string PayController::getUserAndItem() { return purchase().userAndItem; }
std::string PayController::getProduct() { return purchase().product; }
