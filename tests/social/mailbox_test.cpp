// The mailbox window against the local server: which mails show and in what
// order, which reader a row opens and whether it marks the mail read, the
// rows' texts and the read stamp, and the claim of a system mail's items.
#include <gtest/gtest.h>

#include <algorithm>

#include "SocialFixture.h"
#include "core/SocialRoutes.h"
#include "model/Backpack.h"
#include "model/CMailboxs.h"
#include "model/COtherPlayer.h"
#include "shell/WindowManager.h"
#include "social/CLayerMailReaders.h"
#include "social/CLayerMailbox.h"
#include "social/SocialWindows.h"
#include "widgets/ItemAvatars.h"
#include "widgets/UserInfoPanel.h"

namespace socialtest {
namespace {

// deliver writes a mail straight into the server's state, by default one second after the last, so
// newest first is well defined, and openBox opens the window, whose own poll brings the mails in.
// Mails carry indices that count from 1 in order of delivery, while rows count from 0 down the
// screen, and shown gives the index in each row. tapRow scrolls a row into reach before tapping
// it, and the reader then lies on top of the box until goBack or its own close. The preview test
// needs no server.
class MailboxTest : public SocialScreenTest {
protected:
    void deliver(const std::string& from, int type, const std::string& text, const std::string& items = "",
                 long later = 1) {
        advance(later);
        server_.withState([&](devserver::GameState& s) {
            devserver::deliverMail(s, kPlayerA, devserver::MailRecord{0, "Title", text, from, type, 0, items});
        });
    }
    CLayerMailbox* openBox() {
        auto* box = dynamic_cast<CLayerMailbox*>(WindowManager::Self()->addWindow(CLayerMailbox::create));
        settle();
        return box;
    }
    std::vector<int> shown(CLayerMailbox* box) {
        std::vector<int> out;
        for (CMail* m : box->getShownMails()) out.push_back(m->getIndex());
        return out;
    }
    engine::TableViewCell* row(CLayerMailbox* box, int index) { return box->getTable()->cellAtIndex(index); }
    // Scrolls row `index` to the top of the table (as far as it goes) and taps it.
    void tapRow(CLayerMailbox* box, int index) {
        engine::TableView* table = box->getTable();
        // The first two terms put row 0 at the top, and each further row moves the list up by its
        // height of 147. Say ten rows, 1470 high, in a view of 500: row 0 gives -970 and row 2
        // gives -676, while row 8 gives 206 and the next line holds it at 0.
        float y = table->getViewSize().height - table->getContentSize().height + 147.f * static_cast<float>(index);
        // The upper limit is applied last, so 0 wins when the rows are shorter than the view.
        y = std::min(std::max(y, table->getMinContainerOffset().y), 0.f);
        table->setContentOffset(engine::Vec2(0, y));
        tap(row(box, index));
    }
    std::string rowText(CLayerMailbox* box, int index, const char* name) {
        auto* label = dynamic_cast<engine::LabelTTF*>(find(row(box, index), name));
        return label ? label->getString() : "<none>";
    }
};

TEST(MailPreview, TwentyCharactersShowWholeAndLongerTextsAreCut) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // Each of these characters takes three bytes in UTF-8, 60 in all, so a preview that counted
    // bytes would cut this text.
    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    const Case cases[] = {
        {"", ""},
        {"short", "short"},
        {twenty, twenty},
        {twenty + "!", twenty + "..."},
        {std::string(21, 'a'), std::string(20, 'a') + "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(social::previewText(c.text), c.shown) << c.text;
}

TEST_F(MailboxTest, UnreadMailsComeFirstEachGroupNewestFirstAndPlayersOnceTheirRecordIsIn) {
    deliver("0", 0, "system 1");                              // 1
    deliver(kPlayerB, 0, "from Bram");                        // 2
    deliver("0", 0, "system 3");                              // 3
    postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}});  // 4, an invitation, same second as 3
    deliver("0", 0, "system 5");                              // 5
    // Written before CMailboxs is first used, so the box starts out with mails 3 and 5 as read.
    engine::UserDefault::getInstance()->setStringForKey("OldMailList", "3#5");

