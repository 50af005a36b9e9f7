// The arena screens' decisions, apart from the screens that act on them: what
// a confirm, a "+" or a challenge button does with the player's numbers, the
// texts of prices, countdowns and report ages, and the layout numbers the
// screens and their tests share. Every function is pure.
#pragma once

#include <string>
#include <vector>

namespace arena {

// ---------------------------------------------------------------- team editors

// What the attack editor's confirm does: offer a battle purchase when no
// battle is left, refuse an incomplete team, or save the team and fight.
enum class AttackConfirm { OfferPurchase, Incomplete, SaveAndFight };
AttackConfirm attackConfirm(int battlesLeft, bool teamComplete);

// What the purchase of a battle does (the editor's dialog and the main page's
// confirm): buy with enough gems below the VIP limit, else lead to recharge
// for gems or for a higher VIP level.
enum class BattlePurchase { Buy, NeedGems, NeedVip };
BattlePurchase battlePurchase(int boughtToday, int vipLimit, long long gems, int price);

// ---------------------------------------------------------------- main page

// The "+" button: the top VIP level's limit does not exceed the free battles,
// the battles are full, or ask to buy one.
enum class PlusButton { LimitReached, BattlesFull, AskToBuy };
PlusButton plusButton(int battleMax, int topVipLimit, int battlesLeft);

// A challenge button: during the cool-down offer its clearance; otherwise open
// the attack editor, after fetching the teams when the defence team is not
// complete.
enum class Challenge { OfferClearance, OpenEditor, FetchTeamsFirst };
Challenge challenge(long now, long nextBattle, bool defenceComplete);

// Whether a gem price (a clearance, a change of opponents) must lead to the
// recharge page instead of being sent. A price of 0 or less never does.
bool needsRecharge(long long gems, int price);

// The opponent-change price as shown: `freeText` while the price is below 1.
std::string changePriceText(int price, const std::string& freeText);

// The cool-down countdown: minutes (not padded), ':', seconds in two digits;
// "0:00" for no time left.
std::string countdownText(long remaining);

// Whether a point reward is ready: among the thresholds (ascending) at or
// below the points, one is above the claimed threshold.
bool rewardReady(const std::vector<int>& thresholds, int points, int claimed);

// Where card i stands once dealt (mode 0 puts it there at once).
float cardX(int index);
constexpr float kCardY = 62.f;
// The dealing: where card i moves to on the first build, and after a change.
float firstDealX(int index);
float changeDealX(int index);
// The knives drop on the first `min(opponents, 5)` cards; none without cards
// (then the touch lock is released at once).
int knifeDrops(size_t opponents);

// ---------------------------------------------------------------- store

// The goods' discount badge, "" at full price (10000).
std::string discountBadge(int discount);
// The currency's name source text ("" for an unknown currency).
std::string currencyName(int currency);
// Whether the price is drawn red: the balance is below the shown price.
bool priceIsRed(long long balance, long long shownPrice);
// The next-refresh label: `today` when the server's hour (UTC+8) is below the
// refresh hour, else `tomorrow`, followed by "<hour>:00". Empty without an
// hour (negative).
std::string refreshLabel(int currentHour, int refreshHour, const std::string& today, const std::string& tomorrow);

// ---------------------------------------------------------------- points, reports, ranking

// Whether row `row` (1 = the lowest threshold) may be claimed: row 1 always,
// a later row once the row above it is claimed. `claimed[i]` is row i + 1.
bool claimInOrder(const std::vector<bool>& claimed, int row);

// Rows of the progress bar: the points halved, held within 0 and 10.
int barRows(int points);

// A report's age text: the number written directly before the looked-up
// word; `words` holds the texts of "0秒前", "秒前", "分钟前", "小时前", "天前".
struct AgeWords {
    std::string now, seconds, minutes, hours, days;
};
std::string reportAge(long now, long fightTime, const AgeWords& words);

// The picture of a rank badge for ranks 1 to 3, "" for any other rank.
std::string rankBadge(int rank);

// The rank arrow of a report: "down" for a grown rank number, "up" for a
// smaller one, "" for none.
std::string rankArrow(int rankChange);

}  // namespace arena
