/*
 * Leads a session from login to the hub or back into an unfinished battle. The "GetInfoSuccess"
 * notification starts userDataAnalysis, which sets up energy recovery and the daily reset and
 * requests the quest data; its completion leads to checkBattle, and the reply either resumes the
 * battle or opens the hub. A one-second timer hands out energy meanwhile, and the background and
 * foreground calls schedule and cancel local notifications. Late completions check that this
 * coordinator is still the current one before they act.
 */
#include "shell/GameManage.h"

#include <algorithm>
#include <vector>

#include "base/CLanguage.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"
#include "base/TouchLock.h"
#include "data/CGlobalConfig.h"
#include "engine/engine.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/PushManager.h"
#include "model/QuestManager.h"
#include "model/ServiceCalls.h"
#include "model/ShopManager.h"
#include "model/SystemSetup.h"
#include "shell/WindowManager.h"

namespace {

// The full reset reaches the coordinator last of the game's models: the new
// window manager shows the loading scene, then the coordinator leaves its
// session and goes.
hollin::Singleton<GameManage> gGame{
    "GameManage", hollin::ResetOrder::GameManage, {nullptr, nullptr, [](GameManage& game) {
                                                       WindowManager::Self()->switchTo(GAME_SCENE_LOADING);
                                                       game.leaveSession();
                                                       GameManage::destroyInstance();
                                                   }}};

const char* const kTimerKey = "updateTimer";
const char* const kUserInfoChange = "SYSTEM_USERINFO_CHANGE";
// Pending recharges re-sent after a login, at most.
constexpr size_t kMaxRechargeResends = 10;

// The configuration value as a whole number (a missing key reads 0).
float configNumber(const char* key) { return static_cast<float>(StringToInt(CGlobalConfig::Self()->getData(key))); }

long deviceSeconds() { return static_cast<long>(engine::platform::nowEpochSeconds()); }

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

// A completion of this session: it runs only while the coordinator that sent
// it is still the game's (a reset in between ends the old session's chain).
bool stillCurrent(const engine::RefPtr<GameManage>& sender) { return sender.get() == gGame.peek(); }

}  // namespace

GameManage* GameManage::Self() { return gGame.get(); }

void GameManage::destroyInstance() { gGame.drop(); }

// The step that resumes a battle is supplied from outside. It receives the server's reply and
// returns false when it cannot resume, which sends the player to the hub.
hollin::Seam<bool(const std::string&)>& GameManage::resumeBattle() {
    static hollin::Seam<bool(const std::string&)> seam{"GameManage resumeBattle", nullptr};
    return seam;
}

// The listeners exist only once the coordinator does, so it has to be created before the login
// reply is posted, or nothing starts the session.
GameManage::GameManage() {
    EventRegistry::registerListener(GAME_EVENT_CURRENT_EVENT_SUCCESS, this);
    EventRegistry::registerListener(GAME_EVENT_OWN_EVENT_RANK_SUCCESS, this);
    EventRegistry::registerListener(GAME_EVENT_EVENT_RANKING_SUCCESS, this);
    engine::NotificationCenter::getInstance()->addObserver(this, "GetInfoSuccess",
                                                           [this](engine::Ref* object) { userDataAnalysis(object); });
}

GameManage::~GameManage() { leaveSession(); }

// The daily reset observer holds a reference to this object, so the destructor cannot run while
// that observer is registered. The reset therefore calls this explicitly, and the destructor's
// second call finds resetObserver_ at 0.
void GameManage::leaveSession() {
    EventRegistry::removeListenerEverywhere(this);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // At shutdown the director may already be gone, and asking for it then is avoided.
    if (engine::Director::hasInstance()) scheduler()->unscheduleAllForTarget(this);
    if (resetObserver_) TimeManager::getInstance()->removeObserver(resetObserver_);
    resetObserver_ = 0;
}

void GameManage::RunGame() {
    engine::log("@@ LANGD: Starting game...");
    CLanguage::Self()->getData("cLang");
    // The switch waits for the common resources, since it runs in their completion.
    ResourceManager::getInstance()->loadSceneResource(
        GAME_SCENE_COMMON, [](GAME_SCENE_NAME) { WindowManager::Self()->switchTo(GAME_SCENE_LOADING); });
}

