// The friend, stranger and search windows and the player profile, against the
// local server: when lists are asked for, what rows show, deleting a friend
// and sending a friend request (told only once the server took them), the
// 16 s cool-downs on a moved clock, and the search flow.
#include <gtest/gtest.h>

#include "SocialFixture.h"
#include "model/COtherPlayer.h"
#include "model/DB_User.h"
#include "model/FriendsManage.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/WindowManager.h"
#include "social/CLayerFriends.h"
#include "social/CLayerOtherPlayerInfo.h"
#include "social/SocialWindows.h"
#include "support/CaseNames.h"
#include "widgets/GeneralAvatar.h"
#include "base/Singleton.h"

namespace socialtest {
namespace {

// Fixture for the window tests. SocialScreenTest supplies the server and the window helpers; this
// class adds a third account and shortcuts for rows, friendship and time. FriendRequestPairTest
// builds on it too.
class FriendScreensTest : public SocialScreenTest {
protected:
    // The base SetUp runs first because accounts.at(kPlayerB) needs that account to exist already.
    void SetUp() override {
        SocialScreenTest::SetUp();
        // A third player, Cato, whom A may find.
        server_.withState([](devserver::GameState& s) {
            // Cato starts as a copy of B's profile, taken before B gets its legions and power
            // below, so those two settings belong to B alone.
            devserver::Account c{"100003", "c-secret", "", s.accounts.at(kPlayerB).profile};
            c.profile["name"] = "Cato";
            s.accounts["100003"] = c;
            s.accounts.at(kPlayerB).profile["legions"] = "110001,0,0,0";
            s.accounts.at(kPlayerB).profile["power"] = "100,80,203";
        });
    }
    // Gives null when the top window is of another type, so a test can check in one step that a
    // window opened and that it is the expected one.
    template <class T>
    T* topAs() {
        return dynamic_cast<T*>(top());
    }
    // Makes A and B friends on both sides of the connection. B's invitation must exist before A
    // can accept it, and it is accepted as id 1. The client's own list is then filled by hand with
    // B's id, and settle() lets the requests this starts finish before a window is opened.
    void befriendB() {
        postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}});
        postAs(kPlayerA, "User/addFriend", {{"id", "1"}});
        FriendsManage::Self()->initWithData(kPlayerB);
        settle();
    }
    // A failed ASSERT in a helper leaves the helper and not the test, so callers still check which
    // window is on top after the tap.
    void tapRow(PlayerListWindow* window, int index) {
        engine::TableViewCell* cell = window->getTable()->cellAtIndex(index);
        ASSERT_NE(cell, nullptr);

        tap(cell);
    }
    std::string rowText(PlayerListWindow* window, int index, const char* name) {
        engine::TableViewCell* cell = window->getTable()->cellAtIndex(index);
        auto* label = cell ? dynamic_cast<engine::LabelTTF*>(find(cell, name)) : nullptr;
        return label ? label->getString() : "<none>";
    }
    // Moves the test clock and the frames by the same second. advance() alone changes the time but
    // runs no frames, and a window that counts in its updates needs both.
    void second() {
        advance(1);
        pumpFor(1.f, 0.25f);
    }
};

// Checks both sides of the limit: a list exactly 60 s old is still fresh, one of 61 s is asked for
// again.
TEST_F(FriendScreensTest, TheFriendListIsAskedForWhenItIsMoreThanAMinuteOld) {
    // The steps add up because the clock is not set back between cases: the first window opens
    // after 60 s, the second after 60 + 1 = 61 s. The second number is the total of requests so
    // far.
    const std::pair<long, size_t> cases[] = {{60, 0}, {1, 1}};
    FriendsManage::Self()->setUpdateTimeToCurrent();
    for (const auto& [later, asks] : cases) {
        advance(later);
        WindowManager::Self()->addWindow(CLayerFriends::create);
        settle();
        EXPECT_EQ(server_.requestsTo("User/getfirned").size(), asks) << later;
        // Closing the window makes the next case build a new one, since opening is what triggers
        // the request.
        WindowManager::Self()->goBack();
    }
}

