// What a host offers the game: one implementation per platform. The desktop
// host (DesktopHost) is the default; the JNI host (host/jni/) forwards to the
// Java host activity and is installed when the Java VM loads the library.
#pragma once

#include <string>

namespace host {

class HostBackend {
public:
    virtual ~HostBackend() = default;

    // A short name for logs ("desktop", "jni").
    virtual const char* backendName() const = 0;
    // Whether the host offers the static method of that name.
    virtual bool hasMethod(const std::string& name) = 0;

    // The calls whose answer comes later report whether they reached the
    // host: false when it does not offer the method or the call failed in
    // it, and then no answer follows.
    virtual bool doPublishLogin() = 0;
    virtual bool doPublishLogout() = 0;
    virtual void doGetDeviceIds() = 0;
    virtual bool doPay(const std::string& orderId) = 0;
    virtual bool doPayGooglePlay(const std::string& productId) = 0;
    virtual bool doIsFacebookLoggedIn() = 0;
    virtual int doGetApkVersion() = 0;
    virtual void openWebsite(const std::string& url) = 0;
    // Returns the notification id, -1 when the host cannot schedule it.
    virtual int sendNotification(const std::string& text, float delaySeconds) = 0;
    virtual void cancelNotification(int id) = 0;
    virtual void closeApp() = 0;
};

}  // namespace host
