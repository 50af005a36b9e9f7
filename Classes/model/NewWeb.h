// The request layer: every action the game server must see goes out here as
// one HTTP POST of a form body.
//
// A caller hands over a path, a completion callback, a parameter map and a
// show-busy flag; the layer gives the request an id, adds the account prefix
// and a time-valued "key", posts the body to the chosen server's base URL plus
// the path, and calls the callback once for every completion (an answer or
// the 15 s watchdog) with a WebResponseInfo whose WebErrorType classifies the
// outcome. A failed request stays pending while its callback runs, so the
// callback can resend it under the same id (`alert`). A resend goes out after
// a pause on the layer clock that starts at half a second and doubles with
// every further resend of the request, up to four seconds: a server that
// fails fast is never asked more often than that.
//
// Bodies are application/x-www-form-urlencoded: keys and values are
// percent-encoded, so player text cannot add or change parameters. Logged
// bodies and replies never show the password or other credentials.
//
// Everything runs on the main thread: the engine's HTTP client runs the
// transfer (on its own thread between frames) and completes it on the main
// thread inside a tick.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/base/Ref.h"


namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

enum WebErrorType : int {
    WEB_OK = 0,               // reply starts with '1'
    WEB_CONNECT_FAILED = 1,   // transport code 7: could not connect
    WEB_TIMEOUT = 2,          // transport code 28, or no completion within 15 s
    WEB_TRANSPORT_ERROR = 3,  // any other transport code (payload: the code)
    WEB_SERVER_ERROR = 4,     // HTTP 500
    WEB_HTTP_ERROR = 5,       // HTTP status other than 200, 404, 500 (payload: the status)
    WEB_BAD_STATUS = 6,       // first character not a known status (payload: whole body)
    WEB_NOT_FOUND = 7,        // HTTP 404 (payload: the request URL)
    WEB_MESSAGE = 8,          // reply starts with '2': a message from the server
    WEB_REFUSED = 9,          // reply starts with '0': the server refuses
    WEB_CLIENT_TOO_OLD = 10,  // reply starts with '3': this client is no longer accepted
};

// What a completion callback receives.
struct WebResponseInfo {
    WebResponseInfo() = default;
    WebResponseInfo(unsigned id, std::string tag, WebErrorType type, std::string payload, std::string raw)
        : id(id), tag(std::move(tag)), type(type), payload(std::move(payload)), raw(std::move(raw)) {}

    unsigned id = 0;
    std::string tag;
    WebErrorType type = WEB_OK;
    std::string payload;  // classified reply: the body from its third character
    std::string raw;      // classified reply: the whole body
};

using WebCallback = std::function<void(const WebResponseInfo&)>;

// One pending request.
struct WebRequestInfo {
    unsigned id = 0;
    std::string tag;
    std::string path;
    // The parameters as they go out after the player's prefix: "&name=value"
    // for each, encoded, in byte order of names, "key" among them; and where
    // the secret values stand in that text (offset, length), for the log.
    std::string params;
    std::vector<std::pair<size_t, size_t>> paramSecrets;
    WebCallback callback;
    float sendTime = 0.f;  // layer clock at the last send
    bool showBusy = false;
    int scriptHandler = -1;   // always -1: the callback is native
    bool retrying = false;    // resent since its last completion
    bool done = false;        // completed (answered or timed out)
    float resendAt = -1.f;    // layer clock at which a resend goes out; -1: none waiting
    float resendPause = 0.f;  // the pause before the next resend; 0: none yet
};

class NewWeb : public engine::Ref {
public:
    // Seconds after a send at which the watchdog completes a request with WEB_TIMEOUT.
    static constexpr float kRequestTimeout = 15.0f;
    // The pause before the first resend of a request, and the longest pause;
    // each further resend waits twice as long as the one before.
    static constexpr float kFirstResendPause = 0.5f;
    static constexpr float kLongestResendPause = 4.0f;
    // The pause that follows `pause` (0 before the first resend).
    static float nextResendPause(float pause);

    // The singleton; the first call creates it and schedules its per-frame
    // watchdog on the director's scheduler.
    static NewWeb* getInstance();
    // Unschedules and deletes the layer (tests); pending requests are dropped.
    // The layer lives for the process, so its reset goes with the reset of
    // everything: every transfer of the engine's HTTP client still in flight
    // (the push poll's and chat's too) is cancelled and its libcurl state
    // freed. The next getInstance starts at id 1.
    static void reset();
    static bool hasInstance();

