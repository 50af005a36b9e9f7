// The expedition, task and timed-event models over the sample tables, their
// requests answered through the request seam: badges, the daily hours on the
// server clock, claims and their answers, pushes, the expedition limits and
// the replies that change a slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TimeManager.h"
#include "model/Backpack.h"
#include "model/CExpeditionConfig.h"
#include "model/DB_User.h"
#include "model/GameEventsManager.h"
#include "model/ModelText.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"
#include "model/TaskManager.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/Journal.h"

namespace {

// 2023-11-15 03:00:00 UTC: 11:00 at UTC+8.
constexpr long kElevenOClock = 1700017200;

// Base of the model tests. It puts the sample tables, a settable device clock and a replaceable
// request sender under the real models, so that a test decides what time it is and what the server
// answers. Requests, held answers and posted notifications are collected in the fields below.
class ModelTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/"});
        // Lookups made under earlier search paths may be cached and would hide the sample tables.
        files->purgeCachedEntries();
        // Requests are recorded and stay unanswered unless a test answers them.
        ServiceCalls::sender() = nullptr;
        wall_ = 1500000000.0;
        // Installed before the server time is set: server time runs on from the device clock, so
        // changing clocks afterwards would shift it.
        engine::platform::setWallClock([this] { return wall_; });
        DB_User::GetData()->setServerTime(kElevenOClock);
        // Several cases depend on this level: it reaches main task 1007 and the level 10 of event
        // task 702.
        DB_User::GetData()->setLevel(12);
    }
    // The server time as the models see it, not wall_, which starts at an unrelated value.
    long now() const { return DB_User::GetData()->getTime(); }
    // Answers every request at once with the given outcome; keeps them.
    void answerWith(bool ok, std::string payload = "") {
        // The answer is given inside the send call, so the model has finished its reaction when
        // the tested method returns and the test can check results on the next line.
        ServiceCalls::sender() = ([this, ok, payload](const ServiceRequest& r, ServiceCalls::Answer answer) {
            sent_.push_back(r);
            answer(ok, payload);
        });
    }
    // Keeps every request and its answer for the test to give.
    void holdAnswers() {
        // An answer has the same index as its request in sent_ as long as this sender is the only
        // one used; answerWith adds to sent_ alone.
        ServiceCalls::sender() = ([this](const ServiceRequest& r, ServiceCalls::Answer answer) {
            sent_.push_back(r);
            held_.push_back(std::move(answer));
        });
    }
    // Time passes on the device clock and with it the server time, a minute
    // a frame (the clock fires what is due at each frame).
    void live(long seconds) {
        // Runs in whole minutes, so live(3600) is 60 frames. Going frame by frame lets the clock
        // pass each hour mark instead of jumping over it.
        for (long s = 0; s < seconds; s += 60) {
            wall_ += 60;
            pump(1, 1.f);
        }
    }
    // Collects posts of one notification as its name, followed by the id when the posted object is
    // an Integer. Only posts made after this call are seen, so tests call it late to leave earlier
    // ones out.
    void observe(const std::string& name) {
        engine::NotificationCenter::getInstance()->addObserver(this, name, [this, name](engine::Ref* o) {
            auto* id = dynamic_cast<engine::Integer*>(o);
            posted_.push_back(name + (id ? " " + std::to_string(id->getValue()) : ""));
        });
    }
    void TearDown() override {
        // The observers hold a pointer to this fixture and must go before it does; the centre may
        // not exist.
        if (auto* centre = engine::NotificationCenter::getInstance()) centre->removeAllObservers(this);
        EngineTest::TearDown();
    }

    // Device time in seconds. The clock reads it on each call, so changing it moves the server
    // time at once.
    double wall_ = 0;
    // Requests in the order they were sent, answered or not.
    std::vector<ServiceRequest> sent_;
    // Answers not given yet; calling one plays the server's reply.
    std::vector<ServiceCalls::Answer> held_;
    std::vector<std::string> posted_;
};

