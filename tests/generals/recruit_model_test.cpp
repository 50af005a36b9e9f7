// The recruiting model: its two answer readers, the 14 s rule, single and ten
// draws against the local game server (free and paid, alternative ids,
// refusals, resends) and what a draw books.
#include <gtest/gtest.h>

#include "RecruitFixture.h"
#include "core/ExploreRoutes.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "base/Singleton.h"

namespace recruittest {
namespace {

// ---------------------------------------------------------------- readers

TEST(QuestStateReader, ReadsEveryFieldOfAFullAnswer) {
    // The payload splits at $ into the draw record, the update time, the use entries and three
    // discount fields. In the draw record each kind takes three parts between % signs: rewards
    // joined by #, prices, and the free maximum. Nine parts therefore make kinds 1 to 3, numbered
    // by their position.
    QuestState s = QuestManager::parseQuestData(
        "0,110002,1,1#0,120001,2,0%0,10000,90000%5,0%0%0,280,2800%1,0%%0,3000,3000%0,0$1700000000$"
        "2,1700000600,0,7#1,1700082800,0,3#0,0,0,9$1$1700003600$8");
    ASSERT_EQ(s.infos.size(), 3u);
    const QuestInfo& money = s.infos.at(1);
    ASSERT_EQ(money.rewards.size(), 2u);
    EXPECT_EQ(money.rewards[0].itemId, 110002);
    EXPECT_EQ(money.rewards[0].count, 1);
    EXPECT_TRUE(money.rewards[0].flag);
    EXPECT_EQ(money.rewards[1].itemId, 120001);
    EXPECT_EQ(money.rewards[1].count, 2);
    EXPECT_FALSE(money.rewards[1].flag);
    EXPECT_EQ(money.price, 10000);
    EXPECT_EQ(money.price10, 90000);
    EXPECT_EQ(money.freeMax, 5);
    // The use entries are matched to kinds by position as well. Kind 1 gets "2,1700000600,0,7":
    // draws used, next free time, a number this test does not check, and the counter.
    EXPECT_EQ(money.freeUsed, 2);
    EXPECT_EQ(money.nextFreeTime, 1700000600);
    EXPECT_EQ(money.counter, 7);
    EXPECT_TRUE(s.infos.at(2).rewards.empty());  // "0"
    EXPECT_TRUE(s.infos.at(3).rewards.empty());  // empty part
    EXPECT_EQ(s.infos.at(2).freeMax, 1);
    EXPECT_EQ(s.infos.at(3).price10, 3000);
    EXPECT_EQ(s.updateTime, 1700000000);
    // The flags tell a discount field that was sent from one that was left out, which a zero value
    // alone could not.
    EXPECT_TRUE(s.hasDiscountCount && s.hasDiscountTime && s.hasDiscount);
    EXPECT_EQ(s.discountCount, 1);
    EXPECT_EQ(s.discountTime, 1700003600);
    EXPECT_EQ(s.discount, "8");
}

// Cut or damaged answers must still parse. What is absent reads as zero or empty, and the kinds
// that can be recognised keep their entries.
TEST(QuestStateReader, ShortOrEmptyAnswersReadAsEmptyFields) {
    struct Case {
        const char* label;
        const char* payload;
        size_t kinds;
        bool discountFields;
    };
    // The kind count follows the parts that are present. "0%0,1,10%1,0%0" holds all of kind 1 and
    // just the reward part of kind 2, which is enough to create an entry for kind 2.
    const Case cases[] = {
        {"empty answer", "", 0, false},
        {"draw record only", "0%0,1,10%1,0%0%0,2,20%0,0%0%0,3,30%0,0", 3, false},
        {"empty use field leaves zeros", "0%0,1,10%1,0%0%0,2,20%0,0%0%0,3,30%0,0$5$$$$", 3, false},
        {"a short draw record: kind 2 without prices", "0%0,1,10%1,0%0$5", 2, false},
        {"use entries without a draw record", "$5$1,100,0,4#2,200,0,5", 2, false},
        {"garbage numbers", "x%y,z%q$w$a,b,c,d$e$f$g", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QuestState s = QuestManager::parseQuestData(c.payload);
        EXPECT_EQ(s.infos.size(), c.kinds);
        // A false here shows that at least one of the three flags is unset. The row ending in $$$$
        // has every separator but empty discount fields and counts as having no discount, while
        // "e", "f" and "g" count as sent although they are no numbers.
        EXPECT_EQ(s.hasDiscount && s.hasDiscountCount && s.hasDiscountTime, c.discountFields);
        for (const auto& [kind, info] : s.infos) {
            EXPECT_EQ(info.type, kind);
            // The prices of this row are 10, 20 and 30, so ten times the kind proves that each
            // entry took its own part of the record. The use values must be zero because the field
            // for them is empty.
            if (std::string(c.label) == "empty use field leaves zeros") {
                EXPECT_EQ(info.freeUsed, 0);
                EXPECT_EQ(info.nextFreeTime, 0);
                EXPECT_EQ(info.counter, 0);
                EXPECT_EQ(info.price10, 10 * kind);
            }
        }
    }
    // Use entries create their kinds when the draw record is empty. Kind 2 comes from "2,200,0,5",
    // and its price stays zero because no price part was sent.
    QuestState used = QuestManager::parseQuestData("$5$1,100,0,4#2,200,0,5");
    EXPECT_EQ(used.infos.at(2).freeUsed, 2);
    EXPECT_EQ(used.infos.at(2).nextFreeTime, 200);
    EXPECT_EQ(used.infos.at(2).counter, 5);
    EXPECT_EQ(used.infos.at(2).price, 0);
}

TEST(QuestDrawReader, ReadsBalancesAndItemRecords) {
    // Records are split at | and their fields at #. The first record holds the balances, the
    // currency and the counter; in each later one the id, the count and the alternative id stand
    // at positions 1, 2 and 4, counted from zero.
    QuestDrawReply r = QuestManager::parseDrawReply("50#900#1#6|0#110001#1#1700000000#0|0#180001#10#1700000000#110001");
    EXPECT_EQ(r.gems, 50);
    EXPECT_EQ(r.money, 900);
    EXPECT_EQ(r.currency, 1);
    EXPECT_EQ(r.counter, 6);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[1].id, 180001);
    EXPECT_EQ(r.items[1].count, 10);
    EXPECT_EQ(r.items[1].alternativeId, 110001);

    // Short records read as zeros; a record without an item is skipped.
    QuestDrawReply shortReply = QuestManager::parseDrawReply("7|0#120001|0|");
    EXPECT_EQ(shortReply.gems, 7);
    EXPECT_EQ(shortReply.money, 0);
    // Of the three records after the balance, "0#120001" gives an item with count 0. The "0" and
    // the empty record behind the last bar name no id and yield nothing.
    ASSERT_EQ(shortReply.items.size(), 1u);
    EXPECT_EQ(shortReply.items[0].id, 120001);
    EXPECT_EQ(shortReply.items[0].count, 0);
}

// The discount is a number of tenths of the ten-draw price, and the fraction is cut off, not
// rounded. Server and client must agree to the unit: "7" on 2800 gives 1959, and text that is no
// number gives 0.
TEST(QuestDiscount, TheServerTruncatesLikeTheClient) {
    struct Case {
        int64_t price10;
        const char* discount;
        int64_t price;
    };
    // 2800 x 0.7 falls just short of 1960 in double precision.
    const Case cases[] = {{1000, "7", 700}, {2800, "7", 1959}, {2800, "5", 1400}, {3000, "0", 0}, {999, "x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price10);
        EXPECT_EQ(devserver::discountedPrice(c.price10, c.discount), c.price);
    }
}

// ---------------------------------------------------------------- against the server

TEST_F(RecruitTest, StateIsAskedForAgainOnlyAfterFourteenSeconds) {
    // The arguments are the VIP level, the money and the gems. Logging in also fetches the state
    // once, so every count of User/GetExplore below starts from one.
    loginWith(0, 100000, 1000);
    const size_t atLogin = sent("User/GetExplore");
    ASSERT_EQ(atLogin, 1u);  // the first request always goes out
    ASSERT_NE(QuestManager::Self()->getQuestInfo(QuestType_Money), nullptr);
    struct Case {
        long later;
        bool asks;
    };
    // The steps add up, as the clock is not set back between them: 0 s, 14 s and 15 s after the
    // answer. Exactly 14 s is still too early, and the next second lets a request out.
    const Case cases[] = {{0, false}, {14, false}, {1, true}};  // 15 s after the answer
    size_t expected = atLogin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.later);
        advance(c.later);
        int done = 0;
        QuestManager::Self()->requestQuestData([&] { ++done; });
        if (c.asks) ++expected;
        // The callback must run in the held-back cases too, or a caller waiting for the state
        // would hang whenever the data is still fresh.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 1; }));
        EXPECT_EQ(sent("User/GetExplore"), expected);
    }
}

TEST_F(RecruitTest, ARefusedStateRequestStillCompletes) {
    loginWith(0, 100000, 1000);
    // Resetting the manager drops the state from the login, so the 14 s rule cannot hold the next
    // request back and an entry found afterwards could come only from the new answer.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::QuestManager});
    server_.queueReply("User/GetExplore", "0#1");
    int done = 0;
    QuestManager::Self()->requestQuestData([&] { ++done; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 1; }));
    // The extra two seconds leave room for a resend or a second callback, so the checks below
    // would catch either.
    pumpFor(2.f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(sent("User/GetExplore"), 2u);  // not resent
    EXPECT_EQ(QuestManager::Self()->getQuestInfo(QuestType_Money), nullptr);
}

// Unlike a refusal, which is an answer and ends the request, an HTTP 500 is no answer. The
// callback waits for the resend.
TEST_F(RecruitTest, AFailedStateRequestIsResentUntilItIsAnswered) {
    loginWith(0, 100000, 1000);
    hollin::SingletonRegistry::reset({hollin::ResetOrder::QuestManager});
    server_.queueReply("User/GetExplore", devserver::ScriptedReply{"", 500});
    int done = 0;
    QuestManager::Self()->requestQuestData([&] { ++done; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 1; }));
    // Three requests: the one at login, the one that failed, and its resend.
    EXPECT_EQ(sent("User/GetExplore"), 3u);
    EXPECT_NE(QuestManager::Self()->getQuestInfo(QuestType_Money), nullptr);
}

