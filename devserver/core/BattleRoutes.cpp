/*
 * Runs an account's battles on the server, from the deal to the booked rewards. createBattle
 * checks the request, deals a hand and fills the first wave; fightRound then plays one round per
 * request, and endBattle pays out a won battle and removes it. openBattle describes a running
 * battle to a client that comes back. The routes share the account's ServerBattle in
 * state.battles, whose active, won and lost flags decide which calls are accepted.
 */
#include "core/BattleRoutes.h"

#include "core/DailyRoutes.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/GeneralRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr size_t kHandSize = 7;
constexpr size_t kMaxPlayed = 5;
constexpr int kSpPerCard = 5;
constexpr int kMaxSp = 100;
constexpr int kScoreMultiply = 10;  // the count shown in a score battle
constexpr int kTutorialStage = 10000;
constexpr int kMoneyItem = 10;
constexpr int kExperienceItem = 20;

int number(const std::string& text, int fallback = 0) {
    return static_cast<int>(profileInt(Profile{{"v", text}}, "v", fallback));
}

// The deal: xorshift32, seeded per battle.
uint32_t nextRandom(ServerBattle& b) {
    uint32_t x = b.rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return b.rng = x;
}

}  // namespace

// Draws twice from the battle's generator, the unit first and then the value, so the order of
// these statements decides what a seed deals. b.units must not be empty, as its size is the
// divisor. The caller sets the index.
ServerCard dealCard(ServerBattle& b) {
    const auto& unit = b.units[nextRandom(b) % b.units.size()];
    const int value = 1 + static_cast<int>(nextRandom(b) % 13);
    return ServerCard{unit.first, unit.second, value, 0};
}

namespace {

// The client keeps its hand in this order: ascending by rank, equal ranks as dealt.
void sortHand(ServerBattle& b) {
    // Only the order changes: each card keeps its index, so a card's position in the hand and the
    // number "poke" names it by can differ.
    std::stable_sort(b.hand.begin(), b.hand.end(),
                     [](const ServerCard& x, const ServerCard& y) { return rankOf(x.value) < rankOf(y.value); });
}

}  // namespace

std::string cardText(const ServerCard& c) {
    return std::to_string(c.troop) + "," + std::to_string(c.general) + "," + std::to_string(c.value);
}

namespace {

std::string handText(const ServerBattle& b) {
    std::string out;
    for (const ServerCard& c : b.hand) out += (out.empty() ? "" : "$") + cardText(c) + ",0";
    return out;
}

}  // namespace

// Lists the focused legion as (unit, general) pairs. A position "101,201,0,202" gives (101,101),
// (201,101) and (202,101): a troop of 0 is skipped, and a general of 0 drops the position with its
// troops. A focus beyond the saved legions gives an empty list.
std::vector<std::pair<int, int>> legionUnits(const Profile& p) {
    std::vector<std::pair<int, int>> units;
    const auto legions = splitText(p.count("legions") ? p.at("legions") : std::string(), '#');
    const size_t focus = static_cast<size_t>(std::max<int64_t>(0, profileInt(p, "focusLegion")));
    if (focus >= legions.size()) return units;
    for (const std::string& position : splitText(legions[focus], '$', false)) {
        const auto ids = splitText(position, ',');
        const int general = ids.empty() ? 0 : number(ids[0]);
        if (general == 0) continue;
        units.emplace_back(general, general);
        for (size_t k = 1; k < ids.size() && k <= 3; ++k)
            if (number(ids[k]) != 0) units.emplace_back(number(ids[k]), general);
    }
    return units;
}