// ---------------------------------------------------------------- tasks

struct BadgeCase {
    const char* name;
    const char* state;
    bool main, daily, any;
};

// The state text has main task ids before the semicolon and daily tasks as "id,progress" after it.
// Task 3 has a target of 3, so ";3,3" lights the daily badge and ";3,2" does not; progress past
// the target counts too. Main task 1007 carries no progress in its text and is claimable at the
// fixture's level 12. Ids missing from the tables light nothing.
const BadgeCase kBadges[] = {
    {"Nothing", "", false, false, false},
    {"ADailyTaskAtItsTarget", ";3,3", false, true, true},
    {"ADailyTaskPastItsTarget", ";12,4", false, true, true},
    {"AMainTaskByLevel", "1007", true, false, true},
    {"ProgressShort", ";3,2#1001,0", false, false, false},
    {"ATaskTheTablesLack", ";999,5", false, false, false},
};

class TaskBadgeTest : public ModelTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(TaskBadgeTest, DailyAndMainListsAnswerApart) {
    const BadgeCase& c = GetParam();
    TaskManager* tasks = TaskManager::getInstance();
    tasks->init(c.state);
    EXPECT_EQ(tasks->taskCanFinish(TaskType_Main), c.main);
    EXPECT_EQ(tasks->taskCanFinish(TaskType_Daily), c.daily);
    // None asks about both lists at once, so it is true when either of the others is.
    EXPECT_EQ(tasks->taskCanFinish(TaskType_None), c.any);
}

INSTANTIATE_TEST_SUITE_P(Badges, TaskBadgeTest, ::testing::ValuesIn(kBadges), testsupport::caseNames(&BadgeCase::name));

TEST_F(ModelTest, TaskProgressOfNoKindAndBeforeInit) {
    TaskManager* tasks = TaskManager::getInstance();
    // Has to run before init, because the same call gives other values once the records exist.
    EXPECT_EQ(tasks->getTaskProgressCurrent(3), -2) << "not initialised";
    tasks->init(";3,2");
    EXPECT_EQ(tasks->getTaskProgressCurrent(0), -2);
    // Ids of no task give -2 as progress and -1 as target, while a valid id without a record gives
    // -1 and 0. The two situations can be told apart by the value.
    EXPECT_EQ(tasks->getTaskProgressMax(-1), -1);
    EXPECT_EQ(tasks->getTaskProgressCurrent(4), -1) << "no record";
    EXPECT_EQ(tasks->getTaskProgressMax(4), 0);
    EXPECT_EQ(tasks->getTaskProgressCurrent(3), 2);
    EXPECT_EQ(tasks->getTaskProgressMax(3), 3);
}

TEST_F(ModelTest, TaskInitAppliesOnlyTheFirstText) {
    TaskManager::getInstance()->init(";3,1");
    // The second text is ignored, so progress stays at 1. Rebuilding the records takes
    // resetTaskState.
    TaskManager::getInstance()->init(";3,3");
    EXPECT_EQ(TaskManager::getInstance()->getTaskProgressCurrent(3), 1);
    EXPECT_EQ(PushManager::getInstance()->observerCount(), 1u) << "one keep observer, registered once";
}

TEST_F(ModelTest, ADailyTaskOfHoursOpensAndGoesOnTheServerClock) {
    TimeManager::getInstance()->start();
    observe("TaskInfoSingleUpdatePost326");
    TaskManager* tasks = TaskManager::getInstance();
    tasks->init(";2,0");  // 12:00 to 14:00
    // The record exists from 11:00 on, but is not claimable until its hours begin.
    ASSERT_NE(tasks->findTask(2), nullptr) << "created before its hours";
    EXPECT_FALSE(tasks->taskCanFinish(2));
    live(3600);
    EXPECT_TRUE(tasks->taskCanFinish(2)) << "12:00";
    // One post at the opening, although 60 frames have passed by then.
    EXPECT_EQ(posted_, std::vector<std::string>{"TaskInfoSingleUpdatePost326 2"});
    live(2 * 3600);
    EXPECT_EQ(tasks->findTask(2), nullptr) << "gone at 14:00";
    // A state rebuilt after the hours does not create it.
    tasks->resetTaskState(";2,0");
    EXPECT_EQ(tasks->findTask(2), nullptr);
}

