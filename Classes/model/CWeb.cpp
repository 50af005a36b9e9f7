/*
 * Sends the game's server requests and turns their answers into events or model calls. A method
 * builds its parameter map and picks reactions from the small factories at the top; answer joins
 * them into one callback that branches on the response type, and send passes it to NewWeb. Answers
 * arrive later, so handlers capture values rather than the catalogue object and reach other models
 * through the static hooks. Account creation and skill training have longer handlers because one
 * answer there drives several ordered steps. A completion function passed by a caller runs on
 * final answers only, as other failures are resent.
 */
#include "model/CWeb.h"

#include "base/Singleton.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/support/NotificationCenter.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/PublishManager.h"
#include "model/GeneralLevel.h"
#include "model/ModelText.h"
#include "base/CLanguage.h"
#include "base/GameListener.h"
#include "base/StringHelpers.h"
#include "base/TouchLock.h"

namespace {

hollin::Singleton<CWeb> s_instance{
    "CWeb", hollin::ResetOrder::CWeb, {[](CWeb& web) { static_cast<engine::Node&>(web).init(); }}};

using Reaction = std::function<void(const WebResponseInfo&)>;

// The function-local static is built on the first call, so the order in which source files
// initialise their globals does not matter, and a handler can reach the hooks without a catalogue
// object.
CWeb::Hooks& hookStore() {
    static CWeb::Hooks hooks;
    return hooks;
}

// ---- What a handler can do with an answer ----

enum class Part { Payload, Raw };

// The result refers into the response itself, so it must be used while that response is alive.
const std::string& textOf(const WebResponseInfo& r, Part part) { return part == Part::Payload ? r.payload : r.raw; }

void resend(const WebResponseInfo& r) { NewWeb::getInstance()->alert(r); }

// The id and part are captured by value because the reaction runs when the answer arrives, after
// the method that built it has returned.
Reaction bus(int id, Part part) {
    return [id, part](const WebResponseInfo& r) { Notification(id, textOf(r, part)); };
}

void postText(const std::string& name, const std::string& text) {
    engine::NotificationCenter::getInstance()->postNotification(name, engine::String::create(text));
}

Reaction note(const std::string& name, Part part) {
    return [name, part](const WebResponseInfo& r) { postText(name, textOf(r, part)); };
}

// Ignores the answer; the parameter is there so that this fits wherever a Reaction is expected,
// such as in then.
Reaction resumeTouch() {
    return [](const WebResponseInfo&) { CommonUtils::resumeTouch(); };
}

Reaction alert() { return resend; }

// Both reactions see the same answer, strictly in the order given. Calls can be nested to build
// longer chains.
Reaction then(Reaction first, Reaction second) {
    return [first, second](const WebResponseInfo& r) {
        first(r);
        second(r);
    };
}

void toastLocalised(const std::string& source) { CWeb::hooks().toast(CLanguage::Self()->getData(source)); }

// The numeric code at the start of a refusal payload ("code#...").
int refusalCode(const std::string& payload) { return StringToInt(payload.substr(0, payload.find('#'))); }

// A refusal shown as the fixed text of its code (if any), then the payload itself.
Reaction codeToasts(std::map<int, std::string> texts) {
    // A payload of "3#abc" gives code 3; one without '#' is parsed whole, because substr with npos
    // takes everything. A code missing from the map skips the fixed text, but the payload is still
    // shown.
    return [texts](const WebResponseInfo& r) {
        auto it = texts.find(refusalCode(r.payload));
        if (it != texts.end()) toastLocalised(it->second);
        CWeb::hooks().toast(r.payload);
    };
}

// The completion of a catalogue request: success, refusal and every other
// type each get their reaction.
WebCallback answer(Reaction ok, Reaction refused = alert(), Reaction other = alert()) {
    // Exactly one reaction runs per answer. Time-outs, server errors, server messages and "client
    // too old" all count as other. A caller that names only a success reaction gets alert for the
    // rest, so it must pass its own reaction if a lock or a waiting window depends on the refusal.
    return [ok, refused, other](const WebResponseInfo& r) {
        if (r.type == WEB_OK)
            ok(r);
        else if (r.type == WEB_REFUSED)
            refused(r);
        else
            other(r);
    };
}

void send(const std::string& path, WebCallback callback, CWeb::Params params = {}) {
    // The last two arguments turn on the busy indicator and leave the tag empty. The callback and
    // parameters were taken by value, so they can be moved on.
    NewWeb::getInstance()->request(path, std::move(callback), std::move(params), true, "");
}

}  // namespace