namespace {

// An id of 0 or one missing from the tables gives the default enemy, whose alive() is false, so
// the slot counts as empty.
ServerEnemy makeEnemy(const GameState& state, int id) {
    ServerEnemy e;
    auto row = state.tables.enemies.find(id);
    if (id == 0 || row == state.tables.enemies.end()) return e;
    e.id = id;
    e.hp = e.maxHp = row->second.maxHp;
    e.cooldown = row->second.cooldown;
    e.countdown = e.cooldown;
    e.damage = row->second.damage;
    e.level = row->second.level;
    e.buff = row->second.buff;
    auto turns = state.tables.buffTurns.find(e.buff);
    e.buffTurns = e.buff && turns != state.tables.buffTurns.end() ? turns->second : 0;
    return e;
}

// Replaces all three slots, so read what is still needed from the old wave first. b.stage must be
// set already, and wave counts from 0 and must lie within the stage's waves.
void startWave(const GameState& state, ServerBattle& b, int wave) {
    const StageRow& stage = state.tables.stages.at(b.stage);
    b.wave = wave;
    for (int slot = 0; slot < 3; ++slot)
        b.enemies[slot] = makeEnemy(state, stage.waves[static_cast<size_t>(wave)][static_cast<size_t>(slot)]);
}

}  // namespace

int rankOf(int value) { return value == 1 ? 14 : value; }

// Damage of one counted card: by its rank, times the hand type's percentage.
int typePercent(int type) {
    // The keys are the hand types rateCards returns, so the two must change together; a type
    // without an entry counts as 100 percent.
    static const std::map<int, int> percent = {{0, 100}, {1, 150}, {2, 175}, {3, 200},  {4, 225},
                                               {6, 250}, {8, 300}, {9, 350}, {11, 400}, {15, 500}};
    auto it = percent.find(type);
    return it == percent.end() ? 100 : it->second;
}

int lowestAlive(const ServerBattle& b) {
    for (int slot = 0; slot < 3; ++slot)
        if (b.enemies[slot].alive()) return slot;
    return -1;
}

namespace {

std::string join(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) out += (out.empty() ? "" : "|") + r;
    return out;
}

// Adds an id to a ','-list profile field; false when it was there.
bool addToList(Profile& p, const char* key, int id) {
    auto ids = splitText(p[key], ',', false);
    const std::string text = std::to_string(id);
    if (std::find(ids.begin(), ids.end(), text) != ids.end()) return false;
    p[key] = p[key].empty() ? text : p[key] + "," + text;
    return true;
}

}  // namespace

// Routes a reward by item id: 20 is experience, the ids in the map raise a capped profile counter,
// and the rest go to grantItem, the one path that uses now.
void bookReward(const GameState& state, Account& account, int item, int64_t count, int64_t now) {
    // The counters the client's inventory books these ids on.
    static const std::map<int, const char*> counters = {{10, "money"}, {30, "energy"},      {40, "troops"},
                                                        {80, "gems"},  {81, "battleMoney"}, {82, "cost"}};
    Profile& p = account.profile;
    if (item == 20) {
        addExperience(p, state.tables, count);
        return;
    }
    auto counter = counters.find(item);
    if (counter != counters.end()) {
        setProfileInt(p, counter->second, addCapped(profileInt(p, counter->second), count));
        return;
    }
    grantItem(state, account, item, count, now);
}

// Raises the level by at most one per gain, as the client does, and keeps the
// surplus as experience; nothing at the level cap or without a row for the next
// level.
void addExperience(Profile& p, const BattleTables& tables, int64_t count) {
    int64_t exp = profileInt(p, "exp") + count;
    int64_t level = profileInt(p, "level");
    if (tables.maxLevel > 0 && level >= tables.maxLevel) return;
    auto need = tables.levelExp.find(static_cast<int>(level + 1));
    // With 100 needed, 90 held and 250 gained, the level rises once and 240 stays as experience,
    // even if that would reach a further level; the next gain tests it again.
    if (need != tables.levelExp.end() && need->second > 0 && exp >= need->second) {
        exp -= need->second;
        ++level;
        // level is already the new one here. Going from 9 to 10, the maximum becomes baseMaxEnergy
        // + 9 and the energy grows by levelUpEnergy + 10; it is not held to the new maximum.
        setProfileInt(p, "maxEnergy", tables.baseMaxEnergy + level - 1);
        setProfileInt(p, "energy", profileInt(p, "energy") + tables.levelUpEnergy + 10 * (level / 10));
    }
    setProfileInt(p, "level", level);
    setProfileInt(p, "exp", exp);
}

