/*
 * Runs the expeditions, the daily and main tasks and the timed events, all kept as delimited texts
 * in the account's profile. A handler parses its text into a structure, checks the request, books
 * rewards, and writes the text back; the parsed values are copies, so a change that is not written
 * back is lost. Expedition offers and bonuses draw from a seed in the profile, so the number and
 * order of draws decide the outcomes. Progress from other play arrives through two functions that
 * also queue a push record for the client.
 */
#include "core/QuestRoutes.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/BattleRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int kRows = 4;
// Seconds an expedition takes in each row: 1, 4, 8 and 12 hours.
constexpr int64_t kDurations[kRows] = {3600, 14400, 28800, 43200};
constexpr int kOffersPerRow = 3;
constexpr int kNations[] = {1, 2, 3, 7};
constexpr int kExtraGeneralUnlock = 11;
constexpr int64_t kServerOffset = 8 * 3600;  // server time is UTC+8

int64_t toInt(const std::string& text) { return profileInt(Profile{{"v", text}}, "v"); }

std::string joinText(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : std::string()) + parts[i];
    return out;
}

// ---- expeditions -------------------------------------------------------------

struct Slot {
    // A slot is free when "general" is 0; while it is set, "end" is the server time from which the
    // reward can be taken. In each reward the first number is the item, the second the normal
    // count and the third the bonus count.
    int64_t id = 0;
    int64_t nation = 1;
    std::array<int64_t, 3> first{};
    std::array<int64_t, 3> second{};
    int64_t general = 0;
    int64_t end = 0;
};
using Rows = std::array<std::vector<Slot>, kRows>;

std::string reward(const std::array<int64_t, 3>& r) {
    return std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]);
}

std::string slotText(const Slot& s) {
    // Seven fields joined by '$'. The second is written as a fixed 0, and readRows skips it.
    return std::to_string(s.id) + "$0$" + std::to_string(s.nation) + "$" + reward(s.first) + "$" + reward(s.second) +
           "$" + std::to_string(s.general) + "$" + std::to_string(s.end);
}

Rows readRows(const std::string& text) {
    Rows rows;
    auto rowTexts = splitText(text, '|');
    // Rows past the fourth are ignored and missing ones stay empty, which stateOf then fills.
    for (size_t r = 0; r < rowTexts.size() && r < kRows; ++r)
        for (const std::string& t : splitText(rowTexts[r], '#', false)) {
            auto f = splitText(t, '$');
            // A slot text with fewer than seven fields is dropped, which moves the later slots of
            // the row down by one index.
            if (f.size() < 7) continue;
            Slot s;
            s.id = toInt(f[0]);
            s.nation = toInt(f[2]);
            auto a = splitText(f[3], ','), b = splitText(f[4], ',');
            // Pads a short reward with empty texts, which read as 0, so the loop below can index
            // three pieces.
            a.resize(3);
            b.resize(3);
            for (size_t i = 0; i < 3; ++i) {
                s.first[i] = toInt(a[i]);
                s.second[i] = toInt(b[i]);
            }
            s.general = toInt(f[5]);
            s.end = toInt(f[6]);
            rows[r].push_back(s);
        }
    return rows;
}

std::string writeRows(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        std::vector<std::string> slots;
        for (const Slot& s : row) slots.push_back(slotText(s));
        // An empty row still adds its empty text, so the '|' separators keep the later rows in
        // place.
        out.push_back(joinText(slots, '#'));
    }
    return joinText(out, '|');
}

uint32_t nextRandom(Profile& p) {
    uint32_t x = static_cast<uint32_t>(profileInt(p, "expeditionSeed", 1));
    // Zero is a fixed point of the xorshift steps: the sequence would stay at 0 for good.
    if (x == 0) x = 1;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Each draw stores the new state as the next seed, so calls cannot be added or reordered
    // without changing the results a given seed produces.
    setProfileInt(p, "expeditionSeed", x);
    return x;
}

