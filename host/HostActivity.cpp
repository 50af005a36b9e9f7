/*
 * Forwards the game's static host calls to one replaceable backend object. Each call fetches it
 * through backend(), which creates a desktop host with the default configuration when the slot is
 * empty, so no setup has to come first.
 */
#include "host/HostActivity.h"

#include "host/DesktopHost.h"

namespace {

// A static inside the function is built on first use, so even a call made while other globals are
// being initialised finds it ready.
std::unique_ptr<host::HostBackend>& installed() {
    static std::unique_ptr<host::HostBackend> backend;
    return backend;
}

}  // namespace

// The previous backend is destroyed here, so pointers obtained from backend() or desktop() must
// not be kept across this call.
void HostActivity::setBackend(std::unique_ptr<host::HostBackend> backend) { installed() = std::move(backend); }

host::HostBackend* HostActivity::backend() {
    auto& b = installed();
    if (!b) b = std::make_unique<host::DesktopHost>();
    return b.get();
}

host::DesktopHost* HostActivity::desktop() { return dynamic_cast<host::DesktopHost*>(backend()); }

bool HostActivity::doPublishLogin() { return backend()->doPublishLogin(); }
bool HostActivity::doPublishLogout() { return backend()->doPublishLogout(); }
void HostActivity::doGetDeviceIds() { backend()->doGetDeviceIds(); }
bool HostActivity::doPay(const std::string& orderId) { return backend()->doPay(orderId); }
bool HostActivity::doPayGooglePlay(const std::string& productId) { return backend()->doPayGooglePlay(productId); }
bool HostActivity::doIsFacebookLoggedIn() { return backend()->doIsFacebookLoggedIn(); }
int HostActivity::doGetApkVersion() { return backend()->doGetApkVersion(); }
void HostActivity::openWebsite(const std::string& url) { backend()->openWebsite(url); }
int HostActivity::sendNotification(const std::string& text, float delaySeconds) {
    return backend()->sendNotification(text, delaySeconds);
}
void HostActivity::cancelNotification(int id) { backend()->cancelNotification(id); }
void HostActivity::closeApp() { backend()->closeApp(); }
bool HostActivity::hasMethod(const std::string& name) { return backend()->hasMethod(name); }

namespace host {
void resetHost() { HostActivity::setBackend(nullptr); }
}  // namespace host
