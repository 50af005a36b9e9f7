#include "app/Links.h"

#include <string>

#include "activities/CLayerGameEvents.h"
#include "activities/CLayerTask.h"
#include "activities/ExpeditionPopups.h"
#include "activities/ExpeditionView.h"
#include "arena/CLayerPVPMainPage.h"
#include "base/DesignCanvas.h"
#include "base/TimeManager.h"
#include "campaign/BattleMapSelectView.h"
#include "campaign/CLayerChallenge.h"
#include "campaign/CLayerEventMainPage.h"
#include "campaign/WeekBattleSelectView.h"
#include "model/GameEventsManager.h"
#include "data/CItem.h"
#include "data/CPeople.h"
#include "hub/CLayerGoldMint.h"
#include "hub/CLayerVipPage.h"
#include "hub/MainPage.h"
#include "login/UpdateLayer.h"
#include "model/Backpack.h"
#include "model/CExpeditionConfig.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GeneralLevel.h"
#include "model/ModelText.h"
#include "model/NewWeb.h"
#include "model/PVPManager.h"
#include "model/PublishManager.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/StrategyManager.h"
#include "shell/BaseDialog.h"
#include "shell/GameManage.h"
#include "shell/GameTips.h"
#include "shell/NewGameGuideManager.h"
#include "shell/RequestScreens.h"
#include "shell/ShellHooks.h"
#include "shell/WindowManager.h"
#include "widgets/GeneralAvatar.h"
#include "widgets/UserInfoPanel.h"