// One row for a single draw. The starting balances have defaults, so just the rows that need large
// numbers spell them out.
struct SingleDrawCase {
    const char* name;
    QuestType kind;
    bool free;
    long pause;             // the next free time after the draw, from now
    long long money, gems;  // balances afterwards
    long long startMoney = 50000, startGems = 1000;
};

class SingleDrawTest : public RecruitTest, public ::testing::WithParamInterface<SingleDrawCase> {};

TEST_P(SingleDrawTest, BooksFreeTimesAndBalances) {
    const SingleDrawCase& c = GetParam();
    // Paid cases start with the free draws cooling down.
    const std::string cooling = std::to_string(now() + 300);
    loginWith(
        0, c.startMoney, c.startGems,
        {{"explorePool1", "120001,1"},
         {"explorePool2", "120001,1"},
         {"exploreUsed", c.free ? "0,0,0,9#0,0,0,9#0,0,0,9" : "1," + cooling + ",0,9#0," + cooling + ",0,9#0,0,0,9"}});
    // This is a copy, because the pointer leads to the model's own entry, which the draw updates.
    const QuestInfo before = *QuestManager::Self()->getQuestInfo(c.kind);
    std::vector<int> posted;
    // The notice carries the kind as an Integer. The lambda writes to a local vector, so the
    // observer has to be removed before the test body ends.
    engine::NotificationCenter::getInstance()->addObserver(this, "QuestFreeInfoUpData", [&](engine::Ref* o) {
        if (auto* n = dynamic_cast<engine::Integer*>(o)) posted.push_back(n->getValue());
    });
    Drawn d = drawOnce(c.kind);
    engine::NotificationCenter::getInstance()->removeObserver(this, "QuestFreeInfoUpData");
    // The client decides between free and paid and tells the server, so the parameter is checked
    // apart from the balances.
    EXPECT_EQ(lastParam("User/explore", "free"), c.free ? "1" : "0");
    ASSERT_EQ(d.error, QuestError_None);
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].itemId, 120001);
    EXPECT_TRUE(d.items[0].isNew);
    EXPECT_FALSE(d.items[0].extraFlag);  // a troop, not a general
    const QuestInfo* after = QuestManager::Self()->getQuestInfo(c.kind);
    // The callback receives the model's own entry and not a copy, so the caller sees the booked
    // values.
    ASSERT_EQ(d.info, after);
    if (c.free) {
        // A free draw moves the free time, raises the count of used draws by one and posts one
        // notice for its kind. A paid draw does none of these.
        EXPECT_EQ(after->nextFreeTime, now() + c.pause);
        EXPECT_EQ(after->freeUsed, before.freeUsed + 1);
        EXPECT_EQ(posted, std::vector<int>{c.kind});
    } else {
        EXPECT_EQ(after->nextFreeTime, before.nextFreeTime);
        EXPECT_EQ(after->freeUsed, before.freeUsed);
        EXPECT_TRUE(posted.empty());
    }
    EXPECT_EQ(after->counter, 8);  // the server counts down from 9
    EXPECT_EQ(DB_User::GetData()->getMoney(), c.money);
    EXPECT_EQ(DB_User::GetData()->getRMB(), c.gems);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(120001), 1);
}

