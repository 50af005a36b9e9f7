// The mail readers, the invitation and the writer against the local server:
// replying only to friends, accepting an invitation with the touch lock held
// until the answer, refusals that keep the popup open, and writing a mail
// with its separator check.
#include <gtest/gtest.h>

#include <algorithm>

#include "SocialFixture.h"
#include "core/SocialRoutes.h"
#include "model/CMailboxs.h"
#include "model/COtherPlayer.h"
#include "model/FriendsManage.h"
#include "shell/WindowManager.h"
#include "social/CLayerMailReaders.h"
#include "support/PumpUntil.h"
#include "widgets/CommonUtils.h"

namespace socialtest {
namespace {

// The usual path puts mails and friendships into the local server with postAs, acting as one of
// the two players, then has pollBox bring them into CMailboxs, because a reader finds its mail
// there by index. A window is opened through WindowManager and driven by taps or direct calls. The
// effects are read back from the toasts, the window stack, the client's models and the requests
// the server saw.
class MailReadersTest : public SocialScreenTest {
protected:
    // A's box polled once, the senders' records answered.
    void pollBox() {
        // waitFor takes the total number of requests for a path, so the count from before this
        // poll is the base; after one earlier poll it waits for the second.
        size_t before = server_.requestsTo("User/GetMail").size();
        CMailboxs::Self()->requestMails();
        ASSERT_TRUE(waitFor("User/GetMail", before + 1));
        settle();
    }
    engine::Layer* open(const WindowFactory& factory, int argument) {
        return WindowManager::Self()->addWindow(factory, engine::Integer::create(argument));
    }
    // The invitation is the first mail in A's box, so accepting names it by index 1 and a mail
    // sent afterwards gets 2. Both posts change the server alone, which is why the id is then
    // added to the client's FriendsManage by hand.
    void befriend() {
        postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}});
        postAs(kPlayerA, "User/addFriend", {{"id", "1"}});
        FriendsManage::Self()->addFriend(100002);
        settle();
    }
};

// The box holds no mail here, so index 5 finds nothing and the result is null. A String fails even
// when it spells a number, as with "100002" for the writer. An Integer id is enough for the
// writer, without a friendship behind it.
TEST_F(MailReadersTest, ReadersNeedAMailOfTheBoxAndTheWriterARecipient) {
    EXPECT_EQ(CLayerMailInfo::create(engine::Integer::create(5), -100), nullptr);
    EXPECT_EQ(CLayerSystemMailInfo::create(engine::String::create("5"), -100), nullptr);
    EXPECT_EQ(CLayerMailInvite::create(nullptr, -100), nullptr);
    EXPECT_EQ(CLayerWriteMail::create(engine::String::create("100002"), -100), nullptr);
    EXPECT_NE(CLayerWriteMail::create(engine::Integer::create(100002), -100), nullptr);
}

TEST_F(MailReadersTest, AReplyGoesToFriendsOnly) {
    befriend();
    postAs(kPlayerB, "User/SendMail", {{"text", "hello"}, {"name", ""}, {"to", kPlayerA}});
    pollBox();
    ASSERT_NE(CMailboxs::Self()->getElementByID(2), nullptr);

    // The friend goes from the client's list and stays on the server, so the refusal below comes
    // from the client's own check.
    FriendsManage::Self()->delFriend(100002);
    engine::Layer* reader = open(CLayerMailInfo::create, 2);
    ASSERT_NE(reader, nullptr);
    tap(find(reader, "reply"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"只能向好友发送信件"});
    EXPECT_EQ(top(), reader) << "the reader stays and nothing opens";

    FriendsManage::Self()->addFriend(100002);
    tap(find(reader, "reply"));
    // One window means the writer took the reader's place; a writer stacked on the reader would
    // make two.
    ASSERT_EQ(windows(), 1u);
    auto* writer = dynamic_cast<CLayerWriteMail*>(top());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->getRecipient(), 100002);
}

