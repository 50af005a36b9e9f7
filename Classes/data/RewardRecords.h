// Plain records that the tables share with the inventory and the screens.
#pragma once

#include <string>

namespace HollinCommonData {

// The currencies a price is paid in.
enum CurrencyType : int {
    CurrencyType_Money = 0,
    CurrencyType_Gems = 1,
    CurrencyType_ArenaCurrency = 2,
};

}  // namespace HollinCommonData

// One entry of a reward or material list. A parsed list sets the item id and
// the count; readers of server replies fill the flag and the extra number.
struct _CReward {
    int itemId = 0;
    int count = 0;
    bool flag = false;
    int extra = 0;
};

// One inventory entry. Every member starts at zero or empty.
struct _ItemInfo {
    int itemId = 0;
    int count = 0;
    int time = 0;      // when the item was obtained (server time)
    int useCount = 0;  // how many are in use
    bool isNew = false;
    int extraInt1 = 0;
    bool extraFlag = false;
    int extraInt2 = 0;
    std::string source;
    int conversionId = 0;  // the item a reward was turned into, 0 for none
};

// An equipment enhancement: bonuses on top of the item row's base stats.
struct IntensifyInfo {
    int atk = 0;
    int def = 0;
    int hp = 0;
    int materialId = 0;
};