// Finds the hand type and the cards that count, as positions in values. Equal cards are tested
// first, then runs, then the single highest card. Positions come out ascending, so counted cards
// keep the order they were played in. An empty input gives the default Rating.
Rating rateCards(const std::vector<int>& values) {
    Rating r;
    if (values.empty()) return r;
    std::map<int, std::vector<size_t>> groups;  // value -> positions
    for (size_t i = 0; i < values.size(); ++i) groups[values[i]].push_back(i);
    std::vector<const std::vector<size_t>*> bySize;
    for (const auto& g : groups) bySize.push_back(&g.second);
    // Largest group first: 3,3,3,5,5 gives sizes 3 and 2, hence type 9; 4,4,9,9,2 gives 2, 2 and
    // 1, hence type 3.
    std::stable_sort(bySize.begin(), bySize.end(), [](auto* a, auto* b) { return a->size() > b->size(); });
    const size_t largest = bySize[0]->size();
    const size_t second = bySize.size() > 1 ? bySize[1]->size() : 0;
    auto count = [&r](const std::vector<size_t>& g) { r.counted.insert(r.counted.end(), g.begin(), g.end()); };
    if (largest >= 2) {
        if (largest >= 5)
            r.type = 15;
        else if (largest == 4)
            r.type = 11;
        else if (largest == 3)
            r.type = second >= 2 ? 9 : 6;
        else
            r.type = second >= 2 ? 3 : 1;
        count(*bySize[0]);
        if (r.type == 9 || r.type == 3) count(*bySize[1]);
        std::sort(r.counted.begin(), r.counted.end());
        return r;
    }
    // All values differ: a run of three to five (the Ace above the King or below the 2).
    std::vector<int> ranks;
    for (int v : values) ranks.push_back(rankOf(v));
    std::sort(ranks.begin(), ranks.end());
    auto consecutive = [](const std::vector<int>& rs) {
        for (size_t i = 1; i < rs.size(); ++i)
            if (rs[i] != rs[i - 1] + 1) return false;
        return true;
    };
    // A second reading with the Ace as 1. Ace, 2, 3 has the ranks 2, 3, 14 and passes only as 1,
    // 2, 3; Queen, King, Ace passes as 12, 13, 14. King, Ace, 2 passes neither way and is no run.
    std::vector<int> aceLow = ranks;
    if (aceLow.back() == 14) {
        aceLow.pop_back();
        aceLow.insert(aceLow.begin(), 1);
    }
    if (values.size() >= 3 && (consecutive(ranks) || consecutive(aceLow))) {
        r.type = values.size() == 3 ? 2 : values.size() == 4 ? 4 : 8;
        for (size_t i = 0; i < values.size(); ++i) r.counted.push_back(i);
        return r;
    }
    size_t highest = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (rankOf(values[i]) > rankOf(values[highest])) highest = i;
    r.counted.push_back(highest);
    return r;
}

