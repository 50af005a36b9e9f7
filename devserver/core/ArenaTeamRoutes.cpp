/*
 * Checks a submitted five-position team against the account and stores it under the profile key
 * the caller names. saveArenaTeam parses the request, asks ownsGeneral and the item tables about
 * each pair, and builds the stored text as it goes. The profile is written once, after the last
 * position has passed, so a refusal leaves the earlier team in place.
 */
#include "core/ArenaTeamRoutes.h"

#include <set>
#include <string>
#include <vector>

#include "core/GeneralRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr size_t kPositions = 5;
constexpr int64_t kLargestId = 0x7fffffff;
constexpr int kPokerSkillType = 21;

// The number before the first ',' of a record; 0 when there is none.
int64_t firstNumber(const std::string& record) {
    std::vector<std::string> f = splitText(record, ',');
    int64_t n = 0;
    if (!f.empty()) boundedInt(f[0], 0, kLargestId, n);
    return n;
}

// The id must be above 0: firstNumber gives 0 for a record without a number, so 0 could match such
// a record. saveArenaTeam refuses 0 before it asks.
bool ownsGeneral(const Account& a, int64_t id) {
    auto generals = a.profile.find("generals");
    if (generals == a.profile.end()) return false;
    for (const std::string& record : splitText(generals->second, '#', false))
        if (firstNumber(record) == id) return true;
    return false;
}

}  // namespace

RouteReply saveArenaTeam(const ReceivedRequest& req, GameState& state, Account& a, const char* profileKey) {
    std::vector<std::string> positions = splitText(param(req, "team"), '#');
    if (positions.size() != kPositions) return RouteReply{"0#阵容需要五个位置"};
    std::set<int64_t> generals, skills;
    std::string stored;
    for (const std::string& position : positions) {
        std::vector<std::string> ids = splitText(position, ',');
        int64_t general = 0, skill = 0;
        if (ids.size() != 2 || !boundedInt(ids[0], 0, kLargestId, general) ||
            !boundedInt(ids[1], 0, kLargestId, skill) || general == 0 || skill == 0)
            return RouteReply{"0#阵容不完整"};
        if (!ownsGeneral(a, general)) return RouteReply{"0#未拥有该武将"};
        auto type = state.tables.itemType.find(static_cast<int>(skill));
        // Without the tables any held item counts as a poker skill.
        bool isSkill =
            state.tables.itemType.empty() || (type != state.tables.itemType.end() && type->second == kPokerSkillType);
        if (!isSkill || heldCount(a, skill) <= 0) return RouteReply{"0#未拥有该牌型"};
        // insert reports false for a value already in the set; generals and skills are kept apart,
        // so one number may serve as both.
        if (!generals.insert(general).second || !skills.insert(skill).second) return RouteReply{"0#阵容重复"};
        stored += (stored.empty() ? "" : "#") + std::to_string(general) + "," + std::to_string(skill);
    }
    a.profile[profileKey] = stored;
    return ok();
}

}  // namespace devserver
