/*
 * Makes a held counselor current and stores the four strategies of his loadout, with the profile
 * texts as the only state. A counselor has to be made current before his loadout can be edited,
 * and that first choice also gives him an empty loadout. Both handlers check item type and
 * possession through the item tables, and an edit replaces the counselor's whole text only after
 * all four slots have passed.
 */
#include "core/LoadoutRoutes.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/GeneralRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int kStrategyItem = 14;
constexpr int kCounselorItem = 19;
constexpr size_t kSlots = 4;
constexpr const char* kCurrent = "currentLoadout";
constexpr const char* kLoadouts = "loadouts";

// An item missing from the type table counts as not held, so without the tables each counselor is
// refused.
bool isHeld(const GameState& state, Account& a, int64_t item, int type) {
    auto found = state.tables.itemType.find(static_cast<int>(item));
    return found != state.tables.itemType.end() && found->second == type && heldCount(a, item) > 0;
}

// The whole numbers of an item value text; pieces that are not numbers read as 0.
std::vector<int64_t> valueNumbers(const GameState& state, int64_t item) {
    std::vector<int64_t> out;
    auto found = state.tables.itemValueText.find(static_cast<int>(item));
    if (found == state.tables.itemValueText.end()) return out;
    // Empty pieces are dropped before the numbers are placed, while an unreadable piece keeps its
    // place as 0: "5,,x,2" gives 5, 0, 2.
    for (const std::string& piece : splitText(found->second, ',', false)) {
        int64_t v = 0;
        out.push_back(boundedInt(piece, INT32_MIN, INT32_MAX, v) ? v : 0);
    }
    return out;
}

// Replaces (or adds) the counselor's loadout text.
void storeLoadout(Account& a, int64_t counselor, const std::string& loadout) {
    std::vector<std::string> kept;
    // The comma ends the id, so counselor 12 does not match the text of counselor 123.
    const std::string prefix = std::to_string(counselor) + ",";
    for (const std::string& text : splitText(a.profile[kLoadouts], '#', false))
        if (text.compare(0, prefix.size(), prefix) != 0 && text != std::to_string(counselor)) kept.push_back(text);
    kept.push_back(loadout);
    std::string joined;
    for (size_t i = 0; i < kept.size(); ++i) joined += (i ? "#" : "") + kept[i];
    a.profile[kLoadouts] = joined;
}

bool hasLoadout(Account& a, int64_t counselor) {
    const std::string prefix = std::to_string(counselor) + ",";
    for (const std::string& text : splitText(a.profile[kLoadouts], '#', false))
        if (text.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

}  // namespace

RouteReply changeCounselor(const ReceivedRequest& req, GameState& state, Account& a) {
    int64_t id = 0;
    if (!boundedInt(param(req, "id"), 1, INT32_MAX, id) || !isHeld(state, a, id, kCounselorItem)) return refuse(1);
    if (!hasLoadout(a, id)) storeLoadout(a, id, std::to_string(id) + ",0,0,0,0");
    a.profile[kCurrent] = std::to_string(id);
    return ok(std::to_string(id));
}

RouteReply editLoadout(const ReceivedRequest& req, GameState& state, Account& a) {
    int64_t id = 0;
    // With no current counselor this reads 0, which the lower bound of 1 on "id" can never equal.
    const int64_t current = profileInt(a.profile, kCurrent);
    if (!boundedInt(param(req, "id"), 1, INT32_MAX, id) || id != current) return refuse(1);
    std::vector<std::string> pieces = splitText(param(req, "list"), ',', true);
    if (pieces.size() != kSlots) return refuse(2);
    std::vector<int64_t> slots;
    for (const std::string& piece : pieces) {
        int64_t v = 0;
        if (!boundedInt(piece, 0, INT32_MAX, v)) return refuse(2);
        slots.push_back(v);
    }
    const std::vector<int64_t> counselor = valueNumbers(state, id);
    std::string loadout = std::to_string(id);
    for (size_t i = 0; i < kSlots; ++i) {
        loadout += "," + std::to_string(slots[i]);
        // An empty slot skips the checks below, so 0 is accepted even where the slot is closed.
        if (slots[i] == 0) continue;
        if (!isHeld(state, a, slots[i], kStrategyItem)) return refuse(3);
        // Restriction i follows the exclusive strategy; slots beyond the list are closed.
        if (i + 1 >= counselor.size()) return refuse(4);
        // A counselor value of "7,0,3" opens two slots: slot 0 reads 0 and takes any kind, slot 1
        // reads 3 and takes only kind 3, and slot 2 has no number and is refused.
        const int64_t restriction = counselor[i + 1];
        const std::vector<int64_t> strategy = valueNumbers(state, slots[i]);
        // A strategy without a value gets -1, which fits only an unrestricted slot.
        const int64_t kind = strategy.empty() ? -1 : strategy[0];
        if (restriction < 0 || (restriction != 0 && restriction != kind)) return refuse(4);
    }
    storeLoadout(a, id, loadout);
    return ok(loadout);
}

}  // namespace devserver