// Builds the battle in a local copy and assigns it after the checks have passed, so a refusal
// leaves the account's slot inactive. The needed energy is compared here and subtracted in
// endBattle.
RouteReply createBattle(const ReceivedRequest& req, GameState& state, Account& account) {
    ServerBattle& b = state.battles[account.userId];
    if (b.active) return refuse(1);
    const int id = number(param(req, "id"));
    auto stage = state.tables.stages.find(id);
    if (stage == state.tables.stages.end()) return refuse(2);
    Profile& p = account.profile;
    if (profileInt(p, "energy") < stage->second.needEnergy)
        return RouteReply{"0#5#" + std::to_string(profileInt(p, "energy"))};
    if (stage->second.type == 2 && profileInt(p, "eventClears") >= state.tables.eventDailyLimit) return refuse(6);
    ServerBattle fresh;
    fresh.units = legionUnits(p);
    if (fresh.units.empty()) return refuse(2);
    fresh.active = true;
    fresh.stage = id;
    fresh.type = stage->second.type;
    fresh.rng = state.battleSeed * 2654435761u + static_cast<uint32_t>(id);
    // xorshift maps 0 to 0, so a zero state would deal the same card for the whole battle.
    if (fresh.rng == 0) fresh.rng = 1;
    for (const auto& unit : fresh.units) {
        auto hp = state.tables.unitHp.find(unit.first);
        if (hp != state.tables.unitHp.end()) fresh.playerHp += hp->second;
    }
    // Units missing from the hit point table add nothing, and a player at 0 would count as beaten
    // in the first round.
    fresh.playerHp = std::max(fresh.playerHp, 1);
    fresh.playerMaxHp = fresh.playerHp;
    fresh.multiply = fresh.type == 2 ? kScoreMultiply : stage->second.minCards;
    fresh.currentMultiply = fresh.type == 2 ? kScoreMultiply : 0;
    for (size_t i = 0; i < kHandSize; ++i) {
        ServerCard c = dealCard(fresh);
        c.index = static_cast<int>(i);
        fresh.hand.push_back(c);
    }
    // The text is taken before sorting, while position i still holds index i, so the order of this
    // list gives the indexes that "poke" names later.
    const std::string hand = handText(fresh);
    sortHand(fresh);
    b = fresh;
    bookBattleStart(state, account, b.type);
    startWave(state, b, 0);
    // The fields are stage, hand, hit points, three enemy ids, three countdowns, friends,
    // multiplier and sp. Empty slots send 0, so later fields keep their places.
    std::string reply = std::to_string(id) + "#" + hand + "#" + std::to_string(b.playerHp);
    for (const ServerEnemy& e : b.enemies) reply += "#" + std::to_string(e.id);
    for (const ServerEnemy& e : b.enemies) reply += "#" + std::to_string(e.id ? e.countdown : 0);
    reply += "#" + p["friends"] + "#" + std::to_string(b.multiply) + "#" + std::to_string(b.sp);
    return ok(reply);
}