TEST_F(FriendScreensTest, RowsShowCachedFriendsAndAMissingRecordReadsUnknown) {
    befriendB();
    FriendsManage::Self()->addFriend(424242);  // no such player: never cached
    settle();
    auto* friends = dynamic_cast<CLayerFriends*>(WindowManager::Self()->addWindow(CLayerFriends::create));
    // The friend list holds two ids here, B and 424242, but a row needs a cached record, so one
    // row is left.
    ASSERT_EQ(friends->getShownRecords().size(), 1u);
    EXPECT_EQ(rowText(friends, 0, "name"), "Bram");
    EXPECT_EQ(rowText(friends, 0, "power"), "230");
    EXPECT_EQ(rowText(friends, 0, "signIn"), "上次登陆0小时前");

    // The list leaves out ids without a record, so the fallback texts are checked on a row built
    // directly from null: "未知" (unknown), power 0, and an empty sign-in text rather than "0 hours
    // ago".
    engine::Node* unknown = social::playerRow(nullptr);
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(unknown, "name"))->getString(), "未知");
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(unknown, "power"))->getString(), "0");
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(unknown, "signIn"))->getString(), "");
}

// Runs the deletion twice through the same windows, first refused and then accepted, so that what
// the refusal left unchanged is the starting point of the second run.
TEST_F(FriendScreensTest, DeletingClosesTheProfileFirstAndToastsOnceTheServerTookIt) {
    befriendB();
    auto* friends = dynamic_cast<CLayerFriends*>(WindowManager::Self()->addWindow(CLayerFriends::create));
    tapRow(friends, 0);
    auto* profile = topAs<CLayerOtherPlayerInfo>();
    ASSERT_NE(profile, nullptr);
    // For a friend the profile offers deleting in place of adding, so the add button must be
    // absent altogether.
    EXPECT_TRUE(profile->hasSecondAction());
    EXPECT_EQ(find(profile, "addFriend"), nullptr);
    tap(find(profile, "deleteFriend"));
    auto* dialog = topAs<CLayerConfirmationDialog>();
    ASSERT_NE(dialog, nullptr) << "the profile closed before the dialog opened";
    // The two windows are the friend list and the dialog. A profile still open beneath the dialog
    // would make it three.
    EXPECT_EQ(windows(), 2u);
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(dialog, "message"))->getString(), "确定要删除好友 Bram 吗？");

    // A refused deletion: nothing told, the friend stays, nothing resent.
    server_.queueReply("User/DelFriend", "0#1");
    dialog->okCallback();
    ASSERT_TRUE(waitFor("User/DelFriend", 1));
    EXPECT_TRUE(takeToasts().empty());
    EXPECT_TRUE(FriendsManage::Self()->haveFriendOrNot(100002));
    // The friend must remain both in the model and as a row, since the second attempt below taps
    // that same row.
    EXPECT_EQ(friends->getShownRecords().size(), 1u);

    // No reply is queued this time, so the server handles the deletion itself and its state can be
    // checked afterwards.
    tapRow(friends, 0);
    tap(find(top(), "deleteFriend"));
    topAs<CLayerConfirmationDialog>()->okCallback();
    ASSERT_TRUE(waitFor("User/DelFriend", 2));
    // Two requests for two confirmations: the refused one was not repeated on its own.
    EXPECT_EQ(server_.requestsTo("User/DelFriend").size(), 2u);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"已经删除好友Bram"});
    EXPECT_TRUE(friends->getShownRecords().empty());
    // Deleting works in both directions: A is gone from B's list on the server too, although only
    // A asked.
    EXPECT_EQ(serverProfile(kPlayerB, "friends"), "");
    EXPECT_EQ(top(), friends);
}

TEST_F(FriendScreensTest, TheWriteMailActionOpensTheWriterForTheFriend) {
    befriendB();
    auto* friends = dynamic_cast<CLayerFriends*>(WindowManager::Self()->addWindow(CLayerFriends::create));
    tapRow(friends, 0);
    tap(find(top(), "writeMail"));
    ASSERT_NE(top(), nullptr);
    EXPECT_STREQ(top()->getDescriptionClass(), "CLayerWriteMail");
    // Friend list plus writer makes two, so the profile has closed rather than staying under the
    // writer.
    EXPECT_EQ(windows(), 2u);
}

