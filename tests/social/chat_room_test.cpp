// The chat room: the emoticon tokenizer and the text layout, the send checks
// on a moved clock, the list rebuilt from the chat model, the emoticon panel
// and leaving the room.
#include <gtest/gtest.h>

#include "SocialFixture.h"
#include "model/ChatManager.h"
#include "model/DB_User.h"
#include "shell/WindowManager.h"
#include "social/CLayerChatRoom.h"
#include "widgets/CommonUtils.h"

namespace socialtest {
namespace {

using Pieces = std::vector<std::pair<int, std::string>>;

// A piece is a pair of emoticon number and source text, with 0 for an ordinary character. Joining
// the texts of the pieces gives back the input.
TEST(ChatPieces, EmoticonCodesOfTheTableBecomeOnePieceAndTheRestCharacters) {
    struct Case {
        const char* text;
        Pieces pieces;
    };
    // A bracket that starts no known code becomes a plain character and the search goes on right
    // after it, so "[[酷]" still finds emoticon 4. Characters are whole UTF-8 sequences: "微" and
    // "😀" are one piece each, although they take several bytes.
    const std::vector<Case> cases = {
        {"[微笑]abc", {{1, "[微笑]"}, {0, "a"}, {0, "b"}, {0, "c"}}},
        {"[xyz]", {{0, "["}, {0, "x"}, {0, "y"}, {0, "z"}, {0, "]"}}},
        {"[ok]", {{34, "[ok]"}}},
        {"[酷]!", {{4, "[酷]"}, {0, "!"}}},
        {"[[酷]", {{0, "["}, {4, "[酷]"}}},
        {"[微笑]]", {{1, "[微笑]"}, {0, "]"}}},
        {"a[", {{0, "a"}, {0, "["}}},
        {"a[微", {{0, "a"}, {0, "["}, {0, "微"}}},
        {"a[微笑", {{0, "a"}, {0, "["}, {0, "微"}, {0, "笑"}}},
        {"[o]", {{0, "["}, {0, "o"}, {0, "]"}}},
        {"", {}},
        {"😀[ok]", {{0, "😀"}, {34, "[ok]"}}},
        {"[早安][晚安]", {{36, "[早安]"}, {35, "[晚安]"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitChatPieces(c.text), c.pieces) << c.text;
    // The lookup reports an unknown code as -1, whereas the tokenizer marks plain characters with
    // 0.
    EXPECT_EQ(ChatNoteCell::findIconNum("[xyz]"), -1);
    EXPECT_EQ(ChatNoteCell::findIconNum("[呛]"), 27);
    EXPECT_EQ(chatEmoticons().size(), 36u);
}

class ChatRoomTest : public SocialScreenTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as the frames need a running engine; they are in the cache
        // before any test opens the room or builds a cell.
        SocialScreenTest::SetUp();
        // Emoticon pictures 30 points wide, so that a line can reach 530 exactly.
        for (int n = 1; n <= 36; ++n)
            engine::SpriteFrameCache::getInstance()->addSpriteFrame(
                engine::SpriteFrame::create(CommonUtils::getWhiteTexture(), engine::Rect(0, 0, 30, 30)),
                "zhu_mian_liao_" + std::to_string(n) + ".png");
    }
    // The setting is written before the window is added, so polling is allowed from the start. The
    // result is null if the added window is not a chat room.
    CLayerChatRoom* open() {
        engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", "Yes");
        return dynamic_cast<CLayerChatRoom*>(WindowManager::Self()->addWindow(CLayerChatRoom::create));
    }
    // Typing goes through an editing session so that the box applies its own limit, as it would
    // for a player: 61 letters leave 60. The box is emptied first because a refused text from an
    // earlier case is still in it.
    void write(CLayerChatRoom* room, const std::string& text) {
        engine::EditBox* box = room->getEditBox();
        box->setText("");
        box->beginEditing();
        box->typeText(text);
        box->endEditing();
    }
    std::string repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }
};

TEST_F(ChatRoomTest, APieceStartsANewLineOnceTheLineReaches530) {
    struct Case {
        const char* name;
        std::string text;
        int height;
        float lastX, lastY;  // where the last piece sits
    };
    // A wide character takes 25 points and a narrow one 12.5. The break is decided before a piece
    // is placed, by whether the line has already reached 530. The 22nd wide character starts at 21
    // * 25 = 525 and stays, though it ends at 550; the 23rd then wraps. One emoticon and 20 wide
    // characters make 30 + 500 = 530, so the "x" wraps. The 43rd narrow character starts at 42 *
    // 12.5 = 525. Each line adds 25 to the height and lowers y by 25.
    const std::vector<Case> cases = {
        {"an emoticon and 20 wide characters fill 530 exactly", "[微笑]" + repeat("字", 20) + "x", 50, 0, -50},
        {"22 wide characters stay on one line", repeat("字", 22), 25, 525, -25},
        {"the 23rd starts the second line", repeat("字", 23), 50, 0, -50},
        {"narrow characters are half as wide", repeat("a", 43), 25, 525, -25},
        {"no text", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatNoteCell* cell = ChatNoteCell::create(c.text, 530, 1);
        EXPECT_EQ(cell->getContentHeight(), c.height);
        const auto& nodes = cell->getPieceNode()->getChildren();
        // An empty text creates no nodes, and back() on an empty list is undefined, so the
        // position columns of that row are not used.
        if (nodes.empty()) continue;
        EXPECT_FLOAT_EQ(nodes.back()->getPositionX(), c.lastX);
        EXPECT_FLOAT_EQ(nodes.back()->getPositionY(), c.lastY);
    }
}

TEST_F(ChatRoomTest, SendChecksRunInOrderAndTheFirstThatFailsShowsItsToast) {
    struct Case {
        const char* name;
        int level;
        std::string typed;
        int emoticon;       // appended from the panel after typing, 0 for none
        long later;         // seconds since the previous case
        const char* toast;  // none: sent
    };
    // The rows share one room and one clock, so their order matters. The limit of 60 counts
    // characters of the emoticon codes too: 60 letters and "[ok]" make 64, 58 letters and "[酷]"
    // make 61, and 15 times "[微笑]" makes exactly 60 and passes. The three "hi" rows come 0, 1 and
    // 2 seconds after the last sent message; the refused tries between do not restart the wait.
    const std::vector<Case> cases = {
        {"empty, whatever the level", 9, "", 0, 5, "发送内容不能为空"},
        {"61 characters: 60 typed, the box cuts the rest", 12, repeat("a", 61), 34, 5, "内容超过字数上限"},
        {"58 letters and an emoticon of three characters", 12, repeat("b", 58), 4, 0, "内容超过字数上限"},
        {"level 9", 9, "hello", 0, 5, "等级达到10级才能发言！"},
        {"60 characters, emoticon codes counted by character", 12, repeat("[微笑]", 15), 0, 5, nullptr},
        {"again in the same second", 12, "hi", 0, 0, "请稍后再发言"},
        {"one second later", 12, "hi", 0, 1, "请稍后再发言"},
        {"two seconds later", 12, "hi", 0, 1, nullptr},
        {"a banned word goes out masked", 12, "shit happens", 0, 5, nullptr},
    };
    CLayerChatRoom* room = open();
    ASSERT_NE(room, nullptr);
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Time and level are set before the text is sent, since the checks read both at that
        // moment.
        advance(c.later);
        DB_User::GetData()->setLevel(c.level);
        write(room, c.typed);
        if (c.emoticon) room->click_emoticon(engine::String::create(std::to_string(c.emoticon)));
        room->sendFunction();
        // A request must have reached the server before the count below is compared; for a refused
        // text nothing is in flight.
        settle();
        std::vector<std::string> toasts = takeToasts();
        if (c.toast) {
            EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
            // Comparing emptiness covers both kinds of refusal: the empty text stays empty, any
            // other stays in the room for another try.
            EXPECT_EQ(room->getWritingText().empty(), c.typed.empty()) << "a refused text stays";
        } else {
            ++sent;
            EXPECT_TRUE(toasts.empty());
            EXPECT_EQ(room->getWritingText(), "");
            EXPECT_EQ(room->getEditBox()->getText(), "");
        }
        // Checked for refused rows as well, where the count must not move.
        EXPECT_EQ(server_.requestsTo("User/SendMessage").size(), sent);
    }
    auto texts = sentTo("User/SendMessage");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].at("text"), repeat("[微笑]", 15));
    // The server received the masked form, so the filter runs on the client before the request
    // leaves.
    EXPECT_EQ(texts[2].at("text"), "* happens");
}

