#include "support/GameReset.h"

#include "arena/CPVPPokerHandData.h"
#include "arena/PVPManager.h"
#include "campaign/CExpeditionConfig.h"
#include "campaign/GameEventsManager.h"
#include "campaign/TaskManager.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "generals/QuestManager.h"
#include "hub/EveryDay.h"
#include "hub/ShopManager.h"
#include "login/UpdateLayer.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PushManager.h"
#include "model/ServerManage.h"
#include "newBattle/CBattleTutorial.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/StrategyManager.h"
#include "shell/AppDelegate.h"
#include "shell/CAudio.h"
#include "shell/CLanguage.h"
#include "shell/CLayerLoading.h"
#include "shell/FilterManager.h"
#include "shell/GameManage.h"
#include "shell/GameScene.h"
#include "shell/GameTips.h"
#include "shell/NewGameGuideManager.h"
#include "shell/ResourceManager.h"
#include "shell/ServiceCalls.h"
#include "shell/ShellHooks.h"
#include "shell/SkeletonManager.h"
#include "shell/SystemSetup.h"
#include "shell/TimeManager.h"
#include "shell/UIConfig.h"
#include "shell/WindowManager.h"
#include "model/CMailboxs.h"
#include "model/COtherPlayer.h"
#include "model/ChatManager.h"
#include "model/FriendsManage.h"
#include "widgets/CommonUtils.h"

namespace testsupport {

namespace {

// Screens and scene objects: the windows, the root scene and its overlays.
void resetScreens() {
    WindowManager::reset();
    CLayerLoading::destroyInstance();
    GameScene::destroyInstance();
    destroyAppDelegate();
    NewBattleLayer::destroyInstance();
}

// The game's models and the thin stand-ins of services built later.
void resetModels() {
    GameManage::destroyInstance();
    NewGameGuideManager::resetGuide();
    PushManager::reset();
    PushNotificationManager::reset();
    CWeb::reset();
    CWeb::resetHooks();
    NewWeb::reset();
    ServerManage::reset();
    DB_User::reset();
    NewBattleData::destroyInstance();
    StrategyManager::reset();
    CBattleTutorial::reset();
    QuestManager::reset();
    TaskManager::reset();
    TaskData::reset();
    GameEventsManager::reset();
    GameEventsData::reset();
    CExpeditionConfig::destroyInstance();
    CExpeditionConfig::setSources({});
    PVPManager::reset();
    CPVPPokerHandData::reset();
    ShopManager::destroyInstance();
    ShopRefreshDataManager::destroyInstance();
    EveryDay::setVipLevelSource({});
    ChatManager::destroyInstance();
    CMailboxs::reset();
    FriendsManage::reset();
    CStrangerManage::reset();
    COtherPlayer::destroyInstance();
    GameTips::reset();
}

// Shell services: sound, settings switches, texts, atlas sets, skeletons, clock.
void resetServices() {
    CAudio::destroyInstance();
    CAudioData::destroyInstance();
    SystemSetup::destroyInstance();
    NewItemRecord::destroyInstance();
    systemUnlockRecord::destroyInstance();
    ResourceManager::destroyInstance();
    CLanguage::reset();
    UIConfig::reset();
    FilterManager::destroyInstance();
    TimeManager::getInstance()->stop();
    GameData::resetAllTables();
    // Skeleton nodes give their data back to the cache when they go: the
    // pool lets go of them first.
    engine::AutoreleasePool::instance().drain();
    spine::SkeletonManager::destroyInstance();
}

}  // namespace

void resetGame() {
    if (engine::Director::hasInstance())
        if (engine::Scene* running = engine::Director::getInstance()->getRunningScene()) running->removeAllChildren();
    resetScreens();
    resetModels();
    resetServices();
    ShellHooks::reset();
    UpdateLayer::setSignInEnabled(false);
    ServiceCalls::resetSender();
    ServiceCalls::clear();
    CommonUtils::resetTouchLock();
}

}  // namespace testsupport
