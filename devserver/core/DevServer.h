// The local game server: a real HTTP server on loopback that answers the
// game's requests from a route table and an in-memory game state, and lets
// tests script replies and read back every request it received.
//
// Replies follow the game's protocol: a status character, '#', a payload.
// Scripted replies (queued per path) take precedence over everything, one
// per request, in the order queued; then routes added by tests, then the
// scenario's fixed replies, then the route table. A scripted reply can also delay the
// answer, answer with another HTTP status, drop the connection in the
// middle of the answer, or hold the answer back until the test lets it go
// (a reply that never comes, as far as the client can tell).
//
// The same controls are reachable over HTTP under "/__control/" (a prefix the
// game never uses), for runs where the server is a separate process:
//   POST /__control/queue     path, body, status, delay_ms, drop, hang   (form;
//                             status 100 to 599, delay_ms 0 to 600000,
//                             anything else is answered with HTTP 400)
//   POST /__control/release   let every held answer go
//   POST /__control/reset     forget scripted replies and received requests
//   GET  /__control/requests  one line per request: path TAB raw body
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

namespace devserver {

class HttpServer;

struct ReceivedRequest {
    std::string method;
    std::string path;                           // without the leading '/'
    std::map<std::string, std::string> params;  // decoded form parameters (body, then query)
    std::string rawBody;
    std::string query;  // the raw query of the URL, after '?'
};

struct ScriptedReply {
    std::string body;
    int httpStatus = 200;
    int delayMs = 0;
    bool drop = false;  // send the headers and the body, then close before the promised rest
    bool hang = false;  // hold the answer until releaseHeldReplies() or stop() (at most a minute)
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

class Server {
public:
    explicit Server(GameState state = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and serves on a thread.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>/": the base URL the game puts paths after.
    std::string baseUrl() const;

    void queueReply(const std::string& path, ScriptedReply reply);
    void queueReply(const std::string& path, const std::string& body) { queueReply(path, ScriptedReply{body}); }
    void clearScriptedReplies();
    size_t scriptedRepliesLeft(const std::string& path) const;
    // Lets every answer held by a hanging scripted reply go out now.
    void releaseHeldReplies();
    // Answers held at the moment.
    size_t heldReplies() const;

    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requestsTo(const std::string& path) const;
    size_t requestCount() const;
    void clearRequests();

    // Runs fn with the game state locked.
    void withState(const std::function<void(GameState&)>& fn);

    // Extra or replacing routes (tests); the built-in table stays otherwise.
    void addRoute(const std::string& path, RouteHandler handler);

private:
    void handle(const std::string& method, const std::string& path, const std::string& query, const std::string& body,
                int& status, std::string& reply, bool& drop);
    bool handleControl(const std::string& path, const std::string& method, const std::string& body, int& status,
                       std::string& reply);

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
    bool stopping_ = false;
    GameState state_;
    std::map<std::string, std::deque<ScriptedReply>> scripted_;
    std::vector<ReceivedRequest> received_;
    std::map<std::string, RouteHandler> extraRoutes_;
};

// The built-in route table: every path the server answers.
const std::vector<Route>& routeTable();

}  // namespace devserver
