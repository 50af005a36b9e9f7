// The social records that come from other players and the server: a chat
// answer (JSON) and the emoticon pieces of its texts, a poll answer of mail
// records, a claim answer, and player records with an id list. The first
// byte picks the reader; the rest is its text. Seeds in corpus/social_records.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/COtherPlayer.h"
#include "model/ChatManager.h"
#include "model/CMailboxs.h"
#include "social/CLayerChatRoom.h"
#include "base/StringHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            std::vector<ChatMessage> messages;
            parseChatMessages(text, messages);
            for (const ChatMessage& m : messages) splitChatPieces(m.text);
            splitChatPieces(text);
            break;
        }
        case 1:
            for (const std::string& record : split(text, "%")) {
                std::unique_ptr<CMail> mail(createMail(record));
                if (!mail) continue;
                std::vector<_ItemInfo> items;
                mail->getRewardItemList(items);
            }
            break;
        case 2: parseMailClaim(text); break;
        default:
            for (const std::string& record : split(text, "^")) {
                CFriend player;
                if (player.setInfo(record)) player.getPower();
            }
            parseIdList(text);
            break;
    }
    return 0;
}
