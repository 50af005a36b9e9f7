// The answers that change the profile: bus messages, the push messages "4",
// "6" and "2", the failed recharge, and the requests that bring them from
// the local game server.
#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "core/Battle.h"
#include "model/NewWeb.h"
#include "model/CStrategyConfig.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/GeneralInfoManager.h"
#include "model/PushManager.h"
#include "base/GameListener.h"
#include "support/PumpUntil.h"

namespace profiletest {
namespace {

using devserver::LoginField;

// Records bus ids, notifications and display-record updates, in order.
class Recorder : public GameListener, public GeneralInfoDelegate {
public:
    // All sources write into one list, which lets a test compare the order across bus,
    // notifications and record updates. Bus ids not named here leave no trace, so an empty list
    // speaks for the listed ones alone.
    Recorder() {
        for (int id : {10005, 10064, 10079, 10080, 10091}) EventRegistry::registerListener(id, this);
        for (const char* n :
             {"SYSTEM_USERINFO_CHANGE", "SYSTEM_RECHARGE_SUCCESS", "FirstBuyChange", "VipLevelChange"}) {
            std::string name = n;
            engine::NotificationCenter::getInstance()->addObserver(
                this, name, [this, name](engine::Ref*) { events.push_back(name); });
        }
        GeneralInfoManager::Self()->addDelegate(this, GeneralInfoUpdate_All);
    }
    ~Recorder() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        // The manager may already have been reset when a recorder goes away, so it is asked for
        // only while an instance exists.
        if (GeneralInfoManager::hasInstance()) GeneralInfoManager::Self()->removeDelegate(this);
    }
    void handleMessage(int id, std::string payload) override {
        // An empty payload adds no trailing space. "bus 10091" and "bus 10091 1#700..." are thus
        // different entries, and a test can tell a bare message from one that carries the answer.
        events.push_back("bus " + std::to_string(id) + (payload.empty() ? "" : " " + payload));
    }
    void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) override {
        // The record may be null when an update concerns no single general; then the kind stands
        // alone.
        events.push_back("records " + std::to_string(kind) + (record ? " " + record->name : ""));
    }
    bool saw(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    std::vector<std::string> events;
};

class RepliesTest : public ProfileTest {
protected:
    // Tests begin with the sample profile, whose 40 energy, 500 gems and 2 energy restores
    // reappear below wherever an answer changes nothing.
    void SetUp() override {
        ProfileTest::SetUp();
        user = DB_User::GetData();
        user->parseUserInfo(sampleRecord().build());
    }
    // One push poll answered with these records.
    void pushOnce(const std::vector<std::string>& records) {
        server_.withState([&](devserver::GameState& s) { s.accounts[kUserId].push = records; });
        // The server keeps its requests for the whole test, so arrival is judged against the count
        // before this poll. A plain check for one request would pass at once on the second call.
        size_t before = server_.requestsTo("user/push").size();
        PushManager::getInstance()->requestPush(0);
        // The poll has its own transfer, outside the request layer.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            // The request reaching the server is not enough: the transfer must also have ended, or
            // the caller would check the profile before the answer is handled. A failed wait
            // leaves this helper but not the test that called it.
            return server_.requestsTo("user/push").size() > before &&
                   engine::HttpClient::getInstance()->pendingCount() == 0;
        }));
    }
    DB_User* user = nullptr;
};

