// Every request of the login flow, from the announcement to the first push
// poll, and of the game flow that follows it up to the main scene, against
// every fault the local game server can script: the flows never crash, never
// ask again sooner than the resend pause, never leave the touch lock or the
// busy indicator on, and either go on to the main scene or end on the login
// screen's failure text with its start buttons working. The battle's round,
// score and end requests face the same faults: the battle goes on, or tells
// the player and lets him leave.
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
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "base/CLanguage.h"
#include "shell/GameManage.h"
#include "support/ShellScene.h"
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

// Frames of the flow against the server's scripted faults: `path_` is the
// request whose sends the flow notes, `social_` agrees to the social binding.
class FaultFlowTest : public LoginTest {
protected:
    // One frame, its transfers answered; notes when the step's path was
    // asked, and lets a held reply go once its request was given up.
    void frame() {
        size_t before = sent_.size();
        ASSERT_TRUE(testsupport::tickAndAnswer(kFrame, [this] { return server_.heldReplies() > 0; }));
        clock_ += kFrame;
        for (size_t n = server_.requestsTo(path_).size(); before < n; ++before) sent_.push_back(clock_);
        if (server_.heldReplies() > 0 && heldSince_ < 0) heldSince_ = clock_;
        if (heldSince_ >= 0 && clock_ - heldSince_ >= kHoldFor) {
            server_.releaseHeldReplies();
            heldSince_ = -1e9f;  // once
        }
        // The player agrees to bind the guest account to the social one.
        for (BaseDialog* dialog : engine::findAllOfType<BaseDialog>(director()->getRunningScene()))
            if (social_) dialog->clickOK();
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
        if (shown("UpdateLayer/notice")) ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
    }

    std::string path_;
    bool social_ = false;
    std::vector<float> sent_;  // game time at which the step's path was asked
    float clock_ = 0.f;
    float heldSince_ = -1.f;
};

class FaultMatrixTest : public FaultFlowTest, public ::testing::WithParamInterface<Cell> {
protected:
    void SetUp() override {
        FaultFlowTest::SetUp();
        path_ = GetParam().step->path;
        social_ = GetParam().step->social;
        // The account of the reply that comes before the faulted one.
        server_.withState([](devserver::GameState& s) {
            s.accounts["555"] = devserver::Account{"555", "pw5", "", s.profile};
        });
    }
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

class BattleFaultTest : public FaultFlowTest, public ::testing::WithParamInterface<BattleCell> {
protected:
    void SetUp() override {
        FaultFlowTest::SetUp();
        path_ = GetParam().step->path;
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
        if (shown("UpdateLayer/notice")) ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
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
    if (kept) EXPECT_EQ(NewBattleData::getInstance()->getBattleId(), step.stage);
    server_.releaseHeldReplies();
}

INSTANTIATE_TEST_SUITE_P(BattleFlow, BattleFaultTest, ::testing::ValuesIn(battleCells()),
                         testsupport::caseNames(&BattleCell::name));

}  // namespace
}  // namespace logintest