TEST_F(ModelTest, ADailyTaskCreatedInsideItsHoursIsClaimableAtOnce) {
    // 11:00 plus two hours is 13:00, inside the hours from 12:00 to 14:00, so no time has to pass
    // for the task to open.
    DB_User::GetData()->setServerTime(kElevenOClock + 2 * 3600);
    TimeManager::getInstance()->start();
    TaskManager::getInstance()->init(";2,0");
    EXPECT_TRUE(TaskManager::getInstance()->taskCanFinish(2));
}

TEST_F(ModelTest, TaskPushChangesDailyRecordsOnly) {
    observe("TaskInfoSingleUpdatePost326");
    TaskManager* tasks = TaskManager::getInstance();
    tasks->init("1001;3,2");
    // The value is stored as pushed, 5 on a target of 3. Task 1001 is a main task and 77 has no
    // record, so neither of them posts anything.
    tasks->observerPush(3, 5);
    tasks->observerPush(1001, 5);
    tasks->observerPush(77, 5);
    EXPECT_EQ(tasks->getTaskProgressCurrent(3), 5);
    EXPECT_EQ(posted_, std::vector<std::string>{"TaskInfoSingleUpdatePost326 3"});
}

TEST_F(ModelTest, TaskClaimsAnsweredByTheServer) {
    TaskManager* tasks = TaskManager::getInstance();
    tasks->init("1007;3,3#12,1");
    std::vector<std::pair<int, int>> results;
    auto done = [&](int id, TaskErrorType r) { results.emplace_back(id, r); };

    // Twice before the answer: the second is refused here.
    holdAnswers();
    // The task is marked as sent when the request goes out. While the mark stands, a second claim
    // gets AlreadySent at once and no request is made.
    tasks->finishTask(3, done);
    tasks->finishTask(3, done);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].path, "user/dayquestcompleted");
    EXPECT_EQ(sent_[0].params.at("id"), "3");
    EXPECT_EQ(results, (std::vector<std::pair<int, int>>{{3, TaskError_AlreadySent}}));
    // The refusal's progress stands, and the task can be claimed again later.
    held_[0](false, "1,2");
    EXPECT_EQ(results.back(), std::make_pair(3, static_cast<int>(TaskError_NotClaimable)));
    // In the refusal "1,2" the 1 is the code and the 2 the server's progress, which replaces the
    // local 3. The task falls below its target and needs the push below before it can be claimed
    // again.
    EXPECT_EQ(tasks->getTaskProgressCurrent(3), 2);
    tasks->observerPush(3, 3);
    tasks->finishTask(3, done);
    EXPECT_EQ(sent_.size(), 2u) << "the sent mark went with the answer";

    // A main task's success brings its follow-up; the list is told of both.
    results.clear();
    // Observed only from here on, so that the posts of the push to task 3 stay out of the
    // comparison.
    observe("TaskInfoSingleUpdatePost326");
    // The payload of a success is the id of the follow-up task.
    answerWith(true, "1002");
    tasks->finishTask(1007, done);
    EXPECT_EQ(results, (std::vector<std::pair<int, int>>{{1007, TaskError_Claimed}}));
    EXPECT_EQ(tasks->findTask(1007), nullptr);
    EXPECT_NE(tasks->findTask(1002), nullptr);
    // The removal is posted before the addition, and the order is compared as well.
    EXPECT_EQ(posted_,
              (std::vector<std::string>{"TaskInfoSingleUpdatePost326 1007", "TaskInfoSingleUpdatePost326 1002"}));

    // Local refusals send nothing.
    const size_t sent = sent_.size();
    // Task 55 has no record, and 1002 is there but short of its target. Both results come from the
    // client alone, so the number of requests stays the same.
    tasks->finishTask(55, done);
    tasks->finishTask(1002, done);
    EXPECT_EQ(results.back(), std::make_pair(1002, static_cast<int>(TaskError_NotClaimable)));
    EXPECT_EQ(results[results.size() - 2], std::make_pair(55, static_cast<int>(TaskError_NoTask)));
    EXPECT_EQ(sent_.size(), sent);

    // Codes 2 and 3 remove the task and may replace it.
    answerWith(false, "2,13");
    tasks->finishTask(12, done);
    EXPECT_EQ(results.back(), std::make_pair(12, static_cast<int>(TaskError_Refused2)));
    EXPECT_EQ(tasks->findTask(12), nullptr);
    EXPECT_NE(tasks->findTask(13), nullptr);
}

