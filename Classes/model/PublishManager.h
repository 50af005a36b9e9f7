// The host bridge: everything the game needs of the host activity (the
// publisher login through the social network, the device identifiers, store
// purchases, the installed package version, web pages) goes through here, and
// the host's answers come back through the five exported native callbacks
// (host/jni/) or the desktop host, both via host::HostCallbacks.
//
// The bridge also runs the account requests that follow a login: the guest
// account ("User/CreatUser"), the check whether a social-network account
// already belongs to a player ("User/checkfacebook"), the binding
// ("User/bindingfacebookplayer"), and the report of a store purchase
// ("User/GooglePay").
//
// The host may answer on any thread: every answer is handed to the main
// thread before it touches the bridge, a request or the touch lock. An answer
// nobody asked for (a login or logout answer that arrives twice, late, or
// after a reset) is logged and dropped.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "base/Seam.h"
#include "base/Singleton.h"

struct WebResponseInfo;

// What a login callback receives: on success the login token, on failure the
// host's message (shown to the player).
struct PublishLoginInfo {
    bool success = false;
    std::string text;
};

class PublishManager {
public:
    // The notification the login flows post when the server refuses the
    // account or answers with nothing usable; its object is a text object with
    // the reason. The login screen shows its failure text and lets the player
    // start again.
    static constexpr const char* kLoginFailedNotification = "PublishLoginFailed";
    // Protected-store key of the guest account text "1#<user id>#<password>".
    static constexpr const char* kGuestDataKey = "GuestData";

    // The bridge, created on first use; it then takes the host's answers.
    static PublishManager* getInstance();
    // Posts kLoginFailedNotification with the reason (and logs it).
    static void notifyLoginFailed(const std::string& reason);
    // The bridge when it exists, else none (answers arriving after a reset).
    static PublishManager* existing();
    static void destroyInstance();

    // A yes-or-no question to the player (the facebook binding) and the game
    // reset after a logout: both belong to the shell above the host bridge,
    // so the app installs them at start-up. `ask` answers false when there is
    // no scene to ask on.
    struct Question {
        std::string title, text, okLabel, cancelLabel;
        std::function<void()> ok, cancel;
    };
    struct Screens {
        hollin::Seam<bool(const Question&)> ask{"PublishManager ask", nullptr};
        hollin::Seam<void()> resetGame{"PublishManager resetGame", nullptr};
    };
    static Screens& screens();

    virtual ~PublishManager();

    // Identity texts, as the host and the publisher login gave them.
    virtual std::string getPublishVersion() const { return publishVersion_; }
    virtual std::string getPublishPlatform() const { return publishPlatform_; }
    virtual std::string getPublishLoginToken() const { return publishLoginToken_; }
    virtual std::string getLoginUserId() const { return loginUserId_; }
    virtual std::string getDeviceId() const { return deviceId_; }
    virtual std::string getAppflyerId() const { return appflyerId_; }
    virtual std::string getvVersion() const { return vVersion_; }
    virtual std::string getvModel() const { return vModel_; }
    virtual std::string getvIMEI() const { return vIMEI_; }
    virtual std::string getvMac() const { return vMac_; }
    virtual std::string getvUID() const { return vUID_; }
    virtual std::string getvIDFA() const { return vIDFA_; }

    void init();

    // The guest account text in the protected store.
    bool checkGuestData() const;
    std::string getGuestData() const;
    void setGuestData(const std::string& text);
    // Empties the guest account text and the stored account (user id and password).
    void clearGuestData();

    // Logins. A login callback is called at most once.
    void getGuestLogin(std::function<void(const PublishLoginInfo&)> callback);
    void doGuestLogin();
    void getPublishLogin(std::function<void(const PublishLoginInfo&)> callback);
    // Hands the result to the pending login callback on the main thread and
    // forgets the callback; nothing without one.
    void returnLoginResult(bool ok, const std::string& text);
    bool hasLoginCallback() const { return static_cast<bool>(loginCallback_); }

    void checkBindFB(const std::string& token, std::function<void(bool)> decision);
    void bindingfacebook(const std::string& token);
    // The player's logout from the account screen.
    void logout();

    // Host calls. A login the host cannot be asked for ends at once as a
    // failed one; a logout it cannot be asked for is answered here (the game
    // is reset as the host's answer would).
    void doPublishLogin();
    void doPublishLogout();
    void getDeviceIds();
    // Asks the host to pay the order; only the order id is passed on. False
    // when the host could not be asked: no answer will come.
    bool pay(int reserved, const std::string& product, int count, const std::string& orderId,
             const std::string& userAndItem, const std::string& payUrl);
    bool payGooglePlay(const std::string& productId);
    bool isFacebookLoggedIn();
    int getApkVersion();
    void openWebsite(const std::string& url);

    // The host's answers, on the main thread.
    void _JNI_LoginCallback(int status, const std::string& s1, const std::string& s2, const std::string& s3,
                            const std::string& s4);
    void _JNI_LogoutCallback();
    void _JNI_GetDeviceIdCallback(const std::string& s1, const std::string& s2, const std::string& s3,
                                  const std::string& s4, const std::string& s5, const std::string& s6,
                                  const std::string& s7);
    void _JNI_PayGooglePlayCallback(int status, const std::string& data, const std::string& signature);

    // Title and texts of the two questions of the bind check.
    static constexpr const char* kBindTitle = "登陆FaceBook";
    static constexpr const char* kBoundQuestion = "使用当前FaceBook账号登陆,会覆盖本地账号，是否继续?";
    static constexpr const char* kBindQuestion = "使用当前FaceBook账号绑定本地账号?";

private:
    friend class hollin::Singleton<PublishManager>;
    PublishManager();
    void showBindDecision(bool bound);

    std::string publishVersion_;
    std::string publishPlatform_;
    std::string publishLoginToken_;
    std::string loginUserId_;
    std::string deviceId_;
    std::string appflyerId_;
    std::string vVersion_, vModel_, vIMEI_, vMac_, vUID_, vIDFA_;
    std::function<void(const PublishLoginInfo&)> loginCallback_;

    // A publisher login or logout asked of the host and not answered yet.
    bool publisherLoginAsked_ = false;
    bool logoutAsked_ = false;
    // Store purchases already reported, so that an answer given twice is
    // reported once.
    std::set<std::string> reportedPurchases_;
};
