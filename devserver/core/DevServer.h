// The local game server: a real HTTP server on loopback that answers the
// game's requests from a route table and an in-memory game state, and lets
// tests script replies and read back the requests it received.
//
// Replies follow the game's protocol: a status character, '#', a payload.
// Scripted replies (queued per path) take precedence over everything, one
// per request, in the order queued; then routes added by tests, then the
// scenario's fixed replies, then the route table. A scripted reply can also delay the
// answer, answer with another HTTP status, drop the connection in the
// middle of the answer, or hold the answer back until the test lets it go
// (a reply that never comes, as far as the client can tell). One that runs
// the request first puts its fault on the real answer: the request is
// booked, and the answer is lost or replaced.
//
// A request that carries a "key" is answered once: a resend of it (same
// path, body and key, core/ResendMemory.h) gets the kept answer.
//
// The same controls are reachable over HTTP under "/__control/" (a prefix the
// game never uses) when the server is started with them on
// (ServerOptions::controlRoutes; hollin-devserver --control), for runs where
// the server is a separate process:
//   POST /__control/queue     path, body, status, delay_ms, drop, hang, run   (form;
//                             status 100 to 599, delay_ms 0 to 600000,
//                             anything else is answered with HTTP 400)
//   POST /__control/release   let every held answer go
//   POST /__control/reset     forget scripted replies and received requests
//   GET  /__control/requests  one line per request: path TAB raw body, with
//                             passwords and purchase data masked
//   GET  /__control/state?userid=N  the player's state in plain lines
//                             (core/StateReport.h); 404 for no such account
//
// A fault run (ServerOptions::faultEvery, hollin-devserver --fault-every N)
// answers every n-th new request of the game HTTP 500 once, after booking it.
// Off, every path under the prefix is answered with HTTP 404.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/GameState.h"
#include "core/HttpLimits.h"
#include "core/ResendMemory.h"

namespace devserver {

class HttpServer;

struct ReceivedRequest {
    std::string method;
    std::string path;                           // without the leading '/'
    std::map<std::string, std::string> params;  // decoded form parameters (body, then query)
    std::string rawBody;
    std::string query;  // the raw query of the URL, after '?'
    // The body's length as received; the request log keeps only the start of
    // a long body (and of its parameters).
    size_t bodySize = 0;
};

struct ScriptedReply {
    std::string body;
    int httpStatus = 200;
    int delayMs = 0;
    bool drop = false;  // send the headers and the body, then close before the promised rest
    bool hang = false;  // hold the answer until releaseHeldReplies() or stop() (at most a minute)
    // Run the request first, as if nothing was scripted (it is booked, and
    // its answer kept for a resend); then the fault above meets the real
    // answer: `drop` cuts that answer off mid-body, a status other than 200
    // goes out with `body` instead of it.
    bool run = false;
};

// What a route answers: the reply body, or an HTTP status with an empty body.
struct RouteReply {
    std::string body;
    int httpStatus = 200;
};

using RouteHandler = std::function<RouteReply(const ReceivedRequest&, GameState&)>;

struct Route {
    const char* path;
    const char* summary;
    RouteHandler handler;
};

struct ServerOptions {
    // The "/__control/" routes over HTTP (the in-process controls are always there).
    bool controlRoutes = false;
    // The request log keeps this many recent requests, each body (and its
    // parameters) cut after `requestLogBodyBytes`.
    size_t requestLogEntries = 4096;
    size_t requestLogBodyBytes = 4096;
    ResendLimits resends;
    HttpLimits http;
    // A fault run: every n-th request that carries the request layer's key
    // (counting first sends only; a resend is answered from the resend
    // memory and not counted) is run and booked, and then answered HTTP 500
    // instead, so that only its resend gets the kept answer. 0: none.
    int faultEvery = 0;
    // The clock of the resend memory (tests); empty: the steady clock.
    std::function<ResendMemory::Clock::time_point()> clock;
};

class Server {
public:
    explicit Server(GameState state = {}, ServerOptions options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread; the
    // answers kept for resends are forgotten.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>/": the base URL the game puts paths after.
    std::string baseUrl() const;

    void queueReply(const std::string& path, ScriptedReply reply);
    void queueReply(const std::string& path, const std::string& body) { queueReply(path, ScriptedReply{body}); }
    void clearScriptedReplies();
    size_t scriptedRepliesLeft(const std::string& path) const;
    // Lets every answer held by a hanging scripted reply go out now; returns
    // once each of them has left its hold (heldReplies() no longer counts it).
    void releaseHeldReplies();
    // Answers held at the moment.
    size_t heldReplies() const;

    // The request log: the most recent requests received, oldest first.
    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requestsTo(const std::string& path) const;
    size_t requestCount() const;
    void clearRequests();

    // Runs fn with the game state locked.
    void withState(const std::function<void(GameState&)>& fn);

    // Extra or replacing routes (tests); the built-in table stays otherwise.
    void addRoute(const std::string& path, RouteHandler handler);

    // How many answers the resend memory keeps for the account ("" for requests of no account).
    size_t keptAnswers(const std::string& userId) const;

private:
    void handle(const std::string& method, const std::string& path, const std::string& query, const std::string& body,
                int& status, std::string& reply, bool& drop);
    bool handleControl(const std::string& path, const std::string& method, const std::string& query,
                       const std::string& body, int& status, std::string& reply);
    // The answer of the routes (with the resend memory); the state is locked.
    // `fresh` (when given) tells whether it was run now and kept for a resend.
    RouteReply answer(const ReceivedRequest& req, const RouteHandler& extra, bool* fresh = nullptr);
    void logRequest(const ReceivedRequest& req);

    const ServerOptions options_;
    std::unique_ptr<HttpServer> http_;
    std::thread thread_;
    int port_ = 0;
    // Waits for releaseHeldReplies() or stop(), at most a minute.
    void holdReply();

    mutable std::mutex mutex_;
    // Ends scripted delays and held replies when the server stops, and wakes
    // held replies on a release.
    std::condition_variable stopped_;
    unsigned releases_ = 0;
    size_t held_ = 0;
    // The answers held, by the release count at which their hold began; a
    // release waits on unheld_ until none from before it is left.
    std::map<unsigned, size_t> heldSince_;
    std::condition_variable unheld_;
    bool stopping_ = false;
    GameState state_;
    std::map<std::string, std::deque<ScriptedReply>> scripted_;
    std::deque<ReceivedRequest> received_;
    ResendMemory resends_;
    std::map<std::string, RouteHandler> extraRoutes_;
    // The fresh keyed requests of a fault run so far.
    uint64_t faultCount_ = 0;
};

// The built-in route table: every path the server answers.
const std::vector<Route>& routeTable();

// What the server answers a request when nothing is scripted and no test
// route stands in: the scenario's fixed reply, the route, an update package,
// else HTTP 404. The state is changed as the route books it.
RouteReply answerRoutes(const ReceivedRequest& request, GameState& state);

// The raw body with the values of passwords, tokens and purchase data
// replaced by as many '*', as the game's log shows a body.
std::string maskedBody(const std::string& path, const std::string& rawBody);

}  // namespace devserver
