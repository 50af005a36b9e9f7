/*
 * Lays chat messages out as a scrolling list and sends what the player types. Message text is cut
 * into pieces, a text cell places the pieces in lines and reports its height, and the room stacks
 * header and text cells by those heights. Typed text and picked emoticons both end up in writing_,
 * the string that sendFunction checks, filters and posts. The emoticon panel reaches the room by
 * notification, not by pointer, so it works just while the room is entered and observing. The
 * child nodes must be built before the list is filled, because the list hangs under root_.
 */
#include "social/CLayerChatRoom.h"

#include <cstdio>

#include "base/WindowEntry.h"
#include "model/DB_User.h"
#include "base/CLanguage.h"
#include "base/FilterManager.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/CommonUtils.h"

using social::nineSlice;
using social::toast;

namespace {

const char* const kListUpdate = "system_chatnote_list_update";
const char* const kAddEmoticon = "system_chatroom_addEmoticon";
const char* const kNoNewNote = "system_chatroom_no_newnote";
const char* const kTextFont = "FZDaHei-B02S";
const char* const kTitleFont = "HelveticaNeue-Medium";
const engine::Color3B kTextColour(236, 214, 171);

constexpr float kListWidth = 760.f;
constexpr float kListHeight = 423.f;
constexpr float kMessageGap = 65.f;  // header and spacing around each text
constexpr float kTextOffsetX = 130.f;
constexpr float kTextOffsetY = 57.f;
const engine::Size kInputClosed(780, 90);
const engine::Size kInputOpen(780, 230);

// Emoticon panel geometry.
constexpr int kEmoticonsPerRow = 12;
constexpr float kEmoticonStepX = 60.f;
constexpr float kEmoticonStepY = 38.f;
const engine::Size kEmoticonButton(30, 30);
const engine::Size kEmoticonPanel(736, 128);

// The panel and the text cells both take their pictures from this name, so a number shows the same
// picture in both places.
std::string emoticonPicture(int number) { return "zhu_mian_liao_" + std::to_string(number) + ".png"; }

// Each entry is one code point encoded again as UTF-8, so the indexes in splitChatPieces count
// characters and not bytes, and a cut never falls inside a character.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (uint32_t cp : engine::decodeUtf8(text)) out.push_back(engine::encodeUtf8({cp}));
    return out;
}

}  // namespace

// Built at the first call and then shared by reference. The numbers also pick the picture and the
// place in the panel (index n - 1), so they must run on from 1 without gaps or repeats. A code
// must be three or four characters long with its brackets, because splitChatPieces tries no other
// length.
const std::vector<std::pair<int, std::string>>& chatEmoticons() {
    static const std::vector<std::pair<int, std::string>> table = {
        {1, "[微笑]"},  {2, "[发呆]"},  {3, "[流汗]"},  {4, "[酷]"},    {5, "[调皮]"},  {6, "[同情]"},
        {7, "[吐]"},    {8, "[惊讶]"},  {9, "[夸奖]"},  {10, "[鄙视]"}, {11, "[疑问]"}, {12, "[幸福]"},
        {13, "[愉快]"}, {14, "[晕]"},   {15, "[大汗]"}, {16, "[困]"},   {17, "[尴尬]"}, {18, "[花痴]"},
        {19, "[无语]"}, {20, "[大笑]"}, {21, "[大哭]"}, {22, "[难过]"}, {23, "[委屈]"}, {24, "[坏笑]"},
        {25, "[出丑]"}, {26, "[发怒]"}, {27, "[呛]"},   {28, "[贪财]"}, {29, "[送花]"}, {30, "[示爱]"},
        {31, "[心碎]"}, {32, "[强大]"}, {33, "[弱小]"}, {34, "[ok]"},   {35, "[晚安]"}, {36, "[早安]"},
    };
    return table;
}

// The search runs by number, the reverse of ChatNoteCell::findIconNum. The empty result lets
// click_emoticon drop a number the table does not hold.
std::string chatEmoticonCode(int number) {
    for (const auto& [n, code] : chatEmoticons())
        if (n == number) return code;
    return "";
}

