// Strategies on the battle screen against the local game server: a campaign
// stage is started, the strategy bar lists the loadout, and each window is
// opened as the bar's dialog opens it, used with taps on its slots, cells and
// buttons, answered by the server, and checked on the hand, the SP, the
// window stack and the touch lock. Refusals and the close button too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "data/CSkillData.h"
#include "engine/engine.h"
#include "host/InputScript.h"
#include "model/CStrategyConfig.h"
#include "model/NewWeb.h"
#include "newBattle/CLayerBattleStrategySelect.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "newBattle/PokerSelectWindow.h"
#include "newBattle/StrategyManager.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerLoading.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"
#include "widgets/CommonUtils.h"
#include "base/Singleton.h"

namespace battletest {
namespace {

// Length of one simulated frame. The step helpers below count time in these frames, not on the
// clock.
constexpr float kFrame = 1.f / 30.f;

// Expected toasts are looked up through the same language table as the game's own, so a test names
// the key and not the displayed wording.
std::string text(const char* key) { return CLanguage::Self()->getData(key); }

// Brings up a battle that waits for the player's choice with 100 SP on client and server, and
// records the touch lock and window counts at that point. Tests compare with those baselines to
// show that a strategy gives back what it took.
class StrategySceneTest : public BattleServerTest {
protected:
    // The order matters: friends and loadout are in place before the battle is requested, and the
    // baselines are read last, once the hand has settled, so that locks or windows used while
    // starting do not count.
    void SetUp() override {
        BattleServerTest::SetUp();
        showBattleScene();
        // Two friends with legions of their own.
        server.withState([](devserver::GameState& s) {
            for (const char* id : {"100007", "100008"}) {
                devserver::Account friendAccount{id, "pw", "", {}};
                friendAccount.profile = {{"legions", "110003,120001,0,0$0,0,0,0$0,0,0,0"},
                                         {"focusLegion", "0"},
                                         {"name", std::string("friend") + id},
                                         {"level", "12"}};
                s.accounts[id] = friendAccount;
            }
        });
        // The loadout: counselor 190003 (special strategy 152001) and four strategies.
        CStrategyConfig::Self()->initWithConfigInfo("190003,151001,151002,151003,151004");
        CStrategyConfig::Self()->setCurConfig("190003");
        StrategyManager::Self();
        // The callback writes into this fixture, so TearDown has to remove the observer before the
        // fixture goes away. Payloads that are not an Integer are ignored.
        engine::NotificationCenter::getInstance()->addObserver(this, "PokerATKChange", [this](engine::Ref* o) {
            if (auto* type = dynamic_cast<engine::Integer*>(o)) types_.push_back(type->getValue());
        });
        data()->requestBattleStart(10101);
        ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 1));
        ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }, 20.f));
        stepFor(1.f);  // the hand settles
        // Sets a known SP after the battle has started, so the costs in the tests can be worked
        // out from 100.
        setSP(100);
        locks_ = CommonUtils::getTouchBlockCount();
        windows_ = WindowManager::Self()->getWindowStackCount();
        testsupport::clearToasts();
    }
    // The observer goes first, so that nothing posted while the battle is torn down reaches
    // types_.
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        BattleServerTest::TearDown();
    }

    static NewBattleLayer* layer() { return NewBattleLayer::getInstance(); }
    static CPokerManager* hand() { return layer()->getPokerManager(); }
    static CLayerBattleStrategySelect* bar() { return layer()->getBattleUI()->getStrategyBar(); }
    // Checks before each frame and once more after the last, so a condition that already holds
    // costs no frame and one met by the final frame still counts. It only ticks the game; answers
    // from the server are awaited with waitForAnswers.
    bool stepUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0.f; t < seconds; t += kFrame) {
            if (done()) return true;
            director()->tick(kFrame);
        }
        return done();
    }
    void stepFor(float seconds) {
        // A condition that never holds makes the loop use up the whole time.
        stepUntil([] { return false; }, seconds);
    }
    // The battle's SP on both sides.
    void setSP(int sp) {
        // Client and server keep separate SP values. Setting just one of them makes the two
        // disagree, which the refusal test does on purpose.
        data()->setCurrentSP(sp);
        server.withState([sp](devserver::GameState& s) { s.battles[kUserId].sp = sp; });
    }
    int serverSP() {
        int sp = 0;
        server.withState([&sp](devserver::GameState& s) { sp = s.battles[kUserId].sp; });
        return sp;
    }
    // Writes each card as index:troop,general,value, exactly as clientHand does, so the two lists
    // can be compared directly, order included.
    std::vector<std::string> serverHand() {
        std::vector<std::string> out;
        server.withState([&out](devserver::GameState& s) {
            for (const auto& c : s.battles[kUserId].hand)
                out.push_back(std::to_string(c.index) + ":" + std::to_string(c.troop) + "," +
                              std::to_string(c.general) + "," + std::to_string(c.value));
        });
        return out;
    }
    static std::vector<std::string> clientHand() {
        std::vector<std::string> out;
        for (const auto& c : hand()->getPorkerList())
            out.push_back(std::to_string(c->getIndex()) + ":" + std::to_string(c->getTroopID()) + "," +
                          std::to_string(c->getPokerData().generalId) + "," + std::to_string(c->getValue()));
        return out;
    }
    // A position is the place in the row, while getIndex is the number the server knows the card
    // by. Windows are tapped by position and requests carry indexes, so the tests convert between
    // them through this.
    static CPoker* slot(int position) { return hand()->getPokerForLocation(position); }
    // A node's position is given in its parent's space, so the conversion goes through the parent,
    // and a detached node cannot be tapped. A failed assertion leaves only this helper, and the
    // calling test runs on.
    void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParent(), nullptr);
        director()->getTouchDispatcher()->tap(node->getParent()->convertToWorldSpace(node->getPosition()));
        pump(1, kFrame);
    }
    void tapNamed(engine::Node* root, const std::string& name) { tapNode(engine::findByName(root, name)); }
    // The bar's dialog confirmed: the strategy's window (none for panel 0).
    template <class Window>
    Window* open(int id) {
        // Goes straight to the use, without the bar's confirmation dialog. The window is looked up
        // one frame later at the top of the current scene's stack. The result is null if the stack
        // is empty or if the top window is of another type.
        bar()->useStrategy(id);
        pump(1, kFrame);
        auto& stack = WindowManager::Self()->getWindowStack(WindowManager::Self()->getCurrentScene());
        return stack.empty() ? nullptr : dynamic_cast<Window*>(stack.back()->getWindow());
    }
    void tapSlots(PokerSelectWindow* window, const std::vector<int>& slots) {
        for (int s : slots) tapNamed(window, "handSlot" + std::to_string(s));
    }
    size_t windowCount() const { return WindowManager::Self()->getWindowStackCount(); }
    // The last request to a path, as the server decoded it.
    std::map<std::string, std::string> lastParams(const std::string& path) {
        // Without a request the map is empty, so at() on it throws and operator[] gives an empty
        // string.
        auto requests = server.requestsTo(path);
        return requests.empty() ? std::map<std::string, std::string>() : requests.back().params;
    }

    // Values carried by the "PokerATKChange" notifications, oldest first. The list also fills
    // while the battle starts, so a test clears it before the step it wants to watch.
    std::vector<int> types_;
    int locks_ = 0;
    size_t windows_ = 0;
};

