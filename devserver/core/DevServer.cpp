#include "core/DevServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "core/Form.h"
#include "core/HttpServer.h"
#include "core/PlayerState.h"
#include "core/StateReport.h"
#include "core/UpdatePackages.h"

namespace devserver {

namespace {
// The longest delay the control interface scripts: well past every time-out
// of the game, and short enough that a forgotten one ends.
constexpr int64_t kMaxDelayMs = 600000;
}  // namespace

Server::Server(GameState state, ServerOptions options)
    : options_(std::move(options)), state_(std::move(state)), resends_(options_.resends) {}

Server::~Server() { stop(); }

bool Server::start(int port) {
    if (http_) return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        // A server that starts again has answered nothing yet.
        resends_.clear();
    }
    http_ = std::make_unique<HttpServer>(options_.http);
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
    return {received_.begin(), received_.end()};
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

size_t Server::keptAnswers(const std::string& userId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resends_.kept(userId);
}

void Server::addRoute(const std::string& path, RouteHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    extraRoutes_[path] = std::move(handler);
}

void Server::releaseHeldReplies() {
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned release = releases_++;
    stopped_.notify_all();
    // Returns once every answer held before the release has left its hold, so
    // that a caller who goes on from here (a test pumping frames) finds it on
    // its way to the client instead of still counted as held.
    unheld_.wait(lock, [&] { return heldSince_.empty() || heldSince_.begin()->first > release; });
}

size_t Server::heldReplies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

void Server::holdReply() {
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned release = releases_;
    ++held_;
    ++heldSince_[release];
    stopped_.wait_for(lock, std::chrono::minutes(1), [&] { return stopping_ || releases_ != release; });
    --held_;
    if (--heldSince_[release] == 0) heldSince_.erase(release);
    unheld_.notify_all();
}

bool Server::handleControl(const std::string& path, const std::string& method, const std::string& query,
                           const std::string& body, int& status, std::string& reply) {
    static const std::string prefix = "__control/";
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    if (!options_.controlRoutes) {
        // Off, the prefix is no route at all.
        status = 404;
        return true;
    }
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
        r.run = form["run"] == "1";
        queueReply(form["path"], r);
        reply = "ok";
    } else if (what == "release" && method == "POST") {
        releaseHeldReplies();
        reply = "ok";
    } else if (what == "reset" && method == "POST") {
        clearScriptedReplies();
        clearRequests();
        reply = "ok";
    } else if (what == "state" && method == "GET") {
        // The player's state in plain lines, for a client that compares its own.
        const std::string userId = parseForm(query)["userid"];
        std::lock_guard<std::mutex> lock(mutex_);
        if (!writeStateReport(state_, userId, reply)) {
            status = 404;
            reply = "no account " + userId;
        }
    } else if (what == "requests") {
        std::ostringstream ss;
        for (const auto& r : requests()) ss << r.path << '\t' << maskedBody(r.path, r.rawBody) << '\n';
        reply = ss.str();
    } else {
        status = 404;
    }
    return true;
}

void Server::logRequest(const ReceivedRequest& req) {
    // A bounded log: recent requests, long bodies and parameters cut.
    const size_t cut = options_.requestLogBodyBytes;
    ReceivedRequest kept{req.method, req.path, {}, req.rawBody.substr(0, cut), req.query, req.rawBody.size()};
    size_t budget = cut;
    for (const auto& [key, value] : req.params) {
        if (key.size() > budget) break;
        budget -= key.size();
        std::string shown = value.substr(0, budget);
        budget -= shown.size();
        kept.params.emplace(key, std::move(shown));
    }
    received_.push_back(std::move(kept));
    while (received_.size() > options_.requestLogEntries) received_.pop_front();
}

