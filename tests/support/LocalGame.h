// What the fixtures of a client on an in-process local game server share:
// the server started with the texts in their Chinese source (so that cases
// name them), waiting for transfers with small frames, requests sent as the
// account's own client, the parameters the server received, and nodes found
// and tapped by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "engine/engine.h"

namespace testsupport {

// Frames pumped while a transfer runs move the game's timers only a little,
// so that no poll timer fires while a test waits for an answer.
constexpr float kWaitFrame = 1e-4f;

// The new-guest scenario's state with one account of its profile and the
// server's clock fixed at `now`; false, with the reason, when the scenario
// did not load.
bool newGuestState(devserver::GameState& state, const std::string& userId, const std::string& password, long now,
                   std::string* error);

// Starts the server with the state (serveAccount), chooses the Chinese texts
// and leaves the test folder and the sample tables as the only search paths;
// the server list is read again. False when the server did not start.
bool serveInChinese(devserver::Server& server, const devserver::GameState& state, const std::string& folder,
                    const std::string& userId, const std::string& password);

// Pumps small frames until no transfer and no request is in flight; false on
// the real-time bound.
bool settleTransfers();
// The same, once `path` has seen `count` requests.
bool waitForRoute(const devserver::Server& server, const std::string& path, size_t count);

// A request of the account as its own client sends it; the reply body.
std::string postAs(const devserver::Server& server, const std::string& userId, const std::string& password,
                   const std::string& path, const std::map<std::string, std::string>& params = {});

// The decoded parameters of the requests to a path, without the account's.
std::vector<std::map<std::string, std::string>> paramsSentTo(const devserver::Server& server, const std::string& path);
// The values of one parameter in the requests to a path, in order ("(none)" where it is missing).
std::vector<std::string> sentParams(const devserver::Server& server, const std::string& path, const std::string& key);

// The node of a name path ("slot0/choose": each name below the one before,
// depth first) below `root`, or null, as the input scripts find it.
engine::Node* findPath(engine::Node* root, const std::string& names);
// Taps the middle of a node's content (a touch area), wherever it stands, as
// the input scripts tap it.
void tapMiddle(engine::Node* node);
// The top window of the window manager's current scene, or null when that is `hub`.
engine::Layer* topWindowAbove(const engine::Layer* hub);

}  // namespace testsupport