// Plays one round: the checks, the player's hits, the enemies' attacks, buffs, sp, the totals, the
// wave change or win, then new cards. The records are appended in that order. The refusals come
// before the first change to the battle, so a refused round costs nothing.
RouteReply fightRound(const ReceivedRequest& req, GameState& state, Account& account) {
    ServerBattle& b = state.battles[account.userId];
    if (!b.active) return refuse(1);
    if (b.won || b.lost) return refuse(4);
    // Here "stage" carries the wave number, not the stage id, so a round meant for an earlier wave
    // is refused.
    if (number(param(req, "stage"), -1) != b.wave) return refuse(2);
    // The cards played, by hand index, in the order chosen.
    std::vector<size_t> played;
    for (const std::string& item : splitText(param(req, "poke"), ',', false)) {
        const int index = number(item, -1);
        // Cards are found by index, not position, because sorting separates the two. An index that
        // is unknown or named twice refuses the whole round.
        auto at = std::find_if(b.hand.begin(), b.hand.end(), [index](const ServerCard& c) { return c.index == index; });
        const size_t pos = static_cast<size_t>(at - b.hand.begin());
        if (at == b.hand.end() || std::find(played.begin(), played.end(), pos) != played.end()) return refuse(3);
        played.push_back(pos);
    }
    if (played.empty() || played.size() > kMaxPlayed) return refuse(3);

    std::vector<ServerCard> cards;
    std::vector<int> values;
    for (size_t pos : played) {
        cards.push_back(b.hand[pos]);
        values.push_back(b.hand[pos].value);
    }
    const Rating rating = rateCards(values);
    std::vector<std::string> records;
    std::string counted;
    for (size_t i : rating.counted) counted += (counted.empty() ? "" : "$") + cardText(cards[i]);
    records.push_back("6#" + std::to_string(rating.type) + "#" + counted);

    // The player's attacks: one per counted card, on the chosen enemy while
    // it lives, then on the lowest living one.
    int target = number(param(req, "enemy"), -1);
    for (size_t i : rating.counted) {
        // Tested again for each card, as the one before may have killed the target: if slot 2
        // dies, the next card hits slot 0 when that one lives. A choice out of range takes the
        // same path.
        if (target < 0 || target > 2 || !b.enemies[target].alive()) target = lowestAlive(b);
        if (target < 0) break;
        ServerEnemy& e = b.enemies[target];
        // A King in a pair deals (40 + 130) * 150 / 100 = 255, a lone Ace (40 + 140) * 100 / 100 =
        // 180. Multiplying first keeps the integer division from losing the percentage.
        const int damage = (40 + 10 * rankOf(cards[i].value)) * typePercent(rating.type) / 100;
        e.hp = std::max(e.hp - damage, 0);
        records.push_back("22#" + std::to_string(cards[i].troop) + "#1#" + std::to_string(cards[i].value) + "#0");
        if (e.hp == 0 && b.type == 2) {
            const int score = e.maxHp / 10;
            b.killScore += score;
            records.push_back("28#" + std::to_string(target) + "#" + std::to_string(score));
        }
        records.push_back("1#0#0,1," + std::to_string(target) + "," + std::to_string(damage) + "#" +
                          std::to_string(e.hp));
    }

    // The enemies' turn: each countdown runs down by the cards played; an
    // enemy at 0 attacks the player and starts again from its cool-down.
    for (int slot = 0; slot < 3 && b.playerHp > 0; ++slot) {
        ServerEnemy& e = b.enemies[slot];
        if (!e.alive()) continue;
        // Cards beyond the countdown are not carried over: at 2 with three cards played it falls
        // to -1, and the enemy attacks once and restarts. Enemies killed above no longer act.
        e.countdown -= static_cast<int>(played.size());
        if (e.countdown > 0) continue;
        b.playerHp = std::max(b.playerHp - e.damage, 0);
        records.push_back("8#" + std::to_string(slot) + "#" + std::to_string(e.id) + "#1");
        records.push_back("13#0#1#" + std::to_string(e.damage) + "#" + std::to_string(b.playerHp));
        e.countdown = e.cooldown;
    }
    for (int slot = 0; slot < 3; ++slot) {
        const ServerEnemy& e = b.enemies[slot];
        if (e.alive())
            records.push_back("4#" + std::to_string(slot) + "#" + std::to_string(e.countdown) + "#" +
                              std::to_string(e.level));
    }
    // Starting buffs wear off one turn a round.
    for (int slot = 0; slot < 3; ++slot) {
        ServerEnemy& e = b.enemies[slot];
        if (!e.alive() || e.buffTurns <= 0) continue;
        --e.buffTurns;
        if (e.buffTurns > 0)
            records.push_back("26#" + std::to_string(slot) + "#" + std::to_string(e.buff) + "#" +
                              std::to_string(e.buffTurns));
        else
            records.push_back("23#" + std::to_string(slot) + "#" + std::to_string(e.buff));
    }
    b.sp = std::min(kMaxSp, b.sp + kSpPerCard * static_cast<int>(played.size()));
    records.push_back("5#" + std::to_string(b.sp));
    // Must come before the wave change, because startWave overwrites these hit points.
    records.push_back("9#" + std::to_string(b.enemies[0].hp) + "#" + std::to_string(b.enemies[1].hp) + "#" +
                      std::to_string(b.enemies[2].hp) + "#" + std::to_string(b.playerHp));
    b.cardsPlayed += static_cast<int>(played.size());
    if (b.playerHp == 0) b.lost = true;
    // A score battle's count runs down by the cards played; what is left of
    // it when a wave is cleared joins the battle's multiplier.
    if (b.type == 2) b.currentMultiply = std::max(0, b.currentMultiply - static_cast<int>(played.size()));
    if (b.type == 2 && !b.lost && lowestAlive(b) < 0) {
        b.totalMultiply += b.currentMultiply;
        b.currentMultiply = 0;
    }

    // A cleared wave: the next one, or the battle is won.
    if (!b.lost && lowestAlive(b) < 0) {
        const StageRow& stage = state.tables.stages.at(b.stage);
        if (static_cast<size_t>(b.wave) + 1 >= stage.waves.size()) {
            b.won = true;
            records.push_back("10");
        } else {
            startWave(state, b, b.wave + 1);
            if (b.type == 2) b.currentMultiply = kScoreMultiply;
            std::string next = "7#" + std::to_string(b.wave);
            for (const ServerEnemy& e : b.enemies) next += "#" + std::to_string(e.id);
            for (const ServerEnemy& e : b.enemies) next += "#" + std::to_string(e.id ? e.countdown : 0);
            next += "#" + std::to_string(b.type == 2 ? kScoreMultiply : 0);
            records.push_back(next);
        }
    }

    // New cards for the ones played: the rest of the hand is numbered again
    // in its order, the new cards follow, and the hand is sorted as the
    // client sorts it.
    std::vector<ServerCard> kept;
    // With seven cards held and two played, the five kept become 0 to 4 and the new ones 5 and 6.
    // The numbers are given before sortHand and survive it, and the next "poke" is matched against
    // them.
    for (size_t pos = 0; pos < b.hand.size(); ++pos)
        if (std::find(played.begin(), played.end(), pos) == played.end()) kept.push_back(b.hand[pos]);
    for (size_t i = 0; i < kept.size(); ++i) kept[i].index = static_cast<int>(i);
    const size_t remaining = kept.size();
    for (size_t k = 0; k < played.size(); ++k) {
        ServerCard c = dealCard(b);
        c.index = static_cast<int>(remaining + k);
        kept.push_back(c);
        records.push_back("2#" + cardText(c));
    }
    b.hand = kept;
    sortHand(b);
    return ok(join(records));
}

