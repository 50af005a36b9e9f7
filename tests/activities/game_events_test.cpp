// The timed events window end to end against the local server, opened as
// the hub opens it (resetGameEventInfo, then CLayerGameEvents::create from its
// completion): claims with the received-items popup, a general with the
// reveal and its cover, a finished row, a claim that is not open yet, a
// pushed progress, an ended event removed with the one before selected, a
// refusal the screen does not know that frees the touch, and a next login
// that agrees.
#include <gtest/gtest.h>

#include "ActivityFixture.h"
#include "activities/CLayerGameEvents.h"
#include "base/Singleton.h"
#include "base/TouchLock.h"
#include "generals/CLayerGetNewCardAnimation.h"
#include "core/QuestRoutes.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/PushManager.h"
#include "model/GameEventsManager.h"
#include "shell/WindowManager.h"
#include "social/CLayerReceiveItemWindow.h"
#include "support/PumpUntil.h"

namespace activitytest {
namespace {

class GameEventsTest : public ActivityTest {
protected:
    void SetUp() override {
        ActivityTest::SetUp();
        setProfile("timedEvents", "7,8;701,5#801,0;");
    }
    CLayerGameEvents* open() {
        CLayerGameEvents* window = nullptr;
        GameEventsManager::Self()->resetGameEventInfo([&] {
            window = dynamic_cast<CLayerGameEvents*>(WindowManager::Self()->addWindow(CLayerGameEvents::create));
        });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return window != nullptr; }));
        pumpFor(0.6f);
        return window;
    }
    engine::Node* taskCell(CLayerGameEvents* w, int task) {
        return find(w->getTaskTable(), "task" + std::to_string(task));
    }
    void claim(CLayerGameEvents* w, int task, size_t count) {
        tap(find(taskCell(w, task), "claim"));
        ASSERT_TRUE(waitFor("user/eventcompleted", count));
        pump(2);
    }
};

TEST_F(GameEventsTest, ClaimsAGeneralAFinishedRowAndALaterLogin) {
    login();
    CLayerGameEvents* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getColumn()->shownEvents(), (std::vector<int>{7, 8})) << "event 9 lists no task";
    EXPECT_EQ(window->getSelectedEvent(), 7) << "the first event is selected once the window is shown";
    EXPECT_EQ(window->shownTasks(), (std::vector<int>{701, 702, 703}));
    EXPECT_TRUE(find(find(window, "event7"), "dot")->isVisible());
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(find(window, "date"), "text"))->getString(),
              "11月10日05:00--11月20日00:00");

    const long long money = DB_User::GetData()->getMoney();
    claim(window, 701, 1);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0) << "the answer gives the touch back";
    auto* popup = dynamic_cast<CLayerReceiveItemWindow*>(top());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getEntries(), (std::vector<std::pair<int, int>>{{10, 500}, {80, 20}}));
    EXPECT_EQ(DB_User::GetData()->getMoney(), money + 500);
    EXPECT_EQ(serverProfile("money"), std::to_string(money + 500));
    WindowManager::Self()->goBack();
    EXPECT_EQ(window->shownTasks(), (std::vector<int>{702, 703, 701})) << "a claimed task goes last";

    // Level 12 reaches task 702's level 10: its reward is a general.
    claim(window, 702, 2);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(110004), 1);
    ASSERT_EQ(engine::findAllOfType<CLayerGetNewCardAnimation>(director()->getRunningScene()).size(), 1u);
    engine::Node* cover = path("cover");
    ASSERT_NE(cover, nullptr);
    pumpFor(1.f);
    tap(cover);
    pump(2);
    popup = dynamic_cast<CLayerReceiveItemWindow*>(top());
    ASSERT_NE(popup, nullptr) << "the general's popup follows the reveal";
    EXPECT_EQ(popup->getEntries(), (std::vector<std::pair<int, int>>{{110004, 1}}));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0) << "the reveal gave its hold back";
    WindowManager::Self()->goBack();

    // A claimed row says so and sends nothing.
    takeToasts();
    tap(taskCell(window, 701));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"该任务已完成"});

    // A next login gives back the claimed tasks.
    WindowManager::Self()->goBack();
    hollin::SingletonRegistry::resetForNewGame();
    login();
    EXPECT_TRUE(GameEventsManager::Self()->finishedTask(701));
    EXPECT_TRUE(GameEventsManager::Self()->finishedTask(702));
    EXPECT_FALSE(GameEventsManager::Self()->finishedTask(703));
    EXPECT_EQ(Backpack::pSelf()->getItemCount(110004), 1);
}

TEST_F(GameEventsTest, AnEventThatEndedLeavesTheColumn) {
    login();
    CLayerGameEvents* window = open();
    ASSERT_NE(window, nullptr);
    tap(find(window, "event8"));
    pump(1);
    ASSERT_EQ(window->getSelectedEvent(), 8);
    EXPECT_EQ(GameEventCell::selectedEvent(), 8);

    // Not claimable yet: refused here, nothing sent.
    takeToasts();
    tap(find(taskCell(window, 801), "claim"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"活动未开启"});
    EXPECT_TRUE(server_.requestsTo("user/eventcompleted").empty());

    // The server pushes the progress; then the event ends before the claim.
    server_.withState([](devserver::GameState& s) { devserver::pushEventProgress(s.accounts.at(kPlayer), 801, 1); });
    ASSERT_TRUE(pollUntil([] { return GameEventsManager::Self()->taskCanFinish(801); }));
    advance(2 * 3600);
    claim(window, 801, 1);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"This event has not completed."});
    ASSERT_TRUE(waitFor("user/getEventInfo", 2)) << "the refusal asks for the state again";
    pump(2);
    EXPECT_EQ(window->getColumn()->shownEvents(), std::vector<int>{7});
    EXPECT_EQ(window->getSelectedEvent(), 7) << "the one before the removed last one";
}

TEST_F(GameEventsTest, ARefusalTheScreenDoesNotKnowStillFreesTheTouch) {
    login();
    CLayerGameEvents* window = open();
    ASSERT_NE(window, nullptr);
    server_.queueReply("user/eventcompleted", "0#9");
    takeToasts();
    claim(window, 701, 1);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"领取导常,未定义错误"});
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0) << "an unknown refusal gives the touch back";
    EXPECT_FALSE(GameEventsManager::Self()->finishedTask(701));
}

}  // namespace
}  // namespace activitytest
