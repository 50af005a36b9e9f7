/*
 * Answers the chat, mail, friend and player lookup routes, and books items for mail claims and
 * store purchases. Chat lines and mailboxes live in the shared GameState, while friend lists,
 * legions and inventory are separator-joined texts in each account's profile, split on reading and
 * joined again on writing. Friendship is stored on both accounts: an invitation travels as a mail
 * of type 1, and accepting it removes that mail and updates both lists. Mail gets its index and
 * time in deliverMail, which player mail and invitations both pass through.
 */
#include "core/SocialRoutes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr size_t kChatAnswerMax = 50;
constexpr size_t kStrangersMax = 10;
// The fields of a mail record and of a player record are joined by these.
constexpr const char* kRecordSeparators = "#%";

int64_t number(const std::string& text, int64_t fallback = 0) {
    return profileInt(Profile{{"v", text}}, "v", fallback);
}

// Looks the key up without adding it, which operator[] would do; this also lets it work on a const
// profile.
std::string text(const Profile& p, const char* key) {
    auto it = p.find(key);
    return it == p.end() ? std::string() : it->second;
}

std::string join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : std::string()) + parts[i];
    return out;
}

std::vector<std::string> friendsOf(const Account& a) { return splitText(text(a.profile, "friends"), ',', false); }

bool areFriends(const Account& a, const std::string& id) {
    auto list = friendsOf(a);
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Changes one side only, so callers run it for both accounts. Removing the id first keeps it from
// being listed twice when it is added again.
void setFriend(Account& a, const std::string& id, bool on) {
    auto list = friendsOf(a);
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    if (on) list.push_back(id);
    a.profile["friends"] = join(list, ',');
}

// The general at the first position of the focused legion, 0 for none.
int64_t leaderGeneral(const Profile& p) {
    // Legions are separated by '#', positions by '$' and fields by ','. With "101,1$102,1#201,1"
    // and focusLegion 1, the result is 201.
    auto legions = splitText(text(p, "legions"), '#');
    // A negative focus is raised to 0 before the cast, which would otherwise turn it into a huge
    // index. A focus past the last legion gives 0.
    size_t focus = static_cast<size_t>(std::max<int64_t>(0, profileInt(p, "focusLegion")));
    if (focus >= legions.size()) return 0;
    auto positions = splitText(legions[focus], '$', false);
    if (positions.empty()) return 0;
    return number(splitText(positions[0], ',').front());
}

// The official post of a general from the account's general records.
int64_t generalPost(const Profile& p, int64_t general) {
    // The post is the third field: "101,5,7" gives 7 for general 101. Shorter records are passed
    // over, and a general without a record has post 0.
    for (const std::string& r : splitText(text(p, "generals"), '#', false)) {
        auto v = splitText(r, ',');
        if (v.size() > 2 && number(v[0]) == general) return number(v[2]);
    }
    return 0;
}

// Numbers are written as JSON strings too. The writer escapes quotes and control characters, so
// chat text cannot break the array.
std::string chatJson(const std::vector<const ChatLine*>& lines) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartArray();
    for (const ChatLine* l : lines) {
        auto member = [&w](const char* name, const std::string& value) {
            w.Key(name);
            w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        };
        w.StartObject();
        member("index", std::to_string(l->index));
        member("sender", l->sender);
        member("sender_name", l->senderName);
        member("TopGeneral", std::to_string(l->topGeneral));
        member("level", std::to_string(l->level));
        member("text", l->text);
        member("text_time", std::to_string(l->time));
        w.EndObject();
    }
    w.EndArray();
    return buffer.GetString();
}

// The items come last and use '$' and ',' inside, so they do not clash with the '#' between fields
// or the '%' between mails.
std::string mailText(const MailRecord& m) {
    return std::to_string(m.index) + "#" + m.name + "#" + m.text + "#" + m.sender + "#" + std::to_string(m.type) + "#" +
           std::to_string(m.time) + "#" + m.items;
}

}  // namespace

// Books a claimed item on the account: the currencies on their counters,
// anything else in the inventory ("id,count,time" joined by '#').
void bookItem(Account& a, int64_t item, int64_t count, int64_t now) {
    // Item ids that stand for a counter in the profile; an id missing here goes to the inventory
    // as a normal item.
    static const std::map<int64_t, const char*> currencies = {
        {10, "money"}, {20, "exp"}, {30, "energy"}, {80, "gems"}, {81, "battleMoney"}};
    auto currency = currencies.find(item);
    if (currency != currencies.end()) {
        setProfileInt(a.profile, currency->second, addCapped(profileInt(a.profile, currency->second), count));
        return;
    }
    std::vector<std::string> entries = splitText(a.profile["inventory"], '#', false);
    for (std::string& entry : entries) {
        auto v = splitText(entry, ',');
        if (v.empty() || number(v[0]) != item) continue;
        int64_t held = v.size() > 1 ? number(v[1]) : 0;
        // The entry keeps its place, its count grows and its time becomes that of the latest
        // booking: "501,3,100" plus 2 at time 200 becomes "501,5,200".
        entry = std::to_string(item) + "," + std::to_string(addCapped(held, count)) + "," + std::to_string(now);
        a.profile["inventory"] = join(entries, '#');
        return;
    }
    entries.push_back(std::to_string(item) + "," + std::to_string(count) + "," + std::to_string(now));
    a.profile["inventory"] = join(entries, '#');
}