// Joining the pieces in order gives the text back, as nothing is dropped. Example: "a[酷]b" has
// five characters. At index 1 the four characters from "[" end in "b" and are no code, the three
// end in "]" and match number 4, so the result is (0, "a"), (4, "[酷]"), (0, "b").
std::vector<std::pair<int, std::string>> splitChatPieces(const std::string& text) {
    std::vector<std::string> chars = characters(text);
    std::vector<std::pair<int, std::string>> pieces;
    auto codeAt = [&chars](size_t from, size_t length) {
        // The length test must come first: it keeps the subscript after it inside the vector when
        // a "[" stands near the end. An empty string means that there is no candidate of this
        // length.
        if (from + length > chars.size() || chars[from + length - 1] != "]") return std::string();
        std::string code;
        for (size_t k = from; k < from + length; ++k) code += chars[k];
        return code;
    };
    for (size_t i = 0; i < chars.size();) {
        if (chars[i] == "[") {
            bool found = false;
            // "[微笑]" is a code of four characters and "[酷]" one of three. When neither length
            // matches, the "[" falls through and becomes an ordinary piece, and the scan goes on
            // with the character after it.
            for (size_t length : {4u, 3u}) {
                std::string code = codeAt(i, length);
                int number = code.empty() ? -1 : ChatNoteCell::findIconNum(code);
                if (number > 0) {
                    pieces.emplace_back(number, code);
                    // The index jumps over the whole code here, which is why the outer loop has no
                    // step of its own.
                    i += length;
                    found = true;
                    break;
                }
            }
            if (found) continue;
        }
        pieces.emplace_back(0, chars[i]);
        ++i;
    }
    return pieces;
}

// ---------------------------------------------------------------- ChatNoteCell

ChatNoteCell* ChatNoteCell::create(const std::string& text, float width, int flag) {
    return engine::make<ChatNoteCell>(&ChatNoteCell::init, text, width, flag);
}

// The code is compared whole, brackets included. Table numbers start at 1, so callers can take any
// value above 0 as a hit.
int ChatNoteCell::findIconNum(const std::string& code) {
    for (const auto& [n, c] : chatEmoticons())
        if (c == code) return n;
    return -1;
}

// The wrap test looks at x before a piece is placed, not at the piece's own width, so the last
// piece of a line may reach past width_. With a width of 530 and pieces 25 wide, the 22nd starts
// at 525 and ends at 550, and the 23rd opens the next line.
bool ChatNoteCell::init(const std::string& text, float width, int flag) {
    engine::Layer::init();
    text_ = text;
    width_ = width;
    flag_ = flag;
    pieces_ = splitChatPieces(text);
    holder_ = engine::Node::create();
    holder_->setName("pieces");
    addChild(holder_);
    // The lines grow downwards from the cell's origin: the first lies between 0 and -25, the
    // second between -25 and -50. The room can therefore place a cell by its top edge.
    float x = 0.f, bottom = -kLineHeight;
    for (const auto& [number, piece] : pieces_) {
        if (x >= width_) {
            x = 0.f;
            bottom -= kLineHeight;
        }
        engine::Node* node = nullptr;
        if (number > 0) {
            node = CommonUtils::loadSprite(emoticonPicture(number));
        } else {
            auto* label = engine::LabelTTF::create(piece, kTextFont, 25);
            label->setColor(kTextColour);
            node = label;
        }
        // With the anchor at the lower left, x and bottom are the piece's own edges, and adding
        // the width gives the start of the next piece.
        node->setAnchorPoint(engine::Vec2(0, 0));
        node->setPosition(x, bottom);
        holder_->addChild(node);
        x += node->getContentSize().width;
    }
    // After three lines bottom is -75 and the height is 75. A text without pieces needs its own
    // case, since bottom starts at -25 and would count as one line.
    contentHeight_ = pieces_.empty() ? 0 : static_cast<int>(-bottom);
    return true;
}

