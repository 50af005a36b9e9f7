// Friends, strangers and the record cache: reading records, power, the
// friend limit and the last sign-in texts, the request flag of the cache,
// in-place updates, and the friend and stranger lists against the local
// server, whose refusals are final.
#include <gtest/gtest.h>

#include "SocialFixture.h"
#include "base/Singleton.h"
#include "model/CMailboxs.h"
#include "model/COtherPlayer.h"
#include "model/ChatManager.h"
#include "model/DB_User.h"
#include "model/CWeb.h"
#include "model/FriendsManage.h"

namespace socialtest {
namespace {

TEST(PlayerRecords, NineFieldsMakeARecordAndPowerAddsAQuarterOfThePartThree) {
    struct Case {
        const char* record;
        bool read;
        int id, level, power, general, post;
        const char* name;
    };
    // The fields are id, name, three power parts, level, post, general and sign-in time. The third
    // part counts for a quarter in whole numbers: 100 + 80 + 203 / 4 = 230, while 3 / 4 adds
    // nothing and leaves 180. The last row would overflow an int and stops at 2147483647 instead.
    // A tenth field is ignored, eight are too few, and a number field that does not start with a
    // digit reads as 0.
    const Case cases[] = {
        {"7%Bram%100%80%203%20%3%110001%1700000000", true, 7, 20, 230, 110001, 3, "Bram"},
        {"7%Bram%100%80%3%20%3%110001%1700000000", true, 7, 20, 180, 110001, 3, "Bram"},
        {"7%%0%0%0%0%0%0%0%extra", true, 7, 0, 0, 0, 0, ""},
        {"7%Bram%100%80%203%20%3%110001", false, 0, 0, 0, 0, 0, ""},
        {"", false, 0, 0, 0, 0, 0, ""},
        {"x7%Bram%a%b%c%d%e%f%g", true, 0, 0, 0, 0, 0, "Bram"},
        {"1%Big%2147483647%2147483647%8%1%0%0%0", true, 1, 1, 2147483647, 0, 0, "Big"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        CFriend f;
        // The draft shows whether the record was touched: a refused record leaves the object as it
        // was, draft included.
        f.setMailContent("draft");
        EXPECT_EQ(f.setInfo(c.record), c.read);
        EXPECT_EQ(f.getMailContent(), c.read ? "" : "draft") << "reading a record clears the saved text";
        EXPECT_EQ(f.getID(), c.id);
        EXPECT_EQ(f.getLevel(), c.level);
        EXPECT_EQ(f.getPower(), c.power);
        EXPECT_EQ(f.getGeneralID(), c.general);
        EXPECT_EQ(f.getPos(), c.post);
        EXPECT_EQ(f.getName(), c.name);
    }
}

TEST(PlayerRecords, IdListsSkipEmptyFieldsAndReadOtherTextAsZero) {
    struct Case {
        const char* text;
        std::vector<int> ids;
    };
    // An empty field between or after commas yields no id, whereas text that is no number still
    // takes a place in the list as 0.
    const Case cases[] = {{"12", {12}}, {"12,34,56", {12, 34, 56}}, {"12,,34,", {12, 34}}, {"", {}}, {"a,5", {0, 5}}};
    for (const auto& c : cases) EXPECT_EQ(parseIdList(c.text), c.ids) << c.text;
}

class FriendsModelTest : public SocialTest {};

TEST_F(FriendsModelTest, TheFriendLimitFollowsTheLevel) {
    // The rows follow 20 + level / 2 in whole numbers with a ceiling of 60: level 39 gives 20 + 19
    // = 39, level 79 gives 59, level 80 reaches 60 and level 120 stays there.
    const std::pair<int, int> cases[] = {{1, 20}, {2, 21}, {39, 39}, {79, 59}, {80, 60}, {120, 60}};
    for (const auto& [level, limit] : cases) {
        DB_User::GetData()->setLevel(level);
        EXPECT_EQ(FriendsManage::Self()->getMaxFriendsCount(), limit) << level;
    }
}

TEST_F(FriendsModelTest, TheLastSignInReadsInHoursUpToADayThenInDaysUpTo99) {
    struct Case {
        long ago;
        const char* text;
    };
    const long day = 86400;
    // Exactly one day still reads as 24 hours; one second more switches to days. Days are rounded
    // down, so 2 * 86400 - 1 seconds is one day. From 100 days on the text stays at 99 and loses
    // its last character, "前". A sign-in time ahead of the clock reads as 0 hours instead of a
    // negative number.
    const Case cases[] = {
        {0, "0小时前"},      {3599, "0小时前"},      {3600, "1小时前"},    {day, "24小时前"},
        {day + 1, "1天前"},  {2 * day - 1, "1天前"}, {99 * day, "99天前"}, {100 * day - 1, "99天前"},
        {100 * day, "99天"}, {-5, "0小时前"},
    };
    for (const auto& c : cases) {
        // The sign-in time is the ninth field, counted back from kServerNow, where the fixture
        // holds the clock.
        CFriend f("7%Bram%0%0%0%1%0%0%" + std::to_string(kServerNow - c.ago));
        EXPECT_EQ(f.getSignInTime(), c.text) << c.ago;
    }
}

TEST_F(FriendsModelTest, OneBusAnsweredRequestAtATime) {
    COtherPlayer* cache = COtherPlayer::Self();
    // Null means the record is not cached yet; the caller learns of the answer from the bus.
    EXPECT_EQ(cache->requestPlayerInfo(100002, false), nullptr);
    EXPECT_TRUE(cache->isRequesting());
    EXPECT_EQ(cache->requestPlayerInfo(100003, false), nullptr) << "in flight: nothing sent";
    std::vector<CFriend*> out;
    // The list form obeys the same flag: while a request is in flight it sends nothing and returns
    // false, even though its ids are not the ones being asked for.
    EXPECT_FALSE(cache->requestPlayerInfo({100002, 100003}, out, false));
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 1));
    EXPECT_EQ(sentTo("User/GetPlayerInfo").size(), 1u);
    EXPECT_FALSE(cache->isRequesting());
    // Bus 70 carries the record itself and 10025 follows with no payload, so a listener on 10025
    // finds the record in the cache.
    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{
                  "70 " + std::string(kPlayerB) + "%Bram%0%0%0%20%0%0%" + std::to_string(kServerNow), "10025 "}));

    CFriend* bram = cache->requestPlayerInfo(100002, false);
    ASSERT_NE(bram, nullptr);
    EXPECT_EQ(bram->getName(), "Bram");
    out.clear();
    // True means that all the ids were cached and `out` holds their records, the same objects the
    // single form returns.
    EXPECT_TRUE(cache->requestPlayerInfo({100002}, out, false));
    EXPECT_EQ(out, std::vector<CFriend*>{bram});

    // An unknown player: the server refuses, which only clears the flag.
    EXPECT_EQ(cache->requestPlayerInfo(424242, false), nullptr);
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 2));
    EXPECT_FALSE(cache->isRequesting());
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"71 0#1"}));
    // A refusal is not remembered for the id, so asking once more starts a new request instead of
    // reporting a known failure.
    EXPECT_EQ(cache->requestPlayerInfo(424242, false), nullptr);
    EXPECT_EQ(cache->isRequesting(), true) << "the next call sends again";
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 3));
}

