// Routes of a general's development, answered from the account's profile:
// the general records ("generals": "id,level,post,f0..f5,eAtk,eDef,eHp,rarity"
// joined by '#') and the inventory ("inventory": "id,count,time" joined by '#').
//
// Refusal codes:
//   "User/lvup", "User/maxlvup": 1 no such general, 2 money, 3 at the account level
//   "User/general_lvup": 1 no such general, 2 highest rank, 3 pieces missing
//   "user/equip_general": 1 no such general, 2 bad slot, 3 slot fitted, 4 piece not held
//   "user/equip_all": 1 nothing could be fitted
//   "user/GeneralRarityUp": 1 no such general, 2 highest rarity, 3 fragments missing
//
// With the game's tables loaded, a fitted piece adds its attack, defence and
// hit points to the record's sums, and a rarity step takes the general's
// fragments ("fragsNeededToBreak" at the rarity before the step).
#pragma once

#include "core/DevServer.h"

namespace devserver {

// The server's training price of one level k.
int64_t trainingPrice(int64_t k);

RouteReply trainGeneral(const ReceivedRequest& req, GameState& state, Account& account, int levels);
RouteReply promoteGeneral(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply fitPiece(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply fitAllPieces(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply raiseRarity(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
