// The chat model: merging answers (duplicates, the cap of 50, the word
// filter, broken elements), sending, and the 5 s poll against the local
// server, with the room open or closed, and again after a reset.
#include <gtest/gtest.h>

#include <list>

#include "SocialFixture.h"
#include "engine/engine.h"
#include "model/ChatManager.h"
#include "support/PumpUntil.h"
#include "base/Singleton.h"

namespace socialtest {
namespace {

// Numbers are written as quoted strings, the form the model accepts. The text goes in unescaped,
// so it must not contain quotes or backslashes.
std::string element(int index, const std::string& text, int time = 1700000000) {
    return "{\"index\":\"" + std::to_string(index) +
           "\",\"sender\":\"100002\",\"sender_name\":\"Bram\","
           "\"TopGeneral\":\"110001\",\"level\":\"20\",\"text\":\"" +
           text + "\",\"text_time\":\"" + std::to_string(time) + "\"}";
}

// The comma goes before every element but the first; an empty vector gives "[]".
std::string array(const std::vector<std::string>& elements) {
    std::string out = "[";
    for (size_t i = 0; i < elements.size(); ++i) out += (i ? "," : "") + elements[i];
    return out + "]";
}

std::vector<int> indexes() {
    std::list<ChatMessage> list;
    ChatManager::Self()->getAllMessageList(list);
    std::vector<int> out;
    for (const auto& m : list) out.push_back(m.index);
    return out;
}

class ChatModelTest : public SocialTest {
protected:
    // Counting goes through takeEvents, so a call also throws away the bus events recorded so far,
    // and a second call starts again from zero.
    size_t listUpdates() {
        size_t n = 0;
        for (const auto& e : takeEvents()) n += e == "system_chatnote_list_update";
        return n;
    }
    // Opens or closes the room as far as the poll is concerned, by its stored setting; no window
    // is involved.
    void openRoom(bool open) {
        engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", open ? "Yes" : "No");
    }
};

// Each answer that holds messages posts the list notification once, however
// many it holds: the chat room rebuilds its whole list for every notice.
TEST_F(ChatModelTest, MergingKeepsArrivalOrderDropsDuplicatesAndPostsOncePerAnswer) {
    struct Case {
        const char* name;
        std::string payload;
        std::vector<int> after;  // indexes stored afterwards
        size_t posts;
    };
    // The rows run in order against one model, so `after` is the whole stored list and not the
    // row's own additions: index 2 is a duplicate in the second row because the first row stored
    // it. In the mixed row, index 6 has all the members but gives its index as a bare number
    // instead of a string, and it is skipped like the incomplete ones.
    const std::vector<Case> cases = {
        {"two new", array({element(1, "a"), element(2, "b")}), {1, 2}, 1},
        {"a duplicate and a new one", array({element(2, "again"), element(3, "c")}), {1, 2, 3}, 1},
        {"a duplicate posts but adds nothing", array({element(2, "again")}), {1, 2, 3}, 1},
        {"empty array", "[]", {1, 2, 3}, 0},
        {"not JSON", "[{\"index\":", {1, 2, 3}, 0},
        {"an object, not an array", element(4, "d"), {1, 2, 3}, 0},
        {"elements without every member, or not objects, are skipped",
         array({"{\"index\":\"4\",\"text\":\"x\"}", "7", "\"text\"", element(5, "e"),
                "{\"index\":6,\"sender\":\"1\",\"sender_name\":\"n\",\"TopGeneral\":\"1\",\"level\":\"1\","
                "\"text\":\"t\",\"text_time\":\"1\"}"}),
         {1, 2, 3, 5},
         1},
        {"numbers that are no numbers read as 0",
         array({"{\"index\":\"x9\",\"sender\":\"\",\"sender_name\":\"\","
                "\"TopGeneral\":\"\",\"level\":\"\",\"text\":\"\","
                "\"text_time\":\"\"}"}),
         {1, 2, 3, 5, 0},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatManager::Self()->updataMessage(c.payload);
        EXPECT_EQ(indexes(), c.after);
        // listUpdates empties the recorder, so the count belongs to this row alone.
        EXPECT_EQ(listUpdates(), c.posts);
    }
    std::list<ChatMessage> list;
    ChatManager::Self()->getAllMessageList(list);
    EXPECT_EQ(list.front().text, "a") << "a duplicate leaves the stored message alone";
    EXPECT_EQ(list.front().senderName, "Bram");
    EXPECT_EQ(list.front().topGeneral, 110001);
    EXPECT_EQ(list.front().level, 20);
}

TEST_F(ChatModelTest, TheFiftyFirstMessageDropsTheOldest) {
    std::vector<std::string> fifty;
    // The times rise with the index, from 1700000001 to 1700000050, so the newest message is also
    // the last one.
    for (int i = 1; i <= 50; ++i) fifty.push_back(element(i, "m", 1700000000 + i));
    ChatManager::Self()->updataMessage(array(fifty));
    EXPECT_EQ(ChatManager::Self()->getMessageCount(), 50u);
    EXPECT_EQ(listUpdates(), 1u) << "one notice for the whole answer";
    EXPECT_EQ(indexes().front(), 1);
    // The list holds 1 to 50 before this call and 2 to 51 after it: the count stays at the cap
    // while both ends move by one.
    ChatManager::Self()->updataMessage(array({element(51, "m", 1700000051)}));
    EXPECT_EQ(ChatManager::Self()->getMessageCount(), 50u);
    EXPECT_EQ(indexes().front(), 2);
    EXPECT_EQ(indexes().back(), 51);
    EXPECT_EQ(ChatManager::Self()->getLastMessageTime(), 1700000051);
}

TEST_F(ChatModelTest, TextsPassTheWordFilter) {
    // Filtering happens while the answer is merged, so the stored text is already masked. A masked
    // word shrinks to one asterisk whatever its length: four letters in the first text leave a
    // single "*".
    ChatManager::Self()->updataMessage(array({element(1, "you shit head"), element(2, "傻逼GM")}));
    std::list<ChatMessage> list;
    ChatManager::Self()->getAllMessageList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().text, "you * head");
    EXPECT_EQ(list.back().text, "**");
}

TEST_F(ChatModelTest, SendingStopsAbove1000BytesAndMergesTheAnswer) {
    // The text of 1001 bytes is dropped without a request, and it does not hold back the one of
    // exactly 1000 bytes sent in the same second.
    ChatManager::Self()->postMessage(std::string(1001, 'x'));
    ChatManager::Self()->postMessage(std::string(1000, 'y'));
    ASSERT_TRUE(waitFor("User/SendMessage", 1));
    auto sent = sentTo("User/SendMessage");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("text"), std::string(1000, 'y'));
    EXPECT_EQ(ChatManager::Self()->getMessageCount(), 1u) << "the server's answer brings the message back";
    EXPECT_EQ(ChatManager::Self()->getLastSendTime(), kServerNow);

