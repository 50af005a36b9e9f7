// The host activity as the game sees it: the static methods of the host, in
// C++ types. Every call goes to the backend chosen at start-up; when none was
// installed the first call installs the desktop host.
//
// Answers arrive later through host::HostCallbacks (login, logout, device ids,
// payments); queries answer at once.
#pragma once

#include <memory>
#include <string>

#include "host/HostBackend.h"

namespace host {
class DesktopHost;
}

class HostActivity {
public:
    // These four are answered later, through HostCallbacks; false when the
    // call did not reach the host, and then no answer comes.
    static bool doPublishLogin();
    static bool doPublishLogout();
    static void doGetDeviceIds();
    static bool doPay(const std::string& orderId);
    static bool doPayGooglePlay(const std::string& productId);
    static bool doIsFacebookLoggedIn();
    static int doGetApkVersion();
    static void openWebsite(const std::string& url);
    // Schedules a local notification `delaySeconds` from now; returns its id,
    // -1 when the host cannot.
    static int sendNotification(const std::string& text, float delaySeconds);
    static void cancelNotification(int id);
    static void closeApp();

    // Whether the host offers the method of that name (the game skips calls
    // the host does not offer).
    static bool hasMethod(const std::string& name);

    // Installs the backend; none goes back to the default desktop host on the
    // next call.
    static void setBackend(std::unique_ptr<host::HostBackend> backend);
    static host::HostBackend* backend();
    // The backend when it is the desktop host (installing it when none is set),
    // otherwise none.
    static host::DesktopHost* desktop();
};

namespace host {
// Drops the installed backend with its records; the next call starts a fresh
// desktop host. The handlers in HostCallbacks stay.
void resetHost();
}  // namespace host
