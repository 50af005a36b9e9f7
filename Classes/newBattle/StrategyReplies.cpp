/*
 * Turns the server's separated reply texts into plain structs and packs the delayed step into one
 * integer and back. The functions keep no state between calls. The data field that parseUseAnswer
 * returns is the input of parseValueChanges or parseReplacements, and isValueChange and
 * isReplacement tell which of the two fits. The same two tests also drive decodeStep, so changing
 * their ranges changes how step codes are read.
 */
#include "newBattle/StrategyReplies.h"

#include <algorithm>

#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "data/TableLoader.h"
#include "engine/base/Log.h"

namespace strategy {

namespace {

constexpr int kMaxIndex = 99;  // an index must leave the value its two digits in a step code
// Must match the seven bits of the 0x7f masks below: a position of 7 or more would have no bit in
// a replacement code.
constexpr unsigned kPositions = 7;

// A missing field and a real 0 look the same to the caller, so parsers that must tell them apart
// also test f.size().
int integerAt(const std::vector<std::string>& f, size_t i) { return i < f.size() ? StringToInt(f[i]) : 0; }
const std::string& textAt(const std::vector<std::string>& f, size_t i) {
    // The function returns a reference, so the fallback has to outlive the call. Otherwise the
    // result points into f and is valid as long as f is.
    static const std::string none;
    return i < f.size() ? f[i] : none;
}

bool isCardValue(int value) { return value >= kPokerAce && value <= kPokerKing; }

}  // namespace

bool isReplacement(int effectType) { return effectType == 10 || (effectType >= 30 && effectType <= 33); }
bool isValueChange(int effectType) { return effectType == 17 || effectType == 35; }

UseAnswer parseUseAnswer(const std::string& raw) {
    // Dropped empty fields move the later ones forward: "1#5##17" gives itemId 17 and effectType
    // 0.
    const std::vector<std::string> f = tables::splitNonEmpty(raw, "#");
    UseAnswer a;
    a.status = integerAt(f, 0);
    a.cost = integerAt(f, 1);
    a.itemId = integerAt(f, 2);
    a.effectType = integerAt(f, 3);
    a.data = textAt(f, 4);
    return a;
}

// The cast lets one comparison reject negatives too: -1 becomes a huge unsigned number and fails,
// while 0 and 100 pass.
bool isChargeableCost(int cost) { return static_cast<unsigned>(cost) <= 100u; }

std::vector<ValueChange> parseValueChanges(const std::string& data) {
    std::vector<ValueChange> out;
    for (const std::string& record : tables::splitNonEmpty(data, "$")) {
        const std::vector<std::string> f = tables::splitNonEmpty(record, ",");
        const ValueChange change{integerAt(f, 0), integerAt(f, 1)};
        // "3,12" passes as index 3, value 12; "3,14" is skipped because 14 lies above the king.
        if (f.size() < 2 || change.index < 0 || change.index > kMaxIndex || !isCardValue(change.value)) {
            engine::log("@@ STRAT: Skipping value change record: %s", record.c_str());
            continue;
        }
        out.push_back(change);
    }
    return out;
}

std::vector<Replacement> parseReplacements(const std::string& data, size_t handSize) {
    const std::vector<std::string> parts = tables::splitNonEmpty(data, "^");
    const std::vector<std::string> positions = tables::splitNonEmpty(textAt(parts, 0), ",");
    const std::vector<std::string> cards = tables::splitNonEmpty(textAt(parts, 1), "$");
    if (positions.size() != cards.size())
        engine::log("@@ STRAT: %zu hand positions for %zu new cards: %s", positions.size(), cards.size(), data.c_str());
    std::vector<Replacement> out;
    // Surplus entries have no partner: three positions and two cards give two pairs.
    const size_t n = std::min(positions.size(), cards.size());
    for (size_t k = 0; k < n; ++k) {
        Replacement r;
        r.position = StringToInt(positions[k]);
        // Compares with accepted replacements only, so a position whose first card was unreadable
        // can still be filled by a later pair.
        const bool known =
            std::any_of(out.begin(), out.end(), [&r](const Replacement& o) { return o.position == r.position; });
        // The negative test must come before the cast to size_t, which would turn -1 into a huge
        // number.
        if (r.position < 0 || static_cast<size_t>(r.position) >= std::min<size_t>(handSize, kPositions) || known ||
            !Poker::fromText(cards[k], 0, r.card)) {
            engine::log("@@ STRAT: Skipping replacement of position %s by %s", positions[k].c_str(), cards[k].c_str());
            continue;
        }
        out.push_back(r);
    }
    return out;
}

std::vector<Poker> parseOffer(const std::string& raw) {
    const std::vector<std::string> f = tables::splitNonEmpty(raw, "#");
    std::vector<Poker> out;
    // Empty strings are kept here and skipped in the loop, so k stays the place in the offer: in
    // "x$$y" the cards get indexes 0 and 2.
    const std::vector<std::string> cards = split(textAt(f, 4), "$");
    for (size_t k = 0; k < cards.size(); ++k) {
        if (cards[k].empty()) continue;
        Poker card;
        if (!Poker::fromText(cards[k], static_cast<int>(k), card)) {
            engine::log("@@ STRAT: Skipping offered card: %s", cards[k].c_str());
            continue;
        }
        out.push_back(card);
    }
    return out;
}

bool isMultipleOffer(const std::string& raw) {
    const std::vector<std::string> f = tables::splitNonEmpty(raw, "#");
    // Compared as text, so "01" does not count as status 1.
    return textAt(f, 0) == "1" && textAt(f, 3) == "34";
}

std::vector<ChosenCard> parseChosenCards(const std::string& payload) {
    std::vector<ChosenCard> out;
    for (const std::string& record : tables::splitNonEmpty(payload, "$")) {
        const std::vector<std::string> f = split(record, "#");
        ChosenCard chosen;
        chosen.handIndex = integerAt(f, 0);
        // The size test guards f[1], which is read directly and not through textAt.
        if (f.size() < 2 || chosen.handIndex < 0 || !Poker::fromText(f[1], chosen.handIndex, chosen.card)) {
            engine::log("@@ STRAT: Skipping chosen card record: %s", record.c_str());
            continue;
        }
        out.push_back(chosen);
    }
    return out;
}

FriendAnswer parseFriendAnswer(const std::string& raw) {
    FriendAnswer a;
    const std::vector<std::string> records = split(raw, "|");
    if (records.size() < 2) return a;
    a.hasScript = true;
    a.cost = integerAt(split(records[0], "#"), 1);
    std::string script;
    // Puts back the '|' that split removed between script records: "1#5|a|b" gives cost 5 and
    // attackText "1#a|b".
    for (size_t i = 1; i < records.size(); ++i) script += (i > 1 ? "|" : "") + records[i];
    a.attackText = "1#" + script;
    return a;
}

int refusalCode(const std::string& raw) { return integerAt(split(raw, "#"), 1); }

std::string refusalTextKey(int code) {
    switch (code) {
        case 1: return "物品错误";
        case 2: return "找不到战斗";
        case 3: return "物品类型错误";
        case 4: return "sp不足";
        case 5: return "找不到好友";
        default: return "";
    }
}

// Bits 0 and 2 give 1000005. Cutting the mask to seven bits keeps it at 127 or less, so it cannot
// spill into the kind.
int replacementCode(unsigned mask) { return kReplacementKind * 100000 + static_cast<int>(mask & 0x7f); }
// Index 3 with value 12 gives 1700312; the value must stay below 100 or it would run into the
// index.
int valueChangeCode(int index, int value) { return kValueChangeKind * 100000 + index * 100 + value; }

// Reverses the two encoders: 1700312 splits into kind 17 and rest 312, then index 3 and value 12.
// Fields that do not belong to the kind stay 0.
Step decodeStep(int code) {
    Step s;
    if (code == kStepDone) return s;
    s.kind = code / 100000;
    const int rest = code % 100000;
    if (isReplacement(s.kind)) {
        s.mask = static_cast<unsigned>(rest) & 0x7f;
    } else if (isValueChange(s.kind)) {
        s.index = rest / 100;
        s.value = rest % 100;
    }
    return s;
}

}  // namespace strategy