// The warning informs but does not block: the stranger window must open in both cases, with or
// without the toast.
TEST_F(FriendScreensTest, TheAddButtonWarnsAtTheLimitAndOpensTheStrangersAnyway) {
    const std::pair<int, bool> cases[] = {{1, true}, {20, false}};  // level 1: a limit of 20, level 20: 30
    for (const auto& [level, full] : cases) {
        DB_User::GetData()->setLevel(level);
        // Drops the friend model of the previous case, so each level starts with a new list of its
        // own.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::FriendsManage});
        std::string ids;
        // Builds "200000,200001,...,200019", 20 ids with no comma before the first. That fills the
        // limit of 20 at level 1 and leaves 10 places free at level 20.
        for (int i = 0; i < 20; ++i) ids += (i ? "," : "") + std::to_string(200000 + i);
        FriendsManage::Self()->initWithData(ids);
        settle();
        auto* friends = WindowManager::Self()->addWindow(CLayerFriends::create);
        tap(find(friends, "addFriends"));
        EXPECT_EQ(takeToasts().size(), full ? 1u : 0u) << level;
        ASSERT_NE(topAs<CLayerStranger>(), nullptr);
        // Two windows are open by now, the strangers over the friend list, so it takes two steps
        // back to start the next case with none.
        WindowManager::Self()->goBack();
        WindowManager::Self()->goBack();
        settle();
    }
}

// Follows one cool-down across two windows: it has to outlast the window that started it,
// otherwise closing and reopening would allow a refresh at once.
TEST_F(FriendScreensTest, StrangersRefreshAtMostEvery16Seconds) {
    auto* strangers = dynamic_cast<CLayerStranger*>(WindowManager::Self()->addWindow(CLayerStranger::create));
    ASSERT_TRUE(waitFor("User/RefashFirend", 1));
    settle();
    // Calls the window's update by hand, so the rows are rebuilt from the records that have just
    // arrived without waiting for frames.
    strangers->tick(0);
    EXPECT_EQ(strangers->getShownRecords().size(), 2u) << "Bram and Cato, once their records are in";
    EXPECT_FALSE(strangers->isRefreshAllowed());
    WindowManager::Self()->goBack();

    advance(10);
    strangers = dynamic_cast<CLayerStranger*>(WindowManager::Self()->addWindow(CLayerStranger::create));
    EXPECT_EQ(strangers->getShownRecords().size(), 2u) << "the stored strangers at once";
    // 10 s passed while the window was closed and 5 more pass here, which makes 15 and is one
    // short of the limit.
    for (int s = 0; s < 5; ++s) second();
    EXPECT_FALSE(strangers->isRefreshAllowed()) << "15 s after the refresh";
    // This tap falls inside the cool-down. The count of 1 further down proves that neither the tap
    // nor the reopening sent a request.
    tap(find(strangers, "refresh"));
    second();
    EXPECT_TRUE(strangers->isRefreshAllowed()) << "16 s";
    EXPECT_EQ(server_.requestsTo("User/RefashFirend").size(), 1u);
    // The same button now sends, and the new request starts the cool-down over again.
    tap(find(strangers, "refresh"));
    ASSERT_TRUE(waitFor("User/RefashFirend", 2));
    EXPECT_FALSE(strangers->isRefreshAllowed());
}