TEST_F(StrategySceneTest, TheBarListsTheLoadoutTheCounselorsStrategyAndTheFriendAssistAndOpensOnTheButton) {
    ASSERT_NE(bar(), nullptr);
    // The order is part of the check: the four strategies of the loadout, then the counselor's own
    // 152001, then the friend assist 153001, which the loadout does not name.
    EXPECT_EQ(bar()->getStrategyIds(), (std::vector<int>{151001, 151002, 151003, 151004, 152001, 153001}));
    EXPECT_EQ(bar()->getAvatars().size(), 6u);
    EXPECT_FALSE(bar()->isOpen());
    EXPECT_FALSE(bar()->getBarNode()->isVisible());
    // The same button opens and closes the bar, and the 0.2 seconds after each press let the bar
    // finish changing before its state is read.
    layer()->getBattleUI()->clickStrategy();
    stepFor(0.2f);
    EXPECT_TRUE(bar()->isOpen());
    EXPECT_FLOAT_EQ(bar()->getBarNode()->getScaleX(), 1.f);
    layer()->getBattleUI()->clickStrategy();
    stepFor(0.2f);
    EXPECT_FALSE(bar()->isOpen());
    EXPECT_FALSE(bar()->getBarNode()->isVisible());
}

TEST_F(StrategySceneTest, TheBarAsksOnlyWhenTheSPCoversTheCostAndTheFriendAssistOncePerBattle) {
    struct Case {
        int sp;
        int id;
        bool friendFired;
        const char* toast;  // null: the confirmation dialog opens
    };
    // The costs are tested at their edge: 20 SP is enough for 151001 and 19 is not, 30 is enough
    // for 153001 and 29 is not. The last row has SP to spare, so only the used-up friend assist
    // can refuse it.
    const Case cases[] = {
        {20, 151001, false, nullptr},                                     // cost 20
        {19, 151001, false, "计策值不足"}, {30, 153001, false, nullptr},  // cost 30
        {29, 153001, false, "计策值不足"}, {100, 153001, true, "一场战斗只能使用1次"},
    };
    engine::Node* dialogs = layer()->getLayerByIndex(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.sp));
        testsupport::clearToasts();
        // A dialog opened by an earlier row would still be there and be counted for this one.
        for (BaseDialog* d : engine::findAllOfType<BaseDialog>(dialogs)) d->removeFromParent();
        // Only the client's SP is set, since the bar decides before anything is sent to the
        // server.
        data()->setCurrentSP(c.sp);
        data()->setFriendAttackFired(c.friendFired);
        bar()->postSelectedStrategy(c.id);
        const size_t shown = engine::findAllOfType<BaseDialog>(dialogs).size();
        if (c.toast) {
            EXPECT_EQ(shown, 0u);
            EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{text(c.toast)});
        } else {
            EXPECT_EQ(shown, 1u);
            EXPECT_TRUE(testsupport::toastTexts().empty());
        }
    }
}

