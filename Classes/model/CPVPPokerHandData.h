// The arena's hand-description table.
#pragma once

#include "base/Singleton.h"

class CPVPPokerHandData {
public:
    static CPVPPokerHandData* Self();
    // Deletes the rows and the table; it is read again on next use.
    static void reset();

private:
    friend class hollin::Singleton<CPVPPokerHandData>;
    CPVPPokerHandData() = default;
};