TEST_F(FriendScreensTest, AFriendRequestIsMarkedAndToldOnlyOnceTheServerTookIt) {
    auto* strangers = dynamic_cast<CLayerStranger*>(WindowManager::Self()->addWindow(CLayerStranger::create));
    ASSERT_TRUE(waitFor("User/RefashFirend", 1));
    settle();
    strangers->tick(0);
    ASSERT_EQ(strangers->getShownRecords().size(), 2u);

    // Bram refuses nothing, but the server refuses this one: no mark, no toast.
    server_.queueReply("User/SendFriend", "0#3");
    tapRow(strangers, 0);
    auto* profile = topAs<CLayerOtherPlayerInfo>();
    ASSERT_NE(profile, nullptr);
    // A stranger's profile lacks the second action that a friend's has.
    EXPECT_FALSE(profile->hasSecondAction());
    tap(find(profile, "addFriend"));
    ASSERT_TRUE(waitFor("User/SendFriend", 1));
    EXPECT_TRUE(takeToasts().empty());
    // The mark is what covers the add button, so setting it on a refusal would keep the player
    // from trying again.
    EXPECT_FALSE(CStrangerManage::Self()->findFriendApply(100002));

    tapRow(strangers, 0);
    tap(find(top(), "addFriend"));
    ASSERT_TRUE(waitFor("User/SendFriend", 2));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"已向 Bram 发送好友邀请"});
    EXPECT_TRUE(CStrangerManage::Self()->findFriendApply(100002));
    // Looks at the other end: B's mailbox holds a mail whose sender field is 100001 and whose type
    // field is 1, an invitation.
    EXPECT_NE(postAs(kPlayerB, "User/GetMail", {{"time", "0"}}).find("#100001#1#"), std::string::npos);

    // The profile of a player already asked shows the add button covered; pressing it does nothing.
    tapRow(strangers, 0);
    profile = topAs<CLayerOtherPlayerInfo>();
    ASSERT_NE(find(profile, "requested"), nullptr);
    tap(find(profile, "addFriend"));
    // The profile stays open, whereas an accepted press would have gone on to send. The request
    // count after settle() confirms that nothing went out.
    EXPECT_EQ(top(), profile);
    settle();
    EXPECT_EQ(server_.requestsTo("User/SendFriend").size(), 2u);
}

// Friend requests to two players, one after the other, each taken or refused
// by the server (it refuses a player who became a friend meanwhile): each
// answer marks and names the player its own request was for, and a refusal
// marks and names nobody.
struct RequestPairCase {
    const char* name;
    // In the order the rows are tapped: accepted[0] belongs to the first row and accepted[1] to
    // the second.
    bool accepted[2];
};

// WithParamInterface adds the parameter to the existing fixture, so Cato and the row helpers are
// available here as well.
class FriendRequestPairTest : public FriendScreensTest, public ::testing::WithParamInterface<RequestPairCase> {};

// Sends two requests from the same window and then compares the toasts and marks with what each
// player's answer should have produced.
TEST_P(FriendRequestPairTest, EachAnswerMarksAndNamesItsOwnPlayer) {
    const RequestPairCase& c = GetParam();
    auto* strangers = dynamic_cast<CLayerStranger*>(WindowManager::Self()->addWindow(CLayerStranger::create));
    ASSERT_TRUE(waitFor("User/RefashFirend", 1));
    settle();
    strangers->tick(0);
    ASSERT_EQ(strangers->getShownRecords().size(), 2u);
    // Ids and names are read from the rows up front, so the test does not depend on the order in
    // which the strangers are listed.
    int ids[2];
    std::string names[2];
    for (int i = 0; i < 2; ++i) {
        ids[i] = strangers->getShownRecords()[static_cast<size_t>(i)]->getID();
        names[i] = strangers->getShownRecords()[static_cast<size_t>(i)]->getName();
    }
    // With equal names the toasts could not show which player was meant.
    ASSERT_NE(names[0], names[1]);
    // Collects the players to be refused. With {false, true} this is the first row's id alone;
    // with {true, true} it stays empty and both requests pass.
    std::string friends;
    for (int i = 0; i < 2; ++i)
        if (!c.accepted[i]) friends += (friends.empty() ? "" : ",") + std::to_string(ids[i]);
    // Changed only after the strangers are loaded: both players still have a row on the client
    // while the server already counts the chosen ones as friends.
    server_.withState([&](devserver::GameState& s) { s.accounts.at(kPlayerA).profile["friends"] = friends; });

    std::vector<std::string> expected;
    for (int i = 0; i < 2; ++i) {
        tapRow(strangers, i);
        ASSERT_NE(dynamic_cast<CLayerOtherPlayerInfo*>(top()), nullptr);
        tap(find(top(), "addFriend"));
        // Waits for the first answer before the second tap, so the total must be 1 and then 2.
        ASSERT_TRUE(waitFor("User/SendFriend", static_cast<size_t>(i + 1)));
        if (c.accepted[i]) expected.push_back("已向 " + names[i] + " 发送好友邀请");
    }
    // The toasts of both requests are compared in one go, which also catches a toast in the wrong
    // order or one too many.
    EXPECT_EQ(takeToasts(), expected);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CStrangerManage::Self()->findFriendApply(ids[i]), c.accepted[i]) << names[i] << " marked as asked";
}

