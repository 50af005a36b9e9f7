// The profile's handlers of the answers that change it: bus messages from
// the request catalogue, direct calls from the development requests and the
// inventory, the push messages and the failed-recharge notification.
//
// An answer with fewer fields than its handler reads is logged and ignored.
#include <algorithm>
#include <climits>

#include "data/GameData.h"
#include "engine/engine.h"
#include "model/DB_User.h"
#include "model/Backpack.h"
#include "model/CStrategyConfig.h"
#include "model/GameSave.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/Numbers.h"
#include "model/ProfileText.h"
#include "base/CLanguage.h"
#include "model/ModelText.h"
#include "base/StringHelpers.h"

using profiletext::toInt;
using profiletext::toInt64;

namespace {
// Rebuilds the display records for a change of that kind and tells the
// listeners with the general's record (none for general 0 or one not held).
void refreshRecords(int general, GeneralInfoUpdate kind) {
    // The record is rebuilt before the listeners run, because update() is evaluated as the
    // argument of onUpdate(). A listener therefore reads the new values.
    GeneralInfoManager* records = GeneralInfoManager::Self();
    records->onUpdate(kind, records->update(general, kind));
}

void post(const char* name) { engine::NotificationCenter::getInstance()->postNotification(name); }

using modeltext::toast;

// Shared last step of the recharge answer, the monthly card answer and the recharge push. Callers
// run it after storing their values, since listeners may read the profile at once. Only the
// recharge answer passes its text on; the other two pass an empty one.
void rechargeBooked(const std::string& text) {
    Notification(GAME_EVENT_RECHARGE_BOOKED, text);
    post("SYSTEM_RECHARGE_SUCCESS");
}

// Cut at '#', at least `n` fields.
bool cut(const std::string& text, size_t n, const char* what, std::vector<std::string>& out) {
    return profiletext::fields(text, '#', n, what, out);
}

// The statistics hooks take 32-bit amounts.
int clampGems(long long v) { return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v))); }
}  // namespace

// Each answer is cut by its own handler, because separators and field order differ between them.
// Levy failure and exchange carry no data that is read here.
void DB_User::handleMessage(int id, std::string payload) {
    switch (id) {
        case 11: levySrccess(payload); break;
        case 12: levyError(); break;
        case 13: energyRestoreSrccess(payload); break;
        case 84: recharge_succeess(payload); break;
        case 86: monthlyCardSuccess(payload); break;
        case 90: generalTrainSuccess(payload); break;
        case 92: promotionSuccess(payload); break;
        case 97: energyBonusSuccess(payload); break;
        case 104: generalRarityUpSuccess(payload); break;
        case 106: generalEquipOnSuccess(payload); break;
        case 108: generalAllEquipOnSuccess(payload); break;
        case 109: changeCounselorSuccess(payload); break;
        case 111: changeStrategySuccess(payload); break;
        case 10021: exchangeSuccess(); break;
        default: break;  // registered, nothing to do
    }
}

// Troops and gems arrive as resulting totals, not as changes, so they replace the stored values.
// Both are written directly and announced once at the end.
void DB_User::levySrccess(const std::string& raw) {
    std::vector<std::string> f;
    if (!cut(raw, 3, "levy", f)) return;
    troops_ = toInt(f[1]);
    // The old total must be kept before the overwrite, as the loss is worked out from it: 500 gems
    // before and 480 in the answer record a loss of 20.
    long long old = gems_;
    gems_ = toInt64(f[2]);
    GameSave::lost("复活", "宝石", clampGems(old - gems_), clampGems(gems_));
    Notification(GAME_EVENT_PLAYER_VALUES_CHANGED);
}

void DB_User::levyError() { toast("金钱不足"); }

void DB_User::energyRestoreSrccess(const std::string& raw) {
    std::vector<std::string> f;
    if (!cut(raw, 4, "energy purchase", f)) return;
    energy_ = toInt(f[1]);
    // Needed after each direct write to energy_: it notes how many polls have been sent, so that a
    // push poll sent before this answer cannot put the older energy back.
    energyChanged();
    long long old = gems_;
    gems_ = toInt64(f[2]);
    GameSave::lost("购买体力", "宝石", clampGems(old - gems_), clampGems(gems_));
    // The purchase count is the server's, not a local increment, so it agrees with the server even
    // if an earlier answer was missed.
    energyRestoreCount_ = toInt(f[3]);
    post("SYSTEM_USERINFO_CHANGE");
}

void DB_User::energyBonusSuccess(const std::string& raw) {
    std::vector<std::string> f;
    if (!cut(raw, 2, "energy bonus", f)) return;
    energy_ = toInt(f[1]);
    energyChanged();
    Notification(GAME_EVENT_PLAYER_VALUES_CHANGED);
    Notification(GAME_EVENT_FREE_ENERGY_CLAIMED);
}