TEST_F(ChatRoomTest, TheListShowsTheKeptMessagesOldestAtTheTop) {
    CLayerChatRoom* room = open();
    EXPECT_FLOAT_EQ(room->getScrollView()->getContentSize().height, 0) << "no messages: an empty list";

    // Both messages are posted to the server as B, so the client learns of them by polling. The
    // minute between them is what makes the header times differ below.
    postAs(kPlayerB, "User/SendMessage", {{"text", "first[微笑]"}});
    advance(60);
    postAs(kPlayerB, "User/SendMessage", {{"text", repeat("字", 23)}});
    // Runs the poll step directly instead of pumping through the 5 s interval.
    ChatManager::Self()->updateProcess();
    ASSERT_TRUE(waitFor("User/getMessage", 1));

    engine::ScrollView* list = room->getScrollView();
    ASSERT_EQ(room->getShownMessages().size(), 2u);
    // Heights: (25 + 65) + (50 + 65).
    EXPECT_FLOAT_EQ(list->getContentSize().height, 205);
    // The content is shorter than the view of 423, so the offset is positive: 423 - 205 = 218
    // lifts it to the top edge.
    EXPECT_FLOAT_EQ(list->getContentOffset().y, 423 - 205) << "the top of the content at the top of the view";
    auto headers = engine::findAllOfType<ChatInfoCell>(list);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_FLOAT_EQ(headers[0]->getPositionY(), 205);
    // The first message takes 25 + 65 = 90, so the second header sits at 205 - 90 = 115.
    EXPECT_FLOAT_EQ(headers[1]->getPositionY(), 115);
    auto texts = engine::findAllOfType<ChatNoteCell>(list);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FLOAT_EQ(texts[0]->getPositionX(), 130);
    // The text hangs 57 below the top of its own message, here at 148.
    EXPECT_FLOAT_EQ(texts[0]->getPositionY(), 205 - 57);
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(headers[0], "name"))->getString(), "Bram");
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(headers[0], "level"))->getString(), "20");
    // 1700000000 is 06:13 in UTC+8 (and 17:13 in New York, where the tests run).
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(headers[0], "time"))->getString(), "06:13");
    EXPECT_EQ(dynamic_cast<engine::LabelTTF*>(find(headers[1], "time"))->getString(), "06:14");
}

