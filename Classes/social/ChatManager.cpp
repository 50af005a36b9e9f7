#include "social/ChatManager.h"

#include "shell/ServiceCalls.h"

namespace {
ChatManager* gChat = nullptr;
}  // namespace

ChatManager* ChatManager::Self() {
    if (!gChat) gChat = new ChatManager();
    return gChat;
}

void ChatManager::destroyInstance() {
    delete gChat;
    gChat = nullptr;
}

void ChatManager::reset() {
    ServiceCalls::record("ChatManager::reset");
    if (gChat) gChat->polling_ = false;
}
