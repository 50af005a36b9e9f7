/*
 * Answers the daily sign-in, gold mint and free energy requests from the account's profile. Each
 * handler tests its conditions first and returns refuse() with a number before changing balances;
 * only then does it write the new values and build a '#'-separated reply from them. The sign-in
 * handlers call rollDay() first, so that counters of an earlier day are not shown or used. All of
 * them share the profile's named integer fields, and sums go through addCapped().
 */
#include "core/HubRoutes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "core/GeneralRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int kGeneralCard = 11;  // item type
// Together with kServerZone this moves the start of a day: serverDay() adds 28800 - 18000 = 10800
// seconds, so the day number rises when `now` is 75600 seconds into a plain 86400-second day.
constexpr int64_t kDayStart = 5 * 3600;
constexpr int64_t kServerZone = 8 * 3600;
constexpr int64_t kEnergyPerClaim = 60;
constexpr int64_t kClaimInterval = 3 * 3600;
constexpr int64_t kEnergyClaimCap = 600;

// A month of the sample data: money, gems, energy, items and a general,
// double for VIP 1 to 3 on some days, a flash every seventh day.
constexpr const char* kDefaultDays =
    "10,1000,0,0#80,10,1,0#30,30,0,0#210001,1,0,0#10,2000,2,0#220001,2,0,0#110002,1,0,1#"
    "10,3000,0,0#80,20,1,0#30,60,0,0#170001,2,0,0#10,4000,3,0#220002,1,0,0#180003,5,0,1#"
    "10,5000,0,0#80,30,2,0#30,90,0,0#170002,2,0,0#10,6000,3,0#220003,1,0,0#110004,1,0,1#"
    "10,7000,0,0#80,40,1,0#30,120,0,0#170003,2,0,0#10,8000,3,0#220004,1,0,0#80,100,0,1";

struct Day {
    int64_t item = 0, count = 0, doubleVip = 0, highlight = 0;
};

// Reads records of item, count, doubleVip and highlight, using the sample month when the profile
// has none. A field that is absent or fails boundedInt() becomes 0 and its record is kept, so
// later days do not move up: "10,1000" gives {10, 1000, 0, 0}.
std::vector<Day> daysOf(const Profile& p) {
    auto found = p.find("signInDays");
    const std::string text = found != p.end() && !found->second.empty() ? found->second : kDefaultDays;
    std::vector<Day> days;
    for (const std::string& record : splitText(text, '#', false)) {
        auto f = splitText(record, ',');
        auto at = [&f](size_t i) {
            int64_t v = 0;
            return i < f.size() && boundedInt(f[i], INT32_MIN, INT32_MAX, v) ? v : int64_t{0};
        };
        days.push_back({at(0), at(1), at(2), at(3)});
    }
    return days;
}

int64_t serverDay(int64_t now) {
    const int64_t t = now + kServerZone - kDayStart;
    // Rounds down for negative times too: t = -1 gives -86400 / 86400 = -1, where plain division
    // would give 0 and make day 0 two days long.
    return t >= 0 ? t / 86400 : (t - 86399) / 86400;
}

// Starts a new day's claims; a month claimed in full starts again.
void rollDay(GameState& state, Account& a) {
    Profile& p = a.profile;
    const int64_t today = serverDay(serverNow(state));
    // Tests for the same day, not for a later one, so a server clock set back to an earlier day
    // also starts new claims.
    if (p.count("signInDate") && profileInt(p, "signInDate") == today) return;
    const bool firstDay = !p.count("signInDate");
    setProfileInt(p, "signInDate", today);
    // A profile without a date is only stamped: its counters stay as they were given.
    if (firstDay) return;
    setProfileInt(p, "signInToday", 0);
    // Reached only when the day changes, so a month completed today still shows as complete until
    // tomorrow.
    if (profileInt(p, "signInReceived") >= static_cast<int64_t>(daysOf(p).size()))
        setProfileInt(p, "signInReceived", 0);
}