// Removes the battle whether it is still open, won or lost, and books no rewards. It is the way
// out of a lost battle, which endBattle refuses.
RouteReply cancelBattle(const ReceivedRequest&, GameState& state, Account& account) {
    if (!state.battles[account.userId].active) return refuse(1);
    state.battles.erase(account.userId);
    return ok("");
}

RouteReply battleScores(const ReceivedRequest&, GameState& state, Account& account) {
    const ServerBattle& b = state.battles[account.userId];
    if (!b.active) return refuse(1);
    return ok(std::to_string(b.killScore) + "#" + std::to_string(b.cardsPlayed));
}

// Pays a won battle once: the entry is erased at the end, so a second request finds no active
// battle. b refers into that entry and must not be used after the erase.
RouteReply endBattle(const ReceivedRequest&, GameState& state, Account& account) {
    ServerBattle& b = state.battles[account.userId];
    if (!b.active || !b.won) return refuse(1);
    const StageRow& stage = state.tables.stages.at(b.stage);
    Profile& p = account.profile;
    setProfileInt(p, "energy", std::max<int64_t>(0, profileInt(p, "energy") - stage.needEnergy));
    std::vector<std::string> records{std::to_string(b.stage) + "#" + std::to_string(b.cardsPlayed)};
    std::vector<std::pair<int, int>> rewards = stage.loot;
    // addToList both records the clear and tells whether it is the first.
    if (addToList(p, "clearedBattles", b.stage))
        rewards.insert(rewards.end(), stage.firstLoot.begin(), stage.firstLoot.end());
    // With minCards 20, 19 cards played earn the medal and 20 do not.
    if (b.cardsPlayed < stage.minCards) addToList(p, "medals", b.stage);
    // An elite stage counts its runs of the day.
    if (b.type == 5) {
        const std::string id = std::to_string(b.stage);
        p["eliteRuns"] = withBattleCount(p["eliteRuns"], id, battleCount(p["eliteRuns"], id) + 1);
    }
    for (const auto& [item, count] : rewards) {
        bookReward(state, account, item, count, 0);
        records.push_back("5#" + std::to_string(item) + "#" + std::to_string(count) + "#0#0");
    }
    bookBattleEnd(state, account, b.stage, b.type, b.killScore, records);
    state.battles.erase(account.userId);
    return ok(join(records));
}

