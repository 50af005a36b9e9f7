// The route table: every game path the local server answers, with what it
// does. Replies are a status character ('1' success, '0' refusal with a
// numeric code first), '#', and the payload; the payload's separators are
// those of each record. Paths match exactly, case included.
//
// Routes that need the player read the account from the request's "userid"
// and "pwd"; unknown credentials are refused with code 99, a code that no
// request gives a meaning of its own.
#include <algorithm>
#include <vector>

#include "core/AccountRoutes.h"
#include "core/ArenaTeamRoutes.h"
#include "core/ArenaRoutes.h"
#include "core/BattleRoutes.h"
#include "core/DailyRoutes.h"
#include "core/CampaignRoutes.h"
#include "core/DevServer.h"
#include "core/ExploreRoutes.h"
#include "core/GeneralRoutes.h"
#include "core/HubRoutes.h"
#include "core/LegionRoutes.h"
#include "core/LoadoutRoutes.h"
#include "core/PlayerState.h"
#include "core/QuestRoutes.h"
#include "core/ShopRoutes.h"
#include "core/SocialRoutes.h"
#include "core/StrategyRoutes.h"
#include "core/UpdatePackages.h"

namespace devserver {

namespace {

// Sent by withAccount in place of the handler's own reply, so a handler behind it does not have to
// deal with a missing account.
constexpr const char* kUnknownAccount = "0#99";
// Added to the energy the player has when buyEnergy succeeds. The amount is the same for each
// purchase; only the price rises during the day.
constexpr int64_t kEnergyPerPurchase = 60;


// Puts the separator between parts only, never before the first or after the last: two records "a"
// and "b" with '|' give "a|b", one record stays as it is, and an empty list gives an empty text.
std::string joinText(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// A route that answers the same text to every request.
RouteHandler fixed(const char* reply) {
    // The text is copied into a string that the handler then captures by value, so the handler
    // owns its reply and does not depend on the pointer it was built from.
    std::string body = reply;
    return [body](const ReceivedRequest&, GameState&) { return RouteReply{body}; };
}

// A route that needs the requesting account.
using AccountHandler = std::function<RouteReply(const ReceivedRequest&, GameState&, Account&)>;
// Turns a handler that wants an Account into one the route table can hold. The credentials are
// checked anew on each request, and the wrapped handler runs only when they match an account. It
// gets that account by reference, so what it writes to the profile lands in the server's state
// without a separate store step.
RouteHandler withAccount(AccountHandler fn) {
    // The handler is captured by copy because the table outlives the expression that built the
    // row; a reference to the parameter would dangle as soon as withAccount returns.
    return [fn](const ReceivedRequest& req, GameState& state) {
        Account* account = authenticate(state, req);
        if (!account) return RouteReply{kUnknownAccount};
        return fn(req, state, *account);
    };
}

// A route that stores one request parameter under a profile key and answers "1#".
RouteHandler storeParam(const char* paramName, const char* profileKey) {
    // Both names become strings of the handler's own, for the same reason as in withAccount: the
    // handler runs long after this function has returned.
    std::string p = paramName, k = profileKey;
    return withAccount([p, k](const ReceivedRequest& req, GameState&, Account& a) {
        // The parameter's text replaces the whole earlier value under the key; nothing is merged.
        // A client therefore has to send the complete value each time, not just the part that
        // changed.
        a.profile[k] = param(req, p);
        return ok();
    });
}

// Reads the profile value as an integer and prints it for a reply. Handlers call it after their
// writes, so the reply carries the stored result and not a figure worked out separately.
std::string num(const Profile& p, const char* key) { return std::to_string(profileInt(p, key)); }

RouteReply createUser(const ReceivedRequest& req, GameState& state) {
    // A guest that already has an account logs into it again.
    Account* known = authenticate(state, req);
    // Both arms name an account that lives in the state, so this reference is the stored account
    // itself and not a copy. The device id is read only when a new account has to be made.
    Account& account = known ? *known : createAccount(state, param(req, "DeviceUniqueId"));
    // Only a new account gets the invitations; a returning guest would otherwise receive the same
    // ones again at each login.
    if (!known) {
        // The scenario's players who invite every new lord.
        for (const std::string& inviter : state.startingInvitations) {
            // The starting list holds ids, which need not belong to an existing account, so one
            // that is not found is skipped. The id comparison keeps a new account that is itself
            // on the list from inviting itself.
            auto from = state.accounts.find(inviter);
            if (from != state.accounts.end() && inviter != account.userId) inviteFriend(state, from->second, account);
        }
    }
    // New and returning guests get the same form of reply, so the client can store the credentials
    // without knowing which case it was.
    return RouteReply{"1#" + account.userId + "#" + account.password};
}

// Purchases a day that a VIP level allows, from VIP 0 up (the sample VIP table);
// a profile's "energyBuyLimit" or "eliteResetLimit" takes their place.
constexpr int64_t kEnergyBuysByVip[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The index is the VIP level. VIP 0 and 1 have no resets, so buyElite answers them with refusal 1
// before any price is looked up; VIP 4 has two, VIP 15 seven. The limit holds for each battle
// separately, because the resets are counted by battle id.
constexpr int64_t kEliteResetsByVip[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};

// N is taken from the table passed in, so the clamp below follows a table that grows or shrinks
// without a second constant to keep in step.
template <size_t N>
int64_t byVip(const Profile& p, const char* override, const int64_t (&table)[N]) {
    // The level is clamped to the table's indices, because a profile may hold one outside them:
    // with 16 entries, level 20 reads entry 15 and a negative level reads entry 0.
    int64_t vip = std::clamp<int64_t>(profileInt(p, "vipLevel"), 0, static_cast<int64_t>(N) - 1);
    // The table's entry serves as the default of the lookup, so the override needs no test of its
    // own. An override is not clamped and may lie above the table's highest entry.
    return profileInt(p, override, table[vip]);
}

// Gems of the next purchase after `bought` today; past the table's end, the last price.
template <size_t N>
int64_t priceAfter(int64_t bought, const int64_t (&table)[N]) {
    // The index is the number of purchases already made, so the first one of the day, with 0
    // bought, pays entry 0. The clamp comes before the cast to size_t, where a negative count
    // would turn into a huge index.
    return table[static_cast<size_t>(std::clamp<int64_t>(bought, 0, static_cast<int64_t>(N) - 1))];
}
// With 2 bought today the third purchase costs 100, with 12 bought the thirteenth costs 400. VIP
// 15 may buy 16 times, so its last three purchases stay at 400 through the clamp in priceAfter.
constexpr int64_t kEnergyPrices[] = {50, 50, 100, 100, 100, 100, 200, 200, 200, 300, 300, 300, 400};
// The VIP table allows at most 7 resets, whose last one costs entry 6, that is 200. The final 400
// is reached only when a profile's "eliteResetLimit" is above 7.
constexpr int64_t kElitePrices[] = {20, 50, 50, 100, 100, 200, 200, 400};

// All three tests come before the first write, so a refused purchase changes nothing. Their order
// also decides the code: a player who is full and has no gems gets 1, not 3. Keep new conditions
// above the writes.
RouteReply buyEnergy(const ReceivedRequest&, GameState&, Account& a) {
    Profile& p = a.profile;
    // Fullness is tested before the purchase only; the energy added below is not held to
    // "maxEnergy", so a player just under the maximum ends above it.
    if (profileInt(p, "energy") >= profileInt(p, "maxEnergy")) return refuse(1);
    int64_t bought = profileInt(p, "energyBought");
    // The count is compared before it is raised. At VIP 2 the limit is 3, so counts 0, 1 and 2
    // pass and a count of 3 is refused.
    if (bought >= byVip(p, "energyBuyLimit", kEnergyBuysByVip)) return refuse(2);
    // The price depends on the count before this purchase, so it must be worked out from the old
    // value and not from the one stored below.
    int64_t price = priceAfter(bought, kEnergyPrices);
    if (profileInt(p, "gems") < price) return refuse(3);
    setProfileInt(p, "energy", addCapped(profileInt(p, "energy"), kEnergyPerPurchase));
    setProfileInt(p, "gems", profileInt(p, "gems") - price);
    setProfileInt(p, "energyBought", addCapped(bought, 1));
    // The values are read back from the profile after the three writes, so the client sees the new
    // energy, the remaining gems and the raised count.
    return ok(num(p, "energy") + "#" + num(p, "gems") + "#" + num(p, "energyBought"));
}

// Resets today's runs of an elite battle: refusals 2 no run to reset, 1 no
// reset left today, 0 not enough gems.
RouteReply buyElite(const ReceivedRequest& req, GameState&, Account& a) {
    Profile& p = a.profile;
    std::string id = param(req, "id");
    // Tested first, so that a player never pays for a battle with no run to give back, and so that
    // this answer wins over the limit and the gems.
    if (battleCount(p["eliteRuns"], id) <= 0) return refuse(2);
    // Resets are counted by battle id, so each battle starts at the cheapest price again. At VIP 4
    // one battle costs 20 and then 50, and a third try gets refusal 1, while another battle still
    // costs 20.
    int64_t bought = battleCount(p["eliteBuys"], id);
    if (bought >= byVip(p, "eliteResetLimit", kEliteResetsByVip)) return refuse(1);
    int64_t price = priceAfter(bought, kElitePrices);
    if (profileInt(p, "gems") < price) return refuse(0);
    // The first write comes after the last refusal. The gems, the runs and the resets then change
    // together within this one call; a return between them would leave the player charged without
    // a reset.
    setProfileInt(p, "gems", profileInt(p, "gems") - price);
    // withBattleCount returns the changed list as a new value, so it has to be assigned back;
    // calling it alone would leave the profile as it was. The run count goes to 0 and does not
    // drop by one, which gives back the full day's runs of this battle.
    p["eliteRuns"] = withBattleCount(p["eliteRuns"], id, 0);
    p["eliteBuys"] = withBattleCount(p["eliteBuys"], id, bought + 1);
    // The client expects the money in this record too, although a reset costs gems only, so it is
    // sent with its present value.
    return ok(id + "#" + num(p, "money") + "#" + num(p, "gems"));
}

RouteReply monthlyCard(const ReceivedRequest&, GameState&, Account& a) {
    // The days are set, not added: a card taken with 12 days left gives 30 days, not 42. The VIP
    // points and gems in the reply are the current ones, as nothing here changes them.
    setProfileInt(a.profile, "monthlyCardDays", 30);
    return ok("30#" + num(a.profile, "vipPoints") + "#" + num(a.profile, "gems"));
}

// The account's queued push records, or its energy record when nothing else
// waits: a poll answered with "1#" alone counts as failed and is sent again at
// once. Each account polls its own queue only.
RouteReply push(const ReceivedRequest&, GameState&, Account& a) {
    std::vector<std::string> records;
    // The swap hands over the whole queue and leaves the account's own one empty, so a record goes
    // out in one poll only and the next poll starts afresh.
    records.swap(a.push);
    // The stand-by energy record goes into the local list, not into the account's queue, so it is
    // never left over for a later poll.
    if (records.empty()) records.push_back("4#" + num(a.profile, "energy"));
    return ok(joinText(records, '|'));
}

// The post-increment answers with the current number and leaves the next one in the state, so two
// orders do not share an id: from 7, the replies are "1#7#" and "1#8#". The counter belongs to the
// server and not to an account, which is why this route needs no login.
RouteReply orderId(const ReceivedRequest&, GameState& state) { return ok(std::to_string(state.nextOrderId++) + "#"); }

// A route whose success counts an action on the account's daily tasks
// (core/QuestRoutes.h); `times` reads how often from the request.
RouteHandler counting(AccountHandler fn, TaskAction action,
                      std::function<int64_t(const ReceivedRequest&)> times = nullptr) {
    // Built on withAccount, so a request with unknown credentials ends there and reaches neither
    // the handler nor the count.
    return withAccount([fn, action, times](const ReceivedRequest& req, GameState& state, Account& a) {
        RouteReply reply = fn(req, state, a);
        // The status character tells whether the action took place, so a refusal counts nothing.
        // The handler has to run first, as its reply is the only sign of success. Without a
        // `times` function the action counts once; ten draws pass a function that gives 10.
        if (!reply.body.empty() && reply.body[0] == '1') countTaskAction(state, a, action, times ? times(req) : 1);
        return reply;
    });
}

}  // namespace

// The table is built on the first call and kept for the life of the program, so later calls return
// the same rows and the handlers are not made again. A row holds the path, a description and the
// handler. Handlers that need a player go through withAccount, storeParam or counting; the others
// are placed in the row directly and get only the request and the state.
const std::vector<Route>& routeTable() {
    static const std::vector<Route> routes = {
        {"__ping", "liveness check for scripts: 1#pong", fixed("1#pong")},

        // Account and profile.
        {"User/CreatUser", "creates an account (or logs a known guest in again): 1#<userId>#<password>", createUser},
        {"User/binddevice", "takes the device descriptors: 1#", fixed("1#")},
        {"User/GetInfo", "the 55-field login record of the account: 1#<f0%...%f54>",
         withAccount([](const ReceivedRequest&, GameState& s, Account& a) {
             // The sign-in time is written before the record is built, so the record is made from
             // a profile that already holds this login.
             setProfileInt(a.profile, "lastSignIn", serverNow(s));
             return ok(loginRecordFor(s, a));
         })},
        {"User/GetBattle", "the running battle as the resume text 1#<id>#<round>#...; none: 0#0",
         withAccount(openBattle)},
        {"user/UpdateTutorial",
         "stores the finished tutorial ids \"text\"; the first report of the guide that starts the tutorial battle "
         "books its energy, money and experience: 1#",
         withAccount(reportTutorial)},
        {"User/setup", "stores the player switches \"info\": 1#", storeParam("info", "switches")},
        {"User/checkfacebook", "no social account bound: 1#0", fixed("1#0")},
        {"User/bindingfacebookplayer", "binds the social account: 1#", fixed("1#")},
        {"user/Getannouncement", "notice board paragraphs joined by '#'", fixed("1#Welcome to Hollin")},

        // Economy.
        {"User/Levy", "1#<troops>#<gems>",
         withAccount([](const ReceivedRequest&, GameState&, Account& a) { return ok("0#" + num(a.profile, "gems")); })},
        {"User/BuyEn",
         "energy purchase at the price of the purchases made today: 1#<energy>#<gems>#<boughtToday>; "
         "refusals 1 full, 2 limit, 3 gems",
         withAccount(buyEnergy)},
        {"user/GetEn",
         "free energy claim (core/HubRoutes.h): 1#<energy>#<nextClaim>#<claimsLeft>; refusals 1 none left, 2 too "
         "early, 3 energy 600 or more",
         withAccount(claimFreeEnergy)},
        {"User/AddGold",
         "books a purchase record \"data\" once (core/ShopRoutes.h): "
         "1#<gems>#<rechargeId>#<vipPoints>#<vipLevel>#<payIndex>; refusals 4 without a record, 8 booked before",
         withAccount(rechargeRecord)},
        {"user/buycard", "monthly card: 1#<days>#<vipPoints>#<gems>", withAccount(monthlyCard)},
        {"user/GoldToCash",
         "gold mint of \"count\" uses (1-10) at the escalating prices, critical multipliers 1, 2, 5, 10 "
         "(core/HubRoutes.h): 1#<money>#<gems>#<usesToday>#<money,gems,multiplier%...>; refusals 1 gems, 2 no use "
         "left of the VIP level's, 3 count",
         counting(goldMint, TaskAction::GoldMint,
                  [](const ReceivedRequest& req) {
                      // The count starts at 1 because the result of boundedInt is not looked at
                      // here; the variable needs a sensible value of its own. The function is
                      // called only after goldMint has reported success, so a refused count is
                      // never added to the tasks.
                      int64_t count = 1;
                      boundedInt(param(req, "count"), 1, kMintsAtOnce, count);
                      return count;
                  })},
        {"user/SetName",
         "renames (free once, then 100 gems): 1#<name>#<gems>; refusals 1 empty, 2 separator "
         "characters, 3 gems",
         withAccount(renamePlayer)},
        {"User/BuyElite",
         "resets an elite battle \"id\" at the price of the resets bought today: "
         "1#<id>#<money>#<gems>; refusals 2 no run used, 1 no reset left, 0 gems",
         withAccount(buyElite)},
        {"user/BuyGoldNew_zeph", "a payment order: 1#<orderId>#", orderId},
        {"user/AddGold_Android", "the host's payment notice: 1#", fixed("1#")},
        {"User/GooglePay",
         "books a store purchase of gems once by its order id (core/ShopRoutes.h) and queues the recharge push: "
         "1#; refusals 2 order booked before, 3 no order id",
         storePurchase},
        {"User/GetEveryDayView",
         "the month's sign-in days item,count,doubleVip,highlight joined by '#' (core/HubRoutes.h)",
         withAccount(signInDays)},
        {"User/GetEveryDayCount", "the sign-in state received,state", withAccount(signInCount)},
        {"User/GetEveryDay",
         "claims today's sign-in reward: 1#0|0#<item>#<count>#<time>#<general or 0>; refusals 1 no day, 2 claimed, "
         "3 VIP below the double level",
         withAccount(signInClaim)},
        {"User/GetStore",
         "the stores, restocked at their refresh hours (core/ShopRoutes.h): "
         "1#<count,hour_item,stock,currency,price,discount_...%...>",
         withAccount(storeList)},
        {"User/ResetStore",
         "a manual refresh of store \"id\": 1#<money>#<gems>#<battleMoney>#<store>; "
         "refusals 1 gems, 2 none left today, 3 no store",
         withAccount(storeReset)},
        {"User/BuyItem",
         "buys slot \"itemindex\" of store \"id\": 1#<money>#<gems>#<battleMoney>|5#<item>#<count>#<time>#0; "
         "refusals 1#<balances>, 3 sold out, 4 stale \"iteminfo\", 5 no slot",
         withAccount(storeBuy)},
        {"User/addgift", "redeems the scenario's gift code \"key\" into a system mail: 1#; refusals 1 unknown, 2 used",
         withAccount(redeemGiftCode)},

        // Social (core/SocialRoutes.h).
        {"User/RefashFirend", "up to 10 other players who are not friends, ids joined by ','",
         withAccount(strangerList)},
        {"User/getfirned", "friend ids joined by ','", withAccount(friendList)},
        {"User/SendFriend", "an invitation mail to player \"id\": 1#; refusals 1 no player, 2 oneself, 3 friends",
         withAccount(friendInvite)},
        {"User/addFriend", "accepts invitation mail \"id\", both friends: 1#<inviter>; refusals 1 friends, 2 none",
         withAccount(friendAccept)},
        {"User/DelFriend", "ends the friendship on both sides: 1#<id>", withAccount(friendDelete)},
        {"User/SearchFriend", "other players whose name contains \"str\", ids joined by ','",
         withAccount(playerSearch)},
        {"User/GetPlayerInfo", "public records of the listed ids joined by '^'; refusal 1 none known", playerRecords},
        {"User/SendMail", "a mail to a friend: 1#; refusals 1 no player, 2 empty, 3 separators, 4 not a friend",
         withAccount(mailSend)},
        {"User/GetMail", "the box's mails since \"time\" joined by '%'", withAccount(mailboxSince)},
        {"User/DelMail", "deletes a mail of the box: 1#<id>", withAccount(mailDelete)},
        {"User/get_mail_item", "claims a system mail's items once: 1#<id>#0|5#<item>#<count>#<time>...; refusal 1",
         withAccount(mailClaim)},
        {"User/getMessage", "the chat room's messages since \"time\" as a JSON array", withAccount(chatSince)},
        {"User/SendMessage", "adds a chat message: the JSON array of it; refusal 1 empty", withAccount(chatSend)},

        // Legions, generals and loadout.
        {"User/EditBattleArray",
         "stores legion \"id\" (0-4): the five generals of \"info\" with their troops: 1#; refusals 1 bad id, "
         "2 not five generals, 3 a general not held, 4 a general twice",
         withAccount(editLegion)},
        {"User/ChangeBattleArray", "focuses legion \"id\" (0-2): 1#<id>; refusal 1 bad id", withAccount(chooseLegion)},
        {"user/ChangeStaff", "makes a held counselor current: 1#<id>; refusal 1 not held (core/LoadoutRoutes.h)",
         withAccount(changeCounselor)},
        {"user/EditStaff",
         "stores the current counselor's slots: 1#<counselor,s1,s2,s3,s4>; refusals 1 counselor, 2 list, 3 not held, "
         "4 slot closed or wrong kind",
         withAccount(editLoadout)},
        // Recruiting draws (core/ExploreRoutes.h).
        {"User/GetExplore",
         "recruiting state: <per kind preview%prices%free>$<now>$<used,next,0,counter#...>$"
         "<discount count>$<discount time>$<discount>",
         withAccount(exploreState)},
        {"User/explore",
         "one draw: 1#<gems>#<money>#<currency>#<counter>|0#<item>#<count>#<time>#<alternative>; "
         "refusals 1 currency, 2 free used up, 3 cooling down, 4 kind",
         counting(exploreOnce, TaskAction::Draw)},
        {"User/explore10",
         "ten draws at the price \"money\": record 0 as User/explore, then ten item records; "
         "refusals 1 currency, 4 kind or price",
         counting(exploreTen, TaskAction::Draw, [](const ReceivedRequest&) { return int64_t{10}; })},

        // Battles.
        {"user/creatbattle_pve1",
         "deals from the focused legion: 1#<id>#<hand>#<hp>#<e0>#<e1>#<e2>#<c0>#<c1>#<c2>#<friends>#<multiply>#<sp>; "
         "refusals 1 open battle, 2 stage or legion, 5 energy (then the energy)",
         withAccount(createBattle)},
        {"user/battle_pve1", "one round: 1#<attack script>; refusals 1 no battle, 2 round, 3 cards, 4 over",
         withAccount(fightRound)},
        {"user/cancelbattle1", "forgets the battle: 1#; refusal 1 no battle", withAccount(cancelBattle)},
        {"user/getscores", "1#<kill score>#<cards played>; refusal 1 no battle", withAccount(battleScores)},
        {"user/endbattle",
         "books a won battle (experience raises the level): 1#<id>#<cards>|5#<item>#<count>#0#0...; refusal 1 not won",
         counting(endBattle, TaskAction::BattleWon)},
        {"User/CreateChallengeBattle_Pve",
         "starts the challenge battle \"id\" of today's bosses as user/creatbattle_pve1 does and counts the "
         "challenge; refusals 11 not today's boss, 12 cleared, 13 none left (core/DailyRoutes.h)",
         withAccount(startChallengeBattle)},
        {"User/MopUp",
         "sweeps stage \"id\" \"count\" times (core/CampaignRoutes.h): "
         "1#<count>$<round>|5#<item>#<count>#0#0...$...$<level>#<exp>#<energy>#<money>; refusals 1 no medal, "
         "2 VIP, 3 stage, 4 level or count, 5 energy, 6 pillage runs, 7 elite runs",
         withAccount(sweepStage)},
        {"user/Sp", "a strategy use or the friend assist in the running battle (core/StrategyRoutes.h)",
         withAccount(useStrategy)},
        {"user/end_wait", "takes offered cards into the hand (core/StrategyRoutes.h)", withAccount(endWait)},

        // Campaign, challenge and events.
        {"user/GetActivity",
         "the current event 1#<eventId>#<end>#<start> from the profile's eventId, eventEnd, "
         "eventStart (none: 1#0#0#0)",
         withAccount([](const ReceivedRequest&, GameState&, Account& a) {
             // Each value passes through num, so the reply keeps its three fields as plain
             // integers also when the profile has no event. The end goes out before the start, an
             // order the client depends on.
             return ok(num(a.profile, "eventId") + "#" + num(a.profile, "eventEnd") + "#" +
                       num(a.profile, "eventStart"));
         })},
        {"user/getuserranknum", "the player's place among the accounts with event merit: 1#<rank> (0 none)",
         withAccount(eventRank)},
        {"user/getrank", "the accounts with event merit, best first: 1#<uid,name,merit,avatar,rank,level#...>",
         withAccount(eventRanking)},
        {"user/BuyWeekBattle",
         "an event attempt at the price of the purchases made today, within the VIP level's \"weekbattle\": "
         "1#<clearsToday>#<gems>#<boughtToday>; refusals 1 limit, 2 gems",
         withAccount(buyEventAttempt)},
        {"user/Createchallenge",
         "redraws today's bosses for \"dailyChallengeRefreshPrice\" gems: 1#<b1,b2,b3>#<gems>; "
         "refusals 1 gems, 2 challenges used",
         withAccount(redrawChallenge)},
        {"user/Getchallenge", "today's challenge: 1#<used>#<b1,b2,b3>#<cleared,...>", withAccount(challengeState)},
        // Expeditions, tasks and timed events (core/QuestRoutes.h).
        {"user/getexpedition", "the expedition rows, seeded offers where a row is empty", withAccount(expeditionState)},
        {"user/resetexpedition",
         "new offers for a row's idle slots: 1#<gems>#<usedToday>#<slots>; refusals 1 row, 2 no free refresh, 3 gems",
         withAccount(expeditionRefresh)},
        {"user/expedition",
         "sends a general: 1#<end>#<generalId>; refusals 1 slot, 2 busy, 3 general, 4 dispatch limit",
         withAccount(expeditionStart)},
        {"user/cancel_expedition", "the slot idle again: 1#<slot>; refusal 1 not running",
         withAccount(expeditionCancel)},
        {"user/end_expedition", "books the rewards and offers anew: 1#<slot>#<bonus flag>; refusal 1 not finished",
         withAccount(expeditionEnd)},
        {"user/questcompleted", "books a main task's loot, holds its follow-up: 1#<next>; refusals 1,<progress>, 2",
         withAccount(taskClaim)},
        {"user/dayquestcompleted", "books a daily task's loot: 1#0; refusals 1,<progress>, 2", withAccount(taskClaim)},
        {"user/getEventInfo", "the timed events: 1#<events;task,progress#...;finished>", withAccount(eventState)},
        {"user/eventcompleted", "books an event task's loot: 1#0|5#<item>#<count>#<time>#0...; refusals 2, 1, 3",
         withAccount(eventClaim)},

        // Arena.
        {"User/GetPVPInfo",
         "the arena state: rank%best%points%claimed%reports%left%next%changes%opponents%bought (core/ArenaRoutes.h)",
         withAccount(arenaInfo)},
        {"User/BuyPvP_CoolDown", "clears the cool-down for 50 gems: 1#<gems>; refusals 1 none, 2 gems",
         withAccount(arenaClearCoolDown)},
        {"User/BuyPvPCount",
         "buys a battle at (bought / 2 + 1) x 50 gems: 1#<gems>#<battlesLeft>; refusals 1#<gems>, 2#<bought> limit",
         withAccount(arenaBuyBattle)},
        {"User/getPVPTeam", "1#<attack team>%<defence team>",
         withAccount([](const ReceivedRequest&, GameState&, Account& a) {
             // The two teams are sent as the profile holds them. The keys are the same texts that
             // the two team-editing routes below hand to saveArenaTeam, so a key renamed in one
             // place has to be renamed in the other.
             return ok(a.profile["arenaAttackTeam"] + "%" + a.profile["arenaDefenceTeam"]);
         })},
        {"User/PVPBattle",
         "fights the attack team against the opponent's defence team: 1#<replay script>; refusals 1#<next>, "
         "2#<left>, 3#<opponents>, 4#<opponents>, 5",
         withAccount(arenaBattle)},
        {"User/GetPvPPointItem", "claims the next point reward \"point\": 1#<reward>; refusals 1#<points>, 2#<claimed>",
         withAccount(arenaPointReward)},
        {"User/GetPvPRanks", "the ladder's first 20: 1#<uid,rank,name,level,avatar,power#...>",
         withAccount(arenaRanking)},
        {"User/ResetOpponent", "1#<gems>_<changes>_<opponents>; refusal 2 gems", withAccount(arenaResetOpponents)},
        {"User/GetBattleReport", "the player's reports joined by '(' (none: 0)", withAccount(arenaReports)},
        {"User/EditPvPTeam",
         "stores the attack team \"team\" of five owned generals and poker skills: 1#; refusal: a text",
         withAccount([](const ReceivedRequest& r, GameState& s, Account& a) {
             // Both editing routes share saveArenaTeam; the key given here alone decides that the
             // attack team is the one stored.
             return saveArenaTeam(r, s, a, "arenaAttackTeam");
         })},
        {"User/EditPvPDefTeam", "stores the defence team \"team\" as User/EditPvPTeam does: 1#; refusal: a text",
         withAccount([](const ReceivedRequest& r, GameState& s, Account& a) {
             // The same call with the other key, so the two teams are kept apart and storing one
             // leaves the other as it was.
             return saveArenaTeam(r, s, a, "arenaDefenceTeam");
         })},

        // Resource update (GET; the packages themselves are served under "download/").
        {"version", "the update offer: <dataVersion>#<imageVersion>#<size>", versionCheck},

        // Push poll.
        {"user/push", "the account's queued push records name#value joined by '|', else 4#<energy>", withAccount(push)},

        // A general's development, from the account's general records and inventory.
        {"User/lvup", "trains one level: 1#<money>#<generalId>#<level>; refusals 1 general, 2 money, 3 account level",
         counting([](const ReceivedRequest& r, GameState& s, Account& a) { return trainGeneral(r, s, a, 1); },
                  TaskAction::Training)},
        {"User/maxlvup", "trains up to ten levels: 1#<money>#<generalId>#<level>; refusals as User/lvup",
         withAccount([](const ReceivedRequest& r, GameState& s, Account& a) { return trainGeneral(r, s, a, 10); })},
        {"User/general_lvup", "promotes: 1#<generalId>#<position>; refusals 1 general, 2 highest, 3 pieces missing",
         withAccount(promoteGeneral)},
        {"user/equip_general",
         "fits a piece: 1#<generalId>#<itemId>#<slot>; refusals 1 general, 2 slot, 3 fitted, 4 held",
         withAccount(fitPiece)},
        {"user/equip_all", "fits the pieces it can: 1#<generalId>$<item,slot#...>; refusal 1 none",
         withAccount(fitAllPieces)},
        {"user/GeneralRarityUp",
         "raises the rarity: 1#<generalId>#<rarity>; refusals 1 general, 2 highest, 3 fragments",
         withAccount(raiseRarity)},
        {"user/skilllevelup",
         "feeds skill books: 1#<generalId>#<index>#<level>#<exp>#<used>#<itemId>; refusals 1 general, 2 skill, "
         "5 books, 6 not a book, 7 top level",
         withAccount(levelSkill)},
        {"User/Exchange",
         "exchanges by a recipe: 1#6#<item>#<spent>|...|5#<product>#<count>#<time>#0; refusals 1 "
         "recipe, 2 materials",
         withAccount(exchangeItems)},
    };
    // Returned by reference to the static table, so callers may keep the reference; the const
    // keeps them from changing rows that all requests share.
    return routes;
}

}  // namespace devserver
