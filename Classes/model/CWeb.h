// The request catalogue: one method per game-server request. Each fills its
// parameters, sends through NewWeb with the busy indicator and an empty tag,
// and turns the answer into an event for the rest of the game: an id on the
// game's bus (GameListener.h) with a text payload, a named notification on
// the engine's notification centre carrying an engine::String, or a direct
// call into a model.
//
// "P" below is the reply from its third character (WebResponseInfo::payload),
// "R" the whole reply (WebResponseInfo::raw). Unless a method says otherwise,
// an answer of a type the method does not handle goes to NewWeb::alert, which
// resends failures after its resend pause (a refusal or "client too old" is
// final).
//
// Handlers capture no catalogue state, so an answer that arrives after the
// catalogue was reset is still handled safely.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/nodes/Node.h"
#include "model/NewWeb.h"

class CWeb : public engine::Node {
public:
    using Params = std::map<std::string, std::string>;

    // The single catalogue, created on first use.
    static CWeb* Request();
    // Deletes the catalogue (tests); the next Request creates a fresh one.
    static void reset();

    // ---- Account and profile ----

    // "User/CreatUser" with the publisher's identity. On success the account
    // text R is stored (GameSave::setUserKey), "User/binddevice" goes out with
    // the device descriptors and the new credentials (its answer is ignored),
    // and the profile is fetched; when that reports true the game starts.
    // A server message (bus 2 with R), a refusal or "client too old" ends the
    // login. Other failures are sent again. Touches are blocked from the send
    // until the outcome is final (across the resends), and released once.
    void CreatUser(const std::string& unused = "");
    // "User/GetInfo": notification "GetInfoSuccess" with P.
    void GetInfo(const std::string& unused = "");
    // "User/GetBattle": notification "GetBattle" with R, on success and on refusal.
    void GetBattle(const std::string& unused = "");
    // "user/UpdateTutorial" {"text": the finished ids joined by ','}; success changes nothing.
    // `answered` runs on the final answer (success or refusal; other failures are resent).
    void UpdateTutorial(const std::string& text, std::function<void()> answered = nullptr);

    // ---- Economy ----

    // "User/Levy": bus 11 with R, then "WEBDATA_LEVY_SUCCESS" with R.
    void Levy(const std::string& unused = "");
    // "User/BuyEn": bus 13 with R. Refused: a toast for codes 1 to 3, then a toast of P.
    void RaiseEnergy(const std::string& unused = "");
    // "user/GetEn": "WEBDATA_GET_BONUS_ENERGY_SUCCESS" / "..._ERROR" with R.
    void getBonusEnergy();
    // "User/AddGold" {"data"}: bus 84 with R. Refused: bus 85 with R, then
    // "recharge_error_message" with [recordId, R]. Time-out: resume the charge
    // lock and retry; other failures: resume the charge lock, then alert.
    void recharge(const std::string& recordId, const std::string& data);
    // "user/buycard": bus 86 / 87 with P; failures resume the touch lock.
    void buyMonthlyCard();
    // "user/GoldToCash" {"count"}: "GoldToCashSucess" / "GoldToCashError" with P.
    void turnGoldToCash(int count);
    // "user/SetName" {"name"}: "SetNameSucess" / "SetNameError" with P.
    void changeName(const std::string& name);

    // ---- Social ----

    void RefashFirend();  // "User/RefashFirend": bus 72 with P
    void updateFriend();  // "User/getfirned": bus 73 with P
    // "User/SendFriend": bus 31 with R, and `done(true)`; a refusal is final:
    // `done(false)`. Other failures are sent again.
    void SendFriend(int id, std::function<void(bool accepted)> done = nullptr);
    // "User/addFriend": 39 R / 40 P. Other failures are only sent again: the
    // lock the invitation took is released by the answer that finally comes.
    void addFriend(int id);
    void deleteFriend(int id);                   // "User/DelFriend": bus 33 with R
    void searchFriend(const std::string& text);  // "User/SearchFriend" {"str"}: 35 P / 36 P
    void GetPlayerInfo(const Params& params);    // "User/GetPlayerInfo": 70 P / 71 R
    // "User/SendMail": 41 R; a refusal (final) posts 42 with P.
    void SendMail(const std::string& text, const std::string& name, int to);
    void GetMail(const std::string& time);  // "User/GetMail": 75 P / 0 P
    void DelMail(int id);                   // "User/DelMail": 76 R / 0 R
    void GetSystemRewardMail(int id);       // "User/get_mail_item": 77 P / 0 P then 78 P

    // Returns its argument; sends nothing.
    int addItem(int value) { return value; }
    // Does nothing.
    void addItemCallBack(engine::Node*, engine::Ref*) {}

    // ---- Legions, generals and loadout ----

