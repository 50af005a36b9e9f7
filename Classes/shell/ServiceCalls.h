// A journal of the calls the game makes into models that are still thin, and
// the road their server requests take. Each thin model records every
// operation it is asked for (one line, "Class::operation argument"), so the
// full reset and the login parse can be checked for what they called and in
// which order. Requests go to the game server through the request layer.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ServiceRequest {
    std::string path;
    std::map<std::string, std::string> params;
    bool busy = false;  // the busy indicator is shown while it runs
};

class ServiceCalls {
public:
    // ok: the reply was a success; payload: the reply from its third character.
    using Answer = std::function<void(bool ok, const std::string& payload)>;
    using Sender = std::function<void(const ServiceRequest&, Answer)>;

    static void record(const std::string& entry);
    static const std::vector<std::string>& journal();
    // The entries that start with the prefix, in order.
    static std::vector<std::string> journal(const std::string& prefix);
    static void clear();

    // Who carries requests. The default hands them to the request layer
    // (NewWeb) with an empty tag: a success answers (true, payload), a
    // refusal or "client too old" answers (false, payload), and any other
    // outcome is resent at once (NewWeb::alert) without an answer. An empty
    // sender leaves every request recorded and unanswered, as one in flight
    // would be.
    static void setSender(Sender sender);
    // Back to the request layer.
    static void resetSender();
    static void sendToServer(const ServiceRequest& request, Answer answer);
    // Records "request <path>" and hands the request to the sender.
    static void send(const std::string& path, const std::map<std::string, std::string>& params, bool busy,
                     Answer answer);
};