void GameManage::userDataAnalysis(engine::Ref*) {
    ServiceCalls::record("GameManage::userDataAnalysis");
    scheduler()->schedule(
        this, kTimerKey, [this](float dt) { updateTimer(dt); }, 1.0f, engine::kRepeatForever, 0.f, false);

    secondsPerRecovery_ = configNumber("secondsPerRegularPowerRecovery");
    recoveryValue_ = configNumber("regularPowerRecoveryValue");
    DB_User* user = DB_User::GetData();
    // The seconds still to wait for the next step, not the seconds waited.
    nextRecoveryTime_ = user->getEnergyChackTime() + static_cast<long>(secondsPerRecovery_);
    accumulatedTime_ = static_cast<float>(nextRecoveryTime_ - user->getTime());

    NewItemRecord::pSelf()->init();

    CWeb* web = CWeb::Request();
    web->getCurEventInfo();
    web->getCurEventMyRank();
    web->getCurEventRankList();

    // The reference keeps this object valid until a late reply arrives, even if a reset has
    // replaced it by then; stillCurrent stops the old one from continuing.
    engine::RefPtr<GameManage> self(this);
    QuestManager::Self()->requestQuestData([self] {
        if (stillCurrent(self)) self->checkBattle();
    });

    // The daily reset at the next 05:00 of the server clock.
    TimeManager* clock = TimeManager::getInstance();
    // A second login would otherwise leave two observers, and the game would be reset twice.
    if (resetObserver_) clock->removeObserver(resetObserver_);
    // The -1 fields leave year, month and day open, so the pattern fits 05:00:00 on any day.
    TimeFormat fiveOClock{-1, -1, -1, 5, 0, 0};
    resetObserver_ = clock->addObserver(
        [self](TimeFormat) {
            if (stillCurrent(self)) self->resetGame();
        },
        fiveOClock, TimeObserverType_Pattern, false);
}

void GameManage::checkBattle() {
    ServiceCalls::record("GameManage::checkBattle");
    // Observed only for this one request and registered before it is sent, so that even an
    // immediate reply is caught. battleDataAnalysis removes the observer again.
    engine::NotificationCenter::getInstance()->addObserver(this, "GetBattle",
                                                           [this](engine::Ref* object) { battleDataAnalysis(object); });
    CWeb::Request()->GetBattle();
}

void GameManage::battleDataAnalysis(engine::Ref* object) {
    engine::NotificationCenter::getInstance()->removeObserver(this, "GetBattle");
    // An object that is not a string gives an empty reply, which is not "0#0" and so goes to
    // resumeBattle.
    auto* text = dynamic_cast<engine::String*>(object);
    const std::string reply = text ? text->getString() : std::string();
    ServiceCalls::record("GameManage::battleDataAnalysis", reply);
    // "0#0" means there is no battle to resume.
    if (reply == "0#0") {
        showMainPage();
        return;
    }
    // A text the battle model cannot resume would leave the player on the
    // loading scene: the hub opens instead.
    if (!resumeBattle()(reply)) {
        engine::log("@@ DEBUG: unfinished battle '%s' cannot be resumed; the hub opens", reply.c_str());
        showMainPage();
    }
}

void GameManage::showMainPage() {
    ServiceCalls::record("GameManage::showMainPage");
    // The flag limits the resending to once per coordinator, and it is set only when there was
    // something to send.
    if (!rechargesResent_ && RechargeDataSave::getRechargeKeyFlag() && !RechargeDataSave::isRechargeListEmpty()) {
        rechargesResent_ = true;
        std::vector<std::string> ids, datas;
        RechargeDataSave::getRechargeList(ids, datas);
        // The two lists are read in pairs, so the shorter one sets the limit: 12 ids with 11 data
        // entries send 10, and 12 with 8 send 8.
        const size_t count = std::min({ids.size(), datas.size(), kMaxRechargeResends});
        for (size_t i = 0; i < count; ++i) CWeb::Request()->recharge(ids[i], datas[i]);
    }
    WindowManager::Self()->switchTo(GAME_SCENE_MAIN);
}

void GameManage::updateTimer(float seconds) {
    accumulatedTime_ += seconds;
    DB_User* user = DB_User::GetData();
    // Until the step is due, a tick only adds to accumulatedTime_.
    if (nextRecoveryTime_ - user->getTime() > 0) return;
    // A tick adds at most one energy, however long it was since the last.
    int amount = 0;
    // The fraction is cut off: with steps of 300 s worth 1 energy, 290 s give 0, 310 s give 1, and
    // 700 s give 2, which the cap below lowers to 1. The guard avoids dividing by a missing
    // setting, which reads as 0.
    if (secondsPerRecovery_ > 0.f) amount = static_cast<int>(accumulatedTime_ / secondsPerRecovery_ * recoveryValue_);
    amount = std::min(amount, 1);
    if (amount > 0) user->addEnergy(amount, false);
    // Counted from now rather than from the missed due time, so a late tick does not catch up on
    // several steps.
    nextRecoveryTime_ = user->getTime() + static_cast<long>(secondsPerRecovery_);
    // Posted even when no energy was added, because the next recovery time has moved.
    engine::NotificationCenter::getInstance()->postNotification(kUserInfoChange);
    accumulatedTime_ = 0.f;
}

// Can be zero or negative when the step is due but no tick has handled it yet.
float GameManage::nextReqularTime() { return static_cast<float>(nextRecoveryTime_ - DB_User::GetData()->getTime()); }

