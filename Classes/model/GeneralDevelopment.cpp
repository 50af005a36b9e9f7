// The development requests of a general: training, promotion, equipment and rarity.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/NewWeb.h"
#include "base/Numbers.h"
#include "model/ProfileText.h"
#include "base/CLanguage.h"
#include "model/ModelText.h"
#include "base/GameListener.h"
#include "base/TouchLock.h"

namespace {

constexpr int kEquipSlots = 6;
constexpr int kMaxOfficialPos = 12;

using modeltext::toast;

// Training, promotion and equipment requests all go out through this call, so they share the same
// request options.
void send(const char* path, std::map<std::string, std::string> params, WebCallback callback) {
    NewWeb::getInstance()->request(path, std::move(callback), std::move(params), true, "");
}

// Shared by the one-level and the ten-level training. `levels` serves only to price the local
// money check; the request carries just the id, and the path tells the server which training is
// meant. Money is tested before the level caps, so a poor player at a cap reads about the money.
bool train(int id, int levels, const char* path, bool capRefusalToast) {
    GeneralInfoManager* records = GeneralInfoManager::Self();
    // For a general without a record, getGeneralInfoByID returns a made-up one with a level from
    // his maximum values, so ownership has to be settled before the level is read.
    if (!records->isOwned(id)) {
        engine::log("@@ PROFILE: no display record of general %d; training not sent", id);
        return false;
    }
    const GeneralInfo& record = records->getGeneralInfoByID(id);
    DB_User* user = DB_User::GetData();
    int cost = GeneralLevel::Self()->getLevelUpMoney(id, GeneralLevel::levelAfter(record.level, levels));
    // Holding exactly the cost is enough: with 500 coins a cost of 500 passes and 501 is refused.
    if (user->getMoney() < cost) {
        toast("铜钱不足");
        return false;
    }
    if (record.level >= user->getMaxLevel()) {
        toast("武将已达等级上限");
        return false;
    }
    if (record.level >= record.maxLevel) {
        toast("武将等级无法高于账户等级，请提升账户等级后再来训练");
        return false;
    }
    // The answer comes after this function has returned, so the callback copies the flag and keeps
    // no reference to the record.
    send(path, {{"id", std::to_string(id)}}, [capRefusalToast](const WebResponseInfo& r) {
        if (r.type == WEB_OK) {
            DB_User::GetData()->generalTrainSuccess(r.payload);
        } else if (r.type == WEB_REFUSED) {
            // A payload without a number counts as code 0 and shows nothing. Code 3 is silent for
            // the ten-level training, which passes false for capRefusalToast.
            std::vector<int> code = hollin::readInts(r.payload, "#", hollin::kIntPieces);
            int c = code.empty() ? 0 : code[0];
            if (c == 2) toast("铜钱不足");
            if (c == 3 && capRefusalToast) toast("武将已达等级上限");
        } else {
            NewWeb::getInstance()->alert(r);
        }
    });
    return true;
}

// Outcomes after which no resend follows: the caller's flow ends there.
bool isFinalFailure(const WebResponseInfo& r) { return r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD; }

}  // namespace

bool GeneralInfoManager::sendTrain(int id) { return train(id, 1, "User/lvup", true); }

bool GeneralInfoManager::sendTrain10(int id) { return train(id, 10, "User/maxlvup", false); }

// A silent test that takes no touch lock and shows no toast. Rank 11 with six fitted pieces
// passes, rank 12 does not. The size is tested first because the loop indexes all six slots.
bool GeneralInfoManager::checkOfficialUP(int id) {
    if (!isOwned(id)) return false;
    const GeneralInfo& record = getGeneralInfoByID(id);
    if (record.requirements.size() < kEquipSlots) return false;
    for (int slot = 0; slot < kEquipSlots; ++slot)
        if (!record.requirements[slot].fitted) return false;
    return record.officialPos < kMaxOfficialPos;
}