Slot offer(const GameState& state, Profile& p, int row) {
    const auto& ids = state.tables.expeditions;
    Slot s;
    // An offer makes two draws, the id and then the nation, with or without the table. Without it
    // the id is 1 to 8.
    s.id = ids.empty() ? 1 + nextRandom(p) % 8 : ids[nextRandom(p) % ids.size()];
    s.nation = kNations[nextRandom(p) % 4];
    // Rewards grow with the row: row 1 has scale 2, so item 10 gives 1000 or 2000 and item 20
    // gives 200 or 400.
    int64_t scale = row + 1;
    s.first = {10, 500 * scale, 1000 * scale};
    s.second = {20, 100 * scale, 200 * scale};
    return s;
}

Rows stateOf(const GameState& state, Account& a) {
    Rows rows = readRows(a.profile["expedition"]);
    bool seeded = false;
    for (int r = 0; r < kRows; ++r)
        if (rows[r].empty()) {
            // Only a row with no slots is filled, so running expeditions are never replaced here.
            for (int i = 0; i < kOffersPerRow; ++i) rows[r].push_back(offer(state, a.profile, r));
            seeded = true;
        }
    // The new offers are stored at once because the draws have already moved the seed. The caller
    // gets a copy and must write its own changes back.
    if (seeded) a.profile["expedition"] = writeRows(rows);
    return rows;
}

int64_t vipValue(const std::map<int, int>& byVip, const Profile& p) {
    auto it = byVip.find(static_cast<int>(profileInt(p, "vipLevel")));
    // A VIP level without a table row gives 0, so it grants no free refreshes and no extra
    // generals.
    return it == byVip.end() ? 0 : it->second;
}

// The row and slot a request names, or null.
Slot* slotOf(const ReceivedRequest& req, Rows& rows, int64_t& row) {
    int64_t index = 0;
    if (!boundedInt(param(req, "type"), 0, kRows - 1, row) || !boundedInt(param(req, "index"), 0, 1000, index))
        return nullptr;
    auto& list = rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(index) >= list.size()) return nullptr;
    Slot& s = list[static_cast<size_t>(index)];
    // The id must match the offer now in the slot, so a request that names an offer since replaced
    // gets null instead of acting on the new one. The pointer leads into the caller's rows and is
    // valid only while they are unchanged in size.
    return std::to_string(s.id) == param(req, "id") ? &s : nullptr;
}

bool holdsGeneral(Profile& p, int64_t general) {
    for (const char* key : {"generals", "inventory"})
        for (const std::string& entry : splitText(p[key], '#', false)) {
            auto f = splitText(entry, ',');
            if (!f.empty() && toInt(f[0]) == general) return true;
        }
    return false;
}

// ---- tasks -------------------------------------------------------------------

// The account's tasks: id -> progress, in the order held.
std::vector<std::pair<int64_t, int64_t>> readTasks(const std::string& text) {
    std::vector<std::pair<int64_t, int64_t>> out;
    auto parts = splitText(text, ';');
    // Ids in the first part have no progress yet and the second part carries it: "7,9;12,3" gives
    // 7 and 9 with progress 0, then 12 with progress 3.
    if (!parts.empty())
        for (const std::string& id : splitText(parts[0], ',', false)) out.emplace_back(toInt(id), 0);
    if (parts.size() > 1)
        for (const std::string& entry : splitText(parts[1], '#', false)) {
            auto f = splitText(entry, ',', false);
            if (f.size() >= 2) out.emplace_back(toInt(f[0]), toInt(f[1]));
        }
    return out;
}

std::string writeTasks(const std::vector<std::pair<int64_t, int64_t>>& tasks) {
    std::vector<std::string> entries;
    for (const auto& [id, progress] : tasks) entries.push_back(std::to_string(id) + "," + std::to_string(progress));
    // Everything goes into the second part, behind an empty first one, so plain ids take the
    // "id,progress" form at the first write.
    return ";" + joinText(entries, '#');
}

// The second remainder keeps the hour within 0 to 23 for negative times too. At 21:00 UTC, 75600 +
// 28800 = 104400, which leaves 18000 seconds, hour 5.
int serverHour(int64_t now) { return static_cast<int>(((now + kServerOffset) % 86400 + 86400) % 86400 / 3600); }

