/*
 * Answers strategy uses in a running battle and the later pick from an offer of cards. useStrategy
 * looks up the battle and the item, hands friend assists to friendAssist, and otherwise charges
 * the cost and acts by effect type. Effect 34 leaves its dealt cards in the battle's offer, where
 * endWait takes them up in a later request without a further charge. In both routes the checks
 * come before the first change to SP, hand or offer, so a refused request can be sent again.
 */
#include "core/StrategyRoutes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/BattleRoutes.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

constexpr int kFriendDamage = 300;
constexpr size_t kOfferedCards = 3;

int number(const std::string& text, int fallback = 0) {
    return static_cast<int>(profileInt(Profile{{"v", text}}, "v", fallback));
}


std::string joined(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : std::string()) + parts[i];
    return out;
}

// The hand positions of the listed indexes; false for an index not in the
// hand or named twice.
bool handPositions(const ServerBattle& b, const std::string& list, std::vector<size_t>& out) {
    // Turns card indexes into places in the hand. An empty list succeeds with no places, so
    // callers that need cards check for that themselves; on false, out may hold the places found
    // so far.
    for (const std::string& item : splitText(list, ',', false)) {
        const int index = number(item, -1);
        auto at = std::find_if(b.hand.begin(), b.hand.end(), [index](const ServerCard& c) { return c.index == index; });
        const size_t pos = static_cast<size_t>(at - b.hand.begin());
        if (at == b.hand.end() || std::find(out.begin(), out.end(), pos) != out.end()) return false;
        out.push_back(pos);
    }
    return true;
}

bool isReplacement(int effect) { return effect == 10 || (effect >= 30 && effect <= 33); }
bool isValueChange(int effect) { return effect == 17 || effect == 35; }

RouteReply friendAssist(const ReceivedRequest& req, GameState& state, Account& account, ServerBattle& b,
                        const BattleTables::Strategy& s) {
    if (b.friendAssisted) return refuse(1);
    const std::string friendId = param(req, "friend");
    const auto friends = splitText(account.profile["friends"], ',', false);
    auto other = state.accounts.find(friendId);
    if (std::find(friends.begin(), friends.end(), friendId) == friends.end() || other == state.accounts.end())
        return refuse(5);
    const auto units = legionUnits(other->second.profile);
    if (units.empty()) return refuse(5);
    if (b.sp < s.cost) return refuse(4);
    int target = number(param(req, "enemy"), -1);
    // A slot outside 0 to 2 or a fallen enemy falls back to lowestAlive; a negative result means
    // there is nobody to strike.
    if (target < 0 || target > 2 || !b.enemies[target].alive()) target = lowestAlive(b);
    if (target < 0) return refuse(2);
    b.sp -= s.cost;
    b.friendAssisted = true;
    ServerEnemy& e = b.enemies[target];
    // Leaves at least 1 HP: an enemy at 900 loses 300, one at 250 loses 249, one at 1 loses
    // nothing.
    const int damage = std::min(kFriendDamage, e.hp - 1);
    e.hp -= damage;
    std::vector<std::string> records = {
        "22#" + std::to_string(units.front().first) + "#1#13#0",
        "1#0#0,1," + std::to_string(target) + "," + std::to_string(damage) + "#" + std::to_string(e.hp),
        "9#" + std::to_string(b.enemies[0].hp) + "#" + std::to_string(b.enemies[1].hp) + "#" +
            std::to_string(b.enemies[2].hp) + "#" + std::to_string(b.playerHp)};
    return ok(std::to_string(s.cost) + "|" + joined(records, '|'));
}

}  // namespace

