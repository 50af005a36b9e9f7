/*
 * Connects the game to the host activity and runs the account and purchase requests that follow
 * the host's answers. A publisher login goes from doPublishLogin to _JNI_LoginCallback; from there
 * the result is returned at once or, when a guest account is stored, after checkBindFB, a question
 * to the player and possibly bindingfacebook. The flags publisherLoginAsked_ and logoutAsked_ must
 * be set before the matching answer arrives, or it is dropped. Request handlers pass failures that
 * are not final to the request layer, which sends again, so a flow can stay open across several
 * attempts.
 */
#include "model/PublishManager.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Values.h"
#include "engine/support/NotificationCenter.h"
#include "engine/support/Settings.h"
#include "host/HostActivity.h"
#include "host/HostCallbacks.h"
#include "model/CWeb.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "model/PayController.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/TouchLock.h"

namespace {

constexpr const char* kPlatform = "android";

// Hands a host answer to the bridge on the main thread; an answer that finds
// no bridge there (the game was reset meanwhile) is dropped.
template <class Fn>
void onMainThread(const char* what, Fn fn) {
    // The bridge is looked up when the task runs, not when the answer arrives, because a reset may
    // come in between. existing() is used rather than getInstance(), so a late answer does not
    // create a new bridge.
    engine::runOnMainThread([what, fn] {
        if (PublishManager* bridge = PublishManager::existing())
            fn(*bridge);
        else
            engine::log("@@ HOST: %s answer arrived after a reset, dropped", what);
    });
}

void installHandlers(PublishManager&) {
    using host::HostCallbacks;
    HostCallbacks::setLoginHandler(
        [](int status, const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4) {
            // Captured by value: the strings are references belonging to the host's call, which
            // may have returned by the time the task runs.
            onMainThread("login", [=](PublishManager& b) { b._JNI_LoginCallback(status, s1, s2, s3, s4); });
        });
    HostCallbacks::setLogoutHandler([] { onMainThread("logout", [](PublishManager& b) { b._JNI_LogoutCallback(); }); });
    HostCallbacks::setDeviceIdsHandler([](const host::DeviceIds& ids) {
        onMainThread("device ids", [ids](PublishManager& b) {
            b._JNI_GetDeviceIdCallback(ids.systemVersion, ids.model, ids.imei, ids.mac, ids.uniqueId, ids.advertisingId,
                                       ids.attributionId);
        });
    });
    HostCallbacks::setPayHandler([](int status) {
        // Goes straight to PayController and not through onMainThread, so this answer is passed on
        // even when no bridge exists. Any status other than success counts as a failed payment.
        engine::runOnMainThread([status] { PayController::_doCallback(status == host::kHostStatusSuccess); });
    });
    HostCallbacks::setGooglePlayHandler([](int status, const std::string& data, const std::string& signature) {
        onMainThread("store purchase",
                     [=](PublishManager& b) { b._JNI_PayGooglePlayCallback(status, data, signature); });
    });
}

// Detaches the handlers first and deletes the bridge last, so a host answer does not reach a
// handler of a bridge that is gone. Tasks already queued are covered by the lookup in
// onMainThread.
void removeHandlers(PublishManager* bridge) {
    using host::HostCallbacks;
    HostCallbacks::setLoginHandler({});
    HostCallbacks::setLogoutHandler({});
    HostCallbacks::setDeviceIdsHandler({});
    HostCallbacks::setPayHandler({});
    HostCallbacks::setGooglePlayHandler({});
    delete bridge;
}

hollin::Singleton<PublishManager> s_bridge{
    "PublishManager", hollin::ResetOrder::PublishManager,
    hollin::SingletonHooks<PublishManager>{installHandlers, removeHandlers, nullptr}};

engine::ProtectedStore* secrets() { return engine::ProtectedStore::getInstance(); }

// The Chinese text is itself the lookup key, so changing a literal passed here also changes which
// entry is looked up.
std::string localised(const char* chinese) { return CLanguage::Self()->getData(chinese); }

// Hands a failure that is not final to the request layer, which sends the
// request again; false for an outcome that is final (a success, a refusal,
// "client too old").
bool resent(const WebResponseInfo& r) {
    if (r.type == WEB_OK || r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) return false;
    NewWeb::getInstance()->alert(r);
    return true;
}

}  // namespace

PublishManager* PublishManager::getInstance() { return s_bridge.get(); }
PublishManager* PublishManager::existing() { return s_bridge.peek(); }
void PublishManager::destroyInstance() { s_bridge.drop(); }

