// The world chat room: the latest messages (the sender's leading general,
// name, level, time and the text with its emoticons laid out inline), an
// input line with an emoticon panel of 36 emoticons, a send button and a back
// button. The main menu's chat button opens it after turning the setting
// "ChatEnabled" to "Yes", so that the chat model polls while it is open;
// leaving turns it back to "No".
//
// The list is rebuilt from the chat model at every "system_chatnote_list_update";
// the oldest kept message shows at the top. A message the player sends shows
// once the server's answer brings it back.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "model/ChatManager.h"

// The emoticon codes by number 1 to 36; the picture of number n is
// "zhu_mian_liao_" + n + ".png".
const std::vector<std::pair<int, std::string>>& chatEmoticons();
// The code of a number, "" for a number that has none.
std::string chatEmoticonCode(int number);

// A message text cut into pieces: an emoticon code of the table becomes one
// piece with its number, every other character (a UTF-8 code point) a piece
// with number 0. At a "[" the four characters from it are tried as a code,
// then the three; near the end of the text only what is there is looked at.
std::vector<std::pair<int, std::string>> splitChatPieces(const std::string& text);

// One message text laid out in lines 25 points high, the first line's bottom
// at -25: pieces go left to right from x 0, and a piece starts a new line when
// x has reached the line width. An emoticon is its picture, a character a
// one-character label ("FZDaHei-B02S" 25, colour 236, 214, 171).
class ChatNoteCell : public engine::Layer {
public:
    static constexpr float kLineHeight = 25.f;

    static ChatNoteCell* create(const std::string& text, float width, int flag);
    const char* getDescriptionClass() const override { return "ChatNoteCell"; }

    // 25 per line; 0 for a text without pieces.
    int getContentHeight() const { return contentHeight_; }
    // The number of an emoticon code, -1 when unknown.
    static int findIconNum(const std::string& code);
    const std::vector<std::pair<int, std::string>>& getPieces() const { return pieces_; }
    engine::Node* getPieceNode() const { return holder_; }

private:
    bool init(const std::string& text, float width, int flag);

    engine::Node* holder_ = nullptr;
    float width_ = 0.f;
    int flag_ = 0;
    int contentHeight_ = 0;
    std::string text_;
    std::vector<std::pair<int, std::string>> pieces_;
};

// The header line of a message: the leading general's portrait in its frame,
// the name plate with the level badge and the name, and the time (hours and
// minutes of the server's clock, UTC+8) at the right.
class ChatInfoCell : public engine::Layer {
public:
    static ChatInfoCell* create(int topGeneral, const std::string& name, int level, long time);
    const char* getDescriptionClass() const override { return "ChatInfoCell"; }
    // "hh:mm" of a server time, in UTC+8.
    static std::string calCurtime(long time);

private:
    bool init(int topGeneral, const std::string& name, int level, long time);
    int topGeneral_ = 0;
    int level_ = 0;
    std::string name_;
    long time_ = 0;
};

// The panel of the 36 emoticon buttons, 12 to a row; a button posts
// "system_chatroom_addEmoticon" with its number as text.
class CLayerEmoticonSel : public engine::Layer {
public:
    // `priority` is the room's; the panel takes priority - 1, its buttons priority - 2.
    static CLayerEmoticonSel* create(int priority);
    const char* getDescriptionClass() const override { return "CLayerEmoticonSel"; }
    void button_event(int number);
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

private:
    bool init(int priority);
    int priority_ = 0;
    int buttonPriority_ = 0;
};

class CLayerChatRoom : public engine::Layer, public engine::EditBoxDelegate {
public:
    static constexpr size_t kMaxCharacters = 60;
    static constexpr int kMinLevel = 10;
    static constexpr float kTextWidth = 530.f;

    // Window factory; the argument is not used.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerChatRoom"; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The send button: checks the text, then hands it to the chat model.
    void sendFunction();
    // Rebuilds the list from the chat model.
    void updateChatRecord(engine::Ref* object = nullptr);
    // Opens or closes the emoticon panel.
    void addIconFuction();
    // Appends the code of the emoticon whose number the object holds.
    void click_emoticon(engine::Ref* object);
    void goback();
    // Characters as the input counts them (UTF-16 units).
    static size_t getCurMessageSize(const std::string& text);

    void editBoxEditingDidEnd(engine::EditBox* box) override;

    const std::string& getWritingText() const { return writing_; }
    bool isEmoticonPanelOpen() const { return emoticons_ != nullptr; }
    engine::ScrollView* getScrollView() const { return scroll_; }
    engine::EditBox* getEditBox() const { return editBox_; }
    engine::Scale9Sprite* getInputArea() const { return inputArea_; }
    const std::list<ChatMessage>& getShownMessages() const { return messages_; }

private:
    bool init(int priority);
    void build();

    int priority_ = 0;
    int controlPriority_ = 0;
    engine::Node* root_ = nullptr;
    engine::EditBox* editBox_ = nullptr;
    engine::Scale9Sprite* inputArea_ = nullptr;
    CLayerEmoticonSel* emoticons_ = nullptr;
    engine::ScrollView* scroll_ = nullptr;
    std::string writing_;
    std::list<ChatMessage> messages_;
    long lastSendTime_ = 0;
};
