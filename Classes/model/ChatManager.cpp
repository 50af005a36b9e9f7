/*
 * Turns JSON chat answers into a short list of unique messages, fed by two requests: a scheduler
 * tick that asks for newer messages, and the player's own sends. Both answers end in
 * updataMessage, which parses, filters, appends and notifies. The request callbacks look the model
 * up with peek instead of capturing it, so an answer that arrives after destroyInstance finds null
 * and is dropped. The server clock of DB_User must be set before the first Self, because the
 * constructor takes its poll start from it.
 */
#include "model/ChatManager.h"

#include <rapidjson/document.h>

#include "base/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/nodes/Node.h"
#include "engine/support/NotificationCenter.h"
#include "engine/support/Settings.h"
#include "model/DB_User.h"
#include "base/FilterManager.h"
#include "base/StringHelpers.h"

namespace {

// The full reset only stops the poll; the model and its messages stay.
hollin::Singleton<ChatManager> gChat{
    "ChatManager", hollin::ResetOrder::ChatManager, {nullptr, nullptr, [](ChatManager&) { ChatManager::reset(); }}};
const char* const kPollKey = "ChatManager::updateProcess";
const char* const kListUpdate = "system_chatnote_list_update";

int serverNow() { return static_cast<int>(DB_User::GetData()->getTime()); }

// The member as text; false when it is missing or not a string.
bool stringMember(const rapidjson::Value& object, const char* name, std::string& out) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    // Copying by length keeps text that holds a zero byte whole; a plain C string copy would end
    // there.
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

bool readMessage(const rapidjson::Value& element, ChatMessage& m) {
    // FindMember may only be called on a JSON object, so this test has to come before the first
    // stringMember.
    if (!element.IsObject()) return false;
    std::string index, sender, top, level, time;
    // The chain stops at the first missing member and can leave m partly filled; parseChatMessages
    // then discards m.
    if (!stringMember(element, "index", index) || !stringMember(element, "sender", sender) ||
        !stringMember(element, "sender_name", m.senderName) || !stringMember(element, "TopGeneral", top) ||
        !stringMember(element, "level", level) || !stringMember(element, "text", m.text) ||
        !stringMember(element, "text_time", time))
        return false;
    m.index = StringToInt(index);
    m.sender = StringToInt(sender);
    m.topGeneral = StringToInt(top);
    m.level = StringToInt(level);
    m.textTime = StringToInt(time);
    return true;
}

}  // namespace

bool parseChatMessages(const std::string& json, std::vector<ChatMessage>& out) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsArray()) return false;
    for (const auto& element : doc.GetArray()) {
        ChatMessage m;
        if (readMessage(element, m))
            out.push_back(std::move(m));
        else
            engine::log("@@ CHATD: a chat element that is not a whole message was skipped");
    }
    return true;
}

ChatManager* ChatManager::Self() {
    ChatManager* chat = gChat.get();
    // Restarts the poll after reset. The request callbacks use peek for this reason: Self would
    // create the model or start its poll again.
    if (!chat->polling_) chat->startPolling();
    return chat;
}

void ChatManager::reset() {
    if (ChatManager* chat = gChat.peek()) chat->stopPolling();
}

void ChatManager::destroyInstance() { gChat.drop(); }

bool ChatManager::hasInstance() { return gChat.exists(); }

ChatManager::ChatManager() : pollTime_(serverNow()) {}

ChatManager::~ChatManager() { stopPolling(); }

void ChatManager::startPolling() {
    polling_ = true;
    engine::Director::getInstance()->getScheduler()->schedule(
        this, kPollKey, [this](float) { updateProcess(); }, kPollInterval, engine::kRepeatForever, 0.f, false);
}

void ChatManager::stopPolling() {
    polling_ = false;
    // The destructor comes through here too, possibly after the director is gone; then there is no
    // scheduler left to leave.
    if (engine::Director::hasInstance()) engine::Director::getInstance()->getScheduler()->unschedule(this, kPollKey);
}

void ChatManager::getAllMessageList(std::list<ChatMessage>& out) const { out = messages_; }

void ChatManager::postMessage(const std::string& text, std::function<void(ChatPostError)>) {
    // The limit counts bytes, not characters: 333 characters of three UTF-8 bytes make 999 and
    // pass, 334 make 1002 and are dropped.
    if (text.size() > kMaxTextBytes) return;
    NewWeb::getInstance()->request(
        "User/SendMessage",
        [](const WebResponseInfo& r) {
            ChatManager* chat = gChat.peek();
            if (r.type != WEB_OK || !chat) return;
            chat->updataMessage(r.payload);
            chat->lastSendTime_ = serverNow();
        },
        {{"text", text}}, true, "");
}

void ChatManager::updataMessage(std::string payload) {
    std::vector<ChatMessage> answer;
    if (!parseChatMessages(payload, answer)) {
        engine::log("@@ CHATD: a chat answer that is not a JSON array was ignored");
        return;
    }
    for (ChatMessage& m : answer) {
        m.text = FilterManager::Self()->FilterText(m.text);
        bool known = false;
        // Messages appended earlier in this loop are compared too, so an index repeated within one
        // answer is also stored once.
        for (const ChatMessage& stored : messages_) known = known || stored.index == m.index;
        if (!known) {
            lastMessageTime_ = m.textTime;
            messages_.push_back(std::move(m));
            if (messages_.size() > kMaxMessages) messages_.pop_front();
        }
    }
    // Once per answer, duplicates included: the room rebuilds its whole list
    // for every notice, so one per message would build it once per message.
    if (!answer.empty()) engine::NotificationCenter::getInstance()->postNotification(kListUpdate);
}

void ChatManager::updateProcess() {
    PollSender::Params params = {{"time", IntToString(pollTime_)}};
    pendingPollTime_ = serverNow();
    if (engine::UserDefault::getInstance()->getStringForKey("ChatEnabled", "") != "Yes") return;
    // Captured by value because a later tick overwrites pendingPollTime_. With a poll sent at 100,
    // a tick at 105 and the answer at 107, pollTime_ becomes 100, so the next poll still covers
    // what arrived after 100; repeats are dropped by index.
    int sentAt = pendingPollTime_;
    sendChatRequest(
        "User/getMessage",
        [sentAt](const WebResponseInfo& r) {
            ChatManager* chat = gChat.peek();
            if (r.type != WEB_OK || !chat) return;
            chat->pollTime_ = sentAt;
            chat->updataMessage(r.payload);
        },
        params);
}

unsigned ChatManager::sendChatRequest(const std::string& path, WebCallback callback, const PollSender::Params& params) {
    return sender_.send(path, std::move(callback), params);
}
