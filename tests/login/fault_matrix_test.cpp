// Every request of the login flow, from the announcement to the first push
// poll, and of the game flow that follows it up to the main scene, against
// every fault the local game server can script: the flows never crash, never
// ask again sooner than the resend pause, never leave the touch lock or the
// busy indicator on, and either go on to the main scene or end on the login
// screen's failure text with its start buttons working. A second tap on the
// start button while a failed request waits for its resend starts no second
// login. A host that cannot be asked for the social login or the logout
// ends them here, and the start buttons work again.
//
// Frames advance the game clock in steps of 0.05 s; every transfer a frame
// starts is answered before the next frame (only the replies the server
// holds stay out), so a test sees each request at the frame that sent it,
// however slow the machine. A reply that never comes is held by the server
// until the request layer's watchdog has given the request up.
#include <algorithm>

#include "LoginFixture.h"
#include "engine/inspect/Inspect.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "host/InputScript.h"
#include "hub/MainPage.h"
#include "model/NewWeb.h"
#include "model/PublishManager.h"
#include "model/PushManager.h"
#include "engine/network/HttpClient.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerLoading.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/Journal.h"
#include "support/PumpUntil.h"
#include "widgets/CommonUtils.h"

namespace logintest {
namespace {

constexpr float kFrame = 0.05f;
// The held reply goes once the watchdog gave its request up, before the
// resend's pause ends.
constexpr float kHoldFor = NewWeb::kRequestTimeout + 0.2f;

enum Fault { Refusal, NotFound, ServerError, Empty, Truncated, Garbage, Dropped, Never, DoubleTap, kFaultCount };
const char* const kFaultNames[kFaultCount] = {"Refusal", "NotFound", "ServerError", "Empty",    "Truncated",
                                              "Garbage", "Dropped",  "Never",       "DoubleTap"};

// What the flow does after the fault, by letter:
//   R  resends after the pause and goes on to the game
//   E  ends on the login screen's failure text, not resent
//   N  goes on to the game without resending the request
//   P  (the push poll) not resent; the next period asks again
//   L  (the social binding) the social login is undone: the game is reset to
//      the login screen, whose start buttons work
//   D  (a server error, then a tap on the start button during the resend's
//      pause) resends once after the pause; the tap starts no second login
//   -  no cell
struct Step {
    const char* name;
    const char* path;
    const char* earlier;    // the reply of an earlier request to the same path, "" for none
    const char* truncated;  // the step's answer cut short
    const char* outcomes;   // one letter per fault, in the order of Fault
    bool social = false;    // started with the social button by a player who has a guest account
};

const Step kSteps[] = {
    {"Announcement", "user/Getannouncement", "", "1", "NNNNNNNN-"},
    {"GuestAccount", "User/CreatUser", "", "1#100001", "ERREERRRD"},
    {"Account", "User/CreatUser", "1#555#pw5", "1#555", "ERREERRRD"},
    {"BindDevice", "User/binddevice", "", "1", "NNNNNNNN-"},
    {"Profile", "User/GetInfo", "", "1#Lord%1%0", "ERREERRRD"},
    // The login's first poll gets through; the fault hits the poll the hub
    // sends when its scene is shown (the login screen has gone by then).
    {"Poll", "user/push", "1#", "1#", "PRRRRRRP-"},
    // An empty or one-character reply reads as a refusal with code 0, which
    // the bind check asks again.
    {"BindCheck", "User/checkfacebook", "", "1", "ERRRRRRRD", true},
    // The player agreed to bind the guest account to the social one; a
    // refusal (an empty or one-character reply reads as one) undoes the
    // social login.
    {"Binding", "User/bindingfacebookplayer", "", "1", "LRRLLRRRD", true},
    // The game flow, from the parsed profile to the main scene: a refusal is
    // not asked again (the request layer never resends one), and the main
    // scene opens without what it would have brought.
    // The event requests hold nothing up: the main scene has replaced the
    // login screen before their resends are due.
    {"EventInfo", "user/GetActivity", "", "1", "NRRNNRRR-"},
    {"EventRank", "user/getuserranknum", "", "1", "NRRNNRRR-"},
    {"EventRanking", "user/getrank", "", "1", "NRRNNRRR-"},
    {"Recruiting", "User/GetExplore", "", "1", "NRRNNRRRD"},
    {"UnfinishedBattle", "User/GetBattle", "", "1", "NRRNNRRRD"},
};

struct Cell {
    std::string name;
    const Step* step;
    Fault fault;
    char outcome;
};

std::vector<Cell> cells() {
    std::vector<Cell> out;
    for (const Step& step : kSteps)
        for (int f = 0; f < kFaultCount; ++f)
            if (step.outcomes[f] != '-')
                out.push_back(
                    {std::string(step.name) + kFaultNames[f], &step, static_cast<Fault>(f), step.outcomes[f]});
    return out;
}

devserver::ScriptedReply faultReply(const Step& step, Fault fault) {
    switch (fault) {
        case Refusal: return {"0#1"};
        case NotFound: return {"", 404};
        case ServerError:
        case DoubleTap: return {"", 500};
        case Empty: return {""};
        case Truncated: return {step.truncated};
        case Garbage: return {"<html>busy</html>"};
        case Dropped: return {"1#555#pw5%%%", 200, 0, true};
        case Never:
        case kFaultCount: break;
    }
    devserver::ScriptedReply held{"late"};
    held.hang = true;
    return held;
}

// The login flow on frames of the game clock, with the request path a test
// watches.
class LoginFramesTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // The account of the reply that comes before the faulted one.
        server_.withState([](devserver::GameState& s) {
            s.accounts["555"] = devserver::Account{"555", "pw5", "", s.profile};
        });
    }
    // The path whose requests sent_ notes.
    virtual const char* watchedPath() const = 0;
    // Whether the player agrees to every question the bind check asks.
    virtual bool agreesToBind() const { return false; }