// A strategy used as a script gives it, by the names of what it presses: the
// strategy button, the strategy on the bar, then OK on its question.
TEST_F(StrategySceneTest, AScriptedUseConfirmsTheQuestion) {
    // The waits are part of the script: the bar needs time to open before its strategy can be
    // pressed, and the dialog has to exist before its OK button can be found.
    std::vector<host::InputCommand> commands;
    std::string error;
    ASSERT_TRUE(
        host::parseInputScript("tap strategyButton; wait 0.5; tap strategy151001; wait-for BaseDialog/ok 5;"
                               "wait 0.5; tap BaseDialog/ok",
                               commands, &error))
        << error;
    host::InputScriptPlayer input(std::move(commands));
    input.start();
    // The player is finished when its last tap is made, which is earlier than the server's answer.
    // That is why the answer is awaited separately below.
    ASSERT_TRUE(stepUntil([&] { return input.finished(); }, 10.f));
    EXPECT_FALSE(input.failed());
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    EXPECT_EQ(lastParams("user/Sp")["itemid"], "151001");
    // 151001 costs 20, so 100 becomes 80.
    EXPECT_EQ(data()->getCurrentSP(), 80);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
}

TEST_F(StrategySceneTest, AnImmediateUseIsRefusedWithItsToastsAndThenApplied) {
    // Puts both sides at 10, after which the next line raises the client alone. The client then
    // lets the use through and the refusal has to come from the server.
    setSP(10);
    data()->setCurrentSP(100);  // the client believes it has enough; the server knows better
    // Checked before any frame runs: the refusal may be delivered on the very next one.
    bar()->useStrategy(151001);
    EXPECT_GT(CommonUtils::getTouchBlockCount(), locks_);
    EXPECT_EQ(StrategyManager::Self()->getPendingUseLocks(), 1);
    pump(1, kFrame);
    EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), windows_) << "panel 0 opens no window";
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    const auto params = lastParams("user/Sp");
    // The friend parameter belongs to the friend assist alone and must be absent here, not merely
    // empty. The list and the number are sent even though this strategy uses neither.
    EXPECT_EQ(params.count("friend"), 0u);
    for (const auto& [key, value] :
         std::map<std::string, std::string>{{"itemid", "151001"}, {"list", ""}, {"num", "0"}})
        EXPECT_EQ(params.count(key) ? params.at(key) : "(none)", value) << key;
    // A refusal shows two toasts in this order: the text for the code, then the bare code.
    EXPECT_EQ(testsupport::toastTexts(), (std::vector<std::string>{text("sp不足"), "4"}));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_) << "the refusal lifts the use's lock";
    EXPECT_EQ(data()->getCurrentSP(), 100);

    // Brings both sides back in step, so the second use is refused by neither.
    setSP(100);
    open<PokerSelectWindow>(151001);
    ASSERT_TRUE(waitForAnswers("user/Sp", 2));
    EXPECT_EQ(data()->getCurrentSP(), 80);
    EXPECT_EQ(layer()->getBattleUI()->getSP(), 80);
    EXPECT_EQ(serverSP(), 80);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
    EXPECT_EQ(StrategyManager::Self()->getPendingUseLocks(), 0);
}

