// The profile's own rules: experience and level rises, energy, VIP points,
// the running event, the tutorial, hand-type counts and the server calendar.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>

#include "ProfileFixture.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "base/GameListener.h"
#include "model/ServiceCalls.h"
#include "support/PumpUntil.h"
#include "support/Journal.h"
#include "base/Singleton.h"

namespace profiletest {
namespace {

// Counts the posts a change makes.
class PostCounter : public GameListener {
public:
    // The loop's string is captured by value, so the lambda still holds its own name when a post
    // arrives long after the loop has ended.
    PostCounter() {
        for (const char* n : {"SYSTEM_USERINFO_CHANGE", "VipLevelChange", "PillageBattleCountCountChange"}) {
            std::string name = n;
            engine::NotificationCenter::getInstance()->addObserver(this, name,
                                                                   [this, name](engine::Ref*) { ++posts[name]; });
        }
        EventRegistry::registerListener(GAME_EVENT_PLAYER_VALUES_CHANGED, this);
    }
    // The observers hold a pointer to this counter. Tests build one inside a loop body, so it must
    // sign off before the next case posts.
    ~PostCounter() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    // Bus ids and notification names share one map; the "bus " prefix keeps them apart. Reading a
    // key that was not posted yields 0, so a test can expect silence without a lookup first.
    void handleMessage(int id, std::string) override { ++posts["bus " + std::to_string(id)]; }
    std::map<std::string, int> posts;
};

class ProfileRulesTest : public ProfileTest {
protected:
    // The base set-up runs first, then the profile is fetched. The limit of 30 leaves room for
    // level rises; cases that need another limit set their own.
    void SetUp() override {
        ProfileTest::SetUp();
        user = DB_User::GetData();
        user->setMaxLevel(30);
    }
    // Returns the experience needed to reach the given level from the one below. A rise from 1 to
    // 2 therefore reads row 2, not row 1.
    long long need(int level) { return GameData::LevelUpExpData()->getElementByID(level)->getLevelUpExp(); }
    DB_User* user = nullptr;
};

// One call pays for one level, whatever the amount. At level 1 an amount of 550 pays 100 for level
// 2 and leaves 450, although level 3 needs just 400. At the maximum level the amount is dropped
// and the 7 stays. With no row for level 41 the rise costs nothing, so 5 + 10 stays 15.
TEST_F(ProfileRulesTest, ExperienceRaisesAtMostOneLevelAndKeepsTheSurplus) {
    struct Case {
        const char* name;
        int level, maxLevel;
        long long exp, amount;
        int wantLevel;
        long long wantExp;
    };
    // Sample levels: 2 needs 100, 3 needs 400, 4 needs 900.
    const Case cases[] = {
        {"below the need", 1, 30, 10, 50, 1, 60},
        {"exactly the need", 1, 30, 0, 100, 2, 0},
        {"two levels' worth", 1, 30, 0, 100 + 400 + 50, 2, 450},
        {"at the max level", 30, 30, 7, 1000000, 30, 7},
        {"beyond 32 bits", 2, 30, 0, 5000000000LL, 3, 5000000000LL - 400},
        {"no row for the next level", 40, 99, 5, 10, 41, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user->setMaxLevel(c.maxLevel);
        user->setLevel(c.level);
        user->setExp(c.exp);
        // Built after the setters, so the count covers what addExp posts and nothing from
        // preparing the case.
        PostCounter counter;
        EXPECT_EQ(user->addExp(c.amount), c.wantExp);
        EXPECT_EQ(user->getLevel(), c.wantLevel);
        EXPECT_EQ(user->isLevelUP(), c.wantLevel != c.level);
        EXPECT_EQ(counter.posts["bus 10005"], c.wantLevel != c.level ? 1 : 0);
        int record[6];
        // Fetching the record also consumes the level-up flag, which the last check of the loop
        // relies on. The array is not initialised, so it may be read only when the call returns
        // true.
        if (user->getLevelUpChangeInfo(record)) {
            EXPECT_EQ(record[1], c.wantLevel);
        }
        EXPECT_FALSE(user->isLevelUP());
    }
}

// upLevel is called with the new level already set. Energy grows by the base 10 plus a part that
// follows the level: nothing at 9, 10 at 12, 20 from 20 to 25. The cap is worked out afresh as 60
// plus one for each level after the first, so level 20 gives 79 whatever the cap was before.
TEST_F(ProfileRulesTest, LevelRiseSetsEnergyAndItsCapAndFollowsTheUnlockLevels) {
    struct Case {
        int newLevel, energy;
        int wantEnergy, wantMax;
        bool expeditionAsked, positionsRecomputed;
    };
    // "baseMaxPower" 60, "baseLvUpPower" 10; unlock rows 7-10 open at 12, 15, 18, 22, row 11 at 25.
    const Case cases[] = {
        {20, 30, 30 + 10 + 20, 60 + 19, false, false}, {9, 5, 5 + 10, 60 + 8, false, false},
        {12, 0, 0 + 10 + 10, 60 + 11, true, false},    {22, 0, 0 + 10 + 20, 60 + 21, true, false},
        {25, 0, 0 + 10 + 20, 60 + 24, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newLevel);
        // The journal gathers calls across cases. Without clearing it, the request made at level
        // 12 would still be counted at level 22.
        testsupport::clearJournal();
        user->setEnergy(c.energy);
        user->setMaxEnergy(50);
        user->setLevel(c.newLevel);
        user->upLevel();
        EXPECT_EQ(user->getEnergy(), c.wantEnergy);
        EXPECT_EQ(user->getMaxEnergy(), c.wantMax);
        EXPECT_EQ(testsupport::journal("CExpeditionConfig::getExpeditionInfo").size(), c.expeditionAsked ? 1u : 0u);
        int record[6];
        // The record holds pairs of old and new: level, energy, cap. The old level is one below
        // the current one, not the level held earlier: the second case drops from 20 to 9 and
        // still records 8. A failed fetch must end the test here, since the array would hold
        // nothing usable.
        ASSERT_TRUE(user->getLevelUpChangeInfo(record));
        EXPECT_EQ(record[0], c.newLevel - 1);
        EXPECT_EQ(record[1], c.newLevel);
        EXPECT_EQ(record[2], c.energy);
        EXPECT_EQ(record[3], c.wantEnergy);
        EXPECT_EQ(record[4], 50);
        EXPECT_EQ(record[5], c.wantMax);
    }
}

// Amounts from the server may sit at the 64-bit limits; the next change
// stops there instead of wrapping round to the other sign.
TEST_F(ProfileRulesTest, AmountsStopAtTheirLimits) {
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    struct Case {
        const char* name;
        // Each lambda prepares its own starting value, makes the change and returns what is left.
        // They run later, in the loop, on the same profile, so a case must not count on a value
        // left by another.
        std::function<long long()> change;
        long long want;
    };
    // A negative amount turns the direction round, so both limits matter for adding and for
    // subtracting. Taking a price of -1 from gems at the maximum is an addition and must stop at
    // the upper limit; a reward of -1 must stop at the lower one.
    const Case cases[] = {
        {"money up",
         [&] {
             user->setUserMoney(kMax - 1);
             user->addMoney(5);
             return user->getMoney();
         },
         kMax},
        {"money down",
         [&] {
             user->setUserMoney(kMin + 1);
             user->minusMoney(5);
             return user->getMoney();
         },
         kMin},
        {"money by a negative reward",
         [&] {
             user->setUserMoney(kMin);
             user->addMoney(-1);
             return user->getMoney();
         },
         kMin},
        {"gems up",
         [&] {
             user->setUserRMB(kMax);
             return user->addRMB(1);
         },
         kMax},
        {"gems down",
         [&] {
             user->setUserRMB(kMin);
             return user->minusRMB(1);
         },
         kMin},
        {"gems down by a negative price",
         [&] {
             user->setUserRMB(kMax);
             return user->minusRMB(-1);
         },
         kMax},
        {"experience below the need",
         [&] {
             // At level 1 a change of -1 cannot meet the need for level 2, so this goes through
             // the branch without a rise, which needs its own stop at the limit.
             user->setLevel(1);
             user->setExp(kMin);
             return user->addExp(-1);
         },
         kMin},
        {"experience down",
         [&] {
             user->setExp(kMin);
             user->minusExp(1);
             return user->getExp();
         },
         kMin},
        {"cost",
         [&] {
             // Two additions are needed: the first may still fit into an int, the second cannot.
             user->addCost(INT_MAX);
             user->addCost(INT_MAX);
             return (long long)user->getCost();
         },
         INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change(), c.want);
    }
    // The level-up path with an experience already at the limit.
    user->setLevel(1);
    user->setExp(kMax);
    // The sum is cut to the limit first and the need of level 2 is taken off afterwards, giving
    // the limit minus 100. In the reverse order the sum would be cut last and the 100 would
    // vanish.
    EXPECT_EQ(user->addExp(kMax), kMax - need(2));
    EXPECT_EQ(user->getLevel(), 2);
}

// An ordinary gain of 5 on 98 of 100 ends at 100, not 103. Energy already above the cap, such as
// 120, is neither raised nor pulled down. A change is posted when the value moves, so a full bar
// stays silent. With the last argument true the cap is passed over and 100 becomes 105.
TEST_F(ProfileRulesTest, EnergyStopsAtTheCapUnlessARewardGoesBeyond) {
    struct Case {
        const char* name;
        int energy, max, amount;
        bool beyond;
        int want;
        int posts;
    };
    const Case cases[] = {
        {"fills up to the cap", 98, 100, 5, false, 100, 1},  {"full stays full and silent", 100, 100, 5, false, 100, 0},
        {"above the cap stays", 120, 100, 5, false, 120, 0}, {"reward beyond the cap", 100, 100, 5, true, 105, 1},
        {"below the cap", 10, 100, 5, false, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user->setMaxEnergy(c.max);
        user->setEnergy(c.energy);
        PostCounter counter;
        EXPECT_EQ(user->addEnergy(c.amount, c.beyond), c.want);
        EXPECT_EQ(counter.posts["SYSTEM_USERINFO_CHANGE"], c.posts);
    }
    // Spending has no floor at zero, unlike the troop count: 3 minus 5 is kept as -2.
    user->setEnergy(3);
    EXPECT_EQ(user->minusEnergy(5), -2);
}

// Both answers need a claim left. A claim is open when its time lies strictly in the past and
// cooling when it lies strictly in the future, so at the exact second neither holds.
TEST_F(ProfileRulesTest, FreeEnergyClaimsOpenAfterTheirTime) {
    struct Case {
        const char* name;
        long next;
        int left;
        bool open, cooling;
    };
    const Case cases[] = {
        {"time passed, claims left", kNow - 1, 2, true, false}, {"exactly now", kNow, 2, false, false},
        {"still cooling", kNow + 60, 1, false, true},           {"none left", kNow - 1, 0, false, false},
        {"none left and cooling", kNow + 60, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no difference between the clocks the claim time is stored as given, and the cases
        // can be written directly around kNow.
        user->setTimeDifference(0);
        user->setNextEnergyTime(static_cast<int>(c.next));
        user->setEnergyLeftCount(c.left);
        EXPECT_EQ(user->checkGetEnergy(), c.open);
        EXPECT_EQ(user->getEnergyCoolingOrNot(), c.cooling);
    }
    // The claim time given in server seconds is kept in device seconds.
    user->setTimeDifference(100);
    user->setNextEnergyTime(1000);
    EXPECT_EQ(user->getNextEnergyTime(), 1100);
}

// Setting the points may lift the level by several steps at once: row 3's need takes level 1
// straight to 3. Fewer points do not lower it, so level 5 with 0 points stays 5, and row 15 is the
// last step however many points follow.
TEST_F(ProfileRulesTest, VipPointsRaiseTheLevelUpToFifteen) {
    CVipLevelData* vip = CVipLevelData::Self();
    struct Case {
        const char* name;
        int level;
        int points;
        int want;
    };
    // Row k's need points are what level k takes: the level rises while the
    // next row's need is met.
    const int needOf1 = vip->getElementByID(1)->getNeedPoint();
    const int needOf2 = vip->getElementByID(2)->getNeedPoint();
    const int needOf3 = vip->getElementByID(3)->getNeedPoint();
    const int needOf15 = vip->getElementByID(15)->getNeedPoint();
    const Case cases[] = {
        {"below the next row's need", 1, needOf2 - 1, 1},
        {"the current row's need alone", 1, needOf1, 1},
        {"the next row's need", 1, needOf2, 2},
        {"two rows' needs", 1, needOf3, 3},
        {"level 15's need", 0, needOf15, 15},
        {"beyond level 15", 0, needOf15 + 1000000, 15},
        {"never lowered", 5, 0, 5},
        {"no points at VIP 0", 0, 0, 0},
        {"just below VIP 1", 0, needOf1 - 1, 0},
        {"VIP 1", 0, needOf1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level must be set before the points. It is not lowered by them, so a 15 left by an
        // earlier case would hide the result of the next one.
        user->setVipLevel(c.level);
        PostCounter counter;
        user->setVipPoint(c.points);
        EXPECT_EQ(user->getVipPoint(), c.points);
        EXPECT_EQ(user->getVipLevel(), c.want);
        // The level may have risen here, yet setting the points does not announce it with this
        // notification.
        EXPECT_EQ(counter.posts["VipLevelChange"], 0);
    }
}

// After the leading value come the id, the end time and then the start time, so the later moment
// stands before the earlier one.
TEST_F(ProfileRulesTest, RunningEventNeedsFourValues) {
    user->setCurEventInfo("1#7#900#100");
    EXPECT_EQ(user->getCurEventID(), 7);
    EXPECT_EQ(user->getCurEventEndTime(), 900);
    EXPECT_EQ(user->getCurEventStartTime(), 100);
    // A text with three values resets the id and the end time to 0 but leaves the start time from
    // the previous text, hence the 100. A start time alone therefore does not mean that an event
    // is running.
    user->setCurEventInfo("1#5#100");
    EXPECT_EQ(user->getCurEventID(), 0);
    EXPECT_EQ(user->getCurEventEndTime(), 0);
    EXPECT_EQ(user->getCurEventStartTime(), 100);

    // The rank depends on the achievement: the same 7 reads as 0 while the achievement is 0 and as
    // 7 once it is 3.
    user->setCurAchievement(0);
    user->setCurRank(7);
    EXPECT_EQ(user->getCurRank(), 0);
    user->setCurAchievement(3);
    user->setCurRank(7);
    EXPECT_EQ(user->getCurRank(), 7);

    // Negative arguments are ignored rather than applied or cut to zero; otherwise the -2 would
    // turn the 4 into 2.
    user->setEventClearTimes(4);
    user->setEventClearTimes(-1);
    user->addEventClearTimes(-2);
    user->addBuyEventTimes(-3);
    EXPECT_EQ(user->getEventClearTimes(), 4);
    EXPECT_EQ(user->getBuyEventTimes(), 0);
}

TEST_F(ProfileRulesTest, TroopsStayWithinZeroAndTheirMaximum) {
    user->setTroop(5);
    // 5 minus 9 would be -4; the count stops at zero.
    EXPECT_EQ(user->minusTroop(9), 0);
    user->addTroop(3);
    EXPECT_EQ(user->getTroop(), 0);  // the maximum is 0: nothing in the client sets it
}

TEST_F(ProfileRulesTest, TutorialStepsReadTheInventoryAndTheCampaign) {
    DB_User::GetData()->parseUserInfo(sampleRecord().set(devserver::LoginField::TutorialIds, "1,3").build());
    EXPECT_TRUE(user->isTutorialEnd(3));
    EXPECT_FALSE(user->isTutorialEnd(7));
    // Step 2 is the tutorial general 110013, step 9 the general 110011; ids in the list do not count for them.
    EXPECT_FALSE(user->isTutorialEnd(2));
    EXPECT_TRUE(user->isTutorialEnd(9));
    EXPECT_TRUE(user->isTutorialEnd(4));   // battle 10101 cleared
    EXPECT_FALSE(user->isTutorialEnd(6));  // battle 10102 not
    // Ending step 2 changes the list, but the step is judged by whether the general is held, so
    // the answer stays false.
    user->endTutorial(2);
    EXPECT_FALSE(user->isTutorialEnd(2));
}

// Ended steps are appended without a check for duplicates. Ending 3 on the list "1,3" therefore
// sends "1,3,3", and the local list and the server keep the repeated 3 alike.
TEST_F(ProfileRulesTest, EndingATutorialStepSendsTheWholeList) {
    DB_User::GetData()->parseUserInfo(sampleRecord().set(devserver::LoginField::TutorialIds, "1,3").build());
    user->endTutorial(3);
    user->endTutorial(8);
    ASSERT_TRUE(waitForRequests("user/UpdateTutorial", 2));
    auto sent = server_.requestsTo("user/UpdateTutorial");
    EXPECT_EQ(sent[0].params.at("text"), "1,3,3");
    EXPECT_EQ(sent[1].params.at("text"), "1,3,3,8");
    EXPECT_EQ(serverProfile("tutorial"), "1,3,3,8");
    EXPECT_EQ(user->getTutorial(), (std::vector<int>{1, 3, 3, 8}));
}

// Two steps ended while the first update is still out: the second waits for
// its answer, so the server can never end up with the older list.
TEST_F(ProfileRulesTest, ATutorialUpdateWaitsForTheOneStillOut) {
    DB_User::GetData()->parseUserInfo(sampleRecord().set(devserver::LoginField::TutorialIds, "1,3").build());
    devserver::ScriptedReply held{"1#"};
    held.hang = true;
    // The held answer must be queued before the first step ends, so that the first update is the
    // one that takes it.
    server_.queueReply("user/UpdateTutorial", held);
    user->endTutorial(3);
    // Waits until the first update has reached the server and hangs there. Ending step 8 sooner
    // would not show that it waits for an answer.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server_.heldReplies() == 1; }));
    user->endTutorial(8);
    // Twenty ticks of 0.05 make one second of game time, which gives a second update that did not
    // wait the chance to show up.
    for (int i = 0; i < 20; ++i) director()->tick(0.05f);
    EXPECT_EQ(server_.requestsTo("user/UpdateTutorial").size(), 1u) << "no second update while the first is out";
    server_.releaseHeldReplies();
    ASSERT_TRUE(waitForRequests("user/UpdateTutorial", 2));
    auto sent = server_.requestsTo("user/UpdateTutorial");
    // The text is that of the whole list at the later moment, so this one update carries both
    // steps.
    EXPECT_EQ(sent[1].params.at("text"), "1,3,3,8");
    EXPECT_EQ(serverProfile("tutorial"), "1,3,3,8");
}

// Days run from 1 for Monday to 7 for Sunday, not from 0. The second and third cases lie on either
// side of midnight in UTC+8; taken in UTC both would be Saturday.
TEST_F(ProfileRulesTest, DayOfTheWeekIsTakenInTheServersZone) {
    struct Case {
        long serverTime;
        int want;
    };
    // 2023-11-12 is a Sunday. 16:00 UTC on Saturday the 11th is already Sunday 00:00 in UTC+8.
    const Case cases[] = {
        {1699747200, 7},  // 2023-11-12 00:00 UTC = 08:00 Sunday
        {1699718400, 7},  // 2023-11-11 16:00 UTC = 00:00 Sunday
        {1699718399, 6},  // one second earlier: Saturday
        {1699804800, 1},  // 2023-11-12 16:00 UTC = 00:00 Monday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverTime);
        user->setServerTime(c.serverTime);
        EXPECT_EQ(user->getTime(), c.serverTime);
        EXPECT_EQ(user->getDay(), c.want);
    }
}

// Empty pieces between commas are skipped before counting, so "1,,2" still puts 2 at index 1. A
// text with fewer than 20 values is refused whole, and the count then reads -1. A piece that is no
// number counts as 0 and still fills its place.
TEST_F(ProfileRulesTest, HandTypeCountsNeedTwentyValues) {
    struct Case {
        const char* text;
        int type;
        int want;
    };
    const Case cases[] = {
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19", 0, -1},
        {",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,", 0, 1},
        {"1,,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", 1, 2},
        {"x,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Counts already held win over a new text, so each case needs a fresh profile. The pointer
        // has to be fetched again after the reset, as the old one belongs to the profile before
        // it.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::DB_User});
        user = DB_User::GetData();
        user->initPokerPatternCount(c.text);
        EXPECT_EQ(user->getPokerPatternCount(c.type), c.want);
    }
    // Counts already present are kept by a later login.
    user->initPokerPatternCount("9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9");
    EXPECT_EQ(user->getPokerPatternCount(0), 0);
    // The last case left 20 counts, indexes 0 to 19. Its 0 at index 0 counts as present and is
    // kept, while index 20 was absent and takes the 9 from the new text.
    EXPECT_EQ(user->getPokerPatternCount(20), 9);
}

TEST_F(ProfileRulesTest, PurchaseTotalsAndPillageCounter) {
    user->setVipPackStatus("");
    EXPECT_EQ(user->getBuyTotal(), 0);
    user->setVipPackStatus("1,0,1,1");
    EXPECT_EQ(user->getBuyTotal(), 3);
    user->setVipLevel(0);
    // The daily limit comes from the VIP table's row for the current level, and level 0 has a row
    // of its own.
    EXPECT_EQ(user->getBuyEnergyMax(), CVipLevelData::Self()->getElementByID(0)->getBuyEnergyTimes());

    PostCounter counter;
    user->setPillageBattleCount(1);
    user->addPillageBattleCount();
    user->addPillageBattleCount(3);
    EXPECT_EQ(user->getPillageBattleCount(), 5);
    // 1, then 1 by default, then 3 make 5. Three calls give two posts, so setting and adding must
    // not be treated as equally loud.
    EXPECT_EQ(counter.posts["PillageBattleCountCountChange"], 2);
}

}  // namespace
}  // namespace profiletest