RouteReply Server::answer(const ReceivedRequest& req, const RouteHandler& extra, bool* fresh) {
    if (fresh) *fresh = false;
    // Only requests with the request layer's key, the time in seconds, can be
    // told from a new one alike; a "key" of the caller's own (the gift code
    // sends its code there) says nothing of the moment it was sent.
    auto key = req.params.find("key");
    const bool remembered = key != req.params.end() && !key->second.empty() &&
                            key->second.find_first_not_of("0123456789") == std::string::npos;
    std::string account, text;
    const auto now = options_.clock ? options_.clock() : ResendMemory::Clock::now();
    if (remembered) {
        const Account* a = authenticate(state_, req);
        account = a ? a->userId : std::string();
        text = ResendMemory::requestText(req.path, req.rawBody + "?" + req.query);
        KeptAnswer kept;
        if (resends_.find(account, text, now, kept)) return RouteReply{kept.body, kept.httpStatus};
    }
    RouteReply r = extra ? extra(req, state_) : answerRoutes(req, state_);
    if (remembered) resends_.remember(account, text, KeptAnswer{r.httpStatus, r.body}, now);
    if (fresh) *fresh = remembered;
    return r;
}

void Server::handle(const std::string& method, const std::string& path, const std::string& query,
                    const std::string& body, int& status, std::string& reply, bool& drop) {
    if (handleControl(path, method, query, body, status, reply)) return;

    ReceivedRequest req{method, path, parseForm(body), body, query, body.size()};
    // A GET carries its parameters in the query.
    for (auto& [key, value] : parseForm(query)) req.params.emplace(key, value);
    ScriptedReply scripted;
    bool haveScripted = false;
    RouteHandler extra;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        logRequest(req);
        auto it = scripted_.find(path);
        if (it != scripted_.end() && !it->second.empty()) {
            scripted = it->second.front();
            it->second.pop_front();
            haveScripted = true;
        }
        auto ex = extraRoutes_.find(path);
        if (ex != extraRoutes_.end()) extra = ex->second;
    }
    RouteReply routed;
    bool faulted = false;
    if (!haveScripted || scripted.run) {
        std::lock_guard<std::mutex> lock(mutex_);
        bool fresh = false;
        routed = answer(req, extra, &fresh);
        // A fault run: booked, and the answer lost on its way.
        faulted = !haveScripted && fresh && options_.faultEvery > 0 &&
                  ++faultCount_ % static_cast<uint64_t>(options_.faultEvery) == 0;
    }
    if (faulted) {
        std::fprintf(stderr, "hollin-devserver: fault run, %s booked and answered 500\n", path.c_str());
        status = 500;
        reply = "fault run";
        return;
    }
    if (!haveScripted) {
        status = routed.httpStatus;
        reply = std::move(routed.body);
        return;
    }
    if (scripted.delayMs > 0) {
        // A server that stops answers at once rather than finishing the wait.
        std::unique_lock<std::mutex> lock(mutex_);
        stopped_.wait_for(lock, std::chrono::milliseconds(scripted.delayMs), [this] { return stopping_; });
    }
    if (scripted.hang) holdReply();
    drop = scripted.drop;
    if (!scripted.run) {
        status = scripted.httpStatus;
        reply = scripted.body;
    } else if (scripted.httpStatus != 200) {
        status = scripted.httpStatus;
        reply = scripted.body;
    } else {
        status = routed.httpStatus;
        reply = std::move(routed.body);
    }
}

RouteReply answerRoutes(const ReceivedRequest& req, GameState& state) {
    // A scenario's fixed reply stands in for the route of its path.
    auto canned = state.cannedReplies.find(req.path);
    if (canned != state.cannedReplies.end()) return RouteReply{canned->second};
    for (const auto& route : routeTable())
        if (req.path == route.path) return route.handler(req, state);
    if (const std::string* package = findUpdatePackage(state, req.path)) return RouteReply{*package};
    return RouteReply{"", 404};
}

std::string maskedBody(const std::string& path, const std::string& rawBody) {
    std::string out = rawBody;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('&', start);
        if (end == std::string::npos) end = out.size();
        const size_t eq = out.find('=', start);
        if (eq != std::string::npos && eq < end) {
            const std::string key = percentDecode(out.substr(start, eq - start));
            const bool secret = key == "pwd" || key == "token" || key == "inapp_purchase_data" ||
                                key == "inapp_data_signature" || (key == "data" && path == "User/AddGold");
            if (secret)
                std::fill(out.begin() + static_cast<std::ptrdiff_t>(eq + 1),
                          out.begin() + static_cast<std::ptrdiff_t>(end), '*');
        }
        start = end + 1;
    }
    return out;
}

}  // namespace devserver