TEST_F(FriendsModelTest, ANewAnswerUpdatesTheRecordThatScreensHold) {
    COtherPlayer* cache = COtherPlayer::Self();
    cache->requestPlayerInfo(100002, false);
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 1));
    // This pointer stands for a screen that keeps the record while a newer answer arrives.
    CFriend* held = cache->getOtherPlayerByID(100002);
    ASSERT_NE(held, nullptr);
    server_.withState([](devserver::GameState& s) {
        auto& p = s.accounts.at(kPlayerB).profile;
        p["name"] = "Bramble";
        p["level"] = "21";
        // The profile stores the three power parts with commas; they reach the record as separate
        // fields and give 100 + 80 + 203 / 4 = 230.
        p["power"] = "100,80,203";
    });
    EXPECT_EQ(cache->requestPlayerInfo(100002, true), nullptr) << "forced even when cached";
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 2));
    // The address must not change: the answer is written into the existing object, so replacing
    // the cache entry by a new one would leave holders with an outdated or deleted record.
    EXPECT_EQ(cache->getOtherPlayerByID(100002), held);
    EXPECT_EQ(held->getName(), "Bramble");
    EXPECT_EQ(held->getLevel(), 21);
    EXPECT_EQ(held->getPower(), 230);
}

TEST_F(FriendsModelTest, TheCallbackFormAsksForTheMissingOnesAndKeepsCachedRecords) {
    COtherPlayer* cache = COtherPlayer::Self();
    cache->requestPlayerInfo(100002, false);
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 1));
    // Drops the events of the first request, which used the bus form, so that the check at the end
    // sees those of the callback form alone.
    takeEvents();
    // The new name exists on the server only. Had the cached record been fetched again, it would
    // show up as "Renamed".
    server_.withState([](devserver::GameState& s) { s.accounts.at(kPlayerB).profile["name"] = "Renamed"; });

    int done = 0;
    cache->requestPlayerInfo({100002}, [&] { ++done; });
    EXPECT_EQ(done, 1) << "nothing missing: at once";
    // One of the two ids is cached, so the request names the other one alone and the callback
    // waits for its answer.
    cache->requestPlayerInfo({100002, 100001}, [&] { ++done; });
    EXPECT_EQ(cache->getMissingIds(), std::vector<int>{100001});
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 2));
    EXPECT_EQ(sentTo("User/GetPlayerInfo")[1].at("id"), kPlayerA);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(cache->getOtherPlayerByID(100002)->getName(), "Bram") << "a cached record stays";
    ASSERT_NE(cache->getOtherPlayerByID(100001), nullptr);
    EXPECT_TRUE(takeEvents().empty()) << "no bus 70 and no 10025";
}