PublishManager::PublishManager() { init(); }

PublishManager::~PublishManager() = default;

// Resets the platform and the publisher version and nothing else: the login token, user id, device
// ids and a pending login callback keep their values when this is called on a live bridge.
void PublishManager::init() {
    publishPlatform_ = kPlatform;
    publishVersion_.clear();
}

// ---- The guest account text ----

bool PublishManager::checkGuestData() const { return !getGuestData().empty(); }

std::string PublishManager::getGuestData() const { return secrets()->getStringForKey(kGuestDataKey, ""); }

void PublishManager::setGuestData(const std::string& text) {
    secrets()->setStringForKey(kGuestDataKey, text);
    secrets()->flush();
}

void PublishManager::clearGuestData() {
    secrets()->deleteValueForKey(kGuestDataKey);
    secrets()->flush();
    GameSave::clearUserKey();
}

// ---- Logins ----

void PublishManager::getGuestLogin(std::function<void(const PublishLoginInfo&)> callback) {
    loginCallback_ = std::move(callback);
    doGuestLogin();
}

void PublishManager::getPublishLogin(std::function<void(const PublishLoginInfo&)> callback) {
    loginCallback_ = std::move(callback);
    doPublishLogin();
}

void PublishManager::returnLoginResult(bool ok, const std::string& text) {
    if (!loginCallback_) return;
    // Taken out and cleared before the call is queued, so a second result finds no callback and is
    // dropped, and the callback itself may start a new login. The explicit nullptr is needed
    // because a moved-from std::function is not guaranteed to be empty.
    auto callback = std::move(loginCallback_);
    loginCallback_ = nullptr;
    PublishLoginInfo info{ok, text};
    engine::runOnMainThread([callback, info] { callback(info); });
}

void PublishManager::notifyLoginFailed(const std::string& reason) {
    engine::log("@@ HOST: the login ended: %s", reason.c_str());
    engine::NotificationCenter::getInstance()->postNotification(kLoginFailedNotification,
                                                                engine::String::create(reason));
}

// Asks the server for the guest account, under the stored one if there is one. A usable reply is
// saved and leads on to CWeb's CreatUser; a refusal or an unusable reply ends in
// kLoginFailedNotification.
void PublishManager::doGuestLogin() {
    // Held until the account request's outcome is final: across its resends
    // too, so that the start buttons take no second tap meanwhile.
    std::shared_ptr<CommonUtils::TouchHold> hold = CommonUtils::TouchHold::take();
    if (checkGuestData()) {
        engine::log("@@ HOST: Has guest data! ");
        // The stored guest account becomes the current user key before the request is made, since
        // the request layer's body prefix carries the stored credentials.
        GameSave::setUserKey(getGuestData());
    }
    getDeviceIds();
    NewWeb::getInstance()->request(
        "User/CreatUser",
        [hold](const WebResponseInfo& r) {
            if (resent(r)) return;
            hold->release();
            PublishManager* self = PublishManager::getInstance();
            if (r.type == WEB_OK) {
                // Checked before anything is written, so a reply without an account leaves the
                // stored guest text as it was.
                if (!GameSave::isAccountText(r.raw)) {
                    notifyLoginFailed("the guest account reply holds no account");
                    return;
                }
                // The whole reply is kept, not the payload, because the guest text includes the
                // leading status: "1#42#pw" is stored exactly like that.
                GameSave::setUserKey(r.raw);
                self->setGuestData(r.raw);
                self->getDeviceIds();
                engine::runOnMainThread([] { CWeb::Request()->CreatUser(""); });
                return;
            }
            // A refusal is not resent: the login ends here.
            notifyLoginFailed("the guest account was refused");
        },
        {{"platform", publishPlatform_}, {"DeviceUniqueId", deviceId_}, {"idfa", appflyerId_}}, true, "");
}

