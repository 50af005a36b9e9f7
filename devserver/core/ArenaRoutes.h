// Arena routes: a rank ladder of the accounts and generated opponents, the
// battles of a day and their cool-down, purchases, points and their rewards,
// reports for both sides of a fight, and "User/PVPBattle", which fights the
// attacker's attack team against the defender's defence team by the server's
// own rule and answers with the replay script. devserver/README.md writes the
// rule down.
//
// Refusal codes:
//   "User/PVPBattle": 1#<next battle> cooling down, 2#<battles left> none left, 3#<opponents> the attacker's
//                     rank changed, 4#<opponents> the opponent's rank changed, 5 no such opponent or a team
//                     that is not complete
//   "User/BuyPvP_CoolDown": 1 no cool-down, 2 gems
//   "User/BuyPvPCount": 1#<gems> gems, 2#<bought> the VIP level's limit
//   "User/ResetOpponent": 2 gems
//   "User/GetPvPPointItem": 1#<points> too few points, 2#<claimed> taken already or out of order
#pragma once

#include "core/DevServer.h"

namespace devserver {

RouteReply arenaInfo(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply arenaBattle(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply arenaClearCoolDown(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply arenaBuyBattle(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply arenaResetOpponents(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply arenaRanking(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply arenaReports(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply arenaPointReward(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
