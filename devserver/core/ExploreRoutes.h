// Routes of the recruiting draws ("explore"), answered from the account's
// profile:
//   "explorePool1".."explorePool3"  the items a draw of that kind picks from,
//                                   "id,count" joined by '#' (defaults below);
//                                   the first four form the kind's preview,
//                                   generals flagged
//   "exploreSeed"                   the seed of the draws (xorshift32; 1 when
//                                   absent), stored back after every draw, so
//                                   a scenario fixes what is drawn
//   "exploreUsed"                   per kind "used,nextFree,0,counter" joined
//                                   by '#' (counter: draws left before the
//                                   tenth, shown plus one; 9 at the start)
//   "explorePrices"                 per kind "price,price10" joined by '#'
//   "exploreDiscountCount", "exploreDiscountTime", "exploreDiscount"
//                                   the ten-draw discount of kind 2: it runs
//                                   while its time lies ahead and its count is
//                                   0; the price is price10 x (discount / 10),
//                                   truncated
//
// Kind 1 is paid in money and has five free draws (600 s apart), kind 2 in
// gems with one free draw a day (82800 s), kind 3 in gems with none. A single
// draw with "free" 1 uses a free draw; a ten-draw is always paid, at the
// price the client sends, which must be the price the server expects. A
// general drawn that the account already holds comes as ten of its fragments,
// with the general's id as the alternative id.
//
// Refusal codes of "User/explore" and "User/explore10": 1 not enough money or
// gems, 2 free draws used up, 3 free draw cooling down, 4 bad kind or price.
#pragma once

#include <cstdint>

#include "core/DevServer.h"

namespace devserver {

// price10 x (discount / 10), in double precision and truncated toward zero.
int64_t discountedPrice(int64_t price10, const std::string& discount);

RouteReply exploreState(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply exploreOnce(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply exploreTen(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
