// The red-dot badges: the flags asked of the models at login, their refresh
// timers on the clock, the models' notifications, the observers, and the
// reset.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "model/CExpeditionConfig.h"
#include "model/TaskManager.h"
#include "data/CVipLevelData.h"
#include "model/QuestManager.h"
#include "model/CMailboxs.h"
#include "model/DB_User.h"
#include "base/GameListener.h"
#include "shell/GameTips.h"
#include "base/TimeManager.h"
#include "base/Singleton.h"

namespace {

// Server time at which each test starts. Draw and expedition times are written as offsets from
// now(), and the value still fits the int that freeDraw casts to.
constexpr long kNow = 1700000000;

// Drives the badge service through the real models. Tests change a model, then let time pass with
// wait() or post a notification, and read the result through flag() and the two counters. updates_
// counts calls to the observer registered with the service, expeditionNotes_ the expedition
// notification.
class BadgeTest : public ScreensTest {
protected:
    // The server time is set before the clock starts, so the clock begins from kNow. Both
    // observers are registered before a test calls init(), so an update told during init would be
    // counted too.
    void SetUp() override {
        ScreensTest::SetUp();
        DB_User::GetData()->setServerTime(kNow);
        TimeManager::getInstance()->start();
        tips()->addObserver(this, [this] { ++updates_; });
        engine::NotificationCenter::getInstance()->addObserver(this, "ExpeditionTipChange",
                                                               [this](engine::Ref*) { ++expeditionNotes_; });
    }
    void TearDown() override {
        // The registered lambda captures this fixture, so it has to go before the fixture does.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        ScreensTest::TearDown();
    }
    static GameTips* tips() { return GameTips::Self(); }
    static bool flag(GameTipsModules_ m) { return tips()->checkGameTips(m); }
    long now() const { return DB_User::GetData()->getTime(); }
    // Lets `seconds` of device and frame time pass in half-second frames.
    void wait(int seconds) {
        // Two frames of 0.5 s make one second, so wait(3) pumps 6 frames. The wall clock moves
        // with each frame to keep device time and frame time in step.
        for (int i = 0; i < 2 * seconds; ++i) {
            wallClock_ += 0.5;
            pump(1, 0.5f);
        }
    }
    // Seconds until `done` holds, waiting at most `limit`; -1 when it never does.
    int secondsUntil(const std::function<bool()>& done, int limit = 10) {
        // The condition is tested before any waiting, so 0 means it already held.
        for (int s = 0; s <= limit; ++s) {
            if (done()) return s;
            wait(1);
        }
        return -1;
    }
    // Main task 1007 of the sample tables asks for level 5.
    static void completableMainTask() {
        // The task tables are looked up through this path, so it is added before init() reads task
        // 1007.
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_ASSET_DIR) + "/Data/", false);
        DB_User::GetData()->setLevel(5);
        TaskManager::getInstance()->init("1007");
    }
    static void freeDraw(QuestType type, long now) {
        QuestInfo info;
        info.type = type;
        // Ten seconds in the past, so the free draw is already due.
        info.nextFreeTime = static_cast<int>(now - 10);
        info.freeMax = 1;
        QuestManager::Self()->setQuestInfo(info);
    }
    // A poll answer with one unread mail.
    static void newMail() {
        CMailboxs::Self();  // the mailbox listens from the login on
        Notification(GAME_EVENT_GET_MAIL_SUCCESS, "4#n#t#0#0#5#");
    }
    // An expedition of the row that ends at `end` (server seconds).
    static std::string expeditionRow(long end) { return "1$0$1$0,0,0$0,0,0$110001$" + std::to_string(end); }

    int updates_ = 0;
    int expeditionNotes_ = 0;
};