// Seconds of a civil date at 00:00 UTC.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The result is a count of days since 1970-01-01. January and February count as the end of the
    // year before, which puts the leap day last and keeps the month formula free of leap cases.
    // For 1970-01-01 the year becomes 1969, era 4, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "year/month/day/hour" in server time as seconds; 0 when malformed.
int64_t eventEnd(const std::string& text) {
    auto f = splitText(text, '/', false);
    if (f.size() < 4) return 0;
    // The date is in server time, so the offset is taken off to get UTC: "1970/1/2/0" gives 86400
    // - 28800 = 57600.
    return daysFromCivil(toInt(f[0]), toInt(f[1]), toInt(f[2])) * 86400 + toInt(f[3]) * 3600 - kServerOffset;
}

bool mainTaskDone(const BattleTables::TaskRow& row, Profile& p) {
    switch (row.type) {
        case 1:
        case 2: {
            for (const std::string& id : splitText(p["clearedBattles"], ',', false))
                if (id == std::to_string(toInt(row.info))) return true;
            return false;
        }
        case 6: return profileInt(p, "level") >= toInt(row.info);
        case 7: return static_cast<int64_t>(splitText(p["friends"], ',', false).size()) >= toInt(row.info);
        default: return true;  // counted by the client's own records
    }
}

}  // namespace

RouteReply expeditionState(const ReceivedRequest&, GameState& state, Account& a) {
    return ok(writeRows(stateOf(state, a)));
}

RouteReply expeditionRefresh(const ReceivedRequest& req, GameState& state, Account& a) {
    Profile& p = a.profile;
    // This comes before the checks, so even a refused request can fill empty rows and store them.
    Rows rows = stateOf(state, a);
    int64_t row = 0, buy = 0;
    if (!boundedInt(param(req, "type"), 0, kRows - 1, row) || !boundedInt(param(req, "buy"), 0, 1, buy))
        return refuse(1);
    int64_t used = profileInt(p, "expeditionResets");
    if (buy == 0) {
        // The VIP row sets how many free refreshes there are. A paid refresh takes gems and leaves
        // this count alone.
        if (used >= vipValue(state.tables.vipExpeditionRefreshes, p)) return refuse(2);
        setProfileInt(p, "expeditionResets", used + 1);
    } else {
        int64_t price = state.tables.expeditionRefreshPrice;
        if (profileInt(p, "gems") < price) return refuse(3);
        setProfileInt(p, "gems", profileInt(p, "gems") - price);
    }
    std::vector<std::string> slots;
    for (Slot& s : rows[static_cast<size_t>(row)]) {
        // Slots with a general out, finished or not, keep their offer and general; the reply still
        // lists every slot of the row.
        if (s.general == 0) s = offer(state, p, static_cast<int>(row));
        slots.push_back(slotText(s));
    }
    p["expedition"] = writeRows(rows);
    return ok(std::to_string(profileInt(p, "gems")) + "#" + std::to_string(profileInt(p, "expeditionResets")) + "#" +
              joinText(slots, '#'));
}

RouteReply expeditionStart(const ReceivedRequest& req, GameState& state, Account& a) {
    Profile& p = a.profile;
    Rows rows = stateOf(state, a);
    int64_t row = 0, general = 0;
    Slot* s = slotOf(req, rows, row);
    if (!s) return refuse(1);
    if (s->general != 0) return refuse(2);
    if (!boundedInt(param(req, "general"), 1, INT32_MAX, general) || !holdsGeneral(p, general)) return refuse(3);
    int64_t working = 0;
    for (const auto& list : rows)
        for (const Slot& other : list) {
            // Covers all four rows, so a general can be in one slot only. An expedition that has
            // ended but was not collected still holds its general and counts toward the limit.
            if (other.general == general) return refuse(3);
            if (other.general != 0) ++working;
        }
    // The limit is 2, plus the VIP row's number, plus 1 once the level reaches the unlock: a VIP
    // value of 1 and the unlock give 4.
    int64_t limit = vipValue(state.tables.vipExpeditionGenerals, p) + 2;
    auto unlock = state.tables.unlockLevels.find(kExtraGeneralUnlock);
    if (unlock != state.tables.unlockLevels.end() && profileInt(p, "level") >= unlock->second) ++limit;
    if (working >= limit) return refuse(4);
    s->general = general;
    s->end = serverNow(state) + kDurations[row];
    p["expedition"] = writeRows(rows);
    return ok(std::to_string(s->end) + "#" + std::to_string(general));
}

