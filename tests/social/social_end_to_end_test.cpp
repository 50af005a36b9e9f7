// The social features end to end: the player A logs in against the local
// server while a second player B acts on the server's state through requests
// of its own. B invites A, whose mailbox lists the invitation once B's record
// has arrived; A accepts and both friend lists change; A writes to B from the
// friend list and B's reply arrives with a later poll; a system mail's items
// are claimed; B's chat line, with an emoticon, shows in A's chat room within
// a poll.
#include <gtest/gtest.h>

#include "SocialFixture.h"
#include "core/SocialRoutes.h"
#include "model/Backpack.h"
#include "model/CMailboxs.h"
#include "model/DB_User.h"
#include "model/FriendsManage.h"
#include "base/TimeManager.h"
#include "shell/WindowManager.h"
#include "social/CLayerChatRoom.h"
#include "social/CLayerFriends.h"
#include "social/CLayerMailReaders.h"
#include "social/CLayerMailbox.h"
#include "social/CLayerOtherPlayerInfo.h"
#include "support/PumpUntil.h"

namespace socialtest {
namespace {

class SocialEndToEnd : public SocialScreenTest {
protected:
    void SetUp() override {
        SocialScreenTest::SetUp();
        server_.withState([](devserver::GameState& s) {
            auto& b = s.accounts.at(kPlayerB).profile;
            b["legions"] = "110001,120001,0,0";
            b["power"] = "300,200,400";
        });
    }
    // Seconds of game time pass, a frame every quarter second, transfers answered.
    void live(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            advance(1);
            pumpFor(1.f, 0.25f);
            settle();
        }
    }
    void login() {
        bool done = false;
        DB_User::GetData()->initUserData([&](bool ok) { done = ok; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
        settle();
        ASSERT_TRUE(TimeManager::getInstance()->isStarted()) << "the login record starts the clock";
        CMailboxs::Self();  // as the badge service does after the login
    }
    engine::TableViewCell* cell(engine::TableView* table, int idx) { return table->cellAtIndex(idx); }
};

TEST_F(SocialEndToEnd, TwoPlayersBecomeFriendsWriteClaimAndChat) {
    login();

    // B invites A; A's mailbox shows the invitation once B's record is in.
    EXPECT_EQ(postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}}), "1#");
    auto* box = dynamic_cast<CLayerMailbox*>(WindowManager::Self()->addWindow(CLayerMailbox::create));
    ASSERT_NE(box, nullptr);
    settle();
    ASSERT_EQ(box->getShownMails().size(), 1u);
    EXPECT_EQ(box->getShownMails()[0]->getType(), 1);
    EXPECT_EQ(server_.requestsTo("User/GetPlayerInfo").size(), 1u);

