/*
 * Builds the popup windows that show one mail and the one that writes a mail. A create function
 * turns its argument into a mail of the box or a recipient id and gives null without one; init
 * then copies what it needs and lays out frame, text and buttons. The plain readers just close or
 * hand over to the writer. The reward, invitation and writing popups send a request and wait: they
 * listen on the event bus between onEnter and onExit, and handleMessage closes them on success or
 * keeps them open with a toast on refusal.
 */
#include "social/CLayerMailReaders.h"

#include <algorithm>
#include <vector>

#include "base/WindowEntry.h"
#include "model/CMailboxs.h"
#include "model/COtherPlayer.h"
#include "model/CWeb.h"
#include "model/FriendsManage.h"
#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/TextFormat.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"

namespace {

// Frame heights, measured around the centre of the content node. The buttons are placed from them,
// half the height down and 45 up again: -367 / 2 + 45 = -138.5 in the readers, -287 / 2 + 45 =
// -98.5 in the invitation.
constexpr float kReaderHeight = 367.f;
constexpr float kInviteHeight = 287.f;
const char* const kMailTitle = "you_xiang_you_jian_zi.png";
const char* const kActionButton = "jun_tuan_geng_shai_an.png";
const char* const kActionButtonDown = "jun_tuan_geng_shai_an_down.png";

// The mail of an engine-integer argument, or null (logged) when the argument
// is not an integer or the mail is no longer in the box.
CMail* mailOf(engine::Ref* argument) {
    auto* index = engine::as<engine::Integer>(argument);
    CMail* mail = index ? CMailboxs::Self()->getElementByID(index->getValue()) : nullptr;
    if (!mail) engine::log("@@ SOCIAL: a mail reader was opened without a mail of the box");
    return mail;
}

// The popup's content node, centred on the screen over the shade.
engine::Node* content(engine::Layer* popup) {
    // The shade is added before the content node so that the frame and text lie over it. Positions
    // inside the node count from the screen centre, so a negative y is in the lower half.
    popup->addChild(social::shade());
    auto* node = engine::Node::create();
    node->setName("content");
    node->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2);
    popup->addChild(node);
    return node;
}

// The width is fixed and the height is 0, which lets the label grow with its wrapped lines. The
// reward reader relies on this: it measures the finished label to size its panel.
engine::LabelTTF* readerText(const std::string& text, float size, float width) {
    auto* label =
        engine::LabelTTF::create(text, social::kReaderFont, size, engine::Size(width, 0), engine::TextAlignment::Left);
    label->setName("text");
    label->setColor(social::kReaderColour);
    return label;
}

// A reader of one text with one action button under it, over the mail frame.
void textReader(engine::Layer* popup, int priority, const std::string& text, float fontSize, const char* buttonName,
                const char* buttonLabel, std::function<void()> action) {
    // The same value the calling init methods keep in controlPriority_: a popup at -200 has its
    // controls at -300. Change both together.
    int controls = priority - 100;
    hollin::takeTouches(popup, priority);
    engine::Node* node = content(popup);
    social::buildReaderFrame(
        node, kReaderHeight, kMailTitle, [popup] { social::closeWindowOf(popup); }, controls);
    auto* label = readerText(text, fontSize, 390);
    label->setPosition(0, 10);
    node->addChild(label);
    // frameButton can give null; the popup then still opens with its text and its frame, just
    // without this button.
    if (auto* button = social::frameButton(kActionButton, kActionButtonDown, std::move(action), controls,
                                           engine::Size(), buttonLabel)) {
        button->setName(buttonName);
        button->setPosition(0, -kReaderHeight / 2 + 45);
        node->addChild(button);
    }
}

}  // namespace

// ---------------------------------------------------------------- CLayerMailInfo

engine::Layer* CLayerMailInfo::create(engine::Ref* argument, int priority) {
    CMail* mail = mailOf(argument);
    if (!mail) return nullptr;
    return engine::make<CLayerMailInfo>(&CLayerMailInfo::init, mail, priority);
}

