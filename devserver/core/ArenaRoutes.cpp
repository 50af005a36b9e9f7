/*
 * Keeps arena state as fields of each account's profile, such as arenaRank and arenaBattlesLeft,
 * and as the ranks in state.arenaBots. Routes that need a rank call ensureRanked first, and those
 * that use a day counter call turnDay before reading it. From there ladder merges accounts and
 * generated opponents into one list sorted by rank, which feeds the opponent offers, the ranking
 * and the battle. A battle runs fight on two parsed teams, then stores ranks, counters and the
 * script for both sides. The points it earns open rewards in ascending order of threshold.
 */
#include "core/ArenaRoutes.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/BattleRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int kFreeBattles = 5;
constexpr int kCoolDownSeconds = 300;
constexpr int kCoolDownGems = 50;
constexpr int kOffered = 4;
constexpr int kRounds = 5;
constexpr int kKeptReports = 20;
constexpr int kRankingSize = 20;
// A team holds one general and one skill per position and a hand one card per position, so a
// single index reaches all three.
constexpr int kPositions = 5;
constexpr int kPokerSkillType = 21;
constexpr int64_t kDay = 86400;
// The arena's day turns at 05:00 server time (UTC+8).
constexpr int64_t kDayStart = (5 - 8) * 3600;

int64_t num(const Profile& p, const char* key, int64_t fallback = 0) { return profileInt(p, key, fallback); }
std::string text(int64_t n) { return std::to_string(n); }
// A number of a request or record text; 0 when it is none.
int64_t numberOf(const std::string& t) { return profileInt(Profile{{"v", t}}, "v"); }

// A name inside the arena's ',' and '#' records.
std::string recordName(const std::string& name) {
    // Separators are dropped, not replaced: "a#b" becomes "ab", and a name made only of them comes
    // out empty.
    std::string out;
    for (char c : name)
        if (c != ',' && c != '#' && c != '|' && c != '%' && c != '(' && c != '_' && c != '$') out += c;
    return out;
}

// The day counters start again on a new arena day.
void turnDay(const GameState& state, Profile& p) {
    // kDayStart is -10800, so the subtraction adds three hours: at 21:00 UTC, which is 05:00 in
    // UTC+8, 75600 + 10800 reaches 86400 and the day number steps up by one.
    const int64_t day = (serverNow(state) - kDayStart) / kDay;
    if (num(p, "arenaDay", -1) == day) return;
    setProfileInt(p, "arenaDay", day);
    // Set, not added to, so unused battles, bought ones included, do not carry over. The cool-down
    // and the points are left alone and outlast the day.
    setProfileInt(p, "arenaBattlesLeft", kFreeBattles);
    setProfileInt(p, "arenaBought", 0);
    setProfileInt(p, "arenaChanges", 0);
}

// Index i of both arrays is the same position; 0 marks an empty half. Only a complete team may
// fight, but an incomplete one can still be shown with its power.
struct Team {
    int generals[kPositions] = {};
    int skills[kPositions] = {};
    bool complete = false;
};

Team readTeam(const std::string& teamText) {
    Team t;
    const auto entries = splitText(teamText, '#');
    // A text without exactly five entries gives an all-zero, incomplete team; a missing team text
    // ends the same way.
    if (entries.size() != static_cast<size_t>(kPositions)) return t;
    t.complete = true;
    for (int i = 0; i < kPositions; ++i) {
        const auto ids = splitText(entries[static_cast<size_t>(i)], ',');
        t.generals[i] = static_cast<int>(numberOf(ids.empty() ? "" : ids[0]));
        t.skills[i] = static_cast<int>(numberOf(ids.size() > 1 ? ids[1] : ""));
        if (t.generals[i] == 0 || t.skills[i] == 0) t.complete = false;
    }
    return t;
}

int unitHp(const GameState& state, int unit) {
    auto it = state.tables.unitHp.find(unit);
    return it == state.tables.unitHp.end() ? 0 : it->second;
}

// A poker-skill item's level: the second number of its "ItemValue".
int skillLevel(const GameState& state, int item) {
    auto it = state.tables.itemValueText.find(item);
    if (it == state.tables.itemValueText.end()) return 0;
    const auto pieces = splitText(it->second, ',');
    // An item without a second number counts as level 0, which leaves damage and power at their
    // base value.
    return pieces.size() > 1 ? static_cast<int>(numberOf(pieces[1])) : 0;
}