TEST_F(ModelTest, TaskDisplayOrderOverTheRecords) {
    TaskManager* tasks = TaskManager::getInstance();
    tasks->init(";7,1#3,0#5,1#4,0");  // 7 and 5 are claimable
    std::vector<int> ids;
    for (BaseTaskInfo* r : tasks->getDailyTask()) ids.push_back(r->taskId);
    // Claimable tasks come first and each group keeps the order of the text: 7 and 5 at their
    // targets, then 3 and 4.
    EXPECT_EQ(ids, (std::vector<int>{7, 5, 3, 4}));
}

// ---------------------------------------------------------------- timed events

TEST_F(ModelTest, EventStateRecordsOrderAndLocalProgress) {
    GameEventsManager* events = GameEventsManager::Self();
    events->init("7;701,3;702");
    ASSERT_NE(events->findTask(701), nullptr);
    EXPECT_EQ(events->getTaskProgressCurrent(701), 3);
    EXPECT_EQ(events->getGameEventTask(7), (std::vector<int>{701, 703, 702})) << "the claimed task last";
    // Level 12 is past the level 10 this task asks for, so only the claimed mark makes it false.
    EXPECT_FALSE(events->taskCanFinish(702)) << "claimed";
    EXPECT_FALSE(events->taskCanFinish(703)) << "VIP 0 is below its target";
    // Unlike the task model's init, this one replaces what was there: an empty text clears the
    // events and, with them, the badge.
    events->init("");
    EXPECT_TRUE(events->getGameEvents().empty());
    EXPECT_FALSE(events->taskCanFinish());
}

TEST_F(ModelTest, EventTasksOfLevelAndVipReadTheProfile) {
    GameEventsManager* events = GameEventsManager::Self();
    // No progress is given at all, so the answers below can only come from the player's level and
    // VIP level.
    events->init("7;;");
    DB_User::GetData()->setLevel(9);
    EXPECT_FALSE(events->taskCanFinish(702));
    DB_User::GetData()->setLevel(10);
    EXPECT_TRUE(events->taskCanFinish(702)) << "whatever the server's progress says";
    DB_User::GetData()->setVipLevel(0);
    EXPECT_FALSE(events->taskCanFinish(703));
    DB_User::GetData()->setVipLevel(1);
    EXPECT_TRUE(events->taskCanFinish(703));
    EXPECT_FALSE(events->taskCanFinish(999)) << "a task without a record is not claimable";
    // The target of a task without a record is the largest int, which ordinary progress does not
    // reach.
    EXPECT_EQ(events->getTaskProgressMax(999), 2147483647);
}

