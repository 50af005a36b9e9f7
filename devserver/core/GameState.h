// The server's in-memory state of the world: accounts, the player profile it
// turns into login records, and queued push records. Seeded from a scenario.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Battle.h"
#include "core/SocialState.h"

namespace devserver {

using Profile = std::map<std::string, std::string>;

struct Account {
    Account(std::string userId = {}, std::string password = {}, std::string deviceId = {}, Profile profile = {})
        : userId(std::move(userId)),
          password(std::move(password)),
          deviceId(std::move(deviceId)),
          profile(std::move(profile)) {}

    std::string userId;
    std::string password;
    std::string deviceId;  // "DeviceUniqueId" of the creating request
    // The player's values under the login record's field keys
    // (core/LoginRecord.h) plus a few the routes keep ("energyBuyLimit").
    Profile profile;
    // Push records waiting for this account's next poll ("name#value").
    std::vector<std::string> push;
    // The store orders booked on this account, by order id ("User/GooglePay",
    // "User/AddGold"): each is booked once.
    std::set<std::string> bookedOrders;
};

// The resource update the version check announces, and its packages by
// request path ("download/xml.zip", "download/android/1.zip"); see
// core/UpdatePackages.h.
struct UpdateOffer {
    int64_t dataVersion = 0;
    int64_t imageVersion = 0;
    // Third number of the version reply: the size of the image packages in
    // kilobytes; -1 until named or computed.
    int64_t size = -1;
    // The folder the packages are built from, as the scenario names it.
    std::string packageFolder;
    std::map<std::string, std::string> packages;
};

// A gift code of the scenario: the items its mail brings ("id,count" joined
// by '$') and the players who redeemed it.
struct GiftCode {
    std::string items;
    std::set<std::string> redeemedBy;  // user ids
};

// A generated arena opponent: the ladder's other lords beside the accounts.
struct ArenaBot {
    std::string userId;
    std::string name;
    int level = 1;
    int power = 0;
    int64_t rank = 0;
    std::string team;  // the defence team text, "general,skill" joined by '#'
};

struct GameState {
    std::map<std::string, Account> accounts;  // by user id
    int64_t nextUserId = 100001;
    // The profile a new account starts with (a new guest).
    Profile profile;
    // The server clock in seconds; 0 means the real clock.
    int64_t fixedNow = 0;
    // Seconds the clock has been moved on (POST /__control/clock), added to
    // the fixed or the real clock.
    int64_t clockAdvance = 0;
    int64_t nextOrderId = 1;
    // Push records every account of the scenario and every new account finds
    // waiting at its first poll (each account has its own queue, Account::push).
    std::vector<std::string> startingPush;
    // Players (user ids) whose friend invitation every account created later
    // finds waiting in its mailbox, as their "User/SendFriend" leaves it.
    std::vector<std::string> startingInvitations;
    // Fixed replies per path from the scenario, in place of the path's route.
    std::map<std::string, std::string> cannedReplies;
    UpdateOffer update;
    // The stages, enemies and units battles are fought with (empty: battles
    // are refused), and the seed of every deal.
    BattleTables tables;
    uint32_t battleSeed = 1;
    // The seed of the daily challenge's boss draws.
    uint32_t challengeSeed = 1;
    // The seed of the sweeps' drops (the scenario's "sweepSeed") and the
    // generator's state, started from the seed at the first sweep.
    uint32_t sweepSeed = 1;
    uint32_t sweepRandom = 0;
    // The battles being fought, by user id.
    std::map<std::string, ServerBattle> battles;
    // The chat room and the mailboxes.
    SocialWorld social;
    // Gift codes by code.
    std::map<std::string, GiftCode> giftCodes;
    // The arena's generated opponents (created at the first arena request,
    // ranks 1 to `arenaBotCount`; the accounts rank after them).
    int arenaBotCount = 5;
    std::vector<ArenaBot> arenaBots;
};

// Reads a scenario file (JSON):
//   { "accounts": [{"userid": "...", "pwd": "...", "profile": {...}, "push": [...]}],
//     "nextUserId": 100001, "now": 1700000000,
//     "profile": {"name": "value", ...}, "push": ["record", ...],
//     "replies": {"path": "1#payload", ...}, "battleSeed": 7, "sweepSeed": 3, "challengeSeed": 3,
//     "update": {"dataVersion": 1, "imageVersion": 2, "size": 3072, "packages": "folder"},
//     "giftCodes": {"CODE": "itemId,count$itemId,count", ...}, "arenaBots": 5,
//     "invitations": ["100001", ...] }
// Profile keys are the login record's field keys (core/LoginRecord.h). An
// account without a profile of its own starts from "profile"; one with a
// profile starts from "profile" with its own values on top. "push" are the
// records every account (of the scenario, and each one created later) finds
// waiting at its first poll; an account's own "push" come after them.
// "invitations" name the players whose friend invitation each account
// created later finds in its mailbox. "replies" fix the
// answer of a path, in place of its route. "update" is the resource update
// the version check announces; loadScenario builds its packages from the
// folder, relative to the scenario file. Unknown members are ignored; a broken file gives false and leaves `out` as
// it was, with the reason in `error`.
bool loadScenario(const std::string& file, GameState& out, std::string* error = nullptr);
bool parseScenario(const std::string& json, GameState& out, std::string* error = nullptr);

}  // namespace devserver