// Index and sender are copied here, so the popup no longer needs the mail object afterwards and
// the mail may leave the box while it is being read.
bool CLayerMailInfo::init(CMail* mail, int priority) {
    engine::Layer::init();
    priority_ = priority;
    controlPriority_ = priority - 100;
    index_ = mail->getIndex();
    sender_ = mail->getSender();
    textReader(this, priority, mail->getText(), 28, "reply", "you_xiang_hui_fu_zi.png", [this] { yes(); });
    return true;
}

// Friendship is checked when reply is pressed, not when the mail is opened, so a sender who has
// stopped being a friend in between gets the toast and the reader stays open.
void CLayerMailInfo::yes() {
    if (!FriendsManage::Self()->haveFriendOrNot(sender_)) return social::toast("只能向好友发送信件");
    // Taken out of the member first: closing the window may destroy this popup, and sender_ must
    // not be read after that.
    int sender = sender_;
    social::closeWindowOf(this);
    WindowManager::Self()->addWindow(CLayerWriteMail::create, engine::Integer::create(sender));
}

// ---------------------------------------------------------------- CLayerSystemMailInfo

engine::Layer* CLayerSystemMailInfo::create(engine::Ref* argument, int priority) {
    CMail* mail = mailOf(argument);
    if (!mail) return nullptr;
    return engine::make<CLayerSystemMailInfo>(&CLayerSystemMailInfo::init, mail, priority);
}

// Nothing goes to the server from here: the button under the text does the same as the frame's
// close control, so no index is kept and no event is listened to.
bool CLayerSystemMailInfo::init(CMail* mail, int priority) {
    engine::Layer::init();
    controlPriority_ = priority - 100;
    textReader(this, priority, mail->getText(), 25, "ok", "you_xiang_que_ding_zi.png",
               [this] { social::closeWindowOf(this); });
    return true;
}

// ---------------------------------------------------------------- CLayerSystemRewardMailInfo

engine::Layer* CLayerSystemRewardMailInfo::create(engine::Ref* argument, int priority) {
    CMail* mail = mailOf(argument);
    if (!mail) return nullptr;
    return engine::make<CLayerSystemRewardMailInfo>(&CLayerSystemRewardMailInfo::init, mail, priority);
}

bool CLayerSystemRewardMailInfo::init(CMail* mail, int priority) {
    engine::Layer::init();
    controlPriority_ = priority - 1;
    index_ = mail->getIndex();
    hollin::takeTouches(this, priority);
    panel_ = content(this);
    auto* text = readerText(mail->getText(), 27, 400);
    // The panel grows by the text's height beyond 65; what is above and below
    // the text moves apart by half of that each.
    float grow = std::max(0.f, text->getContentSize().height - 65.f);
    // A text 165 high gives grow = 100 and a panel of 467, which puts the claim button at -188.5
    // instead of -138.5. Texts up to 65 high keep the plain 367, because grow never drops below 0.
    float height = kReaderHeight + grow;
    // The frame's close control goes through close() and not straight to closeWindowOf, so that it
    // is held back while a claim is waiting for its answer.
    social::buildReaderFrame(
        panel_, height, kMailTitle, [this] { close(); }, controlPriority_);
    text->setPosition(0, 40);
    panel_->addChild(text);

    std::vector<_ItemInfo> items;
    mail->getRewardItemList(items);
    constexpr float kStep = 98.f;
    // Centres the row on x = 0: three items start at -98 and stand at -98, 0 and 98, two at -49
    // and 49. The empty case is handled apart because size() - 1 is unsigned and would wrap to a
    // huge number.
    float left = items.empty() ? 0.f : -kStep * static_cast<float>(items.size() - 1) / 2;
    auto* row = engine::Node::create();
    row->setName("items");
    // 60 below the lower edge of the text, whose centre is at 40: a text 65 high puts the row at
    // -52.5, one 165 high at -102.5. That is the same shift of 50 the claim button makes.
    row->setPosition(0, 40 - text->getContentSize().height / 2 - 60);
    panel_->addChild(row);
    for (size_t i = 0; i < items.size(); ++i) {
        engine::Node* avatar = social::itemAvatar(items[i].itemId, items[i].count, true);
        avatar->setPosition(left + kStep * static_cast<float>(i), 0);
        row->addChild(avatar);
    }
    if (auto* claim = social::frameButton(
            kActionButton, kActionButtonDown, [this] { getReward(); }, controlPriority_, engine::Size(),
            "you_xiang_ling_qu_zi.png")) {
        claim->setName("claim");
        claim->setPosition(0, -height / 2 + 45);
        panel_->addChild(claim);
    }
    return true;
}

