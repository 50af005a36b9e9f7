/*
 * Notes each request for a recorder and passes it to an exchangeable sender, by default
 * sendToServer, which translates NewWeb's outcomes into the two-way Answer. send notes the path
 * before it looks for a sender, so the note exists even when nobody carries the request.
 */
#include "model/ServiceCalls.h"

#include <utility>

#include "model/NewWeb.h"

hollin::Seam<void(const std::string&)>& ServiceCalls::recorder() {
    static hollin::Seam<void(const std::string&)> seam{"ServiceCalls recorder", nullptr};
    return seam;
}

void ServiceCalls::record(const std::string& entry) { recorder()(entry); }

void ServiceCalls::record(const char* name, const std::string& text) {
    if (recorder()) recorder()(std::string(name) + " " + text);
}

hollin::Seam<void(const ServiceRequest&, ServiceCalls::Answer)>& ServiceCalls::sender() {
    static hollin::Seam<void(const ServiceRequest&, Answer)> seam{"ServiceCalls sender", &ServiceCalls::sendToServer};
    return seam;
}

void ServiceCalls::sendToServer(const ServiceRequest& request, Answer answer) {
    NewWeb::getInstance()->request(
        request.path,
        [answer = std::move(answer)](const WebResponseInfo& r) {
            if (r.type == WEB_OK) {
                if (answer) answer(true, r.payload);
            } else if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
                if (answer) answer(false, r.payload);
            } else {
                // No answer is given yet: alert sends the request again, and the outcome of that
                // attempt comes back through this handler. A caller may therefore wait through
                // several failures before its answer runs.
                NewWeb::getInstance()->alert(r);
            }
        },
        request.params, request.busy, "");
}

void ServiceCalls::send(const std::string& path, const std::map<std::string, std::string>& params, bool busy,
                        Answer answer) {
    record("request " + path);
    if (!sender()) return;
    ServiceRequest request{path, params, busy};
    // A copy, so a sender that replaces itself while answering stays alive.
    Sender current = sender().function();
    current(request, std::move(answer));
}
