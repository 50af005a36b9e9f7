/*
 * Caches a yes or no per game module and tells registered observers when badges may need
 * redrawing. computeModule asks the models, refresh stores the answer and reports a difference
 * from the cache, and postUpdate calls the observers. Notifications subscribed in the constructor
 * and four repeating timers started by init drive this. Screens read the cache through
 * checkGameTips, so a change in a model shows only after a refresh. The registered callbacks hold
 * a bare pointer to the service, so the destructor must detach them.
 */
#include "shell/GameTips.h"

#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "model/CExpeditionConfig.h"
#include "model/GameEventsManager.h"
#include "model/TaskManager.h"
#include "data/CVipLevelData.h"
#include "engine/engine.h"
#include "model/QuestManager.h"
#include "model/EveryDay.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/ServiceCalls.h"
#include "base/TimeManager.h"
#include "model/CMailboxs.h"

namespace {

hollin::Singleton<GameTips> gTips{"GameTips", hollin::ResetOrder::GameTips};

enum Timer { kEventTimer = 0, kTaskTimer = 1, kQuestTimer = 2, kExpeditionTimer = 3 };

bool vipOpensQuestDraw() { return DB_User::GetData()->getVipLevel() >= CVipLevelData::Self()->getOpenQuestVIPLevel(); }

}  // namespace

GameTips* GameTips::Self() { return gTips.get(); }

GameTips* GameTips::peek() { return gTips.peek(); }

void GameTips::reset() {
    ServiceCalls::record("GameTips::reset");
    gTips.drop();
}

GameTips::GameTips() {
    auto* centre = engine::NotificationCenter::getInstance();
    // Calls the observers only if the flag flips, whereas the General, Mail and Energy handlers
    // below post on each notification, changed or not.
    auto signIn = [this](engine::Ref*) {
        if (refresh(GameTipsModules_SignIn)) postUpdate();
    };
    centre->addObserver(this, "EveryDayReward", signIn);
    centre->addObserver(this, "VipLevelChange", signIn);
    centre->addObserver(this, "GeneralPartRemindNotice", [this](engine::Ref*) {
        refresh(GameTipsModules_General);
        postUpdate();
    });
    centre->addObserver(this, "MailboxRemindNotice", [this](engine::Ref*) {
        refresh(GameTipsModules_Mail);
        postUpdate();
    });
    centre->addObserver(this, "CHECK_GET_NERGY", [this](engine::Ref*) {
        refresh(GameTipsModules_Energy);
        postUpdate();
    });
    // The recruiting model read its state or used a free draw: the draw
    // badges follow at once rather than at the next pass of their timer.
    centre->addObserver(this, "QuestFreeInfoUpData", [this](engine::Ref*) { refreshQuests(); });
}

void GameTips::refreshQuests() {
    bool changed = refresh(GameTipsModules_QuestMoney);
    // refresh stands left of || so that it runs even when an earlier draw has changed; swapping
    // the operands would leave later flags stale. One post then covers all the draws.
    changed = refresh(GameTipsModules_QuestGems) || changed;
    if (vipOpensQuestDraw()) changed = refresh(GameTipsModules_QuestVip) || changed;
    if (changed) postUpdate();
}

GameTips::~GameTips() {
    if (engine::NotificationCenter* centre = engine::NotificationCenter::getInstance())
        centre->removeAllObservers(this);
    stopTimers();
}

bool GameTips::computeModule(GameTipsModules_ module) {
    switch (module) {
        case GameTipsModules_EventTask: return GameEventsManager::Self()->taskCanFinish();
        case GameTipsModules_MainTask: return TaskManager::getInstance()->taskCanFinish(TaskType_Main);
        case GameTipsModules_DailyTask: return TaskManager::getInstance()->taskCanFinish(TaskType_Daily);
        case GameTipsModules_SignIn: return DB_User::GetData()->getEverDay()->getReceiveToday() > 0;
        case GameTipsModules_General: return GeneralInfoManager::Self()->checkGeneralPartRemindStatus();
        case GameTipsModules_Mail: return CMailboxs::Self()->haveNewMailInMailBox();
        case GameTipsModules_QuestGems: return QuestManager::Self()->checkFree(QuestType_Gems);
        case GameTipsModules_QuestMoney: return QuestManager::Self()->checkFree(QuestType_Money);
        // The VIP gate is tested first, so a closed draw reads false without QuestManager being
        // asked.
        case GameTipsModules_QuestVip: return vipOpensQuestDraw() && QuestManager::Self()->checkFree(QuestType_Vip);
        case GameTipsModules_Energy: return DB_User::GetData()->checkGetEnergy();
        // The four values are consecutive, so the difference is the row: Expedition2 is 12, and 12
        // - 10 asks for row 2.
        case GameTipsModules_Expedition0:
        case GameTipsModules_Expedition1:
        case GameTipsModules_Expedition2:
        case GameTipsModules_Expedition3: return CExpeditionConfig::Self()->check(module - GameTipsModules_Expedition0);
    }
    return false;
}