// Every outcome of a "user/Sp" lifts exactly the locks its use took: none
// for an offer, one for an immediate use, whether the answer is applied or
// refused, comes after a failed transfer and its resend, or arrives late
// after the request layer's watchdog gave the send up. A lock held by
// someone else (a scene load, another request) stays held throughout.
TEST_F(StrategySceneTest, EveryOutcomeOfAUseLiftsTheLocksItTookAndNoOther) {
    // Ways a "user/Sp" can go wrong. ServerError and Dropped end in a resend, while AnsweredLate
    // delivers the answer to a send that was already given up.
    enum class Fault { None, Refusal, ServerError, Dropped, AnsweredLate };
    struct Case {
        const char* name;
        Fault fault;
        bool offer;  // the offer of the multiple window (no lock) instead of an immediate use
        int wantSP;
    };
    // An applied use of 151001 leaves 100 - 20 = 80 and an applied offer of 152001 leaves 100 - 40
    // = 60. A cost charged again on the resend would show up here as a lower number.
    const Case cases[] = {
        {"applied", Fault::None, false, 80},
        {"refused", Fault::Refusal, false, 100},
        {"server error, then applied", Fault::ServerError, false, 80},
        {"dropped, then applied", Fault::Dropped, false, 80},
        {"given up by the watchdog, then refused late", Fault::AnsweredLate, false, 100},
        {"an offer after a server error", Fault::ServerError, true, 60},
        {"an offer given up by the watchdog, then refused late", Fault::AnsweredLate, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSP(100);
        server.clearRequests();
        testsupport::clearToasts();
        // A queued reply stands in for one answer only. After a server error or a dropped
        // connection the resend therefore meets the server's normal handling, which is what
        // applies the use in those rows.
        switch (c.fault) {
            case Fault::None: break;
            case Fault::Refusal: server.queueReply("user/Sp", "0#4"); break;
            case Fault::ServerError: server.queueReply("user/Sp", devserver::ScriptedReply{"", 500}); break;
            case Fault::Dropped:
                server.queueReply("user/Sp", devserver::ScriptedReply{"1#20#151001", 200, 0, true});
                break;
            case Fault::AnsweredLate: {
                devserver::ScriptedReply held{"0#4"};
                // The server keeps this reply back until releaseHeldReplies, so the test decides
                // on which side of the watchdog it arrives.
                held.hang = true;
                server.queueReply("user/Sp", held);
                break;
            }
        }
        // With this lock in place the count can go below base if a use lifts one lock too many.
        // Without it, such an extra release could not be told apart as taking somebody else's
        // lock.
        CommonUtils::blockTouch();  // someone else's lock
        const int base = CommonUtils::getTouchBlockCount();
        const int taken = c.offer ? 0 : 1;
        // The locks held for the use: the busy indicator holds one of its own
        // while a request that shows it is out.
        auto useLocks = [base] {
            return CommonUtils::getTouchBlockCount() - base - (CLayerLoading::Self()->getOpenCount() > 0 ? 1 : 0);
        };
        PokerSelectWindow* window = nullptr;
        if (c.offer)
            window = open<StrategyMultiple>(152001);
        else
            bar()->useStrategy(151001);
        EXPECT_EQ(useLocks(), taken) << "checked before the answer can arrive";
        if (c.fault == Fault::ServerError || c.fault == Fault::Dropped) {
            // The failure is in and its resend waits for its pause.
            ASSERT_TRUE(testsupport::pumpUntil([] { return NewWeb::getInstance()->waitingResends() > 0; }));
            EXPECT_EQ(useLocks(), taken) << "the use is still under way";
        }
        if (c.fault == Fault::AnsweredLate) {
            ASSERT_TRUE(testsupport::pumpUntil([this] { return server.heldReplies() > 0; }));
            // Game time runs past the watchdog; the held answer goes once it gave the send up.
            ASSERT_TRUE(testsupport::pumpUntil([] { return NewWeb::getInstance()->waitingResends() > 0; }, 20.0, 0.1f));
            EXPECT_EQ(useLocks(), taken) << "the use is still under way";
            server.releaseHeldReplies();
            // The late answer is taken before the resend's pause can end.
            ASSERT_TRUE(testsupport::tickAndAnswer(0.f));
        }
        // Waits for every request to be settled, resends included, because the final counts mean
        // nothing while one is still out.
        ASSERT_TRUE(testsupport::pumpUntil([] { return NewWeb::getInstance()->pendingCount() == 0; }, 10.0));
        stepFor(0.2f);
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), base) << "the use's locks, and only those, are lifted";
        EXPECT_EQ(StrategyManager::Self()->getPendingUseLocks(), 0);
        EXPECT_EQ(data()->getCurrentSP(), c.wantSP);
        if (c.fault == Fault::Refusal || (c.fault == Fault::AnsweredLate && !c.offer)) {
            EXPECT_EQ(testsupport::toastTexts(), (std::vector<std::string>{text("sp不足"), "4"}));
        }
        // Gives back the lock taken at the start of the row, so the count can return to locks_ and
        // not to base.
        CommonUtils::resumeTouch();
        // Only the offer rows have a window. It is still open because no choice was confirmed, and
        // it has to go before the next row counts windows.
        if (window) tapNode(window->getCloseButton());
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
        EXPECT_EQ(windowCount(), windows_);
    }
}

// Follows two chosen cards through the whole use: selection with its limit, the request, the cards
// taken out of the hand and the new ones put in, and the agreement with the server's hand
// afterwards.
TEST_F(StrategySceneTest, TheHandCardWindowReplacesTheChosenCardsInTheirPlaces) {
    auto* window = open<StrategySelectMini>(151002);  // count max 2
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowCount(), windows_ + 1);
    // Holds a reference to each card, so the replaced ones still exist when their parents are
    // checked after the hand has dropped them.
    const std::vector<engine::RefPtr<CPoker>> before(hand()->getPorkerList().begin(), hand()->getPorkerList().end());
    // Read before the use, because the positions hold other cards afterwards.
    const int first = slot(3)->getIndex(), second = slot(1)->getIndex();
    tapSlots(window, {3, 1, 5});  // the third is over the limit
    EXPECT_EQ(window->getHandSelection(), (std::vector<int>{3, 1}));
    EXPECT_FALSE(slot(5)->getPoker()->isSelected());
    // From {3, 1} the first tap leaves {1}, the second makes {1, 5}, and the last finds two cards
    // chosen again and is turned down.
    tapSlots(window, {3, 5, 3});  // unselect 3, take 5, 3 is over the limit again
    EXPECT_EQ(window->getHandSelection(), (std::vector<int>{1, 5}));
    tapSlots(window, {5, 3});
    EXPECT_EQ(window->getHandSelection(), (std::vector<int>{1, 3}));

    tapNode(window->getConfirmButton());
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    // The request names card indexes, not slots. The selection is {1, 3} by now, so the card of
    // slot 1, kept in second, comes first.
    EXPECT_EQ(lastParams("user/Sp").at("list"), std::to_string(second) + "," + std::to_string(first));
    EXPECT_EQ(lastParams("user/Sp").at("num"), "0");
    // Lets the exchange play out before the hand is read.
    stepFor(1.5f);
    const auto& list = hand()->getPorkerList();
    ASSERT_EQ(list.size(), 7u);
    std::vector<int> indexes;
    for (const auto& c : list) indexes.push_back(c->getIndex());
    // The list has no gaps and no duplicates in its indexes, and runs in index order after the
    // exchange.
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    std::vector<CPoker*> after;
    for (const auto& c : list) after.push_back(c.get());
    // The kept cards are the same objects in the same relative order: slots 0, 2, 4, 5 and 6 have
    // moved up to the front and the last two places are left for the new cards.
    EXPECT_EQ(
        std::vector<CPoker*>(after.begin(), after.begin() + 5),
        (std::vector<CPoker*>{before[0].get(), before[2].get(), before[4].get(), before[5].get(), before[6].get()}));
    for (size_t k = 5; k < 7; ++k) {
        // Compares objects and not values, since a newly dealt card may happen to look like an old
        // one.
        EXPECT_TRUE(std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.get() == after[k]; }))
            << "new card " << k;
        EXPECT_TRUE(after[k]->isVisible());
    }
    // A replaced card must also have left the scene, not just the hand's list.
    EXPECT_EQ(before[1]->getParent(), nullptr);
    EXPECT_EQ(before[3]->getParent(), nullptr);
    EXPECT_EQ(clientHand(), serverHand()) << "client and server hold the same hand";
    // 151002 costs 15, so 100 becomes 85.
    EXPECT_EQ(data()->getCurrentSP(), 85);
    EXPECT_EQ(windowCount(), windows_) << "the window closed";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
}