RouteReply expeditionCancel(const ReceivedRequest& req, GameState& state, Account& a) {
    Rows rows = stateOf(state, a);
    int64_t row = 0;
    Slot* s = slotOf(req, rows, row);
    // Cancelling works only before the end time; from that second on expeditionEnd applies
    // instead. The slot keeps its offer, and no reward is booked.
    if (!s || s->general == 0 || serverNow(state) >= s->end) return refuse(1);
    s->general = 0;
    s->end = 0;
    a.profile["expedition"] = writeRows(rows);
    return ok(slotText(*s));
}

RouteReply expeditionEnd(const ReceivedRequest& req, GameState& state, Account& a) {
    Rows rows = stateOf(state, a);
    int64_t row = 0;
    Slot* s = slotOf(req, rows, row);
    int64_t now = serverNow(state);
    if (!s || s->general == 0 || now < s->end) return refuse(1);
    // One draw in four gives the bonus counts. It is made before the draws for the new offer, and
    // a refused request never reaches it.
    const bool bonus = nextRandom(a.profile) % 4 == 0;
    // Both rewards must be booked before the slot is overwritten with its next offer, since they
    // are read from it.
    for (const auto& r : {s->first, s->second}) bookReward(state, a, static_cast<int>(r[0]), bonus ? r[2] : r[1], now);
    *s = offer(state, a.profile, static_cast<int>(row));
    a.profile["expedition"] = writeRows(rows);
    return ok(slotText(*s) + "#" + (bonus ? "1" : "0"));
}

void countTaskAction(const GameState& state, Account& a, TaskAction action, int64_t times) {
    auto held = readTasks(a.profile["tasks"]);
    bool changed = false;
    for (auto& [id, progress] : held) {
        auto row = state.tables.dailyTasks.find(static_cast<int>(id));
        // Only daily tasks are counted here; a held main task has no row in this table unless the
        // id is in both.
        if (row == state.tables.dailyTasks.end()) continue;
        int type = row->second.type;
        bool counts = (action == TaskAction::BattleWon && (type == 3 || type == 12)) ||
                      (action == TaskAction::Draw && type == 6) || (action == TaskAction::Training && type == 11) ||
                      (action == TaskAction::GoldMint && type == 10);
        if (!counts) continue;
        progress = addCapped(progress, times);
        // The push carries the new total, not the step just added.
        a.push.push_back("1#" + std::to_string(id) + "," + std::to_string(progress));
        changed = true;
    }
    if (changed) a.profile["tasks"] = writeTasks(held);
}

RouteReply taskClaim(const ReceivedRequest& req, GameState& state, Account& a) {
    Profile& p = a.profile;
    int64_t id = 0;
    auto held = readTasks(p["tasks"]);
    // A bad id leaves 0 in place, and the lookups below settle the request.
    boundedInt(param(req, "id"), 1, INT32_MAX, id);
    auto it = std::find_if(held.begin(), held.end(), [&](const auto& e) { return e.first == id; });
    // Ids above 1000 are looked up among the main tasks, and 1000 and below among the daily ones.
    const bool main = id > 1000;
    const auto& rows = main ? state.tables.mainTasks : state.tables.dailyTasks;
    auto row = rows.find(static_cast<int>(id));
    if (it == held.end() || row == rows.end()) return refuse(2);
    const BattleTables::TaskRow& r = row->second;
    const int64_t now = serverNow(state);
    bool done = false;
    if (main) {
        done = mainTaskDone(r, p);
    } else if (r.type == 1) {
        done = profileInt(p, "monthlyCardDays") >= r.target;
    } else if (r.type == 2) {
        int hour = serverHour(now);
        // The start hour is included and the end hour is not: 12 to 14 accepts 12:00 through 13:59
        // server time.
        done = hour >= r.startHour && hour < r.endHour;
    } else {
        done = it->second >= r.target;
    }
    // The refusal also carries the held progress, as "0#1,<progress>".
    if (!done) return RouteReply{"0#1," + std::to_string(it->second)};
    for (const auto& [item, count] : r.loot) bookReward(state, a, item, count, now);
    held.erase(it);
    int64_t next = main ? r.next : 0;
    // The following main task takes the place of the claimed one with progress 0, but only if the
    // table knows it. This is where "it" stops being valid, as the erase above has removed its
    // element.
    if (next != 0 && rows.count(static_cast<int>(next))) held.emplace_back(next, 0);
    p["tasks"] = writeTasks(held);
    return ok(std::to_string(main ? next : 0));
}

