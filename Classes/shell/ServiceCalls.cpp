/*
 * Keeps an in-memory journal of calls and passes requests to a replaceable sender. send() writes
 * the journal line first and then calls the current sender, which is sendToServer() unless
 * setSender() changed it. Journal and sender are shared by the whole process, so entries and a
 * replaced sender stay until clear() and resetSender().
 */
#include "shell/ServiceCalls.h"

#include <utility>

#include "model/NewWeb.h"

namespace {
// Built on first use, so record() works even while static objects of other files are being
// constructed.
std::vector<std::string>& entries() {
    static std::vector<std::string> list;
    return list;
}
ServiceCalls::Sender& sender() {
    static ServiceCalls::Sender current = &ServiceCalls::sendToServer;
    return current;
}
}  // namespace

void ServiceCalls::record(const std::string& entry) { entries().push_back(entry); }

const std::vector<std::string>& ServiceCalls::journal() { return entries(); }

std::vector<std::string> ServiceCalls::journal(const std::string& prefix) {
    std::vector<std::string> out;
    // An entry shorter than the prefix does not match; an empty prefix matches every entry.
    for (const auto& e : entries())
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

void ServiceCalls::clear() { entries().clear(); }

void ServiceCalls::setSender(Sender s) { sender() = std::move(s); }

void ServiceCalls::resetSender() { sender() = &ServiceCalls::sendToServer; }

void ServiceCalls::sendToServer(const ServiceRequest& request, Answer answer) {
    NewWeb::getInstance()->request(
        request.path,
        [answer = std::move(answer)](const WebResponseInfo& r) {
            if (r.type == WEB_OK) {
                // An empty answer is allowed; the reply is then dropped.
                if (answer) answer(true, r.payload);
            } else if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
                if (answer) answer(false, r.payload);
            } else {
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
    Sender current = sender();
    current(request, std::move(answer));
}