// The first field is a status. Message 11 then brings troops and gems, 13 energy, gems and the
// restore count, and 97 energy alone. The values are new totals, not amounts to add: gems go from
// 500 to 80.
TEST_F(RepliesTest, BusAnswersSetTheirValuesAndTellTheTopBar) {
    struct Case {
        int id;
        const char* payload;
        int energy, troops, restores;
        long long gems;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {11, "1#7#80", 40, 7, 2, 80, {"bus 10005"}},
        {13, "1#90#50#3", 90, 0, 3, 50, {"SYSTEM_USERINFO_CHANGE"}},
        {97, "1#33", 33, 0, 2, 500, {"bus 10005", "bus 10064"}},
        // Answers with fewer fields than their handlers read are ignored.
        {11, "1#7", 40, 0, 2, 500, {}},
        {13, "1#90#50", 40, 0, 2, 500, {}},
        {97, "1", 40, 0, 2, 500, {}},
        {84, "1#5#6#7", 40, 0, 2, 500, {}},
        {86, "30", 40, 0, 2, 500, {}},
        // Registered and ignored.
        {14, "1#1", 40, 0, 2, 500, {}},
        {99, "", 40, 0, 2, 500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.payload);
        // The record and the troop count are put back before the recorder exists, so neither the
        // values of the last case nor the events of this reset reach the checks.
        user->parseUserInfo(sampleRecord().build());
        user->setTroop(0);
        Recorder recorder;
        Notification(c.id, c.payload);
        EXPECT_EQ(user->getEnergy(), c.energy);
        EXPECT_EQ(user->getTroop(), c.troops);
        EXPECT_EQ(user->getEnergyRestoreCount(), c.restores);
        EXPECT_EQ(user->getRMB(), c.gems);
        // The whole list is compared, so an additional event fails the case as much as a missing
        // one, and ignored answers must be silent.
        EXPECT_EQ(recorder.events, c.events);
    }
    Notification(12);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{text("金钱不足")});
}

// The fields read after the status are the new gem total, the id of the pending record, the VIP
// points and, last, the pay index.
TEST_F(RepliesTest, RechargeBooksGemsVipAndPurchaseFlags) {
    struct Case {
        const char* name;
        const char* flags;
        const char* reply;
        const char* wantFlags;
        int wantDays;
        bool firstBuy;
    };
    // An index among the package items first fills the flags up to six: "0,0,0" with index 1
    // becomes "0,1,0,0,0,0". Any other index fills nothing up and sets a flag only where one
    // exists, so 6 sets the last of seven flags but leaves "1,0" as it is.
    const Case cases[] = {
        // Flags the status leaves out count as not bought, up to the pay table's
        // package items (0 to 5 of the sample; the monthly card 6 has none).
        {"first purchase", "0,0,0", "1#700#r1#20#1#1", "0,1,0,0,0,0", 12, true},
        {"first purchase without a status", "", "1#700#r1#20#1#5", "0,0,0,0,0,1", 12, true},
        {"a later purchase", "0,1,0", "1#700#r1#20#1#2", "0,1,1,0,0,0", 12, false},
        {"a status longer than the pay table", "0,0,0,0,0,0,0,0", "1#700#r1#20#1#7", "0,0,0,0,0,0,0,1", 12, true},
        {"monthly card", "0,0,0,0,0,0,0", "1#700#r1#20#1#6", "0,0,0,0,0,0,1", 30, true},
        {"monthly card beside six flags", "0,0,0,0,0,0", "1#700#r1#20#1#6", "0,0,0,0,0,0", 30, true},
        {"pay index outside the flags", "1,0", "1#700#r1#20#1#6", "1,0", 30, false},
        {"negative pay index", "0,0", "1#700#r1#20#1#-1", "0,0", 12, true},
        // Far outside: a write there lands outside the process, not only in the sanitizer's eyes.
        {"pay index at the 32-bit limit", "0,0", "1#700#r1#20#1#2147483647", "0,0", 12, true},
        {"huge pay index", "0,1", "1#700#r1#20#1#99999999999", "0,1", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user->setVipPackStatus(c.flags);
        // 12 is a marker: it survives an ordinary purchase, while the monthly card replaces it
        // with 30.
        user->setDaysForMonthlyCard(12);
        user->setVipLevel(0);
        // Two records are pending and the answer names r1, so r0 must be the one that remains.
        RechargeDataSave::setRechargeList({"r0", "r1"}, {"d0", "d1"});
        Recorder recorder;
        Notification(84, c.reply);
        EXPECT_EQ(user->getRMB(), 700);
        EXPECT_EQ(user->getVipPoint(), 20);
        EXPECT_EQ(user->getVipLevel(), 1);
        EXPECT_EQ(user->getVipPackStatus(), c.wantFlags);
        EXPECT_EQ(user->getDaysForMonthlyCard(), c.wantDays);
        // A purchase is the first when no flag was set before it. This is decided even if the pay
        // index matches no flag, which is why the index -1 still counts as first but "0,1" with a
        // huge index does not.
        EXPECT_EQ(recorder.saw("FirstBuyChange"), c.firstBuy);
        EXPECT_TRUE(recorder.saw(std::string("bus 10091 ") + c.reply));
        // The success notification comes last, after the bus message and the first-purchase one.
        // Its receivers can count on finding the profile booked.
        EXPECT_EQ(recorder.events.back(), "SYSTEM_RECHARGE_SUCCESS");
        std::vector<std::string> ids, datas;
        RechargeDataSave::getRechargeList(ids, datas);
        EXPECT_EQ(ids, std::vector<std::string>{"r0"});
    }
}

// A purchase that lifts the VIP points past a level's need lifts the level on
// the server too, and the next login record says what the client booked.
TEST_F(RepliesTest, RechargeRaisesTheVipLevelOnBothSides) {
    // The server needs the VIP table to work out levels from points by itself; that is the half of
    // the booking tested here.
    server_.withState(
        [](devserver::GameState& s) { s.tables = devserver::loadBattleTables(HOLLIN_ASSET_DIR "/Data"); });
    // VIP 2 takes 100 points, VIP 3 300; a purchase adds 60.
    ASSERT_TRUE(loginWith(sampleRecord().set(LoginField::VipLevel, 1).set(LoginField::VipPoints, 90)));
    // 90 points are short of the 100 for VIP 2, so the login must not raise the level already. The
    // purchase makes 150, which is past 100 but below 300, hence level 2 and not 3.
    ASSERT_EQ(user->getVipLevel(), 1);
    RechargeDataSave::setRechargeList({"1"}, {"receipt"});
    CWeb::Request()->recharge("1", "receipt");
    ASSERT_TRUE(waitForRequests("User/AddGold", 1));
    EXPECT_EQ(user->getVipPoint(), 150);
    EXPECT_EQ(user->getVipLevel(), 2);
    EXPECT_EQ(serverProfile("vipLevel"), "2");

    bool done = false;
    // Logging in again replaces the client's values with the server's record. A server that had
    // kept the old points would show up here.
    user->initUserData([&](bool) { done = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done && NewWeb::getInstance()->pendingCount() == 0; }));
    EXPECT_EQ(user->getVipPoint(), 150);
    EXPECT_EQ(user->getVipLevel(), 2);
}