// The paid rows subtract the single price: 50000 - 10000 = 40000 money, and 1000 - 280 = 720 gems.
// The other balance must stay as it was. The pauses are ten minutes for money and 23 hours for
// gems.
INSTANTIATE_TEST_SUITE_P(Kinds, SingleDrawTest,
                         ::testing::Values(SingleDrawCase{"FreeMoneyDraw", QuestType_Money, true, 600, 50000, 1000},
                                           SingleDrawCase{"FreeGemDraw", QuestType_Gems, true, 82800, 50000, 1000},
                                           SingleDrawCase{"PaidMoneyDraw", QuestType_Money, false, 0, 40000, 1000},
                                           SingleDrawCase{"PaidGemDraw", QuestType_Gems, false, 0, 50000, 720},
                                           // Balances beyond 32 bits stay whole.
                                           SingleDrawCase{"FreeDrawOfARichLord", QuestType_Money, true, 600,
                                                          3000000000LL, 3000000000LL, 3000000000LL, 3000000000LL},
                                           SingleDrawCase{"PaidDrawOfARichLord", QuestType_Money, false, 0,
                                                          2999990000LL, 3000000000LL, 3000000000LL, 3000000000LL}),
                         testsupport::caseNames(&SingleDrawCase::name));

TEST_F(RecruitTest, ASingleDrawHandsOnTheAlternativeIdAndATenDrawKeepsTheDrawnId) {
    // The pool holds only a general the account owns: it comes as fragments.
    loginWith(0, 200000, 1000, {{"explorePool1", "110001,1"}});
    Drawn one = drawOnce(QuestType_Money);
    ASSERT_EQ(one.items.size(), 1u);
    // The single draw reports the alternative id as the item, although the record and the
    // inventory hold 180001.
    EXPECT_EQ(one.items[0].itemId, 110001);
    EXPECT_EQ(one.items[0].conversionId, 110001);
    EXPECT_TRUE(one.items[0].extraFlag);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(180001), 10);  // the inventory got the drawn fragments

    // The ten draw pays 90000 and leaves 110000 of 200000, because the single draw before it was
    // free.
    Drawn ten = drawTen(QuestType_Money, "90000");
    ASSERT_EQ(ten.error, QuestError_None);
    ASSERT_EQ(ten.items.size(), 10u);
    for (const _ItemInfo& item : ten.items) {
        EXPECT_EQ(item.itemId, 180001);
        EXPECT_EQ(item.conversionId, 110001);
        EXPECT_TRUE(item.extraFlag);
    }
    // 10 fragments from the single draw plus ten times 10 make 110.
    EXPECT_EQ(Backpack::pSelf()->getItemCount(180001), 110);
    EXPECT_EQ(DB_User::GetData()->getMoney(), 110000);
}

