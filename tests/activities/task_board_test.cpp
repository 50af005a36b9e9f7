// The task board end to end against the local server, opened as the hub
// opens it (CLayerTask::create with the boxed tab): a battle won on the
// server pushes the progress that makes a daily task claimable once the board
// is back on top; the claim books the loot on both sides and shows the
// received-items popup; a main task's claim brings its follow-up; every "go"
// opens its window with its argument; a next login agrees.
#include <gtest/gtest.h>

#include "ActivityFixture.h"
#include "activities/CLayerTask.h"
#include "base/Singleton.h"
#include "campaign/BattleSelectView.h"
#include "model/DB_User.h"
#include "model/PushManager.h"
#include "model/PVEManager.h"
#include "model/TaskManager.h"
#include "shell/WindowManager.h"
#include "social/CLayerReceiveItemWindow.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"

namespace activitytest {
namespace {

class TaskBoardTest : public ActivityTest {
protected:
    CLayerTask* open(int tab) {
        auto* board = dynamic_cast<CLayerTask*>(
            WindowManager::Self()->addWindow(CLayerTask::create, engine::Integer::create(tab)));
        pumpFor(0.5f);
        settle();
        return board;
    }
    std::vector<int> shownIds(CLayerTask* board) {
        std::vector<int> ids;
        for (BaseTaskInfo* r : board->shownTasks()) ids.push_back(r->taskId);
        return ids;
    }
    engine::Node* panel(CLayerTask* board, int taskId) { return find(board, "task" + std::to_string(taskId)); }
    std::string progressOf(CLayerTask* board, int taskId) {
        auto* cell = dynamic_cast<TaskCell*>(panel(board, taskId));
        return cell ? cell->getProgressLabel()->getString() : "<no panel>";
    }
    // A battle the player wins on the server, as the battle screen fights it.
    void winBattleOnServer() {
        ASSERT_EQ(post("user/creatbattle_pve1", {{"id", "10101"}}).substr(0, 2), "1#");
        server_.withState([](devserver::GameState& s) { s.battles.at(kPlayer).won = true; });
        ASSERT_EQ(post("user/endbattle").substr(0, 2), "1#");
    }
};

TEST_F(TaskBoardTest, AWonBattleMakesADailyTaskClaimableAndTheClaimBooksOnBothSides) {
    setProfile("tasks", ";3,2#12,0#2,0#10,0");
    login();
    const size_t pollsBefore = server_.requestsTo("user/push").size();
    CLayerTask* board = open(0);
    ASSERT_NE(board, nullptr);
    EXPECT_GT(server_.requestsTo("user/push").size(), pollsBefore) << "opening polls the push first";
    EXPECT_EQ(shownIds(board), (std::vector<int>{2, 3, 10, 12}));
    EXPECT_EQ(progressOf(board, 2), "时间未到") << "06:13 is before 12:00";
    EXPECT_FALSE(find(panel(board, 2), "go")->isVisible());
    EXPECT_EQ(progressOf(board, 3), "2/3");

    // The battle is won; the board learns it when it is back on top.
    winBattleOnServer();
    tap(find(panel(board, 10), "go"));
    ASSERT_NE(dynamic_cast<engine::Layer*>(top()), board);
    EXPECT_STREQ(top()->getDescriptionClass(), "CLayerGoldMint");
    WindowManager::Self()->goBack();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return TaskManager::getInstance()->taskCanFinish(3); }));
    pump(1);
    EXPECT_EQ(shownIds(board), (std::vector<int>{3, 12, 2, 10})) << "claimable first";
    EXPECT_EQ(progressOf(board, 3), "已完成");

    // The server booked the battle's own rewards as well; the claim adds the
    // task's loot on both sides.
    const long long money = DB_User::GetData()->getMoney(), gems = DB_User::GetData()->getRMB();
    const long long serverMoney = std::stoll(serverProfile("money")), serverGems = std::stoll(serverProfile("gems"));
    tap(find(panel(board, 3), "claim"));
    ASSERT_TRUE(waitFor("user/dayquestcompleted", 1));
    pump(1);
    EXPECT_EQ(DB_User::GetData()->getMoney(), money + 500);
    EXPECT_EQ(DB_User::GetData()->getRMB(), gems + 20);
    EXPECT_EQ(std::stoll(serverProfile("money")), serverMoney + 500);
    EXPECT_EQ(std::stoll(serverProfile("gems")), serverGems + 20);
    auto* popup = dynamic_cast<CLayerReceiveItemWindow*>(top());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getEntries(), (std::vector<std::pair<int, int>>{{10, 500}, {80, 20}}));
    WindowManager::Self()->goBack();
    EXPECT_EQ(shownIds(board), (std::vector<int>{12, 2, 10}));

    // A next login gives back the same tasks.
    hollin::SingletonRegistry::resetForNewGame();
    login();
    std::vector<int> daily;
    for (BaseTaskInfo* r : TaskManager::getInstance()->getDailyTask()) daily.push_back(r->taskId);
    EXPECT_EQ(daily, (std::vector<int>{12, 2, 10}));
    EXPECT_TRUE(TaskManager::getInstance()->taskCanFinish(12)) << "the won battle counted for it too";
    EXPECT_EQ(std::to_string(DB_User::GetData()->getMoney()), serverProfile("money"));
}