CWeb* CWeb::Request() { return s_instance.get(); }

void CWeb::reset() { s_instance.drop(); }

CWeb::Hooks& CWeb::hooks() { return hookStore(); }

// The model lambdas look up their target on each call instead of keeping a pointer, so they still
// reach the right object after a model singleton has been dropped and created again.
CWeb::Hooks::Hooks()
    : setUserKey{"CWeb setUserKey", [](const std::string& text) { GameSave::setUserKey(text); }},
      initUserData{"CWeb initUserData",
                   [](std::function<void(bool)> done) { DB_User::GetData()->initUserData(std::move(done)); }},
      userDataAnalysis{"CWeb userDataAnalysis", nullptr},
      resumeChargeTouch{"CWeb resumeChargeTouch", [] { CommonUtils::resumeChargeTouch(); }},
      toast{"CWeb toast", [](const std::string& text) { modeltext::showToast()(text); }},
      goBack{"CWeb goBack", nullptr},
      // The skill slot takes the first four values; the item count and id
      // are for the backpack.
      updateGeneralSkill{"CWeb updateGeneralSkill",
                         [](int id, int index, int level, int exp, int, int) {
                             GeneralLevel::Self()->UpdateGeneralSkill(id, index, level, exp);
                         }},
      updateGeneralSkillErr{"CWeb updateGeneralSkillErr",
                            [](int code) { GeneralLevel::Self()->UpdateGeneralSkill_Err(code); }},
      removeItem{"CWeb removeItem", [](int id, int count) { Backpack::pSelf()->remove_Item(id, count); }},
      battleRequestCallback{"CWeb battleRequestCallback", nullptr} {}

void CWeb::resetHooks() {
    Hooks& h = hooks();
    // The seams differ in signature, but their shared Resettable base lets one loop drop them. A
    // new hook has to be added to this list too, or a replacement set by a test would outlive the
    // reset.
    for (hollin::Resettable* seam : std::initializer_list<hollin::Resettable*>{
             &h.setUserKey, &h.initUserData, &h.userDataAnalysis, &h.resumeChargeTouch, &h.toast, &h.goBack,
             &h.updateGeneralSkill, &h.updateGeneralSkillErr, &h.removeItem, &h.battleRequestCallback})
        seam->drop();
}

// ---- Account and profile ----