    // One frame, its transfers answered (all but those the server holds);
    // notes when the watched path was asked, and lets a held reply go once
    // its request was given up.
    void frame() {
        size_t before = sent_.size();
        ASSERT_TRUE(testsupport::tickAndAnswer(
            kFrame, [this] { return engine::HttpClient::getInstance()->pendingCount() <= server_.heldReplies(); }));
        clock_ += kFrame;
        for (size_t n = server_.requestsTo(watchedPath()).size(); before < n; ++before) sent_.push_back(clock_);
        if (server_.heldReplies() > 0 && heldSince_ < 0) heldSince_ = clock_;
        if (heldSince_ >= 0 && clock_ - heldSince_ >= kHoldFor) {
            server_.releaseHeldReplies();
            heldSince_ = -1e9f;  // once
        }
        // The player agrees to bind the guest account to the social one.
        if (agreesToBind())
            for (BaseDialog* dialog : engine::findAllOfType<BaseDialog>(director()->getRunningScene()))
                dialog->clickOK();
    }
    // Frames until `done` (false after `seconds` of game time).
    // A tap followed by one of this test's frames (not the fixture's shorter one), so
    // that the request it sends is noted, and answered, on this test's clock.
    bool press(const std::string& path) {
        engine::Node* node = host::findNodeByPath(director()->getRunningScene(), path);
        if (!node || !node->isVisibleInTree()) return false;
        host::tapNode(node);
        frame();
        return !HasFatalFailure();
    }
    bool framesUntil(const std::function<bool()>& done, float seconds) {
        for (float end = clock_ + seconds; clock_ < end;) {
            if (done()) return true;
            frame();
            if (HasFatalFailure()) return false;
        }
        return done();
    }
    void framesFor(float seconds) {
        framesUntil([] { return false; }, seconds);
    }
    bool inGame() { return !testsupport::journal("GameManage::userDataAnalysis").empty() && onMainPage(); }
    bool onMainPage() {
        WindowManager* windows = WindowManager::Self();
        return windows->getCurrentScene() == GAME_SCENE_MAIN && windows->getRunScene() &&
               !engine::findAllOfType<MainPage>(windows->getRunScene()).empty();
    }
    bool pollsAgain() {
        PushManager* push = PushManager::hasInstance() ? PushManager::getInstance() : nullptr;
        return push && push->isRunning() && !push->isResendPending() && sent_.size() >= 2;
    }

    // The login screen after its check, the announcement answered (or given up).
    void toTheStartButtons() {
        boot();
        ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
        ASSERT_TRUE(framesUntil([] { return NewWeb::getInstance()->pendingCount() == 0; }, 30.f));
        if (shown("UpdateLayer/notice")) ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
    }

    std::vector<float> sent_;  // game time at which the watched path was asked
    float clock_ = 0.f;
    float heldSince_ = -1.f;
};

class FaultMatrixTest : public LoginFramesTest, public ::testing::WithParamInterface<Cell> {
protected:
    const char* watchedPath() const override { return GetParam().step->path; }
    bool agreesToBind() const override { return GetParam().step->social; }
};