TEST_F(StrategySceneTest, TheNumberWindowMovesTheChosenCardsValues) {
    // A window below the strategy window must stay when the answer closes it.
    WindowManager::Self()->addWindow([](engine::Ref*, int) { return engine::Layer::create(); });
    // The extra window becomes part of the baseline, so an answer that closed two windows would
    // end one below windows_.
    windows_ = windowCount();
    auto* window = open<StrategySelectNumber>(151003);  // value "-1,1", count max 3
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->getCells().size(), 2u);
    EXPECT_EQ(window->getCells()[0]->getNumber(), -1);
    EXPECT_FALSE(window->getCells()[0]->isSelected() || window->getCells()[1]->isSelected());
    // The window asks for a card before it asks for a number. With neither chosen only the first
    // toast appears, and with cards alone only the second.
    tapNode(window->getConfirmButton());
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{text("请选择至少一张手牌")});
    tapSlots(window, {4, 0});
    testsupport::clearToasts();
    tapNode(window->getConfirmButton());
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{text("请选择一个数字")});
    // Cells are named by their place in the value list "-1,1", so number1 is the cell for +1 and
    // number0 the one for -1.
    tapNamed(window, "number1");
    EXPECT_EQ(window->getChosenNumber(), 1);
    EXPECT_TRUE(window->getCells()[1]->isSelected());
    // Indexes and values are noted before the confirmation, because the answer changes the values
    // that are compared below.
    const int a = slot(0)->getIndex(), b = slot(4)->getIndex();
    const int va = slot(0)->getValue(), vb = slot(4)->getValue();
    // Starts capturing before the confirmation, so that a complaint about missing frames of the
    // shine effect is caught when it plays.
    engine::LogCapture log;
    tapNode(window->getConfirmButton());
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    // Slot 4 was tapped before slot 0, yet slot 0's card is sent first.
    EXPECT_EQ(lastParams("user/Sp").at("list"), std::to_string(a) + "," + std::to_string(b)) << "in hand order";
    EXPECT_EQ(lastParams("user/Sp").at("num"), "1");
    stepFor(1.f);
    // The value stops at the King: 12 becomes 13 and 13 stays 13. The cards are found by index,
    // which a value change leaves alone.
    EXPECT_EQ(hand()->getPokerForIndex(a)->getValue(), std::min(va + 1, 13));
    EXPECT_EQ(hand()->getPokerForIndex(b)->getValue(), std::min(vb + 1, 13));
    EXPECT_EQ(log.count("kapai_shuzibianhuan_zt"), 0u) << "the shine has its frames:\n" << log.joined();
    EXPECT_EQ(clientHand(), serverHand());
    // 151003 costs 25, so 100 becomes 75.
    EXPECT_EQ(data()->getCurrentSP(), 75);
    EXPECT_EQ(windowCount(), windows_) << "the window closed once for both changes";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
}

TEST_F(StrategySceneTest, ARefusedNumberUseShowsItsCodeAndTheWindowStillHasAWayOut) {
    auto* window = open<StrategySelectNumber>(151003);
    ASSERT_NE(window, nullptr);
    tapSlots(window, {2});
    tapNamed(window, "number0");
    // The scripted refusal is used although the server has SP enough, so the test depends on the
    // refusal path alone.
    server.queueReply("user/Sp", "0#4");
    tapNode(window->getConfirmButton());
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    EXPECT_EQ(testsupport::toastTexts(), (std::vector<std::string>{text("sp不足"), "4"}));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
    EXPECT_EQ(data()->getCurrentSP(), 100);
    // A refused use keeps the window open with touch free again, so the player can choose anew or
    // leave by the close button.
    EXPECT_EQ(windowCount(), windows_ + 1) << "the window stays";
    tapNode(window->getCloseButton());
    EXPECT_EQ(windowCount(), windows_);
}