TEST_F(TaskBoardTest, AMainTaskClaimBringsItsFollowUp) {
    setProfile("tasks", ";1001,0#1004,0");
    setProfile("clearedBattles", "10000,10101");
    login();
    CLayerTask* board = open(1);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(shownIds(board), (std::vector<int>{1001, 1004}));
    EXPECT_EQ(progressOf(board, 1004), "已完成") << "three generals held";
    tap(find(panel(board, 1001), "claim"));
    ASSERT_TRUE(waitFor("user/questcompleted", 1));
    pump(1);
    WindowManager::Self()->goBack();
    EXPECT_EQ(shownIds(board), (std::vector<int>{1004, 1002}));
    EXPECT_EQ(progressOf(board, 1002), "0/1");
    EXPECT_EQ(serverProfile("tasks"), ";1004,0#1002,0");
}

TEST_F(TaskBoardTest, ARefusedClaimCanBeTriedAgain) {
    setProfile("tasks", ";3,3");
    login();
    // The server counts two: the client's count of three is refused.
    setProfile("tasks", ";3,2");
    CLayerTask* board = open(0);
    ASSERT_NE(board, nullptr);
    tap(find(panel(board, 3), "claim"));
    ASSERT_TRUE(waitFor("user/dayquestcompleted", 1));
    pump(1);
    EXPECT_EQ(progressOf(board, 3), "2/3") << "the refusal's progress";
    winBattleOnServer();
    ASSERT_TRUE(pollUntil([&] { return TaskManager::getInstance()->taskCanFinish(3); }));
    pump(1);
    tap(find(panel(board, 3), "claim"));
    ASSERT_TRUE(waitFor("user/dayquestcompleted", 2)) << "the sent mark went with the answer";
    EXPECT_EQ(serverProfile("tasks"), ";");
}

struct GoCase {
    const char* name;
    int task;
    int level;
    const char* cleared;  // the stages cleared
    const char* window;   // the top window's class, "" for none
    const char* toast;    // "" for none
};

const GoCase kGoes[] = {
    {"MainBattleOpensItsStage", 1002, 12, "10000,10101", "BattleSelectView", ""},
    {"MainBattleNotOpenYet", 1002, 12, "10000", "", "该关卡尚未卡开启"},
    {"MainRecruit", 1004, 12, "10000", "CLayerQuest", ""},
    {"MainFriends", 1008, 12, "10000", "CLayerFriends", ""},
    {"MainOfficersOpenTheLegion", 1009, 12, "10000", "CLayerLegion", ""},
    {"MainItemsHaveNoButton", 1005, 12, "10000", "", ""},
    {"DailyMonthlyCardOpensTheVipPage", 1, 12, "10000", "CLayerVipPage", ""},
    {"DailyGoldMint", 10, 12, "10000", "CLayerGoldMint", ""},
    {"DailyPillageBelowItsLevel", 7, 2, "10000", "", "军团等级达到3级才能进入"},
    {"DailyWinsOpenTheNextStage", 12, 12, "10000,10101", "BattleSelectView", ""},
};

class TaskGoEndToEnd : public TaskBoardTest, public ::testing::WithParamInterface<GoCase> {};

TEST_P(TaskGoEndToEnd, OpensItsWindow) {
    const GoCase& c = GetParam();
    setProfile("tasks", ";" + std::to_string(c.task) + ",0");
    setProfile("level", std::to_string(c.level));
    setProfile("clearedBattles", c.cleared);
    setProfile("inventory", "110001,1,0");  // one general: the general tasks are not done
    login();
    CLayerTask* board = open(c.task > 1000 ? 1 : 0);
    ASSERT_NE(board, nullptr);
    takeToasts();
    auto* go = find(panel(board, c.task), "go");
    ASSERT_NE(go, nullptr);
    if (go->isVisible()) tap(go);
    if (*c.window) {
        ASSERT_NE(top(), board);
        EXPECT_STREQ(top()->getDescriptionClass(), c.window);
    } else {
        EXPECT_EQ(top(), board);
    }
    EXPECT_EQ(takeToasts(), *c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
    if (auto* stage = dynamic_cast<BattleSelectView*>(top())) {
        // The stage the task names (10102), which is also the first one not cleared.
        BattleEnabledInfo* battle = PVEManager::Self()->getNewOpenBattle();
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(stage->getMapId(), battle->mapId);
        EXPECT_EQ(stage->getTab(), 0);
        EXPECT_EQ(stage->getInitialIndex(), battle->index);
        EXPECT_EQ(stage->getEntryCode(), 4);
        EXPECT_EQ(stage->getSelectedBattle(), 10102);
    }
}

INSTANTIATE_TEST_SUITE_P(Goes, TaskGoEndToEnd, ::testing::ValuesIn(kGoes), testsupport::caseNames(&GoCase::name));

}  // namespace
}  // namespace activitytest
