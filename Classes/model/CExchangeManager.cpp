/*
 * Sends exchange requests and books their replies as two separate steps: `requestExchange` changes
 * no stock, and the inventory moves when the success event brings the payload to `handleMessage`.
 * `exchangeCallBack` then applies the records in order and announces one result after the last of
 * them.
 */
#include "model/CExchangeManager.h"

#include <vector>

#include "base/StringHelpers.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/CWeb.h"

namespace {

hollin::Singleton<CExchangeManager> gExchange{"CExchangeManager", hollin::ResetOrder::CExchangeManager};

int field(const std::vector<std::string>& fields, size_t i) { return i < fields.size() ? StringToInt(fields[i]) : 0; }

}  // namespace

CExchangeManager* CExchangeManager::Self() { return gExchange.get(); }

void CExchangeManager::reset() { gExchange.drop(); }

// Replies arrive as a game event, so the instance must exist before one can be booked; the
// destructor takes the listener out again.
CExchangeManager::CExchangeManager() { EventRegistry::registerListener(GAME_EVENT_EXCHANGE_SUCCESS, this); }

CExchangeManager::~CExchangeManager() { EventRegistry::removeListenerEverywhere(this); }

void CExchangeManager::requestExchange(int recipeId, int count, bool remembersOnly) {
    // Stored before the early return, so `getLastRecipe` answers in both modes.
    lastRecipe_ = recipeId;
    if (remembersOnly) return;
    CWeb::Request()->Exchange({{"id", std::to_string(recipeId)}, {"count", std::to_string(count)}});
}

void CExchangeManager::handleMessage(int id, std::string payload) {
    if (id == GAME_EVENT_EXCHANGE_SUCCESS) exchangeCallBack(payload);
}

void CExchangeManager::exchangeCallBack(const std::string& payload) {
    Backpack* backpack = Backpack::pSelf();
    std::string booked;
    int general = 0;
    for (const std::string& record : split(payload, "|")) {
        if (record.empty()) continue;
        std::vector<std::string> f = split(record, "#");
        const int kind = field(f, 0);
        const int item = field(f, 1);
        if (kind == kGainedRecord) {
            _ItemInfo info;
            info.count = field(f, 2);
            info.time = field(f, 3);
            info.itemId = item;
            info.extraInt1 = field(f, 4);
            bool created = backpack->add_Item(item, info, "");
            // Overwritten by each gained record, so the last one is announced: "101#1" for a new
            // entry, "101#0" for a held one.
            booked = std::to_string(item) + "#" + (created ? "1" : "0");
            const CItem* row = GameData::ItemData()->getElementByID(item);
            if (row && row->getItemType() == ItemType_General) general = item;
        } else if (kind == kSpentRecord) {
            backpack->remove_Item(item, field(f, 2));
        }
    }
    // A gained general takes precedence: its own event replaces the booked event and the success
    // notification, even if other items came with it.
    if (general != 0) {
        Notification(GAME_EVENT_HANDBOOK_EXCHANGE_RESULT, std::to_string(general));
        return;
    }
    Notification(GAME_EVENT_EXCHANGE_BOOKED, booked);
    engine::NotificationCenter::getInstance()->postNotification(kSuccessNotification);
}
