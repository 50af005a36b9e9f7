/*
 * Turns one account's profile and mailbox into sorted "key value" text. The section writers parse
 * the profile's packed texts and put their entries into one shared map; their keys have distinct
 * prefixes, so the order of the writers does not matter. The map sorts by characters, so item.10
 * comes before item.2. The state is read through const references, so a report leaves it as it
 * was.
 */
#include "core/StateReport.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/PlayerState.h"

namespace devserver {

namespace {

using Lines = std::map<std::string, std::string>;

// Wraps the text in a one-field profile so that list pieces are read by the same parser as whole
// profile fields.
int64_t number(const std::string& text) { return profileInt(Profile{{"v", text}}, "v"); }

std::string joined(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : std::string()) + parts[i];
    return out;
}

// A value stays on its line.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string value(const Profile& p, const std::string& key) {
    auto it = p.find(key);
    return it == p.end() ? std::string() : it->second;
}

// Ids of a ',' list, ascending, each once.
std::string idList(const std::string& text) {
    // Sorted as numbers, not as text, and before unique, which drops only neighbouring repeats:
    // "10,9,9" becomes "9,10".
    std::vector<int64_t> ids;
    for (const std::string& piece : splitText(text, ',', false)) ids.push_back(number(piece));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::string> out;
    for (int64_t id : ids) out.push_back(std::to_string(id));
    return joined(out, ',');
}

void profileLines(const Profile& p, Lines& out) {
    out["profile.name"] = oneLine(value(p, "name"));
    // Pairs of report name and profile key; they differ for the arena currency, which is kept
    // under battleMoney.
    const std::pair<const char*, const char*> numbers[] = {
        {"level", "level"},   {"exp", "exp"},           {"money", "money"},         {"gems", "gems"},
        {"energy", "energy"}, {"vipLevel", "vipLevel"}, {"vipPoints", "vipPoints"}, {"arenaCurrency", "battleMoney"}};
    for (const auto& [name, key] : numbers) out[std::string("profile.") + name] = std::to_string(profileInt(p, key));
}

void inventoryLines(const Profile& p, Lines& out) {
    // Collected by id first: if an id stands in the inventory twice, the last count wins and the
    // counts are not added. "7,2,0#7,5,0" reports item.7 with 5.
    std::map<int64_t, int64_t> counts;
    for (const std::string& entry : splitText(value(p, "inventory"), '#', false)) {
        auto f = splitText(entry, ',');
        if (f.size() >= 2) counts[number(f[0])] = number(f[1]);
    }
    for (const auto& [id, count] : counts)
        if (count > 0) out["item." + std::to_string(id)] = std::to_string(count);
}

void generalLines(const Profile& p, Lines& out) {
    for (const std::string& record : splitText(value(p, "generals"), '#', false)) {
        auto f = splitText(record, ',');
        // Fields up to 12 are read below, so a shorter record is left out as a whole.
        if (f.size() < 13) continue;
        const std::string key = "general." + std::to_string(number(f[0]));
        std::vector<std::string> fitted, bonus;
        for (size_t i = 3; i < 9; ++i) fitted.push_back(std::to_string(number(f[i])));
        for (size_t i = 9; i < 12; ++i) bonus.push_back(std::to_string(number(f[i])));
        out[key + ".level"] = std::to_string(number(f[1]));
        out[key + ".post"] = std::to_string(number(f[2]));
        out[key + ".rarity"] = std::to_string(number(f[12]));
        out[key + ".fitted"] = joined(fitted, ',');
        out[key + ".bonus"] = joined(bonus, ',');
    }
}

void legionLines(const Profile& p, Lines& out) {
    out["legion.focus"] = std::to_string(profileInt(p, "focusLegion"));
    const std::vector<std::string> legions = splitText(value(p, "legions"), '#');
    // The place in the list is the legion's number, so an empty legion is passed over without
    // shifting those after it.
    for (size_t i = 0; i < legions.size() && i < 5; ++i)
        if (!legions[i].empty()) out["legion." + std::to_string(i)] = legions[i];
}

