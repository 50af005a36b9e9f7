#include "shell/ShellHooks.h"

#include "shell/CLanguage.h"
#include "shell/ResourceManager.h"
#include "shell/WindowManager.h"

namespace {

int g_touchLocks = 0;

engine::Node* defaultButton(const std::string& normal, const std::string& pressed, std::function<void()> fn,
                            int priority) {
    auto* item = engine::MenuItemImage::createWithSpriteFrameNames(
        normal, pressed, std::string(), [fn](engine::Ref*) {
            if (fn) fn();
        });
    auto* menu = engine::Menu::create(item);
    menu->setPosition(0, 0);
    item->setPosition(0, 0);
    menu->setTouchPriority(priority);
    return menu;
}

void defaultRunGame() {
    engine::log("@@ LANGD: Starting game...");
    CLanguage::Self()->getData("cLang");
    ResourceManager::getInstance()->loadSceneResource(
        GAME_SCENE_COMMON, [](GAME_SCENE_NAME) { WindowManager::Self()->switchTo(GAME_SCENE_LOADING); });
}

ShellHooks makeDefaults() {
    ShellHooks h;
    h.playMusic = [](const std::string&) {};
    h.stopMusic = [] {};
    h.pauseMusic = [] {};
    h.resumeMusic = [] {};
    h.playEffect = [](const std::string&) {};
    h.initAudio = [] {};
    h.soundSwitchOn = [] { return true; };
    h.blockTouch = [] {
        ++g_touchLocks;
        engine::Director::getInstance()->getTouchDispatcher()->setDispatchEvents(false);
    };
    h.resumeTouch = [] {
        if (g_touchLocks > 0) --g_touchLocks;
        if (g_touchLocks == 0) engine::Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
    };
    h.makeButton = defaultButton;
    h.fireTrigger = [](const std::string&) { return 0; };
    h.initGuide = [] {};
    h.mainPageFactory = [](engine::Ref*, int priority) {
        auto* layer = engine::Layer::create();
        layer->setName("MainPage");
        layer->setTouchPriority(priority);
        return layer;
    };
    h.updateLayerFactory = [](engine::Ref*, int priority) {
        auto* layer = engine::Layer::create();
        layer->setName("UpdateLayer");
        layer->setTouchPriority(priority);
        return layer;
    };
    h.startPush = [] {};
    h.stopPush = [] {};
    h.requestPush = [](int) {};
    h.battleLayer = []() -> engine::Node* { return nullptr; };
    h.battleMode = [] { return 0; };
    h.battleBackground = [] { return std::string(); };
    h.setNewBattleMap = [](int) {};
    h.isTutorialEnd = [](int) { return false; };
    h.globalConfig = [](const std::string&) { return std::string(); };
    h.playSkeleton = [](engine::Node*, const std::string& skeleton, const std::string&,
                        std::function<void()> onEnd) -> engine::Node* {
        engine::log("@@ SPRIT: no skeleton player for %s", skeleton.c_str());
        if (onEnd) onEnd();
        return nullptr;
    };
    h.runGame = defaultRunGame;
    h.enterBackground = [] {};
    h.enterForeground = [] {};
    return h;
}

}  // namespace

ShellHooks& ShellHooks::get() {
    static ShellHooks hooks = makeDefaults();
    return hooks;
}

void ShellHooks::reset() {
    g_touchLocks = 0;
    get() = makeDefaults();
}

int ShellHooks::defaultTouchLockCount() { return g_touchLocks; }