RouteReply useStrategy(const ReceivedRequest& req, GameState& state, Account& account) {
    auto running = state.battles.find(account.userId);
    if (running == state.battles.end() || !running->second.active || running->second.won || running->second.lost)
        return refuse(2);
    ServerBattle& b = running->second;
    const int itemId = number(param(req, "itemid"));
    auto strategy = state.tables.strategies.find(itemId);
    if (strategy == state.tables.strategies.end()) return refuse(state.tables.itemType.count(itemId) ? 3 : 1);
    const BattleTables::Strategy& s = strategy->second;
    if (req.params.count("friend")) return friendAssist(req, state, account, b, s);
    if (b.sp < s.cost) return refuse(4);

    std::vector<size_t> positions;
    // These effects act on listed cards, so an empty list is refused before SP is spent. Other
    // effects accept an empty list, but what it names must still be in the hand.
    const bool cardsNeeded = isReplacement(s.effect) || isValueChange(s.effect) || s.effect == 36;
    if (!handPositions(b, param(req, "list"), positions) || (cardsNeeded && positions.empty())) return refuse(6);
    b.sp -= s.cost;
    std::vector<std::string> data;
    if (isReplacement(s.effect)) {
        std::vector<std::string> places, cards;
        std::vector<ServerCard> kept, fresh;
        // Places refer to the old hand, so the new cards are gathered apart and the hand is
        // replaced at the end. From a hand of five with places 1 and 3 listed, the cards at 0, 2
        // and 4 move to the front and the two new ones follow at 3 and 4.
        for (size_t pos : positions) {
            places.push_back(std::to_string(pos));
            fresh.push_back(dealCard(b));
            cards.push_back(cardText(fresh.back()) + ",0");
        }
        for (size_t pos = 0; pos < b.hand.size(); ++pos)
            if (std::find(positions.begin(), positions.end(), pos) == positions.end()) kept.push_back(b.hand[pos]);
        kept.insert(kept.end(), fresh.begin(), fresh.end());
        // Later requests name cards by index, so the indexes must be unique and follow the new
        // order.
        for (size_t i = 0; i < kept.size(); ++i) kept[i].index = static_cast<int>(i);
        b.hand = kept;
        data.push_back(joined(places, ',') + "^" + joined(cards, '$'));
    } else if (isValueChange(s.effect)) {
        std::vector<std::string> changes;
        for (size_t pos : positions) {
            ServerCard& c = b.hand[pos];
            // A move of more than the card values span ends at their edge anyway.
            c.value = std::clamp(c.value + std::clamp(number(param(req, "num")), -13, 13), 1, 13);
            changes.push_back(std::to_string(c.index) + "," + std::to_string(c.value));
        }
        data.push_back(joined(changes, '$'));
    } else if (s.effect == 36) {
        data.push_back(param(req, "list"));
    } else if (s.effect == 34) {
        // A new offer replaces one not yet taken up.
        b.offer.clear();
        std::vector<std::string> cards;
        for (size_t k = 0; k < kOfferedCards; ++k) {
            b.offer.push_back(dealCard(b));
            cards.push_back(cardText(b.offer.back()) + ",0");
        }
        data.push_back(joined(cards, '$'));
    }
    return ok(std::to_string(s.cost) + "#" + std::to_string(itemId) + "#" + std::to_string(s.effect) + "#" +
              joined(data, '#'));
}

RouteReply endWait(const ReceivedRequest& req, GameState& state, Account& account) {
    auto running = state.battles.find(account.userId);
    if (running == state.battles.end() || !running->second.active) return refuse(1);
    ServerBattle& b = running->second;
    if (b.offer.empty()) return refuse(2);
    std::vector<size_t> changes;
    for (const std::string& item : splitText(param(req, "change_list"), ',', false)) {
        const int k = number(item, -1);
        if (k < 0 || static_cast<size_t>(k) >= b.offer.size() ||
            std::find(changes.begin(), changes.end(), static_cast<size_t>(k)) != changes.end())
            return refuse(3);
        changes.push_back(static_cast<size_t>(k));
    }
    std::vector<size_t> positions;
    if (!handPositions(b, param(req, "index_list"), positions) || changes.empty()) return refuse(3);
    if (positions.empty()) {
        // The lowest ranked hand cards, as many as cards were taken.
        std::vector<size_t> order(b.hand.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Stable, so cards of equal rank are taken in hand order; the order is by rankOf, not by
        // the plain value.
        std::stable_sort(order.begin(), order.end(),
                         [&b](size_t x, size_t y) { return rankOf(b.hand[x].value) < rankOf(b.hand[y].value); });
        order.resize(std::min(order.size(), changes.size()));
        positions = order;
    }
    // Each taken card needs its own place. This also catches a hand smaller than the number of
    // cards taken, where the default choice comes out short.
    if (positions.size() != changes.size()) return refuse(3);
    std::vector<std::string> records;
    for (size_t i = 0; i < positions.size(); ++i) {
        // Pairs go by list order: index_list "4,0" with change_list "2,1" puts offered card 2 on
        // hand card 4 and offered card 1 on hand card 0. The index stays, so the hand needs no new
        // numbering.
        ServerCard& c = b.hand[positions[i]];
        const ServerCard& taken = b.offer[changes[i]];
        c.troop = taken.troop;
        c.general = taken.general;
        c.value = taken.value;
        records.push_back(std::to_string(c.index) + "#" + cardText(c) + ",0");
    }
    // Ends the offer, including the cards not taken; a repeated request is refused with 2.
    b.offer.clear();
    return ok(joined(records, '$'));
}

}  // namespace devserver
