// The local game server's routes, with what must hold of the accounts whatever
// a request says: a request without valid credentials changes no account; a
// request of one account changes no other (but for the friend list the
// friend routes share); no counter of the account goes negative or wraps.
//
// Input: requests, one per line (the first eight). A line's first byte
// chooses the route (of the route table), its second the credentials
// (account A, A's id with a wrong password, or none), the rest is the form
// body of its parameters.
// Two accounts start with money, gems, generals, items and legions; the
// sample tables are read once per process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "core/Form.h"
#include "core/PlayerState.h"
#include "support/FuzzSupport.h"

namespace {

// Enough for a booking that needs others before it (a battle: create,
// rounds, end), few enough for a thousand inputs a second.
constexpr size_t kMaxRequests = 8;
const char* const kCounters[] = {
    "money",    "gems",      "exp",          "energy",    "battleMoney",          "level",          "vipPoints",
    "vipLevel", "mintTimes", "energyBought", "arenaWins", "exploreDiscountCount", "monthlyCardDays"};

devserver::Profile startingProfile() {
    return {{"name", "Lord"},
            {"level", "20"},
            {"exp", "100"},
            {"money", "500000"},
            {"gems", "5000"},
            {"energy", "60"},
            {"maxEnergy", "80"},
            {"battleMoney", "300"},
            {"vipLevel", "3"},
            {"vipPoints", "400"},
            {"inventory", "180001,40,0#110011,1,0#130101,2,0#170001,9,0#151001,1,0#190001,1,0"},
            {"generals", "110001,5,1,1,1,1,1,1,0,10,10,100,2#110011,3,0,0,0,0,0,0,0,0,0,0,1"},
            {"legions", "110001,110011,0,0,0#0,0,0,0,0#0,0,0,0,0"},
            {"focusLegion", "0"},
            {"friends", "8"},
            {"energyClaimsLeft", "2"},
            {"packFlags", "0,0,0,0,0,0"}};
}

struct World {
    devserver::BattleTables tables;
    devserver::GameState start;
};

World& world() {
    static World w = [] {
        World made;
        made.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
        made.start.fixedNow = 1700000000;
        made.start.profile = startingProfile();
        made.start.accounts["7"] = devserver::Account{"7", "pw7", "", startingProfile()};
        made.start.accounts["8"] = devserver::Account{"8", "pw8", "", startingProfile()};
        made.start.accounts["8"].profile["friends"] = "7";
        made.start.giftCodes["GIFT"].items = "10,100$180001,2";
        return made;
    }();
    return w;
}

struct Snapshot {
    devserver::Profile profile;
    std::vector<std::string> push;
    std::set<std::string> orders;
    bool operator==(const Snapshot& o) const { return profile == o.profile && push == o.push && orders == o.orders; }
};

Snapshot snapshot(const devserver::Account& a, bool withFriends) {
    Snapshot s{a.profile, a.push, a.bookedOrders};
    if (!withFriends) s.profile.erase("friends");
    return s;
}

[[noreturn]] void broken(const std::string& what, const std::string& path, const std::string& body) {
    std::fprintf(stderr, "server_routes: %s after %s with \"%s\"\n", what.c_str(), path.c_str(), body.c_str());
    std::abort();
}

void checkCounters(const devserver::Account& a, const std::string& path, const std::string& body) {
    for (const char* key : kCounters)
        if (devserver::profileInt(a.profile, key) < 0) broken(std::string("negative ") + key, path, body);
    auto it = a.profile.find("inventory");
    if (it == a.profile.end()) return;
    for (const std::string& entry : devserver::splitText(it->second, '#', false)) {
        const auto fields = devserver::splitText(entry, ',');
        if (fields.size() > 1 && devserver::profileInt({{"v", fields[1]}}, "v") < 0)
            broken("negative count of item " + fields[0], path, body);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::processFolder();
    World& w = world();
    devserver::GameState state = w.start;
    std::swap(state.tables, w.tables);  // lent for the input, not copied
    const std::vector<devserver::Route>& routes = devserver::routeTable();
    const std::string input = fuzzsupport::text(data, size);
    size_t at = 0;
    for (size_t n = 0; n < kMaxRequests && at < input.size(); ++n) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(at, end - at);
        at = end + 1;
        if (line.size() < 2) continue;
        const devserver::Route& route = routes[static_cast<unsigned char>(line[0]) % routes.size()];
        std::string body;
        switch (static_cast<unsigned char>(line[1]) % 3) {
            case 0: body = "userid=7&pwd=pw7&clientver=2"; break;
            case 1: body = "userid=7&pwd=wrong&clientver=2"; break;
            default: body = "&clientver=2"; break;
        }
        body += line.substr(2);
        devserver::ReceivedRequest req{"POST", route.path, devserver::parseForm(body), body, "", body.size()};
        // The parameters may name an account of their own: the one whose credentials stand last.
        const devserver::Account* account = devserver::authenticate(state, req);
        const bool valid = account != nullptr;
        const std::string actor = valid ? account->userId : "";
        std::map<std::string, Snapshot> before;
        for (const auto& [id, a] : state.accounts) before[id] = snapshot(a, !valid || id == actor);
        devserver::answerRoutes(req, state);
        for (const auto& [id, was] : before) {
            auto it = state.accounts.find(id);
            if (it == state.accounts.end()) broken("account " + id + " gone", route.path, body);
            if (!valid && !(snapshot(it->second, true) == was))
                broken("account " + id + " changed without credentials", route.path, body);
            if (valid && id != actor && !(snapshot(it->second, false) == was))
                broken("account " + id + " changed by account " + actor, route.path, body);
        }
        if (valid) checkCounters(state.accounts.at(actor), route.path, body);
    }
    std::swap(state.tables, w.tables);
    return 0;
}
