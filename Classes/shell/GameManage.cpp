#include "shell/GameManage.h"

#include "base/Singleton.h"
#include "data/CGlobalConfig.h"
#include "engine/engine.h"
#include "base/CLanguage.h"
#include "base/ResourceManager.h"
#include "model/ServiceCalls.h"
#include "model/DB_User.h"
#include "base/StringHelpers.h"
#include "shell/WindowManager.h"

namespace {
hollin::Singleton<GameManage> gGame{"GameManage", hollin::ResetOrder::GameManage};
}  // namespace

GameManage* GameManage::Self() {
    return gGame.get();
}

void GameManage::destroyInstance() {
    gGame.drop();
}

void GameManage::RunGame() {
    engine::log("@@ LANGD: Starting game...");
    CLanguage::Self()->getData("cLang");
    ResourceManager::getInstance()->loadSceneResource(
        GAME_SCENE_COMMON, [](GAME_SCENE_NAME) { WindowManager::Self()->switchTo(GAME_SCENE_LOADING); });
}

void GameManage::userDataAnalysis(engine::Ref*) {
    ServiceCalls::record("GameManage::userDataAnalysis");
    // The next regeneration step is due one recovery period after the
    // profile's energy check time.
    const int secondsPerRecovery = StringToInt(CGlobalConfig::Self()->getData("secondsPerRegularPowerRecovery"));
    nextRecoveryTime_ = DB_User::GetData()->getEnergyChackTime() + secondsPerRecovery;
}

void GameManage::checkBattle() { ServiceCalls::record("GameManage::checkBattle"); }

void GameManage::battleDataAnalysis(engine::Ref*) { ServiceCalls::record("GameManage::battleDataAnalysis"); }

void GameManage::showMainPage() { ServiceCalls::record("GameManage::showMainPage"); }

void GameManage::updateTimer(float seconds) {
    ServiceCalls::record("GameManage::updateTimer " + std::to_string(seconds));
}

float GameManage::nextReqularTime() {
    return static_cast<float>(nextRecoveryTime_ - DB_User::GetData()->getTime());
}

void GameManage::enterBackground() { ServiceCalls::record("GameManage::enterBackground"); }

void GameManage::enterForeground() { ServiceCalls::record("GameManage::enterForeground"); }

void GameManage::resetGame() { ServiceCalls::record("GameManage::resetGame"); }

void GameManage::handleMessage(int id, std::string payload) {
    ServiceCalls::record("GameManage::handleMessage " + std::to_string(id) + " " + payload);
}
