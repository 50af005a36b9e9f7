// The mail model: reading mail records, the read list kept in "OldMailList",
// duplicates, claims of attached items, the 10 s poll gate on a moved clock,
// and the poll timer and reset, against the local server.
#include <gtest/gtest.h>

#include <memory>

#include "SocialFixture.h"
#include "core/SocialRoutes.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/CMailboxs.h"
#include "model/COtherPlayer.h"
#include "model/DB_User.h"
#include "base/TimeManager.h"
#include "base/Singleton.h"

namespace socialtest {
namespace {

// Builds a record in the order index, title, text, sender, type, time, items. The '#' before the
// items is written even when there are none, so the seventh field exists but is empty. The text
// goes in as it is, which lets a test break the field count with a '#'.
std::string record(int index, int sender, int type, int time, const std::string& items = "",
                   const std::string& text = "hello") {
    return std::to_string(index) + "#title#" + text + "#" + std::to_string(sender) + "#" + std::to_string(type) + "#" +
           std::to_string(time) + "#" + items;
}

// Indexes of the mails still marked new, in the order in which the box keeps them.
std::vector<int> unread() {
    std::vector<int> out;
    for (const auto& [index, mail] : CMailboxs::Self()->getMails())
        if (mail->isNew()) out.push_back(index);
    return out;
}

// Fixture for tests that need the server and the live mailbox. The plain MailRecords tests above
// it in scope work on strings and need neither.
class MailModelTest : public SocialTest {
protected:
    // Puts a mail on the server only; the client learns of it at the next poll. The tests pass
    // index 0 and the server numbers the mails 1, 2, 3 and so on.
    void deliver(const std::string& to, devserver::MailRecord mail) {
        server_.withState([&](devserver::GameState& s) { devserver::deliverMail(s, to, mail); });
    }
    // Has to run before the first poll that brings mail, because that is when the box loads the
    // list.
    void setReadList(const std::string& text) {
        engine::UserDefault::getInstance()->setStringForKey("OldMailList", text);
    }
    std::string storedReadList() {
        engine::UserDefault::getInstance()->reload();  // what was flushed to the file
        return engine::UserDefault::getInstance()->getStringForKey("OldMailList", "<none>");
    }
    // One poll, answered.
    void poll() {
        // Counts the earlier polls first, so the helper waits for its own answer however many went
        // before.
        size_t before = server_.requestsTo("User/GetMail").size();
        CMailboxs::Self()->requestMails();
        ASSERT_TRUE(waitFor("User/GetMail", before + 1));
    }
};

// The fields after built are compared only when a mail is expected; for a rejected record they are
// fillers.
struct RecordCase {
    const char* name;
    std::string text;
    bool built;
    bool raid;
    int index, sender, type, time;
    std::vector<std::pair<int, int>> items;
};

TEST(MailRecords, RecordsOfSevenFieldsAndAKnownTypeBecomeMails) {
    // Items are "id,count" pairs joined by '$'. In "151001$$,4" the first pair lacks its count and
    // gives {151001, 0}, the empty part is skipped, and ",4" gives {0, 4}. The text "a#0#1" makes
    // nine fields; the fifth would then be 1, a known type, so it is the number of fields that
    // rejects the record.
    const std::vector<RecordCase> cases = {
        {"player mail", record(3, 100002, 0, 1700000000), true, false, 3, 100002, 0, 1700000000, {}},
        {"invitation", record(4, 100002, 1, 5), true, false, 4, 100002, 1, 5, {}},
        {"type 3", record(5, 0, 3, 6), true, false, 5, 0, 3, 6, {}},
        {"type 2 is a raid mail", record(6, 0, 2, 7), true, true, 6, 0, 2, 7, {}},
        {"system mail with items",
         record(7, 0, 0, 8, "151001,3$10,500"),
         true,
         false,
         7,
         0,
         0,
         8,
         {{151001, 3}, {10, 500}}},
        {"item numbers missing", record(8, 0, 0, 8, "151001$$,4"), true, false, 8, 0, 0, 8, {{151001, 0}, {0, 4}}},
        {"type 4", record(9, 0, 4, 8), false, false, 0, 0, 0, 0, {}},
        {"six fields", "10#t#x#0#0#8", false, false, 0, 0, 0, 0, {}},
        {"a text with a '#' shifts the fields", record(11, 100002, 0, 8, "", "a#0#1"), false, false, 0, 0, 0, 0, {}},
        {"not numbers read as 0", "x#t#x#y#0#z#", true, false, 0, 0, 0, 0, {}},
        {"empty", "", false, false, 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller owns the mail that createMail returns, and null means the record was
        // rejected.
        std::unique_ptr<CMail> mail(createMail(c.text));
        ASSERT_EQ(mail != nullptr, c.built);
        if (!mail) continue;
        EXPECT_EQ(dynamic_cast<CMailRaid*>(mail.get()) != nullptr, c.raid);
        EXPECT_EQ(mail->getIndex(), c.index);
        EXPECT_EQ(mail->getSender(), c.sender);
        EXPECT_EQ(mail->getType(), c.type);
        EXPECT_EQ(mail->getTimeLable(), c.time);
        std::vector<_ItemInfo> items;
        // The return value tells whether there are items at all, and the list itself comes back
        // through the argument.
        EXPECT_EQ(mail->getRewardItemList(items), !c.items.empty());
        std::vector<std::pair<int, int>> got;
        for (const auto& i : items) got.emplace_back(i.itemId, i.count);
        EXPECT_EQ(got, c.items);
    }
}

// An answer has parts separated by '|': the first begins with the mail's index, and a later part
// counts as an item when it begins with 5.
TEST(MailRecords, ClaimAnswersKeepOnlyItemParts) {
    struct Case {
        const char* text;
        int index;
        std::vector<std::vector<int>> items;  // id, count, time
    };
    // In the first case "5#151001#3#77" gives id 151001, count 3, time 77, while the part
    // beginning with 2 is dropped. Numbers that are missing read as 0, so "5" alone still gives an
    // item of zeros, and the fourth number in "5#1#2#3#4" is ignored.
    const std::vector<Case> cases = {
        {"12#0|5#151001#3#77|2#5#6#0", 12, {{151001, 3, 77}}},
        {"12", 12, {}},
        {"", 0, {}},
        {"9#1|5#10|5", 9, {{10, 0, 0}, {0, 0, 0}}},
        {"x|5#1#2#3#4", 0, {{1, 2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MailClaim claim = parseMailClaim(c.text);
        EXPECT_EQ(claim.index, c.index);
        std::vector<std::vector<int>> got;
        for (const auto& i : claim.items) got.push_back({i.itemId, i.count, i.time});
        EXPECT_EQ(got, c.items);
    }
}

TEST(MailRecords, NewestFirst) {
    std::unique_ptr<CMail> older(createMail(record(1, 0, 0, 100))), newer(createMail(record(2, 0, 0, 200)));
    EXPECT_TRUE(sortMailbyTime(newer.get(), older.get()));
    EXPECT_FALSE(sortMailbyTime(older.get(), newer.get()));
    // Equal times must give false: std::sort requires a strict order, and a comparison that holds
    // for a mail against itself would break it.
    EXPECT_FALSE(sortMailbyTime(older.get(), older.get()));
}

// An answer without mails does not count as the first one: the read list stays unloaded and the
// time sent to the server stays 0, so nothing is missed later.
TEST_F(MailModelTest, AnEmptyBoxLoadsNothingAndAsksTheSameTimeAgain) {
    poll();
    advance(12);
    poll();
    EXPECT_FALSE(CMailboxs::Self()->isReadListLoaded());
    EXPECT_EQ(CMailboxs::Self()->getMailsCount(), 0u);
    auto sent = sentTo("User/GetMail");
    EXPECT_EQ(sent[0].at("time"), "0");
    EXPECT_EQ(sent[1].at("time"), "0");
    EXPECT_EQ(sent[1].count("key"), 0u);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"75 ", "75 "})) << "no list change, no reminder";
}

// The stored list is matched against the mails that really arrived: 3 and 9 become read, and 12
// has no mail and drops out of the list written back.
TEST_F(MailModelTest, TheFirstAnswerAppliesTheStoredReadListAndRewritesIt) {
    setReadList("3#9#12");
    for (int i = 0; i < 9; ++i) deliver(kPlayerA, devserver::MailRecord{0, "n", "t", "0", 0, 0, ""});
    poll();  // mails 1 to 9; 12 is no longer on the server
    EXPECT_EQ(unread(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(CMailboxs::Self()->haveNewMailInMailBox());
    EXPECT_EQ(storedReadList(), "3#9");
    // The box remembers the time of this answer and sends it with the next poll in place of 0.
    EXPECT_EQ(CMailboxs::Self()->getUpdateListTime(), kServerNow);
    auto events = takeEvents();
    // Nine mails arrive in one answer, yet the reminder and the list change are announced once
    // each, not per mail.
    EXPECT_EQ(std::count(events.begin(), events.end(), "MailboxRemindNotice"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "10087 "), 1);
}

// Covers both ways a mail could change by mistake after it is read: marking it again, and
// receiving it again.
TEST_F(MailModelTest, ReadingAppendsToTheReadListAndARepeatedMailStaysAsItWas) {
    setReadList("");
    deliver(kPlayerA, devserver::MailRecord{0, "n", "first", "0", 0, 0, ""});   // 1
    deliver(kPlayerA, devserver::MailRecord{0, "n", "second", "0", 0, 0, ""});  // 2
    poll();
    takeEvents();
    CMailboxs::Self()->setReadMailMark(1);
    EXPECT_EQ(storedReadList(), "1");
    // The event for the mail itself comes before the reminder, so a listener to the reminder finds
    // the mark already set.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"10089 1", "MailboxRemindNotice"}));
    CMailboxs::Self()->setReadMailMark(1);   // already read: nothing
    CMailboxs::Self()->setReadMailMark(77);  // not in the box: nothing
    EXPECT_TRUE(takeEvents().empty());
    CMailboxs::Self()->setReadMailMark(2);
    EXPECT_EQ(storedReadList(), "1#2");
    EXPECT_FALSE(CMailboxs::Self()->haveNewMailInMailBox());

    // The server answers mail 1 again with another text: the boxed one stays, read.
    server_.queueReply("User/GetMail", "1#1#n#changed#0#0#" + std::to_string(kServerNow) + "#");
    advance(10);
    poll();
    ASSERT_NE(CMailboxs::Self()->getElementByID(1), nullptr);
    EXPECT_EQ(CMailboxs::Self()->getElementByID(1)->getText(), "first");
    EXPECT_FALSE(CMailboxs::Self()->getElementByID(1)->isNew());
    // The second poll asks from the time of the first answer, which is kServerNow because the
    // clock had not moved by then.
    EXPECT_EQ(sentTo("User/GetMail").back().at("time"), std::to_string(kServerNow));
}

TEST_F(MailModelTest, BrokenRecordsAreSkippedAndTheRestApplies) {
    // Five records joined by '%': 1 is good, 2 has the unknown type 4, 3 has four fields, 4 has
    // eight because of the '#' in "a#b", and 5 is a raid mail. One bad record must not stop those
    // behind it.
    server_.queueReply("User/GetMail", "1#" + record(1, 0, 0, 5) + "%" + record(2, 0, 4, 5) + "%" + "3#only#four#0" +
                                           "%" + record(4, 100002, 0, 5, "", "a#b") + "%" + record(5, 0, 2, 5));
    poll();
    std::vector<CMail*> mails;
    CMailboxs::Self()->getMailsForAll(mails);
    std::vector<int> kept;
    for (CMail* m : mails) kept.push_back(m->getIndex());
    EXPECT_EQ(kept, (std::vector<int>{1, 5}));
}

TEST_F(MailModelTest, SendersRecordsAreAskedForAndSystemMailsNeedNone) {
    // The friend request reaches A as mail 1, of type 1 and with B as its sender, so B's record
    // has to be fetched.
    postAs(kPlayerB, "User/SendFriend", {{"id", kPlayerA}});
    // Sender 0 is the system, which has no player record to ask for.
    deliver(kPlayerA, devserver::MailRecord{0, "n", "t", "0", 0, 0, ""});
    poll();
    ASSERT_TRUE(waitFor("User/GetPlayerInfo", 1));
    EXPECT_EQ(sentTo("User/GetPlayerInfo")[0].at("id"), kPlayerB);
    ASSERT_NE(COtherPlayer::Self()->getOtherPlayerByID(100002), nullptr);
    EXPECT_EQ(COtherPlayer::Self()->getOtherPlayerByID(100002)->getName(), "Bram");
    CMail* invitation = CMailboxs::Self()->getElementByID(1);
    ASSERT_NE(invitation, nullptr);
    EXPECT_EQ(invitation->getType(), 1);
    EXPECT_EQ(invitation->getSender(), 100002);
}

TEST_F(MailModelTest, AClaimBooksTheItemsOnceAndClearsTheMailsAttachments) {
    // Two kinds of reward in one mail: 151001 goes to the backpack, while 80 raises the gem
    // balance by 20. Each has its own check below.
    deliver(kPlayerA, devserver::MailRecord{0, "gift", "for you", "0", 0, 0, "151001,3$80,20"});
    poll();
    takeEvents();
    long long gems = DB_User::GetData()->getRMB();
    CMailboxs::Self()->requestSystemReward(1);
    ASSERT_TRUE(waitFor("User/get_mail_item", 1));
    EXPECT_EQ(Backpack::pSelf()->getItemCount(151001), 3);
    EXPECT_EQ(DB_User::GetData()->getRMB(), gems + 20);
    CMail* mail = CMailboxs::Self()->getElementByID(1);
    ASSERT_NE(mail, nullptr);
    // Claiming also marks the mail as read, without a call to setReadMailMark.
    EXPECT_FALSE(mail->isNew());
    std::vector<_ItemInfo> items;
    EXPECT_FALSE(mail->getRewardItemList(items));
    EXPECT_EQ(mail->getAttachmentText(), "");
    auto events = takeEvents();
    // Claiming raises several events, so these two are looked for anywhere in the list instead of
    // comparing the whole of it.
    EXPECT_NE(std::find(events.begin(), events.end(), "10087 "), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "10081 1"), events.end());
    // The server keeps the item as id, count and time, and it holds 151001 alone since the gems
    // are not part of the inventory.
    EXPECT_EQ(serverProfile(kPlayerA, "inventory"), "151001,3," + std::to_string(kServerNow));

    // The second claim is refused: bus 0 then 78, nothing booked.
    CMailboxs::Self()->requestSystemReward(1);
    ASSERT_TRUE(waitFor("User/get_mail_item", 2));
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"78 1"}));
    EXPECT_EQ(Backpack::pSelf()->getItemCount(151001), 3);
    EXPECT_EQ(server_.requestsTo("User/get_mail_item").size(), 2u) << "a refusal is not resent";
}

TEST_F(MailModelTest, AClaimForAMailNoLongerInTheBoxStillBooks) {
    // Creates the mailbox, which registers for the events; without it nobody would handle the
    // notification below.
    CMailboxs::Self();
    // Raises the success event by hand for mail 12, which the box does not hold. The items are
    // booked from the answer's text, so the mail is not needed, and the part beginning with 2
    // books nothing.
    Notification(GAME_EVENT_MAIL_ITEM_SUCCESS, "12#0|5#151001#3#0|2#5#6#0");
    EXPECT_EQ(Backpack::pSelf()->getItemCount(151001), 3);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(5), 0);
    auto events = takeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "10081 12"), events.end());
}

