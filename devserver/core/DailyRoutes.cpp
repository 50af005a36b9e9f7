/*
 * Runs the boss challenge, the purchase of event attempts and the merit ranking from values kept
 * as text in the account's profile. The challenge routes go through todaysBosses first, which
 * draws and stores a set when none is stored, so they agree on the bosses until redrawChallenge
 * moves the draw number on. startChallengeBattle then hands over to createBattle. bookBattleStart
 * and bookBattleEnd write the counts, cleared bosses and merit that the routes here read back.
 */
#include "core/DailyRoutes.h"

#include <algorithm>

#include "core/BattleRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int kBossBattle = 4;
constexpr int kEventBattle = 2;
constexpr int kPillageBattle = 3;
// Gems of the n-th event attempt bought in a day.
constexpr int64_t kAttemptPrices[] = {50, 50, 100, 100, 100, 100, 200, 200, 200, 300, 300, 300, 400};

std::string num(const Profile& p, const char* key) { return std::to_string(profileInt(p, key)); }

std::string join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : "") + parts[i];
    return out;
}

// Pieces that are not a number from 1 to 2147483647 are dropped, so a damaged list gets shorter
// instead of yielding a false id.
std::vector<int> ids(const std::string& text) {
    std::vector<int> out;
    for (const std::string& piece : splitText(text, ',', false)) {
        int64_t v = 0;
        if (boundedInt(piece, 1, 2147483647, v)) out.push_back(static_cast<int>(v));
    }
    return out;
}

std::string idText(const std::vector<int>& list) {
    std::vector<std::string> parts;
    for (int id : list) parts.push_back(std::to_string(id));
    return join(parts, ',');
}

int vipValue(const std::map<int, int>& table, const Profile& p) {
    if (table.empty()) return 0;
    const int vip = static_cast<int>(profileInt(p, "vipLevel"));
    // Takes the row of the highest level not above the player's: with rows 0, 3 and 5, VIP 4 uses
    // row 3. A player below the first row gets the first row.
    auto it = table.upper_bound(vip);
    return it == table.begin() ? table.begin()->second : std::prev(it)->second;
}

// Spreads a change in a few bits over the whole word. It maps 0 to 0, which is why drawBosses adds
// 1 before the first call.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The accounts with merit, best first (ties by user id).
std::vector<const Account*> ranked(const GameState& state) {
    // Holds pointers into state.accounts, so the list is good only while no account is removed.
    // Accounts without merit are left out.
    std::vector<const Account*> out;
    for (const auto& [id, account] : state.accounts)
        if (profileInt(account.profile, "eventScore") > 0) out.push_back(&account);
    // The stable sort keeps equal scores in the order the accounts were visited, so ties do not
    // change places between calls.
    std::stable_sort(out.begin(), out.end(), [](const Account* a, const Account* b) {
        return profileInt(a->profile, "eventScore") > profileInt(b->profile, "eventScore");
    });
    return out;
}

// Counts from 1; 0 means the account has no merit and so no place.
int rankOf(const GameState& state, const Account& account) {
    const auto list = ranked(state);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->userId == account.userId) return static_cast<int>(i + 1);
    return 0;
}

}  // namespace

std::vector<int> drawBosses(const GameState& state, int64_t draw) {
    std::vector<int> bosses;
    for (const auto& [id, stage] : state.tables.stages)
        if (stage.type == kBossBattle) bosses.push_back(id);
    // A partial shuffle by the seed and the draw, then the three in id order.
    uint32_t x = mix(state.challengeSeed * 2654435761u + static_cast<uint32_t>(draw) * 40503u + 1u);
    for (size_t i = 0; i < bosses.size() && i < 3; ++i) {
        x = mix(x + static_cast<uint32_t>(i));
        // Picks from the part not yet fixed: with 5 bosses and i = 1, x % 4 reaches indexes 1 to
        // 4, so no boss is drawn twice. The loop condition keeps the divisor above 0, and with
        // three bosses or fewer all of them are returned.
        std::swap(bosses[i], bosses[i + x % (bosses.size() - i)]);
    }
    if (bosses.size() > 3) bosses.resize(3);
    std::sort(bosses.begin(), bosses.end());
    return bosses;
}

