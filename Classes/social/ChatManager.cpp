#include "social/ChatManager.h"

#include "base/Singleton.h"
#include "shell/ServiceCalls.h"

namespace {
// The full reset only stops the poll; the chat model stays.
hollin::Singleton<ChatManager> gChat{"ChatManager", hollin::ResetOrder::ChatManager,
                                     {nullptr, nullptr, [](ChatManager& chat) { chat.setPolling(false); }}};
}  // namespace

ChatManager* ChatManager::Self() { return gChat.get(); }

void ChatManager::destroyInstance() {
    gChat.drop();
}

void ChatManager::reset() {
    ServiceCalls::record("ChatManager::reset");
    if (ChatManager* chat = gChat.peek()) chat->polling_ = false;
}