// Both mixed orders are needed: a mark or name carried over from the earlier request shows in one
// of them, one taken from the wrong row in the other.
const RequestPairCase kRequestPairs[] = {
    {"RefusedThenAccepted", {false, true}},
    {"AcceptedThenRefused", {true, false}},
    {"BothAccepted", {true, true}},
};
// The case names become part of the test names, where gtest accepts letters, digits and
// underscores, so they are written without spaces.
INSTANTIATE_TEST_SUITE_P(TwoPlayers, FriendRequestPairTest, ::testing::ValuesIn(kRequestPairs),
                         testsupport::caseNames(&RequestPairCase::name));

// Takes each text through the real edit box and button, then expects either one toast with the
// search window still on top, or a result window and no toast.
TEST_F(FriendScreensTest, SearchesCheckTheirTextAndOpenTheResult) {
    struct Case {
        const char* name;
        CLayerInvite::Mode mode;
        std::string typed;
        const char* toast;       // a toast instead of a result
        const char* resultText;  // the result's ids, when one opens
    };
    // "a" is stopped as too short while the single character "赵" is searched for. "at" matches
    // Cato but not Bram, so the result holds 100003 alone.
    const std::vector<Case> cases = {
        {"one Latin letter is too short", CLayerInvite::ByName, "a", "搜索关键词过短", nullptr},
        {"an empty id", CLayerInvite::ById, "", "搜索输入不能为空", nullptr},
        {"one Chinese character is long enough", CLayerInvite::ByName, "赵", "未搜索到该玩家", nullptr},
        {"a name part", CLayerInvite::ByName, "at", nullptr, "100003"},
        {"an unknown id", CLayerInvite::ById, "999", "未搜索到该玩家", nullptr},
        {"a known id", CLayerInvite::ById, "100002", nullptr, "100002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is moved by more than the 16 s between searches, so an earlier case cannot
        // block the next one.
        advance(20);  // past any cool-down
        auto* search = dynamic_cast<CLayerInvite*>(WindowManager::Self()->addWindow(CLayerInvite::create));
        ASSERT_TRUE(search->isSearchAllowed());
        search->setMode(c.mode);
        engine::EditBox* box = search->getEditBox();
        box->beginEditing();
        box->typeText(c.typed);
        box->endEditing();
        tap(find(search, "search"));
        settle();
        pumpFor(0.6f);  // the result asks the cache again every half second
        EXPECT_EQ(takeToasts(), c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        if (c.resultText) {
            auto* result = topAs<CLayerInviteSearchResult>();
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->getIds(), parseIdList(c.resultText));
            // The result window numbers its modes itself: 2 for a search by id, 1 for one by name.
            EXPECT_EQ(result->getMode(), c.mode == CLayerInvite::ById ? 2 : 1);
            EXPECT_EQ(result->getShownRecords().size(), 1u);
        } else {
            EXPECT_EQ(top(), search);
        }
        WindowManager::Self()->goBack();
    }
    // Only "赵" and "at" reach this route. "a" is stopped in the window, and the searches by id do
    // not use it.
    EXPECT_EQ(sentTo("User/SearchFriend").size(), 2u);
}

// An id is a positive whole number: any other text finds nobody at once, with
// no request and no cool-down, so the player can correct it.
TEST_F(FriendScreensTest, AnIdThatIsNoNumberIsNotFoundAtOnce) {
    // One window serves all the texts and the clock is not moved in between, so a cool-down
    // started by any of them would show in the next round.
    auto* search = dynamic_cast<CLayerInvite*>(WindowManager::Self()->addWindow(CLayerInvite::create));
    ASSERT_NE(search, nullptr);
    // Covers text without digits, digits followed by letters, a negative number, zero, a number
    // beyond a 32-bit int, and digits split by a space.
    for (const char* typed : {"abc", "12abc", "-5", "0", "99999999999", "1 2"}) {
        SCOPED_TRACE(typed);
        search->setMode(CLayerInvite::ById);
        search->getEditBox()->beginEditing();
        search->getEditBox()->typeText(typed);
        search->getEditBox()->endEditing();
        tap(find(search, "search"));
        settle();
        EXPECT_EQ(takeToasts(), std::vector<std::string>{"未搜索到该玩家"});
        EXPECT_TRUE(search->isSearchAllowed()) << "no cool-down";
        EXPECT_EQ(top(), search);
    }
    EXPECT_TRUE(server_.requestsTo("User/GetPlayerInfo").empty());
}

TEST_F(FriendScreensTest, BothSearchesStartTheCoolDownAndOtherRecordsOpenNoResult) {
    auto* search = dynamic_cast<CLayerInvite*>(WindowManager::Self()->addWindow(CLayerInvite::create));
    search->setMode(CLayerInvite::ByName);
    search->getEditBox()->beginEditing();
    search->getEditBox()->typeText("nobody");
    search->getEditBox()->endEditing();
    search->searchButton();
    ASSERT_TRUE(waitFor("User/SearchFriend", 1));
    EXPECT_FALSE(search->isSearchAllowed());
    // 15 s after the search a second press must still be swallowed, so the total stays 1; the next
    // second reaches 16 and opens the search again.
    for (int s = 0; s < 15; ++s) second();
    search->searchButton();
    settle();
    EXPECT_EQ(server_.requestsTo("User/SearchFriend").size(), 1u) << "15 s after a search by name";
    second();
    EXPECT_TRUE(search->isSearchAllowed());

    // Records that another screen asked for do not open a result.
    takeToasts();
    // The record arrives while the search window is open, yet the window did not ask for it and
    // has to stay on top.
    COtherPlayer::Self()->requestPlayerInfo(100002, false);
    settle();
    pump(2);
    EXPECT_EQ(top(), search);
}

TEST_F(FriendScreensTest, TheProfileShowsTheRecordAndItsLeadingGeneral) {
    // The profile is built from the cache, so B's record has to be there before the window is
    // created.
    COtherPlayer::Self()->requestPlayerInfo(100002, false);
    settle();
    auto* noop = engine::CallFunc::create([] {});
    // create() needs an array of three: the player's id, a callback and a string. A bare id, an
    // array with the id alone, and a complete array for an uncached player all give null.
    EXPECT_EQ(CLayerOtherPlayerInfo::create(engine::Integer::create(100002), -100), nullptr);
    EXPECT_EQ(CLayerOtherPlayerInfo::create(engine::Array::createWithObjects({engine::Integer::create(100002)}), -100),
              nullptr);
    EXPECT_EQ(CLayerOtherPlayerInfo::create(
                  engine::Array::createWithObjects({engine::Integer::create(424242), noop, engine::String::create("")}),
                  -100),
              nullptr)
        << "no record in the cache";
    engine::Layer* profile = WindowManager::Self()->addWindow(
        CLayerOtherPlayerInfo::create,
        engine::Array::createWithObjects({engine::Integer::create(100002), noop, engine::String::create("")}));
    ASSERT_NE(profile, nullptr);
    auto label = [&](const char* name) { return dynamic_cast<engine::LabelTTF*>(find(profile, name))->getString(); };
    EXPECT_EQ(label("name"), "Bram");
    EXPECT_EQ(label("level"), "20");
    EXPECT_EQ(label("post"), "校尉一阶");
    EXPECT_EQ(label("signIn"), "上次登陆0小时前");
    // The general follows from the legions given to B in SetUp, where 110001 is the one entry that
    // is not 0.
    EXPECT_EQ(label("generalName"), "林烈");
    EXPECT_NE(find(profile, "skill"), nullptr);
    EXPECT_NE(find(profile, "colour"), nullptr);
    EXPECT_NE(dynamic_cast<CGeneralAvatar*>(find(profile, "figure")), nullptr);
    pumpFor(0.2f);  // popped in
    // The close button must remove the profile itself; it was the sole window, so none remain.
    tap(find(profile, "cornerClose"));
    EXPECT_EQ(windows(), 0u);
}

}  // namespace
}  // namespace socialtest
