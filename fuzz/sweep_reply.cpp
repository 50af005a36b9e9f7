// The answer of a sweep ("User/MopUp"), read whole as the sweep window reads
// it: rounds split on '$', records on '|', values on '#', and the totals at
// the end. Whatever the text, every round has its reward list, no reward has
// a negative count or no item, and totals that are kept have a level.
//
// Input: the reply text, the status included.
#include <cstdlib>

#include "campaign/SweepReply.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    const SweepReply reply = parseSweepReply(fuzzsupport::text(data, size));
    if (reply.rounds.size() != reply.rewards.size()) std::abort();
    for (size_t r = 0; r < reply.rounds.size(); ++r) {
        if (reply.rounds[r].round != static_cast<int>(r) + 1) std::abort();
        for (const SweepReward& reward : reply.rewards[r])
            if (reward.itemId <= 0 || reward.count < 0) std::abort();
        for (const auto& [item, count] : reply.rounds[r].items)
            if (item <= 0 || count < 0) std::abort();
    }
    if (reply.hasTotals &&
        (reply.totals.level < 1 || reply.totals.energy < 0 || reply.totals.money < 0 || reply.totals.experience < 0))
        std::abort();
    return 0;
}
