/*
 * Turns player numbers, touches and times into the decisions the hub's screens act on. The
 * functions keep no state of their own: tapRing and ringAnimationEnded change a RingState owned by
 * the caller, and recommendationAhead asks TimeManager to convert its date. A ring tap must be
 * followed by ringAnimationEnded, or later taps stay ignored.
 */
#include "hub/HubRules.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/Numbers.h"
#include "base/TimeManager.h"

namespace hub {

bool isTownDrag(float startX, float endX, bool guideShowing) {
    // A move of exactly 15 points still counts as a tap.
    return !guideShowing && std::fabs(startX - endX) > 15.f;
}

bool buildingOpen(int playerLevel, int openLevel) { return playerLevel >= openLevel; }

int pillageSetIndex(int weekday) { return weekday >= 1 && weekday <= 7 ? weekday - 1 : -1; }

float stripX(float contentOffsetX, float townWidth, float viewWidth, float stripWidth) {
    const float travel = townWidth - viewWidth;
    // A town no wider than the view cannot scroll, and this also avoids dividing by zero. With
    // town 2000, view 1000, strip 1500 and offset -500 the ratio is -0.5 and the result -250.
    if (travel <= 0.f) return 0.f;
    const float r = contentOffsetX / travel;
    return std::fabs(stripWidth - viewWidth) * r;
}

bool recommendationAhead(const std::string& recommendTime, long now) {
    const std::vector<int> fields = hollin::readInts(recommendTime, "/", hollin::kStrictPieces);
    if (fields.size() != 5) return false;
    TimeFormat f;
    f.year = fields[0];
    f.month = fields[1];
    f.day = fields[2];
    f.hour = fields[3];
    f.minute = fields[4];
    f.second = 0;
    return now < TimeManager::getInstance()->timeToGMT(f);
}

RingTap tapRing(RingState& ring) {
    if (!ring.ready) return RingTap::Ignored;
    ring.ready = false;
    ring.folded = !ring.folded;
    return ring.folded ? RingTap::Fold : RingTap::Unfold;
}

void ringAnimationEnded(RingState& ring) { ring.ready = true; }

bool ringToggleDot(const RingState& ring, bool anyBadge) { return ring.folded && anyBadge; }

bool chatPulses(const std::string& chatEnabled) { return chatEnabled == "Yes"; }

int signInCurrentDay(int received, int todayState) {
    // The result counts from 0: with 3 received and today's among them the current day is 2,
    // otherwise it is 3.
    int day = todayState > 0 ? received - 1 : received;
    return day < 0 ? 0 : day;
}

SignInTap signInTap(int tappedDay, int currentDay, int todayState, int doubleLevel, int vipLevel) {
    if (tappedDay != currentDay || todayState == 2) return SignInTap::Ignored;
    if (todayState == 0) return SignInTap::Claim;
    // State 1 means the single reward was taken; the double part can still be claimed from VIP
    // doubleLevel on.
    if (todayState == 1 && doubleLevel > 0) return vipLevel >= doubleLevel ? SignInTap::Claim : SignInTap::AskRecharge;
    return SignInTap::Ignored;
}

int signInStateAfterClaim(int todayState, int doubleLevel, int vipLevel) {
    if (todayState == 1) return 2;
    return (vipLevel < doubleLevel || doubleLevel < 1) ? 1 : 2;
}

bool signInDayStamped(int todayState, int doubleLevel) {
    return todayState == 2 || (todayState == 1 && doubleLevel <= 0);
}

int energyStatus(int claimsLeft, long now, long nextClaim) {
    if (claimsLeft <= 0) return 0;
    return now < nextClaim ? 1 : 2;
}

std::string energyCountdown(long secondsLeft) {
    if (secondsLeft <= 0) return "0:00:00";
    // Hours are not wrapped into days: 3725 seconds give 01:02:05 and 90000 give 25:00:00.
    const long h = secondsLeft / 3600, m = secondsLeft / 60 % 60, s = secondsLeft % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", h, m, s);
    return text;
}

int64_t mintPrice(int64_t n) {
    if (n <= 5) return 10;
    if (n <= 20) return 20;
    if (n <= 50) return 40;
    if (n <= 100) return 60;
    if (n <= 150) return 100;
    if (n <= 200) return 150;
    return 200;
}

int64_t mintYield(int64_t n, int level) {
    const double l = level;
    const double base = 21000.0 + (100.0 * l + l * l) * 1.5;
    // Each use adds one percent of the base: level 10 has a base of 22650, so the first use yields
    // 22876 after rounding down.
    return static_cast<int64_t>(std::floor(base * (static_cast<double>(n) / 100.0 + 1.0)));
}

int mintBatch(int limit, int usesToday) {
    const int left = limit - usesToday;
    if (left <= 0) return 0;
    return left < 10 ? left : 10;
}

MintTotals mintTotals(int usesToday, int count, int level) {
    MintTotals totals;
    for (int i = 1; i <= count; ++i) {
        // Numbering continues after the uses already made: 4 used and a count of 3 price uses 5, 6
        // and 7 at 10 + 20 + 20 = 50 gems.
        totals.gems += mintPrice(static_cast<int64_t>(usesToday) + i);
        totals.copper += mintYield(static_cast<int64_t>(usesToday) + i, level);
    }
    return totals;
}

std::string mintBatchLabel(int count) { return count >= 1 && count <= 9 ? std::to_string(count) : "10"; }

}  // namespace hub
