// The server's social world, shared by every account of a scenario: one chat
// room and one mailbox per account. Friend lists live in the accounts'
// profiles ("friends": ids joined by ',', the login record's field 15).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver {

struct ChatLine {
    int64_t index = 0;
    std::string sender;  // user id
    std::string senderName;
    int64_t topGeneral = 0;
    int64_t level = 0;
    std::string text;
    int64_t time = 0;
};

// Mail types: 0 a mail, 1 a friend invitation.
struct MailRecord {
    int64_t index = 0;
    std::string name;
    std::string text;
    std::string sender = "0";  // user id; "0" for the system
    int type = 0;
    int64_t time = 0;
    std::string items;  // "id,count" joined by '$'; "" for none
};

struct SocialWorld {
    std::vector<ChatLine> chat;
    int64_t nextChatIndex = 1;
    std::map<std::string, std::vector<MailRecord>> mailboxes;  // by user id
    int64_t nextMailIndex = 1;
};

}  // namespace devserver
