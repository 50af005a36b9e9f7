/*
 * Brings up the game's scene stack without its login screen and reads or clears the toasts shown
 * on it. startLoadingScene installs the quiet layer before switching scenes, so the hook is in
 * place by the time the switch can ask for the layer. The toast helpers search the running scene
 * afresh on each call and treat a missing scene as one without toasts.
 */
#include "support/ShellScene.h"

#include "engine/engine.h"
#include "engine/inspect/Inspect.h"
#include "base/CLanguage.h"
#include "shell/CLayerLoading.h"
#include "shell/GameScene.h"
#include "base/GameSceneName.h"
#include "base/ResourceManager.h"
#include "shell/ShellHooks.h"
#include "shell/WindowManager.h"

namespace testsupport {

void quietLoginScreen() {
    ShellHooks::get().updateLayerFactory = [](engine::Ref*, int priority) -> engine::Layer* {
        engine::Layer* quiet = engine::Layer::create();
        quiet->setName("UpdateLayer");
        quiet->setTouchPriority(priority);
        return quiet;
    };
}

void startLoadingScene(const std::string& testFolder) {
    quietLoginScreen();
    CLanguage::Self()->initLanguageEngine();
    // Has to come after the language choice, which sets the search paths anew.
    engine::FileUtils::getInstance()->addSearchPath(testFolder, true);
    engine::Director::getInstance()->runWithScene(GameScene::getInstance());
    ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_COMMON, {});
    WindowManager::Self()->switchTo(GAME_SCENE_LOADING);
}

std::vector<std::string> toastTexts() {
    std::vector<std::string> out;
    engine::Scene* scene = WindowManager::Self()->getRunScene();
    if (!scene) return out;
    // One toast may hold several labels, and each label gives its own entry, so the result can be
    // longer than the number of toasts.
    for (auto* toast : engine::findAllOfType<CLayerSearchPlayerAlert>(scene))
        for (auto* label : engine::findAllOfType<engine::LabelTTF>(toast)) out.push_back(label->getString());
    return out;
}

void clearToasts() {
    engine::Scene* scene = WindowManager::Self()->getRunScene();
    if (!scene) return;
    for (auto* toast : engine::findAllOfType<CLayerSearchPlayerAlert>(scene)) toast->removeFromParent();
}

std::vector<std::string> takeToasts() {
    // The texts are copied before the removal, so a second call reports just the toasts that came
    // after this one.
    std::vector<std::string> out = toastTexts();
    clearToasts();
    return out;
}

}  // namespace testsupport
