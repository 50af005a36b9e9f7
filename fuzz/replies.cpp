// Replies of the requests whose handlers read the most: the account text, the
// profile's economy and recharge answers, general development, skills,
// equipment, the loadout, the campaign and the daily sign-in. A logged-in
// player sends one request; its reply body comes in through the request
// layer (classification, payload, the request's own handler, the bus and the
// models behind it).
//
// Input: the first byte chooses the request, the rest is the reply body.
#include <functional>
#include <vector>

#include "model/CExchangeManager.h"
#include "model/CExpeditionConfig.h"
#include "engine/engine.h"
#include "model/EveryDay.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "support/FuzzSupport.h"

namespace {

// The sample account's general, its counselor and an equipment piece it holds.
constexpr int kGeneral = 110001;
constexpr int kCounselor = 190001;

GeneralInfoManager* records() { return GeneralInfoManager::Self(); }
CWeb* web() { return CWeb::Request(); }

const std::vector<std::function<void()>>& requests() {
    static const std::vector<std::function<void()>> list = {
        [] { web()->CreatUser(); },
        [] { web()->GetInfo(); },
        [] { web()->GetBattle(); },
        [] { web()->Levy(); },
        [] { web()->RaiseEnergy(); },
        [] { web()->getBonusEnergy(); },
        [] { web()->recharge("1", "purchase"); },
        [] { web()->buyMonthlyCard(); },
        [] { web()->turnGoldToCash(1); },
        [] { web()->changeName("name"); },
        [] { CExchangeManager::Self()->requestExchange(1002, 1, false); },
        [] { web()->generalRarityUp(kGeneral); },
        [] { web()->changeCounselor(kCounselor); },
        [] { web()->changeStrategy(kCounselor, {151001}); },
        [] { web()->SKILL_TRAIN(kGeneral, 1, 1, 0); },
        [] { web()->generalAllEquipPutOn(kGeneral, "130001,0"); },
        [] { web()->Battle_MopUp(10101, 1); },
        [] { web()->getCurEventInfo(); },
        [] { web()->getCurEventMyRank(); },
        [] { web()->getCurEventRankList(); },
        [] { web()->GetSystemRewardMail(1); },
        [] { records()->sendTrain(kGeneral); },
        [] { records()->sendTrain10(kGeneral); },
        [] { records()->sendOfficialUP(kGeneral); },
        [] { records()->sendEquip(kGeneral, 0, [](bool) {}); },
        [] { records()->sendAllEquip(kGeneral, [](bool) {}); },
        [] { records()->sendLimitBreak(kGeneral); },
        [] { PVEManager::Self()->BuyEliteCount(50101, [](bool) {}); },
        [] { DB_User::GetData()->getEverDay()->updateItemList([] {}); },
        [] { DB_User::GetData()->getEverDay()->updateReceiveInfo([] {}); },
        [] { CExpeditionConfig::Self()->getExpeditionInfo([](bool) {}); },
        [] { DB_User::GetData()->getEverDay()->getEveryDayReward([](_CReward) {}); },
    };
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzsupport::Run run;
    fuzzsupport::logIn();
    const auto& list = requests();
    // Request ids are handed out in order: the next request gets the one after this.
    unsigned id = NewWeb::getInstance()->getNewRequestId() + 1;
    list[data[0] % list.size()]();
    fuzzsupport::answer(id, fuzzsupport::text(data + 1, size - 1));
    // What the answer scheduled (toasts, timers, follow-up flows) runs.
    for (int i = 0; i < 3; ++i) engine::Director::getInstance()->tick(1.f / 30);
    return 0;
}