// ---------------------------------------------------------------- ChatInfoCell

ChatInfoCell* ChatInfoCell::create(int topGeneral, const std::string& name, int level, long time) {
    return engine::make<ChatInfoCell>(&ChatInfoCell::init, topGeneral, name, level, time);
}

// Both numbers are padded to two digits, so 9:05 gives "09:05". The buffer takes seven characters
// and the terminator, and snprintf cuts anything longer instead of writing past it.
std::string ChatInfoCell::calCurtime(long time) {
    TimeFormat t = TimeManager::getInstance()->formatTime(time);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return text;
}

// Parts sit at negative y below the origin, so the room places the header by its top edge, as it
// does the text cell.
bool ChatInfoCell::init(int topGeneral, const std::string& name, int level, long time) {
    engine::Layer::init();
    topGeneral_ = topGeneral;
    name_ = name;
    level_ = level;
    time_ = time;

    auto* frame = CommonUtils::loadSprite("zhu_xin_jie_ming_liao_bei_9.png");
    frame->setPosition(40, -30);
    addChild(frame);
    auto* portrait = CommonUtils::loadSprite(std::to_string(topGeneral) + "_icon.png");
    portrait->setName("portrait");
    portrait->setScale(0.45f);
    portrait->setPosition(40, -30);
    addChild(portrait);

    auto* plate = nineSlice("zhu_xin_jie_ming_liao_bei_7.png", engine::Size(235, 38));
    plate->setAnchorPoint(engine::Vec2(0, 0.5f));
    plate->setPosition(90, -20);
    addChild(plate);
    auto* badge = CommonUtils::loadSprite("hao_you_lei_deng_ji.png");
    badge->setPosition(110, -20);
    addChild(badge);
    auto* levelLabel = engine::LabelTTF::create(std::to_string(level), kTitleFont, 22.5f);
    levelLabel->setName("level");
    levelLabel->setPosition(110, -20);
    addChild(levelLabel);
    auto* nameLabel = engine::LabelTTF::create(name, kTitleFont, 24.5f);
    nameLabel->setName("name");
    nameLabel->setColor(engine::Color3B(244, 204, 132));
    nameLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    nameLabel->setPosition(135, -20);
    addChild(nameLabel);
    auto* timeLabel = engine::LabelTTF::create(calCurtime(time), kTitleFont, 26);
    timeLabel->setName("time");
    timeLabel->setColor(engine::Color3B(200, 174, 141));
    // Anchored at its right edge, the time ends at x 740 whatever its width.
    timeLabel->setAnchorPoint(engine::Vec2(1, 0.5f));
    timeLabel->setPosition(kListWidth - 20, -20);
    addChild(timeLabel);
    return true;
}

// ---------------------------------------------------------------- CLayerEmoticonSel

CLayerEmoticonSel* CLayerEmoticonSel::create(int priority) {
    return engine::make<CLayerEmoticonSel>(&CLayerEmoticonSel::init, priority);
}

// The panel and its buttons get two different touch priorities, one and two below the room's, so
// the three do not share a value.
bool CLayerEmoticonSel::init(int priority) {
    engine::Layer::init();
    priority_ = priority - 1;
    buttonPriority_ = priority - 2;
    hollin::takeTouches(this, priority_, false);

    auto* background = nineSlice("zhu_xin_jie_ming_liao_bei_10.png", kEmoticonPanel);
    background->setAnchorPoint(engine::Vec2(0, 0));
    addChild(background);
    // The columns are centred: 736 less 11 steps of 60 leaves 76, so the first column is at 38 and
    // the last at 698. The three rows lie at y 102, 64 and 26, around the panel's middle.
    const float left = (kEmoticonPanel.width - kEmoticonStepX * (kEmoticonsPerRow - 1)) / 2;
    const float top = kEmoticonPanel.height / 2 + kEmoticonStepY;
    for (const auto& [number, code] : chatEmoticons()) {
        // A plain copy is taken because a structured binding cannot be captured portably in C++17,
        // and because the button needs its own number after the loop has moved on.
        int n = number;
        auto* button = CommonUtils::getButton(
            CommonUtils::loadSprite(emoticonPicture(n)), CommonUtils::loadSprite(emoticonPicture(n)),
            [this, n] { button_event(n); }, kEmoticonButton);
        if (!button) continue;
        button->setPriority(buttonPriority_);
        // Number 14 has index 13: the remainder by 12 gives column 1 and the integer quotient row
        // 1, so the button stands at x 98, y 64.
        int index = n - 1;
        button->setPosition(left + kEmoticonStepX * static_cast<float>(index % kEmoticonsPerRow),
                            top - kEmoticonStepY * static_cast<float>(index / kEmoticonsPerRow));
        addChild(button, 0, n);
    }
    return true;
}