int teamHp(const GameState& state, const Team& t) {
    int64_t hp = 0;
    for (int g : t.generals) hp += unitHp(state, g);
    // Summed in 64 bits and clamped before the narrowing to int. The lower bound of 1 keeps a side
    // from starting a fight with 0 HP, the value that means defeat.
    return static_cast<int>(std::clamp<int64_t>(hp, 1, 2000000000));
}

// The server's power of a team: the hit points of the positions that hold both halves.
int teamPower(const GameState& state, const Team& t) {
    // Each skill level adds a tenth, rounded down per position: 1000 HP with a level 3 skill
    // counts 1000 * 13 / 10 = 1300.
    int64_t power = 0;
    for (int i = 0; i < kPositions; ++i)
        if (t.generals[i] && t.skills[i])
            power += unitHp(state, t.generals[i]) * (10 + skillLevel(state, t.skills[i])) / 10;
    return static_cast<int>(std::min<int64_t>(power, 2000000000));
}

// The generated opponents: ranks 1 to the scenario's count, each with a
// defence team of the tables' generals and poker skills.
void seedBots(GameState& state) {
    // Runs its work once: a filled list is left as it is, since its ranks may already have been
    // changed by battles.
    if (!state.arenaBots.empty() || state.arenaBotCount <= 0) return;
    std::vector<int> generals, skills;
    for (const auto& [id, hp] : state.tables.unitHp)
        if (id > 110000 && id <= 120000) generals.push_back(id);
    for (const auto& [id, type] : state.tables.itemType)
        if (type == kPokerSkillType) skills.push_back(id);
    // Index 2, for example, gives user id 900003, the name "Guard3", level 28 and rank 3.
    for (int i = 0; i < state.arenaBotCount; ++i) {
        ArenaBot bot;
        bot.userId = text(900001 + i);
        bot.name = "Guard" + text(i + 1);
        bot.level = 30 - i;
        bot.rank = i + 1;
        std::string team;
        // Each opponent starts one entry further into the lists and wraps around: with 7 generals,
        // index 4 takes entries 4, 5, 6, 0 and 1. An empty list yields 0, which makes the team
        // incomplete, so arenaBattle refuses a fight against it.
        for (int p = 0; p < kPositions; ++p) {
            const int g = generals.empty() ? 0 : generals[static_cast<size_t>(i + p) % generals.size()];
            const int s = skills.empty() ? 0 : skills[static_cast<size_t>(i + p) % skills.size()];
            team += (p ? "#" : "") + text(g) + "," + text(s);
        }
        bot.team = team;
        state.arenaBots.push_back(bot);
    }
}

// A lord on the ladder: an account or a generated opponent.
struct Fighter {
    std::string userId;
    std::string name;
    int level = 1;
    int avatar = 0;
    int power = 0;
    int64_t rank = 0;
    std::string defence;
    // ladder sets exactly one of these two. They point into state.accounts and state.arenaBots, so
    // that a battle can store the new rank; the other fields are copies and do not follow later
    // changes.
    Account* account = nullptr;
    ArenaBot* bot = nullptr;
};

// Gives an account without a rank the place after the last one.
void ensureRanked(GameState& state, Account& a) {
    // The generated opponents must exist before the last rank is sought, otherwise the first
    // account would take rank 1 and share it with one of them. With 20 opponents and no ranked
    // account, the newcomer gets 21.
    seedBots(state);
    if (num(a.profile, "arenaRank") > 0) return;
    int64_t last = 0;
    for (const ArenaBot& b : state.arenaBots) last = std::max(last, b.rank);
    for (const auto& [id, other] : state.accounts) last = std::max(last, num(other.profile, "arenaRank"));
    setProfileInt(a.profile, "arenaRank", last + 1);
    // A lower rank is better and 0 means none yet, so the entry rank is the first best rank.
    if (num(a.profile, "arenaBest") == 0) setProfileInt(a.profile, "arenaBest", last + 1);
}