void CWeb::CreatUser(const std::string&) {
    // Login runs in stages: the account request, storing the account text, binding the device,
    // then loading the profile. The callbacks below cover success, final refusal, and the answers
    // that may still be resent.
    PublishManager* bridge = PublishManager::getInstance();
    Params params{{"from", bridge->getPublishVersion()},
                  {"token", bridge->getPublishLoginToken()},
                  {"platform", bridge->getPublishPlatform()},
                  {"DeviceUniqueId", bridge->getDeviceId()},
                  {"idfa", bridge->getAppflyerId()}};
    // Touches stay blocked until the account request's outcome is final,
    // across its resends: the hold is released once, by this request.
    std::shared_ptr<CommonUtils::TouchHold> hold = CommonUtils::TouchHold::take();
    // Each callback that captures the hold shares ownership of it, so it stays alive while the
    // request is pending, even after this method has returned.
    auto created = [hold](const WebResponseInfo& r) {
        // Released before the text is checked, because both a good and a bad account text end this
        // request.
        hold->release();
        // A success type alone is not enough: a reply that is no account text must not replace the
        // stored one, so it ends the login instead.
        if (!GameSave::isAccountText(r.raw)) {
            PublishManager::notifyLoginFailed("the account reply holds no account");
            return;
        }
        // Must come before the two requests below, which are meant to go out under the new
        // account.
        hooks().setUserKey(r.raw);
        // The device goes to the server with the account it now belongs to.
        PublishManager* device = PublishManager::getInstance();
        // The empty callback bypasses answer, so a failed binding raises no alert from here and
        // does not hold up the login.
        send("User/binddevice", [](const WebResponseInfo&) {},
             {{"vVersion", device->getvVersion()},
              {"vModel", device->getvModel()},
              {"vIMEI", device->getvIMEI()},
              {"vMac", device->getvMac()},
              {"vUID", device->getvUID()},
              {"vIDFA", device->getvIDFA()}});
        // Starts without waiting for the binding's answer. If the profile reports false, the chain
        // stops here and userDataAnalysis is not called.
        hooks().initUserData([](bool loaded) {
            if (loaded) hooks().userDataAnalysis();
        });
    };
    // A refusal and "client too old" are final: the login ends, and the login
    // screen says so.
    auto ended = [hold](const WebResponseInfo&) {
        hold->release();
        PublishManager::notifyLoginFailed("the account was refused");
    };
    // Of the three branches only the last keeps the hold, since a resent request still has an
    // outcome to come. Reusing ended makes "client too old" finish exactly like a refusal.
    auto other = [hold, ended](const WebResponseInfo& r) {
        if (r.type == WEB_MESSAGE) {
            // Not resent either: the login ends with the server's message.
            hold->release();
            Notification(GAME_EVENT_CREATE_USER_MESSAGE, r.raw);
            PublishManager::notifyLoginFailed("the server answered the account with a message");
        } else if (r.type == WEB_CLIENT_TOO_OLD) {
            ended(r);
        } else {
            resend(r);
        }
    };
    send("User/CreatUser", answer(created, ended, other), params);
}

void CWeb::GetInfo(const std::string&) {
    send("User/GetInfo", answer(note("GetInfoSuccess", Part::Payload)),
         {{"DeviceUniqueId", PublishManager::getInstance()->getDeviceId()}});
}

void CWeb::GetBattle(const std::string&) {
    // Success and refusal post the same name with the whole reply, so a listener has to tell them
    // apart from the text.
    send("User/GetBattle", answer(note("GetBattle", Part::Raw), note("GetBattle", Part::Raw)));
}

void CWeb::UpdateTutorial(const std::string& text, std::function<void()> answered) {
    // The completion function is optional, and calling an empty std::function would throw, hence
    // the test.
    auto done = [answered](const WebResponseInfo&) {
        if (answered) answered();
    };
    // A refusal goes to alert first and then counts as answered. Other failures take the default
    // reaction without calling done, as the final answer is still to come.
    send("user/UpdateTutorial", answer(done, then(alert(), done)), {{"text", text}});
}

// ---- Economy ----

void CWeb::Levy(const std::string&) {
    send("User/Levy", answer(then(bus(GAME_EVENT_LEVY_SUCCESS, Part::Raw), note("WEBDATA_LEVY_SUCCESS", Part::Raw))));
}

void CWeb::RaiseEnergy(const std::string&) {
    // A refusal with code 3 toasts the localised text for too little gold and then the payload; a
    // code outside 1 to 3 toasts the payload alone.
    send("User/BuyEn", answer(bus(GAME_EVENT_BUY_ENERGY_SUCCESS, Part::Raw),
                              codeToasts({{1, "满能量"}, {2, "购买体力次数达到上限"}, {3, "元宝不足"}})));
}

void CWeb::getBonusEnergy() {
    send("user/GetEn", answer(note("WEBDATA_GET_BONUS_ENERGY_SUCCESS", Part::Raw),
                              note("WEBDATA_GET_BONUS_ENERGY_ERROR", Part::Raw)));
}