TEST_F(BadgeTest, InitAsksEveryModelOnce) {
    completableMainTask();
    newMail();
    freeDraw(QuestType_Money, now());
    freeDraw(QuestType_Vip, now());  // free, but the VIP level is below the one that opens it
    CExpeditionConfig::Self()->initWithInfo("|" + expeditionRow(now() - 5) + "||");
    DB_User::GetData()->setEnergyLeftCount(1);
    // Without this precondition, a false VIP draw badge would prove nothing.
    ASSERT_LT(DB_User::GetData()->getVipLevel(), CVipLevelData::Self()->getOpenQuestVIPLevel());
    updates_ = 0;  // the mail's own notice
    tips()->init();
    // Indexed by module number, so a module added before Expedition3 needs its entry here. The
    // five true entries match the five things set up: the task, the mail, the money draw, the
    // energy and the ended expedition.
    const bool expected[] = {false, true,  false, false, false, true,  false,
                             true,  false, true,  false, true,  false, false};
    for (int m = 0; m <= GameTipsModules_Expedition3; ++m)
        EXPECT_EQ(flag(static_cast<GameTipsModules_>(m)), expected[m]) << "module " << m;
    EXPECT_EQ(updates_, 0) << "init tells no observer";
    EXPECT_FALSE(flag(static_cast<GameTipsModules_>(99))) << "an unknown module reads false";
}

TEST_F(BadgeTest, AModuleReadBeforeInitKeepsItsValueUntilTheNextCheck) {
    // This early read is the point of the test: it fixes the value as false, and init() then
    // leaves it alone. In InitAsksEveryModelOnce nothing is read first, so the badge is true right
    // after init().
    EXPECT_FALSE(flag(GameTipsModules_MainTask));
    completableMainTask();
    tips()->init();
    EXPECT_FALSE(flag(GameTipsModules_MainTask));
    EXPECT_LE(secondsUntil([] { return flag(GameTipsModules_MainTask); }), 2) << "the task check runs every 2 s";
    EXPECT_EQ(updates_, 1);
}

TEST_F(BadgeTest, TheTaskCheckTellsOncePerChangedModule) {
    tips()->init();
    // Three seconds take in at least one of the 2 s task checks.
    wait(3);
    EXPECT_EQ(updates_, 0) << "nothing changed";
    completableMainTask();
    TaskManager::getInstance()->createTask(12, 1);  // daily task 12 asks for one won battle
    EXPECT_LE(secondsUntil([] { return flag(GameTipsModules_DailyTask); }), 2);
    EXPECT_TRUE(flag(GameTipsModules_MainTask));
    // Two modules changed in the same check, and each is told separately.
    EXPECT_EQ(updates_, 2);
    wait(4);
    EXPECT_EQ(updates_, 2);
}

TEST_F(BadgeTest, TheVipDrawFollowsItsCheckOnlyFromTheOpeningLevel) {
    tips()->init();
    // Set after init(), so only a later check can pick it up.
    freeDraw(QuestType_Vip, now());
    wait(4);
    EXPECT_FALSE(flag(GameTipsModules_QuestVip)) << "below the opening level the module keeps its value";
    EXPECT_EQ(updates_, 0);
    // Only the level changes here; the free draw set above is still waiting.
    DB_User::GetData()->setVipLevel(CVipLevelData::Self()->getOpenQuestVIPLevel());
    EXPECT_LE(secondsUntil([] { return flag(GameTipsModules_QuestVip); }), 2);
    EXPECT_EQ(updates_, 1);
}

TEST_F(BadgeTest, ExpeditionsEndingTogetherGiveOneUpdate) {
    tips()->init();
    // Both rows end before the next expedition check (every 6 s).
    CExpeditionConfig::Self()->initWithInfo(expeditionRow(now() + 1) + "|" + expeditionRow(now() + 2) + "||");
    // Seven seconds take in one 6 s check, and by then both rows, ending after 1 s and 2 s, are
    // over.
    wait(7);
    EXPECT_TRUE(flag(GameTipsModules_Expedition0));
    EXPECT_TRUE(flag(GameTipsModules_Expedition1));
    // Unlike the task check, which tells once per module, two changed expeditions share one update
    // and one notification.
    EXPECT_EQ(updates_, 1);
    EXPECT_EQ(expeditionNotes_, 1);
}

