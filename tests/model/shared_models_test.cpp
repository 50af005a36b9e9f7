// The models other screens and the full reset call: the rules they
// already carry, their requests, and their reset and re-creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/CPVPPokerHandData.h"
#include "model/PVPManager.h"
#include "model/CExpeditionConfig.h"
#include "model/GameEventsManager.h"
#include "model/TaskManager.h"
#include "model/QuestManager.h"
#include "hub/CLayerGoldMint.h"
#include "hub/CLayerNoticeBoard.h"
#include "hub/CLayerVipPage.h"
#include "model/EveryDay.h"
#include "hub/MainPage.h"
#include "model/DB_User.h"
#include "shell/GameTips.h"
#include "shell/NewGameGuideManager.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"
#include "base/Singleton.h"
#include "base/TimeManager.h"
#include "model/CMailboxs.h"
#include "model/ChatManager.h"
#include "model/FriendsManage.h"
#include "support/EngineFixture.h"
#include "support/Journal.h"

namespace {

constexpr long kServerNow = 1402464030;  // any server time

// Tests reach the models through their real singletons. Only the clock, the server time and the
// request sender are substituted, so a test that needs an answer calls answerWith first and then
// reads what was asked from sent_.
class SharedModelTest : public testsupport::EngineTest {
protected:
    // Every model starts and ends fresh: the engine fixture resets the game.
    void SetUp() override {
        // The base setup comes first because it resets the game; the clock and server time below
        // must land on the fresh state.
        EngineTest::SetUp();
        // Requests are recorded and stay unanswered unless a test answers them.
        ServiceCalls::sender() = nullptr;
        wall_ = 1500000000.0;
        // The closure reads wall_ on each call, so a test could move time by changing the member.
        engine::platform::setWallClock([this] { return wall_; });
        DB_User::GetData()->setServerTime(kServerNow);
    }
    long now() const { return DB_User::GetData()->getTime(); }

    // Answers every request at once with the given outcome; counts them.
    void answerWith(bool ok, std::string payload = "") {
        // The answer runs inside the send itself, so a request's callback has finished by the time
        // the requesting call returns. A later answerWith replaces this sender but leaves sent_
        // alone, so indexes into it count across the whole test.
        ServiceCalls::sender() = ([this, ok, payload](const ServiceRequest& r, ServiceCalls::Answer answer) {
            sent_.push_back(r);
            answer(ok, payload);
        });
    }