TEST_F(FriendsModelTest, TheFriendListFollowsTheServerAndItsRefusalIsFinal) {
    FriendsManage* friends = FriendsManage::Self();
    // Filling the list also fetches the missing records, with all ids joined in one request; the
    // empty field between the commas is gone from it.
    friends->initWithData("100002,,100003");
    EXPECT_EQ(friends->getFriends(), (std::vector<int>{100002, 100003}));
    EXPECT_EQ(friends->getLastUpdateTime(), kServerNow);
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 1));
    EXPECT_EQ(sentTo("User/GetPlayerInfo")[0].at("id"), "100002,100003");

    // The server has no friends for A: the list empties.
    advance(70);
    // The server's answer replaces the list and is not merged into it, so the two ids set above
    // disappear.
    friends->upDataFriends();
    ASSERT_TRUE(waitFor("User/getfirned", 1));
    EXPECT_TRUE(friends->getFriends().empty());
    EXPECT_EQ(friends->getLastUpdateTime(), kServerNow + 70);

    server_.queueReply("User/getfirned", "0#1");
    friends->upDataFriends();
    ASSERT_TRUE(waitFor("User/getfirned", 2));
    // One more second of pumping gives a resend time to appear before the requests are counted.
    pumpFor(1.f);
    EXPECT_EQ(server_.requestsTo("User/getfirned").size(), 2u) << "a refusal is not resent";
}

TEST_F(FriendsModelTest, AddingAListedFriendChangesNothing) {
    FriendsManage* friends = FriendsManage::Self();
    // The first call adds the id and asks for its record, which is not cached yet.
    friends->addFriend(100002);
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 1));
    // The second call finds the id in the list: no second entry and no second request.
    friends->addFriend(100002);
    settle();
    EXPECT_EQ(friends->getFriends(), std::vector<int>{100002});
    EXPECT_EQ(server_.requestsTo("User/GetPlayerInfo").size(), 1u);
    EXPECT_TRUE(friends->haveFriendOrNot(100002));
    friends->delFriend(100002);
    // Deleting an id that is no longer listed is allowed and does nothing.
    friends->delFriend(100002);
    EXPECT_FALSE(friends->haveFriendOrNot(100002));
}

TEST_F(FriendsModelTest, AcceptingAndDeletingChangeBothPlayersLists) {
    // The model takes part through the bus and listens from its creation on, so it has to exist
    // before the answer to addFriend arrives.
    FriendsManage::Self();
    postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}});
    CWeb::Request()->addFriend(1);  // the invitation is mail 1 of A's box
    ASSERT_TRUE(waitFor("User/addFriend", 1));
    settle();
    EXPECT_EQ(FriendsManage::Self()->getFriends(), std::vector<int>{100002});
    EXPECT_EQ(serverProfile(kPlayerA, "friends"), kPlayerB);
    EXPECT_EQ(serverProfile(kPlayerB, "friends"), kPlayerA);
    auto events = takeEvents();
    // Searched for instead of compared as a whole list, because the fetch of the new friend's
    // record can put further events among these.
    EXPECT_NE(std::find(events.begin(), events.end(), "39 1#100002"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "10076 "), events.end());

    CWeb::Request()->deleteFriend(100002);
    ASSERT_TRUE(waitFor("User/DelFriend", 1));
    // The client drops the friend on the server's answer, and the server has removed A from B's
    // list as well.
    EXPECT_TRUE(FriendsManage::Self()->getFriends().empty());
    EXPECT_EQ(serverProfile(kPlayerB, "friends"), "");
    events = takeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "10088 "), events.end());
}

