/*
 * Plays the game's host by recording what is asked and answering from the configuration. A login,
 * logout or payment first passes offers, which refuses methods configured as missing; then the
 * request is recorded, and the answer is posted to the main thread instead of being delivered
 * inside the call. Device ids take another path: each is read from the settings, checked against
 * its shape and replaced by a generated one when it does not fit. Notifications live in a list
 * that cancelling marks but does not shorten.
 */
#include "host/DesktopHost.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Platform.h"
#include "engine/support/Settings.h"
#include "host/HostMethods.h"

namespace host {

namespace {

// Shapes of the generated ids: 'd' a decimal digit, 'h' an upper- or
// lower-case hex digit, anything else itself.
constexpr const char* kImeiShape = "ddddddddddddddd";
constexpr const char* kMacShape = "hh:hh:hh:hh:hh:hh";
constexpr const char* kUniqueIdShape = "hhhhhhhhhhhhhhhh";
constexpr const char* kAdvertisingIdShape = "hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh";
constexpr const char* kAttributionIdShape = "ddddddddddddd-ddddddddddddddddddd";

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The shape drives the walk, so a value that is too short fails at its first absent character, and
// the final length check turns away one that is too long. An empty value fits none of the shapes
// above, which lets storedId treat a missing setting like a malformed one.
bool hasShape(const std::string& value, const char* shape) {
    size_t i = 0;
    for (; shape[i]; ++i) {
        if (i >= value.size()) return false;
        const char c = value[i];
        if (shape[i] == 'd' ? !(c >= '0' && c <= '9') : shape[i] == 'h' ? !isHex(c) : c != shape[i]) return false;
    }
    return i == value.size();
}

char randomDigit() { return static_cast<char>('0' + engine::platform::randomInt(0, 9)); }
char hexDigit(int v, bool upper) { return (upper ? "0123456789ABCDEF" : "0123456789abcdef")[v & 15]; }

std::string randomHex(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += hexDigit(engine::platform::randomInt(0, 15), false);
    return s;
}

std::string randomDigits(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += randomDigit();
    return s;
}

// Fourteen random digits and the Luhn check digit, as a device serial number has.
std::string makeImei() {
    std::string body = randomDigits(14);
    int sum = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        int d = body[i] - '0';
        // Counted from zero, the odd positions are doubled, the last of them, 13, standing right
        // beside the check digit as Luhn requires. A doubled 7 gives 14, and taking off 9 leaves
        // 5, the sum of its digits.
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten: 60 gives '0',
    // while 67 gives '3'.
    return body + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// A locally administered unicast address, so it can never be a real card's.
std::string makeMac() {
    std::string s;
    for (int i = 0; i < 6; ++i) {
        int byte = engine::platform::randomInt(0, 255);
        // Clearing the two low bits and setting the second makes the address unicast and locally
        // administered: 0xFF becomes 0xFE, 0x01 becomes 0x02.
        if (i == 0) byte = (byte & 0xFC) | 0x02;
        if (i) s += ':';
        s += hexDigit(byte >> 4, true);
        s += hexDigit(byte, true);
    }
    return s;
}

// A random (version 4) identifier in the usual 8-4-4-4-12 form.
std::string makeAdvertisingId() {
    std::string s = randomHex(32);
    s[12] = '4';
    // Positions refer to the string before the dashes go in; this digit opens the fourth group and
    // must be 8, 9, a or b to mark the variant.
    s[16] = hexDigit(8 + engine::platform::randomInt(0, 3), false);
    return s.substr(0, 8) + "-" + s.substr(8, 4) + "-" + s.substr(12, 4) + "-" + s.substr(16, 4) + "-" + s.substr(20);
}

std::string makeAttributionId() { return randomDigits(13) + "-" + randomDigits(19); }

// The stored id under `key`, or a new one stored in its place when the setting
// is missing or does not have the id's shape.
std::string storedId(const char* key, const char* shape, std::string (*make)(), bool& wrote) {
    auto* settings = engine::UserDefault::getInstance();
    std::string value = settings->getStringForKey(key);
    if (hasShape(value, shape)) return value;
    if (!value.empty()) engine::log("@@ HOST: stored %s is malformed, a new one is generated", key);
    // The generator's text has to fit the same shape, or the id would be replaced at every call.
    // The flag is raised here but not cleared, so one variable can gather the result of several
    // calls, and flushing is left to the caller.
    value = make();
    settings->setStringForKey(key, value);
    wrote = true;
    return value;
}

std::string jsonEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// The match is exact, case included, and out keeps its old value when false is returned.
bool parseHostOutcome(const std::string& text, HostOutcome& out) {
    if (text == "success")
        out = HostOutcome::Success;
    else if (text == "failure")
        out = HostOutcome::Failure;
    else if (text == "cancel")
        out = HostOutcome::Cancel;
    else
        return false;
    return true;
}

int statusOf(HostOutcome outcome) {
    switch (outcome) {
        case HostOutcome::Success: return kHostStatusSuccess;
        case HostOutcome::Failure: return kDesktopStatusFailure;
        case HostOutcome::Cancel: return kDesktopStatusCancelled;
    }
    // Reached only by a value outside the enumerators, which then counts as a failure.
    return kDesktopStatusFailure;
}

DesktopHost::DesktopHost(DesktopHostConfig config) : config_(std::move(config)) {}

bool DesktopHost::isMissing(const std::string& name) const {
    const auto& missing = config_.missingMethods;
    return std::find(missing.begin(), missing.end(), name) != missing.end();
}

bool DesktopHost::hasMethod(const std::string& name) { return findHostMethod(name) != nullptr && !isMissing(name); }

bool DesktopHost::offers(const char* method) const {
    if (!isMissing(method)) return true;
    engine::log("@@ HOST: %s is not offered by this host; nothing answers", method);
    return false;
}

bool DesktopHost::doPublishLogin() {
    if (!offers("doPublishLogin")) return false;
    ++loginRequests_;
    // A copy, so changing the configuration before the posted answer runs does not alter it.
    const SocialLoginAnswer a = config_.socialLogin;
    const int status = statusOf(a.outcome);
    engine::log("@@ HOST: social login asked, answering status %d", status);
    if (a.outcome == HostOutcome::Success) {
        // Set at once, without waiting for loginResult to be delivered. A failed or cancelled
        // login leaves the flag as it was.
        facebookLoggedIn_ = true;
        engine::runOnMainThread(
            [a] { HostCallbacks::loginResult(kHostStatusSuccess, a.source, a.userId, a.token, a.extra); });
    } else {
        const std::string message = a.outcome == HostOutcome::Cancel ? a.cancelMessage : a.failureMessage;
        engine::runOnMainThread([status, message] { HostCallbacks::loginResult(status, "", "", message, ""); });
    }
    return true;
}

bool DesktopHost::doPublishLogout() {
    if (!offers("doPublishLogout")) return false;
    ++logoutRequests_;
    facebookLoggedIn_ = false;
    engine::log("@@ HOST: social logout asked");
    engine::runOnMainThread([] { HostCallbacks::logoutResult(); });
    return true;
}

DeviceIds DesktopHost::deviceIds() {
    DeviceIds ids;
    ids.systemVersion = config_.systemVersion;
    ids.model = config_.model;
    bool wrote = false;
    ids.imei = storedId(kDeviceImeiKey, kImeiShape, makeImei, wrote);
    ids.mac = storedId(kDeviceMacKey, kMacShape, makeMac, wrote);
    ids.uniqueId = storedId(
        kDeviceUniqueIdKey, kUniqueIdShape, [] { return randomHex(16); }, wrote);
    ids.advertisingId = storedId(kDeviceAdvertisingIdKey, kAdvertisingIdShape, makeAdvertisingId, wrote);
    ids.attributionId = storedId(kDeviceAttributionIdKey, kAttributionIdShape, makeAttributionId, wrote);
    // One flush covers all five ids, and none happens when every stored id was good. A failed
    // flush is only logged; the ids are still returned.
    if (wrote && !engine::UserDefault::getInstance()->flush())
        engine::log("@@ HOST: device ids could not be written to the settings");
    return ids;
}

void DesktopHost::doGetDeviceIds() {
    ++deviceIdRequests_;
    DeviceIds ids = deviceIds();
    engine::runOnMainThread([ids] { HostCallbacks::deviceIdsResult(ids); });
}

bool DesktopHost::doPay(const std::string& orderId) {
    if (!offers("doPay")) return false;
    payOrders_.push_back(orderId);
    const int status = statusOf(config_.payment);
    engine::log("@@ HOST: payment of order %s asked, answering status %d", orderId.c_str(), status);
    engine::runOnMainThread([status] { HostCallbacks::payResult(status); });
    return true;
}

bool DesktopHost::doPayGooglePlay(const std::string& productId) {
    if (!offers("doPayGooglePlay")) return false;
    storeProducts_.push_back(productId);
    const StorePurchaseAnswer a = config_.storePurchase;
    const int status = statusOf(a.outcome);
    engine::log("@@ HOST: store purchase of %s asked, answering status %d", productId.c_str(), status);
    if (a.outcome != HostOutcome::Success) {
        engine::runOnMainThread([status] { HostCallbacks::googlePlayResult(status, "", ""); });
        return true;
    }
    std::string data = a.purchaseData;
    if (data.empty()) {
        // The number rises only for records built here: the first gives DESKTOP.1, while refused
        // purchases and configured data use none up. The product id is escaped because it lands
        // inside a JSON string.
        data = "{\"orderId\":\"DESKTOP." + std::to_string(++storeOrderCount_) + "\",\"productId\":\"" +
               jsonEscaped(productId) + "\",\"purchaseState\":0}";
    }
    const std::string signature = a.signature;
    engine::runOnMainThread(
        [data, signature] { HostCallbacks::googlePlayResult(kHostStatusSuccess, data, signature); });
    return true;
}

void DesktopHost::openWebsite(const std::string& url) {
    websites_.push_back(url);
    engine::log("@@ HOST: open web page %s", url.c_str());
}

int DesktopHost::sendNotification(const std::string& text, float delaySeconds) {
    // NaN compares false with everything, so the sign test alone would let it through to the
    // rounding below.
    if (!std::isfinite(delaySeconds) || delaySeconds < 0.f) {
        engine::log("@@ HOST: notification delay %f is not a time, it fires at once", delaySeconds);
        delaySeconds = 0.f;
    }
    Notification n;
    n.id = nextNotificationId_++;
    n.text = text;
    n.delaySeconds = delaySeconds;
    // Times are whole seconds, so the delay is rounded for fireAt: scheduled at 1000 with a delay
    // of 2.5, it is 1003.
    n.scheduledAt = engine::platform::nowEpochSeconds();
    // A delay beyond any device's lifetime is kept as given but cannot overflow the time.
    n.fireAt = n.scheduledAt + static_cast<int64_t>(std::llround(std::min(double(delaySeconds), 1e12)));
    notifications_.push_back(n);
    engine::log("@@ HOST: notification %d scheduled in %.0f s: %s", n.id, delaySeconds, text.c_str());
    return n.id;
}

// Entries are marked, not erased, so the history stays complete. An unknown id and one cancelled
// before both end at the last log line and change nothing.
void DesktopHost::cancelNotification(int id) {
    for (auto& n : notifications_) {
        if (n.id == id && !n.cancelled) {
            n.cancelled = true;
            engine::log("@@ HOST: notification %d cancelled", id);
            return;
        }
    }
    engine::log("@@ HOST: cancel of notification %d that is not scheduled", id);
}

std::vector<DesktopHost::Notification> DesktopHost::pendingNotifications() const {
    std::vector<Notification> out;
    for (const auto& n : notifications_)
        if (!n.cancelled) out.push_back(n);
    return out;
}

void DesktopHost::closeApp() {
    ++closeRequests_;
    engine::log("@@ HOST: close asked");
    if (config_.closeEndsGame) engine::runOnMainThread([] { HostCallbacks::closeApp(); });
}

}  // namespace host