namespace {

// Fills the caller's vector and returns a reference to it. The stored text decides; only when it
// yields no ids is the set drawn for the current draw number and saved, so later calls that day
// see the same bosses.
std::vector<int>& todaysBosses(const GameState& state, Account& account, std::vector<int>& out) {
    Profile& p = account.profile;
    out = ids(p["challengeBosses"]);
    if (out.empty()) {
        out = drawBosses(state, profileInt(p, "challengeDraws"));
        p["challengeBosses"] = idText(out);
    }
    return out;
}

}  // namespace

RouteReply challengeState(const ReceivedRequest&, GameState& state, Account& account) {
    std::vector<int> bosses;
    todaysBosses(state, account, bosses);
    Profile& p = account.profile;
    return ok(num(p, "challengeUsed") + "#" + idText(bosses) + "#" + p["challengeCleared"]);
}

RouteReply redrawChallenge(const ReceivedRequest&, GameState& state, Account& account) {
    std::vector<int> bosses;
    todaysBosses(state, account, bosses);
    Profile& p = account.profile;
    const int64_t price = state.tables.challengeRefreshPrice;
    if (profileInt(p, "gems") < price) return refuse(1);
    if (profileInt(p, "challengeUsed") >= vipValue(state.tables.vipChallenges, p)) return refuse(2);
    setProfileInt(p, "gems", profileInt(p, "gems") - price);
    // The number must rise before the draw, or the same set would come back. The cleared list is
    // left alone, so a boss already beaten is still refused if it is drawn again.
    setProfileInt(p, "challengeDraws", addCapped(profileInt(p, "challengeDraws"), 1));
    bosses = drawBosses(state, profileInt(p, "challengeDraws"));
    p["challengeBosses"] = idText(bosses);
    return ok(idText(bosses) + "#" + num(p, "gems"));
}

RouteReply startChallengeBattle(const ReceivedRequest& req, GameState& state, Account& account) {
    std::vector<int> bosses;
    todaysBosses(state, account, bosses);
    Profile& p = account.profile;
    int64_t id = 0;
    // The range test runs first, so the cast to int cannot lose digits.
    if (!boundedInt(param(req, "id"), 1, 2147483647, id) ||
        std::find(bosses.begin(), bosses.end(), static_cast<int>(id)) == bosses.end())
        return refuse(11);
    const std::vector<int> cleared = ids(p["challengeCleared"]);
    if (std::find(cleared.begin(), cleared.end(), static_cast<int>(id)) != cleared.end()) return refuse(12);
    if (profileInt(p, "challengeUsed") >= vipValue(state.tables.vipChallenges, p)) return refuse(13);
    RouteReply reply = createBattle(req, state, account);
    // Only a reply that starts with '1' uses up a challenge; a refusal from createBattle goes
    // through unchanged and costs nothing.
    if (!reply.body.empty() && reply.body[0] == '1')
        setProfileInt(p, "challengeUsed", addCapped(profileInt(p, "challengeUsed"), 1));
    return reply;
}

RouteReply buyEventAttempt(const ReceivedRequest&, GameState& state, Account& account) {
    Profile& p = account.profile;
    const int64_t bought = profileInt(p, "eventTriesBought");
    if (bought >= vipValue(state.tables.vipEventBuys, p)) return refuse(1);
    const size_t last = sizeof kAttemptPrices / sizeof kAttemptPrices[0] - 1;
    // The number already bought is the index: the first purchase costs 50, the seventh 200, and
    // from the thirteenth on the last price, 400, holds. The lower bound comes before the cast,
    // since a negative count would turn into a huge index.
    const int64_t price = kAttemptPrices[std::min<size_t>(static_cast<size_t>(std::max<int64_t>(bought, 0)), last)];
    if (profileInt(p, "gems") < price) return refuse(2);
    setProfileInt(p, "gems", profileInt(p, "gems") - price);
    setProfileInt(p, "eventTriesBought", bought + 1);
    // The bought attempt is given back as one event battle less today.
    setProfileInt(p, "eventClears", std::max<int64_t>(0, profileInt(p, "eventClears") - 1));
    return ok(num(p, "eventClears") + "#" + num(p, "gems") + "#" + num(p, "eventTriesBought"));
}

