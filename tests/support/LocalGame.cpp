/*
 * Puts a client and an in-process game server on one account and lets a test follow their traffic.
 * The state from newGuestState goes to serveInChinese, which must start the server before it
 * touches language and search paths, because serveAccount writes the server list that is read
 * again at the end. The waiting helpers then pump frames until two separate request counts reach
 * zero. The parameter helpers read the server's own record, so they show what arrived rather than
 * what the client meant to send.
 */
#include "support/LocalGame.h"

#include <httplib.h>

#include "base/CLanguage.h"
#include "base/Singleton.h"
#include "core/Form.h"
#include "host/InputScript.h"
#include "model/NewWeb.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"

namespace testsupport {

bool newGuestState(devserver::GameState& state, const std::string& userId, const std::string& password, long now,
                   std::string* error) {
    if (!devserver::loadScenario(std::string(HOLLIN_ASSET_DIR) + "/scenarios/new-guest.json", state, error))
        return false;
    // This has to follow the load, since the account takes its profile from the loaded scenario.
    // The entry is assigned whole, so an account the scenario already holds under this id is
    // replaced.
    state.accounts[userId] = devserver::Account{userId, password, "", state.profile};
    state.fixedNow = now;
    return true;
}

bool serveInChinese(devserver::Server& server, const devserver::GameState& state, const std::string& folder,
                    const std::string& userId, const std::string& password) {
    if (!serveAccount(server, state, folder, userId, password)) return false;
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "zh");
    CLanguage::Self()->initLanguageEngine();
    auto* files = engine::FileUtils::getInstance();
    // Replaces the whole list, including what serveAccount and the language choice put there. The
    // test folder comes first so that its server.xml wins over a file of the same name in the
    // sample tables.
    files->setSearchPaths({folder, std::string(HOLLIN_ASSET_DIR) + "/Data/"});
    files->purgeCachedEntries();
    hollin::SingletonRegistry::reset({hollin::ResetOrder::ServerManage});
    return true;
}

namespace {
bool nothingInFlight() {
    // The HTTP client and the request layer count separately, so one may reach zero while the
    // other still has work.
    return engine::HttpClient::getInstance()->pendingCount() == 0 && NewWeb::getInstance()->pendingCount() == 0;
}
}  // namespace

// Each round sleeps at least 1 ms, so 5 s allows about 5000 frames, which at 1e-4 s each is at
// most some 0.5 s of game time.
bool settleTransfers() { return pumpUntil(nothingInFlight, 5.0, kWaitFrame); }

bool waitForRoute(const devserver::Server& server, const std::string& path, size_t count) {
    // The count is a total, not an increase: after two requests to the path, waiting for one more
    // takes a count of 3.
    return pumpUntil([&] { return server.requestsTo(path).size() >= count && nothingInFlight(); }, 5.0, kWaitFrame);
}

std::string postAs(const devserver::Server& server, const std::string& userId, const std::string& password,
                   const std::string& path, const std::map<std::string, std::string>& params) {
    std::string body = "userid=" + userId + "&pwd=" + devserver::percentEncode(password) + "&clientver=2";
    for (const auto& [k, v] : params) body += "&" + devserver::percentEncode(k) + "=" + devserver::percentEncode(v);
    // This connection is the helper's own and blocks the calling thread; no frames run meanwhile,
    // so the game client does not move.
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(5, 0);
    auto r = client.Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded");
    // The status is not looked at, so an error reply gives its body too; the marker stands for a
    // failed connection or a timeout.
    return r ? r->body : "<no answer>";
}

std::vector<std::map<std::string, std::string>> paramsSentTo(const devserver::Server& server, const std::string& path) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : server.requestsTo(path)) {
        auto params = r.params;
        for (const char* k : {"userid", "pwd", "clientver"}) params.erase(k);
        out.push_back(params);
    }
    return out;
}

std::vector<std::string> sentParams(const devserver::Server& server, const std::string& path, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& request : server.requestsTo(path)) {
        auto it = request.params.find(key);
        // The placeholder keeps one entry per request, so index i here and index i in
        // requestsTo(path) are the same request.
        out.push_back(it == request.params.end() ? "(none)" : it->second);
    }
    return out;
}

engine::Node* findPath(engine::Node* root, const std::string& names) { return host::findNodeByPath(root, names); }

void tapMiddle(engine::Node* node) { host::tapNode(node); }

engine::Layer* topWindowAbove(const engine::Layer* hub) {
    auto& stack = WindowManager::Self()->getWindowStack(WindowManager::Self()->getCurrentScene());
    engine::Layer* layer = stack.empty() ? nullptr : stack.back()->getWindow();
    // An empty stack and a stack with the hub on top both give null, so a caller can test for "no
    // window open" in one check.
    return layer == hub ? nullptr : layer;
}

}  // namespace testsupport
