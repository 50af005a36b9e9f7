// Routes of the counselor and strategy loadout, answered from the account's
// profile: "currentLoadout" (the current counselor's item id) and "loadouts"
// (one "counselor,s1,s2,s3,s4" text per counselor, joined by '#'). A
// counselor's item value names his exclusive strategy and then one
// restriction per open slot (0 any strategy, 1 to 5 the strategies of that
// display type, the first field of a strategy's item value).
//
//   "user/ChangeStaff" {"id"}          makes a held counselor current (an empty loadout when he has
//                                      none yet): 1#<id>; refusal 1 not a counselor held
//   "user/EditStaff" {"id", "list"}    stores the four slot strategies (0 empty) of the current
//                                      counselor: 1#<id>,<s1>,<s2>,<s3>,<s4>; refusals 1 not the current
//                                      counselor, 2 not four whole numbers, 3 a strategy not held,
//                                      4 a strategy in a closed slot or of a kind its slot does not take
#pragma once

#include "core/DevServer.h"

namespace devserver {

RouteReply changeCounselor(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply editLoadout(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