    // A accepts: both lists change on the server and A's list on the client.
    tap(cell(box->getTable(), 0));
    auto* invite = dynamic_cast<CLayerMailInvite*>(top());
    ASSERT_NE(invite, nullptr);
    tap(find(invite, "accept"));
    ASSERT_TRUE(waitFor("User/addFriend", 1));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"你和Bram成为了好友"});
    EXPECT_EQ(top(), box);
    EXPECT_TRUE(box->getShownMails().empty());
    EXPECT_EQ(FriendsManage::Self()->getFriends(), std::vector<int>{100002});
    EXPECT_EQ(serverProfile(kPlayerA, "friends"), kPlayerB);
    EXPECT_EQ(serverProfile(kPlayerB, "friends"), kPlayerA);
    WindowManager::Self()->goBack();

    // A writes to B from the friend list.
    auto* friends = dynamic_cast<CLayerFriends*>(WindowManager::Self()->addWindow(CLayerFriends::create));
    ASSERT_TRUE(waitFor("User/getfirned", 1)) << "the list was never asked for: it is asked for now";
    ASSERT_EQ(friends->getShownRecords().size(), 1u);
    tap(cell(friends->getTable(), 0));
    pumpFor(0.2f);
    ASSERT_NE(dynamic_cast<CLayerOtherPlayerInfo*>(top()), nullptr);
    tap(find(top(), "writeMail"));
    auto* writer = dynamic_cast<CLayerWriteMail*>(top());
    ASSERT_NE(writer, nullptr);
    writer->getEditBox()->beginEditing();
    writer->getEditBox()->typeText("Shall we fight the boss tonight?");
    writer->getEditBox()->endEditing();
    tap(find(writer, "send"));
    ASSERT_TRUE(waitFor("User/SendMail", 1));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"邮件发送成功"});
    EXPECT_EQ(top(), friends);
    std::string bBox = postAs(kPlayerB, "User/GetMail", {{"time", "0"}});
    EXPECT_NE(bBox.find("#Shall we fight the boss tonight?#100001#0#"), std::string::npos) << bBox;
    WindowManager::Self()->goBack();

    // B replies and the server sends a system mail with items; the timer's
    // next poll brings both.
    live(1);
    EXPECT_EQ(postAs(kPlayerB, "User/SendMail", {{"text", "Yes, at eight"}, {"name", ""}, {"to", kPlayerA}}), "1#");
    server_.withState([](devserver::GameState& s) {
        devserver::deliverMail(s, kPlayerA, devserver::MailRecord{0, "Gift", "For the fight", "0", 0, 0, "151001,2"});
    });
    box = dynamic_cast<CLayerMailbox*>(WindowManager::Self()->addWindow(CLayerMailbox::create));
    live(12);
    ASSERT_EQ(box->getShownMails().size(), 2u);
    int replyRow = box->getShownMails()[0]->getSender() == 100002 ? 0 : 1;
    tap(cell(box->getTable(), replyRow));
    ASSERT_NE(dynamic_cast<CLayerMailInfo*>(top()), nullptr);
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(top(), "text"))->getString(), "Yes, at eight");
    WindowManager::Self()->goBack();

    tap(cell(box->getTable(), 1 - replyRow));
    auto* reward = dynamic_cast<CLayerSystemRewardMailInfo*>(top());
    ASSERT_NE(reward, nullptr);
    tap(find(reward, "claim"));
    ASSERT_TRUE(waitFor("User/get_mail_item", 1));
    EXPECT_EQ(top(), box);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(151001), 2);
    EXPECT_FALSE(CMailboxs::Self()->haveNewMailInMailBox());
    WindowManager::Self()->goBack();

    // The chat room: B's line shows within a poll, its emoticon laid out as a picture.
    engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", "Yes");
    auto* room = dynamic_cast<CLayerChatRoom*>(WindowManager::Self()->addWindow(CLayerChatRoom::create));
    EXPECT_TRUE(room->getShownMessages().empty());
    postAs(kPlayerB, "User/SendMessage", {{"text", "[微笑]see you"}});
    live(5);
    ASSERT_EQ(room->getShownMessages().size(), 1u);
    EXPECT_EQ(room->getShownMessages().front().senderName, "Bram");
    EXPECT_EQ(room->getShownMessages().front().topGeneral, 110001);
    auto texts = engine::findAllOfType<ChatNoteCell>(room->getScrollView());
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(texts[0]->getPieces().size(), 8u);
    EXPECT_EQ(texts[0]->getPieces()[0], (std::pair<int, std::string>{1, "[微笑]"}));
    EXPECT_STREQ(texts[0]->getPieceNode()->getChildren().front()->getDescriptionClass(), "Sprite");

    // A answers in the room: the message shows once the server's answer brings it back.
    DB_User::GetData()->setLevel(12);
    room->getEditBox()->beginEditing();
    room->getEditBox()->typeText("on my way");
    room->getEditBox()->endEditing();
    tap(find(room, "send"));
    ASSERT_TRUE(waitFor("User/SendMessage", 2));
    EXPECT_EQ(room->getShownMessages().size(), 2u);
    EXPECT_EQ(room->getShownMessages().back().text, "on my way");
}

}  // namespace
}  // namespace socialtest
