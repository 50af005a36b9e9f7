// The host's answers to the game. A real host calls the exported native
// callbacks (host/jni/), the desktop host posts the same calls to the main
// thread; both land here and are handed to the handlers the game installed.
//
// The dispatch functions may be called on any thread: a handler runs on the
// caller's thread, so the game's handlers hand their work to the main thread
// themselves. A handler that is not installed drops the answer with a log line.
#pragma once

#include <functional>
#include <string>

namespace host {

// Status of a host answer: 0 is success, anything else a failure.
constexpr int kHostStatusSuccess = 0;

// The seven device descriptors the host reports, in the order it reports them.
struct DeviceIds {
    std::string systemVersion;
    std::string model;
    std::string imei;
    std::string mac;
    std::string uniqueId;
    std::string advertisingId;
    std::string attributionId;
};

class HostCallbacks {
public:
    // status, publisher source, publisher user id, login token (the failure
    // message when the status is not 0), a fourth text.
    using LoginHandler = std::function<void(int status, const std::string& source, const std::string& userId,
                                            const std::string& token, const std::string& extra)>;
    using LogoutHandler = std::function<void()>;
    using DeviceIdsHandler = std::function<void(const DeviceIds& ids)>;
    using PayHandler = std::function<void(int status)>;
    using GooglePlayHandler =
        std::function<void(int status, const std::string& purchaseData, const std::string& signature)>;
    // Without a close handler the close request ends the director on the main thread.
    using CloseAppHandler = std::function<void()>;

    static void setLoginHandler(LoginHandler handler);
    static void setLogoutHandler(LogoutHandler handler);
    static void setDeviceIdsHandler(DeviceIdsHandler handler);
    static void setPayHandler(PayHandler handler);
    static void setGooglePlayHandler(GooglePlayHandler handler);
    static void setCloseAppHandler(CloseAppHandler handler);
    // Removes every handler.
    static void clearHandlers();

    static void loginResult(int status, const std::string& source, const std::string& userId, const std::string& token,
                            const std::string& extra);
    static void logoutResult();
    static void deviceIdsResult(const DeviceIds& ids);
    static void payResult(int status);
    static void googlePlayResult(int status, const std::string& purchaseData, const std::string& signature);
    static void closeApp();
};

}  // namespace host
