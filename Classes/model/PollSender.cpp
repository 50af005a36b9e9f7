/*
 * Files each request in a table by id and finds it again, when the HTTP completion arrives,
 * through the id carried in the request's tag. The completion goes to requestCallback, which works
 * out the outcome, and from there to deliver, which takes the record out and calls back. The table
 * lives in a State owned by the sender through a shared_ptr.
 */
#include "model/PollSender.h"

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "model/ServerManage.h"
#include "base/StringHelpers.h"

struct PollSender::State {
    unsigned lastId = 0;
    std::map<unsigned, WebRequestInfo> pending;

    // The record is moved out and erased before the callback runs, so a callback that sends again
    // or reads the table does not meet its own request. An id that is no longer in the table is
    // ignored.
    void deliver(unsigned id, WebErrorType type, const std::string& payload, const std::string& raw) {
        auto it = pending.find(id);
        if (it == pending.end() || it->second.done) return;
        it->second.done = true;
        WebRequestInfo info = std::move(it->second);
        pending.erase(it);
        if (info.callback) info.callback(WebResponseInfo(id, info.tag, type, payload, raw));
    }

    void requestCallback(engine::HttpResponse* response) {
        if (!response || !response->getHttpRequest()) return;
        engine::HttpRequest* request = response->getHttpRequest();
        unsigned id = StringToUInt(request->getTag());
        auto it = pending.find(id);
        if (request->getTag().empty() || it == pending.end()) return;

        long status = response->getResponseCode();
        if (response->getErrorCode() != 0 || status != 200) {
            std::string payload;
            WebErrorType type = webTransferFailure(response->getErrorCode(), status, request->getUrl(), payload);
            deliver(id, type, payload, "");
            return;
        }
        std::string body = response->getResponseDataString();
        WebErrorType type = webStatusType(body.empty() ? '\0' : body[0]);
        if (type == WEB_CLIENT_TOO_OLD) {
            // Erased without going through deliver: the callback is destroyed uncalled, and
            // pendingCount() still goes down.
            pending.erase(it);
            return;
        }
        if (type == WEB_BAD_STATUS) {
            deliver(id, type, body.substr(0, body.empty() ? 0 : 1), body);
            return;
        }
        // Cuts the status character and the one after it: "1#abc" gives "abc", while a body of one
        // or two characters gives an empty payload.
        deliver(id, type, body.size() > 2 ? body.substr(2) : std::string(), body);
    }
};

PollSender::PollSender() : state_(std::make_shared<State>()) {}

PollSender::~PollSender() = default;

unsigned PollSender::getNewRequestId() { return ++state_->lastId; }

size_t PollSender::pendingCount() const { return state_->pending.size(); }

const WebRequestInfo* PollSender::pendingRequest(unsigned id) const {
    auto it = state_->pending.find(id);
    return it == state_->pending.end() ? nullptr : &it->second;
}

std::string PollSender::buildBody(const Params& params) {
    return NewWeb::getInstance()->getPlayerParam() + webFormParams(params);
}

unsigned PollSender::send(const std::string& path, WebCallback callback, const Params& params) {
    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    if (!server || server->indexURL.empty()) return 0;

    unsigned id = getNewRequestId();
    WebRequestInfo info;
    info.id = id;
    info.tag = std::to_string(id);
    info.path = path;
    info.callback = std::move(callback);
    // Filed before the request is handed to the engine, so that its completion finds the record.
    state_->pending[id] = std::move(info);

    auto* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setUrl(server->indexURL + path);
    request->setRequestData(buildBody(params));
    request->setHeaders({"Content-Type: application/x-www-form-urlencoded"});
    request->setTag(std::to_string(id));
    // Weak, because a shared_ptr here would keep the table alive for as long as the engine holds
    // the request.
    std::weak_ptr<State> weak = state_;
    request->setResponseCallback([weak](engine::HttpClient*, engine::HttpResponse* response) {
        if (auto state = weak.lock()) state->requestCallback(response);
    });
    engine::HttpClient::getInstance()->send(request);
    return id;
}
