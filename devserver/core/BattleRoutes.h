// Battle routes: the server deals cards from the account's focused legion,
// rates the cards played each round by its own rule and answers with attack
// scripts. devserver/README.md writes the rule down.
//
// Refusal codes:
//   "user/creatbattle_pve1": 1 a battle is still open, 2 no such stage or no legion, 5 energy (then the energy),
//     6 the day's event battles used
//   "user/battle_pve1": 1 no battle, 2 not the current round, 3 cards not in the hand, 4 the battle is over
//   "user/endbattle": 1 no battle won
//   "user/getscores", "user/cancelbattle1": 1 no battle
#pragma once

#include "core/DevServer.h"

namespace devserver {

RouteReply createBattle(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply fightRound(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply cancelBattle(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply battleScores(const ReceivedRequest& req, GameState& state, Account& account);
RouteReply endBattle(const ReceivedRequest& req, GameState& state, Account& account);
// "user/UpdateTutorial": stores the finished tutorial ids ("text"); the first
// report of the guide that starts the tutorial battle books what the
// tutorial's end screen books on the client (the stage's energy, and the
// money and experience of its rewards).
RouteReply reportTutorial(const ReceivedRequest& req, GameState& state, Account& account);
// "User/GetBattle": the running battle as the 29-field resume text, or "0#0".
RouteReply openBattle(const ReceivedRequest& req, GameState& state, Account& account);

// The server's rating of the cards played (values 1 Ace .. 13 King): the hand
// type and the positions of the cards that count.
struct Rating {
    int type = 0;
    std::vector<size_t> counted;
};
Rating rateCards(const std::vector<int>& values);
// A card value's rank (the Ace 14) and a hand type's damage percent.
int rankOf(int value);
int typePercent(int type);

// Books a reward as the client's inventory books it: money (10), energy (30),
// troops (40), gems (80), arena currency (81) and cost (82) on their
// counters, experience (20) through addExperience, anything else in the
// inventory (a general card also as the general's record).
void bookReward(const GameState& state, Account& account, int item, int64_t count, int64_t now);

// Books experience gained on the profile ("level", "exp"): while it reaches
// the next level's need the level rises, the energy cap ("maxEnergy") follows
// the level and the energy gains the rise's amount, as the client's player
// model counts them.
void addExperience(Profile& p, const BattleTables& tables, int64_t count);
// What the strategy routes share with the battle: the next card of the
// battle's deal (index 0), a card's "troop,general,value" text, the focused
// legion's units (each position's general with his own card, then his
// troops) and the first enemy slot still alive (-1 none).
ServerCard dealCard(ServerBattle& b);
std::string cardText(const ServerCard& c);
std::vector<std::pair<int, int>> legionUnits(const Profile& p);
int lowestAlive(const ServerBattle& b);

}  // namespace devserver