// The number travels as text, and click_emoticon turns it back into a number and then into a code.
void CLayerEmoticonSel::button_event(int number) {
    engine::NotificationCenter::getInstance()->postNotification(kAddEmoticon,
                                                                engine::String::create(std::to_string(number)));
}

// ---------------------------------------------------------------- CLayerChatRoom

engine::Layer* CLayerChatRoom::create(engine::Ref*, int priority) {
    return engine::make<CLayerChatRoom>(&CLayerChatRoom::init, priority);
}

// The order matters: build makes root_, to which updateChatRecord adds the scroll view, and
// controlPriority_ must be set before the controls read it.
bool CLayerChatRoom::init(int priority) {
    engine::Layer::init();
    priority_ = priority;
    controlPriority_ = priority - 1;
    hollin::takeTouches(this, priority);
    build();
    updateChatRecord();
    return true;
}

void CLayerChatRoom::build() {
    root_ = engine::Node::create();
    root_->setName("root");
    root_->setPosition(568, 320);
    addChild(root_);

    root_->addChild(nineSlice("zhu_xin_jie_ming_liao_bei_1.png", engine::Size(788, 640)));
    auto* list = nineSlice("zhu_xin_jie_ming_liao_bei_2.png", engine::Size(780, 552));
    list->setPosition(0, 40);
    root_->addChild(list);
    inputArea_ = nineSlice("zhu_xin_jie_ming_liao_bei_3.png", kInputClosed);
    inputArea_->setName("inputArea");
    // The anchor at the top left keeps the upper edge at -230 when addIconFuction switches the
    // height between 90 and 230.
    inputArea_->setAnchorPoint(engine::Vec2(0, 1));
    inputArea_->setPosition(-390, -230);
    root_->addChild(inputArea_);

    auto* plate = nineSlice("zhu_xin_jie_ming_liao_bei_4.png", engine::Size(190, 68));
    plate->setPosition(0, 290);
    root_->addChild(plate);
    std::string title = CLanguage::Self()->getData("世界");
    // The shadow is added before the title and 2 points lower, so the title is drawn over it.
    auto* shadow = engine::LabelTTF::create(title, kTitleFont, 26);
    shadow->setColor(engine::Color3B(0, 0, 0));
    shadow->setPosition(0, 288);
    root_->addChild(shadow);
    auto* titleLabel = engine::LabelTTF::create(title, kTitleFont, 26);
    titleLabel->setName("title");
    titleLabel->setPosition(0, 290);
    root_->addChild(titleLabel);
    for (float y : {318.f, -318.f}) {
        auto* banner = CommonUtils::loadSprite("liao_tian_heng_fu.png");
        banner->setPosition(0, y);
        root_->addChild(banner);
    }

    editBox_ = engine::EditBox::create(engine::Size(539, 45),
                                       nineSlice("zhu_xin_jie_ming_liao_bei_5.png", engine::Size(539, 45)));
    editBox_->setName("editBox");
    editBox_->setFont("Arial", 26);
    editBox_->setFontColor(engine::Color3B(0, 0, 0));
    editBox_->setPlaceHolder("");
    // click_emoticon adds codes to writing_ without looking at this limit, so sendFunction counts
    // the text again.
    editBox_->setMaxLength(static_cast<int>(kMaxCharacters));
    editBox_->setReturnType(engine::KeyboardReturnType::Done);
    editBox_->setInputMode(engine::EditBoxInputMode::Any);
    // As delegate the room receives editBoxEditingDidEnd, the way by which typed text gets into
    // writing_.
    editBox_->setDelegate(this);
    editBox_->setTouchPriority(controlPriority_);
    editBox_->setPosition(-80, -275);
    root_->addChild(editBox_);

    if (auto* send = social::frameButton(
            "but_green_fang_01.png", "but_green_fang_01_down.png", [this] { sendFunction(); }, controlPriority_,
            engine::Size(122, 62), "txt_fa_song.png")) {
        send->setName("send");
        send->setPosition(300, -275);
        root_->addChild(send);
    }
    if (auto* icons = social::frameButton(
            "zhu_xin_jie_ming_liao_bei_6.png", "zhu_xin_jie_ming_liao_bei_6.png", [this] { addIconFuction(); },
            controlPriority_, engine::Size(56, 58))) {
        icons->setName("emoticons");
        icons->setPosition(-360, -275);
        root_->addChild(icons);
    }
    // The back button takes priority - 100 instead of controlPriority_, a value apart from those
    // of the emoticon panel and its buttons, which take priority - 1 and priority - 2.
    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { goback(); }, priority_ - 100,
            engine::Size(106, 62))) {
        back->setName("back");
        back->setPosition(-500, 280);
        root_->addChild(back);
    }
}

