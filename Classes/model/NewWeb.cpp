#include "model/NewWeb.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "model/GameSave.h"
#include "model/RequestKeys.h"
#include "model/ServerManage.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"

namespace {

// A request's outcome as the log shows it, the same from run to run: the
// reply's status, a refusal with its code, or what failed.
std::string outcomeText(WebErrorType type, const std::string& payload) {
    switch (type) {
        case WEB_OK: return "1";
        case WEB_REFUSED: return "0#" + payload.substr(0, payload.find('#'));
        case WEB_MESSAGE: return "2";
        case WEB_CLIENT_TOO_OLD: return "3";
        case WEB_CONNECT_FAILED: return "failed: no connection";
        case WEB_TIMEOUT: return "failed: timed out";
        case WEB_TRANSPORT_ERROR: return "failed: transfer " + payload;
        case WEB_SERVER_ERROR: return "failed: HTTP 500";
        case WEB_HTTP_ERROR: return "failed: HTTP " + payload;
        case WEB_BAD_STATUS: return "failed: no status";
        case WEB_NOT_FOUND: return "failed: HTTP 404";
    }
    return "failed";
}

// Its transfers are cancelled before it goes, so that no answer is kept for
// a request layer that is gone.
hollin::Singleton<NewWeb> s_instance{
    "NewWeb", hollin::ResetOrder::NewWeb, {nullptr, [](NewWeb* web) {
                                               if (engine::HttpClient::hasInstance())
                                                   engine::HttpClient::getInstance()->cancelAll();
                                               web->release();
                                           }}};
unsigned s_generation = 0;
const char* const kClientVersion = "2";
const size_t kLogPiece = 800;

// Parameters whose values are credentials or purchase data: masked in every
// logged body. "data" of "User/AddGold" is a stored purchase record.
// Compared as views, which look at the sizes first: a request of many
// parameters asks this of each.
bool isSecretParam(std::string_view path, std::string_view key) {
    using namespace std::string_view_literals;
    return key == "pwd"sv || key == "token"sv || key == "inapp_purchase_data"sv || key == "inapp_data_signature"sv ||
           (key == "data"sv && path == "User/AddGold"sv);
}

const std::vector<std::string>& formHeaders() {
    static const std::vector<std::string> headers = {"Content-Type: application/x-www-form-urlencoded"};
    return headers;
}

// Paths whose replies carry an account text "<status>#<user id>#<password>":
// the logged copy hides every field after the user id.
bool replyCarriesCredentials(const std::string& path) { return path == "User/CreatUser"; }

std::string maskedReply(const std::string& path, const std::string& body) {
    return replyCarriesCredentials(path) ? webMaskAccount(body) : body;
}

// Where secret values stand in a body: (offset, length) of each.
using Spans = std::vector<std::pair<size_t, size_t>>;

// The form encoding as libcurl's escape does it: the unreserved characters
// (A-Z a-z 0-9 - . _ ~) stay, every other byte becomes %XX with upper-case
// hex digits. Written here rather than through libcurl so that a body is
// built in one buffer without an allocation per value: its size is counted
// first, then every piece is written in place.
struct Unreserved {
    bool keeps[256] = {};
    constexpr Unreserved() {
        for (int c = 0; c < 256; ++c)
            keeps[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    }
};
constexpr Unreserved kUnreserved;

size_t formEncodedSize(const std::string& text) {
    size_t size = text.size();
    for (unsigned char c : text) size += kUnreserved.keeps[c] ? 0 : 2;
    return size;
}

// Writes the encoded text at `out` (formEncodedSize(text) bytes); returns
// the end of what it wrote.
char* writeFormEncoded(char* out, const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (kUnreserved.keeps[c]) {
            *out++ = static_cast<char>(c);
        } else {
            out[0] = '%';
            out[1] = kHex[c >> 4];
            out[2] = kHex[c & 15];
            out += 3;
        }
    }
    return out;
}

void appendFormEncoded(std::string& out, const std::string& text) {
    size_t at = out.size();
    out.resize(at + formEncodedSize(text));
    writeFormEncoded(&out[at], text);
}

// Appends the encoded value; when `secrets` is given and the value is a
// secret, remembers where it stands so the logged copy can hide it.
void appendValue(std::string& body, const std::string& value, bool secret, Spans* secrets) {
    size_t start = body.size();
    appendFormEncoded(body, value);
    if (secret && secrets && body.size() > start) secrets->emplace_back(start, body.size() - start);
}

// Appends the body prefix: "userid=<id>&pwd=<pwd>&clientver=2" with a stored
// account, "&clientver=2" before one exists.
void appendPlayerParam(std::string& body, Spans* secrets) {
    const std::string id = GameSave::getLoginID();
    if (!id.empty()) {
        body += "userid=";
        appendFormEncoded(body, id);
        body += "&pwd=";
        appendValue(body, GameSave::getLoginPassword(), true, secrets);
    }
    body += "&clientver=";
    body += kClientVersion;
}

// What a callback is handed of its request: every field but the parameters,
// which stay in the table for a resend. The copy keeps the callback alive
// while it runs, whatever it does to the table.
WebRequestInfo callbackCopy(WebRequestInfo& info) {
    auto params = std::move(info.params);
    auto secrets = std::move(info.paramSecrets);
    WebRequestInfo copy = info;
    info.params = std::move(params);
    info.paramSecrets = std::move(secrets);
    return copy;
}

// The parameters as they follow the prefix: "&key=value" for each with a
// key, encoded, in byte order of keys, with "key=<timeKey>" among them when
// `timeKey` is given. Written in place into a text of its exact size;
// `secrets`, when given, receives where the secret values stand in it.
std::string encodeParams(const std::string& path, const std::map<std::string, std::string>& params,
                         const std::string* timeKey, Spans* secrets) {
    static const std::string kKey = "key";
    auto each = [&](auto&& write) {
        bool keyDone = timeKey == nullptr;
        for (const auto& [key, value] : params) {
            if (!keyDone && kKey < key) {
                write(kKey, *timeKey);
                keyDone = true;
            }
            if (!key.empty()) write(key, value);
        }
        if (!keyDone) write(kKey, *timeKey);
    };
    size_t size = 0;
    each([&size](const std::string& key, const std::string& value) {
        size += 2 + formEncodedSize(key) + formEncodedSize(value);
    });
    std::string out(size, '\0');
    char* const start = &out[0];
    char* at = start;
    each([&](const std::string& key, const std::string& value) {
        *at++ = '&';
        at = writeFormEncoded(at, key);
        *at++ = '=';
        char* valueStart = at;
        at = writeFormEncoded(at, value);
        if (secrets && at > valueStart && isSecretParam(path, key))
            secrets->emplace_back(static_cast<size_t>(valueStart - start), static_cast<size_t>(at - valueStart));
    });
    return out;
}

}  // namespace