// On success s1 is the publisher version, s2 the user id and s3 the login token; on any other
// status s3 is the message handed to the login callback.
void PublishManager::_JNI_LoginCallback(int status, const std::string& s1, const std::string& s2, const std::string& s3,
                                        const std::string& /*s4*/) {
    if (!publisherLoginAsked_) {
        engine::log("@@ HOST: a login answer nobody asked for, ignored");
        return;
    }
    // Cleared before anything else happens, so the same answer given twice is handled once.
    publisherLoginAsked_ = false;
    if (status != host::kHostStatusSuccess) {
        returnLoginResult(false, s3);
        return;
    }
    publishVersion_ = s1;
    loginUserId_ = s2;
    publishLoginToken_ = s3;
    getDeviceIds();
    // Without a guest account there is nothing to bind and the login is complete. Otherwise the
    // login callback stays pending until the player has answered the question from
    // showBindDecision.
    if (!checkGuestData()) {
        returnLoginResult(true, s3);
        return;
    }
    checkBindFB(s3, [](bool bound) {
        if (PublishManager* self = PublishManager::existing()) self->showBindDecision(bound);
    });
}

void PublishManager::checkBindFB(const std::string& token, std::function<void(bool)> decision) {
    // Held across the resends, released once when the answer is final.
    std::shared_ptr<CommonUtils::TouchHold> hold = CommonUtils::TouchHold::take();
    NewWeb::getInstance()->request(
        "User/checkfacebook",
        [decision, hold](const WebResponseInfo& r) {
            if (r.type == WEB_OK) {
                hold->release();
                const int bound = StringToInt(r.payload);
                engine::log("@@ HOST: PublishManager::checkBindFB %d", bound);
                if (bound == 1)
                    decision(true);
                else if (bound == 0)
                    decision(false);
                else
                    notifyLoginFailed("the bind check answered neither bound nor unbound");
                return;
            }
            if (r.type == WEB_REFUSED) {
                // A refusal whose first field reads as 0, such as "0#x", is treated as temporary:
                // the same request is sent again by its id and the touch hold stays taken. Any
                // other number ends the login.
                if (StringToInt(split(r.payload, "#")[0]) == 0) {
                    NewWeb::getInstance()->retry(r.id);
                    return;
                }
                hold->release();
                notifyLoginFailed("the bind check was refused");
                return;
            }
            if (resent(r)) return;
            // Success and refusal have returned above and resent() took the failures that can be
            // repeated, so what arrives here is "client too old".
            hold->release();
            notifyLoginFailed("this client is no longer accepted");
        },
        {{"token", token}}, true, "");
}

// Asks one of two questions. When the social account already has a player, agreeing gives up the
// local guest account; when it has none, agreeing binds the guest account to it. Cancelling either
// question logs the publisher out.
void PublishManager::showBindDecision(bool bound) {
    engine::log("@@ HOST: checkBindFB..%s", bound ? "true" : "false");
    Question question;
    question.title = localised(kBindTitle);
    if (bound) {
        question.text = localised(kBoundQuestion);
        question.okLabel = localised("确认");
        question.cancelLabel = localised("取消");
        // The bridge is fetched when the player answers instead of being captured, because the
        // question may still be open after the bridge that asked it was replaced.
        question.ok = [] {
            PublishManager* self = PublishManager::getInstance();
            self->clearGuestData();
            self->returnLoginResult(true, self->publishLoginToken_);
        };
    } else {
        question.text = localised(kBindQuestion);
        question.okLabel = localised("绑定");
        question.cancelLabel = localised("不绑定");
        question.ok = [] {
            PublishManager* self = PublishManager::getInstance();
            self->bindingfacebook(self->publishLoginToken_);
        };
    }
    question.cancel = [] { PublishManager::getInstance()->doPublishLogout(); };
    // With nobody to ask, the outcome is the same as cancelling, so the login does not wait for an
    // answer that cannot come.
    if (!screens().ask(question)) {
        engine::log("@@ HOST: no scene to ask on; the publisher is logged out");
        doPublishLogout();
        return;
    }
}

void PublishManager::bindingfacebook(const std::string& token) {
    const std::string guest = getGuestData();
    engine::log("@@ HOST: PublishManager::bindingfacebook %s", webMaskAccount(guest).c_str());
    // The request has to go out as the guest, since that is the account being bound to the token.
    GameSave::setUserKey(guest);
    NewWeb::getInstance()->request(
        "User/bindingfacebookplayer",
        [](const WebResponseInfo& r) {
            PublishManager* self = PublishManager::getInstance();
            if (r.type == WEB_OK) {
                // Once bound, the guest text must go: with it still stored, the next publisher
                // login would run the bind check again.
                self->clearGuestData();
                self->returnLoginResult(true, self->publishLoginToken_);
                return;
            }
            if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
                // Refused for good: the social-network login is undone.
                self->doPublishLogout();
                return;
            }
            // Sent again until it gets through; logging the publisher out now
            // would reset the game under the request still in flight.
            NewWeb::getInstance()->alert(r);
        },
        {{"from", "12"}, {"token", token}, {"replace", "0"}}, true, "");
}