TEST_F(MailModelTest, APollGoesOutTenSecondsAfterTheLastOneNotNine) {
    struct Step {
        long later;  // seconds after the previous step
        size_t polls;
    };
    // The times add up to 0, 9, 10, 15, 19 and 20 s, and the totals are 1, 1, 2, 2, 2 and 3. The
    // attempt refused at 9 s does not restart the wait, otherwise the one at 10 s would be refused
    // too.
    const std::vector<Step> steps = {{0, 1}, {9, 1}, {1, 2}, {5, 2}, {4, 2}, {1, 3}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.later);
        advance(s.later);
        // Goes through the gate, unlike poll(), which calls requestMails() directly.
        CMailboxs::Self()->refreshMailList();
        settle();
        EXPECT_EQ(server_.requestsTo("User/GetMail").size(), s.polls);
    }
}

TEST_F(MailModelTest, TheClockPollsEveryTenSecondsOrSoOnceItRuns) {
    CMailboxs::Self();
    EXPECT_EQ(CMailboxs::Self()->getTimerId(), 0u) << "no observer while the clock is stopped";
    // The box looks for a running clock when it is created, so the one made above has to go and a
    // new one be built after start().
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CMailboxs});
    TimeManager::getInstance()->start();
    ASSERT_NE(CMailboxs::Self()->getTimerId(), 0u);
    std::vector<long> sentAt;
    // Runs second by second and notes the request time whenever the count has grown. With gaps of
    // 10 s or more, four polls would span at least 30 s, so 29 s can hold three at most.
    for (int second = 1; second <= 29; ++second) {
        advance(1);
        pumpFor(1.f, 0.25f);
        settle();
        if (server_.requestsTo("User/GetMail").size() > sentAt.size())
            sentAt.push_back(CMailboxs::Self()->getRequestTime());
    }
    ASSERT_EQ(sentAt.size(), 3u);
    EXPECT_LE(sentAt[0], kServerNow + 3) << "the first poll comes at the first firing";
    EXPECT_GE(sentAt[1] - sentAt[0], 10);
    EXPECT_GE(sentAt[2] - sentAt[1], 10);
}

TEST_F(MailModelTest, AResetDropsTheBoxItsTimerAndItsBusRegistrations) {
    // The clock has to run before the box is first used, or it gets no timer and there is nothing
    // to check.
    TimeManager::getInstance()->start();
    deliver(kPlayerA, devserver::MailRecord{0, "n", "t", "0", 0, 0, ""});
    poll();
    // The id is kept here because the box that knows it is gone after the reset, while the clock
    // can still be asked about it.
    unsigned timer = CMailboxs::Self()->getTimerId();
    ASSERT_TRUE(TimeManager::getInstance()->hasObserver(timer));
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CMailboxs});
    EXPECT_FALSE(CMailboxs::hasInstance());
    EXPECT_FALSE(TimeManager::getInstance()->hasObserver(timer));
    EXPECT_EQ(EventRegistry::listenerCount(GAME_EVENT_GET_MAIL_SUCCESS), 1u) << "only the fixture listens";
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CMailboxs});  // nothing left to drop

    // A fresh box loads the read list again at its first answer.
    setReadList("1");
    poll();
    EXPECT_TRUE(CMailboxs::Self()->isReadListLoaded());
    EXPECT_TRUE(unread().empty());
}

}  // namespace
}  // namespace socialtest
