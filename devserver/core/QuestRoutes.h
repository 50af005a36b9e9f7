// Expeditions, tasks and timed events, answered from the account's profile
// and the tables (BattleTables: expedition ids, VIP rows, unlock levels, task
// and event rows).
//
// Expeditions. Profile "expedition": four rows joined by '|', slots by '#',
// a slot "id$0$nation$item,count,bonus$item,count,bonus$general$end"; absent
// or empty, "user/getexpedition" seeds three offers per row from the
// account's "expeditionSeed" (a xorshift32 state, 1 when absent). Profile
// "expeditionResets": the refreshes used today. Durations 1, 4, 8, 12 hours.
//   "user/getexpedition"                the state
//   "user/resetexpedition" {type, buy}  new offers for the row's idle slots
//                                       (running ones stay): 1#<gems>#<used>#<slot>#...;
//                                       refusals 1 row, 2 no free refresh left (buy 0), 3 gems (buy 1)
//   "user/expedition" {type, index, id, general}  sends a general: 1#<end>#<general>; refusals 1 no such
//                                       slot, 2 slot busy, 3 general not held or away, 4 dispatch limit
//                                       (the VIP row's generals + 2, + 1 from unlock row 11's level)
//   "user/cancel_expedition" {type, index, id}    the slot idle again: 1#<slot>; refusal 1 not running
//   "user/end_expedition" {type, index, id}       books the rewards (the bonus counts when the seeded
//                                       flag is 1) and puts a new offer in place: 1#<slot>#<flag>;
//                                       refusal 1 not finished
//
// Tasks. Profile "tasks" (login field 26): ";id,progress#id,progress". A won
// battle counts for daily types 3 and 12, a recruiting draw for type 6, a
// trained level for type 11, a gold-mint use for type 10; each count is
// pushed to the account as "1#<id>,<progress>".
//   "user/questcompleted", "user/dayquestcompleted" {id}  books the loot and
//                                       holds the follow-up ("next", main tasks): 1#<next>;
//                                       refusals 1,<progress> not done, 2 not held
//
// Timed events. Profile "timedEvents" (login field 31): "events;task,progress#...;finished".
//   "user/getEventInfo"                 the state
//   "user/eventcompleted" {id}          books the loot: 1#0|5#<item>#<count>#<time>#0...;
//                                       refusals 2 the task's event is not running, 1 not done, 3 claimed
#pragma once

#include <cstdint>

#include "core/DevServer.h"
#include "core/GameState.h"

namespace devserver {

RouteReply expeditionState(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply expeditionRefresh(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply expeditionStart(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply expeditionCancel(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply expeditionEnd(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply taskClaim(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply eventState(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply eventClaim(const ReceivedRequest& req, GameState& state, Account& account);

// What the player did that daily tasks count.
enum class TaskAction { BattleWon, Draw, Training, GoldMint };
// Counts `times` of an action on the account's daily tasks of its kinds and
// queues their pushes.
void countTaskAction(const GameState& state, Account& account, TaskAction action, int64_t times = 1);
// Sets an event task's progress on the account and queues its push "3".
void pushEventProgress(Account& account, int taskId, int64_t progress);

}  // namespace devserver
