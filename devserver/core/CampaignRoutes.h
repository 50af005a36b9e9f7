// The campaign's sweep, answered from the account's profile: "medals" (the
// stages whose medal is won, joined by ','), "level", "vipLevel", "energy",
// "eliteRuns" and "pillageCount" (the day's runs), and the tables' sweep
// rules (BattleTables: the sweep's open level, the VIP levels that allow
// repeated sweeps, the runs a day).
//
// "User/MopUp" {"id", "count"}: replays stage "id" "count" times (1 to 10),
// each round spending the stage's energy and bringing its "Loot1": the money
// (10) and experience (20) of the row every round, each other item of the row
// when the seeded generator draws it (GameState::sweepSeed). Experience
// raises the level as a battle's does; an elite stage counts the rounds in
// the day's elite runs, a pillage battle in the day's pillage runs. Answer,
// split on '$' as the client reads the whole reply:
//   1#<count>$<round>|5#<item>#<count>#0#0|...$...$<level>#<exp>#<energy>#<money>
// one field per round (headed by its number), then the totals after the sweep.
//   Refusals: 1 the stage's medal is not won, 2 a repeated sweep below the
//   VIP level that allows it, 3 no stage or one that cannot be swept (only
//   normal, pillage and elite stages can), 4 a level below the sweep's open
//   level or a count outside 1 to 10, 5 energy for fewer runs, 6 fewer
//   pillage runs left today, 7 fewer elite runs left today.
#pragma once

#include "core/DevServer.h"

namespace devserver {

RouteReply sweepStage(const ReceivedRequest& req, GameState& state, Account& account);

}  // namespace devserver
