// A game client signed in to an in-process local game server: the server
// list that names it, the account's values on the server, the login through
// the profile request, and waiting for the requests a step sends.
#pragma once

#include <map>
#include <string>

#include "core/DevServer.h"

namespace testsupport {

// Starts the server on a free port with the state, makes it the only realm
// of the server list in `folder` (first among the search paths), and stores
// the account's credentials as the client's own. False when the server did
// not start.
bool serveAccount(devserver::Server& server, const devserver::GameState& state, const std::string& folder,
                  const std::string& userId, const std::string& password);
// Resets the game and the engine, so that the client's connections close,
// then stops the server (which would otherwise wait for them).
void stopServing(devserver::Server& server);

// Gives the account these values (login record keys) on the server.
void setAccountProfile(devserver::Server& server, const std::string& userId,
                       const std::map<std::string, std::string>& values);
std::string accountProfile(devserver::Server& server, const std::string& userId, const std::string& key);

// Sends the profile request with the stored credentials and pumps frames
// until it and the requests that follow it have been answered; false when no
// answer came or the login failed.
bool logIn();

// Pumps until nothing is pending in the request layer and `path` has seen
// `count` requests; false on the real-time bound.
bool waitForRequests(const devserver::Server& server, const std::string& path, size_t count);

}  // namespace testsupport