TEST_F(ModelTest, EventPushReachingTheTargetIsPostedOnce) {
    observe("GameEventTaskCanFinish");
    GameEventsManager* events = GameEventsManager::Self();
    events->init("7;;");
    // 4 is below the target and posts nothing, 5 reaches it and posts. Task 999 has no record, so
    // a value of 5 has no effect there.
    events->observerPush(701, 4);
    events->observerPush(701, 5);
    events->observerPush(999, 5);
    EXPECT_EQ(posted_, std::vector<std::string>{"GameEventTaskCanFinish 701"});
    EXPECT_TRUE(events->taskCanFinish(701));
}

TEST_F(ModelTest, EventClaimsAndTheirResults) {
    GameEventsManager* events = GameEventsManager::Self();
    events->init("7;701,5;702");
    std::vector<int> results;
    auto done = [&](int, GameEventTaskErrorType r, const std::string&) { results.push_back(r); };
    answerWith(true, "0|5#10#500#1#0");
    // Refused locally: 702 is already in the finished part and 555 has no record. The sender would
    // have recorded any request, so the empty list below proves that none was made.
    events->finishTask(702, done);
    events->finishTask(555, done);
    EXPECT_TRUE(sent_.empty());
    events->finishTask(701, done);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].path, "user/eventcompleted");
    // The results are in the order of the calls, because local refusals and the immediate answer
    // both call back before finishTask returns.
    EXPECT_EQ(results, (std::vector<int>{GameEventTask_Finished, GameEventTask_NoRecord, GameEventTask_Claimed}));
    EXPECT_TRUE(events->finishedTask(701));
    // Every refusal answers, the unknown ones included.
    answerWith(false, "x");
    events->finishTask(703, done);
    EXPECT_EQ(results.back(), GameEventTask_OtherRefusal);
}

TEST_F(ModelTest, ARefusedEventStateEndsTheFlow) {
    std::vector<bool> outcomes;
    answerWith(false, "1");
    // The parameter list of the callback picks the overload. This one hears about failure; the one
    // without a parameter is called only on success, so a caller that opens a window from it opens
    // nothing after a refusal.
    GameEventsManager::Self()->resetGameEventInfo([&](bool ok) { outcomes.push_back(ok); });
    bool opened = false;
    GameEventsManager::Self()->resetGameEventInfo([&] { opened = true; });
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_FALSE(opened);
    answerWith(true, "7;;");
    GameEventsManager::Self()->resetGameEventInfo([&] { opened = true; });
    EXPECT_TRUE(opened);
    EXPECT_EQ(GameEventsManager::Self()->getGameEvents(), std::vector<int>{7});
}

TEST_F(ModelTest, AnEventIsOverFromItsEndHourInServerTime) {
    GameEventsManager* events = GameEventsManager::Self();
    // Event 8 ends 2023/11/15/8: 00:00 UTC of the 15th.
    DB_User::GetData()->setServerTime(1700006399);
    EXPECT_FALSE(events->overTime(8));
    DB_User::GetData()->setServerTime(1700006400);
    // Hour 8 at UTC+8 is midnight UTC, 1700006400. The end second already counts as over, and the
    // second before it does not.
    EXPECT_TRUE(events->overTime(8));
}

// ---------------------------------------------------------------- expeditions