// This strategy takes exactly its count of cards, unlike the windows where the count is just an
// upper limit, and its answer leads straight into an attack.
TEST_F(StrategySceneTest, AForcedHandTypeIsPlayedAtOnce) {
    auto* window = open<StrategySelectMini>(151004);  // effect type 36, count max 2, value 1
    ASSERT_NE(window, nullptr);
    tapSlots(window, {6});
    tapNode(window->getConfirmButton());
    // The toast names the required number, 2 here, and the confirmation stops there without a
    // request.
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{formatText(text("请选择%d张牌"), {2})});
    EXPECT_TRUE(server.requestsTo("user/Sp").empty());
    tapSlots(window, {5});
    // Kept as a set, because the order in which the attack lists the cards is not part of the
    // check.
    const std::set<std::string> chosen = {std::to_string(slot(6)->getIndex()), std::to_string(slot(5)->getIndex())};
    // Drops the types reported so far, so that the first entry afterwards comes from the
    // confirmation.
    types_.clear();
    tapNode(window->getConfirmButton());
    ASSERT_TRUE(waitForAnswers("user/battle_pve1", 1)) << "the forced type attacks without waiting";
    // The -2 stands for no notification at all, which keeps an empty list from being read and
    // makes that failure easy to recognise.
    EXPECT_EQ(types_.empty() ? -2 : types_.front(), 1);
    const std::vector<std::string> poke = split(lastParams("user/battle_pve1").at("poke"), ",");
    EXPECT_EQ(std::set<std::string>(poke.begin(), poke.end()), chosen);
    EXPECT_EQ(windowCount(), windows_);
    // The played cards give SP back: 100 - 30 + 2 * 5 = 80.
    EXPECT_EQ(serverSP(), 80) << "30 for the strategy, then 5 for each card played";
}

// Two requests make up this strategy. Opening the window sends "user/Sp", which is charged and
// brings the offer, and the confirmation sends "user/end_wait" with the places of the chosen cards
// in that offer.
TEST_F(StrategySceneTest, TheMultipleWindowTakesTheChosenOfferedCards) {
    auto* window = open<StrategyMultiple>(152001);  // count max 2
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(StrategyManager::Self()->getPendingUseLocks(), 0) << "the offer takes no lock";
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
    EXPECT_EQ(lastParams("user/Sp").at("list"), "");
    ASSERT_EQ(window->getOfferViews().size(), 3u);
    // 152001 costs 40, so 100 becomes 60 before anything is chosen.
    EXPECT_EQ(data()->getCurrentSP(), 60) << "the offer is charged";
    tapNode(window->getConfirmButton());
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{text("请选择至少一张手牌")});
    // Offers 2 and 0 fill the count of two, so the tap on offer 1 has no effect.
    for (const char* name : {"offer2", "offer0", "offer1"}) tapNamed(window, name);
    EXPECT_TRUE(window->getOfferViews()[0]->isSelected());
    EXPECT_FALSE(window->getOfferViews()[1]->isSelected()) << "over the count max";
    EXPECT_TRUE(window->getOfferViews()[2]->isSelected());
    const std::vector<std::string> before = clientHand();
    tapNode(window->getConfirmButton());
    ASSERT_TRUE(waitForAnswers("user/end_wait", 1));
    // No hand card is named in this window, so the server alone settles which places change.
    EXPECT_EQ(lastParams("user/end_wait").at("index_list"), "");
    // The offer places go out in ascending order although 2 was tapped before 0.
    EXPECT_EQ(lastParams("user/end_wait").at("change_list"), "0,2");
    stepFor(1.5f);
    const std::vector<std::string> after = clientHand();
    // Only a minimum is asked for: a new card can equal the one it takes the place of, which would
    // hide a change from this comparison.
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_GE(changed, 1u);
    // The comparison with the server is the exact check of where the new cards went.
    EXPECT_EQ(after, serverHand());
    EXPECT_EQ(windowCount(), windows_);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
}

TEST_F(StrategySceneTest, TheRadioWindowSwapsOneHandCardForOneOfferedCard) {
    auto* window = open<StrategyRadio>(152002);  // count max 1
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    ASSERT_EQ(window->getOfferViews().size(), 3u);
    // The hand card is asked for first and the offered card second, each with its own toast.
    tapNode(window->getConfirmButton());
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{text("请选择手牌")});
    // With a count max of 1 a second tap moves the choice, where the larger windows would turn the
    // tap down.
    tapSlots(window, {2, 4});
    EXPECT_EQ(window->getSingleChoicePosition(), 4);
    // The single choice is held on its own and the selection list stays empty, so code that reads
    // only the list would miss it.
    EXPECT_TRUE(window->getHandSelection().empty());
    EXPECT_FALSE(slot(2)->getPoker()->isSelected());
    EXPECT_TRUE(slot(4)->getPoker()->isSelected());
    testsupport::clearToasts();
    tapNode(window->getConfirmButton());
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{text("请选择扑克")});
    tapNamed(window, "offer1");
    EXPECT_EQ(window->getChosenOffer(), 1);
    // Taken before the confirmation, since slot 4 may hold a different card once the swap is done.
    const int index = slot(4)->getIndex();
    tapNode(window->getConfirmButton());
    ASSERT_TRUE(waitForAnswers("user/end_wait", 1));
    // The hand card goes out by its index and the offered card by its place in the offer.
    EXPECT_EQ(lastParams("user/end_wait").at("index_list"), std::to_string(index));
    EXPECT_EQ(lastParams("user/end_wait").at("change_list"), "1");
    stepFor(1.5f);
    EXPECT_EQ(clientHand(), serverHand());
    EXPECT_EQ(windowCount(), windows_);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
}

