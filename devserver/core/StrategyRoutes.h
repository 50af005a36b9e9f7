// Strategy routes: the in-battle strategies of the running battle, charged to
// its SP, with the effect computed from the strategy item's effect type.
//
//   "user/Sp" {"itemid","list","num"}   a strategy use on the hand cards of "list" (indexes joined by ','):
//       1#<cost>#<item>#<effect type>#<effect data>, the data by effect type:
//       10, 30-33  new cards for the listed cards: hand positions joined by ',', '^', the new cards
//                  "troop,general,value,0" joined by '$' (the hand drops the old cards, appends the
//                  new ones and is numbered again in its order, as the client does)
//       17, 35     the listed cards' values moved by "num" (kept within 1..13): "index,value" joined by '$'
//       36         the listed cards, played by the client at once
//       34         three offered cards "troop,general,value,0" joined by '$', kept for "user/end_wait"
//       others     nothing
//   "user/Sp" {"itemid","enemy","friend"}   the friend assist: the friend's leading general strikes
//       the enemy slot "enemy" (or the first one alive): 1#<cost>|<attack script>; the strike leaves
//       the enemy at least 1 HP, so that waves end on the player's rounds
//   "user/end_wait" {"index_list","change_list"}   takes the offered cards of "change_list" (offer
//       positions) in place of the hand cards of "index_list" (indexes; empty: the lowest ranked
//       cards): the hand cards "index#troop,general,value,0" joined by '$'
//
// Refusal codes of "user/Sp": 1 no such item (the friend assist: already used in this battle),
// 2 no battle, 3 the item is no strategy, 4 too little SP, 5 not a friend of the player (or one
// without a legion), 6 listed cards not in the hand. Of "user/end_wait": 1 no battle, 2 nothing
// offered, 3 positions or indexes that do not fit. Scripted replies (Server::queueReply) take
// precedence, as for every route.
#pragma once

#include "core/DevServer.h"

namespace devserver {

RouteReply useStrategy(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply endWait(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
