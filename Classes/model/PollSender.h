// The small HTTP sender that the chat and mail polls use instead of the
// request layer's `NewWeb::request`.
//
// It builds the request layer's body prefix (the stored credentials and the
// client version, `NewWeb::getPlayerParam`) followed by the parameters in key
// order, each key and value percent-encoded, and adds no time "key"; it shows
// no busy indicator and writes no log line. The POST goes through the
// engine's HTTP client to the last joined server's base URL plus the path,
// tagged with the request id; the completion comes back on the main thread
// and is classified with the request layer's status table:
//   - a transfer that completed: the type of the first character; an unknown
//     character gives WEB_BAD_STATUS with that character as payload; "client
//     too old" is dropped without a callback and without a dialog; any other
//     type is delivered with the body from its third character as payload and
//     the whole body as raw text;
//   - a transport error or an HTTP status other than 200: the request layer's
//     failure types (webTransferFailure).
// Each request is delivered at most once, then forgotten. Answers that arrive
// after the sender was destroyed are ignored.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "model/NewWeb.h"

class PollSender {
public:
    using Params = std::map<std::string, std::string>;

    PollSender();
    ~PollSender();
    PollSender(const PollSender&) = delete;
    PollSender& operator=(const PollSender&) = delete;

    // Sends a request and returns its id; 0 when no server is chosen (nothing
    // goes out and nothing is delivered).
    unsigned send(const std::string& path, WebCallback callback, const Params& params);
    // Increments the counter and returns it: the first id is 1.
    unsigned getNewRequestId();

    // Requests sent and not yet delivered.
    size_t pendingCount() const;
    // The pending request of that id, or null.
    const WebRequestInfo* pendingRequest(unsigned id) const;

    // The form body of a request with these parameters.
    static std::string buildBody(const Params& params);

private:
    struct State;
    std::shared_ptr<State> state_;
};
