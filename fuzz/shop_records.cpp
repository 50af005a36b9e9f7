// The shop's outside input: a "User/GetStore" answer (store texts joined by
// '%'), whose stores are then read slot by slot and armed for their refresh
// hours, and the refresh table "t_shopinfo.xml" (an update package may carry
// it). The first byte picks the reader; the rest is its text. Seeds in
// corpus/shop_records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/ShopManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzsupport::Run run;
    const std::string text = fuzzsupport::text(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        ShopManager* shop = ShopManager::Self();
        if (shop->setStoreData(text)) {
            for (int id = 0; Store* store = shop->getStore(id); ++id) {
                for (int i = -1; i <= static_cast<int>(store->getGoods().size()); ++i)
                    if (Goods* g = store->getGoodsInfo(i)) g->shownPrice();
            }
            shop->setUpdate();
        }
    } else {
        fuzzsupport::putFile("Data/t_shopinfo.xml", text, {{hollin::ResetOrder::ShopRefreshDataManager}, {}, [] {
                                                               ShopRefreshDataManager::Self();
                                                           }});
        ShopRefreshDataManager* table = ShopRefreshDataManager::Self();
        for (int hour = -1; hour <= 24; ++hour) table->getRefreshTime(0, hour);
        for (int n = -1; n <= 4; ++n) table->getRefreshPrice(0, n);
    }
    return 0;
}
