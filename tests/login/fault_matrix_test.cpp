// Every request of the login flow, from the announcement to the first push
// poll, and of the game flow that follows it up to the main scene, against
// every fault the local game server can script: the flows never crash, never
// ask again sooner than the resend pause, never leave the touch lock or the
// busy indicator on, and either go on to the main scene or end on the login
// screen's failure text with its start buttons working. A second tap on the
// start button while a failed request waits for its resend starts no second
// login. A host that cannot be asked for the social login or the logout
// ends them here, and the start buttons work again. The battle's round,
// score and end requests face the same faults: the battle goes on, or tells
// the player and lets him leave.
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
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "base/CLanguage.h"
#include "shell/GameManage.h"
#include "support/ShellScene.h"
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
            // Returns once the answer has left the server's hold, so that the
            // next frame waits for it to arrive instead of running the game's
            // clock on while the server still counts it as held.
            server_.releaseHeldReplies();
            heldSince_ = -1.f;  // a later hold is timed from its own start
        }
        // The player agrees to bind the guest account to the social one.
        if (agreesToBind())
            for (BaseDialog* dialog : engine::findAllOfType<BaseDialog>(director()->getRunningScene()))
                dialog->clickOK();
    }
    // A tap followed by one of this test's frames (not the fixture's shorter one), so
    // that the request it sends is noted, and answered, on this test's clock.
    bool press(const std::string& path) {
        engine::Node* node = host::findNodeByPath(director()->getRunningScene(), path);
        if (!node || !node->isVisibleInTree()) return false;
        host::tapNode(node);
        frame();
        return !HasFatalFailure();
    }
    // Frames until `done` (false after `seconds` of game time).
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
        if (shown("UpdateLayer/notice")) {
            ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
        }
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
            if (shown("UpdateLayer/notice")) {
                ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
            }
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

// ---------------------------------------------------------------------------
// The battle's requests whose answers the battle screen waits for: the round,
// the event score and the end. A refusal (an empty reply reads as one) and
// "client too old" are final: the request is not sent again, the screen tells
// the player and lets him leave (the round's exit question, the end's
// dialog), and the next login resumes what the server kept. Any other fault
// is sent again after the pause and the battle goes on.

struct BattleStep {
    const char* name;
    const char* path;
    int stage;
    // The round answers that lead to the faulted request (none: the first
    // round is the one faulted), and the answer of a resend.
    std::vector<const char*> rounds;
    const char* resent;
    // What the battle asks next when the resend was answered, and its answer.
    const char* nextPath = nullptr;
    const char* nextAnswer = nullptr;
};

// Every enemy down and the player standing: the wave, or with code 10 the
// battle, is won.
const BattleStep kBattleSteps[] = {
    {"Round", "user/battle_pve1", 80001, {}, nullptr},
    {"Score",
     "user/getscores",
     60101,
     {"1#9#0#0#0#2000|7#1#1000102#1000103#1000104#1#1#1#10", "1#9#0#0#0#2000|7#2#1000101#1000201#1000104#1#1#1#10",
      "1#9#0#0#0#2000|10"},
     "1#300#3",
     "user/endbattle",
     "1#60101#3|5#10#100#0#0"},
    {"End", "user/endbattle", 80001, {"1#9#0#0#0#2000|10"}, "1#80001#1|5#10#100#0#0"},
};

struct BattleFault {
    const char* name;
    devserver::ScriptedReply reply;
    bool final;
};

devserver::ScriptedReply heldReply() {
    devserver::ScriptedReply held{"late"};
    held.hang = true;
    return held;
}

const BattleFault kBattleFaults[] = {
    {"Refusal", {"0#1"}, true},
    {"TooOld", {"3#"}, true},
    {"Empty", {""}, true},
    {"NotFound", {"", 404}, false},
    {"ServerError", {"", 500}, false},
    {"Garbage", {"<html>busy</html>"}, false},
    {"Dropped", {"1#555#pw5%%%", 200, 0, true}, false},
    {"Never", heldReply(), false},
};

struct BattleCell {
    std::string name;
    const BattleStep* step;
    const BattleFault* fault;
};

std::vector<BattleCell> battleCells() {
    std::vector<BattleCell> out;
    for (const BattleStep& step : kBattleSteps)
        for (const BattleFault& fault : kBattleFaults)
            out.push_back({std::string(step.name) + fault.name, &step, &fault});
    return out;
}

