/*
 * Saves the general line-up of a legion and the choice of the focused legion as texts in the
 * account's profile. An edit is checked in full, position by position, against the inventory and
 * the loaded troop table before the profile is touched, so a refused request leaves the stored
 * legions as they were. The troops always come from the table, and the request supplies general
 * ids only.
 */
#include "core/LegionRoutes.h"

#include <set>
#include <string>
#include <vector>

#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int64_t kStoredLegions = 5;
constexpr int64_t kShownLegions = 3;
constexpr size_t kPositions = 5;
constexpr size_t kTroopsPerGeneral = 3;
constexpr int64_t kLargestId = 0x7fffffff;

// How many of an item the inventory ("id,count,time" joined by '#') holds.
int64_t held(const Account& a, int64_t item) {
    auto inventory = a.profile.find("inventory");
    if (inventory == a.profile.end()) return 0;
    for (const std::string& entry : splitText(inventory->second, '#', false)) {
        std::vector<std::string> f = splitText(entry, ',');
        int64_t id = 0, count = 0;
        // The first entry with this id and a readable count decides; later entries for the same id
        // are not added up.
        if (f.size() >= 2 && boundedInt(f[0], 0, kLargestId, id) && id == item &&
            boundedInt(f[1], -kLargestId, kLargestId, count))
            return count;
    }
    return 0;
}

std::string join(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : std::string()) + parts[i];
    return out;
}

}  // namespace

RouteReply editLegion(const ReceivedRequest& req, GameState& state, Account& a) {
    int64_t id = 0;
    if (!boundedInt(param(req, "id"), 0, kStoredLegions - 1, id)) return refuse(1);
    std::vector<std::string> generals = splitText(param(req, "info"), '$');
    if (generals.size() != kPositions) return refuse(2);
    std::vector<std::string> positions;
    std::set<int64_t> placed;
    for (const std::string& text : generals) {
        int64_t general = 0;
        if (!boundedInt(text, 0, kLargestId, general)) return refuse(2);
        // An empty position, or a general without a table row, keeps these zeros, so a position
        // always has four numbers.
        std::vector<int> troops(kTroopsPerGeneral, 0);
        if (general != 0) {
            const auto& table = state.tables.generalTroops;
            auto following = table.find(static_cast<int>(general));
            // Without the tables any held item counts as a general.
            if (held(a, general) <= 0 || (!table.empty() && following == table.end())) return refuse(3);
            // Zero never gets here, so several positions may be empty while a general can stand in
            // only one.
            if (!placed.insert(general).second) return refuse(4);
            if (following != table.end())
                for (size_t k = 0; k < kTroopsPerGeneral && k < following->second.size(); ++k)
                    troops[k] = following->second[k];
        }
        std::string position = std::to_string(general);
        for (int troop : troops) position += "," + std::to_string(troop);
        positions.push_back(position);
    }
    std::vector<std::string> legions = splitText(a.profile["legions"], '#');
    // Saving legion 3 when one legion is stored grows the list to four; 1 and 2 become empty
    // texts, which the split above keeps, so each index stays in place.
    if (legions.size() <= static_cast<size_t>(id)) legions.resize(static_cast<size_t>(id) + 1);
    legions[static_cast<size_t>(id)] = join(positions, '$');
    a.profile["legions"] = join(legions, '#');
    return ok();
}

RouteReply chooseLegion(const ReceivedRequest& req, GameState&, Account& a) {
    int64_t id = 0;
    if (!boundedInt(param(req, "id"), 0, kShownLegions - 1, id)) return refuse(1);
    setProfileInt(a.profile, "focusLegion", id);
    return ok(std::to_string(id));
}

}  // namespace devserver