// Builds the list anew on each call, so it shows the ranks at that moment. A caller that expects
// its own account in it must have run ensureRanked.
std::vector<Fighter> ladder(GameState& state) {
    std::vector<Fighter> out;
    for (ArenaBot& b : state.arenaBots) {
        Fighter f;
        f.userId = b.userId;
        f.name = b.name;
        f.level = b.level;
        const Team t = readTeam(b.team);
        f.avatar = t.generals[0];
        f.power = teamPower(state, t);
        f.rank = b.rank;
        f.defence = b.team;
        f.bot = &b;
        out.push_back(f);
    }
    for (auto& [id, a] : state.accounts) {
        const int64_t rank = num(a.profile, "arenaRank");
        // An account that has not entered the arena has no rank and stays out of the list.
        if (rank <= 0) continue;
        Fighter f;
        f.userId = id;
        f.name = recordName(a.profile["name"]);
        f.level = static_cast<int>(num(a.profile, "level", 1));
        const Team t = readTeam(a.profile["arenaDefenceTeam"]);
        f.avatar = t.generals[0];
        f.power = teamPower(state, t);
        f.rank = rank;
        f.defence = a.profile["arenaDefenceTeam"];
        f.account = &a;
        out.push_back(f);
    }
    // Ascending order is relied on by opponentList to find the nearest ranks and by arenaRanking
    // to list the first places.
    std::sort(out.begin(), out.end(), [](const Fighter& x, const Fighter& y) { return x.rank < y.rank; });
    return out;
}

// The offered opponents: the nearest four ranked above the player, the
// nearest below when fewer stand above.
std::string opponentList(GameState& state, const Account& a) {
    const int64_t mine = num(a.profile, "arenaRank");
    // The pointers gathered below refer to elements of this vector, so it must not change until
    // the text is built.
    std::vector<Fighter> all = ladder(state);
    std::vector<const Fighter*> above, below;
    for (const Fighter& f : all) {
        if (f.userId == a.userId) continue;
        (f.rank < mine ? above : below).push_back(&f);
    }
    std::vector<const Fighter*> offered;
    // The list runs from the best rank down, so walking it backwards meets the nearest rank first.
    // Rank 10 is offered 9, 8, 7, 6; rank 3 is offered 2, 1 and then, from below, 4 and 5.
    for (auto it = above.rbegin(); it != above.rend() && offered.size() < static_cast<size_t>(kOffered); ++it)
        offered.push_back(*it);
    for (auto it = below.begin(); it != below.end() && offered.size() < static_cast<size_t>(kOffered); ++it)
        offered.push_back(*it);
    std::string out;
    for (const Fighter* f : offered) {
        out += (out.empty() ? "" : "#") + f->userId + "," + text(f->avatar) + "," + text(f->level) + "," + f->name +
               "," + text(f->power) + "," + text(f->rank);
    }
    return out;
}

// "0" stands for no reports, so the field in the arenaInfo reply is not empty.
std::string reportsOf(const Profile& p) {
    auto it = p.find("arenaReports");
    return it == p.end() || it->second.empty() ? std::string("0") : it->second;
}

void addReport(Profile& p, const std::string& script) {
    // The new script goes first and older ones follow until 20 are kept, so the oldest drops off.
    // Reports are joined by '(', one of the characters recordName removes, so a player's name
    // cannot split one.
    std::vector<std::string> kept{script};
    auto it = p.find("arenaReports");
    if (it != p.end() && !it->second.empty())
        for (const std::string& s : splitText(it->second, '(', false))
            if (kept.size() < static_cast<size_t>(kKeptReports)) kept.push_back(s);
    std::string joined;
    for (const std::string& s : kept) joined += (joined.empty() ? "" : "(") + s;
    p["arenaReports"] = joined;
}

// The deal of a fight: xorshift32.
struct Deal {
    // Must not be 0, because xorshift maps 0 to 0 and the deal would repeat one card for ever;
    // fight sets the lowest bit for this reason.
    uint32_t state;
    uint32_t next() {
        uint32_t x = state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return state = x;
    }
};

struct Hand {
    // One card value from 1 to 13 per position. rating.counted holds indexes into this vector,
    // which fight also uses as team positions.
    std::vector<int> values;
    Rating rating;
    // What decides who moves first: the hand type, its highest counted rank,
    // how often that rank is counted.
    std::vector<int> strength() const {
        // The result is compared element by element, so a later number matters only when the
        // earlier ones are equal. If two nines are the counted cards, it is the type, rankOf(9)
        // and 2.
        int top = 0, times = 0;
        for (size_t i : rating.counted) top = std::max(top, rankOf(values[i]));
        for (size_t i : rating.counted) times += rankOf(values[i]) == top ? 1 : 0;
        return {rating.type, top, times};
    }
};