namespace hollin {

void installLinks() {
    // The unit rows compute their stats at the player's progress; the clock
    // reads the profile's server time.
    CGeneral::progress().install([](int id) {
        const GeneralLevel* p = GeneralLevel::Self();
        // A held general's six values from one lookup (stat displays ask for
        // them per stat and per troop); the getters' defaults otherwise.
        if (const _GeneralLevelInfo* g = p->getGeneralInfo(id))
            return CGeneral::Progress{g->level, g->officialPos, g->rarity, g->equipAttack, g->equipDefense, g->equipHP};
        return CGeneral::Progress{p->getGeneralLevel(id), p->getGeneralOfficialPos(id), p->getGeneralRarity(id),
                                  p->getEquipAttack(id),  p->getEquipDefense(id),       p->getEquipHP(id)};
    });
    TimeManager::serverTime().install([] { return DB_User::GetData()->getTime(); });
    // An equipment row's enhancement bonus is the inventory's record of it,
    // while there is an inventory (none before the login or after a reset).
    CEquip::intensifyLookup().install([](int id) -> const IntensifyInfo* {
        return Backpack::hasInstance() ? Backpack::pSelf()->getIntensifyInfo(id) : nullptr;
    });

    // The models and the request layer show toasts, the busy indicator and
    // the version dialog, and ask the window manager and the game flow to go on.
    modeltext::showToast().install([](const std::string& text) { WindowManager::Self()->alert(text); });
    NewWeb::Screens& web = NewWeb::screens();
    web.busyIndicator.install(RequestScreens::setBusy);
    web.versionDialog.install(RequestScreens::showVersionDialog);
    web.debugAlert.install([](const std::string& body) { WindowManager::Self()->debugAlert(body); });
    CWeb::Hooks& catalogue = CWeb::hooks();
    catalogue.userDataAnalysis.install([] { GameManage::Self()->userDataAnalysis(nullptr); });
    catalogue.goBack.install([] { WindowManager::Self()->goBack(); });
    catalogue.battleRequestCallback.install(
        [](int kind, const WebResponseInfo& r) { NewBattleData::getInstance()->requestCallback(kind, r); });

    // The host bridge asks the player through a dialog and resets the game
    // after a logout.
    PublishManager::Screens& host = PublishManager::screens();
    host.ask.install([](const PublishManager::Question& question) {
        engine::Scene* scene = WindowManager::sceneToShowOn("PublishManager ask");
        if (!scene) return false;
        DialogData* data = DialogData::create();
        data->style = DialogData::OkAndCancel;
        data->title = question.title;
        data->text = question.text;
        data->okLabel = question.okLabel;
        data->cancelLabel = question.cancelLabel;
        data->okFunction = question.ok;
        data->cancelFunction = question.cancel;
        scene->addChild(BaseDialog::create(data, kOverlayPriority), kOverlayZ);
        return true;
    });
    host.resetGame.install([] { GameManage::Self()->resetGame(); });

    // The login record reaches the tutorial, the badges and the battle.
    DB_User::HandOver& profile = DB_User::handOver();
    profile.initGuide.install([] { NewGameGuideManager::Self()->initGuide(); });
    profile.initBadges.install([] { GameTips::Self()->init(); });
    profile.startStrategies.install([] { StrategyManager::Self(); });
    profile.battleCheckValue.install(
        [](const std::string& text) { NewBattleData::getInstance()->setBattleCheckValue(text); });
    NewGameGuideManager::Battle& guideBattle = NewGameGuideManager::battle();
    guideBattle.currentSP.install([] { return NewBattleData::getInstance()->getCurrentSP(); });
    guideBattle.startBattle.install([](int battleId) { NewBattleData::getInstance()->requestBattleStart(battleId); });
    CExpeditionConfig::rewardView().install(ExpeditionRewardView::show);
    PVPManager::guideDone().install([](int guideId) { return NewGameGuideManager::Self()->chackGuide(guideId); });

    // The scenes and widgets of the shell show the login layer, the hub, its
    // windows and the battle.
    ShellHooks::get().updateLayerFactory.install(
        [](engine::Ref* argument, int priority) -> engine::Layer* { return UpdateLayer::create(argument, priority); });
    UserInfoPanel::Windows& topBar = UserInfoPanel::windows();
    topBar.goldMint.install([](engine::Ref* argument, int priority) -> engine::Layer* {
        return CLayerGoldMint::create(argument, priority);
    });
    topBar.vipPage.install([](engine::Ref* argument, int priority) -> engine::Layer* {
        return CLayerVipPage::create(argument, priority);
    });
    CGeneralAvatar::Figures& figures = CGeneralAvatar::figures();
    figures.create.install([](int generalId) -> NewSKBaseSprite* {
        return BattleSKPlayerSprite::create(generalId, BattleUnitLocation_OutsideBattle);
    });
    figures.randomAction.install([](NewSKBaseSprite* figure) {
        if (auto* unit = dynamic_cast<BattleSKPlayerSprite*>(figure)) unit->doRandomAction();
    });
    WindowManager::Screens& scenes = WindowManager::screens();
    scenes.mainPage.install(
        [](engine::Ref* argument, int priority) -> engine::Layer* { return MainPage::create(argument, priority); });
    // The feature windows the hub opens.
    scenes.campaignMap.install(
        [](engine::Ref* argument, int priority) { return BattleMapSelectView::create(argument, priority); });
    scenes.pillage.install(
        [](engine::Ref* argument, int priority) { return WeekBattleSelectView::create(argument, priority); });
    scenes.challenge.install(
        [](engine::Ref* argument, int priority) { return CLayerChallenge::create(argument, priority); });
    scenes.weeklyEvent.install(
        [](engine::Ref* argument, int priority) { return CLayerEventMainPageAndSelector::create(argument, priority); });
    scenes.arena.install(
        [](engine::Ref* argument, int priority) { return CLayerPVPMainPage::create(argument, priority); });
    scenes.expedition.install(
        [](engine::Ref* argument, int priority) { return ExpeditionView::create(argument, priority); });
    scenes.taskBoard.install(
        [](engine::Ref* argument, int priority) { return CLayerTask::create(argument, priority); });
    // The timed events are fetched again first; a refusal ends the menu's flow.
    scenes.openTimedEvents.install([] {
        GameEventsManager::Self()->resetGameEventInfo([](bool ok) {
            if (!ok) return;
            WindowManager::Self()->addWindow([](engine::Ref* argument, int priority) -> engine::Layer* {
                return CLayerGameEvents::create(argument, priority);
            });
        });
    });
    // A task's "go" opens the same windows the hub opens.
    TaskGoWindows& go = TaskGoWindows::get();
    go.weekBattle = [](engine::Ref* argument, int priority) {
        return WindowManager::screens().pillage(argument, priority);
    };
    go.eventPage = [](engine::Ref* argument, int priority) {
        return WindowManager::screens().weeklyEvent(argument, priority);
    };
    go.challengePage = [](engine::Ref* argument, int priority) {
        return WindowManager::screens().challenge(argument, priority);
    };
    go.arenaPage = [](engine::Ref* argument, int priority) {
        return WindowManager::screens().arena(argument, priority);
    };
    GameManage::resumeBattle().install(
        [](const std::string& text) { return NewBattleData::getInstance()->parseExistBattle(text); });
    scenes.battleLayer.install([]() -> engine::Node* { return NewBattleLayer::getInstance(); });
    scenes.currentBattle.install([] { return NewBattleData::getInstance()->getBattle(); });
    scenes.arenaReplay.install(
        [] { return NewBattleLayer::getInstance()->getBattleMode() == NewBattleLayer::kModeArenaReplay; });
}

}  // namespace hollin
