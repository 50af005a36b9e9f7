/*
 * Holds the calculations behind the daily screens: calendar and countdown texts, prices, the
 * reward and ranking strings, and what a fight, refresh or event button leads to. The parsers cut
 * text at "#" into entries and then at "," into fields; most of the merit and rank lookups parse
 * the table string anew on every call and keep nothing. Lookups that take the first matching tier
 * or threshold rely on the table being in ascending order. In the decision functions the first
 * check that applies wins.
 */
#include "campaign/DailyRules.h"

#include <algorithm>
#include <climits>

#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"
#include "engine/base/Log.h"

namespace daily {

namespace {

constexpr long kDay = 24 * 3600;
constexpr long kSettlement = 5 * 3600;

// Floor division and modulo for a possibly negative dividend.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

std::string twoDigits(long value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Without a separator, find gives npos and substr takes the whole text, so "300" and "300,7,1"
// both give 300.
int firstInt(const std::string& text, char sep) { return hollin::toInteger<int>(text.substr(0, text.find(sep))); }

}  // namespace

// ---------------------------------------------------------------- calendar

int calWeekDay(int year, int month, int day) {
    // The formula counts January and February as months 13 and 14 of the year before, so this must
    // happen before the year is split into century and rest.
    if (month == 1 || month == 2) {
        month += 12;
        year -= 1;
    }
    const int k = year % 100;
    const int j = year / 100;
    // The "day - 1" makes Sunday 0. For 2015/3/2 the sum is 15 + 3 + 5 - 40 + 10 + 2 - 1 = -6.
    const int w = k + floorDiv(k, 4) + floorDiv(j, 4) - 2 * j + floorDiv(26 * (month + 1), 10) + day - 1;
    // The remainder of a negative number is negative in C++, so 7 is added and the remainder taken
    // again: -6 becomes 1, a Monday.
    return ((w % 7) + 7) % 7;
}

std::string showWeekDay(int day) {
    static const char* const kNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    // Keeps the array index in range; any other day gives an empty text.
    if (day < 0 || day > 6) return "";
    return CLanguage::Self()->getData(kNames[day]);
}

std::string periodDate(int year, int month, int day) {
    return std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(day);
}

std::string periodTime(int hour, int minute) {
    std::string h = std::to_string(hour);
    // The hour is padded with a space and the minute with a zero: 9 and 5 give " 9:05".
    if (h.size() < 2) h = " " + h;
    return h + ":" + twoDigits(minute);
}

long secondsToSettlement(long now) {
    const TimeFormat t = TimeManager::getInstance()->formatTime(now);
    const long ofDay = t.hour * 3600L + t.minute * 60L + t.second;
    long left = kSettlement - ofDay;
    // At exactly 05:00:00 the difference is 0 and becomes a full day, so the result runs from 1 to
    // 86400 seconds. 04:59:50 gives 10, and 05:00:01 gives 86399.
    if (left <= 0) left += kDay;
    return left;
}

std::string settlementCountdown(long now) {
    const long left = secondsToSettlement(now);
    // Hours are not wrapped at 24, so the moment of settlement itself reads "24:00:00".
    return twoDigits(left / 3600) + ":" + twoDigits(left / 60 % 60) + ":" + twoDigits(left % 60);
}

// ---------------------------------------------------------------- prices

int calRmbPay(int n) {
    // The bounds are inclusive: 6 costs 100, 7 costs 200, and everything from 13 on costs 400.
    if (n <= 2) return 50;
    if (n <= 6) return 100;
    if (n <= 9) return 200;
    if (n <= 12) return 300;
    return 400;
}

// ---------------------------------------------------------------- merit and rank

std::vector<MeritReward> readMeritRewards(const std::string& creditLoot) {
    std::vector<MeritReward> out;
    if (creditLoot.empty()) return out;
    for (const std::string& entry : split(creditLoot, "#")) {
        if (entry.empty()) continue;
        const std::vector<int> v = hollin::readInts(entry, ",", hollin::kSplitInt);
        MeritReward r;
        // Missing numbers become 0: "100,5,2#300,7" gives {100, 5, 2} and {300, 7, 0}.
        r.threshold = v.size() > 0 ? v[0] : 0;
        r.item = v.size() > 1 ? v[1] : 0;
        r.count = v.size() > 2 ? v[2] : 0;
        out.push_back(r);
    }
    return out;
}

bool nextMeritReward(const std::string& creditLoot, int merit, MeritReward& out) {
    for (const MeritReward& r : readMeritRewards(creditLoot)) {
        // A threshold equal to the merit counts as reached: with thresholds 100 and 300, a merit
        // of 100 finds 300. When nothing is left, out stays unchanged.
        if (r.threshold > merit) {
            out = r;
            return true;
        }
    }
    return false;
}

std::vector<std::string> orderMeritRewards(const std::string& creditLoot, int merit) {
    std::vector<std::string> unreached, reached;
    if (creditLoot.empty()) return unreached;
    for (const std::string& entry : split(creditLoot, "#")) {
        if (entry.empty()) continue;
        (firstInt(entry, ',') > merit ? unreached : reached).push_back(entry);
    }
    // Rewards still to be earned come first and reached ones follow, each group in table order.
    // The entries stay raw strings, so callers still have to split them.
    unreached.insert(unreached.end(), reached.begin(), reached.end());
    return unreached;
}

std::vector<RankTier> readRankTiers(const std::string& numberLoot) {
    std::vector<RankTier> out;
    if (numberLoot.empty()) return out;
    for (const std::string& entry : split(numberLoot, "#")) {
        if (entry.empty()) continue;
        RankTier tier;
        const size_t caret = entry.find('^');
        // "1^5,2$6,1" gives bound 1 with the rewards (5, 2) and (6, 1). Without a caret the whole
        // entry is the bound and the tier has no rewards.
        tier.bound = hollin::toInteger<int>(entry.substr(0, caret));
        if (caret != std::string::npos) {
            for (const std::string& reward : split(entry.substr(caret + 1), "$")) {
                if (reward.empty()) continue;
                const std::vector<int> v = hollin::readInts(reward, ",", hollin::kSplitInt);
                tier.rewards.emplace_back(v.empty() ? 0 : v[0], v.size() > 1 ? v[1] : 0);
            }
        }
        out.push_back(std::move(tier));
    }
    return out;
}

int nextBetterRankBound(const std::string& numberLoot, int rank) {
    const std::vector<RankTier> tiers = readRankTiers(numberLoot);
    if (tiers.empty()) return 0;
    // A rank of 0 or less stands for unranked, and the last tier is the first one to aim for.
    if (rank <= 0) return tiers.back().bound;
    for (size_t i = 0; i < tiers.size(); ++i) {
        // This tier holds the rank, so the one before it is the next goal. With bounds 1, 3 and
        // 10, rank 7 gives 3, rank 3 gives 1, and rank 1 stays at 1.
        if (tiers[i].bound >= rank) return i == 0 ? 1 : std::min(tiers[i - 1].bound, rank);
    }
    // The rank lies beyond the last tier, so that tier's bound is the goal: rank 50 gives 10.
    return std::min(tiers.back().bound, rank);
}

std::vector<int> rankTierItems(const std::string& numberLoot, int rank) {
    std::vector<int> items;
    if (rank == 0) return items;
    for (const RankTier& tier : readRankTiers(numberLoot)) {
        // The first bound at or above the rank owns it. A rank beyond the last bound matches no
        // tier and gets an empty list.
        if (tier.bound >= rank) {
            for (const auto& reward : tier.rewards) items.push_back(reward.first);
            break;
        }
    }
    return items;
}

std::string tierBackground(int bound) {
    if (bound >= 1 && bound <= 3) return "bac_pai_hang_" + std::to_string(bound) + ".png";
    return "bac_pai_hang_4.png";
}

std::string tierCaption(int bound) { return bound == 1 ? "bac_txt_pai_hang_1.png" : "bac_txt_pai_hang_2.png"; }

std::string tierNumberFont(int bound) { return bound < 4 ? "num_huo_dong_pai_hang_01.fnt" : "num_zhan_gong.fnt"; }

std::string rankMedal(int rank) {
    switch (rank) {
        case 1: return "icon_first_1.png";
        case 2: return "icon_second_2.png";
        case 3: return "icon_third_3.png";
        default: return "";
    }
}

std::vector<RankingRow> parseRankingRows(const std::string& text) {
    std::vector<RankingRow> rows;
    if (text.empty()) return rows;
    for (const std::string& entry : split(text, "#")) {
        if (entry.empty()) continue;
        const std::vector<std::string> f = split(entry, ",");
        // Six fields are the least that hold an id, one name piece and the four fields at the end;
        // with fewer, the indexes counted from the end would run into the name or out of the
        // vector.
        if (f.size() < 6) {
            engine::log("@@ EVENT: ranking row with %zu fields skipped", f.size());
            continue;
        }
        RankingRow row;
        const size_t n = f.size();
        row.userId = hollin::toInteger<int>(f[0]);
        // A name may contain commas, so whatever lies between the id and the last four fields is
        // joined again. "7,Al,Bo,50,3,2,30" gives the name "Al,Bo", merit 50, avatar 3, rank 2 and
        // level 30.
        for (size_t i = 1; i + 4 < n; ++i) row.name += (i > 1 ? "," : "") + f[i];
        row.merit = f[n - 4];
        row.avatar = f[n - 3];
        row.rank = hollin::toInteger<int>(f[n - 2]);
        row.level = f[n - 1];
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- the challenge

ChallengeInfo parseChallengeInfo(const std::string& payload) {
    ChallengeInfo info;
    const std::vector<std::string> f = split(payload, "#");
    // A negative count is held at 0, and absent fields leave their lists empty, so a short payload
    // still gives a usable result.
    info.used = f.size() > 0 ? std::max(0, hollin::toInteger<int>(f[0])) : 0;
    if (f.size() > 1) info.bosses = hollin::readInts(f[1], ",", hollin::kIntPieces);
    if (f.size() > 2) info.cleared = hollin::readInts(f[2], ",", hollin::kIntPieces);
    return info;
}

bool parseChallengeRedraw(const std::string& reply, std::vector<int>& bosses, long long& gems) {
    const std::vector<std::string> f = split(reply, "#");
    // Both outputs are written only after this check, so a refused reply leaves the caller's
    // bosses and gems as they were.
    if (f.size() < 3 || f[0] != "1") return false;
    bosses = hollin::readInts(f[1], ",", hollin::kIntPieces);
    gems = hollin::toInteger<long long>(f[2]);
    return true;
}

// ---------------------------------------------------------------- decisions

PillageFight pillageFight(int energy, int needEnergy, int runsLeft) {
    // Lack of energy is reported before lack of runs when both apply.
    if (energy < needEnergy) return PillageFight::NoEnergy;
    return runsLeft > 0 ? PillageFight::Fight : PillageFight::NoRuns;
}

ChallengeFight challengeFight(int used, int topMaximum, int ownMaximum, int selected) {
    // The overall maximum is tested before the user's own. With 3 used, a top of 5 and an own
    // maximum of 3, the answer is VipLimit; with 5 used it is TopLimit.
    if (used >= topMaximum) return ChallengeFight::TopLimit;
    if (used >= ownMaximum) return ChallengeFight::VipLimit;
    return selected >= 0 && selected <= 2 ? ChallengeFight::Fight : ChallengeFight::NoChoice;
}

ChallengeRefresh challengeRefresh(long long gems, int price, int used, int maximum) {
    // Gems come first, so a user short of gems gets NoGems even when the refreshes are used up
    // too.
    if (gems < price) return ChallengeRefresh::NoGems;
    return used < maximum ? ChallengeRefresh::Refresh : ChallengeRefresh::Done;
}

EventButton eventButton(const EventButtonState& s) {
    if (s.secondsLeft <= 0) return EventButton::Ended;
    if (!s.open) return EventButton::Locked;
    if (s.level < s.unlockLevel) return EventButton::Level;
    // Attempts left are spent before any purchase is offered.
    if (s.attemptsLeft > 0) return EventButton::Fight;
    if (s.bought < s.buyLimit) return EventButton::Buy;
    // Reached with no attempts and no purchases left: below the top VIP level the answer is
    // Recharge, at the top level it is TopLimit.
    return s.vipLevel >= kTopVipLevel ? EventButton::TopLimit : EventButton::Recharge;
}

}  // namespace daily