TEST_P(FaultMatrixTest, TheFlowGoesOnOrEndsVisibly) {
    const Cell& c = GetParam();
    const Step& step = *c.step;
    const size_t faulted = *step.earlier ? 1 : 0;  // the index of the faulted request among the path's
    if (*step.earlier) server_.queueReply(step.path, step.earlier);
    server_.queueReply(step.path, faultReply(step, c.fault));

    toTheStartButtons();
    if (step.social) PublishManager::getInstance()->setGuestData("1#555#pw5");
    ASSERT_TRUE(press(step.social ? "UpdateLayer/buttons/social" : "UpdateLayer/buttons/guest"));
    const bool isPoll = std::string(step.path) == "user/push";
    switch (c.outcome) {
        case 'R':
        case 'P':
            ASSERT_TRUE(
                framesUntil([&] { return inGame() && sent_.size() >= faulted + 2 && (!isPoll || pollsAgain()); }, 60.f))
                << "asked " << sent_.size() << " times; status " << status();
            ASSERT_GE(sent_.size(), faulted + 2);
            EXPECT_GE(sent_[faulted + 1] - sent_[faulted], c.outcome == 'P' ? 10.f - kFrame : NewWeb::kFirstResendPause)
                << "asked again too soon";
            break;
        case 'N':
            ASSERT_TRUE(framesUntil([&] { return inGame(); }, 40.f)) << "status " << status();
            framesFor(2.f);
            EXPECT_EQ(sent_.size(), faulted + 1) << "not asked again";
            break;
        case 'E':
            ASSERT_TRUE(framesUntil([&] { return status() == "Login failed"; }, 40.f)) << "status " << status();
            framesFor(2.f);
            EXPECT_EQ(sent_.size(), faulted + 1) << "not asked again";
            EXPECT_FALSE(inGame());
            EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
            EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0);
            // The start buttons work again, and the next try gets through.
            ASSERT_TRUE(press("UpdateLayer/buttons/guest"));
            ASSERT_TRUE(framesUntil([&] { return inGame(); }, 40.f)) << "status " << status();
            break;
        case 'D': {
            const std::string start = step.social ? "UpdateLayer/buttons/social" : "UpdateLayer/buttons/guest";
            // The failure came, its resend waits for the pause: the player taps again.
            ASSERT_TRUE(framesUntil(
                [&] { return sent_.size() == faulted + 1 && NewWeb::getInstance()->waitingResends() > 0; }, 40.f))
                << "status " << status();
            engine::Node* button = host::findNodeByPath(director()->getRunningScene(), start);
            ASSERT_TRUE(button && button->isVisibleInTree()) << "the start button is shown during the pause";
            host::tapNode(button);
            ASSERT_TRUE(framesUntil([&] { return inGame() && sent_.size() >= faulted + 2; }, 60.f))
                << "asked " << sent_.size() << " times; status " << status();
            framesFor(2.f);
            // A guest login asks for the account twice, a social one once.
            const bool account = std::string(step.path) == "User/CreatUser";
            const size_t accounts = (step.social ? 1u : 2u) + (account ? 1u : 0u);
            EXPECT_EQ(server_.requestsTo("User/CreatUser").size(), accounts) << "one login";
            EXPECT_EQ(sent_.size(), account ? accounts : faulted + 2) << "asked again by the resend only";
            EXPECT_EQ(server_.requestsTo("User/GetBattle").size(),
                      std::string(step.path) == "User/GetBattle" ? 2u : 1u);
            break;
        }
        case 'L':
            ASSERT_TRUE(framesUntil([&] { return !testsupport::journal("GameManage::resetGame").empty(); }, 40.f))
                << "status " << status();
            ASSERT_TRUE(framesUntil([&] { return !buttons().empty(); }, 40.f)) << "status " << status();
            framesFor(2.f);
            EXPECT_EQ(sent_.size(), faulted + 1) << "not asked again";
            EXPECT_FALSE(inGame());
            // The login screen shows the announcement again; its button gives the touches back.
            if (shown("UpdateLayer/notice")) ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
            ASSERT_TRUE(press("UpdateLayer/buttons/guest"));
            ASSERT_TRUE(framesUntil([&] { return inGame(); }, 40.f)) << "status " << status();
            break;
    }
    // A request still out (a held reply, with the game going on beside it)
    // keeps the busy indicator until the watchdog gives it up.
    ASSERT_TRUE(framesUntil([] { return NewWeb::getInstance()->pendingCount() == 0; }, 30.f));
    // The switch to the hub holds its own lock until the hub's scene is shown
    // (the loading page's minimum); a lock a failure left behind never goes.
    EXPECT_TRUE(framesUntil([] { return CommonUtils::getTouchBlockCount() == 0; }, 5.f))
        << "the touch lock is released (count " << CommonUtils::getTouchBlockCount() << ")";
    EXPECT_EQ(CLayerLoading::Self()->getOpenCount(), 0) << "the busy indicator is closed";
    EXPECT_EQ(testsupport::journal("GameManage::userDataAnalysis").size(), 1u) << "the game starts once";
    server_.releaseHeldReplies();
}

