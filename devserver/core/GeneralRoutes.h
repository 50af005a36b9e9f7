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
//   "user/skilllevelup": 1 no such general, 2 skill index or skill still locked,
//                        5 books not held, 6 not a book, 7 skill at its top level
//   "User/Exchange": 1 no such recipe, 2 materials missing (a recipe's money,
//                    item 10, is the profile's money; a general card gained
//                    also adds the general's record at level 1 and its
//                    starting official rank)
//
// Skill records ("skills": "id,l0,e0,l1,e1,l2,e2,l3,e3" joined by '#') hold a
// stored level and experience per skill; a skill's top level is 5 x (P + 1)
// for skills 0 and 1, 5 x (P - 3) for skill 2 and 5 x (P - 7) for skill 3 at
// official position P, and a level takes "skillExp" of the skill's index.
//
// With the game's tables loaded, a fitted piece adds its attack, defence and
// hit points to the record's sums, and a rarity step takes the general's
// fragments ("fragsNeededToBreak" at the rarity before the step).
#pragma once

#include "core/DevServer.h"

namespace devserver {

// How many of an item the account's inventory holds (0 when none); money
// (item 10) is the profile's money.
int64_t heldCount(Account& account, int64_t item);

// The server's training price of one level k.
int64_t trainingPrice(int64_t k);

// Adds `count` of an item to the inventory (a new entry at `now` when none is
// held); a general card gained also adds the general's record at level 1.
void grantItem(const GameState& state, Account& account, int item, int64_t count, int64_t now);
// The held count of an item; 0 when none is held.
int64_t heldItems(Account& account, int item);

RouteReply trainGeneral(const ReceivedRequest& req, GameState& state, Account& account, int levels);
RouteReply promoteGeneral(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply fitPiece(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply fitAllPieces(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply raiseRarity(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply levelSkill(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply exchangeItems(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
