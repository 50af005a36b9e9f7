// The world chat: one public room shared by all players of a server.
//
// While the chat room is open (the setting "ChatEnabled" is "Yes") the model
// asks the server every 5 s for the messages since its last successful poll,
// through its own sender (PollSender); it sends the player's messages through
// the request layer, keeps the latest 50 messages in arrival order without
// duplicates, and posts "system_chatnote_list_update" once for every answer
// that brings messages (known ones too).
//
// Answers are a JSON array of objects whose seven members ("index", "sender",
// "sender_name", "TopGeneral", "level", "text", "text_time") are JSON strings;
// numbers are decimal text. The array comes from other players and the
// server: an answer that is not an array is ignored, and an element that is
// not an object or lacks a member (or carries one that is not a string) is
// logged and skipped.
//
// The model is created at the first login and lives for the process; the game
// reset stops the poll and keeps the messages, and the next login (the next
// `Self`) starts the poll again.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "model/PollSender.h"

struct ChatMessage {
    int index = 0;   // the server's message number; duplicates share it
    int sender = 0;  // the sender's user id
    std::string senderName;
    int topGeneral = 0;  // the sender's leading general
    int level = 0;       // the sender's account level
    std::string text;    // after the word filter
    int textTime = 0;    // Unix time of the message
};

// The result type of the send callback; the model produces no value of it.
enum ChatPostError : int {
    ChatPostError_None = 0,
};

// Reads a chat answer into messages, in array order (the text as received,
// not yet filtered). False when the text is not a JSON array; elements that
// are not complete messages are skipped.
bool parseChatMessages(const std::string& json, std::vector<ChatMessage>& out);

class ChatManager : public engine::Ref {
public:
    static constexpr size_t kMaxMessages = 50;
    static constexpr float kPollInterval = 5.0f;
    static constexpr size_t kMaxTextBytes = 1000;

    // The model; the call that creates it, and the first call after a reset,
    // start the 5 s poll.
    static ChatManager* Self();
    // Stops the poll (game reset); the model and its messages stay.
    static void reset();
    // Deletes the model (tests, process end); the next Self starts afresh.
    static void destroyInstance();
    static bool hasInstance();

    // Empties the list, then copies every message into it, oldest first.
    void getAllMessageList(std::list<ChatMessage>& out) const;
    // Sends a message of at most 1000 bytes ("User/SendMessage" {"text"},
    // busy indicator shown); a longer text is dropped. The callback is not
    // used. A successful answer is merged and stamps the last send time;
    // other answers are dropped.
    void postMessage(const std::string& text, std::function<void(ChatPostError)> done = {});
    // Merges an answer payload: each new message (by index) is appended, the
    // oldest dropped beyond 50, and the notification posted once when the
    // answer held any message, duplicates included.
    void updataMessage(std::string payload);
    // One poll tick: stamps the pending poll time and, while "ChatEnabled" is
    // "Yes", asks "User/getMessage" {"time": poll time}. A successful answer
    // moves the poll time to when that poll was sent and is merged; any other
    // answer is dropped.
    void updateProcess();
    // The own sender.
    unsigned sendChatRequest(const std::string& path, WebCallback callback, const PollSender::Params& params);
    unsigned getNewRequestId() { return sender_.getNewRequestId(); }

    bool isPolling() const { return polling_; }
    int getLastMessageTime() const { return lastMessageTime_; }
    int getLastSendTime() const { return lastSendTime_; }
    int getPollTime() const { return pollTime_; }
    int getPendingPollTime() const { return pendingPollTime_; }
    size_t getMessageCount() const { return messages_.size(); }
    const PollSender& getSender() const { return sender_; }

private:
    friend class hollin::Singleton<ChatManager>;
    ChatManager();
    ~ChatManager() override;
    void startPolling();
    void stopPolling();

    int lastMessageTime_ = 0;
    int lastSendTime_ = 0;
    int pollTime_ = 0;
    int pendingPollTime_ = 0;
    std::list<ChatMessage> messages_;
    PollSender sender_;
    bool polling_ = false;
};
