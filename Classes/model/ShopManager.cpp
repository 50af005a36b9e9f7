#include "model/ShopManager.h"

#include "base/Singleton.h"
#include "engine/base/Log.h"

namespace {
hollin::Singleton<ShopManager> gShop{"ShopManager", hollin::ResetOrder::ShopManager};
hollin::Singleton<ShopRefreshDataManager> gRefresh{"ShopRefreshDataManager",
                                                   hollin::ResetOrder::ShopRefreshDataManager};
}  // namespace

ShopManager* ShopManager::Self() { return gShop.get(); }

void ShopManager::destroyInstance() {
    gShop.drop();
}

Store* ShopManager::getStore(int id) {
    for (auto& store : stores_)
        if (store.getID() == id) return &store;
    return nullptr;
}

void ShopManager::setStore(const Store& store) {
    if (Store* existing = getStore(store.getID())) {
        *existing = store;
        return;
    }
    stores_.push_back(store);
}

ShopRefreshDataManager* ShopRefreshDataManager::Self() { return gRefresh.get(); }

void ShopRefreshDataManager::destroyInstance() {
    gRefresh.drop();
}

int ShopRefreshDataManager::getRefreshTime(int shopId, int hour) const {
    auto it = hours_.find(shopId);
    if (it == hours_.end() || it->second.empty()) {
        engine::log("@@ DEBUG: shop %d has no refresh hours", shopId);
        return -1;
    }
    for (int h : it->second)
        if (h > hour) return h;
    return it->second.front();
}
