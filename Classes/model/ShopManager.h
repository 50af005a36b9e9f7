// The shop model (its stores) and the shops' refresh table.
#pragma once

#include <map>
#include <vector>

#include "base/Singleton.h"

class Store {
public:
    Store(int id, int updataTime) : id_(id), updataTime_(updataTime) {}
    int getID() const { return id_; }
    // The store's update hour (0-23) as the server reported it.
    int getUpdataTime() const { return updataTime_; }

private:
    int id_;
    int updataTime_;
};

class ShopManager {
public:
    static ShopManager* Self();
    // Drops the model (process reset in tests).
    static void destroyInstance();

    // The store with that id, or null.
    Store* getStore(int id);
    // Adds a store, or replaces the one with the same id.
    void setStore(const Store& store);

private:
    friend class hollin::Singleton<ShopManager>;
    ShopManager() = default;
    std::vector<Store> stores_;
};

class ShopRefreshDataManager {
public:
    static ShopRefreshDataManager* Self();
    // Drops the table (process reset in tests).
    static void destroyInstance();

    // The first refresh hour of the shop's list, in list order, that is
    // greater than the hour; when none is, the list's first hour (the next
    // day's first refresh). -1 for a shop without refresh hours.
    int getRefreshTime(int shopId, int hour) const;
    void setRefreshHours(int shopId, std::vector<int> hours) { hours_[shopId] = std::move(hours); }

private:
    friend class hollin::Singleton<ShopRefreshDataManager>;
    ShopRefreshDataManager() = default;
    std::map<int, std::vector<int>> hours_;
};