WebErrorType webStatusType(char first) {
    switch (first) {
        case '1': return WEB_OK;
        case '2': return WEB_MESSAGE;
        case '0': return WEB_REFUSED;
        case '3': return WEB_CLIENT_TOO_OLD;
        default: return WEB_BAD_STATUS;
    }
}

WebErrorType webTransferFailure(int transportCode, long httpStatus, const std::string& url, std::string& payload) {
    payload.clear();
    if (transportCode == 7) return WEB_CONNECT_FAILED;
    if (transportCode == 28) return WEB_TIMEOUT;
    if (transportCode != 0) {
        payload = std::to_string(transportCode);
        return WEB_TRANSPORT_ERROR;
    }
    if (httpStatus == 500) return WEB_SERVER_ERROR;
    if (httpStatus == 404) {
        payload = url;
        return WEB_NOT_FOUND;
    }
    payload = std::to_string(httpStatus);
    return WEB_HTTP_ERROR;
}

std::string webFormEncode(const std::string& text) {
    std::string out;
    appendFormEncoded(out, text);
    return out;
}

std::string webFormParams(const std::map<std::string, std::string>& params) {
    return encodeParams("", params, nullptr, nullptr);
}

std::string webMaskAccount(const std::string& account) {
    std::vector<std::string> fields = split(account, "#");
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '#';
        out += i >= 2 ? std::string(fields[i].size(), '*') : fields[i];
    }
    return out;
}

std::string webMaskSecret(const std::string& text, const std::string& secret) {
    if (secret.empty()) return text;
    std::string out = text;
    for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + secret.size()))
        out.replace(at, secret.size(), secret.size(), '*');
    return out;
}

NewWeb* NewWeb::getInstance() { return s_instance.get(); }

void NewWeb::reset() { s_instance.drop(); }

bool NewWeb::hasInstance() { return s_instance.exists(); }

NewWeb::NewWeb() : generation_(++s_generation) {
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
}

