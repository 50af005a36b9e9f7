// The texts of the daily battles and the weekly event that come from the
// server and the event table: ranking rows, the day's challenge state and a
// redraw answer, merit rewards and ranking tiers. The first byte picks the
// reader; the rest is its text. Seeds in corpus/event_texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/DailyRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            for (const daily::RankingRow& row : daily::parseRankingRows(text)) (void)daily::rankMedal(row.rank);
            break;
        case 1: {
            daily::parseChallengeInfo(text);
            std::vector<int> bosses;
            long long gems = 0;
            daily::parseChallengeRedraw(text, bosses, gems);
            break;
        }
        case 2: {
            daily::MeritReward next;
            daily::nextMeritReward(text, 250, next);
            daily::orderMeritRewards(text, 250);
            break;
        }
        default:
            for (int rank : {0, 1, 2, 7, 100}) {
                daily::nextBetterRankBound(text, rank);
                daily::rankTierItems(text, rank);
            }
            break;
    }
    return 0;
}
