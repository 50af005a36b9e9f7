/*
 * Keeps one handler per kind of host answer in a single set guarded by a mutex, and routes each
 * answer to its handler. The setters write a slot through store(); the result functions log the
 * answer, copy the slot out with take() and run the copy on the calling thread with the lock
 * released. An empty slot costs the answer, except for the close request, which then ends the
 * director. Nothing is queued for a handler set later, so handlers have to be in place before the
 * host is asked.
 */
#include "host/HostCallbacks.h"

#include <mutex>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

namespace host {

namespace {

struct Handlers {
    HostCallbacks::LoginHandler login;
    HostCallbacks::LogoutHandler logout;
    HostCallbacks::DeviceIdsHandler deviceIds;
    HostCallbacks::PayHandler pay;
    HostCallbacks::GooglePlayHandler googlePlay;
    HostCallbacks::CloseAppHandler closeApp;
};

// A function-local static is built at its first use, so a setter that runs during static
// initialisation still finds the mutex ready.
std::mutex& handlersMutex() {
    static std::mutex m;
    return m;
}

Handlers& handlers() {
    static Handlers h;
    return h;
}

// Fn is deduced from the slot and from the value, so both must have the same std::function type; a
// bare lambda does not compile here.
template <typename Fn>
void store(Fn Handlers::*slot, Fn fn) {
    std::lock_guard<std::mutex> l(handlersMutex());
    handlers().*slot = std::move(fn);
}

// A copy taken under the lock, so a handler may replace handlers while it runs.
template <typename Fn>
Fn take(Fn Handlers::*slot) {
    // The mutex is not recursive: a handler run under it would deadlock on calling a setter. The
    // price of the copy is that a handler just replaced or cleared can still run once.
    std::lock_guard<std::mutex> l(handlersMutex());
    return handlers().*slot;
}

void dropped(const char* what) { engine::log("@@ HOST: %s answer dropped, no handler installed", what); }

}  // namespace

void HostCallbacks::setLoginHandler(LoginHandler handler) { store(&Handlers::login, std::move(handler)); }
void HostCallbacks::setLogoutHandler(LogoutHandler handler) { store(&Handlers::logout, std::move(handler)); }
void HostCallbacks::setDeviceIdsHandler(DeviceIdsHandler handler) { store(&Handlers::deviceIds, std::move(handler)); }
void HostCallbacks::setPayHandler(PayHandler handler) { store(&Handlers::pay, std::move(handler)); }
void HostCallbacks::setGooglePlayHandler(GooglePlayHandler handler) {
    store(&Handlers::googlePlay, std::move(handler));
}
void HostCallbacks::setCloseAppHandler(CloseAppHandler handler) { store(&Handlers::closeApp, std::move(handler)); }

void HostCallbacks::clearHandlers() {
    std::lock_guard<std::mutex> l(handlersMutex());
    // All slots are emptied under one lock, so no answer sees the set half cleared.
    handlers() = Handlers{};
}

void HostCallbacks::loginResult(int status, const std::string& source, const std::string& userId,
                                const std::string& token, const std::string& extra) {
    // The token and the texts are the player's credentials: only the status is logged.
    engine::log("@@ HOST: login answer, status %d", status);
    if (auto fn = take(&Handlers::login))
        fn(status, source, userId, token, extra);
    else
        dropped("login");
}

void HostCallbacks::logoutResult() {
    engine::log("@@ HOST: logout answer");
    if (auto fn = take(&Handlers::logout))
        fn();
    else
        dropped("logout");
}

void HostCallbacks::deviceIdsResult(const DeviceIds& ids) {
    engine::log("@@ HOST: device ids answer");
    if (auto fn = take(&Handlers::deviceIds))
        fn(ids);
    else
        dropped("device ids");
}

void HostCallbacks::payResult(int status) {
    engine::log("@@ HOST: pay answer, status %d", status);
    if (auto fn = take(&Handlers::pay))
        fn(status);
    else
        dropped("pay");
}

void HostCallbacks::googlePlayResult(int status, const std::string& purchaseData, const std::string& signature) {
    // Purchase data and signature prove a purchase: never logged.
    engine::log("@@ HOST: store purchase answer, status %d", status);
    if (auto fn = take(&Handlers::googlePlay))
        fn(status, purchaseData, signature);
    else
        dropped("store purchase");
}

void HostCallbacks::closeApp() {
    engine::log("@@ HOST: close request");
    if (auto fn = take(&Handlers::closeApp)) {
        fn();
        return;
    }
    // The request may come on any thread, so ending the director is left to the main thread.
    engine::runOnMainThread([] { engine::Director::getInstance()->end(); });
}

}  // namespace host
