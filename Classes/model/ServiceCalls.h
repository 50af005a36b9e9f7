// The calls the game makes into models that are still thin, and the road
// their server requests take. Each thin model notes every operation it is
// asked for (one line, "Class::operation argument") through a seam that does
// nothing in the game; the tests' journal (tests/support/Journal.h) records
// them, so the full reset and the login parse can be checked for what they
// called and in which order. Requests go to the game server through the
// request layer.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"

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

    // Notes one call ("Class::operation argument") for whoever records them;
    // the game itself records nothing (tests install a journal).
    static void record(const std::string& entry);
    // Notes "<name> <text>", building the line only while someone records.
    static void record(const char* name, const std::string& text);
    static hollin::Seam<void(const std::string&)>& recorder();

    // Who carries requests. The default hands them to the request layer
    // (NewWeb) with an empty tag: a success answers (true, payload), a
    // refusal or "client too old" answers (false, payload), and any other
    // outcome is resent (NewWeb::alert, after its pause) without an answer. An empty
    // sender leaves every request recorded and unanswered, as one in flight
    // would be.
    static hollin::Seam<void(const ServiceRequest&, Answer)>& sender();
    static void sendToServer(const ServiceRequest& request, Answer answer);
    // Records "request <path>" and hands the request to the sender.
    static void send(const std::string& path, const std::map<std::string, std::string>& params, bool busy,
                     Answer answer);
};