void CWeb::recharge(const std::string& recordId, const std::string& data) {
    // The record id is copied into the handler, as the caller's string may be gone by the time the
    // server refuses.
    auto refused = [recordId](const WebResponseInfo& r) {
        Notification(GAME_EVENT_RECHARGE_REFUSED, r.raw);
        // The order is part of the contract with the observer: the record id is element 0 and the
        // reply is element 1.
        engine::Array* pair = engine::Array::create();
        pair->addObject(engine::String::create(recordId));
        pair->addObject(engine::String::create(r.raw));
        engine::NotificationCenter::getInstance()->postNotification("recharge_error_message", pair);
    };
    auto other = [](const WebResponseInfo& r) {
        // Runs for every answer that is neither success nor refusal, before any resend, so the
        // charge lock does not stay on while the request is repeated. Success and refusal do not
        // lift it here; they only raise their events.
        hooks().resumeChargeTouch();
        // A time-out is repeated at once by request id, while the remaining types go through
        // alert.
        if (r.type == WEB_TIMEOUT)
            NewWeb::getInstance()->retry(r.id);
        else
            resend(r);
    };
    send("User/AddGold", answer(bus(GAME_EVENT_RECHARGE_SUCCESS, Part::Raw), refused, other), {{"data", data}});
}

void CWeb::buyMonthlyCard() {
    // The touch lock is lifted here only on other failures, and before alert takes over. After a
    // success or a refusal that is left to whoever receives the event.
    send("user/buycard", answer(bus(GAME_EVENT_MONTHLY_CARD_SUCCESS, Part::Payload),
                                bus(GAME_EVENT_MONTHLY_CARD_REFUSED, Part::Payload), then(resumeTouch(), alert())));
}

void CWeb::turnGoldToCash(int count) {
    // Parameters travel as a map of strings, so numbers are converted to text first.
    send("user/GoldToCash", answer(note("GoldToCashSucess", Part::Payload), note("GoldToCashError", Part::Payload)),
         {{"count", IntToString(count)}});
}

void CWeb::changeName(const std::string& name) {
    send("user/SetName", answer(note("SetNameSucess", Part::Payload), note("SetNameError", Part::Payload)),
         {{"name", name}});
}

// ---- Social ----

void CWeb::RefashFirend() { send("User/RefashFirend", answer(bus(GAME_EVENT_STRANGERS_SUCCESS, Part::Payload))); }

void CWeb::updateFriend() { send("User/getfirned", answer(bus(GAME_EVENT_FRIENDS_SUCCESS, Part::Payload))); }

void CWeb::SendFriend(int id, std::function<void(bool)> done) {
    // Returns a reaction with the flag already fixed, so one helper serves both outcomes. The
    // inner test allows for a caller that passed no function.
    auto tell = [done](bool accepted) {
        return [done, accepted](const WebResponseInfo&) {
            if (done) done(accepted);
        };
    };
    // The event is raised before the caller hears true. A refusal raises no event and no alert, so
    // done(false) is its only sign.
    send("User/SendFriend", answer(then(bus(GAME_EVENT_SEND_FRIEND_SUCCESS, Part::Raw), tell(true)), tell(false)),
         {{"id", IntToString(id)}});
}

void CWeb::addFriend(int id) {
    // A transport failure is only resent: the invitation's lock is released
    // by the answer that finally comes, accepted or refused, so a failure
    // followed by that answer releases it once, not twice.
    send("User/addFriend",
         answer(bus(GAME_EVENT_ADD_FRIEND_SUCCESS, Part::Raw), bus(GAME_EVENT_ADD_FRIEND_REFUSED, Part::Payload)),
         {{"id", IntToString(id)}});
}

void CWeb::deleteFriend(int id) {
    send("User/DelFriend", answer(bus(GAME_EVENT_DEL_FRIEND_SUCCESS, Part::Raw)), {{"id", IntToString(id)}});
}

void CWeb::searchFriend(const std::string& text) {
    send("User/SearchFriend",
         answer(bus(GAME_EVENT_SEARCH_FRIEND_SUCCESS, Part::Payload),
                bus(GAME_EVENT_SEARCH_FRIEND_REFUSED, Part::Payload)),
         {{"str", text}});
}

void CWeb::GetPlayerInfo(const Params& params) {
    // The caller's map is sent unchanged, so its keys must already be the ones the server expects.
    send("User/GetPlayerInfo",
         answer(bus(GAME_EVENT_PLAYER_INFO_SUCCESS, Part::Payload), bus(GAME_EVENT_PLAYER_INFO_REFUSED, Part::Raw)),
         params);
}