TEST_F(ModelTest, ExpeditionStateTextAndFinishedRows) {
    auto* exp = CExpeditionConfig::Self();
    // Taken once, so that the end times in the text and the checks below share one base.
    const long t = now();
    const std::string text = "7$0$1$101,2,4$102,1,2$5001$" + std::to_string(t - 1) +  // row 0: finished
                             "#8$0$2$1,1,1$2,2,2$0$0"                                 // row 0: idle
                             "|3$0$3$1,1,1$2,2,2$5002$" +
                             std::to_string(t + 60) +       // row 1: running
                             "||10$1"                       // row 3: a short slot, skipped
                             "|11$0$1$1,1,1$1,1,1$5003$1";  // fifth row ignored
    exp->initWithInfo(text);
    ASSERT_EQ(exp->getExpeditionItemPage(0).size(), 2u);
    // The slot text has no name field; the model fills it in when it reads the text.
    EXPECT_EQ(exp->getExpeditionItemPage(0)[0].name, "平定南蛮");
    EXPECT_EQ(exp->getExpeditionItemPage(1)[0].name, "剿灭山贼");
    EXPECT_TRUE(exp->getExpeditionItemPage(3).empty());
    // A finished expedition keeps its general busy until it is claimed, so 5001 counts along with
    // 5002.
    EXPECT_EQ(exp->workingCount(), 2);
    EXPECT_FALSE(exp->isIdle(5002));
    // General 5003 appears only in the fifth row, which is ignored, so it stays free.
    EXPECT_TRUE(exp->isIdle(5003));
    for (long later : {0L, 59L, 60L}) {
        SCOPED_TRACE(later);
        double saved = wall_;
        // Moves the server time without running a frame. Row 1 ends at t + 60, so it is unfinished
        // at 0 and 59 and finished at 60. Row 0 was finished from the start, and the empty row 2
        // never is.
        wall_ += static_cast<double>(later);
        EXPECT_TRUE(exp->check(0));
        EXPECT_EQ(exp->check(1), later >= 60);
        EXPECT_FALSE(exp->check(2));
        wall_ = saved;
    }
    // Rows outside 0 to 3 answer false instead of being indexed.
    EXPECT_FALSE(exp->check(-1));
    EXPECT_FALSE(exp->check(4));
    exp->initWithInfo("");  // an empty text changes nothing
    EXPECT_EQ(exp->getExpeditionItemPage(0).size(), 2u);
}

TEST_F(ModelTest, ExpeditionLimitsFollowTheVipRowAndTheUnlockLevel) {
    struct Case {
        const char* label;
        int vipGenerals, level, openLevel;
        int limit;
    };
    const Case cases[] = {
        {"below the open level", 1, 9, 10, 3},
        {"at the open level", 1, 10, 10, 4},
        {"no unlock row", 2, 50, -1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The limit is worked out when the model is created, so each case needs a new one;
        // changing the sources under a living model would leave the old limit in place.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CExpeditionConfig});
        // The sources stand apart from the model and outlast its reset, so they can be set before
        // the next Self() creates it.
        auto& sources = CExpeditionConfig::sources();
        sources.vipResetCount = [] { return 3; };
        sources.vipMaxGenCount = [&] { return c.vipGenerals; };
        sources.accountLevel = [&] { return c.level; };
        sources.unlockOpenLevel = [&] { return c.openLevel; };
        EXPECT_EQ(CExpeditionConfig::Self()->getMaxGenPos(), c.limit);  // computed at creation
    }
    // The argument is the number used, not the number left: 3 allowed less 1 used leaves 2. The
    // difference is not cut off at zero.
    CExpeditionConfig::Self()->setFreeResetTimes(1);
    EXPECT_EQ(CExpeditionConfig::Self()->getcurFreeResetCount(), 2);
    CExpeditionConfig::Self()->setFreeResetTimes(4);
    EXPECT_EQ(CExpeditionConfig::Self()->getcurFreeResetCount(), -1) << "more used than allowed";
}

// Without a test's sources the limits come from the player's VIP row and the
// unlock row of the extra general (the sample tables: VIP 3 has one free
// reset and no extra general, VIP 4 one of each; the row opens at level 25).
TEST_F(ModelTest, ExpeditionLimitsComeFromTheVipRowAndTheUnlockTable) {
    struct Case {
        int vip, level;
        int limit, freeResets;
    };
    // VIP 4 at level 25 gives 1 + 2 + 1 = 4. VIP 3 at level 24 has neither extra, which leaves 2.
    // VIP 0 at level 30 has only the unlock, 3. VIP 99 has no row and counts as no generals and no
    // resets.
    const Case cases[] = {{4, 25, 4, 1}, {3, 24, 2, 1}, {0, 30, 3, 0}, {99, 1, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "VIP " << c.vip << ", level " << c.level);
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CExpeditionConfig});
        // The profile is set between the reset and the first Self(), because creation reads it.
        DB_User::GetData()->setVipLevel(c.vip);
        DB_User::GetData()->setLevel(c.level);
        EXPECT_EQ(CExpeditionConfig::Self()->getMaxGenPos(), c.limit);
        // With nothing used, the count left is the whole allowance of the VIP row.
        CExpeditionConfig::Self()->setFreeResetTimes(0);
        EXPECT_EQ(CExpeditionConfig::Self()->getcurFreeResetCount(), c.freeResets);
    }
}