// Fills the cache without calling postUpdate, so observers are not told of these first values.
void GameTips::init() {
    static const GameTipsModules_ kOrder[] = {
        GameTipsModules_Energy,      GameTipsModules_EventTask,   GameTipsModules_MainTask,
        GameTipsModules_DailyTask,   GameTipsModules_SignIn,      GameTipsModules_General,
        GameTipsModules_Mail,        GameTipsModules_QuestMoney,  GameTipsModules_QuestGems,
        GameTipsModules_Expedition0, GameTipsModules_Expedition1, GameTipsModules_Expedition2,
        GameTipsModules_Expedition3, GameTipsModules_QuestVip,
    };
    // A module a screen has already read keeps its value until the next refresh.
    for (GameTipsModules_ module : kOrder) flags_.emplace(module, computeModule(module));

    // A second init (a login without a reset in between) replaces the timers.
    stopTimers();
    startTimer(kEventTimer, kQuickCheckSeconds, [this] {
        if (refresh(GameTipsModules_EventTask)) postUpdate();
        if (refresh(GameTipsModules_Energy)) postUpdate();
    });
    startTimer(kTaskTimer, kQuickCheckSeconds, [this] {
        if (refresh(GameTipsModules_MainTask)) postUpdate();
        if (refresh(GameTipsModules_DailyTask)) postUpdate();
    });
    startTimer(kQuestTimer, kQuickCheckSeconds, [this] { refreshQuests(); });
    // Observers get one call for all four rows, and ExpeditionTipChange follows once the flags are
    // up to date.
    startTimer(kExpeditionTimer, kExpeditionCheckSeconds, [this] {
        bool changed = false;
        for (int row = GameTipsModules_Expedition0; row <= GameTipsModules_Expedition3; ++row)
            changed = refresh(static_cast<GameTipsModules_>(row)) || changed;
        if (!changed) return;
        postUpdate();
        engine::NotificationCenter::getInstance()->postNotification("ExpeditionTipChange");
    });
}

void GameTips::startTimer(int index, int seconds, std::function<void()> check) {
    // Only the seconds are set, the other fields staying at -1. As a repeating delay fires every N
    // + 1 seconds, the quick checks run every 2 seconds and the expedition check every 6.
    TimeFormat delay{-1, -1, -1, -1, -1, seconds};
    // The destructor removes the observer, so the check never outlives the service.
    timers_[index] = TimeManager::getInstance()->addObserver([check = std::move(check)](TimeFormat) { check(); }, delay,
                                                             TimeObserverType_Delay, true);
}

void GameTips::stopTimers() {
    for (unsigned& id : timers_) {
        if (id != 0) TimeManager::getInstance()->removeObserver(id);
        id = 0;
    }
}

// A first value counts as a change only when it is true, since a missing flag reads as false:
// absent then true returns true, absent then false returns false, true then true returns false.
bool GameTips::refresh(GameTipsModules_ module) {
    bool value = computeModule(module);
    auto placed = flags_.emplace(module, value);
    if (placed.second) return value;  // an absent module read false
    if (placed.first->second == value) return false;
    placed.first->second = value;
    return true;
}

// operator[] stores false for a missing module; the emplace in init then leaves that entry alone,
// and a later refresh that finds true reports the change.
bool GameTips::checkGameTips(GameTipsModules_ module) { return flags_[module]; }

void GameTips::addObserver(const void* owner, std::function<void()> fn) { observers_.emplace(owner, std::move(fn)); }

void GameTips::removeObserver(const void* owner) { observers_.erase(owner); }

void GameTips::postUpdate() {
    // Walks a snapshot of the owners and looks each up again, so an observer
    // may add or remove observers (its own or others') while being called.
    std::vector<const void*> owners;
    for (const auto& entry : observers_) owners.push_back(entry.first);
    for (const void* owner : owners) {
        auto it = observers_.find(owner);
        // Skips an owner removed by an observer called earlier in this walk, and one registered
        // with an empty function.
        if (it == observers_.end() || !it->second) continue;
        // Called through a copy, because an observer that removes itself destroys the stored
        // function while it is still running.
        auto fn = it->second;
        fn();
    }
}
