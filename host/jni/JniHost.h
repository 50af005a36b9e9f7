// The host backend of a device: every call goes to the static method of the
// Java host activity class, looked up at each call; a method the host does
// not offer is skipped (the queries then answer false, 0 or -1).
#pragma once

#include <string>

#include "host/HostBackend.h"
#include "host/HostMethods.h"

namespace host {

class JniHost : public HostBackend {
public:
    explicit JniHost(std::string className = kHostClassName);

    const char* backendName() const override { return "jni"; }
    bool hasMethod(const std::string& name) override;
    bool doPublishLogin() override;
    bool doPublishLogout() override;
    void doGetDeviceIds() override;
    bool doPay(const std::string& orderId) override;
    bool doPayGooglePlay(const std::string& productId) override;
    bool doIsFacebookLoggedIn() override;
    int doGetApkVersion() override;
    void openWebsite(const std::string& url) override;
    int sendNotification(const std::string& text, float delaySeconds) override;
    void cancelNotification(int id) override;
    void closeApp() override;

private:
    // False when the host lacks the method or the call threw.
    bool callVoid(const char* name);
    bool callVoidWithText(const char* name, const std::string& text);
    std::string className_;
};

}  // namespace host