// The observers live from enter to exit. init has already filled the list, so they serve later
// changes.
void CLayerChatRoom::onEnter() {
    engine::Layer::onEnter();
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, kListUpdate, [this](engine::Ref* object) { updateChatRecord(object); });
    centre->addObserver(this, kAddEmoticon, [this](engine::Ref* object) { click_emoticon(object); });
}

void CLayerChatRoom::onExit() {
    // The observers' lambdas hold a bare pointer to the room, so they must be gone before it can
    // be destroyed.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

// The text is counted as it stands, so an emoticon costs the length of its code and not one
// picture: "[微笑]" takes four of the sixty.
size_t CLayerChatRoom::getCurMessageSize(const std::string& text) {
    std::vector<std::string> units;
    CommonUtils::str_to_char_utf8(text.c_str(), units, false);
    return units.size();
}

// writing_ follows the box when editing ends, not at each key. What sendFunction sends is this
// copy and not the box's present content.
void CLayerChatRoom::editBoxEditingDidEnd(engine::EditBox* box) { writing_ = box->getText(); }

// The checks run in order and the first that fails shows its toast and leaves the text in place.
// The server's clock counts in seconds here: after a message at 100, a try at 101 is refused and
// one at 102 passes. A refused try does not touch lastSendTime_, so it does not lengthen the wait.
void CLayerChatRoom::sendFunction() {
    long now = DB_User::GetData()->getTime();
    if (writing_.empty()) return toast("发送内容不能为空");
    if (now - lastSendTime_ <= 1) return toast("请稍后再发言");
    if (getCurMessageSize(writing_) > kMaxCharacters) return toast("内容超过字数上限");
    if (DB_User::GetData()->getLevel() < kMinLevel) return toast("等级达到10级才能发言！");
    // The filter works on the outgoing text after its length was checked. Nothing is added to the
    // list at this point.
    ChatManager::Self()->postMessage(FilterManager::Self()->FilterText(writing_), {});
    lastSendTime_ = now;
    writing_.clear();
    editBox_->setText("");
    // addIconFuction is a toggle, so without this test sending would open a closed panel.
    if (emoticons_) addIconFuction();
}

// Runs in two passes, because placing goes from the top down and the top is the sum of all
// heights. Two messages of one and two lines need 25 + 65 + 50 + 65 = 205: the first header stands
// at 205, the second at 115, and y ends at 0.
void CLayerChatRoom::updateChatRecord(engine::Ref*) {
    if (scroll_) scroll_->removeFromParent();
    scroll_ = engine::ScrollView::create(engine::Size(kListWidth, kListHeight));
    scroll_->setName("list");
    scroll_->setDirection(engine::ScrollViewDirection::Vertical);
    scroll_->setTouchPriority(controlPriority_);
    scroll_->setPosition(-kListWidth / 2, -170);
    root_->addChild(scroll_);

    ChatManager::Self()->getAllMessageList(messages_);
    // Entry i belongs to the i-th message. The second pass walks both in step, so messages_ must
    // not change between the two loops.
    std::vector<ChatNoteCell*> texts;
    float total = 0.f;
    for (const ChatMessage& m : messages_) {
        texts.push_back(ChatNoteCell::create(m.text, kTextWidth, 1));
        total += static_cast<float>(texts.back()->getContentHeight()) + kMessageGap;
    }
    engine::Node* container = scroll_->getContainer();
    float y = total;
    size_t i = 0;
    for (const ChatMessage& m : messages_) {
        auto* header = ChatInfoCell::create(m.topGeneral, m.senderName, m.level, m.textTime);
        header->setPosition(0, y);
        container->addChild(header);
        // The text starts 57 below the header's top while the step to the next message adds 65,
        // which leaves 8 points under the last line.
        texts[i]->setPosition(kTextOffsetX, y - kTextOffsetY);
        container->addChild(texts[i]);
        y -= static_cast<float>(texts[i]->getContentHeight()) + kMessageGap;
        // The increment moves on to the next text and also leaves out the dividing line after the
        // last message. It must stay behind the last use of texts[i].
        if (++i < messages_.size()) {
            auto* line = nineSlice("zhu_xin_jie_ming_liao_bei_8.png", engine::Size(759, 3));
            line->setAnchorPoint(engine::Vec2(0, 0.5f));
            line->setPosition(0, y);
            container->addChild(line);
        }
    }
    scroll_->setContentSize(engine::Size(kListWidth, total));
    // Lines up the content's top with the view's top: a total of 823 gives the offset -400, which
    // puts y 823 at 423. Each rebuild therefore returns the list to its first message.
    scroll_->setContentOffset(engine::Vec2(0, kListHeight - total));
}

// emoticons_ doubles as the open flag: a pointer means open, null means closed. The panel and the
// height of the input area change together here.
void CLayerChatRoom::addIconFuction() {
    if (!emoticons_) {
        inputArea_->setPreferredSize(kInputOpen);
        emoticons_ = CLayerEmoticonSel::create(priority_);
        emoticons_->setName("emoticonPanel");
        emoticons_->setPosition(-kEmoticonPanel.width / 2, -300);
        root_->addChild(emoticons_, 100);
    } else {
        emoticons_->removeFromParent();
        // The removal can destroy the panel, so the pointer is cleared at once. Left set, it would
        // also make the panel count as open.
        emoticons_ = nullptr;
        inputArea_->setPreferredSize(kInputClosed);
    }
}

// An object that is no String, or a number without a code, changes nothing. The text "5" appends
// "[调皮]" at the end of writing_, wherever the cursor stands.
void CLayerChatRoom::click_emoticon(engine::Ref* object) {
    auto* number = engine::as<engine::String>(object);
    if (!number) return;
    std::string code = chatEmoticonCode(StringToInt(number->getString()));
    if (code.empty()) return;
    writing_ += code;
    // writing_ already holds the new text, and the box is only brought into line with it.
    editBox_->setText(writing_);
}

// The setting is stored before the notification goes out, so a listener that reads it finds "No".
// The window change comes last, after the work that needs this room.
void CLayerChatRoom::goback() {
    auto* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("ChatEnabled", "No");
    settings->flush();
    engine::NotificationCenter::getInstance()->postNotification(kNoNewNote);
    WindowManager::Self()->goBack(nullptr);
}
