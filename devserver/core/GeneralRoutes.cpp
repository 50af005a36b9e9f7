/*
 * Develops an account's generals by unpacking '#'-joined number records from its profile, changing
 * them in memory and writing the text back. A route finds its general, tests the refusals, takes
 * the payment and saves the records last. Inventory and money changes reach the profile at once,
 * while a general's changes live in the unpacked copy until it is saved. Payment therefore comes
 * after the other refusals, and a save must follow it, or the player would pay for nothing.
 */
#include "core/GeneralRoutes.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/PlayerState.h"

namespace devserver {

namespace {

using Record = std::vector<int64_t>;

constexpr size_t kRecordValues = 13;
// Positions within a general record: the id is at 0, the six slot flags fill 3 to 8, and three
// equipment sums fill 9 to 11.
constexpr size_t kLevel = 1, kPost = 2, kFirstFlag = 3, kEquipAttack = 9, kRarity = 12;
constexpr int kSlots = 6;
constexpr int64_t kMaxPost = 12;
constexpr int64_t kMaxRarity = 6;
constexpr int kGeneralCard = 11;  // item type
constexpr int64_t kMaxPricedLevel = 100000;
// The most times one exchange request may name: the client counts in an int.
constexpr int64_t kMaxExchangeTimes = 2147483647;


// Wraps the text in a one-entry profile so that request parameters and record values are read by
// the same rule as profile numbers.
int64_t number(const std::string& text, int64_t fallback = 0) {
    return profileInt(Profile{{"v", text}}, "v", fallback);
}

std::vector<std::string> cut(const std::string& text, char sep) { return splitText(text, sep, false); }

// Keeps records of whatever length, so a short one survives a read and write; callers check the
// size before indexing.
std::vector<Record> readRecords(const std::string& text) {
    std::vector<Record> records;
    for (const std::string& r : cut(text, '#')) {
        Record values;
        for (const std::string& v : cut(r, ',')) values.push_back(number(v));
        records.push_back(values);
    }
    return records;
}

std::string writeRecords(const std::vector<Record>& records) {
    std::string out;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) out += '#';
        for (size_t k = 0; k < records[i].size(); ++k) out += (k ? "," : "") + std::to_string(records[i][k]);
    }
    return out;
}

// The account's general records, and the one the request's "id" names.
struct Generals {
    explicit Generals(Account& a) : account(a), records(readRecords(a.profile["generals"])) {}
    // The pointer reaches into `records` and dies when that vector grows. Records with fewer than
    // 13 values are passed over, which makes the fixed indexes valid on a result.
    Record* find(int64_t id) {
        for (Record& r : records)
            if (r.size() >= kRecordValues && r[0] == id) return &r;
        return nullptr;
    }
    void save() { account.profile["generals"] = writeRecords(records); }

    Account& account;
    std::vector<Record> records;
};

constexpr int64_t kMoney = 10;  // the item id of money, which the profile counts

// Takes `count` of an item from the inventory (money from the profile's
// money); false, with nothing taken, when fewer are held.
bool takeItems(Account& a, int64_t item, int64_t count) {
    if (item == kMoney) {
        const int64_t money = profileInt(a.profile, "money");
        if (count < 0 || money < count) return false;
        setProfileInt(a.profile, "money", money - count);
        return true;
    }
    std::vector<Record> items = readRecords(a.profile["inventory"]);
    for (Record& entry : items) {
        if (entry.size() < 2 || entry[0] != item || entry[1] < count || entry[1] <= 0) continue;
        entry[1] -= count;
        a.profile["inventory"] = writeRecords(items);
        return true;
    }
    return false;
}

// Adds `count` of an item to the inventory, as a new entry at `now` when none is held.
void giveItems(Account& a, int64_t item, int64_t count, int64_t now) {
    std::vector<Record> items = readRecords(a.profile["inventory"]);
    bool held = false;
    for (Record& entry : items)
        if (entry.size() >= 2 && entry[0] == item) {
            entry[1] = addCapped(entry[1], count);
            held = true;
            break;
        }
    if (!held) items.push_back({item, count, now});
    a.profile["inventory"] = writeRecords(items);
}


