// The player's state as the server keeps it, in plain lines for tools that
// compare it with a client ("GET /__control/state?userid=N"). One line per
// value, "<key> <value>", the key without spaces, the value the rest of the
// line; lines sorted by key:
//
//   profile.name <name>            profile.level, .exp, .money, .gems, .energy,
//   profile.vipLevel N             .vipPoints, .arenaCurrency
//   item.<id> <count>              every inventory entry above 0
//   general.<id>.level N           .post, .rarity, .fitted (six flags joined by ','),
//                                  .bonus (attack,defence,hp of the fitted pieces)
//   legion.focus N                 legion.<0..4> <units joined by ','>
//   campaign.cleared <ids>         campaign.medals <ids> (ascending, joined by ',')
//   arena.fights N                 arena.wins N
//   ladder.rank N                  .best, .points, .claimed, .left: once the
//                                  account stands on the arena's ladder
//   task.<id> <progress>           every task held
//   expedition.<row>.<slot> <expedition>,<general>,<end>
//   mail.<index> <type>,<sender>,<items>
//
// Reading it changes nothing (no daily roll-over, no offers drawn).
#pragma once

#include <string>

#include "core/GameState.h"

namespace devserver {

// The lines of the account; false when no account has that user id.
bool writeStateReport(const GameState& state, const std::string& userId, std::string& out);

}  // namespace devserver
