// The world-chat manager. For now it only keeps whether its poll runs.
#pragma once

#include "base/Singleton.h"

class ChatManager {
public:
    // The manager, created on first use.
    static ChatManager* Self();
    // Drops the manager (process reset in tests; the game keeps it).
    static void destroyInstance();

    // Stops the chat poll; the chat model stays.
    static void reset();

    void setPolling(bool on) { polling_ = on; }
    bool isPolling() const { return polling_; }

private:
    friend class hollin::Singleton<ChatManager>;
    ChatManager() = default;
    bool polling_ = false;
};