TEST_F(ModelTest, ExpeditionFetchReportsItsOutcome) {
    int changes = 0;
    engine::NotificationCenter::getInstance()->addObserver(this, "ExpeditionInfoChange",
                                                           [&](engine::Ref*) { ++changes; });
    std::vector<bool> outcomes;
    answerWith(false);
    CExpeditionConfig::Self()->getExpeditionInfo([&](bool ok) { outcomes.push_back(ok); });
    answerWith(true, "7$0$1$1,1,1$2,2,2$0$0");
    CExpeditionConfig::Self()->getExpeditionInfo([&](bool ok) { outcomes.push_back(ok); });
    // Both outcomes reach the callback, but only the accepted state posts the change, so listeners
    // are not told to redraw after a failure.
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0].path, "user/getexpedition");
    EXPECT_EQ(CExpeditionConfig::Self()->getExpeditionItemPage(0).size(), 1u);
}

struct RewardCase {
    const char* name;
    const char* flag;
    int money;
    // Compared only as zero or not zero, so the 2 of OtherFlag stands for any flag that is set.
    int medalFlag;
};

// Only the flag "1" pays the bonus count. "2" pays the plain 500 and is still passed on as a set
// flag, so the amount and the title are decided separately.
const RewardCase kRewardFlags[] = {
    {"BonusFlag", "1", 1000, 1},
    {"PlainFlag", "0", 500, 0},
    {"OtherFlag", "2", 500, 2},
};

class ExpeditionRewardTest : public ModelTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(ExpeditionRewardTest, TheFlagChoosesTheCountsAndTheTitle) {
    const RewardCase& c = GetParam();
    std::vector<std::pair<int, int>> shown;
    int shownGeneral = 0, shownFlag = -1;
    // Stands in for the reward window and keeps what it would be shown.
    CExpeditionConfig::rewardView() = [&](const std::vector<std::pair<int, int>>& items, int general, int flag) {
        shown = items;
        shownGeneral = general;
        shownFlag = flag;
    };
    auto* exp = CExpeditionConfig::Self();
    exp->initWithInfo("3$0$2$10,500,1000$20,100,200$110001$5");
    const long long money = DB_User::GetData()->getMoney();
    // The reply is the new slot followed by a hash and the flag. The rewards paid are those of the
    // old slot; taking them after the replacement would pay 1 or 2 instead of 500 or 1000.
    exp->getRewardAndUpdate(0, 0, std::string("4$0$1$10,1,2$20,3,4$0$0#") + c.flag);
    EXPECT_EQ(DB_User::GetData()->getMoney(), money + c.money);
    // The second reward is a fifth of the first in both columns, 100 of 500 and 200 of 1000, hence
    // the division.
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{10, c.money}, {20, c.money / 5}}));
    // The general is also that of the old slot; the new one has none.
    EXPECT_EQ(shownGeneral, 110001);
    EXPECT_EQ(shownFlag != 0, c.medalFlag != 0);
    EXPECT_EQ(exp->getExpeditionItemPage(0)[0].expeditionId, 4) << "the new slot";
    EXPECT_EQ(exp->getExpeditionItemPage(0)[0].generalId, 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, ExpeditionRewardTest, ::testing::ValuesIn(kRewardFlags),
                         testsupport::caseNames(&RewardCase::name));

