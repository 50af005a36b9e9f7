#include "core/DevServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "core/Form.h"
#include "core/HttpServer.h"
#include "core/PlayerState.h"
#include "core/UpdatePackages.h"

namespace devserver {

namespace {
// The longest delay the control interface scripts: well past every time-out
// of the game, and short enough that a forgotten one ends.
constexpr int64_t kMaxDelayMs = 600000;
}  // namespace

Server::Server(GameState state) : state_(std::move(state)) {}

Server::~Server() { stop(); }

bool Server::start(int port) {
    if (http_) return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }
    http_ = std::make_unique<HttpServer>();
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        int status = 200;
        std::string reply;
        bool drop = false;
        std::string path = req.path.empty() ? "" : req.path.substr(1);
        std::string query;
        size_t mark = req.target.find('?');
        if (mark != std::string::npos) query = req.target.substr(mark + 1);
        handle(req.method, path, query, req.body, status, reply, drop);
        // Left unset, a 200 becomes httplib's own choice: 206 with the bytes a
        // range request asks for (a download that resumes), else 200.
        if (status != 200) res.status = status;
        if (drop) {
            // Promise more than the body, send the body, then fail: the client
            // sees the connection close in the middle of the answer.
            auto sent = std::make_shared<std::string>(std::move(reply));
            res.set_content_provider(sent->size() + 16, "text/plain",
                                     [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= sent->size()) return false;
                                         return sink.write(sent->data() + offset, sent->size() - offset);
                                     });
            return;
        }
        res.set_content(reply, "text/plain; charset=utf-8");
    };
    http_->Post(R"(/(.*))", handler);
    http_->Get(R"(/(.*))", handler);
    port_ = http_->bindLoopback(port);
    if (port_ <= 0) {
        http_.reset();
        port_ = 0;
        return false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // stop() only reaches a server that is already in its accept loop: wait
    // for it, so that a start followed at once by a stop cannot hang.
    for (int i = 0; i < 5000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Server::stop() {
    if (!http_) return;
    {
        // Delays and held answers end first: the server waits for its handlers.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
    port_ = 0;
}

std::string Server::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void Server::queueReply(const std::string& path, ScriptedReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripted_[path].push_back(std::move(reply));
}

void Server::clearScriptedReplies() {
    std::lock_guard<std::mutex> lock(mutex_);
    scripted_.clear();
}

size_t Server::scriptedRepliesLeft(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = scripted_.find(path);
    return it == scripted_.end() ? 0 : it->second.size();
}

std::vector<ReceivedRequest> Server::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<ReceivedRequest> Server::requestsTo(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ReceivedRequest> out;
    for (const auto& r : received_)
        if (r.path == path) out.push_back(r);
    return out;
}

size_t Server::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
}

void Server::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
}

void Server::withState(const std::function<void(GameState&)>& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    fn(state_);
}

void Server::addRoute(const std::string& path, RouteHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    extraRoutes_[path] = std::move(handler);
}

void Server::releaseHeldReplies() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++releases_;
    }
    stopped_.notify_all();
}

size_t Server::heldReplies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

void Server::holdReply() {
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned release = releases_;
    ++held_;
    stopped_.wait_for(lock, std::chrono::minutes(1), [&] { return stopping_ || releases_ != release; });
    --held_;
}

bool Server::handleControl(const std::string& path, const std::string& method, const std::string& body, int& status,
                           std::string& reply) {
    static const std::string prefix = "__control/";
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    std::string what = path.substr(prefix.size());
    auto form = parseForm(body);
    if (what == "queue" && method == "POST") {
        ScriptedReply r;
        r.body = form["body"];
        int64_t httpStatus = r.httpStatus, delayMs = 0;
        bool valid = (form["status"].empty() || boundedInt(form["status"], 100, 599, httpStatus)) &&
                     (form["delay_ms"].empty() || boundedInt(form["delay_ms"], 0, kMaxDelayMs, delayMs));
        if (!valid) {
            status = 400;
            reply = "status must be 100 to 599, delay_ms 0 to " + std::to_string(kMaxDelayMs);
            return true;
        }
        r.httpStatus = static_cast<int>(httpStatus);
        r.delayMs = static_cast<int>(delayMs);
        r.drop = form["drop"] == "1";
        r.hang = form["hang"] == "1";
        queueReply(form["path"], r);
        reply = "ok";
    } else if (what == "release" && method == "POST") {
        releaseHeldReplies();
        reply = "ok";
    } else if (what == "reset" && method == "POST") {
        clearScriptedReplies();
        clearRequests();
        reply = "ok";
    } else if (what == "requests") {
        std::ostringstream ss;
        for (const auto& r : requests()) ss << r.path << '\t' << r.rawBody << '\n';
        reply = ss.str();
    } else {
        status = 404;
    }
    return true;
}

void Server::handle(const std::string& method, const std::string& path, const std::string& query,
                    const std::string& body, int& status, std::string& reply, bool& drop) {
    if (handleControl(path, method, body, status, reply)) return;

    ReceivedRequest req{method, path, parseForm(body), body, query};
    // A GET carries its parameters in the query.
    for (auto& [key, value] : parseForm(query)) req.params.emplace(key, value);
    ScriptedReply scripted;
    bool haveScripted = false;
    RouteHandler extra;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(req);
        auto it = scripted_.find(path);
        if (it != scripted_.end() && !it->second.empty()) {
            scripted = it->second.front();
            it->second.pop_front();
            haveScripted = true;
        }
        auto ex = extraRoutes_.find(path);
        if (ex != extraRoutes_.end()) extra = ex->second;
    }
    if (haveScripted) {
        if (scripted.delayMs > 0) {
            // A server that stops answers at once rather than finishing the wait.
            std::unique_lock<std::mutex> lock(mutex_);
            stopped_.wait_for(lock, std::chrono::milliseconds(scripted.delayMs), [this] { return stopping_; });
        }
        if (scripted.hang) holdReply();
        status = scripted.httpStatus;
        reply = scripted.body;
        drop = scripted.drop;
        return;
    }

    std::lock_guard<std::mutex> lock(mutex_);
    if (extra) {
        RouteReply r = extra(req, state_);
        status = r.httpStatus;
        reply = r.body;
        return;
    }
    // A scenario's fixed reply stands in for the route of its path.
    auto canned = state_.cannedReplies.find(path);
    if (canned != state_.cannedReplies.end()) {
        reply = canned->second;
        return;
    }
    for (const auto& route : routeTable()) {
        if (path == route.path) {
            RouteReply r = route.handler(req, state_);
            status = r.httpStatus;
            reply = r.body;
            return;
        }
    }
    if (const std::string* package = findUpdatePackage(state_, path)) {
        reply = *package;
        return;
    }
    status = 404;
    reply.clear();
}

}  // namespace devserver
