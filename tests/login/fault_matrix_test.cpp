// Every request of the login flow, from the announcement to the first push
// poll, and of the game flow that follows it up to the main scene, against
// every fault the local game server can script: the flows never crash, never
// ask again sooner than the resend pause, never leave the touch lock or the
// busy indicator on, and either go on to the main scene or end on the login
// screen's failure text with its start buttons working.
//
// Frames advance the game clock in steps of 0.05 s; every transfer a frame
// starts is answered before the next frame, so a test sees each request at
// the frame that sent it. A reply that never comes is held by the server
// until the request layer's watchdog has given the request up.
#include <algorithm>

#include "LoginFixture.h"
#include "engine/inspect/Inspect.h"
#include "host/InputScript.h"
#include "hub/MainPage.h"
#include "model/NewWeb.h"
#include "model/PublishManager.h"
#include "model/PushManager.h"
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

enum Fault { Refusal, NotFound, ServerError, Empty, Truncated, Garbage, Dropped, Never, kFaultCount };
const char* const kFaultNames[kFaultCount] = {"Refusal",   "NotFound", "ServerError", "Empty",
                                              "Truncated", "Garbage",  "Dropped",     "Never"};

// What the flow does after the fault, by letter:
//   R  resends after the pause and goes on to the game
//   E  ends on the login screen's failure text, not resent
//   N  goes on to the game without resending the request
//   P  (the push poll) not resent; the next period asks again
//   L  (the social binding) the social login is undone: the game is reset to
//      the login screen, whose start buttons work
struct Step {
    const char* name;
    const char* path;
    const char* earlier;    // the reply of an earlier request to the same path, "" for none
    const char* truncated;  // the step's answer cut short
    const char* outcomes;   // one letter per fault, in the order of Fault
    bool social = false;    // started with the social button by a player who has a guest account
};

const Step kSteps[] = {
    {"Announcement", "user/Getannouncement", "", "1", "NNNNNNNN"},
    {"GuestAccount", "User/CreatUser", "", "1#100001", "ERREERRR"},
    {"Account", "User/CreatUser", "1#555#pw5", "1#555", "ERREERRR"},
    {"BindDevice", "User/binddevice", "", "1", "NNNNNNNN"},
    {"Profile", "User/GetInfo", "", "1#Lord%1%0", "ERREERRR"},
    // The login's first poll gets through; the fault hits the poll the hub
    // sends when its scene is shown.
    {"Poll", "user/push", "1#", "1#", "PRRRRRRP"},
    // An empty or one-character reply reads as a refusal with code 0, which
    // the bind check asks again.
    {"BindCheck", "User/checkfacebook", "", "1", "ERRRRRRR", true},
    // The player agreed to bind the guest account to the social one; a
    // refusal (an empty or one-character reply reads as one) undoes the
    // social login.
    {"Binding", "User/bindingfacebookplayer", "", "1", "LRRLLRRR", true},
    // The game flow, from the parsed profile to the main scene: a refusal is
    // not asked again (the request layer never resends one), and the main
    // scene opens without what it would have brought.
    {"EventInfo", "user/GetActivity", "", "1", "NRRNNRRR"},
    {"EventRank", "user/getuserranknum", "", "1", "NRRNNRRR"},
    {"EventRanking", "user/getrank", "", "1", "NRRNNRRR"},
    {"Recruiting", "User/GetExplore", "", "1", "NRRNNRRR"},
    {"UnfinishedBattle", "User/GetBattle", "", "1", "NRRNNRRR"},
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
            out.push_back({std::string(step.name) + kFaultNames[f], &step, static_cast<Fault>(f), step.outcomes[f]});
    return out;
}

devserver::ScriptedReply faultReply(const Step& step, Fault fault) {
    switch (fault) {
        case Refusal: return {"0#1"};
        case NotFound: return {"", 404};
        case ServerError: return {"", 500};
        case Empty: return {""};
        case Truncated: return {step.truncated};
        case Garbage: return {"<html>busy</html>"};
        case Dropped: return {"1#555#pw5%%%", 200, 0, true};
        case Never: break;
    }
    devserver::ScriptedReply held{"late"};
    held.hang = true;
    return held;
}

class FaultMatrixTest : public LoginTest, public ::testing::WithParamInterface<Cell> {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // The account of the reply that comes before the faulted one.
        server_.withState([](devserver::GameState& s) {
            s.accounts["555"] = devserver::Account{"555", "pw5", "", s.profile};
        });
    }

    // One frame, its transfers answered; notes when the step's path was
    // asked, and lets a held reply go once its request was given up.
    void frame() {
        size_t before = sent_.size();
        ASSERT_TRUE(testsupport::tickAndAnswer(kFrame, [this] { return server_.heldReplies() > 0; }));
        clock_ += kFrame;
        for (size_t n = server_.requestsTo(GetParam().step->path).size(); before < n; ++before) sent_.push_back(clock_);
        if (server_.heldReplies() > 0 && heldSince_ < 0) heldSince_ = clock_;
        if (heldSince_ >= 0 && clock_ - heldSince_ >= kHoldFor) {
            server_.releaseHeldReplies();
            heldSince_ = -1e9f;  // once
        }
        // The player agrees to bind the guest account to the social one.
        for (BaseDialog* dialog : engine::findAllOfType<BaseDialog>(director()->getRunningScene()))
            if (GetParam().step->social) dialog->clickOK();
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

    std::vector<float> sent_;  // game time at which the step's path was asked
    float clock_ = 0.f;
    float heldSince_ = -1.f;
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

}  // namespace
}  // namespace logintest