TEST_F(MailReadersTest, AcceptingHoldsTheTouchLockUntilTheFriendListGainsTheSender) {
    postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}});
    pollBox();
    ASSERT_FALSE(FriendsManage::hasInstance()) << "a player without friends at login";
    auto* invite = dynamic_cast<CLayerMailInvite*>(open(CLayerMailInvite::create, 1));
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->getSenderName(), "Bram");
    // The count is shared with other holders, so the checks compare with this base instead of
    // zero: at least one more while the request runs, exactly the base again once it is answered.
    int locks = CommonUtils::getTouchBlockCount();
    invite->yes();
    EXPECT_TRUE(invite->holdsTouchLock());
    EXPECT_GE(CommonUtils::getTouchBlockCount(), locks + 1) << "the popup's lock (and the busy indicator's)";
    ASSERT_TRUE(waitFor("User/addFriend", 1));
    EXPECT_EQ(sentTo("User/addFriend")[0].at("id"), "1") << "the invitation's mail index";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"你和Bram成为了好友"});
    EXPECT_EQ(CMailboxs::Self()->getElementByID(1), nullptr);
    EXPECT_EQ(windows(), 0u);
    EXPECT_TRUE(FriendsManage::Self()->haveFriendOrNot(100002));
    EXPECT_EQ(serverProfile(kPlayerB, "friends"), kPlayerA);
}

TEST_F(MailReadersTest, ARefusedInvitationKeepsThePopupAndReleasesTheLock) {
    struct Case {
        const char* name;
        const char* reply;
        const char* toast;
    };
    const Case cases[] = {
        {"already friends", "0#1", "你们已经是好友了"},
        {"any other refusal", "0#2", "添加好友失败"},
    };
    postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}});
    pollBox();
    FriendsManage::Self();
    auto* invite = dynamic_cast<CLayerMailInvite*>(open(CLayerMailInvite::create, 1));
    ASSERT_NE(invite, nullptr);
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int locks = CommonUtils::getTouchBlockCount();
        // The scripted answer stands in for the server's own, so the invitation is still in the
        // box for the second round. Code 1 after the status 0 has its own toast; 2 takes the
        // general one.
        server_.queueReply("User/addFriend", c.reply);
        invite->yes();
        ASSERT_TRUE(waitFor("User/addFriend", ++sent));
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks);
        EXPECT_EQ(takeToasts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(top(), invite);
        EXPECT_NE(CMailboxs::Self()->getElementByID(1), nullptr);
    }
    tap(find(invite, "ignore"));
    EXPECT_EQ(windows(), 0u);
}

// A failed accept is sent again; the answer that finally comes releases the
// popup's lock once, and another flow's lock stays held.
TEST_F(MailReadersTest, AnInvitationAcceptedAfterAFailureReleasesItsLockOnce) {
    postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}});
    pollBox();
    FriendsManage::Self();
    auto* invite = dynamic_cast<CLayerMailInvite*>(open(CLayerMailInvite::create, 1));
    ASSERT_NE(invite, nullptr);
    // With this lock held, a second release by the popup would show. If nothing else is held the
    // base is 1: accepting makes at least 2, one release returns to 1 and two would end at 0.
    CommonUtils::blockTouch();  // another flow's lock
    const int locks = CommonUtils::getTouchBlockCount();
    // An HTTP 500 is a failed transfer, which is sent again; a refusal such as 0#2 is an answer
    // and ends the request.
    server_.queueReply("User/addFriend", devserver::ScriptedReply{"", 500});
    invite->yes();
    // The resend waits for its pause of half a second on the game's clock.
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return server_.requestsTo("User/addFriend").size() == 2; }, 10.0, 1.f / 30.f));
    ASSERT_TRUE(waitFor("User/addFriend", 2)) << "the failure and its resend";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks) << "the other flow's lock is still held";
    const std::vector<std::string> toasts = takeToasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "你和Bram成为了好友"), toasts.end());
    EXPECT_EQ(windows(), 0u);
    CommonUtils::resumeTouch();
}

// The server refuses a mail to a player who is no longer a friend: the
// writer says so and stays open with the text.
TEST_F(MailReadersTest, ARefusedMailIsToldAndTheWriterKeepsTheText) {
    auto* writer = dynamic_cast<CLayerWriteMail*>(open(CLayerWriteMail::create, 100002));
    ASSERT_NE(writer, nullptr);
    engine::EditBox* box = writer->getEditBox();
    box->beginEditing();
    box->typeText("hello");
    box->endEditing();
    tap(find(writer, "send"));
    ASSERT_TRUE(waitFor("User/SendMail", 1));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"邮件发送失败"});
    // One second is longer than the half-second pause before a resend, so a second request would
    // have gone out by the count below.
    pumpFor(1.f);
    EXPECT_EQ(top(), writer);
    EXPECT_EQ(writer->getText(), "hello");
    EXPECT_EQ(server_.requestsTo("User/SendMail").size(), 1u) << "a refusal is not sent again";
}