void CLayerSystemRewardMailInfo::onEnter() {
    engine::Layer::onEnter();
    EventRegistry::registerListener(GAME_EVENT_SYSTEM_REWARD_COLLECTED, this);
    EventRegistry::registerListener(GAME_EVENT_MAIL_ITEM_REFUSED, this);
}

// Removed from the bus before leaving, so that no later event reaches a popup that may already be
// destroyed.
void CLayerSystemRewardMailInfo::onExit() {
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
}

// mayClose_ also marks a claim under way: while it is false a second press sends nothing and
// close() does nothing. It is cleared before the request goes out, so an answer can only come
// after it and set it back.
void CLayerSystemRewardMailInfo::getReward() {
    if (!mayClose_) return;
    mayClose_ = false;
    CMailboxs::Self()->requestSystemReward(index_);
}

// Ignored while a claim is waiting, which keeps the popup on the bus to hear the answer.
void CLayerSystemRewardMailInfo::close() {
    if (mayClose_) social::closeWindowOf(this);
}

void CLayerSystemRewardMailInfo::handleMessage(int id, std::string) {
    // Both answers end the wait, so after a refusal the popup stays open and can be closed by
    // hand.
    mayClose_ = true;
    if (id == GAME_EVENT_SYSTEM_REWARD_COLLECTED) {
        // Closing may drop the last reference to this popup; keep holds it until the method has
        // returned.
        engine::RefPtr<CLayerSystemRewardMailInfo> keep(this);
        social::closeWindowOf(this);
    } else {
        social::toast("已经领取过奖励了");
    }
}

// ---------------------------------------------------------------- CLayerMailInvite

engine::Layer* CLayerMailInvite::create(engine::Ref* argument, int priority) {
    CMail* mail = mailOf(argument);
    if (!mail) return nullptr;
    return engine::make<CLayerMailInvite>(&CLayerMailInvite::init, mail, priority);
}

bool CLayerMailInvite::init(CMail* mail, int priority) {
    engine::Layer::init();
    controlPriority_ = priority - 100;
    index_ = mail->getIndex();
    // The mailbox lists an invitation once its sender's record is cached.
    if (const CFriend* sender = COtherPlayer::Self()->getOtherPlayerByID(mail->getSender()))
        senderName_ = sender->getName();
    hollin::takeTouches(this, priority);
    CAudio::Self()->playEffect("popup_window");
    engine::Node* node = content(this);
    social::ReaderFrame frame = social::buildReaderFrame(
        node, kInviteHeight, "you_xiang_tong_zhi_zi.png", [this] { social::closeWindowOf(this); }, controlPriority_);
    // The text is 50 narrower than the panel, which leaves 25 free on both sides, and it wraps
    // within that width as long names need.
    auto* text = engine::LabelTTF::create(
        senderName_ + " " + CLanguage::Self()->getData("邀请您成为好友"), social::kReaderFont, 28,
        engine::Size(frame.panel->getPreferredSize().width - 50, 0), engine::TextAlignment::Center);
    text->setName("text");
    text->setColor(social::kReaderColour);
    text->setPosition(0, 15);
    node->addChild(text);
    if (auto* accept = social::frameButton(
            kActionButton, kActionButtonDown, [this] { yes(); }, controlPriority_, engine::Size(),
            "you_xiang_jie_shou_zi.png")) {
        accept->setName("accept");
        accept->setPosition(110, -kInviteHeight / 2 + 45);
        node->addChild(accept);
    }
    if (auto* ignore = social::frameButton(
            "jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an_down.png", [this] { no(); }, controlPriority_,
            engine::Size(), "you_xiang_hu_lue_zi.png")) {
        ignore->setName("ignore");
        ignore->setPosition(-110, -kInviteHeight / 2 + 45);
        node->addChild(ignore);
    }
    return true;
}

