// The daily battles and the weekly event, from the player state: the day's
// boss challenge (a set of three bosses drawn by a seeded generator, the
// challenges used today and the bosses cleared), the purchase of event
// attempts, the event's ranking of the accounts, and what the battle routes
// book for pillage, challenge and event battles. Every daily count starts
// again at 05:00 server time (UTC+8).
//
// Profile keys: "challengeBosses" (ids joined by ','), "challengeCleared",
// "challengeUsed" (all three start again with the day, core/PlayerState.h),
// "challengeDraws" (draws made, the generator's position); "eventScore"
// (merit), "eventBest", "eventClears", "eventTriesBought", "pillageCount".
//
// Refusal codes:
//   "user/Createchallenge": 1 gems, 2 every challenge of the day used
//   "User/CreateChallengeBattle_Pve": 11 not a boss of today's set, 12 cleared, 13 no challenge left,
//     then those of "user/creatbattle_pve1"
//   "user/BuyWeekBattle": 1 the VIP level's purchases used, 2 gems
#pragma once

#include <string>
#include <vector>

#include "core/DevServer.h"

namespace devserver {

// The three bosses of a draw: type-4 stages in id order (easy to hard), picked by the seed and the draw number.
std::vector<int> drawBosses(const GameState& state, int64_t draw);

RouteReply challengeState(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply redrawChallenge(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply startChallengeBattle(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply buyEventAttempt(const ReceivedRequest& req, GameState& state, Account& account);
// "user/getuserranknum" and "user/getrank": the accounts with merit, best first.
RouteReply eventRank(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply eventRanking(const ReceivedRequest& req, GameState& state, Account& account);

// Booked by the battle routes: a started event battle counts one of the
// day's event battles; a won battle books a pillage run, a cleared boss, or
// the event's merit (the record "6#<id>#<merit>#<best>#0##<rank>" is
// added to the end reply, and the merit rewards the new total reaches).
void bookBattleStart(GameState& state, Account& account, int stageType);
void bookBattleEnd(GameState& state, Account& account, int stageId, int stageType, int killScore,
                   std::vector<std::string>& records);

}  // namespace devserver
