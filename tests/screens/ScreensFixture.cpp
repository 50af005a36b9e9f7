#include "ScreensFixture.h"

#include <algorithm>

#include "model/DB_User.h"
#include "shell/AppDelegate.h"
#include "shell/CLanguage.h"
#include "shell/CLayerLoading.h"
#include "shell/GameScene.h"
#include "shell/ResourceManager.h"
#include "shell/ShellHooks.h"
#include "shell/UIConfig.h"
#include "shell/WindowManager.h"

int RecordingWindow::built = 0;

engine::Layer* RecordingWindow::create(engine::Ref* argument, int priority) {
    auto* w = new RecordingWindow();
    w->init();
    w->autorelease();
    w->factoryPriority = priority;
    w->argument = argument;
    ++built;
    return w;
}

void ScreensTest::resetShell() {
    WindowManager::reset();
    CLayerLoading::destroyInstance();
    GameScene::destroyInstance();
    destroyAppDelegate();
    ResourceManager::destroyInstance();
    CLanguage::reset();
    UIConfig::reset();
    DB_User::reset();
    ShellHooks::reset();
}

void ScreensTest::SetUp() {
    EngineTest::SetUp();
    resetShell();
    RecordingWindow::built = 0;
    engine::platform::setWallClock([this] { return wallClock_; });
    auto& hooks = ShellHooks::get();
    hooks.playEffect = [this](const std::string& name) { effects_.push_back(name); };
    hooks.fireTrigger = [this](const std::string& name) {
        triggers_.push_back(name);
        return 0;
    };
    startShell();
}

void ScreensTest::startShell() {
    CLanguage::Self()->initLanguageEngine();
    director()->runWithScene(GameScene::getInstance());
    ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_COMMON, {});
}

void ScreensTest::TearDown() {
    resetShell();
    EngineTest::TearDown();
}

void ScreensTest::switchAndSettle(int scene) {
    WindowManager::Self()->switchTo(scene);
    pumpFor(1.5f);
}

void ScreensTest::tapNode(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    engine::Vec2 centre(node->getContentSize().width / 2, node->getContentSize().height / 2);
    // Menus are full-screen layers: tap their first item instead.
    if (auto* menu = dynamic_cast<engine::Menu*>(node)) {
        ASSERT_FALSE(menu->getChildren().empty());
        engine::Node* item = menu->getChildren().front();
        centre = engine::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2);
        node = item;
    }
    director()->getTouchDispatcher()->tap(node->convertToWorldSpace(centre));
}

int ScreensTest::count(const std::vector<std::string>& list, const std::string& name) const {
    return static_cast<int>(std::count(list.begin(), list.end(), name));
}