void CLayerMailInvite::onEnter() {
    engine::Layer::onEnter();
    EventRegistry::registerListener(GAME_EVENT_ADD_FRIEND_REFUSED, this);
    EventRegistry::registerListener(GAME_EVENT_FRIEND_ADDED, this);
}

void CLayerMailInvite::onExit() {
    EventRegistry::removeListenerEverywhere(this);
    // If the popup goes away while a request is pending, the touch block it set would otherwise
    // stay on with nobody left to lift it.
    releaseLock();
    engine::Layer::onExit();
}

// The lock lasts from the request to its answer or to onExit. While it is set, a further press
// returns at once, so one blockTouch is matched by one resumeTouch.
void CLayerMailInvite::yes() {
    if (locked_) return;
    // The friend model hears the answer (bus 39) and tells this popup (bus
    // 10076); a player without friends at login has no model yet.
    FriendsManage::Self();
    CWeb::Request()->addFriend(index_);
    CommonUtils::blockTouch();
    locked_ = true;
}

// Ignoring sends no request and does not remove the mail here; the invitation is taken out of the
// box only after the friend was added.
void CLayerMailInvite::no() { social::closeWindowOf(this); }

// May be called more than once: only the first call after yes() resumes touches. The success path
// needs this, since closing the window can already release the lock through onExit before
// handleMessage does so itself.
void CLayerMailInvite::releaseLock() {
    if (!locked_) return;
    locked_ = false;
    CommonUtils::resumeTouch();
}

void CLayerMailInvite::handleMessage(int id, std::string payload) {
    if (id == GAME_EVENT_FRIEND_ADDED) {
        // senderName_, index_ and the lock are still used around the closing of the window, so the
        // popup must outlive closeWindowOf.
        engine::RefPtr<CLayerMailInvite> keep(this);
        WindowManager::Self()->alert(formatText(CLanguage::Self()->getData("你和%s成为了好友"), senderName_));
        CMailboxs::Self()->removeMail(index_);
        social::closeWindowOf(this);
        releaseLock();
    } else if (id == GAME_EVENT_ADD_FRIEND_REFUSED) {
        // A refusal lifts the touch block and leaves popup and mail in place, so the player can
        // accept again or ignore. The payload "1" selects the toast for players who are friends
        // already; other payloads give the general failure.
        releaseLock();
        social::toast(payload == "1" ? "你们已经是好友了" : "添加好友失败");
    }
}

// ---------------------------------------------------------------- CLayerWriteMail

engine::Layer* CLayerWriteMail::create(engine::Ref* argument, int priority) {
    // The argument is the player id of the recipient, not a mail of the box as in the readers.
    auto* id = engine::as<engine::Integer>(argument);
    if (!id) {
        engine::log("@@ SOCIAL: the mail writer was opened without a recipient");
        return nullptr;
    }
    return engine::make<CLayerWriteMail>(&CLayerWriteMail::init, id->getValue(), priority);
}