TEST_F(BadgeTest, NotificationsRecomputeTheirModule) {
    tips()->init();
    newMail();  // the mailbox tells of it
    EXPECT_TRUE(flag(GameTipsModules_Mail));
    EXPECT_EQ(updates_, 1);
    engine::NotificationCenter::getInstance()->postNotification("MailboxRemindNotice");
    EXPECT_EQ(updates_, 2) << "mail tells the observers even when nothing changed";
    // Neither notice changes the sign-in state, so the count stays at 2.
    engine::NotificationCenter::getInstance()->postNotification("EveryDayReward");
    engine::NotificationCenter::getInstance()->postNotification("VipLevelChange");
    EXPECT_EQ(updates_, 2) << "the sign-in badge tells only a change";
    // The count is set first because the notification makes the badge read it again.
    DB_User::GetData()->setEnergyLeftCount(1);
    engine::NotificationCenter::getInstance()->postNotification("CHECK_GET_NERGY");
    EXPECT_TRUE(flag(GameTipsModules_Energy));
    EXPECT_EQ(updates_, 3);
}

// The recruiting model's news reaches the draw badges at once, with no time
// passing: a fetched state or a free draw used.
TEST_F(BadgeTest, TheDrawBadgesFollowTheRecruitingModelAtOnce) {
    tips()->init();
    ASSERT_FALSE(flag(GameTipsModules_QuestMoney));
    // The model changes before the notice is posted, and no wait follows, so a timer cannot be
    // what turns the badge on.
    freeDraw(QuestType_Money, now());
    engine::NotificationCenter::getInstance()->postNotification("QuestFreeInfoUpData");
    EXPECT_TRUE(flag(GameTipsModules_QuestMoney));
    EXPECT_EQ(updates_, 1);
    engine::NotificationCenter::getInstance()->postNotification("QuestFreeInfoUpData");
    EXPECT_EQ(updates_, 1) << "only a change is told";
}

TEST_F(BadgeTest, TheResetLeavesNoTimerNorObserver) {
    tips()->init();
    const unsigned* timers = tips()->getTimerIds();
    // The ids are copied because the pointer leads into the service that the reset removes.
    std::vector<unsigned> ids(timers, timers + 4);
    for (unsigned id : ids) EXPECT_TRUE(TimeManager::getInstance()->hasObserver(id));
    // Gives the task badge a reason to turn true, so the false readings after the reset mean
    // something.
    completableMainTask();
    // Kept only as the key to look up observers by; it is not dereferenced after the reset.
    const void* old = tips();
    hollin::SingletonRegistry::reset({hollin::ResetOrder::GameTips});
    for (unsigned id : ids) EXPECT_FALSE(TimeManager::getInstance()->hasObserver(id));
    for (const char* name : {"EveryDayReward", "VipLevelChange", "GeneralPartRemindNotice", "MailboxRemindNotice",
                             "CHECK_GET_NERGY", "QuestFreeInfoUpData"})
        EXPECT_FALSE(engine::NotificationCenter::getInstance()->hasObserver(old, name)) << name;
    EXPECT_FALSE(flag(GameTipsModules_MainTask)) << "a new service reads false until its init";
    // Longer than the 2 s task check, so a timer still running would have turned the badge on.
    wait(3);
    EXPECT_FALSE(flag(GameTipsModules_MainTask));
}

TEST_F(BadgeTest, WithoutTheClockOnlyNotificationsRefresh) {
    // SetUp started the clock, so it is stopped before init() asks for its timers; each id then
    // stays 0.
    TimeManager::getInstance()->stop();
    completableMainTask();
    tips()->init();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tips()->getTimerIds()[i], 0u);
    // init() reads the models itself, so the badge is right even without a timer.
    EXPECT_TRUE(flag(GameTipsModules_MainTask));
}

}  // namespace