    // "User/EditBattleArray" {"id","info"}: bus 7 with R; refused: bus 8 with R.
    void EditBattleArray(const Params& params);
    // "User/ChangeBattleArray": notification "ChangeBattleArray" with P, then bus 5 with P.
    void ChangeBattleArray(int id);
    void Exchange(
        const Params&
            params);  // "User/Exchange" {"id","count"}: bus 27 with P, 28 with P refused; lock resumed on any other answer
    void generalRarityUp(int id);  // "user/GeneralRarityUp": 104 R / 105 R
    void changeCounselor(int id);  // "user/ChangeStaff": 109 R / 110 R
    // "user/EditStaff" {"id", "list": ids joined by ','}: 111 R / 112 R.
    void changeStrategy(int id, const std::vector<int>& list);
    // "user/skilllevelup": P "generalId#slot#level#exp#used#itemId" updates the
    // general's skill, removes the used items and posts "SkillLevelChange"
    // with the slot. Refused: the model's error handler with int(P). `done`
    // (optional) is told the final outcome once: true after a success was
    // applied, false after a refusal, a "client too old" or a success reply
    // without its six fields; other failures are resent first.
    void SKILL_TRAIN(int id, int itemid, int count, int index, std::function<void(bool)> done = nullptr);
    void generalAllEquipPutOn(int id, const std::string& list);  // "user/equip_all": 108 P / 107 R

    // ---- Battles ----

    // "User/CreateChallengeBattle_Pve": every answer goes to the battle model (request kind 17).
    void createChallengeBattle_Pve(int id);
    // "User/MopUp": "WEBDATA_MopUp_SUCCESS" with R. Refused: a toast for the
    // code, then a toast of P. `answered` (optional) then hears the success or
    // the refusal; the touch lock its sender holds is the sender's to lift.
    void Battle_MopUp(int id, int count, std::function<void(const WebResponseInfo&)> answered = nullptr);
    // "user/Sp" {"itemid","list","num"}: "WEBDATA_STRATEGY_USE_SUCCESS" / "..._ERROR" with R.
    void strategySelect(int itemid, const std::string& list, int num);
    // "user/end_wait" {"index_list","change_list"}: "WEB_SelectedPoker_success" with P.
    void endWait(const std::vector<int>& indexList, const std::vector<int>& changeList);
    void endWait(const std::string& indexList, const std::string& changeList);
    // "user/Sp" {"itemid","enemy","friend"}: "WEB_friendAttack_success" with R.
    // Refused: code 1 has a toast; always close the picker and resume the lock.
    void friendAttack(int itemid, int enemy, int friendId);

    // ---- Campaign, challenge and events ----

    void getCurEventInfo();  // "user/GetActivity": bus 101 with R
    // "user/getuserranknum": "WEBDATA_GET_CURRENT_EVENT_MY_RANK" then bus 102, with P; refused: bus 100 with P.
    void getCurEventMyRank();
    void getCurEventRankList();  // "user/getrank": bus 103 with P
    // "user/Createchallenge": "ResetChallenge" with R; a server error shows a toast.
    void resetChallenge();
    // "user/Getchallenge": "GetChallengeInfo" with P; refused (final): "GetChallengeInfoRefused" with P.
    void getChallengeInfo();

    // Ties to other parts of the game, settable so tests can record the
    // calls. The defaults call the real classes: the stored account, the
    // profile request, the game coordinator, the payment lock, the window
    // manager, the general and backpack updates and the battle model. The
    // publisher identity and the device descriptors come from the host
    // bridge (PublishManager) directly.
    // The calls of the catalogue into the profile and the shell, as seams
    // (base/Seam.h); each defaults to the real call.
    struct Hooks {
        Hooks();
        hollin::Seam<void(const std::string&)> setUserKey;           // GameSave::setUserKey
        hollin::Seam<void(std::function<void(bool)>)> initUserData;  // DB_User::initUserData
        hollin::Seam<void()> userDataAnalysis;                       // GameManage::userDataAnalysis
        hollin::Seam<void()> resumeChargeTouch;                      // CommonUtils::resumeChargeTouch
        hollin::Seam<void(const std::string&)> toast;                // modeltext::showToast; fixed texts come localised
        hollin::Seam<void()> goBack;                                 // WindowManager::goBack
        hollin::Seam<void(int, int, int, int, int, int)> updateGeneralSkill;    // GeneralLevel::UpdateGeneralSkill
        hollin::Seam<void(int)> updateGeneralSkillErr;                          // GeneralLevel::UpdateGeneralSkill_Err
        hollin::Seam<void(int, int)> removeItem;                                // Backpack::remove_Item(id, count)
        hollin::Seam<void(int, const WebResponseInfo&)> battleRequestCallback;  // NewBattleData::requestCallback
    };
    static Hooks& hooks();
    // Every hook back to its default (the game reset does this too).
    static void resetHooks();

    // Request kind under which challenge battle answers reach the battle model.
    static constexpr int kChallengeBattleRequestKind = 17;

private:
    friend class hollin::Singleton<CWeb>;
    CWeb() = default;
};