TEST_F(FriendsModelTest, StrangersComeFromTheServerAndRequestsAreNoted) {
    CStrangerManage* strangers = CStrangerManage::Self();
    strangers->refresh();
    ASSERT_TRUE(waitFor("User/RefashFirend", 1));
    EXPECT_EQ(strangers->getStrangers(), std::vector<int>{100002});
    // The list arrives on bus 72 as plain ids, then 10023 follows without a payload.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"72 100002", "10023 "}));
    // Being listed as a stranger does not count as having been asked; that takes a call to
    // addFriendRecord.
    EXPECT_FALSE(strangers->findFriendApply(100002));
    strangers->addFriendRecord(100002);
    EXPECT_TRUE(strangers->findFriendApply(100002));
    strangers->setSearchTime(5);
    strangers->setSearchByNameTime(6);
    strangers->setStrangeListUpdateTime(7);
    EXPECT_EQ(strangers->getSearchTime() + strangers->getSearchByNameTime() + strangers->getStrangeListUpdateTime(),
              18);
}

TEST_F(FriendsModelTest, ResetModelsLeaveTheBusAndComeBackEmpty) {
    // Both models must be created here, or there would be no listeners for the reset to remove.
    FriendsManage::Self()->initWithData("5");
    CStrangerManage::Self()->addFriendRecord(9);
    for (int id : {33, 39, 73}) EXPECT_EQ(EventRegistry::listenerCount(id), 2u) << id;  // the model and the fixture
    EXPECT_EQ(EventRegistry::listenerCount(72), 2u);
    // The reset names the models it deletes. Each must take itself off the bus as it goes, since
    // the registry would otherwise keep a pointer to a deleted object.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::FriendsManage, hollin::ResetOrder::CStrangerManage});
    hollin::SingletonRegistry::reset({hollin::ResetOrder::FriendsManage});  // nothing to delete: harmless
    for (int id : {33, 39, 72, 73}) EXPECT_EQ(EventRegistry::listenerCount(id), 1u) << id;
    // Posting after the deletion shows that the bus no longer reaches the models; a listener left
    // behind would be called here.
    Notification(73, "1,2");  // no model is called
    // Asked before Self, which creates a new instance and would hide whether the old one was gone.
    EXPECT_FALSE(FriendsManage::hasInstance());
    EXPECT_TRUE(FriendsManage::Self()->getFriends().empty());
    EXPECT_FALSE(CStrangerManage::Self()->findFriendApply(9));
    EXPECT_EQ(CStrangerManage::Self()->getSearchTime(), 0);
}

}  // namespace
}  // namespace socialtest

namespace socialtest {
namespace {

// The full reset (the daily reset, a logout): the mailbox, friends and
// strangers go; the chat keeps its messages with its poll stopped until the
// next login; the record cache stays.
TEST_F(FriendsModelTest, TheFullResetKeepsTheChatAndTheRecordsAndDropsTheRest) {
    ChatManager::Self()->updataMessage(
        "[{\"index\":\"1\",\"sender\":\"2\",\"sender_name\":\"B\",\"TopGeneral\":\"0\",\"level\":\"1\",\"text\":\"t\","
        "\"text_time\":\"1\"}]");
    // Creates the mailbox, so that its absence after the reset is the work of the reset.
    CMailboxs::Self();
    // Adding the friend also brings the record of 100002 into the cache, which is used below to
    // show that the cache stays.
    FriendsManage::Self()->addFriend(100002);
    CStrangerManage::Self()->addFriendRecord(100002);
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 1));
    CFriend* record = COtherPlayer::Self()->getOtherPlayerByID(100002);
    ASSERT_NE(record, nullptr);

    hollin::SingletonRegistry::resetForNewGame();
    EXPECT_FALSE(CMailboxs::hasInstance());
    EXPECT_FALSE(FriendsManage::hasInstance());
    EXPECT_FALSE(CStrangerManage::hasInstance());
    // The same address as before means the record object itself survived, not that it was fetched
    // again.
    EXPECT_EQ(COtherPlayer::Self()->getOtherPlayerByID(100002), record);
    ASSERT_TRUE(ChatManager::hasInstance());
    EXPECT_EQ(EventRegistry::listenerCount(GAME_EVENT_FRIENDS_SUCCESS), 1u) << "only the fixture listens";
    // Before the next login the poll is stopped; the login's Self starts it again.
    engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", "Yes");
    // The room counts as open and the wait is longer than the 5 s interval, so the lack of
    // requests comes from the stopped poll.
    pumpFor(6.f);
    EXPECT_TRUE(server_.requestsTo("User/getMessage").empty());
    // This call to Self is the first since the reset and restarts the poll, so it has to come
    // after the check for requests.
    EXPECT_EQ(ChatManager::Self()->getMessageCount(), 1u);
    EXPECT_TRUE(ChatManager::Self()->isPolling());
}

}  // namespace
}  // namespace socialtest