TEST_F(RecruitTest, ATenDrawCountsTheDiscountAndWritesNoFreeTimes) {
    loginWith(0, 200000, 5000, {{"exploreDiscountTime", std::to_string(kStart + 3600)}, {"exploreDiscount", "7"}});
    QuestManager* model = QuestManager::Self();
    // The discount holds while its time lies ahead and it has not been used. The draw below uses
    // it up, after which the count is 1 and the check fails.
    ASSERT_TRUE(model->checkDiscount());
    const QuestInfo before = *model->getQuestInfo(QuestType_Gems);
    Drawn d = drawTen(QuestType_Gems, "1959");
    ASSERT_EQ(d.error, QuestError_None);
    EXPECT_EQ(d.items.size(), 10u);
    EXPECT_EQ(lastParam("User/explore10", "money"), "1959");
    EXPECT_EQ(model->getDiscountCount(), 1);
    EXPECT_FALSE(model->checkDiscount());
    EXPECT_EQ(DB_User::GetData()->getRMB(), 5000 - 1959);
    // Only the three kinds have entries, whatever item types were drawn.
    for (int key : {10, 11, 12, 13, 17, 18})
        EXPECT_EQ(model->getQuestInfo(static_cast<QuestType>(key)), nullptr) << key;
    EXPECT_EQ(model->getQuestInfo(QuestType_Gems)->nextFreeTime, before.nextFreeTime);
    EXPECT_EQ(model->getQuestInfo(QuestType_Gems)->freeUsed, before.freeUsed);

    // Nine records yield nine items; the count is not compared with ten.
    server_.queueReply("User/explore10",
                       "1#2000#200000#1#9|0#120001#1#1#0|0#120001#1#1#0|0#120001#1#1#0|0#120001#1#1#0"
                       "|0#120001#1#1#0|0#120001#1#1#0|0#120001#1#1#0|0#120001#1#1#0|0#120001#1#1#0");
    // The balance is taken from the reply and not worked out: 3041 gems less 2800 would leave 241,
    // but the reply says 2000 and that is what is stored.
    Drawn nine = drawTen(QuestType_Gems, "2800");
    EXPECT_EQ(nine.items.size(), 9u);
    EXPECT_EQ(DB_User::GetData()->getRMB(), 2000);
}

