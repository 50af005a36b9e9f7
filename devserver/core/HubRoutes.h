// Routes of the hub's daily rewards and the gold mint, answered from the
// account's profile:
//   "signInDays"      the month's days "item,count,doubleVip,highlight"
//                     joined by '#' (the defaults below when absent)
//   "signInReceived"  days claimed this month
//   "signInToday"     today's claims: 0 none, 1 the single reward, 2 all
//   "signInDate"      the server day (05:00 UTC+8 to 05:00) of those claims;
//                     a new day starts with no claim, a month whose days are
//                     all claimed starts again at the first
//   "mintTimes"       today's mints; "mintSeed" the seed of the critical
//                     multipliers (xorshift32; 1 when absent), stored back
//                     after every mint, so a scenario fixes the outcomes
//   "energy", "energyClaimsLeft", "nextEnergyTime"  the free energy claims
//
// "User/GetEveryDay" grants the current day's reward (double days grant it
// again once the VIP level reaches the day's): refusals 1 no day left, 2
// claimed in full, 3 the VIP level is below the day's double level.
// "user/GoldToCash" makes "count" (1-10) mints at the prices and yields of
// the uses after today's, each critical with a multiplier of 1, 2, 5 or 10:
// refusals 1 not enough gems for them all, 2 no use left today of the VIP
// level's "BuyCash", 3 a bad count. "user/GetEn": refusals 1 none left, 2
// too early, 3 the energy is 600 or more.
#pragma once

#include <cstdint>

#include "core/DevServer.h"

namespace devserver {

RouteReply signInDays(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply signInCount(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply signInClaim(const ReceivedRequest& req, GameState& state, Account& account);
// The most gold-mint uses one request may ask for ("count").
constexpr int64_t kMintsAtOnce = 10;
RouteReply goldMint(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply claimFreeEnergy(const ReceivedRequest& req, GameState& state, Account& account);

// The mint's price and yield of the n-th use of the day (n from 1).
int64_t mintGems(int64_t n);
int64_t mintCopper(int64_t n, int64_t level);

}  // namespace devserver
