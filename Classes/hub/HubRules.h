// The hub's decisions, free of nodes: which building a tap reaches, the
// pillage set of the day, the town's parallax, the social-page button's
// window, the ring's states and dots, the chat button's flag, the sign-in
// grid's taps and claims, the energy popup's status and countdown, and the
// gold mint's prices, yields and totals.
#pragma once

#include <cstdint>
#include <string>

namespace hub {

// ---- The town ----

// A building's touch that moved more than 15 points sideways dragged the town
// (vertical movement never counts); while a tutorial guide shows nothing is
// filtered.
bool isTownDrag(float startX, float endX, bool guideShowing);
// Whether a player of that level may enter a building that opens at the level.
bool buildingOpen(int playerLevel, int openLevel);
// The position in the weekly battle table of the day's pillage set: weekday
// 1 (Monday) to 7 (Sunday) gives 0 to 6; any other day -1.
int pillageSetIndex(int weekday);
// A background strip's x for the scroll view's content offset: the strip
// travels |strip width - view width| across the town's travel.
float stripX(float contentOffsetX, float townWidth, float viewWidth, float stripWidth);
// The social-page button shows while the server time lies before the
// recommendation time "year/month/day/hour/minute" (server zone); a value
// without five numbers shows no button.
bool recommendationAhead(const std::string& recommendTime, long now);

// ---- The ring and the chat button ----

// The folding ring: starts open and ready; a tap on the toggle while ready
// starts the fold or unfold, and the ring is ready again when the 0.6 s
// animation ends.
struct RingState {
    bool folded = false;
    bool ready = true;
};
enum class RingTap { Ignored, Unfold, Fold };
// The tap's effect; a tap that is not ignored clears ready and turns folded.
RingTap tapRing(RingState& ring);
// The end of the animation.
void ringAnimationEnded(RingState& ring);
// The toggle's dot: only while folded with one of the ring's badges lit.
bool ringToggleDot(const RingState& ring, bool anyBadge);

// The chat button pulses while the setting "ChatEnabled" is "Yes".
bool chatPulses(const std::string& chatEnabled);

// ---- The daily sign-in ----

// The grid's current day: received - 1 once today's reward was claimed,
// else received, never below 0.
int signInCurrentDay(int received, int todayState);
enum class SignInTap { Ignored, Claim, AskRecharge };
// A tap on a day of the grid.
SignInTap signInTap(int tappedDay, int currentDay, int todayState, int doubleLevel, int vipLevel);
// Today's state after a claim.
int signInStateAfterClaim(int todayState, int doubleLevel, int vipLevel);
// Whether the day shows as claimed (check and cover): the state is 2, or 1
// on a day without a double reward.
bool signInDayStamped(int todayState, int doubleLevel);

// ---- The energy claim ----

// 0 no claim left today, 1 waiting for the next claim time, 2 claimable.
int energyStatus(int claimsLeft, long now, long nextClaim);
// The energy at which the claim is refused locally.
constexpr int kEnergyClaimCap = 600;
// The countdown's text: two-digit hours, minutes and seconds; 0:00:00 once
// the time has come.
std::string energyCountdown(long secondsLeft);

// ---- The gold mint ----

// Gems of the n-th use of the day (n from 1).
int64_t mintPrice(int64_t n);
// Copper of the n-th use of the day at the player's level.
int64_t mintYield(int64_t n, int level);
// Uses the multi-use button makes: min(limit - uses, 10), never below 0.
int mintBatch(int limit, int usesToday);
struct MintTotals {
    int64_t gems = 0;
    int64_t copper = 0;
};
// The prices and yields of the uses after `usesToday`, `count` of them.
MintTotals mintTotals(int usesToday, int count, int level);
// The multi-use button's label: the count for 1 to 9, else "10".
std::string mintBatchLabel(int count);

}  // namespace hub