TEST_F(ModelTest, AnIndexPastTheRowChangesNothingAndSendsNothing) {
    auto* exp = CExpeditionConfig::Self();
    exp->initWithInfo("3$0$2$10,500,1000$20,100,200$110001$5");
    // A sender that accepts everything makes the test strict: a request that slipped through would
    // be recorded and its answer applied to the row.
    answerWith(true, "4$0$1$10,1,2$20,3,4$0$0#1");
    const long long money = DB_User::GetData()->getMoney();
    // Row 0 has one slot, so index 1 is the first past its end. The calls below try further ones,
    // the empty row 2 and a negative index. Neither the money nor the slot may change.
    exp->getRewardAndUpdate(0, 1, "4$0$1$10,1,2$20,3,4$0$0#1");
    exp->updateBlockInfo(0, 5, "4$0$1$10,1,2$20,3,4$0$0");
    exp->getReward(0, 3);
    exp->stopExpedition(2, 0);
    exp->startExpedition(0, -1, 110002, nullptr);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(DB_User::GetData()->getMoney(), money);
    EXPECT_EQ(exp->getExpeditionItemPage(0)[0].expeditionId, 3);
}

TEST_F(ModelTest, ARefreshReplacesTheRowAndTheCounts) {
    auto* exp = CExpeditionConfig::Self();
    exp->initWithInfo("3$0$2$10,500,1000$20,100,200$110001$5|1$0$1$10,1,2$20,3,4$0$0");
    // The reply is the gems, the resets used, then the slots of the row. "bad" is dropped without
    // leaving a gap, so slot 6 of nation 7 is found at index 1.
    exp->resetPageInfo(1, "75#2#5$0$3$10,1,2$20,3,4$0$0#bad#6$0$7$10,1,2$20,3,4$0$0");
    EXPECT_EQ(DB_User::GetData()->getRMB(), 75);
    EXPECT_EQ(exp->getUsedResets(), 2);
    ASSERT_EQ(exp->getExpeditionItemPage(1).size(), 2u) << "the malformed slot skipped";
    EXPECT_EQ(exp->getExpeditionItemPage(1)[1].nation, 7);
    EXPECT_EQ(exp->getExpeditionItemPage(0).size(), 1u) << "other rows stay";
    // The row is checked before anything is applied; otherwise the gems would already have dropped
    // to 1.
    exp->resetPageInfo(4, "1#1");
    EXPECT_EQ(DB_User::GetData()->getRMB(), 75) << "a row outside 0 to 3 changes nothing";
}

TEST_F(ModelTest, ARefusedStartToastsTheDataErrorOnceAndIsNotSentAgain) {
    std::vector<std::string> toasts;
    modeltext::showToast() = [&](const std::string& text) { toasts.push_back(text); };
    auto* exp = CExpeditionConfig::Self();
    exp->initWithInfo("3$0$2$10,500,1000$20,100,200$0$0");
    answerWith(false, "3");
    bool done = false;
    exp->startExpedition(0, 0, 110001, [&] { done = true; });
    EXPECT_EQ(toasts, std::vector<std::string>{"数据错误"});
    EXPECT_EQ(sent_.size(), 1u);
    // The callback reports success only, so a caller that closes its window from it leaves the
    // window open after a refusal.
    EXPECT_FALSE(done);
    answerWith(true, "1700003600");  // no general after the end time
    // An accepted start must bring the end time and the general. With one number the slot stays
    // idle and the callback stays silent, just as after a refusal.
    exp->startExpedition(0, 0, 110001, [&] { done = true; });
    EXPECT_EQ(toasts.size(), 2u) << "a reply without its two numbers is a data error too";
    EXPECT_EQ(exp->getExpeditionItemPage(0)[0].generalId, 0);
}

}  // namespace