    // A refused send changes nothing and is not sent again.
    server_.queueReply("User/SendMessage", "0#1");
    advance(3);
    ChatManager::Self()->postMessage("hello");
    ASSERT_TRUE(waitFor("User/SendMessage", 2));
    // The extra second gives a resend time to show up. The clock stands at kServerNow + 3 by now,
    // yet the last send time is still kServerNow: it moves when a send succeeds, not when it is
    // tried.
    pumpFor(1.f);
    EXPECT_EQ(server_.requestsTo("User/SendMessage").size(), 2u);
    EXPECT_EQ(ChatManager::Self()->getLastSendTime(), kServerNow);
}

TEST_F(ChatModelTest, ThePollAsksOnlyWhileTheRoomIsOpenAndMovesItsTimeOnSuccess) {
    openRoom(false);
    ChatManager* chat = ChatManager::Self();
    EXPECT_EQ(chat->getPollTime(), kServerNow);
    advance(5);
    // The poll timer runs on pumped frames while its timestamps come from the moved clock. Pumping
    // just over 5 s lets the timer fire, and it reads the time that advance has set.
    pumpFor(5.1f);
    EXPECT_EQ(chat->getPendingPollTime(), kServerNow + 5) << "a closed room still moves the pending time";
    EXPECT_EQ(server_.requestCount(), 0u);

    openRoom(true);
    postAs(kPlayerB, "User/SendMessage", {{"text", "hi A"}});
    // The clock is now at kServerNow + 10. The request still carries kServerNow, because the tick
    // with the room closed moved the pending time and not the poll time; the successful answer
    // then brings the poll time to kServerNow + 10.
    advance(5);
    pumpFor(5.f);
    ASSERT_TRUE(waitFor("User/getMessage", 1));
    EXPECT_EQ(sentTo("User/getMessage")[0].at("time"), std::to_string(kServerNow)) << "the time of the last success";
    EXPECT_EQ(chat->getPollTime(), kServerNow + 10);
    ASSERT_EQ(chat->getMessageCount(), 1u);

    // Failed polls leave the poll time alone: client too old (no callback) and a time-out.
    server_.queueReply("User/getMessage", "3#");
    engine::HttpClient::getInstance()->setTimeoutForRead(0.3);
    // The two queued replies are used in order, "3#" in the round n = 2 and this one in the round
    // n = 3, where the shortened read timeout applies.
    server_.queueReply("User/getMessage", devserver::ScriptedReply{"1#[]", 200, 1500});
    for (size_t n = 2; n <= 3; ++n) {
        advance(5);
        pumpFor(5.f);
        ASSERT_TRUE(waitFor("User/getMessage", n));
        EXPECT_EQ(chat->getPollTime(), kServerNow + 10);
        // Request n sits at index n - 1. Both failed rounds ask from the same time, so messages
        // that arrived meanwhile are still covered by the next poll.
        EXPECT_EQ(sentTo("User/getMessage")[n - 1].at("time"), std::to_string(kServerNow + 10));
    }
}

TEST_F(ChatModelTest, AResetStopsThePollAndTheNextLoginStartsItAgain) {
    openRoom(true);
    ChatManager* chat = ChatManager::Self();
    chat->updataMessage(array({element(1, "kept")}));
    // The chat model survives this reset with its messages, so the pointer taken above stays
    // usable. Asking through `chat` matters here, because calling Self would start the poll again.
    hollin::SingletonRegistry::resetForNewGame();
    EXPECT_FALSE(chat->isPolling());
    // Six seconds is longer than the 5 s interval, and the room is open, so a poll that was still
    // running would have sent a request.
    pumpFor(6.f);
    EXPECT_EQ(server_.requestsTo("User/getMessage").size(), 0u);

    EXPECT_EQ(ChatManager::Self(), chat) << "the login asks for the model again";
    EXPECT_TRUE(chat->isPolling());
    EXPECT_EQ(chat->getMessageCount(), 1u);
    pumpFor(5.1f);
    EXPECT_TRUE(waitFor("User/getMessage", 1));
}

}  // namespace
}  // namespace socialtest