TEST_F(RepliesTest, RechargeAgainstTheServerRemovesThePendingRecord) {
    RechargeDataSave::setRechargeList({"1"}, {"receipt"});
    setServerProfile({{"gems", "100"}, {"vipPoints", "0"}, {"vipLevel", "0"}});
    Recorder recorder;
    CWeb::Request()->recharge("1", "receipt");
    ASSERT_TRUE(waitForRequests("User/AddGold", 1));
    // The answer carries the total, 100 on the server plus 60 for the item, and replaces the
    // client's gem count.
    EXPECT_EQ(user->getRMB(), 160);
    EXPECT_TRUE(RechargeDataSave::isRechargeListEmpty());
    EXPECT_TRUE(recorder.saw("SYSTEM_RECHARGE_SUCCESS"));

    // A refusal: codes 8, 4 and 5 drop the record, any other keeps it.
    struct Case {
        const char* reply;
        bool dropped;
    };
    // The code is the second field. Further fields do not matter, as with "0#8#x", and an empty
    // code belongs to those that keep the record.
    const Case cases[] = {{"0#4", true}, {"0#8#x", true}, {"0#5", true}, {"0#9", false}, {"0#", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        RechargeDataSave::setRechargeList({"7"}, {"receipt"});
        server_.queueReply("User/AddGold", c.reply);
        // The successful purchase above is already in the server's list, so the wait must ask for
        // one more than the present count.
        size_t before = server_.requestsTo("User/AddGold").size();
        CWeb::Request()->recharge("7", "receipt");
        ASSERT_TRUE(waitForRequests("User/AddGold", before + 1));
        EXPECT_EQ(RechargeDataSave::isRechargeListEmpty(), c.dropped);
    }
    // Any other object of the notification is ignored.
    engine::NotificationCenter::getInstance()->postNotification("recharge_error_message", engine::String::create("7"));
    // Neither a string object nor a missing one may be taken for the expected error object. There
    // is nothing to compare; the test passes by getting through both posts.
    engine::NotificationCenter::getInstance()->postNotification("recharge_error_message");
}

// The purchase adds 60 to 10 and ends at 70, above the maximum of 60, so bought energy is not cut
// at the cap. It costs 50 of the 500 gems.
TEST_F(RepliesTest, EnergyPurchaseAndMonthlyCardFromTheServer) {
    setServerProfile(
        {{"energy", "10"}, {"maxEnergy", "60"}, {"gems", "500"}, {"energyBought", "0"}, {"vipPoints", "40"}});
    CWeb::Request()->RaiseEnergy();
    ASSERT_TRUE(waitForRequests("User/BuyEn", 1));
    EXPECT_EQ(user->getEnergy(), 70);
    EXPECT_EQ(user->getRMB(), 450);
    EXPECT_EQ(user->getEnergyRestoreCount(), 1);

    Recorder recorder;
    // Zero days beforehand make sure that the 30 comes from the answer.
    user->setDaysForMonthlyCard(0);
    CWeb::Request()->buyMonthlyCard();
    ASSERT_TRUE(waitForRequests("user/buycard", 1));
    EXPECT_EQ(user->getDaysForMonthlyCard(), 30);
    EXPECT_EQ(user->getVipPoint(), 40);
    EXPECT_EQ(user->getRMB(), 450);
    // The card's message has no payload, unlike the recharge answer, which passes its whole text
    // on. Listeners to 10091 must cope with both.
    EXPECT_TRUE(recorder.saw("bus 10091"));
    EXPECT_TRUE(recorder.saw("SYSTEM_RECHARGE_SUCCESS"));
}

TEST_F(RepliesTest, PushMessagesUpdateEnergyRechargeAndHandTypes) {
    Recorder recorder;
    // One poll may bring several messages, and all three are applied. In "6" the values are gems,
    // card days and VIP points, followed by a 3; in "2" they are the hand type and its new count,
    // so type 3 becomes 17.
    pushOnce({"4#55", "6#700,25,300,3", "2#3,17"});
    EXPECT_EQ(user->getEnergy(), 55);
    EXPECT_EQ(user->getRMB(), 700);
    EXPECT_EQ(user->getDaysForMonthlyCard(), 25);
    EXPECT_EQ(user->getVipPoint(), 300);
    EXPECT_EQ(user->getVipLevel(), 3);
    EXPECT_EQ(user->getPokerPatternCount(3), 17);
    EXPECT_TRUE(recorder.saw("bus 10091"));

    // A fifth value is the bought pay item: its first-purchase flag is booked
    // as the recharge answer books it, the first one with "FirstBuyChange".
    struct PushCase {
        const char* name;
        const char* flags;
        const char* value;
        const char* wantFlags;
        bool firstBuy;
    };
    const PushCase pushCases[] = {
        {"four values book no flag", "0,0,0,0,0,0", "6#700,25,300,3", "0,0,0,0,0,0", false},
        {"the first item bought", "0,0,0,0,0,0", "6#700,25,300,3,2", "0,0,1,0,0,0", true},
        {"without a status", "", "6#700,25,300,3,0", "1,0,0,0,0,0", true},
        {"a later item", "1,0,0,0,0,0", "6#700,25,300,3,4", "1,0,0,0,1,0", false},
        {"the monthly card", "1,0,0,0,0,0", "6#700,30,300,3,6", "1,0,0,0,0,0", false},
        {"a pay index far out", "0,0,0,0,0,0", "6#700,25,300,3,2147483647", "0,0,0,0,0,0", true},
        {"a negative pay index", "0,0,0,0,0,0", "6#700,25,300,3,-1", "0,0,0,0,0,0", true},
    };
    // The absence of a fifth value differs from an unusable one. Without it nothing is booked and
    // "FirstBuyChange" stays out, while -1 or a far index sets no flag but still counts as a
    // purchase, the first one if no flag was set.
    for (const PushCase& c : pushCases) {
        SCOPED_TRACE(c.name);
        user->setVipPackStatus(c.flags);
        Recorder pushed;
        pushOnce({c.value});
        EXPECT_EQ(user->getVipPackStatus(), c.wantFlags);
        EXPECT_EQ(pushed.saw("FirstBuyChange"), c.firstBuy);
        EXPECT_TRUE(pushed.saw("bus 10091"));
        EXPECT_EQ(pushed.events.back(), "SYSTEM_RECHARGE_SUCCESS");
    }

    // Three values, a type without a count, a short recharge push: nothing changes.
    pushOnce({"2#4,1,1", "2#40,9", "6#1,2", "4#56"});
    EXPECT_EQ(user->getPokerPatternCount(4), 4);
    EXPECT_EQ(user->getPokerPatternCount(40), -1);
    EXPECT_EQ(user->getRMB(), 700);
    // The valid energy message stands last on purpose of the check: 56 shows that the poll was
    // handled and that the three ignored messages before it did not stop the rest.
    EXPECT_EQ(user->getEnergy(), 56);
}

// A training answer books the level the server gives; the display record's
// values and prices stay values and prices for any level.
TEST_F(RepliesTest, TrainingAnswersBookTheLevelAndKeepTheRecordInRange) {
    struct Case {
        const char* name;
        const char* payload;
        int wantLevel;
        long long wantMoney;
    };
    const Case cases[] = {
        {"one level", "2999000#110001#6", 6, 2999000},
        {"far above the max level", "2999000#110001#9929000", 9929000, 2999000},
        {"at the int limit", "2999000#110001#2147483647", 2147483647, 2999000},
        {"too short", "2999000#110001", 5, 3000000000LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsing the sample again puts the general back to level 5 and the money to 3000000000,
        // which the short payload must leave alone.
        user->parseUserInfo(sampleRecord().build());
        user->generalTrainSuccess(c.payload);
        const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(110001);
        // The level is booked as given, without a cut at the maximum, since the server decides it.
        // The money is the new balance, not the price paid.
        EXPECT_EQ(record.level, c.wantLevel);
        EXPECT_EQ(user->getMoney(), c.wantMoney);
        // At level 2147483647 even the next level no longer fits into an int. The signs checked
        // here would flip if such sums wrapped round.
        EXPECT_GT(record.attack, 0);
        EXPECT_GT(record.nextLevelAttack, 0);
        EXPECT_GE(record.levelUpMoney, 0);
    }
}

TEST_F(RepliesTest, LoadoutAnswersAndDisplayRecordKinds) {
    Recorder recorder;
    Notification(109, "1#190002");
    EXPECT_EQ(CStrategyConfig::Self()->getCounselor(), 190002);
    // The first number of the list is the counselor and serves as the key under which the whole
    // list is saved.
    Notification(111, "1#190002,151001,0,0,0");
    EXPECT_EQ(CStrategyConfig::Self()->getSavedConfig(190002), "190002,151001,0,0,0");
    Notification(10021, "");
    user->getNewItemSuccess(130001);
    user->getGeneralFragSuccess(180001);  // general 110001 is held
    user->getGeneralFragSuccess(180005);  // general 110005 is not
    user->getGeneralFragSuccess(4242);    // no item row
    const std::string lin = GeneralInfoManager::Self()->getGeneralInfoByID(110001).name;
    // The recorder does not listen to 109, 111 or 10021, so the list shows only what their
    // handlers and the calls after them cause. Fragments announce the general they belong to if it
    // is held; 180005 and 4242 add nothing.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"bus 10079", "bus 10080", "records 5", "records 9", "records 8 " + lin}));
}

}  // namespace
}  // namespace profiletest