    // Queues and sends a request; returns its id.
    int request(const std::string& path, WebCallback callback, const std::map<std::string, std::string>& params = {},
                bool showBusy = true, const std::string& tag = "");
    // The generic failure reaction: resends a failed request under the same id
    // and "key", after the request's resend pause. Success, a refusal and
    // "client too old" are final.
    void alert(const WebResponseInfo& response);
    // Resends a pending request after its resend pause (same id, path and
    // parameters; the prefix is built from the credentials stored when it
    // goes out).
    void retry(unsigned id);
    // The pending request of that id, or an empty record.
    const WebRequestInfo& getRequestInfo(unsigned id) const;
    // The body prefix: "userid=<id>&pwd=<pwd>&clientver=2" with a stored
    // account, "&clientver=2" before one exists (values encoded).
    std::string getPlayerParam() const;
    unsigned getNewRequestId();

    void doRequest(unsigned id);
    void webRequestCallbackCenter(engine::HttpClient* client, engine::HttpResponse* response);
    void requestCallback(const WebRequestInfo& info, const WebResponseInfo& response);
    // Per-frame step: advances the layer clock, sends the resends that are due
    // and times out requests.
    void update(float dt);

    size_t pendingCount() const { return pending_.size(); }
    // Pending requests whose resend waits for its pause to end.
    size_t waitingResends() const;
    float getClock() const { return clock_; }

    // What the request layer shows: the busy indicator while a request that
    // asked for it runs, the version dialog on a "client too old" reply, and a
    // debug alert with the body of a server error. They belong to the shell
    // above the request layer; the app installs them at start-up.
    struct Screens {
        hollin::Seam<void(bool open)> busyIndicator{"NewWeb busyIndicator", nullptr};
        hollin::Seam<void()> versionDialog{"NewWeb versionDialog", nullptr};
        hollin::Seam<void(const std::string& body)> debugAlert{"NewWeb debugAlert", nullptr};
    };
    static Screens& screens();

private:
    friend class hollin::Singleton<NewWeb>;
    NewWeb();
    ~NewWeb() override;

    // Builds the body as it goes out; `secrets` receives the (offset, length)
    // of every credential or purchase value in it, for the logged copy.
    std::string buildBody(const WebRequestInfo& info, std::vector<std::pair<size_t, size_t>>* secrets) const;
    // Takes the texts over: a reply's payload is not copied again on its way to the callback.
    void complete(unsigned id, WebErrorType type, std::string payload, std::string raw);
    // Sends every resend whose pause has run out.
    void sendDueResends();

    unsigned lastId_ = 0;
    float clock_ = 0.f;
    std::map<unsigned, WebRequestInfo> pending_;
    WebRequestInfo empty_;
    unsigned generation_ = 0;
};

// The request layer's status table: the type of a reply by its first
// character ('1' success, '2' server message, '0' refusal, '3' client too
// old); WEB_BAD_STATUS for any other character.
WebErrorType webStatusType(char first);

// The type of a transfer that brought no HTTP 200 answer, with its payload:
// transport code 7 gives WEB_CONNECT_FAILED, 28 WEB_TIMEOUT, any other
// non-zero code WEB_TRANSPORT_ERROR (payload: the code); without a transport
// error, HTTP 500 gives WEB_SERVER_ERROR, 404 WEB_NOT_FOUND (payload: the
// URL), any other status WEB_HTTP_ERROR (payload: the status).
WebErrorType webTransferFailure(int transportCode, long httpStatus, const std::string& url, std::string& payload);

// Percent-encodes one form key or value: unreserved characters
// (A-Z a-z 0-9 - . _ ~) stay, every other byte becomes %XX.
std::string webFormEncode(const std::string& text);
// The parameters as a body carries them after its prefix: "&key=value" for
// each with a non-empty key, encoded, in byte order of keys.
std::string webFormParams(const std::map<std::string, std::string>& params);

// An account text "<status>#<user id>#<password>" as it may be logged: every
// field after the user id hidden.
std::string webMaskAccount(const std::string& account);

// The text with every character of `secret` occurrences replaced by '*'.
std::string webMaskSecret(const std::string& text, const std::string& secret);