RouteReply eventState(const ReceivedRequest&, GameState&, Account& a) { return ok(a.profile["timedEvents"]); }

RouteReply eventClaim(const ReceivedRequest& req, GameState& state, Account& a) {
    Profile& p = a.profile;
    auto parts = splitText(p["timedEvents"], ';');
    // The three parts are the event ids, the progress entries and the finished task ids. Resizing
    // lets an empty or short text be indexed.
    parts.resize(3);
    int64_t id = toInt(param(req, "id"));
    const int64_t now = serverNow(state);
    bool running = false;
    for (const std::string& e : splitText(parts[0], ',', false)) {
        auto ev = state.tables.events.find(static_cast<int>(toInt(e)));
        if (ev == state.tables.events.end()) continue;
        int64_t end = eventEnd(ev->second.end);
        // The task must belong to an event the account has and that has not ended; an end text
        // that reads as 0 sets no limit.
        if (std::find(ev->second.tasks.begin(), ev->second.tasks.end(), id) != ev->second.tasks.end() &&
            (end == 0 || now < end))
            running = true;
    }
    auto task = state.tables.eventTasks.find(static_cast<int>(id));
    if (!running || task == state.tables.eventTasks.end()) return RouteReply{"0#2"};
    auto finished = splitText(parts[2], ',', false);
    if (std::find(finished.begin(), finished.end(), std::to_string(id)) != finished.end()) return RouteReply{"0#3"};
    int64_t progress = 0;
    for (const std::string& entry : splitText(parts[1], '#', false)) {
        auto f = splitText(entry, ',', false);
        // With several entries for one task the last one counts.
        if (f.size() >= 2 && toInt(f[0]) == id) progress = toInt(f[1]);
    }
    const BattleTables::TaskRow& r = task->second;
    // For these three types the current profile value replaces any stored progress, so they need
    // no progress entry.
    if (r.type == 3) progress = profileInt(p, "vipLevel");
    if (r.type == 4) progress = profileInt(p, "eventScore");
    if (r.type == 8) progress = profileInt(p, "level");
    if (progress < r.target) return RouteReply{"0#1"};
    // The reply is a leading "0" and one record per reward, joined by '|'.
    std::vector<std::string> records{"0"};
    for (const auto& [item, count] : r.loot) {
        bookReward(state, a, item, count, now);
        records.push_back("5#" + std::to_string(item) + "#" + std::to_string(count) + "#" + std::to_string(now) + "#0");
    }
    // Recording the id as finished is what makes a second claim end in refusal 3.
    finished.push_back(std::to_string(id));
    parts[2] = joinText(finished, ',');
    p["timedEvents"] = joinText(parts, ';');
    return ok(joinText(records, '|'));
}

void pushEventProgress(Account& a, int taskId, int64_t progress) {
    auto parts = splitText(a.profile["timedEvents"], ';');
    parts.resize(3);
    std::vector<std::string> entries;
    for (const std::string& entry : splitText(parts[1], '#', false)) {
        auto f = splitText(entry, ',', false);
        // The task's old entry is dropped and the new one appended, so it holds a single entry.
        // The value given is the whole progress and replaces the old one without being added to
        // it.
        if (f.empty() || toInt(f[0]) != taskId) entries.push_back(entry);
    }
    entries.push_back(std::to_string(taskId) + "," + std::to_string(progress));
    parts[1] = joinText(entries, '#');
    a.profile["timedEvents"] = joinText(parts, ';');
    // Event progress is pushed with the prefix "3#", and task progress with "1#".
    a.push.push_back("3#" + std::to_string(taskId) + "," + std::to_string(progress));
}

}  // namespace devserver