bool CLayerWriteMail::init(int recipient, int priority) {
    engine::Layer::init();
    controlPriority_ = priority - 100;
    recipient_ = recipient;
    hollin::takeTouches(this, priority);
    engine::Node* node = content(this);
    social::buildReaderFrame(
        node, kReaderHeight, kMailTitle, [this] { social::closeWindowOf(this); }, controlPriority_);
    // The callers open the writer for a cached player; without the record
    // there is just no saved text.
    if (const CFriend* player = COtherPlayer::Self()->getOtherPlayerByID(recipient)) text_ = player->getMailContent();

    // Input and display are split: the edit box takes the typing, the label at the same place and
    // above it shows the wrapped text, and text_ holds what sendMail sends. The edit box callbacks
    // below keep the three in step.
    editBox_ = engine::EditBox::create(engine::Size(468, 159),
                                       social::nineSlice("jun_tuan_san_kuang.png", engine::Size(468, 159)));
    editBox_->setName("editBox");
    editBox_->setFont("Arial", 28);
    editBox_->setFontColor(social::kReaderColour);
    editBox_->setPlaceHolder("");
    editBox_->setMaxLength(kMaxCharacters);
    editBox_->setReturnType(engine::KeyboardReturnType::Done);
    editBox_->setInputMode(engine::EditBoxInputMode::Any);
    editBox_->setTouchPriority(controlPriority_);
    editBox_->setDelegate(this);
    boxPlace_ = engine::Vec2(0, -10);
    editBox_->setPosition(boxPlace_);
    editBox_->setText(text_);
    node->addChild(editBox_);
    label_ =
        engine::LabelTTF::create(text_, social::kReaderFont, 28, engine::Size(460, 159), engine::TextAlignment::Left);
    label_->setName("label");
    label_->setColor(social::kReaderColour);
    label_->setPosition(boxPlace_);
    node->addChild(label_, 2);

    if (auto* send = social::frameButton(
            kActionButton, kActionButtonDown, [this] { sendMail(); }, controlPriority_, engine::Size(),
            "hao_you_fa_xin_zi.png")) {
        send->setName("send");
        send->setPosition(0, -kReaderHeight / 2 + 45);
        node->addChild(send);
    }
    return true;
}

void CLayerWriteMail::onEnter() {
    engine::Layer::onEnter();
    EventRegistry::registerListener(GAME_EVENT_SEND_MAIL_SUCCESS, this);
    EventRegistry::registerListener(GAME_EVENT_SEND_MAIL_REFUSED, this);
}

void CLayerWriteMail::onExit() {
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
}

// The box is moved far off the screen while it is edited, so that just the label shows the text as
// it changes. It is filled from the label because the end of the last edit left it empty.
void CLayerWriteMail::editBoxEditingDidBegin(engine::EditBox* box) {
    box->setPosition(boxPlace_.x, 100000);
    box->setText(label_->getString());
}

// Label and text_ change together on each edit; sendMail can therefore rely on text_ without
// asking the box.
void CLayerWriteMail::editBoxTextChanged(engine::EditBox*, const std::string& text) {
    label_->setString(text);
    text_ = text;
}

void CLayerWriteMail::editBoxReturn(engine::EditBox* box) {
    box->setVisible(true);
    box->setPlaceHolder("");
}

// Back to its place to take the next touch, but emptied, or its own text would be drawn under that
// of the label.
void CLayerWriteMail::editBoxEditingDidEnd(engine::EditBox* box) {
    box->setPosition(boxPlace_);
    box->setText("");
}

// A text such as "50% more" is turned down here with a toast; nothing is sent and the writer keeps
// the text for correction. The window does not close on sending but waits for the server's answer
// in handleMessage.
void CLayerWriteMail::sendMail() {
    if (text_.empty()) return social::toast("请输入内容再发送");
    // '#' and '%' separate the fields of a mail record: a text holding them
    // would shift the recipient's copy of the mail.
    if (text_.find_first_of("#%") != std::string::npos) return social::toast("内容不能包含#和%");
    CWeb::Request()->SendMail(text_, "", recipient_);
}

void CLayerWriteMail::handleMessage(int id, std::string) {
    if (id == GAME_EVENT_SEND_MAIL_REFUSED) {
        // The server will not take it: the writer stays open with the text.
        social::toast("邮件发送失败");
        return;
    }
    if (id != GAME_EVENT_SEND_MAIL_SUCCESS) return;
    // Done only on success: init loads the saved text of this player, and a mail already sent
    // should not come up again in the next writer. A recipient without a cached record has no
    // saved text to drop.
    if (CFriend* player = COtherPlayer::Self()->getOtherPlayerByID(recipient_)) player->removeMailContent();
    // Holds the popup through its own closing, as this method is still running on it.
    engine::RefPtr<CLayerWriteMail> keep(this);
    social::closeWindowOf(this);
    social::toast("邮件发送成功");
}
