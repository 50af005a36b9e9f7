// Helpers the routes share to read and change the player state: the server
// clock, the account a request's credentials name, new accounts, and the
// numbers kept as profile texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "core/GameState.h"

namespace devserver {

// Seconds since the epoch: the scenario's fixed clock, else the real one.
int64_t serverNow(const GameState& state);

// The account whose "userid" and "pwd" the request carries, or null. Its
// daily counts are those of today (rollOverDay).
Account* authenticate(GameState& state, const ReceivedRequest& request);

// A new account with the next user id, a fresh random password, a copy of
// the new-player profile and the push records every account starts with.
Account& createAccount(GameState& state, const std::string& deviceId);

// A profile number; a missing or malformed value reads as `fallback`.
int64_t profileInt(const Profile& profile, const std::string& key, int64_t fallback = 0);
void setProfileInt(Profile& profile, const std::string& key, int64_t value);

// A whole decimal integer (an optional sign, digits, nothing else) within
// [lo, hi]; false for anything else, `out` unchanged.
bool boundedInt(const std::string& text, int64_t lo, int64_t hi, int64_t& out);
// a + b, held at the limits of 64 bits instead of wrapping.
int64_t addCapped(int64_t a, int64_t b);
// a x b into `out`; false, `out` unchanged, when it does not fit in 64 bits.
bool multiplyChecked(int64_t a, int64_t b, int64_t& out);

// A decoded request parameter; "" when absent.
std::string param(const ReceivedRequest& request, const std::string& key);
// Pieces of a record text between separators. With `keepEmpty`, empty pieces
// stay (a trailing separator gives a last empty piece); without, they go.
std::vector<std::string> splitText(const std::string& text, char sep, bool keepEmpty = true);

// The count of one battle in a "battleId,count#..." record (the elite runs
// and resets of the day); 0 when absent. withBattleCount gives the record
// with that battle's count set (added when absent).
int64_t battleCount(const std::string& record, const std::string& battleId);
std::string withBattleCount(const std::string& record, const std::string& battleId, int64_t count);

// The server's day of the daily counts: days change at 05:00 server time
// (UTC+8), whatever the zone the server runs in.
int64_t countsDay(int64_t now);
// A request of a new day sets the account's daily counts back to nothing
// (energy purchases, gold mint uses, weekly-event clears and attempts bought,
// elite runs and resets, pillage runs); the day is kept as "countsDay". An
// account without a day starts counting today with what it has.
void rollOverDay(const GameState& state, Account& account);

// A success "1#<payload>" and a refusal "0#<code>".
RouteReply ok(const std::string& payload = "");
RouteReply refuse(int code);

// The account's login record: its profile with the user id and the server's
// clock filled in.
std::string loginRecordFor(const GameState& state, const Account& account);

}  // namespace devserver
