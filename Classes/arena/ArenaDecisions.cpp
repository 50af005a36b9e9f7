/*
 * Turns the player's numbers into an outcome, a text or a position for the caller to act on. Where
 * several conditions hold at once the first test wins, so the order of the tests matters to the
 * result.
 */
#include "arena/ArenaDecisions.h"

#include <algorithm>

namespace arena {

AttackConfirm attackConfirm(int battlesLeft, bool teamComplete) {
    if (battlesLeft <= 0) return AttackConfirm::OfferPurchase;
    return teamComplete ? AttackConfirm::SaveAndFight : AttackConfirm::Incomplete;
}

BattlePurchase battlePurchase(int boughtToday, int vipLimit, long long gems, int price) {
    // At the limit the answer is NeedVip even when gems are short as well.
    if (boughtToday >= vipLimit) return BattlePurchase::NeedVip;
    return gems >= price ? BattlePurchase::Buy : BattlePurchase::NeedGems;
}

PlusButton plusButton(int battleMax, int topVipLimit, int battlesLeft) {
    if (battleMax >= topVipLimit) return PlusButton::LimitReached;
    if (battlesLeft == battleMax) return PlusButton::BattlesFull;
    return PlusButton::AskToBuy;
}

Challenge challenge(long now, long nextBattle, bool defenceComplete) {
    if (now < nextBattle) return Challenge::OfferClearance;
    return defenceComplete ? Challenge::OpenEditor : Challenge::FetchTeamsFirst;
}

bool needsRecharge(long long gems, int price) { return price > 0 && gems < price; }

std::string changePriceText(int price, const std::string& freeText) {
    return price < 1 ? freeText : std::to_string(price);
}

std::string countdownText(long remaining) {
    if (remaining <= 0) return "0:00";
    // Hours are not split off: 65 gives "1:05" and 3725 gives "62:05".
    long seconds = remaining % 60;
    return std::to_string(remaining / 60) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
}

bool rewardReady(const std::vector<int>& thresholds, int points, int claimed) {
    // The ascending order lets the loop stop at the first threshold out of reach. With 2, 6, 10
    // and 8 points, 2 claimed gives true at 6; 6 claimed gives false, as 10 ends the search.
    for (int t : thresholds) {
        if (t > points) break;
        if (claimed < t) return true;
    }
    return false;
}

float cardX(int index) { return 232.f + 164.f * static_cast<float>(index); }

float firstDealX(int index) {
    static const float kX[] = {235.f, 404.f, 573.f, 739.f, 908.f};
    // The listed stops are not evenly spaced as cardX's are; an index outside them uses cardX, so
    // 5 gives 1052.
    return index >= 0 && index < 5 ? kX[index] : cardX(index);
}

float changeDealX(int index) {
    static const float kX[] = {232.f, 399.f, 563.f, 727.f, 891.f};
    return index >= 0 && index < 5 ? kX[index] : cardX(index);
}

int knifeDrops(size_t opponents) { return static_cast<int>(std::min<size_t>(opponents, 5)); }

std::string discountBadge(int discount) {
    if (discount == 10000) return "";
    return "discount_" + std::to_string(discount / 100) + ".png";
}

std::string currencyName(int currency) {
    switch (currency) {
        case 0: return "铜钱";
        case 1: return "宝石";
        case 2: return "令牌";
        default: return "";
    }
}

bool priceIsRed(long long balance, long long shownPrice) { return balance < shownPrice; }

std::string refreshLabel(int currentHour, int refreshHour, const std::string& today, const std::string& tomorrow) {
    if (refreshHour < 0) return "";
    return (currentHour < refreshHour ? today : tomorrow) + std::to_string(refreshHour) + ":00";
}

bool claimInOrder(const std::vector<bool>& claimed, int row) {
    // Refusing rows outside the list first keeps the index below valid: row 3 reads claimed[1],
    // which is row 2.
    if (row < 1 || static_cast<size_t>(row) > claimed.size()) return false;
    return row == 1 || claimed[static_cast<size_t>(row - 2)];
}

// Halving drops an odd point: 7 gives 3 rows, and 20 or more give 10.
int barRows(int points) { return std::clamp(points / 2, 0, 10); }

std::string reportAge(long now, long fightTime, const AgeWords& words) {
    long d = now - fightTime;
    if (d <= 0) return words.now;
    if (d < 60) return std::to_string(d) + words.seconds;
    if (d < 3600) return std::to_string(d / 60) + words.minutes;
    // Tested before the hours because the last line takes whatever is left. Units round down:
    // 86399 seconds is 23 hours, 86400 is 1 day.
    if (d >= 86400) return std::to_string(d / 86400) + words.days;
    return std::to_string(d / 3600) + words.hours;
}

std::string rankBadge(int rank) {
    switch (rank) {
        case 1: return "icon_first_1.png";
        case 2: return "icon_second_2.png";
        case 3: return "icon_third_3.png";
        default: return "";
    }
}

std::string rankArrow(int rankChange) {
    if (rankChange > 0) return "down";
    if (rankChange < 0) return "up";
    return "";
}

}  // namespace arena