// Fields read: 1 gems, 2 recharge record id, 3 VIP points, 4 VIP level, 5 pay index. An answer
// with fewer than six fields changes nothing and leaves the pending recharge entry in its list.
void DB_User::recharge_succeess(const std::string& raw) {
    std::vector<std::string> f;
    if (!cut(raw, 6, "recharge", f)) return;
    setUserRMB(toInt64(f[1]));
    setVipPoint(toInt(f[3]));
    // Applied after the points because setVipPoint may raise the level from the VIP rows; the
    // level the server names comes last.
    setVipLevel(toInt(f[4]));
    RechargeDataSave::removeRechargeList(f[2]);

    int payIndex = toInt(f[5]);
    // The card's days restart and are not added up: with 12 days left the result is 30, not 42.
    if (payIndex == 6) monthlyCardDays_ = 30;

    bookFirstPurchase(payIndex);
    rechargeBooked(raw);
}

void DB_User::bookFirstPurchase(int payIndex) {
    std::vector<int> flags = getFirstPurchaseFlags();
    // Must be read before the flag is set below; afterwards a 1 would always be found for a newly
    // flagged item and the first purchase would not be announced.
    const bool hadFirst = std::find(flags.begin(), flags.end(), 1) != flags.end();
    // The monthly card, the highest pay id, has no flag of its own.
    if (payIndex >= 0 && payIndex < static_cast<int>(flags.size()) && flags[static_cast<size_t>(payIndex)] == 0) {
        // Only a flag still at 0 is written, so booking the same item twice leaves the status text
        // alone. With flags 0,0,1,0,0,0 and pay index 4 they become 0,0,1,0,1,0, and nothing is
        // posted because item 2 was already bought.
        flags[static_cast<size_t>(payIndex)] = 1;
        vipPackStatus_ = vectorToString(flags);
    }
    if (!hadFirst) post("FirstBuyChange");
}

// Here the values start at field 0: days, VIP points, gems. The days come from the server, and
// neither the purchase flags nor the recharge list is touched.
void DB_User::monthlyCardSuccess(const std::string& payload) {
    std::vector<std::string> f;
    if (!cut(payload, 3, "monthly card", f)) return;
    monthlyCardDays_ = toInt(f[0]);
    setVipPoint(toInt(f[1]));
    setUserRMB(toInt64(f[2]));
    rechargeBooked("");
}

void DB_User::rechargePushed(const std::string& value) {
    std::vector<int> v = hollin::readInts(value, ",", hollin::kIntPieces);
    if (v.size() < 4) {
        engine::log("@@ PROFILE: recharge push \"%s\" needs four values; ignored", value.c_str());
        return;
    }
    setUserRMB(v[0]);
    monthlyCardDays_ = v[1];
    setVipPoint(v[2]);
    setVipLevel(v[3]);
    // The fifth value is optional. With only four, the totals are updated but no purchase flag
    // changes and "FirstBuyChange" is not posted.
    if (v.size() > 4) bookFirstPurchase(v[4]);
    rechargeBooked("");
}

void DB_User::rechargeError(engine::Ref* object) {
    // A null object or one of another type gives null here and is ignored, as are entries that are
    // not strings.
    auto* pair = dynamic_cast<engine::Array*>(object);
    if (!pair || pair->count() < 2) return;
    auto* id = dynamic_cast<engine::String*>(pair->objectAtIndex(0));
    auto* reply = dynamic_cast<engine::String*>(pair->objectAtIndex(1));
    if (!id || !reply) return;
    std::vector<std::string> f = split(reply->getString(), "#");
    if (f.size() < 2) return;
    // These three refusal codes end the recharge, so its entry leaves the list. With any other
    // code the entry stays.
    if (f[1] == "8" || f[1] == "4" || f[1] == "5") RechargeDataSave::removeRechargeList(id->getString());
}

void DB_User::pokerPatternPushed(const std::string& value) {
    std::vector<int> v = hollin::readInts(value, ",", hollin::kIntPieces);
    if (v.size() != 2) return;
    // Only hand types already known from the login list are updated: "3,57" sets type 3 to 57,
    // replacing its count, while an unknown type is dropped and still reads -1.
    auto it = pokerPatternCounts_.find(v[0]);
    if (it != pokerPatternCounts_.end()) it->second = v[1];
}

// ---------------------------------------------------------------- general development

void DB_User::generalTrainSuccess(const std::string& payload) {
    // Fields: 0 the money left, 1 the general, 2 the new level. Experience restarts at 0, and the
    // record is refreshed last so that its listeners find level and money already stored.
    std::vector<std::string> f;
    if (!cut(payload, 3, "training", f)) return;
    int general = toInt(f[1]);
    GeneralLevel::Self()->setGeneralLevel(general, toInt(f[2]));
    GeneralLevel::Self()->setGeneralExp(general, 0);
    setUserMoney(toInt64(f[0]));
    refreshRecords(general, GeneralInfoUpdate_Training);
}

void DB_User::promotionSuccess(const std::string& payload) {
    std::vector<std::string> f;
    if (!cut(payload, 2, "promotion", f)) return;
    int general = toInt(f[0]);
    GeneralLevel::Self()->setGeneralOfficialPos(general, toInt(f[1]));
    GeneralLevel::Self()->resetEquipStatus(general);
    refreshRecords(general, GeneralInfoUpdate_Promotion);
}