// Creates an empty mailbox on first use, so callers need no check for a missing one. The reference
// is to the stored box, and changes through it last.
std::vector<MailRecord>& boxOf(GameState& state, const Account& a) { return state.social.mailboxes[a.userId]; }

// Sets the index and time itself, over whatever the caller put there. Indexes come from one
// counter for all mailboxes. The recipient is not looked up here: an unknown id would get a
// mailbox of its own, so callers pass the id of an existing account.
int64_t deliverMail(GameState& state, const std::string& to, MailRecord mail) {
    mail.index = state.social.nextMailIndex++;
    mail.time = serverNow(state);
    state.social.mailboxes[to].push_back(mail);
    return mail.index;
}

std::string publicRecord(const GameState& state, const Account& account) {
    const Profile& p = account.profile;
    auto power = splitText(text(p, "power"), ',');
    // Gives the three reads below an element each, however many values the profile holds; further
    // ones are dropped.
    power.resize(3);
    int64_t leader = leaderGeneral(p);
    // The order of the fields is the record's format, as they carry no names. An account without a
    // "lastSignIn" is shown with the current time.
    std::vector<std::string> f = {account.userId,
                                  text(p, "name"),
                                  std::to_string(number(power[0])),
                                  std::to_string(number(power[1])),
                                  std::to_string(number(power[2])),
                                  std::to_string(profileInt(p, "level")),
                                  std::to_string(generalPost(p, leader)),
                                  std::to_string(leader),
                                  std::to_string(profileInt(p, "lastSignIn", serverNow(state)))};
    return join(f, '%');
}

RouteReply chatSince(const ReceivedRequest& req, GameState& state, Account&) {
    int64_t since = number(param(req, "time"));
    std::vector<const ChatLine*> lines;
    // The bound is inclusive, so a line from the very second asked for is sent again. The pointers
    // refer into the stored chat and hold only while nothing is appended to it.
    for (const ChatLine& l : state.social.chat)
        if (l.time >= since) lines.push_back(&l);
    // Drops from the front, which keeps the newest lines: of 70 matches the first 20 go.
    if (lines.size() > kChatAnswerMax) lines.erase(lines.begin(), lines.end() - kChatAnswerMax);
    return ok(chatJson(lines));
}

RouteReply chatSend(const ReceivedRequest& req, GameState& state, Account& a) {
    std::string said = param(req, "text");
    if (said.empty()) return refuse(1);
    ChatLine line;
    line.index = state.social.nextChatIndex++;
    line.sender = a.userId;
    line.senderName = text(a.profile, "name");
    line.topGeneral = leaderGeneral(a.profile);
    line.level = profileInt(a.profile, "level");
    line.text = said;
    line.time = serverNow(state);
    state.social.chat.push_back(line);
    // Answers with the stored line in the same array form as chatSince, so the sender learns its
    // index and time.
    return ok(chatJson({&state.social.chat.back()}));
}

RouteReply mailboxSince(const ReceivedRequest& req, GameState& state, Account& a) {
    int64_t since = number(param(req, "time"));
    std::vector<std::string> records;
    for (const MailRecord& m : boxOf(state, a))
        if (m.time >= since) records.push_back(mailText(m));
    return ok(join(records, '%'));
}

RouteReply mailSend(const ReceivedRequest& req, GameState& state, Account& a) {
    std::string to = param(req, "to");
    auto recipient = state.accounts.find(to);
    if (recipient == state.accounts.end()) return refuse(1);
    MailRecord mail;
    mail.text = param(req, "text");
    mail.name = param(req, "name");
    if (mail.text.empty()) return refuse(2);
    // A '#' or '%' in the text or name would shift the fields of this mail, or split it in two,
    // when mailboxSince joins the box.
    if (mail.text.find_first_of(kRecordSeparators) != std::string::npos ||
        mail.name.find_first_of(kRecordSeparators) != std::string::npos)
        return refuse(3);
    if (!areFriends(a, to)) return refuse(4);
    // The sender is the requesting account's id, never a request parameter. No items are read from
    // the request either.
    mail.sender = a.userId;
    deliverMail(state, to, mail);
    return ok();
}

RouteReply mailDelete(const ReceivedRequest& req, GameState& state, Account& a) {
    int64_t index = number(param(req, "id"));
    auto& box = boxOf(state, a);
    // Looks only in the account's own box and takes unclaimed items away with the mail. An index
    // that matches nothing gets the same answer.
    box.erase(std::remove_if(box.begin(), box.end(), [index](const MailRecord& m) { return m.index == index; }),
              box.end());
    return ok(std::to_string(index));
}

