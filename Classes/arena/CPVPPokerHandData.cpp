/*
 * Keeps one shared hand table, created on first use; reset deletes it, so pointers taken earlier
 * must not be kept.
 */
#include "arena/CPVPPokerHandData.h"

#include "shell/ServiceCalls.h"

namespace {
CPVPPokerHandData* gHands = nullptr;
}  // namespace

CPVPPokerHandData* CPVPPokerHandData::Self() {
    if (!gHands) gHands = new CPVPPokerHandData();
    return gHands;
}

void CPVPPokerHandData::reset() {
    ServiceCalls::record("CPVPPokerHandData::reset");
    delete gHands;
    gHands = nullptr;
}