// The fight: up to five rounds; each side is dealt a card per position, and
// the counted cards of its hand strike the other side by the campaign's
// damage rule, raised by a tenth per level of the position's poker skill.
// The stronger hand moves first (the attacker on a tie). A side at 0 HP
// loses at once; after five rounds the side with more HP left wins (the
// defender on a tie).
std::string fight(GameState& state, const Fighter& attacker, const Team& at, const Fighter& defender, const Team& dt,
                  int64_t seedSalt, int& winner) {
    // The same battle seed and salt always deal the same cards. The salt joins the attacker's
    // battle count and rank, so it differs between an account's consecutive battles.
    Deal deal{static_cast<uint32_t>(state.battleSeed * 2654435761u + static_cast<uint32_t>(seedSalt) * 40503u) | 1u};
    const Team* teams[2] = {&at, &dt};
    int hp[2] = {teamHp(state, at), teamHp(state, dt)};
    std::vector<std::string> r;
    r.push_back("0#" + attacker.name + "#" + attacker.userId + "#" + text(at.generals[0]) + "#" + text(hp[0]) + "#" +
                defender.name + "#" + defender.userId + "#" + text(dt.generals[0]) + "#" + text(hp[1]));
    winner = -1;
    for (int round = 0; round < kRounds && winner < 0; ++round) {
        Hand hands[2];
        std::string handText[2];
        // Both hands are dealt before anyone strikes, the attacker's first, from the one
        // generator. Changing the order or number of draws would change every later card of the
        // fight.
        for (int s = 0; s < 2; ++s) {
            std::string cards;
            for (int p = 0; p < kPositions; ++p) {
                const int value = 1 + static_cast<int>(deal.next() % 13);
                hands[s].values.push_back(value);
                const int g = teams[s]->generals[p];
                cards += (p ? "$" : "") + text(g) + "," + text(g) + "," + text(value) + ",0";
            }
            hands[s].rating = rateCards(hands[s].values);
            handText[s] = text(hands[s].rating.type) + "_" + cards;
        }
        const int first = hands[1].strength() > hands[0].strength() ? 1 : 0;
        r.push_back("3#" + text(round) + "#" + handText[0] + "#" + handText[1] + "#" + text(first));
        // The side that moved second gets no turn once the first has won.
        for (int turn = 0; turn < 2 && winner < 0; ++turn) {
            const int s = turn == 0 ? first : 1 - first;
            const int o = 1 - s;
            r.push_back("8#" + text(s));
            for (size_t i : hands[s].rating.counted) {
                const int value = hands[s].values[i];
                const int level = skillLevel(state, teams[s]->skills[i]);
                // Integer arithmetic in this order, so each division rounds down. With a card rank
                // of 9, a type percent of 150 and level 2: 130 * 150 / 100 = 195, then 195 * 12 /
                // 10 = 234.
                const int damage =
                    (40 + 10 * rankOf(value)) * typePercent(hands[s].rating.type) / 100 * (10 + level) / 10;
                // HP stops at 0, which the test for defeat below relies on. The script still
                // carries the full damage: a hit of 234 on 50 HP is written as 234 with 0 left.
                hp[o] = std::max(hp[o] - damage, 0);
                r.push_back("2#" + text(teams[s]->generals[i]) + "#1#" + text(value) + "#0");
                r.push_back("1#0#0,1," + text(o) + "," + text(damage) + "#" + text(hp[o]));
                if (hp[o] == 0) {
                    // Setting the winner ends all three loops: the break skips the remaining
                    // cards, and both outer conditions fail. The round summary is left out as
                    // well.
                    winner = s;
                    break;
                }
            }
        }
        if (winner < 0) r.push_back("14#" + text(hp[0]) + "#" + text(hp[1]));
    }
    if (winner < 0) winner = hp[0] > hp[1] ? 0 : 1;
    r.push_back("6#" + text(winner));
    std::string out;
    // Records are joined by '|', which recordName strips from player names.
    for (const std::string& rec : r) out += (out.empty() ? "" : "|") + rec;
    return out;
}

}  // namespace

RouteReply arenaInfo(const ReceivedRequest&, GameState& state, Account& a) {
    // Ranking and the day change come before the reply is built, so a first visit already shows a
    // rank, a best rank and the day's free battles.
    ensureRanked(state, a);
    Profile& p = a.profile;
    turnDay(state, p);
    return ok(text(num(p, "arenaRank")) + "%" + text(num(p, "arenaBest")) + "%" + text(num(p, "arenaPoints")) + "%" +
              text(num(p, "arenaClaimed")) + "%" + reportsOf(p) + "%" + text(num(p, "arenaBattlesLeft")) + "%" +
              text(num(p, "arenaNextBattle")) + "%" + text(num(p, "arenaChanges")) + "%" + opponentList(state, a) +
              "%" + text(num(p, "arenaBought")));
}

