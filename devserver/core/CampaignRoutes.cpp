/*
 * Answers a sweep by checking the request against the profile and the tables, then booking energy
 * and loot round by round. The refusals all come before the first booking, so a refused sweep
 * spends nothing and draws nothing. The drops come from one generator kept in GameState, so they
 * depend on the sweeps made before.
 */
#include "core/CampaignRoutes.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/BattleRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int kNormalStage = 1;
constexpr int kPillageBattle = 3;
constexpr int kEliteStage = 5;
constexpr int kMoneyItem = 10;
constexpr int kExperienceItem = 20;
constexpr int64_t kMostRuns = 10;

// Compares whole entries, so "12" is not found in "112,123".
bool inList(const std::string& list, const std::string& id) {
    const auto ids = splitText(list, ',', false);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The sweeps' drops: xorshift32 from the scenario's seed.
uint32_t nextDraw(GameState& state) {
    uint32_t x = state.sweepRandom;
    // A stored 0 means no draw yet. The odd factor yields 0 only for a seed of 0, and the next
    // line then starts at 1, because xorshift can never leave 0.
    if (x == 0) x = state.sweepSeed * 2654435761u;
    if (x == 0) x = 1;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return state.sweepRandom = x;
}

std::string num(const Profile& p, const char* key) { return std::to_string(profileInt(p, key)); }

}  // namespace

RouteReply sweepStage(const ReceivedRequest& req, GameState& state, Account& account) {
    const BattleTables& tables = state.tables;
    Profile& p = account.profile;
    int64_t id = 0;
    if (!boundedInt(param(req, "id"), 1, INT_MAX, id)) return refuse(3);
    auto found = tables.stages.find(static_cast<int>(id));
    if (found == tables.stages.end()) return refuse(3);
    const StageRow& stage = found->second;
    if (stage.type != kNormalStage && stage.type != kPillageBattle && stage.type != kEliteStage) return refuse(3);
    const std::string stageId = std::to_string(id);
    if (!inList(p["medals"], stageId)) return refuse(1);
    int64_t count = 0;
    if (!boundedInt(param(req, "count"), 1, kMostRuns, count)) return refuse(4);
    if (profileInt(p, "level") < tables.sweepLevel) return refuse(4);
    if (count > 1 && !tables.vipRepeatedSweeps.count(static_cast<int>(profileInt(p, "vipLevel")))) return refuse(2);
    // With a limit of 3 and 2 runs done, a count of 2 exceeds the 1 left and is refused whole, not
    // cut to fit.
    if (stage.type == kEliteStage && count > tables.dailyEliteRuns - battleCount(p["eliteRuns"], stageId))
        return refuse(7);
    if (stage.type == kPillageBattle && count > tables.dailyPillageRuns - profileInt(p, "pillageCount"))
        return refuse(6);
    // The full cost must be there at the start: 3 rounds at 6 energy need 18, even if a level
    // gained on the way would add energy.
    if (profileInt(p, "energy") < count * stage.needEnergy) return refuse(5);

    std::string reply = std::to_string(count);
    for (int64_t round = 1; round <= count; ++round) {
        // Reads the energy anew each round, since experience booked in the last one may have
        // raised it.
        setProfileInt(p, "energy", profileInt(p, "energy") - stage.needEnergy);
        std::string field = std::to_string(round);
        for (const auto& [item, n] : stage.sweepLoot) {
            const bool always = item == kMoneyItem || item == kExperienceItem;
            // Money and experience take no draw, so they do not move the generator; another item
            // drops on an even number.
            if (!always && nextDraw(state) % 2 != 0) continue;
            bookReward(state, account, item, n, 0);
            field += "|5#" + std::to_string(item) + "#" + std::to_string(n) + "#0#0";
        }
        reply += "$" + field;
    }
    if (stage.type == kEliteStage)
        p["eliteRuns"] = withBattleCount(p["eliteRuns"], stageId, battleCount(p["eliteRuns"], stageId) + count);
    if (stage.type == kPillageBattle) setProfileInt(p, "pillageCount", profileInt(p, "pillageCount") + count);
    reply += "$" + num(p, "level") + "#" + num(p, "exp") + "#" + num(p, "energy") + "#" + num(p, "money");
    return ok(reply);
}

}  // namespace devserver