TEST_F(ChatRoomTest, TheEmoticonPanelAppendsCodesAndSendingClosesIt) {
    CLayerChatRoom* room = open();
    tap(find(room, "emoticons"));
    ASSERT_TRUE(room->isEmoticonPanelOpen());
    // The input area grows to 230 to make room for the panel and returns to 90 once the panel
    // closes.
    EXPECT_FLOAT_EQ(room->getInputArea()->getPreferredSize().height, 230);
    engine::Node* panel = find(room, "emoticonPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getZOrder(), 100);
    write(room, "hi");
    // The children are tagged with the emoticon number, so tags 1 and 34 give "[微笑]" and "[ok]". A
    // tap appends the code to the text already written and keeps the edit box in step with it.
    tap(panel->getChildByTag(1));
    tap(panel->getChildByTag(34));
    EXPECT_EQ(room->getWritingText(), "hi[微笑][ok]");
    EXPECT_EQ(room->getEditBox()->getText(), "hi[微笑][ok]");
    // Rows of 12, 60 apart; rows 38 apart.
    EXPECT_FLOAT_EQ(panel->getChildByTag(2)->getPositionX() - panel->getChildByTag(1)->getPositionX(), 60);
    // Tag 13 is the first emoticon of the second row, right under tag 1.
    EXPECT_FLOAT_EQ(panel->getChildByTag(1)->getPositionY() - panel->getChildByTag(13)->getPositionY(), 38);

    tap(find(room, "send"));
    EXPECT_FALSE(room->isEmoticonPanelOpen());
    EXPECT_FLOAT_EQ(room->getInputArea()->getPreferredSize().height, 90);
    ASSERT_TRUE(waitFor("User/SendMessage", 1));
    EXPECT_EQ(sentTo("User/SendMessage")[0].at("text"), "hi[微笑][ok]");
}

TEST_F(ChatRoomTest, LeavingTurnsThePollOffAndTellsTheChatButton) {
    CLayerChatRoom* room = open();
    ASSERT_EQ(windows(), 1u);
    bool told = false;
    // Registered under the fixture, so TearDown removes this observer together with the others.
    engine::NotificationCenter::getInstance()->addObserver(this, "system_chatroom_no_newnote",
                                                           [&](engine::Ref*) { told = true; });
    tap(find(room, "back"));
    EXPECT_TRUE(told);
    // Storing "No" is what ends the requests: the poll reads this setting and not whether the
    // window exists.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("ChatEnabled"), "No");
    EXPECT_EQ(windows(), 0u);
}

}  // namespace
}  // namespace socialtest
