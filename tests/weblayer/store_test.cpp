// The stored account and the pending recharges, through the settings files.
#include <gtest/gtest.h>

#include "WebFixture.h"
#include "model/GameSave.h"
#include "host/HostLoop.h"

namespace {

// Checks what really reaches the files: reopen() drops the values held in memory, and fileText()
// looks at the raw text behind the stores.
class StoreTest : public testsupport::EngineTest {
protected:
    // Flushes and forgets both stores so the next read comes from the files.
    void reopen() { host::reopenSettings(); }
    std::string fileText(const std::string& name) {
        std::string text;
        engine::FileUtils::readFile(writableDir_ + name, text);
        return text;
    }
    using List = std::vector<std::string>;
    // The ids alone, for checks where the data that goes with them does not matter.
    List ids() {
        List i, d;
        RechargeDataSave::getRechargeList(i, d);
        return i;
    }
};

}  // namespace

TEST_F(StoreTest, AccountRoundTripsWithThePasswordOnlyInTheProtectedStore) {
    EXPECT_EQ(GameSave::getUserKey(), "");
    // The text is split at #, with the user id second and the password third. Reading the key back
    // gives a newly built request string, not the text that was stored.
    GameSave::setUserKey("1#1001#Pw-Secret-77");
    reopen();
    EXPECT_EQ(GameSave::getLoginID(), "1001");
    EXPECT_EQ(GameSave::getLoginPassword(), "Pw-Secret-77");
    EXPECT_EQ(GameSave::getUserKey(), "userid=1001&pwd=Pw-Secret-77");
    // Finding the id first shows that the settings file was written and read, so the missing
    // password in the next check means something.
    EXPECT_NE(fileText("UserDefault.xml").find("1001"), std::string::npos);
    EXPECT_EQ(fileText("UserDefault.xml").find("Pw-Secret-77"), std::string::npos);
    EXPECT_NE(fileText("protected.xml").find("Pw-Secret-77"), std::string::npos);
}

TEST_F(StoreTest, AccountEdgeCases) {
    // Written straight into the protected store, past GameSave, to get a password that has no id
    // beside it.
    engine::ProtectedStore::getInstance()->setStringForKey("userPassWord", "orphan");
    EXPECT_EQ(GameSave::getUserKey(), "") << "a password without a user id is no account";

    GameSave::setUserKey("1#1001#pw#extra");
    EXPECT_EQ(GameSave::getUserKey(), "userid=1001&pwd=pw");
    // These have fewer than three pieces, and none of them may overwrite the stored account, not
    // even "1#1002", which has an id.
    for (const char* broken : {"", "1", "1#1002"}) {
        SCOPED_TRACE(broken);
        GameSave::setUserKey(broken);
        EXPECT_EQ(GameSave::getUserKey(), "userid=1001&pwd=pw") << "a short account text keeps the account";
    }
}

TEST_F(StoreTest, RechargeListRoundTripsAndSkipsEmptyRecords) {
    // A record is skipped when either half is "0". Here b is lost through its data and the second
    // record through its id, which leaves 2 of 4.
    EXPECT_TRUE(RechargeDataSave::setRechargeList({"a", "0", "b", "c"}, {"da", "dx", "0", "dc"}));
    reopen();
    EXPECT_TRUE(RechargeDataSave::getRechargeKeyFlag());
    EXPECT_EQ(RechargeDataSave::getRechargeCount(), 2);
    List i, d;
    RechargeDataSave::getRechargeList(i, d);
    EXPECT_EQ(i, (List{"a", "c"}));
    EXPECT_EQ(d, (List{"da", "dc"}));

    EXPECT_FALSE(RechargeDataSave::setRechargeList({"x"}, {}));
    EXPECT_EQ(ids(), (List{"a", "c"})) << "lists of different length write nothing";

    // Storing empty lists is the way to clear the records, and it takes the flag away as well.
    EXPECT_TRUE(RechargeDataSave::setRechargeList({}, {}));
    EXPECT_TRUE(RechargeDataSave::isRechargeListEmpty());
    EXPECT_FALSE(RechargeDataSave::getRechargeKeyFlag());
}

TEST_F(StoreTest, RemovingRenumbersAndTakesOnlyTheFirstMatch) {
    // The id a stands at index 0 and 2, and the data tells them apart: after the removal, "3" must
    // still be there and "1" must be gone.
    RechargeDataSave::setRechargeList({"a", "b", "a", "c"}, {"1", "2", "3", "4"});
    EXPECT_TRUE(RechargeDataSave::removeRechargeList("a"));
    List i, d;
    RechargeDataSave::getRechargeList(i, d);
    EXPECT_EQ(i, (List{"b", "a", "c"}));
    EXPECT_EQ(d, (List{"2", "3", "4"}));
    // The records are stored under numbered keys, so those behind the gap move down and number 0
    // now holds b.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("RechargeId0"), "b");

    EXPECT_FALSE(RechargeDataSave::removeRechargeList("zzz"));
    EXPECT_EQ(ids(), (List{"b", "a", "c"}));

    for (const char* id : {"b", "a", "c"}) EXPECT_TRUE(RechargeDataSave::removeRechargeList(id));
    EXPECT_TRUE(RechargeDataSave::isRechargeListEmpty());
}

TEST_F(StoreTest, CountAndFlagLimitWhatIsRead) {
    auto* settings = engine::UserDefault::getInstance();
    // The records go straight into the settings, so the count of 150 is met by real entries and
    // only the limit on reading can cut the list to 100, ids 0 to 99.
    for (int i = 0; i < 150; ++i) {
        settings->setStringForKey("RechargeId" + std::to_string(i), "id" + std::to_string(i));
        settings->setStringForKey("RechargeData" + std::to_string(i), "d");
    }
    RechargeDataSave::setRechargeCount(150);
    List all = ids();
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all.back(), "id99");

    RechargeDataSave::setRechargeKeyFlag(false);
    EXPECT_FALSE(RechargeDataSave::getRechargeKeyFlag());
    // Without the flag the count reads as zero although it was set to 150 above, and the record
    // added next becomes the only one.
    EXPECT_EQ(RechargeDataSave::getRechargeCount(), 0) << "records written without the flag are dropped";

    EXPECT_TRUE(RechargeDataSave::addRechargeList("n", "nd"));
    EXPECT_EQ(ids(), (List{"n"}));
}