// Compares the reported guide list with the one it replaces and books the rewards when a guide
// from tutorialGuides is new. With guide 7, "3,5" becoming "3,5,7" books them, and sending "3,5,7"
// again does not. Several new guides in one report book once.
RouteReply reportTutorial(const ReceivedRequest& req, GameState& state, Account& account) {
    Profile& p = account.profile;
    const auto before = splitText(p["tutorial"], ',', false);
    p["tutorial"] = param(req, "text");
    const auto after = splitText(p["tutorial"], ',', false);
    bool tutorialEnds = false;
    for (int guide : state.tables.tutorialGuides) {
        const std::string id = std::to_string(guide);
        if (std::find(after.begin(), after.end(), id) != after.end() &&
            std::find(before.begin(), before.end(), id) == before.end())
            tutorialEnds = true;
    }
    auto stage = state.tables.stages.find(kTutorialStage);
    if (!tutorialEnds || stage == state.tables.stages.end()) return ok();
    // The tutorial battle is fought on the client alone; its end screen
    // books the energy, experience and money of its rewards (no items, no
    // clear) as it does for every battle, and they are booked here alike.
    setProfileInt(p, "energy", std::max<int64_t>(0, profileInt(p, "energy") - stage->second.needEnergy));
    std::vector<std::pair<int, int>> rewards = stage->second.loot;
    rewards.insert(rewards.end(), stage->second.firstLoot.begin(), stage->second.firstLoot.end());
    for (const auto& [item, count] : rewards)
        if (item == kMoneyItem || item == kExperienceItem) bookReward(state, account, item, count, 0);
    return ok();
}

RouteReply openBattle(const ReceivedRequest&, GameState& state, Account& account) {
    // A scenario's "runningBattle" stage is a battle the player left running:
    // it opens at the first question, once.
    const int running = static_cast<int>(profileInt(account.profile, "runningBattle"));
    if (running > 0 && !state.battles[account.userId].active) {
        // Erased before the attempt, so a stage that createBattle refuses is not tried again on
        // the next call.
        account.profile.erase("runningBattle");
        ReceivedRequest create;
        create.params["id"] = std::to_string(running);
        createBattle(create, state, account);
    }
    ServerBattle& b = state.battles[account.userId];
    if (!b.active) return RouteReply{"0#0"};
    // A resumed hand is dealt again in this order: card i is index i.
    for (size_t i = 0; i < b.hand.size(); ++i) b.hand[i].index = static_cast<int>(i);
    std::string text = std::to_string(b.stage) + "#" + std::to_string(b.wave);
    for (const ServerEnemy& e : b.enemies) {
        const std::string buffs =
            e.alive() && e.buffTurns > 0 ? std::to_string(e.buff) + "$0$" + std::to_string(e.buffTurns) : std::string();
        // A slot sends its five fields even when it is empty or its enemy is dead, so later fields
        // keep their places.
        text += "#" + std::to_string(e.hp) + "#" + std::to_string(e.countdown) + "#" + buffs + "#" +
                std::to_string(e.level) + "#" + std::to_string(e.id);
    }
    text += "#" + handText(b) + "#" + (b.friendAssisted ? "1" : "0") + "#" + std::to_string(b.playerHp) + "#" +
            std::to_string(b.playerMaxHp) + "#";
    text += "#" + std::to_string(b.killScore) + "#" + std::to_string(b.currentMultiply) + "#" +
            std::to_string(b.totalMultiply);
    text += "#" + std::to_string(b.sp) + "#" + account.profile["friends"] + "#" + std::to_string(b.cardsPlayed);
    return ok(text);
}

}  // namespace devserver