void arenaLines(const Profile& p, Lines& out) {
    out["arena.fights"] = std::to_string(profileInt(p, "arenaBattles"));
    out["arena.wins"] = std::to_string(profileInt(p, "arenaWins"));
    // Without a rank above 0 the account is not on the ladder, and the five ladder lines are
    // missing rather than 0.
    if (profileInt(p, "arenaRank") <= 0) return;
    const std::pair<const char*, const char*> ladder[] = {{"rank", "arenaRank"},
                                                          {"best", "arenaBest"},
                                                          {"points", "arenaPoints"},
                                                          {"claimed", "arenaClaimed"},
                                                          {"left", "arenaBattlesLeft"}};
    for (const auto& [name, key] : ladder) out[std::string("ladder.") + name] = std::to_string(profileInt(p, key));
}

// The tasks text: "ids;id,progress#id,progress" (ids held with progress 0).
void taskLines(const Profile& p, Lines& out) {
    const std::vector<std::string> parts = splitText(value(p, "tasks"), ';');
    // Held ids go in first with progress 0, then the second part overwrites them: "3,5;5,2" gives
    // task.3 0 and task.5 2. Swapping the steps would reset known progress to 0.
    if (!parts.empty())
        for (const std::string& id : splitText(parts[0], ',', false)) out["task." + std::to_string(number(id))] = "0";
    if (parts.size() > 1)
        for (const std::string& entry : splitText(parts[1], '#', false)) {
            auto f = splitText(entry, ',', false);
            if (f.size() >= 2) out["task." + std::to_string(number(f[0]))] = std::to_string(number(f[1]));
        }
}

// The expedition text: rows joined by '|', slots by '#', a slot
// "id$second$nation$reward$reward$general$end".
void expeditionLines(const Profile& p, Lines& out) {
    const std::vector<std::string> rows = splitText(value(p, "expedition"), '|');
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string> slots = splitText(rows[r], '#', false);
        for (size_t s = 0; s < slots.size(); ++s) {
            auto f = splitText(slots[s], '$');
            // A short slot writes no line but still counts, so later slots keep their numbers. In
            // row 0 a first slot "4$60$1$7$8$12$900" becomes expedition.0.0 with 4,12,900.
            if (f.size() < 7) continue;
            out["expedition." + std::to_string(r) + "." + std::to_string(s)] =
                std::to_string(number(f[0])) + "," + std::to_string(number(f[5])) + "," + std::to_string(number(f[6]));
        }
    }
}

void mailLines(const GameState& state, const std::string& userId, Lines& out) {
    auto box = state.social.mailboxes.find(userId);
    if (box == state.social.mailboxes.end()) return;
    // The items come last because they hold commas themselves; a reader must split at the first
    // two commas only. The mail's name and text are left out.
    for (const MailRecord& mail : box->second)
        out["mail." + std::to_string(mail.index)] =
            std::to_string(mail.type) + "," + oneLine(mail.sender) + "," + oneLine(mail.items);
}

}  // namespace

bool writeStateReport(const GameState& state, const std::string& userId, std::string& out) {
    auto account = state.accounts.find(userId);
    // An unknown user leaves out untouched; it is cleared only once the lines are built.
    if (account == state.accounts.end()) return false;
    const Profile& p = account->second.profile;
    Lines lines;
    profileLines(p, lines);
    inventoryLines(p, lines);
    generalLines(p, lines);
    legionLines(p, lines);
    lines["campaign.cleared"] = idList(value(p, "clearedBattles"));
    lines["campaign.medals"] = idList(value(p, "medals"));
    arenaLines(p, lines);
    taskLines(p, lines);
    expeditionLines(p, lines);
    mailLines(state, userId, lines);
    out.clear();
    for (const auto& [key, text] : lines) out += key + " " + text + "\n";
    return true;
}

}  // namespace devserver
