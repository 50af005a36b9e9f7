/*
 * Checks the static host interface from both sides: calls the game makes go out to whichever
 * backend is installed, and answers come back through the registered handlers. The fixture gives
 * each test a fresh desktop host and handlers that write into answers_, so a test acts and then
 * reads what was recorded. One test swaps in a recording backend to see the outgoing calls; the
 * others use the desktop host or raise answers directly.
 */
#include <thread>

#include "HostFixture.h"
#include "host/HostLoop.h"

namespace hosttest {
namespace {

// A backend that only records what reached it.
class RecordingBackend : public host::HostBackend {
public:
    // Keeps a reference, so the test's vector must outlive the installed backend; the test drops
    // the backend with resetHost before the vector goes out of scope.
    explicit RecordingBackend(std::vector<std::string>& calls) : calls_(calls) {}
    const char* backendName() const override { return "recording"; }
    bool hasMethod(const std::string& name) override { return name == "doPay"; }
    bool doPublishLogin() override {
        calls_.push_back("login");
        return true;
    }
    bool doPublishLogout() override {
        calls_.push_back("logout");
        return true;
    }
    void doGetDeviceIds() override { calls_.push_back("ids"); }
    bool doPay(const std::string& id) override {
        calls_.push_back("pay " + id);
        return true;
    }
    bool doPayGooglePlay(const std::string& id) override {
        calls_.push_back("store " + id);
        return true;
    }
    bool doIsFacebookLoggedIn() override { return true; }
    int doGetApkVersion() override { return 99; }
    void openWebsite(const std::string& url) override { calls_.push_back("web " + url); }
    int sendNotification(const std::string& text, float delay) override {
        // The delay is cut to whole seconds, so 30.f is recorded as "notify n 30".
        calls_.push_back("notify " + text + " " + std::to_string(int(delay)));
        return 5;
    }
    void cancelNotification(int id) override { calls_.push_back("cancel " + std::to_string(id)); }
    void closeApp() override { calls_.push_back("close"); }

private:
    std::vector<std::string>& calls_;
};

TEST_F(HostTest, EveryCallReachesTheInstalledBackend) {
    std::vector<std::string> calls;
    HostActivity::setBackend(std::make_unique<RecordingBackend>(calls));
    // With another backend installed there is no desktop host, so the fixture's desktop() would
    // return null here too.
    EXPECT_EQ(HostActivity::desktop(), nullptr);
    EXPECT_STREQ(HostActivity::backend()->backendName(), "recording");

    HostActivity::doPublishLogin();
    HostActivity::doPublishLogout();
    HostActivity::doGetDeviceIds();
    HostActivity::doPay("o1");
    HostActivity::doPayGooglePlay("p1");
    HostActivity::openWebsite("u");
    EXPECT_EQ(HostActivity::sendNotification("n", 30.f), 5);
    HostActivity::cancelNotification(5);
    HostActivity::closeApp();
    EXPECT_TRUE(HostActivity::doIsFacebookLoggedIn());
    EXPECT_EQ(HostActivity::doGetApkVersion(), 99);
    EXPECT_TRUE(HostActivity::hasMethod("doPay"));
    EXPECT_FALSE(HostActivity::hasMethod("closeApp"));
    // The comparison covers order as well as content; the login, version and hasMethod queries
    // record nothing, so they are checked by their return values alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"login", "logout", "ids", "pay o1", "store p1", "web u", "notify n 30",
                                               "cancel 5", "close"}));

    // Dropping the backend falls back to a fresh desktop host.
    host::resetHost();
    ASSERT_NE(HostActivity::desktop(), nullptr);
    EXPECT_STREQ(HostActivity::backend()->backendName(), "desktop");
}

TEST_F(HostTest, ResetStartsAFreshDesktopHost) {
    HostActivity::openWebsite("a");
    HostActivity::sendNotification("n", 1.f);
    host::resetHost();
    EXPECT_TRUE(desktop()->openedWebsites().empty());
    EXPECT_TRUE(desktop()->notifications().empty());
}

TEST_F(HostTest, BootInstallsTheConfiguredDesktopHost) {
    host::HostConfig config;
    config.assetDir = HOLLIN_ASSET_DIR;
    config.writableDir = writableDir_;
    config.desktopHost.apkVersion = 12;
    config.desktopHost.payment = host::HostOutcome::Cancel;
    host::bootEngine(config);
    // 12 can only come from the config if boot put a new host in place of the one SetUp made.
    EXPECT_EQ(HostActivity::doGetApkVersion(), 12);
    HostActivity::doPay("o");
    // The payment answer is read after one frame, through the recorder installed before the boot.
    pump(1);
    EXPECT_EQ(answers_.pays, std::vector<int>{host::kDesktopStatusCancelled});
}

TEST_F(HostTest, AnswersFromAHostThreadReachTheHandlers) {
    // A real host calls back on a thread of its own; the dispatch must not
    // need the main thread (the game's handlers post to it themselves).
    std::thread hostThread([] {
        host::HostCallbacks::payResult(0);
        host::HostCallbacks::loginResult(3, "", "", "network down", "");
    });
    // The recorders append to answers_ without a lock, so the join must come before the reads.
    hostThread.join();
    EXPECT_EQ(answers_.pays, std::vector<int>{0});
    ASSERT_EQ(answers_.logins.size(), 1u);
    EXPECT_EQ(answers_.logins[0].token, "network down");
}

TEST_F(HostTest, AHandlerMayReplaceHandlersWhileItRuns) {
    int second = 0;
    // The first result runs the outer handler, which only installs the inner one; the second
    // result runs that, so second ends at 1. The dispatch must keep the running handler alive
    // while it is replaced.
    host::HostCallbacks::setPayHandler(
        [&second](int) { host::HostCallbacks::setPayHandler([&second](int) { ++second; }); });
    host::HostCallbacks::payResult(0);
    host::HostCallbacks::payResult(0);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace hosttest