void CWeb::SendMail(const std::string& text, const std::string& name, int to) {
    send("User/SendMail",
         answer(bus(GAME_EVENT_SEND_MAIL_SUCCESS, Part::Raw), bus(GAME_EVENT_SEND_MAIL_REFUSED, Part::Payload)),
         {{"text", text}, {"name", name}, {"to", IntToString(to)}});
}

void CWeb::GetMail(const std::string& time) {
    send("User/GetMail",
         answer(bus(GAME_EVENT_GET_MAIL_SUCCESS, Part::Payload), bus(GAME_EVENT_MAIL_REFUSED, Part::Payload)),
         {{"time", time}});
}

void CWeb::DelMail(int id) {
    // GetMail, DelMail and GetSystemRewardMail share one refusal event, but this one sends the
    // whole reply where the other two send the payload. A listener must not assume a single form.
    send("User/DelMail", answer(bus(GAME_EVENT_DEL_MAIL_SUCCESS, Part::Raw), bus(GAME_EVENT_MAIL_REFUSED, Part::Raw)),
         {{"id", IntToString(id)}});
}

void CWeb::GetSystemRewardMail(int id) {
    // A refusal raises the general mail event first and the item event second, both with the
    // payload, so a listener to both is called twice for one answer.
    send("User/get_mail_item",
         answer(bus(GAME_EVENT_MAIL_ITEM_SUCCESS, Part::Payload),
                then(bus(GAME_EVENT_MAIL_REFUSED, Part::Payload), bus(GAME_EVENT_MAIL_ITEM_REFUSED, Part::Payload))),
         {{"id", IntToString(id)}});
}

// ---- Legions, generals and loadout ----

void CWeb::EditBattleArray(const Params& params) {
    // A refusal is told too: the legion editor waits for the answer before it
    // lets the player switch or leave.
    send("User/EditBattleArray",
         answer(bus(GAME_EVENT_EDIT_BATTLE_ARRAY_SUCCESS, Part::Raw),
                bus(GAME_EVENT_EDIT_BATTLE_ARRAY_REFUSED, Part::Raw)),
         params);
}

void CWeb::ChangeBattleArray(int id) {
    // The named notification goes out before the bus event, the reverse of Levy. Refusals take the
    // default alert and raise no event.
    send("User/ChangeBattleArray",
         answer(then(note("ChangeBattleArray", Part::Payload),
                     bus(GAME_EVENT_CHANGE_BATTLE_ARRAY_SUCCESS, Part::Payload))),
         {{"id", IntToString(id)}});
}

// The forge panel and the handbook send this without taking a touch hold,
// so a failure has no hold to give back (a release here would end someone
// else's).
void CWeb::Exchange(const Params& params) {
    // A refusal is both announced and passed to alert, unlike most loadout requests, which only
    // raise their event.
    send("User/Exchange",
         answer(bus(GAME_EVENT_EXCHANGE_SUCCESS, Part::Payload),
                then(bus(GAME_EVENT_EXCHANGE_REFUSED, Part::Payload), alert()), alert()),
         params);
}

void CWeb::generalRarityUp(int id) {
    send("user/GeneralRarityUp",
         answer(bus(GAME_EVENT_RARITY_UP_SUCCESS, Part::Raw), bus(GAME_EVENT_RARITY_UP_REFUSED, Part::Raw)),
         {{"id", IntToString(id)}});
}

void CWeb::changeCounselor(int id) {
    // No model is changed here: the event carries the whole reply, and the listener has to apply
    // the new counselor.
    send("user/ChangeStaff",
         answer(bus(GAME_EVENT_CHANGE_COUNSELOR_SUCCESS, Part::Raw),
                bus(GAME_EVENT_CHANGE_COUNSELOR_REFUSED, Part::Raw)),
         {{"id", IntToString(id)}});
}