void GameManage::enterBackground() {
    ServiceCalls::record("GameManage::enterBackground");
    // Taken from the device clock; enterForeground subtracts it from the same clock.
    backgroundTime_ = deviceSeconds();
    DB_User* user = DB_User::GetData();
    SystemSetup* setup = SystemSetup::Self();
    PushNotificationManager* notices = PushNotificationManager::getInstance();
    CLanguage* texts = CLanguage::Self();

    if (setup->checkOpen(SYSTEMSETUPTYPE_GETENERGY) && user->getEnergyCoolingOrNot()) {
        const float delay = static_cast<float>(user->getNextEnergyTime() - user->getTime());
        energyClaimNotification_ = notices->fire(texts->getData("您已经可以领取体力"), delay);
    }
    if (setup->checkOpen(SYSTEMSETUPTYPE_ENERGYMAX) && user->getEnergy() < user->getMaxEnergy()) {
        const float perRecovery = configNumber("secondsPerRegularPowerRecovery");
        // The running step ends after nextReqularTime(), and the other missing points take a full
        // step each. With 7 of 10 energy, steps of 300 s and 120 s left, the delay is 300 * 2 +
        // 120 = 720 s.
        const int delay = static_cast<int>(
            perRecovery * static_cast<float>(user->getMaxEnergy() - user->getEnergy() - 1) + nextReqularTime());
        energyFullNotification_ = notices->fire(texts->getData("您的体力已回满"), static_cast<float>(delay));
    }
    if (setup->checkOpen(SYSTEMSETUPTYPE_SHOPUPDATE)) {
        const TimeFormat now = TimeManager::getInstance()->getCurrentTime();
        const Store* shop = ShopManager::Self()->getStore(0);
        // Without store 0 the lookup starts from the current hour.
        const int from = shop ? shop->getUpdataTime() : now.hour;
        const int refresh = ShopRefreshDataManager::Self()->getRefreshTime(0, from);
        if (refresh < 0) {
            // Without refresh hours there is no refresh to announce.
            engine::log("@@ DEBUG: shop 0 has no refresh hours; no shop notification");
        } else {
            // At 22:30:15 with a refresh at 9, hours is 9 - 22 + 24 = 11 and the delay 39600 +
            // 3540 - 1800 - 15 + 60 = 41385 s, which ends at 10:00:00. During the refresh hour
            // itself the next day's refresh is meant, as hours becomes 24.
            const int hours = now.hour < refresh ? refresh - now.hour : refresh - now.hour + 24;
            // One hour after the start of the refresh hour.
            const int delay = hours * 3600 + 3540 - 60 * now.minute - now.second + 60;
            shopNotification_ = notices->fire(texts->getData("您的商店已经更新"), static_cast<float>(delay));
        }
    }
}

void GameManage::enterForeground() {
    ServiceCalls::record("GameManage::enterForeground");
    const long elapsed = deviceSeconds() - backgroundTime_;
    // The time away goes through the same path as a tick, so a long absence also gives one energy
    // at most.
    updateTimer(static_cast<float>(elapsed));
    PushNotificationManager* notices = PushNotificationManager::getInstance();
    // The notices are meant for a player who is away. Setting each id to -1 keeps a later return
    // from cancelling the same notice again, but cancel is then also called with -1 for notices
    // that were not fired.
    for (int* id : {&energyFullNotification_, &shopNotification_, &energyClaimNotification_}) {
        notices->cancel(*id);
        *id = -1;
    }
}

void GameManage::resetGame() {
    ServiceCalls::record("GameManage::resetGame");
    // The registry drops this coordinator among the game's models; it stays
    // alive until the reset has returned here.
    engine::RefPtr<GameManage> keep(this);
    hollin::SingletonRegistry::resetForNewGame();
    // The loading indicator's release hook does not resume touches, so a block still held by a
    // waiting request has to be cleared here.
    CommonUtils::resetTouchLock();
}

void GameManage::handleMessage(int id, std::string payload) {
    DB_User* user = DB_User::GetData();
    // Handles the three events registered in the constructor. Only the player's own rank is
    // announced further, after it has been stored, so observers read the new value.
    switch (id) {
        case GAME_EVENT_CURRENT_EVENT_SUCCESS: user->setCurEventInfo(payload); break;
        case GAME_EVENT_OWN_EVENT_RANK_SUCCESS:
            user->setCurRank(StringToInt(payload));
            engine::NotificationCenter::getInstance()->postNotification("SYSTEM_EVENT_RANK_UPDATE");
            break;
        case GAME_EVENT_EVENT_RANKING_SUCCESS: user->setCurRankList(payload); break;
        default: break;
    }
}

// Decided by the locally saved user key alone, without asking the server.
bool GameManage::checkUserRegistration() { return !GameSave::getUserKey().empty(); }

// The text is appended, so saving twice under one name keeps both texts. A failure is only logged
// and the caller is not told.
void GameManage::saveFile(const std::string& name, const std::string& text) {
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + name;
    engine::log("save file path = %s", path.c_str());
    if (!engine::FileUtils::appendToFile(path, text.data(), text.size())) engine::log("save file error.");
}