TEST_F(StrategySceneTest, AnOfferThatNeverComesLeavesTheWindowItsCloseButton) {
    // Queued before the window opens, because opening it is what sends the request.
    server.queueReply("user/Sp", "0#4");
    auto* window = open<StrategyMultiple>(152001);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    EXPECT_TRUE(window->getOfferViews().empty());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
    // Nothing was offered, so there is nothing to confirm, and this button is the way to get rid
    // of the window.
    tapNode(window->getCloseButton());
    EXPECT_EQ(windowCount(), windows_);
}

TEST_F(StrategySceneTest, TheFriendAssistStrikesOncePerBattle) {
    // Captures from before the window opens, so that a missing font is noticed while the cells are
    // being built.
    engine::LogCapture fonts;
    auto* window = open<StrategyUseViewFriendSelect>(153001);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForAnswers("User/GetPlayerInfo", 1));
    // The answer is in, and these frames give the window time to build its cells.
    pump(2, kFrame);
    // One cell for each of the two friends entered in SetUp.
    EXPECT_EQ(window->getCellCount(), 2u);
    EXPECT_FALSE(fonts.contains("font file")) << "the cells' level font is in the sample set: " << fonts.joined();
    tapNode(window->getConfirmButton());
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{text("请选择出击好友")});
    auto cells = engine::findAllOfType<FriendGeneralPokerCell>(window);
    ASSERT_EQ(cells.size(), 2u);
    // The second tap has to take the choice away from the first cell, not add to it.
    tapNode(cells[1]);
    tapNode(cells[0]);
    EXPECT_TRUE(cells[0]->isSelected());
    EXPECT_FALSE(cells[1]->isSelected()) << "one friend at a time";
    const int chosen = cells[0]->getFriendID();
    EXPECT_EQ(window->getChosenFriend(), chosen);
    tapNode(window->getConfirmButton());
    ASSERT_TRUE(waitForAnswers("user/Sp", 1));
    const auto params = lastParams("user/Sp");
    EXPECT_EQ(params.at("itemid"), "153001");
    // The strike goes to the target currently chosen in the battle, which the client names in the
    // request.
    EXPECT_EQ(params.at("enemy"), std::to_string(layer()->getCurrentTarget()));
    EXPECT_EQ(params.at("friend"), std::to_string(chosen));
    pump(2, kFrame);
    // The friend assist costs 30, so 100 becomes 70.
    EXPECT_EQ(data()->getCurrentSP(), 70);
    EXPECT_TRUE(data()->getFriendAttackFired()) << "the friend's attack was parsed and started";
    EXPECT_EQ(windowCount(), windows_);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
    // The battle returns to the choosing state only after the strike has run its course, so
    // reaching it shows that the friend's script played to its end.
    EXPECT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }, 30.f)) << "the strike is played";
    testsupport::clearToasts();
    // 70 SP would still cover the cost of 30, so the refusal comes from the once-per-battle rule.
    bar()->postSelectedStrategy(153001);
    EXPECT_EQ(testsupport::toastTexts(), std::vector<std::string>{text("一场战斗只能使用1次")});
}

TEST_F(StrategySceneTest, AnswersThatDoNotMatchTheirStrategyChangeNothing) {
    auto* window = open<StrategySelectNumber>(151003);
    ASSERT_NE(window, nullptr);
    const int index = slot(0)->getIndex(), value = slot(0)->getValue();
    // A King is changed to 12 and any other value goes up by one. The change is thus always within
    // 1..13 and different from the present value, and only the rest of the answer can be the
    // reason for ignoring it.
    const std::string change = std::to_string(index) + "," + std::to_string(value == 13 ? 12 : value + 1);
    // Each answer breaks one thing: a status other than 1, effect type 10 where the strategy has
    // 17, a strategy number that does not exist, and an answer that ends after its cost.
    for (const std::string& raw :
         {"0#20#151003#17#" + change, "1#20#151003#10#" + change, "1#20#999999#17#" + change, std::string("1#20")}) {
        SCOPED_TRACE(raw);
        // Posted directly, without a request, so no use holds a lock. An answer that lifted one
        // regardless would push the count below locks_.
        engine::NotificationCenter::getInstance()->postNotification("WEBDATA_STRATEGY_USE_SUCCESS",
                                                                    engine::String::create(raw));
        stepFor(0.5f);
        EXPECT_EQ(data()->getCurrentSP(), 100);
        EXPECT_EQ(slot(0)->getValue(), value);
        EXPECT_EQ(windowCount(), windows_ + 1);
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
    }
    // A cost outside 0..100 is not charged, but the effect applies.
    engine::NotificationCenter::getInstance()->postNotification("WEBDATA_STRATEGY_USE_SUCCESS",
                                                                engine::String::create("1#101#151003#17#" + change));
    stepFor(0.5f);
    EXPECT_EQ(data()->getCurrentSP(), 100);
    EXPECT_NE(slot(0)->getValue(), value);
    EXPECT_EQ(windowCount(), windows_);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks_);
}