NewWeb::~NewWeb() {
    if (engine::Director::hasInstance()) engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

unsigned NewWeb::getNewRequestId() { return ++lastId_; }

int NewWeb::request(const std::string& path, WebCallback callback, const std::map<std::string, std::string>& params,
                    bool showBusy, const std::string& tag) {
    unsigned id = getNewRequestId();
    std::string timeKey;
    const int64_t now = engine::platform::nowEpochSeconds();
    bool ownKey = params.count("key") > 0;
    if (ownKey) {
        // Only the gift code sends its own "key": its value goes out as given,
        // and no time key is added. The gift code is a working feature, so
        // the player sees no bug toast; the log line stays for maintainers.
        engine::log("@@ HTTPD: Original param shall not contain 'key' as a key.");
    } else {
        timeKey = std::to_string(now);
    }
    WebRequestInfo info;
    info.id = id;
    info.tag = tag;
    info.path = path;
    info.params = encodeParams(path, params, ownKey ? nullptr : &timeKey, &info.paramSecrets);
    if (!ownKey) {
        // A request alike to one sent in this same second takes a later key,
        // or the server would take it for that one's resend. The request is
        // known by its account and parameters, the key's value left out.
        const std::string keyField = "&key=" + timeKey;
        std::string alike = path + '\n' + getPlayerParam() + info.params;
        const size_t at = alike.find(keyField);
        if (at != std::string::npos) alike.erase(at + 5, timeKey.size());
        const int64_t key = RequestKeys::next(alike, now);
        if (key != now) {
            const std::string later = std::to_string(key);
            info.paramSecrets.clear();
            info.params = encodeParams(path, params, &later, &info.paramSecrets);
        }
    }
    info.callback = std::move(callback);
    info.sendTime = clock_;
    info.showBusy = showBusy;
    pending_[id] = std::move(info);
    doRequest(id);
    return static_cast<int>(id);
}

std::string NewWeb::getPlayerParam() const {
    std::string prefix;
    appendPlayerParam(prefix, nullptr);
    return prefix;
}

std::string NewWeb::buildBody(const WebRequestInfo& info, Spans* secrets) const {
    std::string body;
    body.reserve(96 + info.params.size());
    appendPlayerParam(body, secrets);
    size_t at = body.size();
    body += info.params;
    if (secrets)
        for (const auto& [offset, length] : info.paramSecrets) secrets->emplace_back(at + offset, length);
    return body;
}

void NewWeb::doRequest(unsigned id) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    const WebRequestInfo& info = it->second;
    // One body serves the wire and the log: the logged copy is the same bytes
    // with every secret value starred (only built when the log is read).
    Spans secrets;
    std::string body = buildBody(info, &secrets);
    if (engine::logEnabled()) {
        std::string logged = body;
        for (const auto& [at, length] : secrets) logged.replace(at, length, length, '*');
        engine::log("@@ HTTPD: %s - %s", info.path.c_str(), logged.c_str());
    }
    if (info.showBusy) screens().busyIndicator(true);

    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    if (!server || server->indexURL.empty()) {
        // No server to talk to (an empty or broken server list): nothing goes
        // out; the watchdog completes the request with a time-out.
        engine::log("@@ HTTPD: No server for request %u; nothing sent.", id);
        return;
    }
    auto* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setUrl(server->indexURL + info.path);
    request->setRequestData(body);
    request->setHeaders(formHeaders());
    request->setTag(std::to_string(id));
    unsigned generation = generation_;
    request->setResponseCallback([generation](engine::HttpClient* client, engine::HttpResponse* response) {
        // A layer reset in between drops the answer.
        if (NewWeb* web = s_instance.peek(); web && web->generation_ == generation)
            web->webRequestCallbackCenter(client, response);
    });
    engine::HttpClient::getInstance()->send(request);
}

void NewWeb::webRequestCallbackCenter(engine::HttpClient* client, engine::HttpResponse* response) {
    if (!response || !response->getHttpRequest()) return;
    engine::HttpRequest* request = response->getHttpRequest();
    engine::log("@@ DEBUG: Responding to: %s", request->getUrl().c_str());
    const std::string& tag = request->getTag();
    unsigned id = static_cast<unsigned>(StringToUInt(tag));
    auto it = pending_.find(id);
    if (tag.empty() || it == pending_.end()) return;
    if (it->second.done) {
        if (it->second.resendAt < 0.f) return;
        // The late answer of a send the watchdog gave up, while its resend
        // waits for the pause: the first answer completes the request.
        // (The busy indicator closed when the watchdog gave up; completing
        // closes it again.)
        it->second.resendAt = -1.f;
        it->second.done = false;
        if (it->second.showBusy) screens().busyIndicator(true);
    }

    long status = response->getResponseCode();
    if (response->getErrorCode() != 0 || status != 200) {
        if (response->getErrorCode() == 0 && status == 500) screens().debugAlert(response->getResponseDataString());
        std::string payload;
        WebErrorType type = webTransferFailure(response->getErrorCode(), status, request->getUrl(), payload);
        complete(id, type, std::move(payload), "");
        return;
    }

    std::string body = response->getResponseDataString();
    if (body.size() < 2) body = "0#";
    if (engine::logEnabled()) {
        std::string logged = maskedReply(it->second.path, body);
        engine::log("@@ HTTPD: Server response: %s", logged.substr(0, kLogPiece).c_str());
        if (logged.size() > kLogPiece)
            for (size_t at = kLogPiece; at <= logged.size(); at += kLogPiece)
                engine::log("%s", logged.substr(at, kLogPiece).c_str());
    }

    WebErrorType type = webStatusType(body[0]);
    if (type == WEB_BAD_STATUS) {
        complete(id, WEB_BAD_STATUS, std::move(body), "");
        return;
    }
    if (type == WEB_CLIENT_TOO_OLD) screens().versionDialog();
    std::string payload = body.substr(2);
    complete(id, type, std::move(payload), std::move(body));
}