TEST_F(RecruitTest, RefusalsReachTheCallerWithTheirCode) {
    // All free draws are used, so these draws are paid ones, and 100 money or 10 gems do not cover
    // them.
    loginWith(0, 100, 10, {{"exploreUsed", "5,0,0,9#1,0,0,9#0,0,0,9"}});
    struct Case {
        const char* label;
        QuestType kind;
        bool ten;
        const char* scripted;  // a scripted reply, or none for the route's own answer
        QuestError error;
    };
    // A refusal starts with 0 and its code follows. "0#2" carries code 2; with nothing after the #
    // the error becomes a data error, so the caller is not told that the draw succeeded.
    const Case cases[] = {
        {"not enough money", QuestType_Money, false, nullptr, QuestError_NotEnoughCurrency},
        {"not enough gems for ten", QuestType_Gems, true, nullptr, QuestError_NotEnoughCurrency},
        {"free draws used up", QuestType_Money, false, "0#2", QuestError_FreeUsedUp},
        {"a refusal without a code", QuestType_Money, false, "0#", QuestError_DataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.scripted) server_.queueReply(c.ten ? "User/explore10" : "User/explore", c.scripted);
        const QuestInfo before = *QuestManager::Self()->getQuestInfo(c.kind);
        Drawn d = c.ten ? drawTen(c.kind, "2800") : drawOnce(c.kind);
        EXPECT_EQ(d.error, c.error);
        EXPECT_TRUE(d.items.empty());
        // Even a refused draw hands over the entry of its kind, with the used draws and the
        // counter unchanged.
        ASSERT_NE(d.info, nullptr);
        EXPECT_EQ(d.info->freeUsed, before.freeUsed);
        EXPECT_EQ(d.info->counter, before.counter);
    }
    EXPECT_EQ(DB_User::GetData()->getMoney(), 100);
    EXPECT_EQ(DB_User::GetData()->getRMB(), 10);
}

// The resend is hidden from the caller: two requests go out, but one callback runs and one item is
// booked.
TEST_F(RecruitTest, AFailedDrawIsResentAndAnsweredOnce) {
    loginWith(0, 100000, 1000, {{"explorePool1", "120001,1"}});
    server_.queueReply("User/explore", devserver::ScriptedReply{"", 500});
    int calls = 0;
    QuestManager::Self()->quest(QuestType_Money,
                                [&](QuestError, const QuestInfo*, std::vector<_ItemInfo>) { ++calls; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return calls == 1; }));
    pumpFor(1.f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sent("User/explore"), 2u);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(120001), 1);
}

TEST_F(RecruitTest, FreeDrawsFollowTheServerClock) {
    loginWith(0, 100000, 1000, {{"explorePool1", "120001,1"}});
    QuestManager* model = QuestManager::Self();
    EXPECT_TRUE(model->checkFree(QuestType_Money));
    EXPECT_TRUE(model->checkFree(QuestType_Gems));
    EXPECT_FALSE(model->checkFree(QuestType_Vip));  // no free VIP draws
    ASSERT_EQ(drawOnce(QuestType_Money).error, QuestError_None);
    EXPECT_FALSE(model->checkFree(QuestType_Money));
    // The paid draw that follows must not raise this count, which is why the fetched state below
    // shows 2 after three draws.
    EXPECT_EQ(model->getFreeCount(QuestType_Money), 1);
    // Asking for a free draw while it cools down: the client sends a paid one.
    Drawn paid = drawOnce(QuestType_Money);
    EXPECT_EQ(lastParam("User/explore", "free"), "0");
    EXPECT_EQ(paid.error, QuestError_None);
    // The money draw cools down for 600 s, so 601 s is just past it.
    advance(601);
    EXPECT_TRUE(model->checkFree(QuestType_Money));
    drawOnce(QuestType_Money);
    EXPECT_EQ(lastParam("User/explore", "free"), "1");
    // The next state answer agrees with what the client booked.
    fetchState();
    EXPECT_EQ(model->getQuestInfo(QuestType_Money)->freeUsed, 2);
    // The last free draw was booked before fetchState, which lets 15 s pass to get beyond the 14 s
    // rule. Taking those 15 s off again gives the moment of the draw, and 600 s is its pause.
    EXPECT_EQ(model->getQuestInfo(QuestType_Money)->nextFreeTime, now() - 15 + 600);
}

}  // namespace
}  // namespace recruittest
