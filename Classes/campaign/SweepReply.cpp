/*
 * Turns the raw text of a sweep answer into rounds, reward records and totals, going down one
 * separator at a time. parseSweepReply cuts the text into fields, hands the middle ones to
 * readRound and the last to readTotals, and collects the results in the SweepReply it returns. A
 * bad record is logged and dropped alone, so it costs neither its round nor the rounds after it.
 */
#include "campaign/SweepReply.h"

#include <limits>

#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "engine/base/Log.h"

namespace {

constexpr int kRewardKind = 5;
constexpr int kMoneyItem = 10;
constexpr int kExperienceItem = 20;

// A field that starts with a number (the plain rule), as 64 bits.
bool readNumber(const std::string& field, long long& out) {
    // On failure out keeps the caller's value, which is why the optional time and value of a
    // record stay 0 when unreadable.
    if (!hollin::readLeadingNumber(field).digits) return false;
    out = hollin::toInteger<long long>(field);
    return true;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
int toInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

void logSkipped(const std::string& what) { engine::log("@@ SWEEP: %s", what.c_str()); }

// Adds without wrapping: an amount held at the 64-bit limit stays there.
long long addAmount(long long sum, long long amount) {
    long long out;
    if (__builtin_add_overflow(sum, amount, &out))
        return amount > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    return out;
}

void readRound(const std::string& field, int number, SweepReply& reply) {
    BattleSweepCellData row;
    row.round = number;
    std::vector<SweepReward> rewards;
    const std::vector<std::string> parts = split(field, "|");
    for (size_t p = 1; p < parts.size(); ++p) {
        const std::vector<std::string> values = split(parts[p], "#");
        long long kind = 0;
        if (!readNumber(values[0], kind)) {
            logSkipped("round " + std::to_string(number) + ": record \"" + parts[p] + "\" without a kind");
            continue;
        }
        if (kind != kRewardKind) continue;
        long long item = 0, count = 0, time = 0, value = 0;
        if (values.size() < 3 || !readNumber(values[1], item) || !readNumber(values[2], count)) {
            logSkipped("round " + std::to_string(number) + ": short record \"" + parts[p] + "\"");
            continue;
        }
        // The item id is checked against the int range here because it is cast below; clamping it
        // like the count would turn it into another item's id.
        if (item <= 0 || count < 0 || item > std::numeric_limits<int>::max()) {
            logSkipped("round " + std::to_string(number) + ": record \"" + parts[p] + "\" of no item or count");
            continue;
        }
        if (values.size() > 3) readNumber(values[3], time);
        if (values.size() > 4) readNumber(values[4], value);
        SweepReward reward{static_cast<int>(item), toInt(count), toInt(time), toInt(value)};
        rewards.push_back(reward);
        // Money and experience add up, other items overwrite: "5#10#100" and "5#10#50" give money
        // 150, while "5#7#2" and "5#7#3" leave items[7] at 3. The rewards list still holds all
        // four records.
        if (reward.itemId == kMoneyItem)
            row.money = addAmount(row.money, reward.count);
        else if (reward.itemId == kExperienceItem)
            row.experience = addAmount(row.experience, reward.count);
        else
            row.items[reward.itemId] = reward.count;
    }
    // Both lists grow together, even for a round with no usable record, so the same index means
    // the same round in each.
    reply.rounds.push_back(row);
    reply.rewards.push_back(std::move(rewards));
}

// All or nothing: out is written only after the four numbers have passed, and values after the
// fourth are ignored.
bool readTotals(const std::string& field, SweepTotals& out) {
    const std::vector<std::string> values = split(field, "#");
    long long n[4] = {};
    if (values.size() < 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (!readNumber(values[i], n[i])) return false;
    if (n[0] < 1 || n[1] < 0 || n[2] < 0 || n[3] < 0) return false;
    out = SweepTotals{toInt(n[0]), n[1], toInt(n[2]), n[3]};
    return true;
}

}  // namespace

SweepReply parseSweepReply(const std::string& raw) {
    SweepReply reply;
    const std::vector<std::string> fields = split(raw, "$");
    if (fields.size() < 2) {
        logSkipped("reply without rounds or totals: \"" + raw + "\"");
        return reply;
    }
    // With four fields, indexes 1 and 2 become rounds 1 and 2 and index 3 is left for the totals;
    // with two fields there are no rounds.
    for (size_t i = 1; i + 1 < fields.size(); ++i) readRound(fields[i], static_cast<int>(i), reply);
    reply.hasTotals = readTotals(fields.back(), reply.totals);
    if (!reply.hasTotals) logSkipped("totals \"" + fields.back() + "\" left out");
    return reply;
}