// A xorshift step that updates the state in place and returns it: 1 becomes 270369. Zero would
// stay zero for good, so callers must not pass it.
uint32_t nextRandom(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Of the hundred remainders, 70 give 1, 20 give 2, 8 give 5 and the last two give 10.
int64_t multiplier(uint32_t roll) {
    const uint32_t r = roll % 100;
    if (r < 70) return 1;
    if (r < 90) return 2;
    if (r < 98) return 5;
    return 10;
}

}  // namespace

// The price of the n-th mint, counted from 1: the fifth costs 10 gems and the sixth 20.
int64_t mintGems(int64_t n) {
    if (n <= 5) return 10;
    if (n <= 20) return 20;
    if (n <= 50) return 40;
    if (n <= 100) return 60;
    if (n <= 150) return 100;
    if (n <= 200) return 150;
    return 200;
}

// Grows with the level and by one percent of the base per mint. At level 10 the first gives (21000
// + 1100 * 1.5) * 1.01 = 22876.5, rounded down to 22876.
int64_t mintCopper(int64_t n, int64_t level) {
    const double l = static_cast<double>(level);
    return static_cast<int64_t>(
        std::floor((21000.0 + (100.0 * l + l * l) * 1.5) * (static_cast<double>(n) / 100.0 + 1.0)));
}

RouteReply signInDays(const ReceivedRequest&, GameState& state, Account& a) {
    rollDay(state, a);
    std::string out;
    // Written from the parsed records, so the reply has four numbers for each day even where the
    // profile's text had fewer.
    for (const Day& d : daysOf(a.profile)) {
        if (!out.empty()) out += '#';
        out += std::to_string(d.item) + "," + std::to_string(d.count) + "," + std::to_string(d.doubleVip) + "," +
               std::to_string(d.highlight);
    }
    return ok(out);
}

RouteReply signInCount(const ReceivedRequest&, GameState& state, Account& a) {
    rollDay(state, a);
    return ok(std::to_string(profileInt(a.profile, "signInReceived")) + "," +
              std::to_string(profileInt(a.profile, "signInToday")));
}

// signInToday is 0 before the day's claim, 1 when a second one is still possible and 2 when the
// day is finished.
RouteReply signInClaim(const ReceivedRequest&, GameState& state, Account& a) {
    rollDay(state, a);
    Profile& p = a.profile;
    const std::vector<Day> days = daysOf(p);
    const int64_t received = profileInt(p, "signInReceived"), today = profileInt(p, "signInToday");
    // The first claim raises signInReceived, so a second one steps back to the same record: 4
    // received and none today gives index 4, then 5 received and one today gives 4 again.
    const int64_t index = today > 0 ? received - 1 : received;
    if (index < 0 || index >= static_cast<int64_t>(days.size())) return refuse(1);
    if (today >= 2) return refuse(2);
    const Day& day = days[static_cast<size_t>(index)];
    const int64_t vip = profileInt(p, "vipLevel");
    // A doubleVip of 0 means no doubling; without the first test, a player at VIP 0 would qualify.
    const bool doubleOpen = day.doubleVip > 0 && vip >= day.doubleVip;
    if (today == 1 && !doubleOpen) return refuse(3);

    const int64_t now = serverNow(state);
    // Item numbers paid straight into a profile field; anything else is handed to grantItem().
    static const std::map<int64_t, const char*> currencies = {
        {10, "money"}, {20, "exp"}, {30, "energy"}, {80, "gems"}, {81, "battleMoney"}};
    auto currency = currencies.find(day.item);
    if (currency != currencies.end())
        setProfileInt(p, currency->second, addCapped(profileInt(p, currency->second), day.count));
    else
        grantItem(state, a, static_cast<int>(day.item), day.count, now);
    if (today == 0) {
        setProfileInt(p, "signInReceived", received + 1);
        setProfileInt(p, "signInToday", doubleOpen ? 2 : 1);
    } else {
        setProfileInt(p, "signInToday", 2);
    }
    auto type = state.tables.itemType.find(static_cast<int>(day.item));
    // Decides the reply's last field: the item's number when the tables list it as a general card,
    // 0 otherwise.
    const bool general = type != state.tables.itemType.end() && type->second == kGeneralCard;
    return ok("0|0#" + std::to_string(day.item) + "#" + std::to_string(day.count) + "#" + std::to_string(now) + "#" +
              (general ? std::to_string(day.item) : std::string("0")));
}