void DB_User::generalRarityUpSuccess(const std::string& raw) {
    std::vector<std::string> f;
    if (!cut(raw, 3, "rarity up", f)) return;
    int general = toInt(f[1]);
    int rarity = toInt(f[2]);
    GeneralInfoManager* records = GeneralInfoManager::Self();
    if (records->isOwned(general)) {
        // The display record still holds the rarity and fragment need from before the rise, so the
        // fragments must be taken before refreshRecords rebuilds it. With rarity 2 and a need of
        // 30, an answer of rarity 3 removes 30; an answer that does not exceed the record's rarity
        // removes none.
        const GeneralInfo& record = records->getGeneralInfoByID(general);
        if (rarity > record.rarity && record.fragsNeeded > 0)
            Backpack::pSelf()->remove_Item(record.fragId, record.fragsNeeded);
    }
    GeneralLevel::Self()->setGeneralRarity(general, rarity);
    refreshRecords(general, GeneralInfoUpdate_RarityUp);
}

void DB_User::bookFittedPiece(int general, int item, int slot) {
    Backpack::pSelf()->remove_Item(item, 1);
    // The cast gives null both for an unknown item and for one that is not equipment. The piece
    // has already left the inventory by then.
    const CEquip* row = dynamic_cast<const CEquip*>(GameData::ItemData()->getElementByID(item));
    if (!row) {
        engine::log("@@ PROFILE: item %d has no equipment row; nothing fitted", item);
        return;
    }
    GeneralLevel::Self()->addEquip(general, slot, row->getAttacks(), row->getDefatlts(), row->getHp());
    GeneralInfoManager* records = GeneralInfoManager::Self();
    // refreshRecords is not used here because lastEquip has to be filled between the rebuild and
    // the call to the listeners. It holds the general, the slot and the piece's own three values,
    // not the general's totals.
    GeneralInfo* record = records->update(general, GeneralInfoUpdate_Equipment);
    if (record) {
        int last[5] = {general, slot, row->getAttacks(), row->getDefatlts(), row->getHp()};
        std::copy(last, last + 5, record->lastEquip);
    }
    records->onUpdate(GeneralInfoUpdate_Equipment, record);
}

void DB_User::generalEquipOnSuccess(const std::string& payload) {
    std::vector<std::string> f;
    if (!cut(payload, 3, "equipment", f)) return;
    bookFittedPiece(toInt(f[0]), toInt(f[1]), toInt(f[2]));
}

void DB_User::generalAllEquipOnSuccess(const std::string& payload) {
    std::vector<std::string> parts;
    if (!profiletext::fields(payload, '$', 2, "all equipment", parts)) return;
    int general = toInt(parts[0]);
    // "12$301,0#305,3" fits item 301 in slot 0 and item 305 in slot 3 of general 12. Each piece is
    // booked and announced separately, so a malformed one does not stop the rest.
    for (const std::string& piece : split(parts[1], "#")) {
        std::vector<std::string> v = split(piece, ",");
        if (v.size() < 2) {
            engine::log("@@ PROFILE: fitted piece \"%s\" needs an item and a slot; skipped", piece.c_str());
            continue;
        }
        bookFittedPiece(general, toInt(v[0]), toInt(v[1]));
    }
}

void DB_User::changeCounselorSuccess(const std::string& raw) {
    std::vector<std::string> f;
    if (!cut(raw, 2, "counselor", f)) return;
    CStrategyConfig::Self()->setCounselor(toInt(f[1]));
    Notification(GAME_EVENT_COUNSELOR_CHANGE_BOOKED, "");
}

void DB_User::changeStrategySuccess(const std::string& raw) {
    std::vector<std::string> f;
    if (!cut(raw, 2, "strategy", f)) return;
    // Unlike the counselor's id, the strategy is handed on as text, without conversion to a
    // number.
    CStrategyConfig::Self()->setStrategy(f[1]);
    Notification(GAME_EVENT_STRATEGY_CHANGE_BOOKED, "");
}

void DB_User::exchangeSuccess() { refreshRecords(0, GeneralInfoUpdate_Exchange); }

void DB_User::getNewGeneralSuccess(int id) { refreshRecords(id, GeneralInfoUpdate_NewGeneral); }

void DB_User::getGeneralFragSuccess(int itemId) {
    const CItem* row = GameData::ItemData()->getElementByID(itemId);
    if (!row) return;
    // A fragment's item value is the id of the general it belongs to. An item without a row ends
    // the call before this.
    int general = StringToInt(row->getItemValue());
    if (Backpack::pSelf()->isHave(general)) refreshRecords(general, GeneralInfoUpdate_Fragment);
}

// The item id is not used: no general belongs to this change, so the listeners get no record.
void DB_User::getNewItemSuccess(int) { refreshRecords(0, GeneralInfoUpdate_NewItem); }