// Fits one piece and adds its values to the general's equipment sums; 0 when
// fitted, else the refusal code.
int fit(const GameState& state, Account& a, Record& general, int64_t item, int64_t slot) {
    if (slot < 0 || slot >= kSlots) return 2;
    if (general[kFirstFlag + slot] != 0) return 3;
    if (!takeItems(a, item, 1)) return 4;
    general[kFirstFlag + slot] = 1;
    auto stats = state.tables.pieceStats.find(static_cast<int>(item));
    if (stats != state.tables.pieceStats.end())
        for (size_t k = 0; k < 3; ++k) general[kEquipAttack + k] += stats->second[k];
    return 0;
}

}  // namespace

int64_t heldCount(Account& a, int64_t item) {
    if (item == kMoney) return profileInt(a.profile, "money");
    for (const Record& entry : readRecords(a.profile["inventory"]))
        if (entry.size() >= 2 && entry[0] == item) return entry[1];
    return 0;
}

// The divisor t is truncated and steps up every ten levels: k = 0 costs 40; k = 9 has t = 1 and
// costs 900 x 10 / 20 + 40 = 490; k = 10 has t = 2 and costs 2000 x 11 / 20 + 40 = 1140.
int64_t trainingPrice(int64_t k) {
    // Far beyond every level table: a price no account can pay, rather than
    // arithmetic that overflows.
    if (k > kMaxPricedLevel) return std::numeric_limits<int64_t>::max();
    if (k < 0) k = 0;
    int t = static_cast<int>(static_cast<float>(k) / 10.0f + 1.0f);
    float cost = static_cast<float>(100 * k * t) * static_cast<float>(k + 1) / 20.0f + 40.0f;
    return static_cast<int64_t>(cost);
}

RouteReply trainGeneral(const ReceivedRequest& req, GameState& state, Account& a, int levels) {
    Generals generals(a);
    int64_t id = number(param(req, "id"));
    Record* g = generals.find(id);
    if (!g) return refuse(1);
    int64_t accountLevel = profileInt(a.profile, "level", 1);
    int64_t from = (*g)[kLevel];
    if (from >= accountLevel) return refuse(3);
    // The target stops at the account's level: from 9 with 5 levels asked and an account at 11, it
    // is 11, and the price is that of k = 9 and k = 10, 490 + 1140 = 1630.
    int64_t to = std::min(addCapped(from, levels), accountLevel);
    int64_t price = 0;
    for (int64_t k = from; k < to; ++k) price = addCapped(price, trainingPrice(k));
    // The step onto the players' level cap is free, as the client's training
    // price has it.
    if (state.tables.maxLevel > 0 && from + 1 == state.tables.maxLevel) price = 0;
    // Tested before anything is written, so a general who cannot be paid for keeps his level and
    // the account its money.
    if (profileInt(a.profile, "money") < price) return refuse(2);
    setProfileInt(a.profile, "money", profileInt(a.profile, "money") - price);
    (*g)[kLevel] = to;
    generals.save();
    return ok(std::to_string(profileInt(a.profile, "money")) + "#" + std::to_string(id) + "#" + std::to_string(to));
}

// All six slots must be fitted. The step up clears their flags so the next rank needs a new set,
// but leaves the equipment sums alone, so the values of pieces used up this way stay with the
// general.
RouteReply promoteGeneral(const ReceivedRequest& req, GameState&, Account& a) {
    Generals generals(a);
    int64_t id = number(param(req, "id"));
    Record* g = generals.find(id);
    if (!g) return refuse(1);
    if ((*g)[kPost] >= kMaxPost) return refuse(2);
    for (int s = 0; s < kSlots; ++s)
        if ((*g)[kFirstFlag + s] == 0) return refuse(3);
    ++(*g)[kPost];
    for (int s = 0; s < kSlots; ++s) (*g)[kFirstFlag + s] = 0;
    generals.save();
    return ok(std::to_string(id) + "#" + std::to_string((*g)[kPost]));
}

RouteReply fitPiece(const ReceivedRequest& req, GameState& state, Account& a) {
    Generals generals(a);
    int64_t id = number(param(req, "id"));
    Record* g = generals.find(id);
    if (!g) return refuse(1);
    // The slot falls back to -1, which fit refuses with 2, instead of to 0, which is a real slot.
    int64_t item = number(param(req, "equipid")), slot = number(param(req, "src"), -1);
    if (int code = fit(state, a, *g, item, slot)) return refuse(code);
    generals.save();
    return ok(std::to_string(id) + "#" + std::to_string(item) + "#" + std::to_string(slot));
}

