// Routes of the legions, answered from the account's profile: "legions" (the
// legion texts joined by '#'; a legion is five positions joined by '$', each
// "general,troop,troop,troop", 0 for an empty slot) and "focusLegion".
//
// "User/EditBattleArray" {"id", "info"}: "info" names the five generals of
// legion "id" (0-4), joined by '$', 0 for an empty position. The server keeps
// each general with his three following troops (the general table's
// "TroopList"; none without the tables) and answers "1#".
//   Refusals: 1 bad id, 2 "info" is not five whole numbers, 3 not a general
//   the inventory holds (with the tables loaded, one the general table
//   knows), 4 a general in two positions.
// "User/ChangeBattleArray" {"id"}: focuses legion "id" (0-2): "1#<id>".
//   Refusal: 1 bad id.
#pragma once

#include "core/DevServer.h"

namespace devserver {

RouteReply editLegion(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply chooseLegion(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
