#include "model/CPVPPokerHandData.h"

#include "base/Singleton.h"
#include "model/ServiceCalls.h"

namespace {
hollin::Singleton<CPVPPokerHandData> gHands{"CPVPPokerHandData", hollin::ResetOrder::CPVPPokerHandData};
}  // namespace

CPVPPokerHandData* CPVPPokerHandData::Self() { return gHands.get(); }

void CPVPPokerHandData::reset() {
    ServiceCalls::record("CPVPPokerHandData::reset");
    gHands.drop();
}