RouteReply eventRank(const ReceivedRequest&, GameState& state, Account& account) {
    return ok(std::to_string(rankOf(state, account)));
}

RouteReply eventRanking(const ReceivedRequest&, GameState& state, Account&) {
    std::vector<std::string> rows;
    const auto list = ranked(state);
    for (size_t i = 0; i < list.size(); ++i) {
        const Profile& p = list[i]->profile;
        // A name never carries the ranking's separators.
        std::string name;
        auto found = p.find("name");
        for (char c : found == p.end() ? std::string() : found->second)
            if (c != '#' && c != ',') name += c;
        // The first legion entry serves as the avatar; the preset id stands when the profile has
        // no legions or an empty list.
        auto legion = p.find("legions");
        std::string avatar = "110001";
        if (legion != p.end()) {
            const auto first = splitText(legion->second, ',', false);
            if (!first.empty()) avatar = first.front();
        }
        // A row is user id, name, merit, avatar, rank and level, for example
        // "7,Player,120,110001,1,15".
        rows.push_back(list[i]->userId + "," + name + "," + num(p, "eventScore") + "," + avatar + "," +
                       std::to_string(i + 1) + "," + num(p, "level"));
    }
    return ok(join(rows, '#'));
}

// An event battle counts when it starts, while pillage runs and bosses count in bookBattleEnd.
void bookBattleStart(GameState&, Account& account, int stageType) {
    if (stageType == kEventBattle)
        setProfileInt(account.profile, "eventClears", addCapped(profileInt(account.profile, "eventClears"), 1));
}

void bookBattleEnd(GameState& state, Account& account, int stageId, int stageType, int killScore,
                   std::vector<std::string>& records) {
    Profile& p = account.profile;
    if (stageType == kPillageBattle) setProfileInt(p, "pillageCount", addCapped(profileInt(p, "pillageCount"), 1));
    if (stageType == kBossBattle) {
        std::vector<int> cleared = ids(p["challengeCleared"]);
        // Adds the boss once, so a repeated win does not lengthen the list.
        if (std::find(cleared.begin(), cleared.end(), stageId) == cleared.end()) cleared.push_back(stageId);
        p["challengeCleared"] = idText(cleared);
    }
    if (stageType != kEventBattle) return;
    auto stage = state.tables.stages.find(stageId);
    // Base credit plus kill score: 50 and 30 give 80. A negative kill score counts as 0, and so
    // does the base of an unknown stage; the sum never lowers the total.
    const int64_t merit = std::max<int64_t>(
        0, (stage == state.tables.stages.end() ? 0 : stage->second.baseCredit) + std::max(0, killScore));
    const int64_t before = profileInt(p, "eventScore");
    const int64_t after = addCapped(before, merit);
    setProfileInt(p, "eventScore", after);
    // The best is the highest merit of a single battle, not the running total.
    setProfileInt(p, "eventBest", std::max(profileInt(p, "eventBest"), merit));
    auto rewards = state.tables.eventMeritRewards.find(static_cast<int>(profileInt(p, "eventId")));
    if (rewards != state.tables.eventMeritRewards.end()) {
        const int64_t now = serverNow(state);
        for (const auto& [threshold, item, count] : rewards->second)
            if (threshold > before && threshold <= after && item != 0 && count > 0)
                bookReward(state, account, item, count, now);
    }
    // Built after the new total is stored, so the rank at its end already includes this battle.
    records.push_back("6#" + std::to_string(stageId) + "#" + std::to_string(merit) + "#" + num(p, "eventBest") +
                      "#0##" + std::to_string(rankOf(state, account)));
}

}  // namespace devserver
