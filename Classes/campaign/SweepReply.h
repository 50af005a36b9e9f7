// The answer of a sweep ("User/MopUp"), read from the whole reply text, the
// status included: fields split on '$', the first skipped (it starts with the
// status), the last the player's totals "level#experience#energy#money" after
// the sweep, every field between one round. A round is split on '|'; its
// first part is skipped and each further part is a reward record
// "kind#item#count#time#value", of which only kind 5 is read.
//
// The reply is outside input: a record without its kind, item and count, a
// record with no item or a negative count, and totals without their four
// numbers (or with a level below 1 or a negative amount) are logged with
// "@@ SWEEP" and left out; the rest still counts. Nothing here books
// anything: the sweep window applies the result.
#pragma once

#include <map>
#include <string>
#include <vector>

// One round of a sweep as its row shows it.
struct BattleSweepCellData {
    int round = 0;             // 1 for the first round
    long long experience = 0;  // the round's item 20 records
    long long money = 0;       // the round's item 10 records
    std::map<int, int> items;  // every other item: the count of its last record
};

// A kind-5 record of a round, as it goes into the inventory.
struct SweepReward {
    int itemId = 0;
    int count = 0;
    int time = 0;   // the fourth value
    int value = 0;  // the fifth value
};

struct SweepTotals {
    int level = 0;
    long long experience = 0;
    int energy = 0;
    long long money = 0;
};

struct SweepReply {
    std::vector<BattleSweepCellData> rounds;
    // Per round, its kind-5 records in reply order.
    std::vector<std::vector<SweepReward>> rewards;
    bool hasTotals = false;
    SweepTotals totals;
};

SweepReply parseSweepReply(const std::string& raw);