bool GeneralInfoManager::sendOfficialUP(int id) {
    // Touch is blocked before any check, so each early return below must resume it; a new refusal
    // path without resumeTouch would leave the screen dead.
    CommonUtils::blockTouch();
    if (!isOwned(id)) {
        CommonUtils::resumeTouch();
        return false;
    }
    const GeneralInfo& record = getGeneralInfoByID(id);
    // A list shorter than six counts as not fitted, and the loop condition then keeps the slots
    // from being read.
    bool allFitted = record.requirements.size() >= kEquipSlots;
    for (int slot = 0; allFitted && slot < kEquipSlots; ++slot) allFitted = record.requirements[slot].fitted;
    if (!allFitted) {
        toast("目前装备不完全不能升官");
        CommonUtils::resumeTouch();
        return false;
    }
    if (record.officialPos >= kMaxOfficialPos) {
        toast("已经满级不能继续升官");
        CommonUtils::resumeTouch();
        return false;
    }
    // Counted before the request goes out, so the answer finds the hold however early it comes.
    // From here the hold stands for one pending resumeTouch.
    ++promotionHolds_;
    // Success, refusal and an outdated client go on to the release at the end. Other failures
    // return early, with the hold still counted and touch still blocked.
    send("User/general_lvup", {{"id", std::to_string(id)}}, [](const WebResponseInfo& r) {
        if (r.type == WEB_OK) {
            DB_User::GetData()->promotionSuccess(r.payload);
        } else if (r.type == WEB_REFUSED) {
            Notification(GAME_EVENT_OFFICIAL_RANK_REFUSED, r.raw);
        } else if (r.type != WEB_CLIENT_TOO_OLD) {
            NewWeb::getInstance()->alert(r);
            return;
        }
        // The hold ends here unless a screen took it over for its show.
        if (GeneralInfoManager::Self()->takePromotionHold()) CommonUtils::resumeTouch();
    });
    return true;
}

// Hands the duty to release the touch lock to one taker: whoever gets true must call resumeTouch
// once. If a screen takes the only hold during promotionSuccess, the count falls from 1 to 0, the
// request's callback then gets false and leaves the lock to that screen.
bool GeneralInfoManager::takePromotionHold() {
    if (promotionHolds_ <= 0) return false;
    --promotionHolds_;
    return true;
}

// A local refusal returns false without calling `completion`; once the request is sent, the
// callback reports through it. sendAllEquip differs here: it calls `completion` for local refusals
// too.
bool GeneralInfoManager::sendEquip(int id, int slot, std::function<void(bool)> completion) {
    if (!isOwned(id)) return false;
    const GeneralInfo& record = getGeneralInfoByID(id);
    if (slot < 0 || slot >= static_cast<int>(record.requirements.size())) return false;
    const RequirementEquipInfo& need = record.requirements[slot];
    if (need.fitted) {
        toast("已经装备");
        return false;
    }
    if (need.count <= 0) {
        toast("装备数量不足");
        return false;
    }
    send("user/equip_general",
         {{"id", std::to_string(id)}, {"equipid", std::to_string(need.itemId)}, {"src", std::to_string(slot)}},
         [completion](const WebResponseInfo& r) {
             if (r.type == WEB_OK) {
                 // The answer is booked before `completion` runs, so the caller reads the updated
                 // profile. On a failure `completion(false)` comes before the notice or alert.
                 DB_User::GetData()->generalEquipOnSuccess(r.payload);
                 if (completion) completion(true);
                 return;
             }
             if (completion) completion(false);
             if (r.type == WEB_REFUSED)
                 Notification(GAME_EVENT_EQUIP_REFUSED, r.raw);
             else
                 NewWeb::getInstance()->alert(r);
         });
    return true;
}

bool GeneralInfoManager::sendAllEquip(int id, std::function<void(bool)> completion) {
    // Holds `completion` by reference, which is good only until this function returns; the
    // request's callback below takes its own copy.
    auto finish = [&completion](bool ok) {
        if (completion) completion(ok);
    };
    if (!isOwned(id)) {
        toast("当前武将不存在");
        finish(false);
        return false;
    }
    const GeneralInfo& record = getGeneralInfoByID(id);
    // Pieces already fitted or not held are left out. Item 501 for slot 0 and item 503 for slot 2
    // give "501,0#503,2".
    std::string list;
    for (int slot = 0; slot < kEquipSlots && slot < static_cast<int>(record.requirements.size()); ++slot) {
        const RequirementEquipInfo& need = record.requirements[slot];
        if (need.fitted || need.count <= 0) continue;
        if (!list.empty()) list += '#';
        list += std::to_string(need.itemId) + "," + std::to_string(slot);
    }
    if (list.empty()) {
        toast("目前不能装备");
        finish(false);
        return false;
    }
    send("user/equip_all", {{"id", std::to_string(id)}, {"list", list}}, [completion](const WebResponseInfo& r) {
        if (r.type == WEB_OK) {
            // An accepted request can still have fitted nothing: without a '$' in the payload
            // nothing is booked and the caller gets false.
            bool booked = r.payload.find('$') != std::string::npos;
            if (booked) DB_User::GetData()->generalAllEquipOnSuccess(r.payload);
            if (completion) completion(booked);
        } else if (isFinalFailure(r)) {
            // No resend follows a refusal: the caller learns that nothing was fitted.
            if (completion) completion(false);
        } else {
            NewWeb::getInstance()->alert(r);
        }
    });
    return true;
}

// Checks nothing here and returns true at once, so the result says nothing about the outcome.
bool GeneralInfoManager::sendLimitBreak(int id) {
    CWeb::Request()->generalRarityUp(id);
    return true;
}
