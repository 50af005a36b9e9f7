// The arena's team saves, answered from the account's profile: a team is
// stored only when each of its five positions holds one of the player's
// generals ("generals") and a poker-skill item (type 21) the player holds, and
// none of them twice. "arenaAttackTeam" and "arenaDefenceTeam" keep five
// "general,skill" joined by '#'.
//
// A refusal is a text that the client shows as it stands: "0#<text>".
#pragma once

#include "core/DevServer.h"

namespace devserver {

RouteReply saveArenaTeam(const ReceivedRequest& req, GameState& state, Account& account, const char* profileKey);

}  // namespace devserver
