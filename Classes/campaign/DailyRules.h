// The rules behind the daily battles and the weekly pursuit event, apart from
// their screens: the weekday of a date and its name, the price of a bought
// event attempt, the next merit reward and rank tier, the countdown to the
// daily settlement, the reward and ranking texts of the event, and the
// decisions of the fight, refresh and purchase buttons. Texts from the
// server and the tables are outside input: every reader here takes any text.
#pragma once

#include <string>
#include <vector>

namespace daily {

// ---------------------------------------------------------------- calendar

// The weekday of a date, 0 Sunday to 6 Saturday (January and February count
// as months 13 and 14 of the year before).
int calWeekDay(int year, int month, int day);
// The localised name of a weekday 0 to 6 ("周日" ... "周六"); "" otherwise.
std::string showWeekDay(int day);
// "Y/M/D" without leading zeros.
std::string periodDate(int year, int month, int day);
// The hour padded with a space to two characters, ':' and two-digit minutes.
std::string periodTime(int hour, int minute);
// Seconds from the server time `now` to the first 05:00:00 (server time,
// UTC+8) strictly after it: 86400 at 05:00:00 itself.
long secondsToSettlement(long now);
// "hh:mm:ss" of `secondsToSettlement(now)`.
std::string settlementCountdown(long now);

// ---------------------------------------------------------------- prices

// Gems of the n-th event attempt bought today (the first is 1).
int calRmbPay(int n);

// ---------------------------------------------------------------- merit and rank

// One entry of the event's merit rewards ("CreditLoot": "threshold,item,count"
// joined by '#').
struct MeritReward {
    int threshold = 0;
    int item = 0;
    int count = 0;
};
std::vector<MeritReward> readMeritRewards(const std::string& creditLoot);
// The first entry whose threshold lies above the merit; false when every
// threshold is reached.
bool nextMeritReward(const std::string& creditLoot, int merit, MeritReward& out);
// The entries as listed, the unreached ones first (in their order), then the
// reached ones.
std::vector<std::string> orderMeritRewards(const std::string& creditLoot, int merit);

// One tier of the ranking rewards ("number_Loot": "bound^item,count$item,count"
// joined by '#'); the bound is the worst rank of the tier.
struct RankTier {
    int bound = 0;
    std::vector<std::pair<int, int>> rewards;  // item, count
};
std::vector<RankTier> readRankTiers(const std::string& numberLoot);
// The bound of the next better tier than the rank's: the tier before the
// rank's own, the last tier for a rank beyond every tier, and rank 1 for a
// rank inside the best tier (the distance rank - bound is never negative).
// Rank 0 (no rank) gives the last tier's bound; no tiers give 0.
int nextBetterRankBound(const std::string& numberLoot, int rank);
// The reward items of the tier the rank falls in; none for rank 0 or a rank
// beyond every tier.
std::vector<int> rankTierItems(const std::string& numberLoot, int rank);

// Pictures of a ranking-reward tier by its bound and of a ranking row by its rank.
std::string tierBackground(int bound);  // "bac_pai_hang_1.png" .. "_3.png", else "_4.png"
std::string tierCaption(int bound);     // "bac_txt_pai_hang_1.png" for 1, else "_2.png"
// The bitmap font of a tier's bound: the small one below 4.
std::string tierNumberFont(int bound);
// The medal of ranks 1 to 3; "" for any other rank (shown as its number).
std::string rankMedal(int rank);

// One row of the daily merit ranking ("user/getrank").
struct RankingRow {
    int userId = 0;
    std::string name;
    std::string merit;
    std::string avatar;  // picture prefix; the picture is avatar + "_icon.png"
    int rank = 0;
    std::string level;
};
// Rows "uid,name,merit,avatar,rank,level" joined by '#'. Empty rows are
// skipped; a row with fewer than six fields is skipped and logged; a name that
// carries ',' keeps them (the first field is the id, the last four the rest).
std::vector<RankingRow> parseRankingRows(const std::string& text);

// ---------------------------------------------------------------- the challenge

// "used#b1,b2,b3#c1,c2": an empty or missing field is an empty list.
struct ChallengeInfo {
    int used = 0;
    std::vector<int> bosses;
    std::vector<int> cleared;
};
ChallengeInfo parseChallengeInfo(const std::string& payload);
// "1#b1,b2,b3#gems" of a redraw: false unless it starts with "1" and has both fields.
bool parseChallengeRedraw(const std::string& reply, std::vector<int>& bosses, long long& gems);

// ---------------------------------------------------------------- decisions

enum class PillageFight { NoEnergy, NoRuns, Fight };
PillageFight pillageFight(int energy, int needEnergy, int runsLeft);

enum class ChallengeFight { TopLimit, VipLimit, Fight, NoChoice };
ChallengeFight challengeFight(int used, int topMaximum, int ownMaximum, int selected);

enum class ChallengeRefresh { NoGems, Refresh, Done };
ChallengeRefresh challengeRefresh(long long gems, int price, int used, int maximum);

enum class EventButton { Ended, Locked, Level, Fight, Buy, TopLimit, Recharge };
struct EventButtonState {
    long secondsLeft = 0;  // event end minus server time
    bool open = false;
    int level = 0;
    int unlockLevel = 0;
    int attemptsLeft = 0;
    int bought = 0;
    int buyLimit = 0;
    int vipLevel = 0;
};
EventButton eventButton(const EventButtonState& s);

// The top VIP level, whose row holds every limit's highest value.
constexpr int kTopVipLevel = 15;
// A pillage sweep is decided as every sweep is (campaign::decideSweep).

}  // namespace daily