void NewWeb::complete(unsigned id, WebErrorType type, std::string payload, std::string raw) {
    auto it = pending_.find(id);
    if (it == pending_.end() || it->second.done) return;
    WebRequestInfo& info = it->second;
    engine::log("@@ HTTPD: Web Error Callback - %d, original rFR: %s", static_cast<int>(type),
                info.retrying ? "Y" : "N");
    if (engine::logEnabled())
        engine::log("@@ HTTPD: %s answered %s", info.path.c_str(), outcomeText(type, payload).c_str());
    info.done = true;
    info.retrying = false;
    if (type == WEB_OK) info.resendPause = 0.f;  // a success starts the pauses afresh
    if (info.showBusy) screens().busyIndicator(false);
    WebRequestInfo copy = callbackCopy(info);  // the callback may resend, queue or drop requests
    requestCallback(copy, WebResponseInfo(id, copy.tag, type, std::move(payload), std::move(raw)));
    it = pending_.find(id);
    if (it != pending_.end() && !it->second.retrying) pending_.erase(it);
}

void NewWeb::requestCallback(const WebRequestInfo& info, const WebResponseInfo& response) {
    if (info.callback) info.callback(response);
}

void NewWeb::alert(const WebResponseInfo& response) {
    if (response.type == WEB_OK) return;
    if (response.type == WEB_REFUSED || response.type == WEB_CLIENT_TOO_OLD) {
        // A refusal is deterministic: resending it would only flood the server.
        engine::log("@@ HTTPD: Request %u refused (type %d); not resent.", response.id,
                    static_cast<int>(response.type));
        return;
    }
    auto it = pending_.find(response.id);
    if (it == pending_.end()) return;
    it->second.retrying = true;
    engine::log("@@ HTTPD: Sending retry request without dialog on %u.", response.id);
    retry(response.id);
}

float NewWeb::nextResendPause(float pause) {
    return pause <= 0.f ? kFirstResendPause : std::min(pause * 2.f, kLongestResendPause);
}

void NewWeb::retry(unsigned id) {
    engine::log("@@ HTTPD: Retry on Request %u.", id);
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    WebRequestInfo& info = it->second;
    info.retrying = true;
    if (info.resendAt >= 0.f) return;  // a resend is already waiting
    info.resendPause = nextResendPause(info.resendPause);
    info.resendAt = clock_ + info.resendPause;
}

size_t NewWeb::waitingResends() const {
    return static_cast<size_t>(std::count_if(pending_.begin(), pending_.end(),
                                             [](const auto& entry) { return entry.second.resendAt >= 0.f; }));
}

void NewWeb::sendDueResends() {
    std::vector<unsigned> due;
    for (const auto& [id, info] : pending_)
        if (info.resendAt >= 0.f && info.resendAt <= clock_) due.push_back(id);
    for (unsigned id : due) {
        auto it = pending_.find(id);
        if (it == pending_.end()) continue;
        it->second.resendAt = -1.f;
        it->second.done = false;
        it->second.retrying = true;
        it->second.sendTime = clock_;
        doRequest(id);
    }
}

const WebRequestInfo& NewWeb::getRequestInfo(unsigned id) const {
    auto it = pending_.find(id);
    return it == pending_.end() ? empty_ : it->second;
}

void NewWeb::update(float dt) {
    clock_ += dt;
    if (pending_.empty()) return;
    sendDueResends();
    std::vector<unsigned> ids;
    for (const auto& entry : pending_) ids.push_back(entry.first);
    std::vector<unsigned> timedOut;
    for (unsigned id : ids) {
        auto it = pending_.find(id);
        if (it == pending_.end()) continue;
        WebRequestInfo& info = it->second;
        if (info.done || !(info.sendTime + kRequestTimeout < clock_)) continue;
        engine::log("@@ HTTPD: Request Timeout.");
        if (info.showBusy) screens().busyIndicator(false);
        info.done = true;
        info.retrying = false;
        WebRequestInfo copy = callbackCopy(info);
        requestCallback(copy, WebResponseInfo(id, copy.tag, WEB_TIMEOUT, "", ""));
        timedOut.push_back(id);
    }
    for (unsigned id : timedOut) {
        auto it = pending_.find(id);
        if (it != pending_.end() && !it->second.retrying) pending_.erase(it);
    }
}

NewWeb::Screens& NewWeb::screens() {
    static Screens screens;
    return screens;
}
