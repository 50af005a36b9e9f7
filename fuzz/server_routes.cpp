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
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <memory>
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

// What a request may change of an account and what the checks compare.
struct Snapshot {
    devserver::Profile profile;
    std::vector<std::string> push;
    std::set<std::string> orders;
};

Snapshot snapshot(const devserver::Account& a) { return {a.profile, a.push, a.bookedOrders}; }

// The profiles alike, but for the friend list when `withFriends` is false.
bool sameProfile(const devserver::Profile& a, const devserver::Profile& b, bool withFriends) {
    if (withFriends) return a == b;
    auto skipFriends = [](const devserver::Profile& p, devserver::Profile::const_iterator it) {
        return it != p.end() && it->first == "friends" ? std::next(it) : it;
    };
    auto i = skipFriends(a, a.begin());
    auto j = skipFriends(b, b.begin());
    for (; i != a.end() && j != b.end(); i = skipFriends(a, std::next(i)), j = skipFriends(b, std::next(j)))
        if (*i != *j) return false;
    return i == a.end() && j == b.end();
}

bool unchanged(const devserver::Account& a, const Snapshot& was, bool withFriends) {
    return a.push == was.push && a.bookedOrders == was.orders && sameProfile(a.profile, was.profile, withFriends);
}

struct World {
    devserver::BattleTables tables;
    devserver::GameState start;
    // The accounts of `start` as every input finds them.
    std::map<std::string, Snapshot> startHoldings;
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
        for (const auto& [id, a] : made.start.accounts) made.startHoldings[id] = snapshot(a);
        return made;
    }();
    return w;
}

[[noreturn]] void broken(const std::string& what, const std::string& path, const std::string& body) {
    std::fprintf(stderr, "server_routes: %s after %s with \"%s\"\n", what.c_str(), path.c_str(), body.c_str());
    std::abort();
}

// Each account as the last request left it: the start's until a request
// changes it, then a copy of its own. Copies are made only when an account
// changed, so a request costs comparisons, not copies of every account.
class Holdings {
public:
    explicit Holdings(const World& w) {
        for (const auto& [id, was] : w.startHoldings) last_[id].at = &was;
    }

    // Checks every account after a request (by `actor` when it had valid
    // credentials) and takes what the request was allowed to change.
    void check(const devserver::GameState& state, bool valid, const std::string& actor, const std::string& path,
               const std::string& body) {
        for (const auto& [id, seen] : last_)
            if (!state.accounts.count(id)) broken("account " + id + " gone", path, body);
        for (const auto& [id, a] : state.accounts) {
            auto it = last_.find(id);
            if (it == last_.end()) {
                last_[id].keep(a);  // opened by this request
                continue;
            }
            if (unchanged(a, *it->second.at, true)) continue;
            if (!valid) broken("account " + id + " changed without credentials", path, body);
            if (id != actor && !unchanged(a, *it->second.at, false))
                broken("account " + id + " changed by account " + actor, path, body);
            it->second.keep(a);
        }
    }

private:
    struct Seen {
        const Snapshot* at = nullptr;
        std::unique_ptr<Snapshot> own;
        void keep(const devserver::Account& a) {
            own = std::make_unique<Snapshot>(snapshot(a));
            at = own.get();
        }
    };
    std::map<std::string, Seen> last_;
};

// The count of an inventory entry ("id,count,..."), read as the server reads
// a profile value (leading decimal, 0 when there is none); the field ends at
// the next ',' or '#', where the reading stops.
int64_t countField(const char* at) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(at, &end, 10);
    if (end == at || errno == ERANGE) return 0;
    return v;
}

void checkCounters(const devserver::Account& a, const std::string& path, const std::string& body) {
    static const std::vector<std::string> counters(std::begin(kCounters), std::end(kCounters));
    for (const std::string& key : counters)
        if (devserver::profileInt(a.profile, key) < 0) broken("negative " + key, path, body);
    auto it = a.profile.find("inventory");
    if (it == a.profile.end()) return;
    const std::string& items = it->second;
    for (size_t at = 0; at < items.size();) {
        size_t end = items.find('#', at);
        if (end == std::string::npos) end = items.size();
        const size_t comma = items.find(',', at);
        if (comma < end && countField(items.c_str() + comma + 1) < 0)
            broken("negative count of item " + items.substr(at, comma - at), path, body);
        at = end + 1;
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
    Holdings holdings(w);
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
        devserver::answerRoutes(req, state);
        holdings.check(state, valid, actor, route.path, body);
        if (valid) checkCounters(state.accounts.at(actor), route.path, body);
    }
    std::swap(state.tables, w.tables);
    return 0;
}