// Without a publisher login the host is not asked: the flag is set here so that
// _JNI_LogoutCallback accepts the direct call, and the stored guest account is kept. With one, the
// guest data is cleared first and the host's answer triggers the reset.
void PublishManager::logout() {
    if (!isFacebookLoggedIn()) {
        logoutAsked_ = true;
        _JNI_LogoutCallback();
        return;
    }
    clearGuestData();
    doPublishLogout();
}

void PublishManager::_JNI_LogoutCallback() {
    if (!logoutAsked_) {
        engine::log("@@ HOST: a logout answer nobody asked for, ignored");
        return;
    }
    logoutAsked_ = false;
    engine::runOnMainThread([] { screens().resetGame(); });
}

// s5 is stored twice, as vUID_ and as deviceId_; the latter is what doGuestLogin sends as
// "DeviceUniqueId".
void PublishManager::_JNI_GetDeviceIdCallback(const std::string& s1, const std::string& s2, const std::string& s3,
                                              const std::string& s4, const std::string& s5, const std::string& s6,
                                              const std::string& s7) {
    vVersion_ = s1;
    vModel_ = s2;
    vIMEI_ = s3;
    vMac_ = s4;
    vUID_ = s5;
    vIDFA_ = s6;
    deviceId_ = s5;
    appflyerId_ = s7;
}

void PublishManager::_JNI_PayGooglePlayCallback(int status, const std::string& data, const std::string& signature) {
    if (status != host::kHostStatusSuccess) {
        PayController::_doCallback(false);
        return;
    }
    // Data and signature together identify a purchase. The pair is entered before the request is
    // sent, so a repeat is dropped even while the first report is still under way. The set lasts
    // as long as this bridge.
    if (!reportedPurchases_.insert(data + '\n' + signature).second) {
        engine::log("@@ HOST: a store purchase reported twice, sent once");
        return;
    }
    NewWeb::getInstance()->request(
        "User/GooglePay",
        [](const WebResponseInfo& r) {
            if (r.type == WEB_OK) {
                PayController::_doCallback(true);
                return;
            }
            if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
                PayController::_doCallback(false);
                return;
            }
            // The purchase is paid: its report is sent until the server has it.
            NewWeb::getInstance()->alert(r);
        },
        {{"inapp_purchase_data", data}, {"inapp_data_signature", signature}}, true, "");
}

// ---- Host calls ----

void PublishManager::doPublishLogin() {
    // Set before the host is called, so that an answer arriving during the call is accepted. If
    // the host cannot be asked, it is taken back below and the waiting caller gets a failure with
    // an empty text.
    publisherLoginAsked_ = true;
    if (HostActivity::doPublishLogin()) return;
    engine::log("@@ HOST: the social login could not be asked of the host; it fails");
    publisherLoginAsked_ = false;
    returnLoginResult(false, "");
}

// Forgets the publisher's version, user id and token but leaves the guest account alone, so a
// player who cancels the bind question keeps it.
void PublishManager::doPublishLogout() {
    publishVersion_.clear();
    loginUserId_.clear();
    publishLoginToken_.clear();
    logoutAsked_ = true;
    if (HostActivity::doPublishLogout()) return;
    engine::log("@@ HOST: the social logout could not be asked of the host; logged out here");
    // logoutAsked_ is still set at this point, which is what lets this direct call through to the
    // game reset.
    _JNI_LogoutCallback();
}

void PublishManager::getDeviceIds() { HostActivity::doGetDeviceIds(); }

bool PublishManager::pay(int, const std::string&, int, const std::string& orderId, const std::string&,
                         const std::string&) {
    return HostActivity::doPay(orderId);
}

bool PublishManager::payGooglePlay(const std::string& productId) { return HostActivity::doPayGooglePlay(productId); }

bool PublishManager::isFacebookLoggedIn() { return HostActivity::doIsFacebookLoggedIn(); }

int PublishManager::getApkVersion() { return HostActivity::doGetApkVersion(); }

void PublishManager::openWebsite(const std::string& url) { HostActivity::openWebsite(url); }

PublishManager::Screens& PublishManager::screens() {
    // Kept outside the bridge object, so what the app installed at start-up survives
    // destroyInstance() and serves the next bridge too.
    static Screens screens;
    return screens;
}
