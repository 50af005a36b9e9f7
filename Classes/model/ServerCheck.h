// The client against the server: what the models hold compared, value by
// value, with the player's state as the local game server keeps it (its
// control route "__control/state?userid=N", on only where the server runs
// with its control routes). Both sides are put as pictures of "key value"
// lines (profile.money, item.<id>, general.<id>.level, legion.<n>,
// campaign.cleared, arena.fights, ladder.rank, task.<id>,
// expedition.<row>.<slot>, mail.<index> ...); every key whose values differ,
// or that one side has and the other has not, is a difference.
//
// An area the client does not hold yet (the arena's ladder before its page
// was opened, the tasks before their first login, the mailbox before its first
// poll) is left out of the comparison with a note, so that a script opens
// what it wants compared.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace servercheck {

// Values by key.
using Picture = std::map<std::string, std::string>;

// The server's lines: "<key> <value>", the key up to the first space, the
// value the rest of the line (a line ending in "\r" loses it). Empty lines
// are skipped; a line without a key, or a key given twice (the first stays),
// is logged with "@@ CHECK:" and skipped.
Picture parseState(const std::string& text);

// The area a key belongs to: the text before its first '.'.
std::string areaOf(const std::string& key);

struct ClientPicture {
    Picture values;
    std::set<std::string> areas;     // the areas the client holds
    std::vector<std::string> notes;  // the areas left out, and why
};

// The picture of the client's models.
ClientPicture clientPicture();

// The differences of the areas the client holds, in key order:
// "money: client 10, server 20", "item.130002: client 3, server none".
// A main task is compared by its being held (its progress is the game's own
// reading of the profile); the server's progress of one is not compared.
std::vector<std::string> compare(const ClientPicture& client, const Picture& server);

// Asks the server of the running game for the player's state, compares, and
// logs each difference and then "N differences" (all "@@ CHECK:" lines).
// done(the number of differences), or done(-1) when no player is signed in
// or no state came.
void checkAgainstServer(std::function<void(int differences)> done);

}  // namespace servercheck