RouteReply goldMint(const ReceivedRequest& req, GameState& state, Account& a) {
    Profile& p = a.profile;
    int64_t count = 1;
    // A request without a count mints once; a count outside 1 to kMintsAtOnce is refused.
    if (req.params.count("count") && !boundedInt(param(req, "count"), 1, kMintsAtOnce, count)) return refuse(3);
    const int64_t vip = profileInt(p, "vipLevel");
    auto limitRow = state.tables.vipBuyCash.find(static_cast<int>(vip));
    // Without a table row the limit follows the VIP level: VIP 2 gives 3 + 4 = 7.
    const int64_t limit = limitRow != state.tables.vipBuyCash.end() ? limitRow->second : 3 + 2 * vip;
    const int64_t used = profileInt(p, "mintTimes");
    // A batch that would pass the limit is refused whole, not cut down to what is left.
    if (used + count > limit) return refuse(2);
    int64_t gems = 0;
    // Each mint has its own price: after 4 mints, 3 more cost 10 + 20 + 20 = 50. The total is
    // known before anything is written, so a batch is paid in full or not at all.
    for (int64_t i = 1; i <= count; ++i) gems = addCapped(gems, mintGems(used + i));
    if (profileInt(p, "gems") < gems) return refuse(1);

    uint32_t seed = static_cast<uint32_t>(profileInt(p, "mintSeed", 1));
    // Zero would make nextRandom() return 0 every time.
    if (seed == 0) seed = 1;
    const int64_t level = profileInt(p, "level", 1);
    std::string outcomes;
    int64_t copper = 0;
    for (int64_t i = 1; i <= count; ++i) {
        const int64_t times = multiplier(nextRandom(seed));
        // The position and level set the base amount, and the roll multiplies it; the reply lists
        // every mint by itself, separated by '%'.
        const int64_t gained = mintCopper(used + i, level) * times;
        copper = addCapped(copper, gained);
        if (!outcomes.empty()) outcomes += '%';
        outcomes += std::to_string(gained) + "," + std::to_string(mintGems(used + i)) + "," + std::to_string(times);
    }
    // Saving the state lets the next request continue the sequence; the same saved seed gives the
    // same rolls.
    setProfileInt(p, "mintSeed", seed);
    setProfileInt(p, "gems", profileInt(p, "gems") - gems);
    setProfileInt(p, "money", addCapped(profileInt(p, "money"), copper));
    setProfileInt(p, "mintTimes", used + count);
    return ok(std::to_string(profileInt(p, "money")) + "#" + std::to_string(profileInt(p, "gems")) + "#" +
              std::to_string(used + count) + "#" + outcomes);
}

RouteReply claimFreeEnergy(const ReceivedRequest&, GameState& state, Account& a) {
    Profile& p = a.profile;
    const int64_t now = serverNow(state);
    if (profileInt(p, "energyClaimsLeft") <= 0) return refuse(1);
    // The wait is over at the stored second itself, so a claim exactly at nextEnergyTime passes.
    if (now < profileInt(p, "nextEnergyTime")) return refuse(2);
    // Tests the energy before the gain: 600 is refused, while 599 still gets the full claim added.
    if (profileInt(p, "energy") >= kEnergyClaimCap) return refuse(3);
    setProfileInt(p, "energy", addCapped(profileInt(p, "energy"), kEnergyPerClaim));
    setProfileInt(p, "energyClaimsLeft", profileInt(p, "energyClaimsLeft") - 1);
    // Counted from this claim, not from the earlier due time, so a late claim moves the following
    // ones back: at 1000 the next is due at 11800.
    setProfileInt(p, "nextEnergyTime", addCapped(now, kClaimInterval));
    return ok(std::to_string(profileInt(p, "energy")) + "#" + std::to_string(profileInt(p, "nextEnergyTime")) + "#" +
              std::to_string(profileInt(p, "energyClaimsLeft")));
}

}  // namespace devserver