    // The first list, built before any record is cached, shows the system mails only.
    CMailboxs::Self();
    // Opened without openBox, which would settle and hide the moment before the poll is answered,
    // when the list is still empty.
    auto* box = dynamic_cast<CLayerMailbox*>(WindowManager::Self()->addWindow(CLayerMailbox::create));
    EXPECT_TRUE(box->getShownMails().empty());
    settle();
    // The answer arrived, then Bram's record: unread 4, 2, 1; read 5, 3.
    EXPECT_EQ(shown(box), (std::vector<int>{4, 2, 1, 5, 3}));
    EXPECT_EQ(server_.requestsTo("User/GetMail").size(), 1u) << "the window asks for a poll at once";
    EXPECT_EQ(engine::findAllOfType<UserInfoPanel>(box).size(), 3u) << "the gem, energy and money counters";

    EXPECT_STREQ(row(box, 0)->getChildren().front()->getDescriptionClass(), "CLayerFriendMailCell");
    EXPECT_STREQ(row(box, 1)->getChildren().front()->getDescriptionClass(), "CLayerMailCell");
    EXPECT_STREQ(row(box, 2)->getChildren().front()->getDescriptionClass(), "CLayerSystemMailCell");
    EXPECT_EQ(rowText(box, 0, "title"), "好友申请");
    EXPECT_EQ(rowText(box, 0, "preview"), "Bram想和你成为好友");
    EXPECT_EQ(rowText(box, 1, "title"), "Bram的信件");
    EXPECT_EQ(rowText(box, 1, "preview"), "from Bram");
    EXPECT_EQ(rowText(box, 2, "title"), "Title");
    // Rows 2 and 3 are the two sides of the border: mail 1 is the last unread one and mail 5 the
    // newest read one.
    EXPECT_EQ(find(row(box, 2), "read"), nullptr);
    EXPECT_NE(find(row(box, 3), "read"), nullptr);
}

TEST_F(MailboxTest, EachKindOfRowOpensItsReader) {
    struct Case {
        const char* name;
        const char* from;
        int type;
        const char* items;
        const char* reader;
        bool markedRead;
    };
    // The mail with items is the exception: opening leaves it unread, and its claim marks it, as
    // the last test shows.
    const Case cases[] = {
        {"a player's mail", kPlayerB, 0, "", "CLayerMailInfo", true},
        {"a system mail", "0", 0, "", "CLayerSystemMailInfo", true},
        {"a system mail with items", "0", 0, "151001,2", "CLayerSystemRewardMailInfo", false},
        {"an invitation", kPlayerB, 1, "", "CLayerMailInvite", true},
    };
    for (const auto& c : cases) deliver(c.from, c.type, c.name, c.items);
    CLayerMailbox* box = openBox();
    ASSERT_EQ(box->getShownMails().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        int index = static_cast<int>(i) + 1;
        // The newest mail is on top, so mail 1 is in row 3 and mail 4 in row 0. The search ends
        // because the four mails delivered are all in the list.
        size_t at = 0;
        while (box->getShownMails()[at]->getIndex() != index) ++at;
        tapRow(box, static_cast<int>(at));
        ASSERT_NE(top(), box);
        ASSERT_NE(top(), nullptr);
        EXPECT_STREQ(top()->getDescriptionClass(), c.reader);
        EXPECT_EQ(CMailboxs::Self()->getElementByID(index)->isNew(), !c.markedRead);
        // The row keeps its place and shows the stamp at once.
        EXPECT_EQ(box->getShownMails()[at]->getIndex(), index);
        EXPECT_EQ(find(row(box, static_cast<int>(at)), "read") != nullptr, c.markedRead);
        WindowManager::Self()->goBack();
    }
}