RouteReply arenaBattle(const ReceivedRequest& req, GameState& state, Account& a) {
    ensureRanked(state, a);
    Profile& p = a.profile;
    turnDay(state, p);
    const int64_t now = serverNow(state);
    // This refusal and the next three carry the current value or a fresh opponent list after the
    // code, so the client can correct its view without another request.
    if (num(p, "arenaBattlesLeft") <= 0) return RouteReply{"0#2#" + text(num(p, "arenaBattlesLeft"))};
    if (num(p, "arenaNextBattle") > now) return RouteReply{"0#1#" + text(num(p, "arenaNextBattle"))};
    const int64_t mine = num(p, "arenaRank");
    // The client sends the ranks it was showing. If either has moved since, no battle is fought,
    // because the ranks at stake would not be the ones the player chose by.
    if (numberOf(param(req, "rank")) != mine) return RouteReply{"0#3#" + opponentList(state, a)};
    std::vector<Fighter> all = ladder(state);
    auto found = std::find_if(all.begin(), all.end(), [&](const Fighter& f) {
        return f.userId == param(req, "playerid") && f.userId != a.userId;
    });
    if (found == all.end()) return refuse(5);
    if (numberOf(param(req, "playerid_rank")) != found->rank) return RouteReply{"0#4#" + opponentList(state, a)};
    const Team attack = readTeam(p["arenaAttackTeam"]);
    const Team defence = readTeam(found->defence);
    // Incomplete teams are refused before a battle is used up or the cool-down starts.
    if (!attack.complete || !defence.complete) return refuse(5);
    // Used without a check for end: ensureRanked above gave this account a rank, so ladder has
    // listed it.
    auto me = std::find_if(all.begin(), all.end(), [&](const Fighter& f) { return f.userId == a.userId; });
    int winner = 0;
    std::string script = fight(state, *me, attack, *found, defence, num(p, "arenaBattles") + mine * 131, winner);
    const int64_t theirs = found->rank;
    int64_t mineAfter = mine, theirsAfter = theirs;
    // Ranks swap only when the attacker wins against a better rank. Rank 10 beating rank 6 ends as
    // 6 and 10; rank 4 beating rank 6, or any defeat, moves nobody. Swapping, rather than
    // shifting, leaves other ranks untouched.
    if (winner == 0 && theirs < mine) std::swap(mineAfter, theirsAfter);
    // Added before the script is stored, so both sides' reports and the reply hold the rank change
    // and the time of the battle.
    script +=
        "|7#" + text(mine) + "#" + text(theirs) + "#" + text(mineAfter) + "#" + text(theirsAfter) + "|9#" + text(now);
    setProfileInt(p, "arenaRank", mineAfter);
    if (num(p, "arenaBest") == 0 || mineAfter < num(p, "arenaBest")) setProfileInt(p, "arenaBest", mineAfter);
    setProfileInt(p, "arenaBattlesLeft", num(p, "arenaBattlesLeft") - 1);
    // Won or lost, a battle uses one attempt, starts the 300 second cool-down and earns points: 2
    // for a win, 1 for a defeat.
    setProfileInt(p, "arenaNextBattle", now + kCoolDownSeconds);
    setProfileInt(p, "arenaPoints", num(p, "arenaPoints") + (winner == 0 ? 2 : 1));
    setProfileInt(p, "arenaBattles", num(p, "arenaBattles") + 1);
    if (winner == 0) setProfileInt(p, "arenaWins", num(p, "arenaWins") + 1);
    addReport(p, script);
    // The other half of the swap. Without it two fighters would share a rank.
    if (found->bot) found->bot->rank = theirsAfter;
    // A defending account gets the report and a push with its rank even when the rank stays the
    // same. Its own battles, points and cool-down are not touched.
    if (Account* other = found->account) {
        setProfileInt(other->profile, "arenaRank", theirsAfter);
        addReport(other->profile, script);
        other->push.push_back("5#" + text(theirsAfter));
    }
    return ok(script);
}

RouteReply arenaClearCoolDown(const ReceivedRequest&, GameState& state, Account& a) {
    Profile& p = a.profile;
    if (num(p, "arenaNextBattle") <= serverNow(state)) return refuse(1);
    if (num(p, "gems") < kCoolDownGems) return refuse(2);
    setProfileInt(p, "gems", num(p, "gems") - kCoolDownGems);
    // 0 lies before any server time, so arenaBattle sees no cool-down.
    setProfileInt(p, "arenaNextBattle", 0);
    return ok(text(num(p, "gems")));
}