RouteReply mailClaim(const ReceivedRequest& req, GameState& state, Account& a) {
    int64_t index = number(param(req, "id"));
    for (MailRecord& m : boxOf(state, a)) {
        // Only mail from sender "0" with items left can be claimed; other mail is passed over and
        // ends in the refusal below.
        if (m.index != index || m.sender != "0" || m.items.empty()) continue;
        int64_t now = serverNow(state);
        std::string reply = std::to_string(index) + "#0";
        // Items "80,5$501,2" in mail 7 book 5 gems and 2 of item 501, and the reply is
        // "7#0|5#80#5#<now>|5#501#2#<now>". A piece without a count books 0.
        for (const std::string& piece : splitText(m.items, '$', false)) {
            auto v = splitText(piece, ',');
            int64_t item = number(v[0]), count = v.size() > 1 ? number(v[1]) : 0;
            bookItem(a, item, count, now);
            reply += "|5#" + std::to_string(item) + "#" + std::to_string(count) + "#" + std::to_string(now);
        }
        // Emptying the items is what marks the mail as claimed: it stays in the box, but a second
        // claim no longer matches it.
        m.items.clear();
        return ok(reply);
    }
    return refuse(1);
}

RouteReply friendInvite(const ReceivedRequest& req, GameState& state, Account& a) {
    std::string to = param(req, "id");
    if (to == a.userId) return refuse(2);
    auto recipient = state.accounts.find(to);
    if (recipient == state.accounts.end()) return refuse(1);
    if (areFriends(a, to)) return refuse(3);
    inviteFriend(state, a, recipient->second);
    return ok();
}

// Does nothing when the two are friends or an invitation from the same sender is waiting, so
// callers may repeat it. Checking one friend list is enough, since accepting and deleting change
// both.
void inviteFriend(GameState& state, Account& from, Account& to) {
    if (areFriends(from, to.userId)) return;
    for (const MailRecord& m : boxOf(state, to))
        if (m.type == 1 && m.sender == from.userId) return;  // one invitation is waiting already
    MailRecord invitation;
    invitation.sender = from.userId;
    invitation.type = 1;
    deliverMail(state, to.userId, invitation);
}

RouteReply friendAccept(const ReceivedRequest& req, GameState& state, Account& a) {
    int64_t index = number(param(req, "id"));
    auto& box = boxOf(state, a);
    auto it =
        std::find_if(box.begin(), box.end(), [index](const MailRecord& m) { return m.index == index && m.type == 1; });
    if (it == box.end()) return refuse(2);
    // Copied because erasing the mail below destroys the original, while the id is still needed
    // for both lists and the answer.
    std::string inviter = it->sender;
    auto other = state.accounts.find(inviter);
    if (other == state.accounts.end()) return refuse(2);
    // Refused before the erase, so the invitation stays in the box until it is deleted.
    if (areFriends(a, inviter)) return refuse(1);
    box.erase(it);
    setFriend(a, inviter, true);
    setFriend(other->second, a.userId, true);
    return ok(inviter);
}

RouteReply friendDelete(const ReceivedRequest& req, GameState& state, Account& a) {
    std::string id = param(req, "id");
    setFriend(a, id, false);
    // The own list is cleaned first and in any case, so an id whose account no longer exists can
    // still be removed.
    auto other = state.accounts.find(id);
    if (other != state.accounts.end()) setFriend(other->second, a.userId, false);
    return ok(id);
}

RouteReply friendList(const ReceivedRequest&, GameState&, Account& a) { return ok(join(friendsOf(a), ',')); }

RouteReply strangerList(const ReceivedRequest&, GameState& state, Account& a) {
    std::vector<std::string> ids;
    for (const auto& [id, other] : state.accounts) {
        // Takes the first matches in the order of the account map, so repeated calls give the same
        // ids until accounts or friendships change.
        if (ids.size() >= kStrangersMax) break;
        if (id != a.userId && !areFriends(a, id)) ids.push_back(id);
    }
    return ok(join(ids, ','));
}

RouteReply playerSearch(const ReceivedRequest& req, GameState& state, Account& a) {
    std::string wanted = param(req, "str");
    std::vector<std::string> ids;
    // An empty search would be found in every name and list all accounts, so it gives an empty
    // answer. Otherwise the name must contain the text, with case counting.
    if (!wanted.empty())
        for (const auto& [id, other] : state.accounts)
            if (id != a.userId && text(other.profile, "name").find(wanted) != std::string::npos) ids.push_back(id);
    return ok(join(ids, ','));
}

RouteReply playerRecords(const ReceivedRequest& req, GameState& state) {
    std::vector<std::string> records;
    for (const auto& id : splitText(param(req, "id"), ',', false)) {
        auto it = state.accounts.find(id);
        // Unknown ids are left out without notice, so the answer may hold fewer records than were
        // asked for; only a request with no known id is refused.
        if (it != state.accounts.end()) records.push_back(publicRecord(state, it->second));
    }
    if (records.empty()) return refuse(1);
    // Records are joined by '^' because '%' already separates the fields inside each one.
    return ok(join(records, '^'));
}

}  // namespace devserver
