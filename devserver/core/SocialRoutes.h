// Routes of world chat, mail and friends, answered from the shared social
// world (core/SocialState.h) and the accounts' friend lists.
//
//   "User/getMessage" {"time"}      the room's messages sent at or after "time" (at most 50): a JSON array
//   "User/SendMessage" {"text"}     adds the player's message: the array of that message; refusal 1 empty text
//   "User/GetMail" {"time"}         the mails of the player's box sent at or after "time", joined by '%':
//                                   index#name#text#sender#type#time#items (items "id,count" joined by '$')
//   "User/SendMail" {"text","name","to"}  a mail to a friend: 1#; refusals 1 no such player, 2 empty text,
//                                   3 a separator ('#', '%') in the text or name, 4 not a friend
//   "User/DelMail" {"id"}           deletes a mail of the box: 1#<id>
//   "User/get_mail_item" {"id"}     claims a system mail's items once, booked on the account:
//                                   1#<id>#0|5#<item>#<count>#<time>|...; refusal 1 nothing to claim
//   "User/SendFriend" {"id"}        an invitation (a type-1 mail) to the player: 1#; refusals 1 no such
//                                   player, 2 oneself, 3 already friends
//   "User/addFriend" {"id"}         accepts the invitation mail "id": both become friends, the mail goes:
//                                   1#<inviter>; refusals 1 already friends, 2 no such invitation
//   "User/DelFriend" {"id"}         ends the friendship on both sides: 1#<id>
//   "User/getfirned"                the player's friend ids joined by ','
//   "User/RefashFirend"             up to 10 other players who are not friends, ids joined by ','
//   "User/SearchFriend" {"str"}     other players whose name contains "str", ids joined by ','
//   "User/GetPlayerInfo" {"id"}     public records of the listed ids (joined by ','), joined by '^':
//                                   id%name%attack%defence%hp%level%post%leader%lastSignIn; refusal 1 none known
//
// A player's record takes its power parts from the profile's "power"
// ("attack,defence,hp"), its leader from the first position of the focused
// legion, the post from that general's record and the last sign-in from the
// last "User/GetInfo" ("lastSignIn").
#pragma once

#include "core/DevServer.h"

namespace devserver {

RouteReply chatSince(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply chatSend(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply mailboxSince(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply mailSend(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply mailDelete(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply mailClaim(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply friendInvite(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply friendAccept(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply friendDelete(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply friendList(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply strangerList(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply playerSearch(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply playerRecords(const ReceivedRequest& req, GameState& state);

// A friend invitation from `from` to `to` (both accounts), as
// "User/SendFriend" leaves it: none while they are friends, one while one is
// waiting already.
void inviteFriend(GameState& state, Account& from, Account& to);

// Puts a mail into the box of `to` with the next index and the server's
// time; returns the index.
int64_t deliverMail(GameState& state, const std::string& to, MailRecord mail);

// Books an item on the account: the currencies (10 money, 20 experience,
// 30 energy, 80 gems, 81 battle money) on their counters, anything else in
// the inventory ("id,count,time" joined by '#').
void bookItem(Account& a, int64_t item, int64_t count, int64_t now);

// The account's public record (see above).
std::string publicRecord(const GameState& state, const Account& account);

}  // namespace devserver
