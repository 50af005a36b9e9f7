/*
 * Runs a game client against a local server and turns what an answer causes into lines of text in
 * one list, events. SetUp starts the server, writes a server list with its address, stores an
 * account the server knows, completes the publisher login and then attaches the recorders. Bus
 * messages, notifications and the CWeb hooks end in record(), which first adds a line for each new
 * touch release, so the list keeps their order. A test makes a request, calls waitForAnswers() and
 * compares events. TearDown closes transfers before the server and unregisters this object before
 * the engine goes down.
 */
#include "CatalogueFixture.h"

#include <fstream>

#include "engine/engine.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "host/HostLoop.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "model/PublishManager.h"
#include "support/PumpUntil.h"
#include "widgets/CommonUtils.h"

namespace cataloguetest {

const char* const kUserId = "100001";
const char* const kPassword = "s3cret";

namespace {

// Blocks the fixture holds, so that every release the catalogue makes lowers
// the count.
constexpr int kHeldTouchBlocks = 100;

// handleMessage() hears only the ids registered from this list. An id missing here leaves no trace
// in events, so add it before a test expects it.
const int kBusIds[] = {0,  2,  5,  7,  8,  11, 13, 27, 28,  31,  33,  35,  36,  39,  40,  41,  70,  71,  72,  73, 75,
                       76, 77, 78, 84, 85, 86, 87, 93, 100, 101, 102, 103, 104, 105, 107, 108, 109, 110, 111, 112};

// Names must match the sender's spelling exactly, odd forms such as "GoldToCashSucess" included.
const char* const kNotifications[] = {
    "GetInfoSuccess",
    "GetBattle",
    "WEBDATA_LEVY_SUCCESS",
    "WEBDATA_GET_BONUS_ENERGY_SUCCESS",
    "WEBDATA_GET_BONUS_ENERGY_ERROR",
    "recharge_error_message",
    "GoldToCashSucess",
    "GoldToCashError",
    "SetNameSucess",
    "SetNameError",
    "ChangeBattleArray",
    "SkillLevelChange",
    "WEBDATA_MopUp_SUCCESS",
    "WEBDATA_STRATEGY_USE_SUCCESS",
    "WEBDATA_STRATEGY_USE_ERROR",
    "WEB_SelectedPoker_success",
    "WEB_friendAttack_success",
    "WEBDATA_GET_CURRENT_EVENT_MY_RANK",
    "ResetChallenge",
    "GetChallengeInfo",
    "GetChallengeInfoRefused",
};

// Arrays are flattened recursively, so a pair reads "[r-4|0#1#no]". A null object fails each cast
// and comes out as "null", an unknown type as "?".
std::string describe(engine::Ref* object) {
    if (auto* s = dynamic_cast<engine::String*>(object)) return s->getString();
    if (auto* i = dynamic_cast<engine::Integer*>(object)) return std::to_string(i->getValue());
    if (auto* a = dynamic_cast<engine::Array*>(object)) {
        std::string out = "[";
        for (size_t k = 0; k < a->count(); ++k) out += (k ? "|" : "") + describe(a->objectAtIndex(k));
        return out + "]";
    }
    return object ? "?" : "null";
}

std::string join(const std::vector<int>& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
    return out;
}

}  // namespace

void CatalogueFixture::SetUp() {
    EngineTest::SetUp();

    devserver::GameState state;
    state.accounts[kUserId] = devserver::Account{kUserId, kPassword, "", {}};
    server.withState([&](devserver::GameState& s) { s = state; });
    // Port 0 leaves the choice to the system, so baseUrl() is usable for the list below only after
    // this call.
    ASSERT_TRUE(server.start(0));

    {
        // The enclosing block closes the stream, so the list is fully written before anything
        // reads it.
        std::ofstream list(writableDir_ + "server.xml");
        list << "<servers><server server_id=\"1\" name=\"Local\" ip=\"127.0.0.1\" indexURL=\"" << server.baseUrl()
             << "\" checkVerURL=\"\" downloadURL=\"\" status=\"3\"/></servers>";
    }
    engine::FileUtils::getInstance()->addSearchPath(writableDir_, true);
    // Builds "1#100001#s3cret", the same layout as a successful CreatUser reply.
    GameSave::setUserKey(std::string("1#") + kUserId + "#" + kPassword);

    for (int id : kBusIds) EventRegistry::registerListener(id, this);
    for (const char* name : kNotifications) {
        std::string n = name;
        // The callback copies n because the loop's string is gone by the time a notification
        // arrives.
        engine::NotificationCenter::getInstance()->addObserver(
            this, n, [this, n](engine::Ref* object) { record("note " + n + " " + describe(object)); });
    }

    // The host bridge learns the device and the publisher login from the
    // host's answers, as in the game.
    auto& login = HostActivity::desktop()->config().socialLogin;
    // These two come back as the "from" and "token" parameters that the CreatUser row expects.
    login.source = "9";
    login.token = "tok";
    PublishManager* bridge = PublishManager::getInstance();
    bridge->doPublishLogin();
    // The login asks the host for the device ids too: their answer comes first.
    ASSERT_TRUE(testsupport::pumpUntil(
        [bridge] { return bridge->getPublishLoginToken() == "tok" && !bridge->getDeviceId().empty(); }));
    // Replaces the host's ids with fixed ones. Without the wait above, the host's later answer
    // could overwrite them.
    bridge->_JNI_GetDeviceIdCallback("13", "Pixel", "imei-1", "mac-1", "dev-1", "idfa-1", "af-1");

    auto& h = CWeb::hooks();
    h.setUserKey = [this](const std::string& text) { record("userKey " + text); };
    // Reports success at once, which lets account creation go on to userDataAnalysis within the
    // same test.
    h.initUserData = [this](std::function<void(bool)> done) {
        record("initUserData");
        done(true);
    };
    h.userDataAnalysis = [this] { record("userDataAnalysis"); };
    h.resumeChargeTouch = [this] { record("resumeChargeTouch"); };
    h.toast = [this](const std::string& text) { record("toast " + text); };
    h.goBack = [this] { record("goBack"); };
    h.updateGeneralSkill = [this](int a, int b, int c, int d, int e, int f) {
        record("skill " + join({a, b, c, d, e, f}));
    };
    h.updateGeneralSkillErr = [this](int code) { record("skillErr " + std::to_string(code)); };
    h.removeItem = [this](int id, int n) { record("removeItem " + join({id, n})); };
    h.battleRequestCallback = [this](int kind, const WebResponseInfo& r) {
        record("battle " + std::to_string(kind) + " " + std::to_string(r.type) + " " + r.raw);
    };
    CommonUtils::resetTouchLock();
    for (int i = 0; i < kHeldTouchBlocks; ++i) CommonUtils::blockTouch();
    // Read after the blocks are taken, since releases are measured as a drop from this value.
    touchBase_ = CommonUtils::getTouchBlockCount();
    releasesSeen_ = 0;
}

void CatalogueFixture::TearDown() {
    // The client's kept-alive connections close first, so the server's stop
    // does not wait for them to time out.
    host::stopTransfers();
    server.stop();
    // Listeners and observers point at this object and must not outlive it.
    EventRegistry::removeListenerEverywhere(this);
    if (engine::NotificationCenter::getInstance()) engine::NotificationCenter::getInstance()->removeAllObservers(this);
    EngineTest::TearDown();
}

void CatalogueFixture::handleMessage(int id, std::string payload) {
    record("bus " + std::to_string(id) + " " + payload);
}

void CatalogueFixture::record(const std::string& event) {
    noteTouchReleases();
    events.push_back(event);
}

// With a base of 100, a count of 98 and one release already seen, this adds one line. A count
// above the base gives a negative number and adds nothing.
void CatalogueFixture::noteTouchReleases() {
    for (int released = touchBase_ - CommonUtils::getTouchBlockCount(); releasesSeen_ < released; ++releasesSeen_)
        events.push_back("resumeTouch");
}

// An empty queue alone could also mean that nothing was sent yet, so the server's request count is
// checked too. That count is a lower bound; tests check the exact number themselves. The last call
// to noteTouchReleases() catches releases that no later event would bring in.
bool CatalogueFixture::waitForAnswers(const std::string& path, size_t requests, float dt) {
    bool answered = testsupport::pumpUntil(
        [&] { return NewWeb::getInstance()->pendingCount() == 0 && server.requestsTo(path).size() >= requests; }, 5.0,
        dt);
    noteTouchReleases();
    return answered;
}

// Works on a copy, so tests can still check "userid" and "key" on the request itself.
std::map<std::string, std::string> CatalogueFixture::callerParams(const devserver::ReceivedRequest& request) {
    auto params = request.params;
    for (const char* k : {"userid", "pwd", "clientver", "key"}) params.erase(k);
    return params;
}

}  // namespace cataloguetest