// Fits what it can: a piece that is refused is skipped and the rest are still tried. With
// "501,0#502,0" and slot 0 filled by the first piece, the second is dropped. The reply lists the
// fitted pieces alone, so the client can tell which were used.
RouteReply fitAllPieces(const ReceivedRequest& req, GameState& state, Account& a) {
    Generals generals(a);
    int64_t id = number(param(req, "id"));
    Record* g = generals.find(id);
    if (!g) return refuse(1);
    std::string fitted;
    for (const std::string& piece : cut(param(req, "list"), '#')) {
        std::vector<std::string> v = cut(piece, ',');
        if (v.size() < 2) continue;
        int64_t item = number(v[0]), slot = number(v[1], -1);
        if (fit(state, a, *g, item, slot) != 0) continue;
        if (!fitted.empty()) fitted += '#';
        fitted += std::to_string(item) + "," + std::to_string(slot);
    }
    // Nothing fitted means nothing was taken, so leaving without a save loses nothing.
    if (fitted.empty()) return refuse(1);
    generals.save();
    return ok(std::to_string(id) + "$" + fitted);
}

RouteReply raiseRarity(const ReceivedRequest& req, GameState& state, Account& a) {
    Generals generals(a);
    int64_t id = number(param(req, "id"));
    Record* g = generals.find(id);
    if (!g) return refuse(1);
    if ((*g)[kRarity] >= kMaxRarity) return refuse(2);
    // The step costs the general's fragments when the tables name them.
    const BattleTables& t = state.tables;
    auto fragment = t.generalFragment.find(static_cast<int>(id));
    int64_t rarity = (*g)[kRarity];
    // The price is looked up at the current rarity, so going from 1 to 2 reads entry 1. takeItems
    // stands last in the chain and runs just when a positive price exists; without a fragment
    // entry or a price in range the step is free.
    if (fragment != t.generalFragment.end() && rarity >= 0 &&
        rarity < static_cast<int64_t>(t.fragmentsToBreak.size()) && t.fragmentsToBreak[rarity] > 0 &&
        !takeItems(a, fragment->second, t.fragmentsToBreak[rarity]))
        return refuse(3);
    ++(*g)[kRarity];
    generals.save();
    return ok(std::to_string(id) + "#" + std::to_string((*g)[kRarity]));
}

// Zero or less means locked: skill 2 gives 0 at post 3 and 5 at post 4, and skill 3 opens at post
// 8. At post 12 the tops are 65, 65, 45 and 25.
int64_t skillTopLevel(int64_t index, int64_t post) {
    switch (index) {
        case 0:
        case 1: return 5 * (post + 1);
        case 2: return 5 * (post - 3);
        case 3: return 5 * (post - 7);
        default: return 0;
    }
}