void CWeb::changeStrategy(int id, const std::vector<int>& list) {
    // The order of the list is kept, so 5, 0, 7 travels as "5,0,7" and an empty slot must be
    // passed as 0 to hold its place.
    send("user/EditStaff",
         answer(bus(GAME_EVENT_EDIT_STRATEGY_SUCCESS, Part::Raw), bus(GAME_EVENT_EDIT_STRATEGY_REFUSED, Part::Raw)),
         {{"id", IntToString(id)}, {"list", vectorToString(list)}});
}

void CWeb::SKILL_TRAIN(int id, int itemid, int count, int index, std::function<void(bool)> done) {
    // Wraps the optional function once, so the handlers below can report an outcome without
    // testing for it.
    auto finish = [done](bool ok) {
        if (done) done(ok);
    };
    auto trained = [finish](const WebResponseInfo& r) {
        std::vector<std::string> fields = split(r.payload, "#");
        // The conversion below reads six fields by index, so a shorter reply has to be turned away
        // here. It counts as a final failure: nothing is updated and done hears false.
        if (fields.size() < 6) {
            engine::log("@@ DEBUG: skill training reply with %zu of 6 fields skipped: %s", fields.size(),
                        r.payload.c_str());
            finish(false);
            return;
        }
        // For "31#2#4#150#3#900", general 31 gets level 4 and 150 experience in slot 2, and 3 of
        // item 900 are used up. Fields after the sixth are ignored.
        int v[6];
        for (int i = 0; i < 6; ++i) v[i] = StringToInt(fields[i]);
        hooks().updateGeneralSkill(v[0], v[1], v[2], v[3], v[4], v[5]);
        // The reply puts the count before the item id while the hook takes the id first, so the
        // last two values are swapped on purpose.
        hooks().removeItem(v[5], v[4]);
        // Posted after the skill and the backpack have been updated, so an observer that reads
        // them finds the new values. It carries the slot, not the level.
        engine::NotificationCenter::getInstance()->postNotification("SkillLevelChange", engine::Integer::create(v[1]));
        finish(true);
    };
    // The payload is the error code itself here, read as a number and given to the model. The
    // refusal is final, so done hears false.
    auto refused = [finish](const WebResponseInfo& r) {
        hooks().updateGeneralSkillErr(StringToInt(r.payload));
        finish(false);
    };
    auto other = [finish](const WebResponseInfo& r) {
        // "Client too old" will not be resent, so the wait must end now. Other types return
        // without calling finish, because a later answer will do so; this is how done is told just
        // once.
        if (r.type == WEB_CLIENT_TOO_OLD) {
            finish(false);
            return;
        }
        resend(r);
    };
    send("user/skilllevelup", answer(trained, refused, other),
         {{"itemid", IntToString(itemid)},
          {"index", IntToString(index)},
          {"id", IntToString(id)},
          {"count", IntToString(count)}});
}

void CWeb::generalAllEquipPutOn(int id, const std::string& list) {
    send("user/equip_all",
         answer(bus(GAME_EVENT_EQUIP_ALL_SUCCESS, Part::Payload), bus(GAME_EVENT_EQUIP_REFUSED, Part::Raw)),
         {{"id", IntToString(id)}, {"list", list}});
}

// ---- Battles ----

void CWeb::createChallengeBattle_Pve(int id) {
    // Skips answer on purpose: success, refusal and transport failures all reach the hook, so
    // nothing is resent from here and the receiver has to branch on the type itself.
    send("User/CreateChallengeBattle_Pve",
         [](const WebResponseInfo& r) { hooks().battleRequestCallback(kChallengeBattleRequestKind, r); },
         {{"id", IntToString(id)}});
}

void CWeb::Battle_MopUp(int id, int count, std::function<void(const WebResponseInfo&)> answered) {
    // The sweep window holds the touch lock while it waits (when its opener
    // took one) and lifts it itself on every outcome, so nothing here lifts
    // a lock that another screen holds.
    Reaction tell = [answered](const WebResponseInfo& r) {
        if (answered) answered(r);
    };
    // The caller hears the answer last, after the notification or the toasts. Code 4 has no fixed
    // text, so it shows only the payload. Other failures go to alert without telling the caller,
    // which keeps waiting for the final answer.
    send(
        "User/MopUp",
        answer(then(note("WEBDATA_MopUp_SUCCESS", Part::Raw), tell), then(codeToasts({{1, "未完成"},
                                                                                      {2, "VIP等级不足"},
                                                                                      {3, "只能扫荡普通战斗或每日战斗"},
                                                                                      {5, "en不足"},
                                                                                      {6, "劫粮库次数不足"},
                                                                                      {7, "精英关次数不足"}}),
                                                                          tell)),
        {{"id", IntToString(id)}, {"count", IntToString(count)}});
}