class BattleFaultTest : public LoginFramesTest, public ::testing::WithParamInterface<BattleCell> {
protected:
    const char* watchedPath() const override { return GetParam().step->path; }
    void SetUp() override {
        LoginFramesTest::SetUp();
        server_.withState([](devserver::GameState& s) {
            s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
            s.fixedNow = kNoon;
            s.profile["legions"] = "110001,120001,120002,120003$0,0,0,0";
            s.profile["inventory"] = "110001,1,0#120001,1,0#120002,1,0#120003,1,0";
            s.profile["energy"] = "60";
            s.profile["maxEnergy"] = "60";
            s.profile["tutorial"] = "1,2,3,4,6,7";  // no guide takes the hub over
        });
    }
    static NewBattleLayer* layer() { return NewBattleLayer::getInstance(); }
    bool battleState(int state) { return layer()->isRunning() && layer()->getBattleState() == state; }
    // The dialog the battle screen shows on its own top sub-layer, or none.
    BaseDialog* battleDialog() {
        std::vector<BaseDialog*> dialogs = engine::findAllOfType<BaseDialog>(layer()->getLayerByIndex(7));
        return dialogs.empty() ? nullptr : dialogs.front();
    }
    bool toasted(const std::string& text) {
        for (const std::string& t : testsupport::toastTexts())
            if (t == text) return true;
        return false;
    }
    // The login screen again after the game's reset, and the guest once more.
    void nextLogin() {
        GameManage::Self()->resetGame();
        ASSERT_TRUE(framesUntil([&] { return !buttons().empty(); }, 40.f)) << "status " << status();
        ASSERT_TRUE(framesUntil([] { return NewWeb::getInstance()->pendingCount() == 0; }, 30.f));
        if (shown("UpdateLayer/notice")) {
            ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
        }
        ASSERT_TRUE(press("UpdateLayer/buttons/guest"));
    }

    // 12:00 of 2023-11-15 in UTC+8: far from the daily reset.
    static constexpr int64_t kNoon = 1700020800;
};

TEST_P(BattleFaultTest, TheBattleNeverWaitsForAnAnswerThatWillNotCome) {
    const BattleCell& c = GetParam();
    const BattleStep& step = *c.step;
    toTheStartButtons();
    ASSERT_TRUE(press("UpdateLayer/buttons/guest"));
    ASSERT_TRUE(framesUntil([&] { return inGame(); }, 40.f)) << "status " << status();

    for (const char* round : step.rounds) server_.queueReply("user/battle_pve1", devserver::ScriptedReply{round});
    server_.queueReply(step.path, c.fault->reply);
    if (!c.fault->final && step.resent) server_.queueReply(step.path, devserver::ScriptedReply{step.resent});
    if (!c.fault->final && step.nextPath) server_.queueReply(step.nextPath, devserver::ScriptedReply{step.nextAnswer});
    NewBattleData::getInstance()->requestBattleStart(step.stage);
    // The scripted rounds, one card each, then the faulted request.
    for (size_t turn = 0; sent_.empty(); ++turn) {
        ASSERT_LE(turn, step.rounds.size()) << "the faulted request never went out";
        ASSERT_TRUE(framesUntil([&] { return battleState(LS_CHOOSE) || !sent_.empty(); }, 120.f))
            << "turn " << turn << ": state " << layer()->getBattleState();
        if (sent_.empty()) layer()->requestSelectPokerAttack("0");
        frame();
    }

    if (!c.fault->final) {
        // Sent again after the pause; the battle goes on.
        ASSERT_TRUE(framesUntil([&] { return sent_.size() >= 2 && !battleState(LS_WAIT_SERVER); }, 60.f))
            << "asked " << sent_.size() << " times; state " << layer()->getBattleState();
        EXPECT_GE(sent_[1] - sent_[0], NewWeb::kFirstResendPause) << "asked again too soon";
        if (std::string(step.path) == "user/battle_pve1")
            EXPECT_TRUE(framesUntil([&] { return battleState(LS_PLAYBACK) || battleState(LS_CHOOSE); }, 30.f));
        else
            EXPECT_TRUE(
                framesUntil([] { return !engine::findAllOfType<CLayerBattleEndRewardShow>(layer()).empty(); }, 30.f))
                << "the victory screen";
        server_.releaseHeldReplies();
        return;
    }

    // Told, not asked again, and free to leave.
    ASSERT_TRUE(framesUntil([&] { return !battleState(LS_WAIT_SERVER); }, 5.f)) << "the battle waits";
    const std::string failed = CLanguage::Self()->getData("网络请求失败");
    if (std::string(step.path) == "user/battle_pve1") {
        EXPECT_TRUE(toasted(failed));
        EXPECT_TRUE(battleState(LS_CHOOSE)) << "the player chooses again";
        EXPECT_TRUE(layer()->getBattleUI()->isExitButtonShown());
        layer()->exitBattle();  // what the HUD's exit button does
        BaseDialog* question = battleDialog();
        ASSERT_NE(question, nullptr) << "the exit question";
        question->clickOK();
    } else {
        BaseDialog* told = battleDialog();
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->getTextLabel()->getString(), failed);
        told->clickOK();
    }
    ASSERT_TRUE(framesUntil([&] { return onMainPage(); }, 20.f)) << "left for the hub";
    framesFor(2.f);
    EXPECT_EQ(sent_.size(), 1u) << "not asked again";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 0);

    // The next login resumes what the server kept: the battle still running
    // after a refused score or end, none after the round's exit cancelled it.
    nextLogin();
    const bool kept = std::string(step.path) != "user/battle_pve1";
    ASSERT_TRUE(framesUntil(
        [&] { return kept ? WindowManager::Self()->getCurrentScene() == GAME_SCENE_BATTLE : onMainPage(); }, 40.f))
        << "status " << status();
    if (kept) {
        EXPECT_EQ(NewBattleData::getInstance()->getBattleId(), step.stage);
    }
    server_.releaseHeldReplies();
}

INSTANTIATE_TEST_SUITE_P(BattleFlow, BattleFaultTest, ::testing::ValuesIn(battleCells()),
                         testsupport::caseNames(&BattleCell::name));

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
        if (shown("UpdateLayer/notice")) {
            ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
        }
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
