// Item exchange: turns materials into a product by a recipe of the exchange
// table (forging an equipment piece, summoning a general from fragments). It
// sends "User/Exchange", books the reply's records into the inventory and
// tells who cares what was gained: a general gained as game event 10082,
// anything else as game event 10021 and then "SYSTEM_EXCHANGE_SUCCESS".
#pragma once

#include <string>

#include "base/GameListener.h"
#include "base/Singleton.h"

class CExchangeManager : public GameListener {
public:
    static constexpr const char* kSuccessNotification = "SYSTEM_EXCHANGE_SUCCESS";
    static constexpr int kGainedRecord = 5;
    static constexpr int kSpentRecord = 6;

    static CExchangeManager* Self();
    static void reset();

    // Remembers the recipe; unless `remembersOnly`, sends "User/Exchange"
    // {"id": recipe, "count"} with the busy indicator.
    void requestExchange(int recipeId, int count, bool remembersOnly);
    // Game event 27 carries the reply's payload.
    void handleMessage(int id, std::string payload) override;
    // Records joined by '|', each integers joined by '#': "5#item#count#time#value"
    // gained, "6#item#count" spent; other kinds and empty records are skipped,
    // missing fields read as 0.
    void exchangeCallBack(const std::string& payload);

    int getLastRecipe() const { return lastRecipe_; }

private:
    friend class hollin::Singleton<CExchangeManager>;
    CExchangeManager();
    ~CExchangeManager() override;

    int lastRecipe_ = 0;
};
