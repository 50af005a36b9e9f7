/*
 * Keeps the shops' data and their refresh hours in two singletons, each made by its first Self(),
 * deleted by destroyInstance() and made afresh by the next Self().
 */
#include "hub/ShopManager.h"

#include "engine/base/Log.h"

namespace {
ShopManager* gShop = nullptr;
ShopRefreshDataManager* gRefresh = nullptr;
}  // namespace

ShopManager* ShopManager::Self() {
    if (!gShop) gShop = new ShopManager();
    return gShop;
}

void ShopManager::destroyInstance() {
    delete gShop;
    gShop = nullptr;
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

ShopRefreshDataManager* ShopRefreshDataManager::Self() {
    if (!gRefresh) gRefresh = new ShopRefreshDataManager();
    return gRefresh;
}

void ShopRefreshDataManager::destroyInstance() {
    delete gRefresh;
    gRefresh = nullptr;
}

int ShopRefreshDataManager::getRefreshTime(int shopId, int hour) const {
    auto it = hours_.find(shopId);
    if (it == hours_.end() || it->second.empty()) {
        engine::log("@@ DEBUG: shop %d has no refresh hours", shopId);
        return -1;
    }
    // Takes the first stored hour strictly later than the given one, which is the nearest only
    // while the hours ascend. With 9, 12 and 18, hour 12 gives 18, and hour 18 wraps round to 9.
    for (int h : it->second)
        if (h > hour) return h;
    return it->second.front();
}