RouteReply levelSkill(const ReceivedRequest& req, GameState& state, Account& a) {
    Generals generals(a);
    int64_t id = number(param(req, "id"));
    Record* g = generals.find(id);
    if (!g) return refuse(1);
    int64_t index = number(param(req, "index"), -1);
    int64_t top = skillTopLevel(index, (*g)[kPost]);
    const BattleTables& t = state.tables;
    // Tests the index against the table before skillExp is read with it below.
    if (index < 0 || index > 3 || top <= 0 || index >= static_cast<int64_t>(t.skillExp.size())) return refuse(2);
    int64_t item = number(param(req, "itemid")), count = number(param(req, "count"));
    auto value = t.itemValue.find(static_cast<int>(item));
    if (value == t.itemValue.end() || value->second <= 0) return refuse(6);
    const int64_t need = t.skillExp[index];

    std::vector<Record> skills = readRecords(a.profile["skills"]);
    Record* skill = nullptr;
    for (Record& r : skills)
        if (r.size() >= 9 && r[0] == id) skill = &r;
    // A general without a skill record gets one of zeros in the local list. It reaches the profile
    // with the final write, so a later refusal leaves no trace of it.
    if (!skill) {
        skills.push_back(Record(9, 0));
        skills.back()[0] = id;
        skill = &skills.back();
    }
    // Level and experience sit in pairs after the id, so skill 2 uses values 5 and 6. These
    // references stay valid because the list does not grow from here on.
    int64_t& level = (*skill)[1 + 2 * index];
    int64_t& exp = (*skill)[2 + 2 * index];
    // A skill at its top level still accepts books until its experience is full, and is refused
    // after that.
    if (need <= 0 || (level >= top && exp >= need)) return refuse(7);
    int64_t gained = 0;
    // The order matters: a count below 1 or an overflowing product is refused before takeItems
    // touches the inventory.
    if (count <= 0 || !multiplyChecked(value->second, count, gained) || !takeItems(a, item, count)) return refuse(5);
    exp = addCapped(exp, gained);
    // With need 100, level 3 and experience 40, a gain of 280 makes 320, which pays for three
    // levels and leaves level 6 with 20.
    while (level < top && exp >= need) {
        exp -= need;
        ++level;
    }
    // Surplus at the top is cut to one full bar: in the same case with a top of 5, the loop stops
    // at level 5 with 120, stored as 100. The books are spent in full all the same.
    if (level >= top) exp = std::min(exp, need);
    std::string reply = std::to_string(id) + "#" + std::to_string(index) + "#" + std::to_string(level) + "#" +
                        std::to_string(exp) + "#" + std::to_string(count) + "#" + std::to_string(item);
    a.profile["skills"] = writeRecords(skills);
    return ok(reply);
}

// The card is counted in the inventory whether or not the general is new, and one record is added
// however large the count. A caller holding its own unpacked generals must not save them after
// this call, as the older copy would drop the new record.
void grantItem(const GameState& state, Account& a, int item, int64_t count, int64_t now) {
    giveItems(a, item, count, now);
    // A general card gained is a general of the account: a record at level 1,
    // at his row's starting official rank and rarity.
    auto type = state.tables.itemType.find(item);
    Generals generals(a);
    if (type != state.tables.itemType.end() && type->second == kGeneralCard && !generals.find(item)) {
        Record record(kRecordValues, 0);
        record[0] = item;
        record[kLevel] = 1;
        auto rank = state.tables.generalStartRank.find(item);
        record[kPost] = rank != state.tables.generalStartRank.end() ? rank->second : 0;
        auto rarity = state.tables.generalRarity.find(item);
        record[kRarity] = rarity != state.tables.generalRarity.end() ? rarity->second : 1;
        generals.records.push_back(record);
        generals.save();
    }
}

int64_t heldItems(Account& a, int item) { return heldCount(a, item); }

// Works in two passes: the first computes and checks what each material takes, the second takes
// it, so a shortage in the last material is found while the first is still untouched.
RouteReply exchangeItems(const ReceivedRequest& req, GameState& state, Account& a) {
    auto recipe = state.tables.recipes.find(static_cast<int>(number(param(req, "id"))));
    if (recipe == state.tables.recipes.end() || recipe->second.materials.empty()) return refuse(1);
    for (const auto& material : recipe->second.materials)
        if (material.second <= 0) return refuse(1);  // a recipe row that takes nothing is no recipe
    // Once without a count; a count is a whole number of times, checked before
    // it multiplies what each material takes.
    int64_t times = 1;
    const std::string count = param(req, "count");
    if (!count.empty() && !boundedInt(count, 1, kMaxExchangeTimes, times)) return refuse(2);
    std::vector<int64_t> spent;
    for (const auto& [item, need] : recipe->second.materials) {
        int64_t total = 0;
        if (!multiplyChecked(need, times, total) || heldCount(a, item) < total) return refuse(2);
        spent.push_back(total);
    }
    std::string records;
    size_t k = 0;
    for (const auto& material : recipe->second.materials) {
        const int64_t item = material.first, total = spent[k++];
        takeItems(a, item, total);
        // Four times a recipe needing 3 of item 200 reports "6#200#12|", followed by the product's
        // record with count 4, as one exchange yields one product.
        records += "6#" + std::to_string(item) + "#" + std::to_string(total) + "|";
    }
    int64_t now = serverNow(state);
    const int product = recipe->second.product;
    grantItem(state, a, product, times, now);
    records += "5#" + std::to_string(product) + "#" + std::to_string(times) + "#" + std::to_string(now) + "#0";
    return ok(records);
}

}  // namespace devserver