RouteReply arenaBuyBattle(const ReceivedRequest&, GameState& state, Account& a) {
    Profile& p = a.profile;
    // Must come before the count is read, or yesterday's purchases would raise the price and use
    // up today's limit.
    turnDay(state, p);
    const int64_t bought = num(p, "arenaBought");
    // A VIP level missing from the table allows no purchase at all. The limit is checked before
    // the gems, so a player who fails both is told of the limit.
    auto limit = state.tables.vipArenaBuys.find(static_cast<int>(num(p, "vipLevel")));
    if (limit == state.tables.vipArenaBuys.end() || bought >= limit->second) return RouteReply{"0#2#" + text(bought)};
    // The price rises by 50 after every second purchase of the day: 50, 50, 100, 100, 150.
    const int64_t price = (bought / 2 + 1) * 50;
    if (num(p, "gems") < price) return RouteReply{"0#1#" + text(num(p, "gems"))};
    setProfileInt(p, "gems", num(p, "gems") - price);
    setProfileInt(p, "arenaBought", bought + 1);
    setProfileInt(p, "arenaBattlesLeft", num(p, "arenaBattlesLeft") + 1);
    return ok(text(num(p, "gems")) + "#" + text(num(p, "arenaBattlesLeft")));
}

RouteReply arenaResetOpponents(const ReceivedRequest&, GameState& state, Account& a) {
    ensureRanked(state, a);
    Profile& p = a.profile;
    turnDay(state, p);
    // The price equals the changes already made today: the first is free, the second costs 1 gem,
    // the third 2, up to 100.
    const int64_t price = std::min<int64_t>(num(p, "arenaChanges"), 100);
    if (num(p, "gems") < price) return refuse(2);
    setProfileInt(p, "gems", num(p, "gems") - price);
    setProfileInt(p, "arenaChanges", num(p, "arenaChanges") + 1);
    return ok(text(num(p, "gems")) + "_" + text(num(p, "arenaChanges")) + "_" + opponentList(state, a));
}

RouteReply arenaRanking(const ReceivedRequest&, GameState& state, Account& a) {
    ensureRanked(state, a);
    std::string out;
    int listed = 0;
    for (const Fighter& f : ladder(state)) {
        // The count is compared before it is raised, so the loop stops at the 21st entry and lists
        // 20.
        if (listed++ == kRankingSize) break;
        out += (out.empty() ? "" : "#") + f.userId + "," + text(f.rank) + "," + f.name + "," + text(f.level) + "," +
               text(f.avatar) + "," + text(f.power);
    }
    return ok(out);
}

RouteReply arenaReports(const ReceivedRequest&, GameState&, Account& a) { return ok(reportsOf(a.profile)); }

RouteReply arenaPointReward(const ReceivedRequest& req, GameState& state, Account& a) {
    Profile& p = a.profile;
    int64_t point = 0;
    const auto& rewards = state.tables.pointRewards;
    const int64_t claimed = num(p, "arenaClaimed");
    if (!boundedInt(param(req, "point"), 1, 1000000000, point) || !rewards.count(static_cast<int>(point)))
        return RouteReply{"0#2#" + text(claimed)};
    // Points are compared but not spent, so thresholds are measured against everything earned so
    // far.
    if (num(p, "arenaPoints") < point) return RouteReply{"0#1#" + text(num(p, "arenaPoints"))};
    // Thresholds are taken in order: the next one above the claimed threshold.
    auto next = rewards.upper_bound(static_cast<int>(claimed));
    // With thresholds 10, 20 and 30 and 10 claimed, only 20 is accepted: 10 is taken already and
    // 30 would skip one. With nothing claimed the search starts from 0 and finds the first.
    if (next == rewards.end() || next->first != point) return RouteReply{"0#2#" + text(claimed)};
    setProfileInt(p, "arenaClaimed", point);
    for (const std::string& entry : splitText(next->second, '#', false)) {
        const auto pair = splitText(entry, ',');
        // An entry without two parts is passed over and the remaining ones are still booked.
        if (pair.size() < 2) continue;
        bookReward(state, a, static_cast<int>(numberOf(pair[0])), numberOf(pair[1]), serverNow(state));
    }
    return ok(next->second);
}

}  // namespace devserver