    double wall_ = 0;
    std::vector<ServiceRequest> sent_;
};

// ---------------------------------------------------------------- recruiting

TEST_F(SharedModelTest, QuestCheckFree) {
    // A draw is free only if both hold: fewer draws used than allowed, and a next free time
    // strictly before now. With 1 allowed and 0 used, a time of now - 1 is free while now itself
    // is not.
    struct Case {
        const char* label;
        int freeMax, freeUsed;
        long nextFreeOffset;  // from now
        bool free;
    };
    const Case cases[] = {
        {"a free draw left, time passed", 1, 0, -1, true}, {"next free time now is not earlier", 1, 0, 0, false},
        {"next free time later", 1, 0, 60, false},         {"free draws used up", 2, 2, -60, false},
        {"no free draws at all", 0, 0, -60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QuestInfo info;
        info.type = QuestType_Gems;
        info.freeMax = c.freeMax;
        info.freeUsed = c.freeUsed;
        info.nextFreeTime = static_cast<int>(now() + c.nextFreeOffset);
        // Each row stores under the same type, so it has to replace the record of the row before;
        // the rows share one manager.
        QuestManager::Self()->setQuestInfo(info);
        EXPECT_EQ(QuestManager::Self()->checkFree(QuestType_Gems), c.free);
    }
    // A type with no record counts as not free rather than failing.
    EXPECT_FALSE(QuestManager::Self()->checkFree(QuestType_Vip));  // never received
}

// ---------------------------------------------------------------- campaign

// The task, timed-event and expedition models are tested in tests/activities.

// ---------------------------------------------------------------- arena

TEST_F(SharedModelTest, ArenaTeamText) {
    // The text holds one "general,skill" pair for each position, split by '#', and the order of
    // the pairs is the position. A text is taken whole or not at all: any count other than five
    // leaves the team as it was, while a 0 inside five pairs empties that slot.
    struct Case {
        const char* label;
        bool guidePending;
        std::string text;
        std::vector<int> generals, skills;  // afterwards, from "1,11#2,12#3,13#4,14#5,15"
    };
    // These repeat the starting text parsed below, so a row that expects g0 and s0 expects no
    // change.
    const std::vector<int> g0 = {1, 2, 3, 4, 5}, s0 = {11, 12, 13, 14, 15};
    const std::vector<Case> cases = {
        {"five records", false, "6,16#7,17#0,0#8#9,19", {6, 7, 0, 8, 9}, {16, 17, 0, 0, 19}},
        {"all zero pairs empty every position", false, "0,0#0,0#0,0#0,0#0,0", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"four records change nothing", false, "6,16#7,17#8,18#9,19", g0, s0},
        {"six records change nothing", false, "6,16#7,17#8,18#9,19#1,1#2,2", g0, s0},
        {"an empty text changes nothing", false, "", g0, s0},
        {"nothing while guide 400 is pending", true, "6,16#7,17#8,18#9,19#1,1", g0, s0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A pending guide 400 blocks parsing, so the guides are cleared before the starting text
        // is read; otherwise the team would not begin from g0 and s0.
        NewGameGuideManager::resetGuide();
        PvPTeam team;
        team.parseTeam("1,11#2,12#3,13#4,14#5,15");
        // The guide becomes pending only after the starting text is in. This row's text has five
        // valid pairs, so nothing but the guide can be the cause of its refusal.
        if (c.guidePending) NewGameGuideManager::Self()->setPendingGuides({400});
        team.parseTeam(c.text);
        for (int i = 0; i < PvPTeam::kPositions; ++i) {
            // Despite its name the call returns the id held at the position, with 0 for an empty
            // one; the skill call below works the same way. The expected vectors hold five
            // entries, so kPositions must not exceed five.
            EXPECT_EQ(team.chackGeneralEmpty(i), c.generals[i]) << i;
            EXPECT_EQ(team.chackPokerSkillEmpty(i), c.skills[i]) << i;
        }
    }
}

TEST_F(SharedModelTest, ArenaModelCreatesItsSubModelsOnInit) {
    auto* pvp = PVPManager::Self();
    // Self() alone builds no formation; callers get null here until init() has run.
    EXPECT_EQ(pvp->getPVPFormation(), nullptr);
    pvp->init();
    ASSERT_NE(pvp->getPVPFormation(), nullptr);
    EXPECT_EQ(pvp->getPVPPointManager()->getCurrentPoint(), 10);
    PvPTeam* attack = pvp->getPVPFormation()->getPvPTeam(PVPFormationType_Attack);
    // Attack and defence are separate teams, and asking again for the same type returns the same
    // object, so edits made through one pointer are seen by later callers.
    EXPECT_NE(attack, pvp->getPVPFormation()->getPvPTeam(PVPFormationType_Defence));
    EXPECT_EQ(attack, pvp->getPVPFormation()->getPvPTeam(PVPFormationType_Attack));
    pvp->getPVPRanks()->setUserRank(42);
    EXPECT_EQ(pvp->getPVPRanks()->getUserRank(), 42);
    // The journal shows which push is observed and the count below shows that nothing else
    // registered; a second registration in init() would break both.
    EXPECT_EQ(testsupport::journal("PVPManager observes push 5").size(), 1u);
    EXPECT_EQ(PushManager::getInstance()->observerCount(), 1u);
}

// ---------------------------------------------------------------- hub

TEST_F(SharedModelTest, HubWindowFactoriesKeepTheirArgumentAndPriority) {
    auto* arg = engine::make<engine::Ref>();
    struct Case {
        const char* cls;
        // The common signature lets one loop put the same checks to three unrelated create
        // functions.
        std::function<HubWindowLayer*(engine::Ref*, int)> factory;
        int tag;
    };
    const Case cases[] = {
        {"MainPage", [](engine::Ref* a, int p) -> HubWindowLayer* { return MainPage::create(a, p); }, 100000},
        {"CLayerVipPage", [](engine::Ref* a, int p) -> HubWindowLayer* { return CLayerVipPage::create(a, p); }, -1},
        {"CLayerGoldMint", [](engine::Ref* a, int p) -> HubWindowLayer* { return CLayerGoldMint::create(a, p); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        HubWindowLayer* window = c.factory(arg, -200000);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->getDescriptionClass(), c.cls);
        EXPECT_EQ(window->getArgument(), arg);
        // One integer passed to the factory sets both the window priority and the touch priority,
        // so the two start out equal.
        EXPECT_EQ(window->getWindowPriority(), -200000);
        EXPECT_EQ(window->getTouchPriority(), -200000);
        EXPECT_EQ(window->getTag(), c.tag);
        // A null argument is allowed: the window is still built and hands back null.
        EXPECT_EQ(c.factory(nullptr, 0)->getArgument(), nullptr);
    }
    MainPage::create(nullptr, 0)->accountInfo();
    // Exactly one entry also proves that creating the MainPage windows in the loop did not call
    // accountInfo by itself.
    EXPECT_EQ(testsupport::journal("MainPage::accountInfo").size(), 1u);
}

TEST_F(SharedModelTest, SignInClaimsOpenToday) {
    // Day 0 single, day 1 double from VIP 3, day 2 double with no VIP level.
    EveryDay day;
    // Days are split by '#' and fields by commas; the third field is the VIP level, so
    // "1002,2,3,1" gives 3, and -1 marks a day without one.
    day.updateItemList("1001,1,0,0#1002,2,3,1#1003,1,-1,0");
    ASSERT_EQ(day.getItemList().size(), 3u);
    EXPECT_EQ(day.getItemList()[1].vipLevel, 3);
    // The labels take received as the number of days claimed so far, today included once it has a
    // claim. The day in question is then index received when today is 0, and received - 1
    // otherwise. The result is what that day allows minus today's claims, never below 0. With
    // received 2, today 1 and VIP 3, day 1 allows two claims and one is left; at VIP 2 it allows
    // one and none is left.
    struct Case {
        const char* label;
        int received, today, vip;
        int open;
    };
    const Case cases[] = {
        {"first day, not claimed", 0, 0, 0, 1},
        {"first day, claimed", 1, 1, 5, 0},
        {"double day below its VIP level", 1, 0, 2, 1},
        {"double day at its VIP level", 1, 0, 3, 2},
        {"double day claimed once at its VIP level", 2, 1, 3, 1},
        {"double day claimed once below its VIP level", 2, 1, 2, 0},
        {"double day claimed in full", 2, 2, 3, 0},
        {"claimed twice below the day's VIP level", 2, 2, 2, 0},
        {"more claims today than any day allows", 2, 3, 3, 0},
        {"a day without a VIP level", 2, 0, 9, 1},
        {"past the end of the list", 3, 0, 0, 0},
        {"claimed today with nothing received", 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        day.setReceive(c.received);
        day.setCurReceive(c.today);
        // The VIP level is read through a replaceable hook, so each row can set its own without
        // changing the user's data.
        EveryDay::vipLevel() = [&] { return c.vip; };
        EXPECT_EQ(day.getReceiveToday(), c.open);
    }
}

TEST_F(SharedModelTest, SignInRequestsApplyTheirAnswers) {
    EveryDay day;
    answerWith(true, "1001,1,0,0#1002,2,3,1");
    // Counts finished callbacks over all three requests. It must reach 3, which shows that the
    // refused request calls back as well.
    int done = 0;
    day.updateItemList([&] { ++done; });
    EXPECT_EQ(day.getItemList().size(), 2u);
    // The payload is the received count followed by today's claims.
    answerWith(true, "5,1");
    day.updateReceiveInfo([&] { ++done; });
    EXPECT_EQ(day.getReceive(), 5);
    EXPECT_EQ(day.curReceive(), 1);
    // A refusal is final: nothing is claimed and the login chain goes on.
    answerWith(false);
    day.updateReceiveInfo([&] { ++done; });
    EXPECT_EQ(done, 3);
    // The refusal overwrites the 5 and 1 stored by the earlier answer; old counts are not kept.
    EXPECT_EQ(day.getReceive(), 0);
    EXPECT_EQ(day.curReceive(), 0);
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[0].path, "User/GetEveryDayView");
    EXPECT_EQ(sent_[1].path, "User/GetEveryDayCount");
}

TEST_F(SharedModelTest, NoticeBoardParagraphsAndTouches) {
    // The text is split at each '#'. A trailing '#' yields one more, empty paragraph, so
    // "one#two#" gives three, but an empty text gives none instead of a single empty one.
    struct Case {
        std::string text;
        std::vector<std::string> paragraphs;
    };
    const std::vector<Case> cases = {
        {"", {}}, {"one", {"one"}}, {"one#two#", {"one", "two", ""}}, {"a#b#c", {"a", "b", "c"}}};
    for (const auto& c : cases) {
        auto* board = CLayerNoticeBoard::create();
        board->setNoticeContent(c.text);
        EXPECT_EQ(board->getParagraphs(), c.paragraphs) << c.text;
    }
    auto* scene = runScene();
    auto* board = CLayerNoticeBoard::create();
    scene->addChild(board, 0x7ffffffe);
    EXPECT_TRUE(board->isTouchEnabled());
    EXPECT_TRUE(board->isSwallowsTouches());
    EXPECT_EQ(board->getTouchMode(), engine::TouchMode::OneByOne);
    board->close();
    EXPECT_EQ(board->getParent(), nullptr);

    // A tap beside its button reaches nothing below it and leaves the board;
    // the button closes it.
    auto* again = CLayerNoticeBoard::create();
    scene->addChild(again, 0x7ffffffe);
    // Closing takes the board out of the scene, which may hold the last reference. This one keeps
    // the object alive so that getParent() can still be asked after the tap.
    engine::RefPtr<CLayerNoticeBoard> held(again);
    pump(1);
    director()->getTouchDispatcher()->tap(engine::Vec2(100, 100));
    EXPECT_NE(again->getParent(), nullptr);
    engine::Node* close = engine::findByName(again, "close");
    ASSERT_NE(close, nullptr);
    // The button's position is relative to its parent, so the parent converts it to the world
    // coordinates that tap() takes.
    director()->getTouchDispatcher()->tap(close->getParent()->convertToWorldSpace(close->getPosition()));
    EXPECT_EQ(again->getParent(), nullptr);
}

// ---------------------------------------------------------------- badges

TEST_F(SharedModelTest, BadgeObserversKeepTheFirstAndSurviveRemovalDuringAnUpdate) {
    auto* tips = GameTips::Self();
    EXPECT_FALSE(tips->checkGameTips(GameTipsModules_Mail));  // never set reads false
    // The mailbox has to exist before the event is sent, since a model that has not been created
    // cannot be listening for it.
    CMailboxs::Self();
    Notification(GAME_EVENT_GET_MAIL_SUCCESS, "4#n#t#0#0#5#");  // a new mail arrives
    EXPECT_TRUE(tips->checkGameTips(GameTipsModules_Mail));
    // Owners are walked by address: the array fixes the order A, B, C.
    int owners[3];
    int a = 0, b = 0, c = 0;
    // The first observer removes the second while the update is running. The walk must skip B and
    // still reach C, giving a = 1, b = 0, c = 1.
    tips->addObserver(&owners[0], [&] {
        ++a;
        tips->removeObserver(&owners[1]);  // removed before its turn: not called
    });
    // A second observer for the same owner is dropped. Had it replaced the first, a would be 100
    // after the update; had both been kept, 101.
    tips->addObserver(&owners[0], [&] { a += 100; });  // the first stays
    tips->addObserver(&owners[1], [&] { ++b; });
    tips->addObserver(&owners[2], [&] { ++c; });
    tips->postUpdate();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
    // The address of a was never registered as an owner, so A and C both stay and are called once
    // more below.
    tips->removeObserver(&a);  // an unknown owner is ignored
    tips->postUpdate();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(c, 2);
}

// ---------------------------------------------------------------- reset

// Each model that the full reset deletes comes back empty on next use.
TEST_F(SharedModelTest, ResetModelsComeBackEmpty) {
    // Each row dirties a model, resets it and asks whether it is empty. The isEmpty calls go
    // through the singleton accessor, so after a reset they create the model anew and inspect that
    // new instance. For the guides, chackGuide(400) is true when 400 is not pending.
    struct Case {
        const char* label;
        std::function<void()> dirty;
        std::function<void()> reset;
        std::function<bool()> isEmpty;
    };
    const std::vector<Case> cases = {
        {"QuestManager",
         [] {
             QuestInfo info;
             // This must be the type that QuestType_Money names, or the row stops at the check
             // that the model is dirty.
             info.type = 1;
             QuestManager::Self()->setQuestInfo(info);
         },
         [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::QuestManager}); },
         [] { return QuestManager::Self()->getQuestInfo(QuestType_Money) == nullptr; }},
        {"TaskManager", [] { TaskManager::getInstance()->init("x"); },
         [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::TaskManager}); },
         [] { return !TaskManager::getInstance()->isInit(); }},
        {"GameEventsManager", [] { GameEventsManager::Self()->createTask(701, 7); },
         [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::GameEventsManager}); },
         [] { return GameEventsManager::Self()->findTask(701) == nullptr; }},
        {"PVPManager", [] { PVPManager::Self()->init(); },
         [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::PVPManager}); },
         [] { return PVPManager::Self()->getPVPFormation() == nullptr; }},
        {"CMailboxs",
         [] {
             CMailboxs::Self();
             Notification(GAME_EVENT_GET_MAIL_SUCCESS, "4#n#t#0#0#5#");
         },
         [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::CMailboxs}); },
         [] { return !CMailboxs::Self()->haveNewMailInMailBox(); }},
        {"FriendsManage", [] { FriendsManage::Self()->initWithData("5"); },
         [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::FriendsManage}); },
         [] { return FriendsManage::Self()->getFriends().empty(); }},
        {"NewGameGuideManager", [] { NewGameGuideManager::Self()->setPendingGuides({400}); },
         [] { NewGameGuideManager::resetGuide(); }, [] { return NewGameGuideManager::Self()->chackGuide(400); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.dirty();
        // Proves that dirty() had an effect; without it a row whose dirty() did nothing would pass
        // for the wrong reason.
        ASSERT_FALSE(c.isEmpty());
        c.reset();
        c.reset();  // a second reset with nothing to delete is harmless
        EXPECT_TRUE(c.isEmpty());
    }
    // The stranger list forgets the requests it noted.
    CStrangerManage::Self()->addFriendRecord(5);
    CStrangerManage::Self()->setSearchTime(99);
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CStrangerManage});
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CStrangerManage});
    // Asked before the next Self(), which would create the instance again and hide whether the
    // reset deleted it.
    EXPECT_FALSE(CStrangerManage::hasInstance());
    EXPECT_FALSE(CStrangerManage::Self()->findFriendApply(5));
    EXPECT_EQ(CStrangerManage::Self()->getSearchTime(), 0);

    // The tables hold no rows yet: a reset deletes them, so the registry no
    // longer lists them until the next use.
    auto alive = [](const char* name) {
        // Looks the name up in the registry's list instead of calling the accessor, because the
        // accessor would create the very object being asked about.
        auto names = hollin::SingletonRegistry::existing();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> tables = {
        {"TaskData", [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::TaskData}); }},
        {"GameEventsData", [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::GameEventsData}); }},
        {"CPVPPokerHandData", [] { hollin::SingletonRegistry::reset({hollin::ResetOrder::CPVPPokerHandData}); }},
    };
    // The three tables are created here so that each is listed before its own reset.
    TaskData::getInstance();
    GameEventsData::Self();
    CPVPPokerHandData::Self();
    for (const auto& [name, reset] : tables) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(alive(name));
        reset();
        EXPECT_FALSE(alive(name));
    }
}

// The whole journal is compared, so the setup must leave it empty and these resets may log nothing
// beyond their own line.
TEST_F(SharedModelTest, ResetsAreJournalledInCallOrder) {
    NewGameGuideManager::resetGuide();
    CPVPPokerHandData::reset();
    QuestManager::reset();
    EXPECT_EQ(testsupport::journal(), (std::vector<std::string>{"NewGameGuideManager::resetGuide",
                                                                "CPVPPokerHandData::reset", "QuestManager::reset"}));
}

}  // namespace