INSTANTIATE_TEST_SUITE_P(LoginFlow, FaultMatrixTest, ::testing::ValuesIn(cells()), testsupport::caseNames(&Cell::name));

// A host that cannot be asked (it lacks the method, or the call fails in it)
// never answers. A social login it cannot be asked for fails at once, with
// the failure dialog; a logout it cannot be asked for (the player declined
// the binding) happens here and resets the game. Either way the start buttons
// work again and the next login gets in.
struct HostCell {
    const char* name;
    const char* missing;  // the host method the host lacks
    bool resets;          // the game goes back to a new login screen
    const char* next;     // the start button of the next login
};

class HostFaultTest : public LoginFramesTest, public ::testing::WithParamInterface<HostCell> {
protected:
    const char* watchedPath() const override { return "User/CreatUser"; }
    bool tapDialog(const char* button) {
        engine::Node* node = host::findNodeByPath(director()->getRunningScene(), std::string("BaseDialog/") + button);
        if (!node || !node->isVisibleInTree()) return false;
        host::tapNode(node);
        framesFor(0.5f);  // the dialog closes with its shrink
        return !HasFatalFailure();
    }
};

TEST_P(HostFaultTest, TheLoginEndsAndTheButtonsWorkAgain) {
    const HostCell& c = GetParam();
    toTheStartButtons();
    HostActivity::desktop()->config().missingMethods = {c.missing};
    PublishManager::getInstance()->setGuestData("1#555#pw5");
    ASSERT_TRUE(press("UpdateLayer/buttons/social"));
    if (c.resets) {
        // Asked to bind the guest account to the social one, the player declines.
        ASSERT_TRUE(framesUntil([&] { return shown("BaseDialog/cancel"); }, 20.f)) << "status " << status();
        ASSERT_TRUE(tapDialog("cancel"));
        ASSERT_TRUE(framesUntil([&] { return !testsupport::journal("GameManage::resetGame").empty(); }, 20.f))
            << "the logout happens without the host's answer";
        ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); })) << "status " << status();
        ASSERT_TRUE(framesUntil([] { return NewWeb::getInstance()->pendingCount() == 0; }, 30.f));
        if (shown("UpdateLayer/notice")) ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
    } else {
        ASSERT_TRUE(framesUntil([&] { return status() == "Login failed"; }, 20.f)) << "status " << status();
        ASSERT_TRUE(tapDialog("ok")) << "the failure dialog";
    }
    EXPECT_FALSE(inGame());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    ASSERT_TRUE(press(std::string("UpdateLayer/buttons/") + c.next)) << ::testing::PrintToString(buttons());
    // A social login asks again whether to bind the guest account: this time the player agrees.
    if (std::string(c.next) == "social") {
        ASSERT_TRUE(framesUntil([&] { return shown("BaseDialog/ok"); }, 20.f)) << "status " << status();
        ASSERT_TRUE(tapDialog("ok"));
    }
    ASSERT_TRUE(framesUntil([&] { return inGame(); }, 40.f)) << "status " << status();
    EXPECT_EQ(testsupport::journal("GameManage::userDataAnalysis").size(), 1u) << "the game starts once";
}

// The host still takes the player for logged in to the social network after a
// logout it never heard of: the login screen offers the social login alone.
const HostCell kHostCells[] = {
    {"LoginNotOffered", "doPublishLogin", false, "guest"},
    {"LogoutNotOffered", "doPublishLogout", true, "social"},
};
INSTANTIATE_TEST_SUITE_P(Host, HostFaultTest, ::testing::ValuesIn(kHostCells), testsupport::caseNames(&HostCell::name));

}  // namespace
}  // namespace logintest