// The hand panel's slot rule, on windows of strategies written for it.
TEST_F(StrategySceneTest, TheHandPanelKeepsTheCountMaxTheBanAndTheOrderOfChoice) {
    {
        // The stream lives in its own block, so the file is closed and fully written before the
        // strategy table is read from it.
        std::ofstream rows(writableDir_ + "t_strategy.xml");
        rows << "<root>"
                "<row strategyID=\"90001\" panelType=\"2\" strategytype=\"10\" selectedCountMax=\"3\" "
                "BanPlayerSelected=\"1\"/>"
                "<row strategyID=\"90002\" panelType=\"2\" strategytype=\"10\" selectedCountMax=\"3\" "
                "BanPlayerSelected=\"2\"/>"
                "<row strategyID=\"90003\" panelType=\"2\" strategytype=\"10\" selectedCountMax=\"3\"/>"
                "<row strategyID=\"90004\" panelType=\"2\" strategytype=\"10\" selectedCountMax=\"1\"/>"
                "<row strategyID=\"90005\" panelType=\"5\" strategytype=\"17\" selectedCountMax=\"2\" value=\"2\"/>"
                "</root>";
    }
    // The writable folder is put in front of the other search paths, so the table written above is
    // found before the regular one of the same name.
    std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    paths.insert(paths.begin(), writableDir_);
    engine::FileUtils::getInstance()->setSearchPaths(paths);
    // Discards the strategy data that is already loaded, otherwise the new rows would not be seen.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CStrategyData});
    // Slot 3 holds a general's own card, slots 1 and 5 troop cards.
    for (const auto& [position, troopId] : std::vector<std::pair<int, int>>{{3, 110001}, {1, 120001}, {5, 120002}}) {
        Poker card = slot(position)->getPokerData();
        // A card counts as a general's own when its troop and general numbers are equal, as with
        // 110001 for both in slot 3. Slots 1 and 5 keep the general but get other troops.
        card.troopId = troopId;
        card.generalId = 110001;
        slot(position)->setPokerData(card);
    }
    const int general = 3, troop = 5, troop2 = 1;
    struct Case {
        int id;
        std::vector<int> taps;
        std::vector<int> list;
        std::vector<int> selected;  // slots whose face is selected
        const char* toast;
    };
    // The list keeps the order of the taps and the faces are collected by slot, so taps on 6, 5, 0
    // give {6, 5, 0} and {0, 5, 6}. A card tapped again leaves the list: 4, 1, 4, 2 ends as {1,
    // 2}. The ban value 1 admits only generals, 2 only troops, and a row without it admits both.
    const Case cases[] = {
        {90003, {0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2}, nullptr},
        {90003, {4, 1, 4, 2}, {1, 2}, {1, 2}, nullptr},
        {90003, {6, 5, 0}, {6, 5, 0}, {0, 5, 6}, nullptr},
        {90004, {0, 3}, {}, {3}, nullptr},
        {90001, {troop}, {}, {}, "只允许选武将牌"},
        {90001, {general}, {general}, {general}, nullptr},
        {90002, {general}, {}, {}, "只允许选部队牌"},
        {90002, {troop2, troop}, {troop2, troop}, {std::min(troop, troop2), std::max(troop, troop2)}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " taps " + vectorToString(c.taps));
        testsupport::clearToasts();
        auto* window = open<StrategySelectMini>(c.id);
        ASSERT_NE(window, nullptr);
        tapSlots(window, c.taps);
        EXPECT_EQ(window->getHandSelection(), c.list);
        std::vector<int> selected;
        for (int s = 0; s < 7; ++s)
            if (slot(s)->getPoker()->isSelected()) selected.push_back(s);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(testsupport::toastTexts(),
                  c.toast ? std::vector<std::string>{text(c.toast)} : std::vector<std::string>{});
        // The selection list is empty for a count max of 1, so the text for the request has to be
        // built from the single choice. Of the taps on 0 and 3 only the latter remains.
        if (c.id == 90004) {
            EXPECT_EQ(window->getHandSelectedListStr(), std::to_string(slot(3)->getIndex()))
                << "the one choice of a count max of 1 is sent";
        }
        // Each row opens a window of its own on the same hand, so faces left selected here would
        // spoil the next row.
        tapNode(window->getCloseButton());
        ASSERT_EQ(windowCount(), windows_);
        for (int s = 0; s < 7; ++s) EXPECT_FALSE(slot(s)->getPoker()->isSelected()) << "the close clears the faces";
    }
    // A value of one number is chosen at once.
    auto* number = open<StrategySelectNumber>(90005);
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(number->getCells().size(), 1u);
    // With a single cell there is nothing to decide, so it is selected without a tap and its
    // number 2 is ready for the confirmation.
    EXPECT_TRUE(number->getCells()[0]->isSelected());
    EXPECT_EQ(number->getChosenNumber(), 2);
}

}  // namespace
}  // namespace battletest