void CWeb::strategySelect(int itemid, const std::string& list, int num) {
    // A transport failure is only resent: the lock its sender took (if any)
    // is lifted by the answer that finally comes, applied or refused, so a
    // failure followed by that answer lifts it once, not twice.
    send(
        "user/Sp",
        answer(note("WEBDATA_STRATEGY_USE_SUCCESS", Part::Raw), note("WEBDATA_STRATEGY_USE_ERROR", Part::Raw), alert()),
        {{"itemid", IntToString(itemid)}, {"list", list}, {"num", IntToString(num)}});
}

void CWeb::endWait(const std::vector<int>& indexList, const std::vector<int>& changeList) {
    // Only converts the lists; the overload taking strings does the sending, so both forms behave
    // alike.
    endWait(vectorToString(indexList), vectorToString(changeList));
}

void CWeb::endWait(const std::string& indexList, const std::string& changeList) {
    // A refusal is final (no resend): it lifts the lock the window took.
    send("user/end_wait", answer(note("WEB_SelectedPoker_success", Part::Payload), then(resumeTouch(), alert())),
         {{"index_list", indexList}, {"change_list", changeList}});
}

void CWeb::friendAttack(int itemid, int enemy, int friendId) {
    // Replaces the default alert: whatever the code, the window is closed first and touches are
    // resumed last. Code 1 also gets a fixed toast; other codes close it without a message.
    auto refused = [](const WebResponseInfo& r) {
        if (StringToInt(r.payload) == 1) toastLocalised("已经使用过该计策");
        hooks().goBack();
        CommonUtils::resumeTouch();
    };
    // Shares its path with strategySelect; the request is told apart by carrying "enemy" and
    // "friend" instead of "list" and "num". Other failures use the default alert and leave the
    // window open.
    send("user/Sp", answer(note("WEB_friendAttack_success", Part::Raw), refused),
         {{"itemid", IntToString(itemid)}, {"enemy", IntToString(enemy)}, {"friend", IntToString(friendId)}});
}

// ---- Campaign, challenge and events ----

void CWeb::getCurEventInfo() { send("user/GetActivity", answer(bus(GAME_EVENT_CURRENT_EVENT_SUCCESS, Part::Raw))); }

void CWeb::getCurEventMyRank() {
    // Success is announced twice with the same payload, first by name and then on the bus, while a
    // refusal is announced on the bus alone.
    send("user/getuserranknum", answer(then(note("WEBDATA_GET_CURRENT_EVENT_MY_RANK", Part::Payload),
                                            bus(GAME_EVENT_OWN_EVENT_RANK_SUCCESS, Part::Payload)),
                                       bus(GAME_EVENT_OWN_EVENT_RANK_REFUSED, Part::Payload)));
}

void CWeb::getCurEventRankList() { send("user/getrank", answer(bus(GAME_EVENT_EVENT_RANKING_SUCCESS, Part::Payload))); }

void CWeb::resetChallenge() {
    // A server error ends with a toast and is not resent, so the player has to ask again. The
    // remaining types take the usual resend path.
    auto other = [](const WebResponseInfo& r) {
        if (r.type == WEB_SERVER_ERROR)
            toastLocalised("服务器错误");
        else
            resend(r);
    };
    send("user/Createchallenge", answer(note("ResetChallenge", Part::Raw), alert(), other));
}

void CWeb::getChallengeInfo() {
    // Naming a refusal reaction replaces the default alert, so the listener to
    // "GetChallengeInfoRefused" is the only one told.
    send("user/Getchallenge",
         answer(note("GetChallengeInfo", Part::Payload), note("GetChallengeInfoRefused", Part::Payload)));
}
