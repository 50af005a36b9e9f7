/*
 * Offers the arena windows a shared background, two kinds of question, and short ways to the
 * recharge page, the rules and a replay. Most go through WindowManager, which creates the window
 * from a factory and its argument; question instead adds its dialog straight to the current scene.
 */
#include "arena/ArenaWindows.h"

#include "arena/CLayerPVPRules.h"
#include "base/CLanguage.h"
#include "newBattle/BattlePVPLayer.h"
#include "base/DesignCanvas.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/UserInfoPanel.h"

namespace arenaui {

// The returned node has its origin at the screen centre, so callers place children relative to the
// middle.
engine::Node* fullScreenContent(engine::Layer* window) {
    auto* content = engine::Node::create();
    content->setName("content");
    content->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    window->addChild(content);
    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setScale(1.44f);
    content->addChild(background);
    return content;
}

void question(const std::string& message, const std::string& titleSource, std::function<void()> ok, bool cancel) {
    engine::Scene* scene = WindowManager::sceneToShowOn("the arena question \"" + message + "\"");
    // With no scene to show on, the question is dropped and ok is never called.
    if (!scene) return;
    DialogData* data = DialogData::create();
    data->text = message;
    data->title = CLanguage::Self()->getData(titleSource);
    data->okLabel = CLanguage::Self()->getData("确定");
    data->cancelLabel = CLanguage::Self()->getData("取消");
    data->style = cancel ? DialogData::OkAndCancel : DialogData::OneCentred;
    data->okFunction = std::move(ok);
    scene->addChild(BaseDialog::create(data, hollin::kOverlayPriority), hollin::kOverlayZ);
}

void confirmation(const std::string& message, const std::string& titleSource, std::function<void()> ok) {
    // The dialog receives its arguments by position: message, title, then the action.
    auto* arguments = engine::Array::createWithObjects({engine::String::create(message),
                                                        engine::String::create(CLanguage::Self()->getData(titleSource)),
                                                        engine::CallFunc::create(std::move(ok))});
    WindowManager::Self()->addWindow(CLayerConfirmationDialog::create, arguments);
}

void openRecharge() { WindowManager::Self()->addWindow(UserInfoPanel::windows().vipPage.function(), nullptr); }

void openRules() { WindowManager::Self()->addWindow(CLayerPVPRules::create, nullptr); }

void startReplay(const std::string& script) {
    // A script that did not read whole is not played; the playback tells
    // its outcome instead.
    BattlePVPLayer* replay = BattlePVPLayer::getInstance();
    // The playback layer is a shared instance, so the script must be loaded before switching to
    // it.
    replay->parsePVPData(script);
    replay->switchToPVP();
}

void rechargeConfirmation(const std::string& messageSource, const std::string& titleSource) {
    // The message is translated here, the title inside confirmation; translating both here would
    // look the title up twice.
    confirmation(CLanguage::Self()->getData(messageSource), titleSource, openRecharge);
}

}  // namespace arenaui
