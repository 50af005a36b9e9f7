// The desktop host: the host activity for a person at a terminal or a test.
//
// - Device ids are generated once from the platform's randomness and kept in
//   the settings, so they stay the same across restarts; a guest login needs
//   nothing else from the host.
// - Social login, payments and store purchases answer as configured
//   (success, failure or cancel, with their texts).
// - Local notifications, opened web pages and close requests are recorded and
//   can be inspected.
//
// Every answer goes through HostCallbacks, posted to the main thread, so it
// arrives inside a later frame exactly as a real host's answer would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostBackend.h"
#include "host/HostCallbacks.h"

namespace host {

enum class HostOutcome { Success, Failure, Cancel };

// Answer statuses of the desktop host besides kHostStatusSuccess.
constexpr int kDesktopStatusFailure = 1;
constexpr int kDesktopStatusCancelled = 2;

// "success", "failure" or "cancel"; false for any other text.
bool parseHostOutcome(const std::string& text, HostOutcome& out);
int statusOf(HostOutcome outcome);

struct SocialLoginAnswer {
    HostOutcome outcome = HostOutcome::Success;
    std::string source = "12";
    std::string userId = "desktop-player";
    std::string token = "desktop-login-token";
    std::string extra;
    // Sent in place of the token when the login fails or is cancelled.
    std::string failureMessage = "Login failed";
    std::string cancelMessage = "Login cancelled";
};

struct StorePurchaseAnswer {
    HostOutcome outcome = HostOutcome::Success;
    // Empty: a purchase record naming the product and a running order number.
    std::string purchaseData;
    std::string signature = "desktop-signature";
};

struct DesktopHostConfig {
    SocialLoginAnswer socialLogin;
    HostOutcome payment = HostOutcome::Success;
    StorePurchaseAnswer storePurchase;
    int apkVersion = 1;
    std::string systemVersion = "Linux";
    std::string model = "hollin-desktop";
    // Whether a close request answers with the host's close callback (which
    // ends the director unless the game handles it).
    bool closeEndsGame = true;
    // Methods this host does not offer (an older host): hasMethod says so, and
    // a call of one reaches nothing and is never answered.
    std::vector<std::string> missingMethods;
};

// Settings keys of the generated device ids.
constexpr const char* kDeviceImeiKey = "DesktopHostImei";
constexpr const char* kDeviceMacKey = "DesktopHostMac";
constexpr const char* kDeviceUniqueIdKey = "DesktopHostUniqueId";
constexpr const char* kDeviceAdvertisingIdKey = "DesktopHostAdvertisingId";
constexpr const char* kDeviceAttributionIdKey = "DesktopHostAttributionId";

class DesktopHost : public HostBackend {
public:
    struct Notification {
        int id = 0;
        std::string text;
        float delaySeconds = 0.f;
        int64_t scheduledAt = 0;  // wall clock, epoch seconds
        int64_t fireAt = 0;
        bool cancelled = false;
    };

    explicit DesktopHost(DesktopHostConfig config = {});

    DesktopHostConfig& config() { return config_; }

    const char* backendName() const override { return "desktop"; }
    bool hasMethod(const std::string& name) override;
    bool doPublishLogin() override;
    bool doPublishLogout() override;
    void doGetDeviceIds() override;
    bool doPay(const std::string& orderId) override;
    bool doPayGooglePlay(const std::string& productId) override;
    bool doIsFacebookLoggedIn() override { return facebookLoggedIn_; }
    int doGetApkVersion() override { return config_.apkVersion; }
    void openWebsite(const std::string& url) override;
    int sendNotification(const std::string& text, float delaySeconds) override;
    void cancelNotification(int id) override;
    void closeApp() override;

    // The device descriptors as the next answer reports them; generates and
    // stores the ids that the settings do not hold yet (or hold malformed).
    DeviceIds deviceIds();
    // A successful social login sets it, a logout clears it.
    void setFacebookLoggedIn(bool on) { facebookLoggedIn_ = on; }

    // Every notification scheduled, cancelled ones included, in order.
    const std::vector<Notification>& notifications() const { return notifications_; }
    // The notifications still scheduled.
    std::vector<Notification> pendingNotifications() const;
    const std::vector<std::string>& openedWebsites() const { return websites_; }
    const std::vector<std::string>& payOrders() const { return payOrders_; }
    const std::vector<std::string>& storeProducts() const { return storeProducts_; }
    int loginRequests() const { return loginRequests_; }
    int logoutRequests() const { return logoutRequests_; }
    int deviceIdRequests() const { return deviceIdRequests_; }
    int closeRequests() const { return closeRequests_; }

private:
    bool isMissing(const std::string& name) const;
    // False (logged) for a method of missingMethods.
    bool offers(const char* method) const;

    DesktopHostConfig config_;
    bool facebookLoggedIn_ = false;
    int nextNotificationId_ = 1;
    int storeOrderCount_ = 0;
    std::vector<Notification> notifications_;
    std::vector<std::string> websites_;
    std::vector<std::string> payOrders_;
    std::vector<std::string> storeProducts_;
    int loginRequests_ = 0;
    int logoutRequests_ = 0;
    int deviceIdRequests_ = 0;
    int closeRequests_ = 0;
};

}  // namespace host