TEST_F(MailboxTest, ReadingTheLastUnreadMailClearsTheBadgeAndTheListRegroupsLater) {
    deliver("0", 0, "older");
    deliver("0", 0, "newer");
    CLayerMailbox* box = openBox();
    EXPECT_EQ(shown(box), (std::vector<int>{2, 1}));
    // Mail 2 becomes read here; grouping at once would give 1, 2, so the unchanged 2, 1 shows that
    // no rebuild took place.
    tapRow(box, 0);
    WindowManager::Self()->goBack();
    EXPECT_EQ(shown(box), (std::vector<int>{2, 1})) << "a read mail keeps its place until the next rebuild";
    EXPECT_TRUE(CMailboxs::Self()->haveNewMailInMailBox());
    tapRow(box, 1);
    WindowManager::Self()->goBack();
    EXPECT_FALSE(CMailboxs::Self()->haveNewMailInMailBox());
    // No mail has index 77, yet the list is rebuilt. With both mails read they form one group, and
    // newest first gives 2, 1.
    CMailboxs::Self()->removeMail(77);  // any removal rebuilds
    EXPECT_EQ(shown(box), (std::vector<int>{2, 1}));
}

TEST_F(MailboxTest, AClaimIsBookedOnceAndCloseWaitsForItsAnswer) {
    // Entries are divided by $ and each is an id and a count, so this text makes two avatars,
    // 151001 with 2 and 10 with 500.
    deliver("0", 0, "Your reward", "151001,2$10,500");
    CLayerMailbox* box = openBox();
    tapRow(box, 0);
    auto* reader = dynamic_cast<CLayerSystemRewardMailInfo*>(top());
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(CMailboxs::Self()->getElementByID(1)->isNew()) << "opening does not mark it read";
    engine::Node* items = find(reader, "items");
    ASSERT_NE(items, nullptr);
    auto avatars = engine::findAllOfType<CItemAvatar>(items);
    ASSERT_EQ(avatars.size(), 2u);
    EXPECT_EQ(avatars[0]->getItemID(), 151001);
    EXPECT_EQ(avatars[0]->getItemCount(), 2) << "the reward reader shows the counts";

    reader->getReward();
    // Nothing is pumped between the two calls, so the answer cannot have been handled yet when
    // close runs.
    reader->close();
    EXPECT_EQ(top(), reader) << "close does nothing while the claim is in flight";
    ASSERT_TRUE(waitFor("User/get_mail_item", 1));
    EXPECT_EQ(top(), box) << "the answer closes it";
    EXPECT_EQ(Backpack::pSelf()->getItemCount(151001), 2);
    EXPECT_FALSE(CMailboxs::Self()->getElementByID(1)->isNew());
    EXPECT_STREQ(row(box, 0)->getChildren().front()->getDescriptionClass(), "CLayerSystemMailCell");

    // Opened again (its items are gone now, so the plain reader opens); a
    // refused claim of a reward reader keeps it open with its toast.
    server_.withState([](devserver::GameState& s) {
        devserver::deliverMail(s, kPlayerA, devserver::MailRecord{0, "Again", "x", "0", 0, 0, "151001,1"});
    });
    advance(10);
    CMailboxs::Self()->requestMails();
    settle();
    auto* second = dynamic_cast<CLayerSystemRewardMailInfo*>(
        WindowManager::Self()->addWindow(CLayerSystemRewardMailInfo::create, engine::Integer::create(2)));
    ASSERT_NE(second, nullptr);
    // The refusal has to end the wait for the answer as a success does, or close would go on doing
    // nothing and the reader could not be left.
    server_.queueReply("User/get_mail_item", "0#1");
    second->getReward();
    ASSERT_TRUE(waitFor("User/get_mail_item", 2));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"已经领取过奖励了"});
    EXPECT_EQ(top(), second);
    EXPECT_TRUE(second->mayClose());
    second->close();
    EXPECT_EQ(top(), box);
}

}  // namespace
}  // namespace socialtest