TEST_F(MailReadersTest, TheWriterStartsFromTheSavedTextAndSendsWithoutSeparators) {
    befriend();
    ASSERT_NE(COtherPlayer::Self()->getOtherPlayerByID(100002), nullptr);
    // The draft lives in the other player's record and not in the window, so it is set before the
    // writer opens and starts from it.
    COtherPlayer::Self()->getOtherPlayerByID(100002)->setMailContent("draft");
    auto* writer = dynamic_cast<CLayerWriteMail*>(open(CLayerWriteMail::create, 100002));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->getTextLabel()->getString(), "draft");

    engine::EditBox* box = writer->getEditBox();
    const float placeY = box->getPositionY();
    box->beginEditing();
    EXPECT_FLOAT_EQ(box->getPositionY(), 100000) << "out of sight while editing; the label shows the text";
    EXPECT_EQ(box->getText(), "draft");
    box->deleteBackward();
    box->deleteBackward();
    box->deleteBackward();
    box->deleteBackward();
    box->deleteBackward();
    box->typeText("see you at 8");
    // The label follows while editing is still on; when it ends the box is emptied and the writer
    // keeps the text itself.
    EXPECT_EQ(writer->getTextLabel()->getString(), "see you at 8");
    box->endEditing();
    EXPECT_FLOAT_EQ(box->getPositionY(), placeY);
    EXPECT_EQ(box->getText(), "");

    struct Case {
        const char* typed;
        const char* toast;
    };
    // Empty text has its own toast, while # and % share one. A mail travels in an answer with its
    // fields joined by #, as the last check shows, so a # in the text would split it.
    const Case refused[] = {{"", "请输入内容再发送"}, {"50% off", "内容不能包含#和%"}, {"a#b", "内容不能包含#和%"}};
    std::string kept = writer->getText();
    for (const auto& c : refused) {
        box->beginEditing();
        while (!box->getText().empty()) box->deleteBackward();
        box->typeText(c.typed);
        box->endEditing();
        writer->sendMail();
        EXPECT_EQ(takeToasts(), std::vector<std::string>{c.toast}) << c.typed;
    }
    settle();
    EXPECT_TRUE(server_.requestsTo("User/SendMail").empty());

    box->beginEditing();
    while (!box->getText().empty()) box->deleteBackward();
    box->typeText(kept);
    box->endEditing();
    tap(find(writer, "send"));
    ASSERT_TRUE(waitFor("User/SendMail", 1));
    auto sent = sentTo("User/SendMail")[0];
    EXPECT_EQ(sent.at("text"), "see you at 8");
    EXPECT_EQ(sent.at("name"), "");
    EXPECT_EQ(sent.at("to"), kPlayerB);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"邮件发送成功"});
    EXPECT_EQ(windows(), 0u);
    EXPECT_EQ(COtherPlayer::Self()->getOtherPlayerByID(100002)->getMailContent(), "");
    EXPECT_NE(postAs(kPlayerB, "User/GetMail", {{"time", "0"}}).find("see you at 8#100001#0#"), std::string::npos);
}

TEST_F(MailReadersTest, TheWriterTakes200Characters) {
    auto* writer = dynamic_cast<CLayerWriteMail*>(open(CLayerWriteMail::create, 100002));
    ASSERT_NE(writer, nullptr);
    engine::EditBox* box = writer->getEditBox();
    box->beginEditing();
    // The limit is filled in one go and then passed by one: the 201st character is dropped and the
    // first 200 stay as they were.
    box->typeText(std::string(200, 'w'));
    box->typeText("x");
    box->endEditing();
    EXPECT_EQ(writer->getText(), std::string(200, 'w'));
}

TEST_F(MailReadersTest, ASystemMailReaderClosesFromBothButtons) {
    server_.withState([](devserver::GameState& s) {
        devserver::deliverMail(s, kPlayerA, devserver::MailRecord{0, "Notice", "Maintenance at 5", "0", 0, 0, ""});
    });
    pollBox();
    for (const char* button : {"ok", "close"}) {
        engine::Layer* reader = open(CLayerSystemMailInfo::create, 1);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(reader, "text"))->getString(), "Maintenance at 5");
        tap(find(reader, button));
        EXPECT_EQ(windows(), 0u) << button;
    }
}

}  // namespace
}  // namespace socialtest
